/*
 * Plays a tree of animation nodes by looking up each node's type in parallel tables, one giving a
 * pose frame, one a length and one refreshing variables. The nodes are const; what changes while a
 * tree plays sits in numbered ChrCntl_InstVars slots. The length pass has to run before the frame
 * pass, because the sequence walk and the whole-frame re-timing read stored lengths and an unset
 * slot reads as 0.0. Nodes that change length while playing add corrections to two globals, which
 * the view clears before evaluating and applies to its position afterwards. The remaining
 * functions are timing rules that node families and transitions share.
 */
#include "animation/qrt_runtime/anim_tree.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "animation/qrt_runtime/anim_nodes.h"
#include "animation/qrt_runtime/anim_trace.h"
#include "animation/qrt_runtime/frame_builder.h"
#include "animation/qrt_runtime/frame_ops.h"
#include "foundation/maths/rand_table.h"

// Both sums are shared by every view, so one view's evaluation must finish before another's
// begins. This one is subtracted from the view's position, and only when the view moved; the next
// one is added in either case.
float gNumFramesAdjust = 0.0f;
float gNumFramesFrameRateAdjust = 0.0f;

namespace {

// A factor this close to 0 or 1 is played as one whole frame, which saves a second evaluation and
// a blend.
constexpr float kSlerpedTolerance = 0.001f;

// Only the pointer is kept, so the registered table must outlive its use here.
const ChrCntl_VariableFnTableEntry* gVariableFnTable = nullptr;
std::int32_t gVariableFnCount = 0;


}  // namespace

// Indexed by node type, so the order must match ChrCntl_NodeType in all three tables: entry 2 is
// Sequence here and in the two below. A new type needs an entry at the same position in each.
const ChrCntl_AnimFn animFnTable[kChrCntlNodeTypes] = {
    AnimTree_MotionFn,         AnimTree_TransitionFn,   AnimTree_SequenceFn,     AnimTree_RandomSelectFn,
    AnimTree_ReverseFn,        AnimTree_VariableBlendFn, AnimTree_VariableSelectFn, AnimTree_BlendFn,
    AnimTree_FrameRateFn,      AnimTree_FrameRangeFn,   AnimTree_ScaleGMTransFn, AnimTree_EventCheckFn,
    AnimTree_StitchFn,         AnimTree_AddFn,          AnimTree_SubtractFn,     AnimTree_ScaleFn,
    AnimTree_VariableScaleFn,  AnimTree_RepeatFn,       AnimTree_OverlayFn,      AnimTree_VariableFrameRateFn,
    AnimTree_FrameRateIntFn,   AnimTree_VariableBlendPoseFn, AnimTree_PrimaryFn, AnimTree_VariableSelectFrameFn,
    AnimTree_RagdollFn,        AnimTree_AdjustPoseFn,
};

// Types with the same length rule share a function, as Sequence (2) and Reverse (4) do.
const ChrCntl_AnimFramesFn animFnTableFrames[kChrCntlNodeTypes] = {
    AnimTree_numFramesMotionFn,        AnimTree_numFramesTransitionFn,      AnimTree_numFramesSumChildrenFn,
    AnimTree_numFramesSelectFn,        AnimTree_numFramesSumChildrenFn,     AnimTree_numFramesVariableBlendFn,
    AnimTree_numFramesSelectFn,        AnimTree_numFramesBlendFn,           AnimTree_numFramesFrameRateFn,
    AnimTree_numFramesFrameRangeFn,    AnimTree_numFramesFirstChildFn,      AnimTree_numFramesFirstChildFn,
    AnimTree_numFramesStitchFn,        AnimTree_numFramesMaxChildFn,        AnimTree_numFramesMaxChildFn,
    AnimTree_numFramesFirstChildFn,    AnimTree_numFramesFirstChildFn,      AnimTree_numFramesRepeatFn,
    AnimTree_numFramesOverlayFn,       AnimTree_numFramesVariableFrameRateFn, AnimTree_numFramesFrameRateFn,
    AnimTree_numFramesVariableBlendPoseFn, AnimTree_numFramesPrimaryFn,   AnimTree_numFramesVariableSelectFrameFn,
    AnimTree_numFramesRagdollFn,       AnimTree_numFramesFirstChildFn,
};

// A null entry means the type has no variables of its own to refresh. The walk in EvalVariables
// tests for it and still goes on to the children.
const ChrCntl_AnimVariablesFn animFnTableVariables[kChrCntlNodeTypes] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, AnimTree_variablesBlendFn,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, AnimTree_variablesFrameRateFn, nullptr, AnimTree_variablesBlendPoseFn,
    nullptr, AnimTree_variablesSelectFrameFn, nullptr, nullptr,
};

// Reading a slot that was never written creates it, so an unset variable reads as 0.0 and the
// storage can grow here as well as in Set.
float ChrCntl_InstVars::Get(std::int32_t slot) {
    if (slot < 0 || slot > kChrCntlMaxInstVarSlot) {
        return 0.0f;
    }
    if (mStorage.size() <= static_cast<std::size_t>(slot)) {
        mStorage.resize(static_cast<std::size_t>(slot) + 1, 0.0f);
    }
    return mStorage[static_cast<std::size_t>(slot)];
}

// A slot out of range is dropped without a sign, and Get then answers 0.0 for it. The upper limit
// keeps a bad index in the data from growing the storage without bound.
void ChrCntl_InstVars::Set(std::int32_t slot, float value) {
    if (slot < 0 || slot > kChrCntlMaxInstVarSlot) {
        return;
    }
    if (mStorage.size() <= static_cast<std::size_t>(slot)) {
        mStorage.resize(static_cast<std::size_t>(slot) + 1, 0.0f);
    }
    mStorage[static_cast<std::size_t>(slot)] = value;
}

ChrCntl_AnimFrameRef* AnimTree_Evaluate(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                        std::uint32_t flags, float frameRateScale) {
    // The type is six bits wide and can reach 63, while the tables hold 26 entries. Callers must
    // be ready for a null frame.
    if (node == nullptr || node->Type() >= kChrCntlNodeTypes) {
        return nullptr;
    }
    if (QV::QRT::AnimTrace_Enabled()) {
        QV::QRT::AnimTrace_NodePlayed(view, node->Type());
    }
    return animFnTable[node->Type()](view, node, vars, frameNum, prevFrameNum, flags, frameRateScale);
}

// Evaluates the node at the two neighbouring frames and blends them, or at one of them when the
// factor is nearly 0 or 1. Both inputs are used up: a is released unless the blend returned it as
// the result, and b is released in every case, so the blend must not return b.
ChrCntl_AnimFrameRef* AnimTree_EvaluateSlerped(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                               ChrCntl_InstVars* vars, const ChrCntl_FrameSlerp& currFrameSlerp,
                                               float prevFrameNum, std::uint32_t flags, float frameRateScale) {
    float factor = currFrameSlerp.m_factor;
    // Rounds to the nearer frame, with exactly 0.5 going left. The factor is then 0 or 1, so one
    // of the single-frame branches below is taken.
    if ((view->flags & kChrCntlViewNearestFrame) != 0) {
        factor = factor > 0.5f ? 1.0f : 0.0f;
    }
    const auto left = static_cast<float>(currFrameSlerp.m_left);
    const auto right = static_cast<float>(currFrameSlerp.m_right);
    if (std::fabs(factor) < kSlerpedTolerance) {
        return AnimTree_Evaluate(view, node, vars, left, prevFrameNum, flags, frameRateScale);
    }
    if (std::fabs(1.0f - factor) < kSlerpedTolerance) {
        return AnimTree_Evaluate(view, node, vars, right, prevFrameNum, flags, frameRateScale);
    }
    ChrCntl_AnimFrameRef* a = AnimTree_Evaluate(view, node, vars, left, prevFrameNum, flags, frameRateScale);
    ChrCntl_AnimFrameRef* b = AnimTree_Evaluate(view, node, vars, right, prevFrameNum, flags, frameRateScale);
    ChrCntl_AnimFrameRef* result = nullptr;
    if (a != nullptr && b != nullptr) {
        result = ChrCntl_AnimFrame_SlerpFrames(view, a, b, factor, flags);
    }
    if (a != result) {
        ChrCntl_AnimFrame_ReleaseFrame(a);
    }
    ChrCntl_AnimFrame_ReleaseFrame(b);
    return result;
}

// A null node counts as one frame and stores nothing, whereas an unknown type has 1.0 written to
// its slot.
float ChrCntl_AnimTree_EvalNumFrames(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars) {
    if (node == nullptr) {
        return 1.0f;
    }
    float length = 1.0f;
    if (node->Type() < kChrCntlNodeTypes) {
        length = animFnTableFrames[node->Type()](view, node, vars);
    }
    vars->Set(node->numFramesInstVarIndex, length);
    return length;
}

// A node's own variables are refreshed before those of its children.
void ChrCntl_AnimTree_EvalVariables(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                    ChrCntl_InstVars* vars) {
    if (node == nullptr || node->Type() >= kChrCntlNodeTypes) {
        return;
    }
    if (animFnTableVariables[node->Type()] != nullptr) {
        animFnTableVariables[node->Type()](view, node, vars);
    }
    // A Motion node holds a motion reference in place of children, so the walk stops here.
    if (node->Type() == kNodeMotion) {
        return;
    }
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        ChrCntl_AnimTree_EvalVariables(view, node->Child(i), vars);
    }
}

// A null child measures 0 here, not the 1.0 EvalNumFrames gives, so a sequence passes over it.
float ChrCntl_AnimTree_StoredNumFrames(const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars) {
    return node != nullptr ? vars->Get(node->numFramesInstVarIndex) : 0.0f;
}

// The last frame doubles as the first of the next cycle, so a cycle is numFrames - 1 long. With 11
// frames, 25 becomes 25 - 10 * 2 = 5, while exactly 10 stays 10 and is not wrapped to 0. Negative
// positions come back unchanged.
float ChrCntl_AnimTree_CycleWrap(float frameNum, float numFrames) {
    // A single frame would give a cycle of length 0 and a division by it, so only the fraction is
    // kept.
    if (numFrames == 1.0f) {
        return frameNum - std::trunc(frameNum);
    }
    const float last = numFrames - 1.0f;
    if (frameNum > last) {
        return frameNum - last * std::trunc(frameNum / last);
    }
    return frameNum;
}

bool ChrCntl_AnimTree_CycleRestarted(float frameNum, float prevFrameNum, std::uint32_t flags) {
    // Two reversals cancel out: a reversed node in a tree playing backwards runs forwards.
    const bool backwards = ((flags & kChrCntlTreeBackwards) != 0) != ((flags & kChrCntlTreeReversed) != 0);
    if (backwards) {
        return prevFrameNum < frameNum;
    }
    // The second test catches the first play, where the previous position is still negative: from
    // -1 to 0 counts as a restart although the position rose.
    return prevFrameNum > frameNum || (prevFrameNum < 0.0f && frameNum >= 0.0f);
}

// Adds up the stored lengths until the sum passes frameNum, then plays that child in its own time.
// With lengths 10 and 20, frame 12 is the second child's frame 2. If the previous frame was 9,
// that child gets -1, which CycleRestarted takes as a fresh start.
ChrCntl_AnimFrameRef* ChrCntl_AnimTree_SequenceWalk(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                    ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                    std::uint32_t flags, float frameRateScale) {
    if (node->numChildren <= 0) {
        return nullptr;
    }
    float start = 0.0f;
    for (std::int32_t i = 0; i < node->numChildren; ++i) {
        const float length = ChrCntl_AnimTree_StoredNumFrames(node->Child(i), vars);
        // The comparison is strict, so a boundary belongs to the later child: frame 10 after a
        // child of length 10 is the next child's frame 0.
        if (start + length > frameNum) {
            return AnimTree_Evaluate(view, node->Child(i), vars, frameNum - start, prevFrameNum - start, flags,
                                     frameRateScale);
        }
        start += length;
    }
    return AnimTree_Evaluate(view, node->Child(node->numChildren - 1), vars, frameNum - start, prevFrameNum - start,
                             flags, frameRateScale);
}

// A factor above 1 slows the node down: at 2, frame 10 plays the node's frame 5. The rate is
// divided as well, so nested re-timings multiply: two factors of 2 leave a quarter of the rate.
// scaleFactor must not be 0.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AdjustFrameRate(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                        std::uint32_t flags, float scaleFactor, float frameRateScale) {
    if (node == nullptr || node->Type() >= kChrCntlNodeTypes) {
        return nullptr;
    }
    return AnimTree_Evaluate(view, node, vars, frameNum / scaleFactor, prevFrameNum / scaleFactor, flags,
                             frameRateScale / scaleFactor);
}

// Evaluates the node twice, because bones and game movement choose their neighbouring frames by
// different rules. The pose comes from the first result and its game movement is replaced by the
// second's. The node's length must already be stored.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AdjustFrameRateInt(ChrCntl_AnimViewInfo_s* view,
                                                           const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                                                           float frameNum, float prevFrameNum, std::uint32_t flags,
                                                           float scaleFactor, float frameRateScale) {
    if (node == nullptr) {
        return nullptr;
    }
    const float length = vars->Get(node->numFramesInstVarIndex);
    const float wholeLength = std::trunc(length);
    const float current = frameNum / scaleFactor;
    // While moving, this equals prevFrameNum / scaleFactor apart from rounding: 6 at factor 2
    // gives 8 / 2 - 1 = 3. When the position has not changed, the whole frame at or below the
    // current one is used.
    const float previous =
        frameNum != prevFrameNum ? ((prevFrameNum + scaleFactor) / scaleFactor) - 1.0f : std::floor(current);
    ChrCntl_FrameSlerp bones;
    bones.CalcForRegularBones(current, length, wholeLength, 1.0f);
    ChrCntl_AnimFrameRef* frame =
        AnimTree_EvaluateSlerped(view, node, vars, bones, previous, flags, frameRateScale / scaleFactor);
    if (frame == nullptr) {
        return nullptr;
    }
    ChrCntl_FrameSlerp movement;
    movement.CalcForGameMovement(current, wholeLength, 1.0f);
    ChrCntl_AnimFrameRef* gm = AnimTree_EvaluateSlerped(view, node, vars, movement, previous,
                                                        flags | kChrCntlTreeGmOnly, frameRateScale / scaleFactor);
    if (gm == nullptr) {
        // Without its movement the pose is given up too, so it must be released before leaving.
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        return nullptr;
    }
    frame->frame.gameMovement = gm->frame.gameMovement;
    ChrCntl_AnimFrame_ReleaseFrame(gm);
    return frame;
}

void ChrCntl_AnimView_AddNumFramesFrameRateAdjust(float delta) {
    gNumFramesFrameRateAdjust += delta;
}

// Playing forwards, the position is kept. Playing backwards, the node restarts from its new last
// frame: going from 20 frames to 30 returns 29 and adds -10 to the adjustment, which moves the
// view's position up by 10.
float ChrCntl_AnimView_ChangeNumFrames(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars, float newNumFrames, float oldNumFrames, float frameNum,
                                       std::uint32_t evalFlags) {
    if (newNumFrames == oldNumFrames) {
        return frameNum;
    }
    // Reversed is left out of this test because the sum corrects the view's own position, not the
    // node's.
    if ((evalFlags & kChrCntlTreeBackwards) != 0) {
        gNumFramesAdjust += oldNumFrames - newNumFrames;
    }
    const bool backwards = ((evalFlags & kChrCntlTreeBackwards) != 0) != ((evalFlags & kChrCntlTreeReversed) != 0);
    const float position = backwards ? newNumFrames - 1.0f : frameNum;
    view->flags |= kChrCntlViewLengthChanged | kChrCntlViewNumFramesChanged;
    vars->Set(node->numFramesInstVarIndex, newNumFrames);
    return position;
}

void ChrCntl_RegisterVariableFnTable(const ChrCntl_VariableFnTableEntry* table, std::int32_t count) {
    gVariableFnTable = table;
    // A null table or a count below 1 leaves no valid index, so each variable then evaluates to
    // 0.0.
    gVariableFnCount = table != nullptr && count > 0 ? count : 0;
}

float ChrCntl_Variable_EvalValue(std::int32_t varIndex, ChrCntl_AnimViewInfo_s* view) {
    if (varIndex < 0 || varIndex >= gVariableFnCount || gVariableFnTable[varIndex].evalFn == nullptr) {
        return 0.0f;
    }
    return gVariableFnTable[varIndex].evalFn(view, varIndex);
}

float ChrCntl_RandFloatZeroToOne() {
    return NextRand01();
}

// The position is shared by all callers, so a run repeats its choices only if the draws also come
// in the same order.
void ChrCntl_RandReset() {
    RandTablePos = 0;
}

// Where the state being left stands while it blends out, delay being its position when the blend
// began. Hold stays there and loop runs on without wrapping here.
float ChrCntl_Transition_PrevNodeFrameNum(const ChrCntl_TransitionInfo_s* info, float delay, float numFrames,
                                          float frameNum) {
    switch (info->outType) {
        case CHRCNTL_HOLD:
            return delay;
        case CHRCNTL_LOOP:
            return delay + frameNum;
        case CHRCNTL_PLAY_TILL_LAST:
            break;
    }
    // Play-till-last stops on the final frame of the cycle it was in. With delay 25 and 10 frames
    // that is 10 * (2 + 1) - 1 = 29, so frameNum 3 gives 28 and 8 gives 29. numFrames must not be
    // 0.
    const float cycleEnd = numFrames * (std::trunc(delay / numFrames) + 1.0f) - 1.0f;
    return std::min(delay + frameNum, cycleEnd);
}

// Measuring the destination also stores its length in its slot.
float ChrCntl_Transition_numFramesTransitionDo(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* destination,
                                               ChrCntl_InstVars* vars, const ChrCntl_TransitionInfo_s* info) {
    const float length = ChrCntl_AnimTree_EvalNumFrames(view, destination, vars);
    // The destination waits on its first frame during the blend, so the times add up: length 30,
    // delay 5 and duration 10 give 45. Otherwise blend and destination overlap and the longer one
    // counts, giving 5 + 30 = 35.
    if (info->inType == CHRCNTL_HOLD_FIRST) {
        return length + info->delay + info->duration;
    }
    return info->delay + std::max(info->duration, length);
}

namespace QV::QRT {
namespace {
// The first match wins if an id occurs twice. The result points into the vector and is valid only
// until the vector changes.
const SkeletonFilterRef* FilterById(const std::vector<SkeletonFilterRef>& filters, std::int32_t id) {
    for (const SkeletonFilterRef& ref : filters) {
        if (ref.m_ID == id) {
            return &ref;
        }
    }
    return nullptr;
}
}  // namespace

const SkeletonFilterRef* Character_GetSkeletonFilterById(const ChrCntl_ChrInfo_s* character, std::int32_t id) {
    return character != nullptr ? FilterById(character->skeletonFilterArr, id) : nullptr;
}
const SkeletonFilterRef* Character_GetAnimatedUVFilterById(const ChrCntl_ChrInfo_s* character, std::int32_t id) {
    return character != nullptr ? FilterById(character->animatedUVFilterArr, id) : nullptr;
}
}  // namespace QV::QRT
