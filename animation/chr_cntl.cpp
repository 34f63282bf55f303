/*
 * Runs a character's animation view: sets it up, changes its state, steps its position, evaluates
 * its tree and passes the frame to the bone-matrix builder. Secondary views hang behind the
 * primary on next, and their frames are layered over its frame. An advance first steps the whole
 * chain, then evaluates it, then applies overrides, and builds the matrices last. The steps tell
 * each other what happened through bits in the view's flags and through the secondary blend
 * fields. State and bone names are looked up by a hash that ignores case.
 */
#include "animation/chr_cntl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "animation/qrt_runtime/frame_ops.h"
#include "animation/qrt_runtime/transition.h"
#include "foundation/maths/float_matrix.h"
#include "foundation/maths/float_quat.h"

namespace {

constexpr float kAdvanceFramesPerSecond = 59.94f;
// A measured leg no longer than this is not divided by; the root then takes its override like the
// other bones.
constexpr float kMinLegLength = 0.001f;
constexpr float kSecondaryBlendOutTime = 0.3f;  // seconds

// View flags of the game-facing calls.
constexpr std::uint32_t kViewTransitionOption = 0x800;
constexpr std::uint32_t kViewNoMatrices = 0x1000;
constexpr std::uint32_t kViewNoRootMotion = 0x8000;
constexpr std::uint32_t kViewHoldLast = 0x00200000;
constexpr std::uint32_t kViewEndedToo = 0x02000000;
constexpr std::uint32_t kViewAdvanceMark = 0x04000000;
constexpr std::uint32_t kViewSecondaryEnds = 0x10000000;
// The bits ChrCntl_AnimView_SetOptFlags may replace. 0x1000 and 0x8000 are the no-matrices and
// no-root-motion flags above, so a caller's option word switches those directly.
constexpr std::uint32_t kOptionBits = 0x00100000u | 0x8000u | 0x4000u | 0x1000u;

// Tested before a transition by id, so that a missing state, an unknown node type or a variable
// index outside 0 to 127 leaves the current state playing.
bool WellFormedRoot(const ChrCntl_AnimNode_s* root) {
    return root != nullptr && root->Type() < kChrCntlNodeTypes && root->numFramesInstVarIndex >= 0 &&
           root->numFramesInstVarIndex < 128;
}

void ClearEndFlags(ChrCntl_AnimViewInfo_s* view) {
    view->flags &= ~(kViewSecondaryEnds | kViewEndedToo | kChrCntlViewEnded);
}

float TranslationLength(const cVector& v) {
    // Capping the sum keeps the length finite when the squares overflow, so dividing by it does
    // not turn the leg scale into zero.
    const float squares = std::min(v.x * v.x + v.y * v.y + v.z * v.z, std::numeric_limits<float>::max());
    return std::sqrt(squares);
}

// Every bone but the one to ignore takes its override's translation; with a leg named, the root keeps its
// own translation scaled to the leg's desired length instead.
void OverrideFrameTransforms(const QV::QRT::Skeleton& skeleton, const std::vector<std::int32_t>* map,
                             ChrCntl_AnimFrameRef* frame, const cVector* overrides, std::int32_t boneToIgnore,
                             const RootBoneScaleCalc* leg) {
    // Overrides are indexed by skeleton bone but the frame by model slot. Without a table the two
    // are the same; with one, it needs a valid slot for every bone, as nothing is checked here.
    const auto slot = [map](std::int32_t bone) {
        return map != nullptr ? (*map)[static_cast<std::size_t>(bone)] : bone;
    };
    ChrCntl_Transform* t = frame->frame.transform;
    const std::int32_t bones = skeleton.numBones;
    std::int32_t first = 0;
    if (leg != nullptr && leg->m_ThighBoneIx >= 0 && leg->m_ShinBoneIx >= 0 && leg->m_ThighBoneIx < bones &&
        leg->m_ShinBoneIx < bones && bones > 0) {
        // Measured before the loop below, which replaces these translations. A shin of 0.5 and a
        // thigh of 0.4 with a desired length of 0.45 give s = 0.5, which halves the root's
        // translation.
        const float length = TranslationLength(t[slot(leg->m_ShinBoneIx)].translation) +
                             TranslationLength(t[slot(leg->m_ThighBoneIx)].translation);
        if (length > kMinLegLength) {
            const float s = leg->m_DesiredLegLength / length;
            cVector& root = t[slot(0)].translation;
            root = cVector(root.x * s, root.y * s, root.z * s, root.w);
            // Keeps the loop from overwriting the scaled root.
            first = 1;
        }
    }
    for (std::int32_t i = first; i < bones; ++i) {
        if (i != boneToIgnore) {
            t[slot(i)].translation = cVector(overrides[i].x, overrides[i].y, overrides[i].z, 1.0f);
        }
    }
}

// Each bone at the inverse of its inverse bind matrix; a skeleton without them stands at the origin.
void WriteBindPose(ChrCntl_AnimViewInfo_s* view, const QV::QRT::Skeleton& skeleton) {
    // The view may hold fewer matrices than the skeleton has bones, so the smaller count bounds
    // the writes.
    const std::size_t bones = std::min(view->bones.size(), static_cast<std::size_t>(skeleton.numBones));
    for (std::size_t i = 0; i < bones; ++i) {
        cMatrix& out = view->bones[i];
        if (i >= skeleton.invBindMats.size()) {
            out.BuildIdentity();
            continue;
        }
        std::array<float, 16> pose{};
        mat44flt_InvertNormalized44(skeleton.invBindMats[i].data(), pose.data());
        out.xa = cVector(pose[0], pose[1], pose[2], pose[3]);
        out.ya = cVector(pose[4], pose[5], pose[6], pose[7]);
        out.za = cVector(pose[8], pose[9], pose[10], pose[11]);
        out.wa = cVector(pose[12], pose[13], pose[14], pose[15]);
    }
}

// One view's frame step, forwards or backwards, holding at the last frame when asked; true when it held.
bool StepView(ChrCntl_AnimViewInfo_s* v, float dt, bool secondary) {
    if (dt < 0.0f) {
        v->flags |= kChrCntlViewPlaysBackwards;
    } else {
        v->flags &= ~kChrCntlViewPlaysBackwards;
    }
    // A secondary whose motion has ended without looping starts to blend out here. The request bit
    // is cleared first, so that later steps do not restart the blend.
    if (secondary && v->loopFlag == 0 &&
        (v->flags & (kChrCntlViewEnded | kViewSecondaryEnds)) == (kChrCntlViewEnded | kViewSecondaryEnds)) {
        v->flags &= ~kViewSecondaryEnds;
        ChrCntl_Secondary_Reset(v);
    }
    // A speed of 0 counts as normal speed, not as a pause. Speed 2 and a dt of 0.1 give 59.94 * 2
    // * 0.1 = 11.988 frames.
    const float fps = v->m_AnimSpeed != 0.0f ? kAdvanceFramesPerSecond * v->m_AnimSpeed : kAdvanceFramesPerSecond;
    const float step = fps * dt;
    bool held = false;
    // The last frame is numFrames - 1. At position 28 of 30, a step of 3 would reach 31, so the
    // view moves by 1 and stays at 29.
    if ((v->flags & kViewHoldLast) != 0 && v->frameNum + step >= v->numFrames - 1.0f) {
        static_cast<void>(ChrCntl_AnimView_NextFrame(v, (v->numFrames - 1.0f) - v->frameNum));
        held = true;
    } else {
        static_cast<void>(ChrCntl_AnimView_NextFrame(v, step));
    }
    // A one-frame motion that has moved past position 0 is held from the next step on; this step
    // has already been made.
    if (v->frameNum > 0.0f && v->frameNum + step >= v->numFrames - 1.0f && v->numFrames == 1.0f) {
        v->flags |= kViewHoldLast;
    }
    // The blend runs in plain seconds, so the animation speed does not change how long it takes.
    if (v->secBlendDirection != 0) {
        v->secBlendTimeElapsed += dt;
    }
    v->curTime += dt;
    return held;
}

// The view and its secondaries, then its texture-coordinate view; true when any of the chain held.
bool AdvanceFrame(ChrCntl_AnimViewInfo_s* view, float dt) {
    bool held = false;
    for (ChrCntl_AnimViewInfo_s* v = view; v != nullptr; v = v->next) {
        // StepView stands left of the or, so every view is stepped even after one has held.
        held = StepView(v, dt, v != view) || held;
    }
    // Stepped as a primary, and whether it held is not part of the answer. The comparison with
    // view prevents a second step of the same view.
    if (view->m_AnimatedUVViewInfo != nullptr && view->m_AnimatedUVViewInfo != view) {
        static_cast<void>(StepView(view->m_AnimatedUVViewInfo, dt, false));
    }
    return held;
}

// Takes over both frames: an input that is not the result is released here, and the caller owns
// only what is returned. The comparisons are needed because an operation may hand back one of its
// inputs.
ChrCntl_AnimFrameRef* Layer(ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frame, ChrCntl_AnimViewInfo_s* sec,
                            ChrCntl_AnimFrameRef* secFrame, float weight) {
    const ChrCntl_AnimNode_s* first = sec->animTreeRoot != nullptr ? sec->animTreeRoot->Child(0) : nullptr;
    ChrCntl_AnimFrameRef* out = nullptr;
    if (first != nullptr && first->Type() == kNodeSubtract) {
        out = ChrCntl_AnimFrame_AddFrames(view, frame, secFrame, 0);
    } else if (sec->secBlendDirection != 0) {
        out = ChrCntl_AnimFrame_BlendedOverlayFrames(view, frame, secFrame, weight);
    } else {
        out = ChrCntl_AnimFrame_OverlayFrames(view, frame, secFrame, 0);
    }
    if (out != frame) {
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    if (out != secFrame) {
        ChrCntl_AnimFrame_ReleaseFrame(secFrame);
    }
    return out;
}

// The primary frame with the secondaries layered on: additive under a subtracting tree, overlaid with
// their weight while they blend, else overlaid.
ChrCntl_AnimFrameRef* CalcFrame(ChrCntl_AnimViewInfo_s* view) {
    if (view->animTreeRoot == nullptr) {
        return nullptr;
    }
    // Each evaluation starts with a fresh blend stack, so frames kept from an earlier one must not
    // be used after this.
    ChrCntl_AnimFrame_ResetBlendStack();
    ChrCntl_Transform local = ChrCntl_IdentityTransform();
    view->loopFlag = 0;
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(view, &local);
    for (ChrCntl_AnimViewInfo_s* sec = view->next; sec != nullptr && frame != nullptr; sec = sec->next) {
        // A view without a state stays linked in the chain but adds nothing.
        if (sec->stateId == -1) {
            continue;
        }
        sec->loopFlag = 0;
        // Undoes the step the view has just made, so a hold-first secondary shows frame 0 until
        // its blend in is over.
        if (sec->secBlendInType == CHRCNTL_HOLD_FIRST && sec->secBlendDirection == 1) {
            sec->frameNum = 0.0f;
        }
        // The null in place of a movement transform means a secondary does not contribute to the
        // local root movement gathered from the primary.
        ChrCntl_AnimFrameRef* secFrame = ChrCntl_AnimView_CalcFrame(sec, nullptr);
        if (secFrame == nullptr) {
            continue;
        }
        // Called before Layer because it can change the direction Layer tests: a blend in that
        // finishes here is overlaid without a weight in this same evaluation.
        const float weight = ChrCntl_Secondary_CalcBlendInfo(sec, kSecondaryBlendOutTime);
        // The weight call resets a view whose blend out is over, which sets its state to -1. Its
        // frame has been computed by then and must be released unused.
        if (sec->secNoFrames || sec->stateId == -1) {
            ChrCntl_AnimFrame_ReleaseFrame(secFrame);
            continue;
        }
        frame = Layer(view, frame, sec, secFrame, weight);
    }
    // Written after the layering, so the result carries the primary's movement whatever the layers
    // left there.
    if ((view->flags & kViewNoRootMotion) == 0 && frame != nullptr) {
        frame->frame.gameMovement = local;
    }
    return frame;
}

}  // namespace

// Folds only A to Z, and wraps modulo 2^32. "AB" and "ab" both give 97 * 65599 + 98 = 6363201.
// Null and the empty string give 0. Lookup tables have to be built with this same hash.
std::uint32_t ChrCntl_HashName(const char* name) {
    std::uint32_t hash = 0;
    for (const char* c = name; c != nullptr && *c != 0; ++c) {
        const char folded = *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c;
        hash = hash * 65599u + static_cast<std::uint8_t>(folded);
    }
    return hash;
}

namespace QV::QRT {
bool Character_IsValidStateId(const ChrCntl_ChrInfo_s* character, std::int32_t id) {
    return Character_GetStateNode(character, id) != nullptr;
}
const ChrCntl_AnimNode_s* Character_GetStateNode(const ChrCntl_ChrInfo_s* character, std::int32_t id) {
    return Character_GetStateTree(character, id);
}
// Hashes above 0x7FFFFFFF become negative ids, so a negative id is not an error in itself; the
// code here reserves only -1, for no state.
std::int32_t Character_MakeStateId(const char* name) {
    return static_cast<std::int32_t>(ChrCntl_HashName(name));
}
// Null when the view, its character or the chosen skeleton is missing, so callers test the result
// instead of the view. The pointer goes into the character's vector and lasts no longer than it.
const Skeleton* View_Skeleton(const ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr || view->character == nullptr || view->skeletonIndex < 0 ||
        static_cast<std::size_t>(view->skeletonIndex) >= view->character->skeletons.size()) {
        return nullptr;
    }
    return &view->character->skeletons[static_cast<std::size_t>(view->skeletonIndex)];
}
// Null when the model has no table, which OverrideFrameTransforms takes to mean that bones and
// slots coincide.
const std::vector<std::int32_t>* View_Mapping(const ChrCntl_AnimViewInfo_s* view, const Skeleton& skeleton) {
    const std::int32_t model = view->modelIndex;
    return model >= 0 && static_cast<std::size_t>(model) < skeleton.mappingTables.size()
               ? &skeleton.mappingTables[static_cast<std::size_t>(model)]
               : nullptr;
}
}  // namespace QV::QRT

bool Character_StateIdFromName(const char* name, const ChrCntl_AnimViewInfo_s* view, std::int32_t* id) {
    if (name == nullptr || view == nullptr) {
        return false;
    }
    // The id is built from the name alone, so it has to be checked against the character. On
    // failure the caller's id is left as it was.
    const std::int32_t made = QV::QRT::Character_MakeStateId(name);
    if (!QV::QRT::Character_IsValidStateId(view->character, made)) {
        return false;
    }
    if (id != nullptr) {
        *id = made;
    }
    return true;
}

// The view must be a constructed object, since its old record pointers are read first. When the
// instance variables cannot be made it answers false, and the scale, bone count and history below
// are not set.
bool Character_InitAnimViewInfo(ChrCntl_AnimViewInfo_s* view, void* parentObject, const ChrCntl_ChrInfo_s* character) {
    ChrCntl_AnimView_DeInitInstVars(view);  // a view set up twice gives back the first set-up's records
    view->next = nullptr;
    view->curTime = 0.0f;
    view->curMotion = nullptr;
    view->m_NumGMCacheRequests = view->m_NumGMCacheHits = 0;
    view->m_MotionRef0 = view->m_MotionRef1 = view->m_LastMotionRef = nullptr;
    for (ChrCntl_GMCacheEntry_s& entry : view->m_GMCache) {
        entry.m_TimeOfLastUse = 0.0f;
        entry.m_FrameNum = -1;
    }
    ChrCntl_AnimView_Init(view, character, parentObject);
    if (!ChrCntl_AnimView_InitInstVars(view)) {
        return false;
    }
    // Needs the records made just above, because it carries each slot's pointer through the reset.
    ChrCntl_Transition_ClearPreviousAnims(view);
    view->modelIndex = view->skeletonIndex = 0;
    view->maxBones = view->numBlendShapes = 0;
    view->uniformScale = character != nullptr ? character->baseScale : 1.0f;
    // A character's baseScale must not be 0. A scale of 2 gives 0.5 here.
    view->invUniformScale = 1.0f / view->uniformScale;
    if (character != nullptr) {
        for (const QV::QRT::Skeleton& skeleton : character->skeletons) {
            // The largest skeleton decides, so the bone array is big enough whichever
            // skeletonIndex is chosen later.
            view->maxBones = static_cast<std::int16_t>(std::max<std::int32_t>(view->maxBones, skeleton.numBones));
        }
    }
    view->flags |= kChrCntlViewNoTransitions;
    std::fill(std::begin(view->eventHistory), std::end(view->eventHistory), 0.0f);
    return true;
}

void Character_DeInitAnimViewInfo(ChrCntl_AnimViewInfo_s* view) {
    ChrCntl_AnimView_DeInitInstVars(view);
}

void ChrCntl_Transition_ClearPreviousAnims(ChrCntl_AnimViewInfo_s* view) {
    for (std::int32_t i = 0; i < ChrCntl_AnimViewInfo_s::kPrevStates; ++i) {
        ChrCntl_PrevStateInfo& slot = view->prevState[i];
        // The record lives as long as the view's set-up, so its pointer is saved over the reset
        // and only its contents are emptied. Losing it would leave tear-down nothing to give back.
        ChrCntl_InstVars* const vars = slot.instVars;
        slot = ChrCntl_PrevStateInfo{};
        slot.numFrames = 1.0f;
        slot.transitionInfo.outType = CHRCNTL_LOOP;
        slot.instVars = vars;
        if (vars != nullptr) {
            vars->mStorage.clear();
        }
    }
    view->prevStateHeadIndex = 0;
}

namespace QRTUtils {
void SetupAnimViewInfo(ChrCntl_AnimViewInfo_s* view, const ChrCntl_ChrInfo_s* character, void* parent,
                       IQRTEventHandler* handler, std::int32_t numBones, std::uint32_t options, const char*) {
    if (view == nullptr) {
        return;
    }
    // Must come before the assignment below, which overwrites the record pointers.
    Character_DeInitAnimViewInfo(view);
    *view = ChrCntl_AnimViewInfo_s{};
    // Set after the assignment, which would clear it.
    view->pQRTEventHandler = handler;
    static_cast<void>(Character_InitAnimViewInfo(view, parent, character));
    view->optFlags = options;  // the caller's word; only ChrCntl_AnimView_SetOptFlags sets option bits
    // The caller may ask for more matrices than the character needs but never gets fewer; a
    // negative count is ignored.
    const auto bones = static_cast<std::size_t>(std::max<std::int32_t>({view->maxBones, numBones, 0}));
    cMatrix identity;
    identity.BuildIdentity();
    view->bones.assign(bones, identity);
    // Points into the vector's storage, so it must be set again after anything that reallocates
    // bones, and a plain copy of the view would still point at the original's matrices.
    view->boneMatrices = view->bones.data();
}
void SetupSecondaryAnimViewInfo(ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimViewInfo_s* primary,
                                const ChrCntl_ChrInfo_s* character, const char*) {
    if (view == nullptr || primary == nullptr || view == primary) {
        return;
    }
    Character_DeInitAnimViewInfo(view);
    *view = ChrCntl_AnimViewInfo_s{};
    view->pQRTEventHandler = primary->pQRTEventHandler;
    // A null character means that the secondary plays the primary's.
    static_cast<void>(
        Character_InitAnimViewInfo(view, primary->parentObject, character != nullptr ? character : primary->character));
    cMatrix identity;
    identity.BuildIdentity();
    view->bones.assign(static_cast<std::size_t>(std::max<std::int32_t>({primary->maxBones, view->maxBones, 0})),
                       identity);
    view->boneMatrices = view->bones.data();
    // Appended at the tail, so secondaries are layered in the order they were set up. The view
    // must not already be in this chain.
    ChrCntl_AnimViewInfo_s* last = primary;
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = view;
    // Leaves the new view without a state, so evaluation passes over it until it is given one.
    ChrCntl_Secondary_ForceReset(view);
}
// The link in next is left alone. A secondary stays in its primary's chain, so its memory must
// remain valid while that primary is advanced.
void DeinitAnimViewInfo(ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr) {
        return;
    }
    Character_DeInitAnimViewInfo(view);
    view->bones.clear();
    view->boneMatrices = nullptr;
    view->character = nullptr;
    view->animTreeRoot = nullptr;
    view->stateId = -1;
}
}  // namespace QRTUtils

bool ChrCntl_Extensions_SetToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float startFrame) {
    if (view == nullptr) {
        return false;
    }
    bool answer = false;
    // The id is compared only with -1, so an answer of true does not prove that the character has
    // the state. A startFrame of 0 is passed on with the flag before it false.
    if (id != -1) {
        ChrCntl_Transition_ChangeStateWithoutTransition(view, id, startFrame != 0.0f, startFrame);
        view->flags &= ~kViewHoldLast;
        answer = true;
    }
    // Done even when the request is refused, so the end bits of the old motion are gone after
    // either answer.
    ClearEndFlags(view);
    return answer;
}

bool ChrCntl_Extensions_TransitionToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, bool blend, bool option) {
    if (view == nullptr) {
        return false;
    }
    if (option) {
        view->flags |= kViewTransitionOption;
    } else {
        view->flags &= ~kViewTransitionOption;
    }
    bool answer = false;
    // Unlike the two calls that only compare the id with -1, this one looks up the tree first and
    // refuses a state the character lacks.
    if (WellFormedRoot(QV::QRT::Character_GetStateTree(view->character, id))) {
        if (blend) {
            static_cast<void>(ChrCntl_Transition_TransitionToState(view, id, false, 0.0f));
        } else {
            ChrCntl_Transition_ChangeStateWithoutTransition(view, id, false, 0.0f);
        }
        view->flags &= ~kViewHoldLast;
        answer = true;
    }
    ClearEndFlags(view);
    return answer;
}

bool ChrCntl_Extensions_TransitionToStateByIdDynamic(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float toFrame,
                                                     float duration, ChrCntl_MotionOut outType, ChrCntl_MotionIn inType,
                                                     bool relative) {
    if (view == nullptr) {
        return false;
    }
    bool answer = false;
    if (id != -1) {
        ChrCntl_Transition_TransitionToStateDynamic(view, id, toFrame, 0.0f, duration, outType, inType, relative);
        // Leaving the hold in place would pin the new state at its last frame as soon as a step
        // reached it.
        view->flags &= ~kViewHoldLast;
        answer = true;
    }
    ClearEndFlags(view);
    return answer;
}

// A null view counts as ended, so a caller waiting on it does not wait forever. A motion of one
// frame or none is ended from the start, whatever the flags say.
bool ChrCntl_Extensions_AnimEnd(const ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr) {
        return true;
    }
    return view->numFrames <= 1.0f || (view->flags & (kChrCntlViewEnded | kViewEndedToo)) != 0;
}

std::int32_t ChrCntl_LengthOfFirstMotionInState(const ChrCntl_AnimViewInfo_s* view, std::int32_t id) {
    const ChrCntl_AnimNode_s* node = view != nullptr ? QV::QRT::Character_GetStateTree(view->character, id) : nullptr;
    // Depth first along first children: trees are bounded in depth when a bank is read.
    while (node != nullptr && node->motionRef == nullptr) {
        node = node->Child(0);
    }
    // 0 when the view, the state or a motion along the first children is missing.
    return node != nullptr ? node->motionRef->motion.numFrames : 0;
}

bool ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(ChrCntl_AnimViewInfo_s* view, float dt, const cVector* overrides,
                                                    std::int32_t boneToIgnore, const RootBoneScaleCalc* rootScale) {
    if (view == nullptr) {
        return false;
    }
    view->flags &= ~kViewAdvanceMark;
    const QV::QRT::Skeleton* skeleton = QV::QRT::View_Skeleton(view);
    // A zero step evaluates the present pose without moving any view. Overrides are not applied on
    // this path, and it answers true even when no frame came out.
    if (dt == 0.0f) {
        if (view->animTreeRoot != nullptr) {
            // The bit is put back as it was on entry, so evaluating in place does not change what
            // the next real advance sees. Events are silenced so that they do not fire again for
            // the same position.
            const std::uint32_t entered = view->flags & kChrCntlViewGmFromStart;
            view->flags |= kChrCntlViewNoEvents;
            ChrCntl_AnimFrameRef* frame = CalcFrame(view);
            view->flags = (view->flags & ~(kChrCntlViewNoEvents | kChrCntlViewGmFromStart)) | entered;
            if (frame != nullptr) {
                // No time has passed, so the movement is identity; a caller adding it up does not
                // count the last step twice.
                view->gameMovement = ChrCntl_IdentityTransform();
                if ((view->flags & kViewNoMatrices) == 0) {
                    ChrCntl_BuildMatrices_BuildAnimationFrameMatrices(view, frame);
                }
            }
        }
        view->flags &= ~kChrCntlViewFirstAdvance;
        return true;
    }
    AdvanceFrame(view, dt);
    ChrCntl_AnimFrameRef* frame = CalcFrame(view);
    if (frame == nullptr) {
        // With nothing to play, the bones are put in the bind pose so that the matrices do not
        // keep the previous frame.
        if (skeleton != nullptr) {
            WriteBindPose(view, *skeleton);
        }
        return false;
    }
    const bool rootMotion = (view->flags & kViewNoRootMotion) == 0;
    // With root motion off both transforms are reset, so no movement from an earlier advance stays
    // in the view.
    view->gameMovement = rootMotion ? frame->frame.gameMovement : ChrCntl_IdentityTransform();
    view->absoluteGM = rootMotion ? frame->frame.absoluteGM : ChrCntl_IdentityTransform();
    // Has to come before the matrices are built, because it edits the frame the builder is given.
    if (overrides != nullptr && skeleton != nullptr) {
        OverrideFrameTransforms(*skeleton, QV::QRT::View_Mapping(view, *skeleton), frame, overrides, boneToIgnore,
                                rootScale);
    }
    if ((view->flags & kViewNoMatrices) == 0) {
        ChrCntl_BuildMatrices_BuildAnimationFrameMatrices(view, frame);
    }
    return true;
}

float ChrCntl_Secondary_CalcBlendInfo(ChrCntl_AnimViewInfo_s* view, float blendOutTime) {
    if (view->secBlendDirection > 0) {
        // A blend in of 0.5 seconds at 0.25 gives r = 0.5 and a weight of sin(pi / 4), about
        // 0.707. A duration of 0 is complete at once.
        float r = view->secBlendDuration != 0.0f ? view->secBlendTimeElapsed / view->secBlendDuration : 1.0f;
        if (r < 1.0f) {
            r = std::sin(std::numbers::pi_v<float> * r * 0.5f);
        } else {
            // The blend is over and the view is steady. The value returned may be above 1, but
            // Layer uses no weight once the direction is 0.
            view->secBlendDirection = 0;
        }
        return r;
    }
    if (view->secBlendDirection < 0) {
        float r = 0.0f;
        if (blendOutTime > 0.0f) {
            // Runs from 1 down to 0: with 0.3 seconds, an elapsed 0.15 gives 0.5 and again about
            // 0.707. A time of 0 or less ends the blend out at once.
            r = 1.0f - view->secBlendTimeElapsed / blendOutTime;
            if (r > 0.0f) {
                r = std::sin(std::numbers::pi_v<float> * r * 0.5f);
            }
        }
        if (r <= 0.0f) {
            // Takes the state away, which CalcFrame checks straight after this call.
            ChrCntl_Secondary_ForceReset(view);
        }
        return r;
    }
    // A steady view has no weight; this 0 does not mean that it is invisible.
    return 0.0f;
}

// Starts a blend out. The state stays, because the motion has to keep playing while it fades;
// ChrCntl_Secondary_CalcBlendInfo removes it at the end.
void ChrCntl_Secondary_Reset(ChrCntl_AnimViewInfo_s* view) {
    view->secBlendTimeElapsed = 0.0f;
    view->secBlendDirection = -1;
}

// Stops the view at once, with no fade. It remains linked and can be given a new state.
void ChrCntl_Secondary_ForceReset(ChrCntl_AnimViewInfo_s* view) {
    view->secBlendDirection = 0;
    view->stateId = -1;
    view->animTreeRoot = nullptr;
}

void ChrCntl_AnimView_SetOptFlags(ChrCntl_AnimViewInfo_s* view, std::uint32_t flags) {
    for (ChrCntl_AnimViewInfo_s* v = view; v != nullptr; v = v->next) {
        // Only the option bits are replaced, so end, hold and direction bits survive, while
        // optFlags keeps the whole word. The secondaries get the same options.
        v->flags = (v->flags & ~kOptionBits) | (flags & kOptionBits);
        v->optFlags = flags;
    }
}

// The table must be sorted by ascending hash, or the binary search can miss entries. Among equal
// hashes the first one is returned.
std::int32_t ChrCntl_IndexLookup_IndexFromName(const char* name, const ChrCntl_IndexLookupEntry_s* table,
                                               std::int32_t count) {
    if (name == nullptr || table == nullptr || count <= 0) {
        return -1;
    }
    const std::uint32_t hash = ChrCntl_HashName(name);
    const ChrCntl_IndexLookupEntry_s* end = table + count;
    const ChrCntl_IndexLookupEntry_s* found = std::lower_bound(
        table, end, hash, [](const ChrCntl_IndexLookupEntry_s& e, std::uint32_t h) { return e.first < h; });
    // The end is tested first, because a hash above every entry leaves found past the table.
    return found != end && found->first == hash ? found->second : -1;
}

std::int32_t ChrCntl_Extensions_BoneIndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name) {
    if (view == nullptr || name == nullptr) {
        return -1;
    }
    return ChrCntl_Extensions_BoneIndexFromHashedName(view, ChrCntl_HashName(name));
}

std::int32_t ChrCntl_Extensions_BoneIndexFromHashedName(const ChrCntl_AnimViewInfo_s* view, std::uint32_t hash) {
    // Handles a null view too, so no separate test is needed here.
    const QV::QRT::Skeleton* skeleton = QV::QRT::View_Skeleton(view);
    if (skeleton == nullptr) {
        return -1;
    }
    const auto& table = skeleton->boneIndexLookupTable;
    const auto found =
        std::lower_bound(table.begin(), table.end(), hash,
                         [](const ChrCntl_IndexLookupEntry_s& e, std::uint32_t h) { return e.first < h; });
    return found != table.end() && found->first == hash ? found->second : -1;
}
