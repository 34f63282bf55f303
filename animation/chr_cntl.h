// The character animation runtime as the game drives it: views set up for a character, states by id and
// name, cuts and blended transitions, the advance that builds bone matrices, the end test, bone lookups
// and the table of animation variables the game answers.
#pragma once
#include <cstdint>

#include "animation/anim_view_info.h"

namespace QV::QRT {
[[nodiscard]] bool Character_IsValidStateId(const ChrCntl_ChrInfo_s* character, std::int32_t id);
// The node of a state, or null.
[[nodiscard]] const ChrCntl_State_s* Character_GetStateNode(const ChrCntl_ChrInfo_s* character, std::int32_t id);
// The id of a state name: the case-folded hash x 65599 of the name.
[[nodiscard]] std::int32_t Character_MakeStateId(const char* name);
}  // namespace QV::QRT

// True when the view's character has a state of that name; id receives it.
[[nodiscard]] bool Character_StateIdFromName(const char* name, const ChrCntl_AnimViewInfo_s* view, std::int32_t* id);

namespace QRTUtils {
// Readies a view for a character; numBones is the bone count of the model it drives (0: the character's).
void SetupAnimViewInfo(ChrCntl_AnimViewInfo_s* view, const ChrCntl_ChrInfo_s* character, void* parent, void* handler,
                       std::int32_t numBones, std::uint32_t options, const char* modelName);
void DeinitAnimViewInfo(ChrCntl_AnimViewInfo_s* view);
}  // namespace QRTUtils

// Cuts to a state at a frame; false for an unknown state.
[[nodiscard]] bool ChrCntl_Extensions_SetToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float startFrame);
// Blends into a state from frame 0 over the default blend time (cuts when blend is false).
[[nodiscard]] bool ChrCntl_Extensions_TransitionToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, bool blend,
                                                            bool flag);
// blendTime in seconds; a negative time takes the default.
[[nodiscard]] bool ChrCntl_Extensions_TransitionToStateByIdDynamic(ChrCntl_AnimViewInfo_s* view, std::int32_t id,
                                                                   float startFrame, float blendTime,
                                                                   ChrCntl_MotionOut outType, ChrCntl_MotionIn inType,
                                                                   bool percentBlend);
[[nodiscard]] bool ChrCntl_Extensions_AnimEnd(const ChrCntl_AnimViewInfo_s* view);
[[nodiscard]] bool ChrCntl_Transition_CurrentlyTransitioning(const ChrCntl_AnimViewInfo_s* view, std::int32_t layer);
[[nodiscard]] std::int32_t ChrCntl_LengthOfFirstMotionInState(const ChrCntl_AnimViewInfo_s* view, std::int32_t id);
// The caller's leg, by which the root's translation is scaled when bone translations are replaced; an index
// of -1 switches the scaling off.
struct RootBoneScaleCalc {
    std::int32_t m_ThighBoneIx = -1;
    std::int32_t m_ShinBoneIx = -1;
    float m_DesiredLegLength = 0.0f;
};

// Advances by dt seconds (30 frames a second times the view's speed) and builds the bone matrices and the
// root motion of the step; false when no frame can be calculated. With overrides (one translation per bone
// of the character) every bone but boneToIgnore takes its override's translation, the root first scaled
// to the leg's desired length when rootScale names a leg; a zero step replaces nothing.
[[nodiscard]] bool ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(ChrCntl_AnimViewInfo_s* view, float dt,
                                                                  const cVector* overrides, std::int32_t boneToIgnore,
                                                                  const RootBoneScaleCalc* rootScale);
// Replaces the option bits of the view and of every view chained behind it.
void ChrCntl_AnimView_SetOptFlags(ChrCntl_AnimViewInfo_s* view, std::uint32_t flags);

// Lookups by name (case-insensitive); -1 when absent.
[[nodiscard]] std::int32_t ChrCntl_Extensions_BoneIndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name);
[[nodiscard]] std::int32_t ChrCntl_Extensions_BoneIndexFromHashedName(const ChrCntl_AnimViewInfo_s* view,
                                                                      std::uint32_t hash);
[[nodiscard]] std::int32_t ChrCntl_Locator_IndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name);
[[nodiscard]] std::int32_t ChrCntl_IndexLookup_IndexFromName(const ChrCntl_ChrInfo_s* character, const char* name,
                                                             std::int32_t count);
[[nodiscard]] std::uint32_t ChrCntl_HashName(const char* name);

// The game's answers to the animation tree's variable nodes.
using ChrCntl_VariableFn = float (*)(ChrCntl_AnimViewInfo_s* view);
struct ChrCntl_VariableFnEntry {
    const char* name;
    ChrCntl_VariableFn fn;
};
void ChrCntl_RegisterVariableFnTable(const ChrCntl_VariableFnEntry* table, std::int32_t count);
// A variable node's value: the registered handler of that index, 1.0 without one.
[[nodiscard]] float ChrCntl_Variable_Evaluate(ChrCntl_AnimViewInfo_s* view, std::int32_t index);
