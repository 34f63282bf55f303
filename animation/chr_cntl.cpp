#include "animation/chr_cntl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kFramesPerSecond = 30.0f;
constexpr float kDefaultBlendSeconds = 0.25f;
constexpr float kFrameSnap = 1.0e-4f;
constexpr std::int32_t kVariableSlots = 64;
constexpr float kMinLegLength = 0.001f;

const ChrCntl_VariableFnEntry* gVariableTable = nullptr;
std::int32_t gVariableCount = 0;

std::uint32_t BoneCount(const ChrCntl_AnimViewInfo_s& view) {
    return view.character != nullptr ? static_cast<std::uint32_t>(view.character->boneNames.size()) : 0;
}

// The pose of a state at a frame, interpolated between its two nearest frames.
void Pose(const ChrCntl_State_s& state, std::uint32_t bones, float frame, std::vector<cMatrix>& out) {
    const float last = static_cast<float>(state.numFrames - 1);
    const float at = std::clamp(frame, 0.0f, last);
    const auto first = static_cast<std::uint32_t>(at);
    const std::uint32_t second = std::min(first + 1, state.numFrames - 1);
    const float t = at - static_cast<float>(first);
    for (std::uint32_t b = 0; b < bones && b < out.size(); ++b) {
        const cVector& a = state.bonePositions[static_cast<std::size_t>(first) * bones + b];
        const cVector& c = state.bonePositions[static_cast<std::size_t>(second) * bones + b];
        out[b].BuildTranslation(a + (c - a) * t);
    }
}

float TranslationLength(const cVector& v) {
    const float squares = std::min(v.x * v.x + v.y * v.y + v.z * v.z, std::numeric_limits<float>::max());
    return std::sqrt(squares);
}

// Every bone but the one to ignore takes its override's translation. With a leg named, the root keeps its
// own translation scaled to the leg's desired length (when the leg has one) instead.
void OverrideTranslations(std::vector<cMatrix>& bones, std::size_t count, const cVector* overrides,
                          std::int32_t boneToIgnore, const RootBoneScaleCalc* leg) {
    std::size_t first = 0;
    if (leg != nullptr && leg->m_ThighBoneIx != -1 && leg->m_ShinBoneIx != -1 && count > 0) {
        const auto thigh = static_cast<std::size_t>(leg->m_ThighBoneIx);
        const auto shin = static_cast<std::size_t>(leg->m_ShinBoneIx);
        if (thigh < count && shin < count) {
            const float length = TranslationLength(bones[shin].wa) + TranslationLength(bones[thigh].wa);
            if (length > kMinLegLength) {
                const float s = leg->m_DesiredLegLength / length;
                const cVector& root = bones[0].wa;
                bones[0].wa = cVector(root.x * s, root.y * s, root.z * s, root.w);
                first = 1;
            }
        }
    }
    for (std::size_t i = first; i < count; ++i) {
        if (static_cast<std::int32_t>(i) != boneToIgnore) {
            bones[i].wa = cVector(overrides[i].x, overrides[i].y, overrides[i].z, 1.0f);
        }
    }
}

bool StartState(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float startFrame, float blendTime,
                ChrCntl_MotionOut outType) {
    if (view == nullptr) {
        return false;
    }
    const ChrCntl_State_s* state = QV::QRT::Character_GetStateNode(view->character, id);
    if (state == nullptr) {
        return false;
    }
    if (blendTime > 0.0f && view->animTree != nullptr) {
        view->blendFrom = view->bones;
        view->blendTime = blendTime;
        view->blendElapsed = 0.0f;
    } else {
        view->blendTime = 0.0f;
    }
    view->animTree = state;
    view->stateId = id;
    view->numFrames = static_cast<float>(state->numFrames);
    view->frameNum = startFrame >= 0.0f ? std::min(startFrame, view->numFrames - 1.0f) : 0.0f;  // NaN: 0
    view->outType = outType;
    view->flags &= ~ChrCntl_AnimViewInfo_s::kFlagEnded;
    return true;
}

ChrCntl_MotionOut OutTypeOf(const ChrCntl_State_s* state) {
    return state != nullptr && state->loops ? CHRCNTL_LOOP : CHRCNTL_PLAY_TILL_LAST;
}

}  // namespace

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
const ChrCntl_State_s* Character_GetStateNode(const ChrCntl_ChrInfo_s* character, std::int32_t id) {
    if (character == nullptr) {
        return nullptr;
    }
    for (const ChrCntl_State_s& state : character->states) {
        if (static_cast<std::int32_t>(state.id) == id) {
            return &state;
        }
    }
    return nullptr;
}
std::int32_t Character_MakeStateId(const char* name) {
    return static_cast<std::int32_t>(ChrCntl_HashName(name));
}
}  // namespace QV::QRT

bool Character_StateIdFromName(const char* name, const ChrCntl_AnimViewInfo_s* view, std::int32_t* id) {
    if (name == nullptr || view == nullptr) {
        return false;
    }
    const std::int32_t made = QV::QRT::Character_MakeStateId(name);
    if (!QV::QRT::Character_IsValidStateId(view->character, made)) {
        return false;
    }
    if (id != nullptr) {
        *id = made;
    }
    return true;
}

namespace QRTUtils {
void SetupAnimViewInfo(ChrCntl_AnimViewInfo_s* view, const ChrCntl_ChrInfo_s* character, void* parent, void*,
                       std::int32_t numBones, std::uint32_t options, const char*) {
    if (view == nullptr) {
        return;
    }
    *view = ChrCntl_AnimViewInfo_s{};
    view->character = character;
    view->parentObject = parent;
    view->optFlags = options;
    const std::uint32_t own = character != nullptr ? static_cast<std::uint32_t>(character->boneNames.size()) : 0;
    const std::uint32_t bones = numBones > 0 ? std::max(own, static_cast<std::uint32_t>(numBones)) : own;
    view->maxBones = static_cast<std::int16_t>(bones);
    cMatrix identity;
    identity.BuildIdentity();
    view->bones.assign(bones, identity);
    view->boneMatrices = view->bones.data();
}
void DeinitAnimViewInfo(ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr) {
        return;
    }
    view->bones.clear();
    view->blendFrom.clear();
    view->boneMatrices = nullptr;
    view->character = nullptr;
    view->animTree = nullptr;
    view->stateId = -1;
}
}  // namespace QRTUtils

bool ChrCntl_Extensions_SetToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float startFrame) {
    const ChrCntl_State_s* state = view != nullptr ? QV::QRT::Character_GetStateNode(view->character, id) : nullptr;
    return StartState(view, id, startFrame, 0.0f, OutTypeOf(state));
}

bool ChrCntl_Extensions_TransitionToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, bool blend, bool) {
    const ChrCntl_State_s* state = view != nullptr ? QV::QRT::Character_GetStateNode(view->character, id) : nullptr;
    return StartState(view, id, 0.0f, blend ? kDefaultBlendSeconds : 0.0f, OutTypeOf(state));
}

bool ChrCntl_Extensions_TransitionToStateByIdDynamic(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float startFrame,
                                                     float blendTime, ChrCntl_MotionOut outType, ChrCntl_MotionIn,
                                                     bool) {
    return StartState(view, id, startFrame, blendTime < 0.0f ? kDefaultBlendSeconds : blendTime, outType);
}

// Frames run from 0 to numFrames - 1.
bool ChrCntl_Extensions_AnimEnd(const ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr) {
        return true;
    }
    return (view->flags & ChrCntl_AnimViewInfo_s::kFlagEnded) != 0 || view->numFrames - 1.0f - view->frameNum <= 1.0f;
}

bool ChrCntl_Transition_CurrentlyTransitioning(const ChrCntl_AnimViewInfo_s* view, std::int32_t) {
    return view != nullptr && view->blendTime > 0.0f && view->blendElapsed < view->blendTime;
}

std::int32_t ChrCntl_LengthOfFirstMotionInState(const ChrCntl_AnimViewInfo_s* view, std::int32_t id) {
    const ChrCntl_State_s* state = view != nullptr ? QV::QRT::Character_GetStateNode(view->character, id) : nullptr;
    return state != nullptr ? static_cast<std::int32_t>(state->numFrames) : 0;
}

bool ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(ChrCntl_AnimViewInfo_s* view, float dt, const cVector* overrides,
                                                    std::int32_t boneToIgnore, const RootBoneScaleCalc* rootScale) {
    if (view == nullptr || view->animTree == nullptr ||
        view->animTree != QV::QRT::Character_GetStateNode(view->character, view->stateId)) {
        return false;  // no state, or its data changed under the view
    }
    const ChrCntl_State_s& state = *view->animTree;
    const float last = static_cast<float>(state.numFrames - 1);
    const float before = view->frameNum;
    float after = before + dt * kFramesPerSecond * view->m_AnimSpeed;
    // A tick of 1/30 s is not exactly one frame in single precision: land on the whole frame it means.
    const float whole = std::round(after);
    if (std::fabs(after - whole) < kFrameSnap) {
        after = whole;
    }
    bool wrapped = false;
    if (after >= last) {
        if (view->outType == CHRCNTL_LOOP && last > 0.0f) {
            after = std::fmod(after, last);
            wrapped = true;
        } else {
            after = last;
            view->flags |= ChrCntl_AnimViewInfo_s::kFlagEnded;
        }
    }
    if (!(after >= 0.0f)) {
        after = 0.0f;  // played backwards past the start, or a time that is not a number
    }
    // Root motion: the motion of each whole frame passed over.
    const auto from = static_cast<std::uint32_t>(before);
    const auto to = static_cast<std::uint32_t>(after);
    const std::uint32_t steps = wrapped ? static_cast<std::uint32_t>(last) - from + to : (to > from ? to - from : 0);
    cVector moved(0.0f, 0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 1; i <= steps; ++i) {
        moved = moved + state.rootMotion[(from + i) % state.numFrames];
    }
    view->gameMovement.translation = cVector(moved.x, moved.y, moved.z, 0.0f);
    view->gameMovement.rotation = cQuat(0.0f, 0.0f, 0.0f, 1.0f);
    view->frameNum = after;

    const std::uint32_t bones = BoneCount(*view);
    Pose(state, bones, after, view->bones);
    if (view->blendTime > 0.0f && view->blendElapsed < view->blendTime) {
        view->blendElapsed += dt;
        const float t = std::min(view->blendElapsed / view->blendTime, 1.0f);
        for (std::uint32_t b = 0; b < bones && b < view->blendFrom.size() && b < view->bones.size(); ++b) {
            const cVector a = view->blendFrom[b].wa;
            const cVector c = view->bones[b].wa;
            view->bones[b].BuildTranslation(a + (c - a) * t);
        }
    }
    if (overrides != nullptr && dt != 0.0f) {
        OverrideTranslations(view->bones, std::min<std::size_t>(bones, view->bones.size()), overrides, boneToIgnore,
                             rootScale);
    }
    view->boneMatrices = view->bones.data();
    return true;
}

void ChrCntl_AnimView_SetOptFlags(ChrCntl_AnimViewInfo_s* view, std::uint32_t flags) {
    constexpr std::uint32_t kOptionBits = 0x00100000u | 0x8000u | 0x4000u | 0x1000u;
    for (ChrCntl_AnimViewInfo_s* v = view; v != nullptr; v = v->next) {
        v->flags = (v->flags & ~kOptionBits) | flags;
        v->optFlags = flags;  // the stand-in's record of them
    }
}

std::int32_t ChrCntl_IndexLookup_IndexFromName(const ChrCntl_ChrInfo_s* character, const char* name,
                                               std::int32_t count) {
    if (character == nullptr || name == nullptr) {
        return -1;
    }
    const std::uint32_t hash = ChrCntl_HashName(name);
    const auto limit = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), character->boneNames.size());
    for (std::size_t i = 0; i < limit; ++i) {
        if (ChrCntl_HashName(character->boneNames[i].c_str()) == hash) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t ChrCntl_Extensions_BoneIndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name) {
    if (view == nullptr || name == nullptr) {
        return -1;
    }
    return ChrCntl_Extensions_BoneIndexFromHashedName(view, ChrCntl_HashName(name));
}

std::int32_t ChrCntl_Extensions_BoneIndexFromHashedName(const ChrCntl_AnimViewInfo_s* view, std::uint32_t hash) {
    if (view == nullptr || view->character == nullptr) {
        return -1;
    }
    const auto& names = view->character->boneNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (ChrCntl_HashName(names[i].c_str()) == hash) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t ChrCntl_Locator_IndexFromName(const ChrCntl_AnimViewInfo_s*, const char*) {
    return -1;  // our characters carry no locators
}

void ChrCntl_RegisterVariableFnTable(const ChrCntl_VariableFnEntry* table, std::int32_t count) {
    gVariableTable = table;
    gVariableCount = std::clamp(count, 0, kVariableSlots);
}

float ChrCntl_Variable_Evaluate(ChrCntl_AnimViewInfo_s* view, std::int32_t index) {
    if (gVariableTable == nullptr || index < 0 || index >= gVariableCount || gVariableTable[index].fn == nullptr) {
        return 1.0f;
    }
    return gVariableTable[index].fn(view);
}
