// The character animation runtime as the game drives it: views set up for a character, states by id and
// name, cuts and blended changes, the advance that builds bone matrices, the end test, bone lookups by
// name hash.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "animation/anim_view_info.h"

class IQRTEventHandler;

// A skeleton's bone lookup entry: the name hash and the bone it names, sorted by hash.
using ChrCntl_IndexLookupEntry_s = std::pair<std::uint32_t, std::int32_t>;

namespace QV::QRT {
[[nodiscard]] bool Character_IsValidStateId(const ChrCntl_ChrInfo_s* character, std::int32_t id);
// The tree of a state, or null.
[[nodiscard]] const ChrCntl_AnimNode_s* Character_GetStateNode(const ChrCntl_ChrInfo_s* character, std::int32_t id);
// The id of a state name: the case-folded hash x 65599 of the name.
[[nodiscard]] std::int32_t Character_MakeStateId(const char* name);
// The skeleton a view plays (entry skeletonIndex of the character's), or null.
[[nodiscard]] const Skeleton* View_Skeleton(const ChrCntl_AnimViewInfo_s* view);
// The skeleton's mapping table (skeleton bone to model bone) of the view's model, or null for the identity.
[[nodiscard]] const std::vector<std::int32_t>* View_Mapping(const ChrCntl_AnimViewInfo_s* view,
                                                            const Skeleton& skeleton);
}  // namespace QV::QRT

// True when the view's character has a state of that name; id receives it.
[[nodiscard]] bool Character_StateIdFromName(const char* name, const ChrCntl_AnimViewInfo_s* view, std::int32_t* id);

// Readies a view for a character: frame pending, automatic transitions off, no state, an empty
// previous-state ring, the first skeleton and model, maxBones the largest skeleton's bone count.
bool Character_InitAnimViewInfo(ChrCntl_AnimViewInfo_s* view, void* parentObject, const ChrCntl_ChrInfo_s* character);
void Character_DeInitAnimViewInfo(ChrCntl_AnimViewInfo_s* view);
void ChrCntl_Transition_ClearPreviousAnims(ChrCntl_AnimViewInfo_s* view);

namespace QRTUtils {
// Clears the view, sets it up for the character and gives it one identity bone matrix per bone (at least
// maxBones, and numBones when that is more).
void SetupAnimViewInfo(ChrCntl_AnimViewInfo_s* view, const ChrCntl_ChrInfo_s* character, void* parent,
                       IQRTEventHandler* handler, std::int32_t numBones, std::uint32_t options, const char* modelName);
// A secondary view appended to the primary's chain, idle; its character is the primary's unless given.
void SetupSecondaryAnimViewInfo(ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimViewInfo_s* primary,
                                const ChrCntl_ChrInfo_s* character, const char* name);
void DeinitAnimViewInfo(ChrCntl_AnimViewInfo_s* view);
}  // namespace QRTUtils

// A secondary's layer weight: sine-eased in over its duration (steady at 1 after), out over blendOutTime
// seconds, after which it is idle.
[[nodiscard]] float ChrCntl_Secondary_CalcBlendInfo(ChrCntl_AnimViewInfo_s* view, float blendOutTime);
// Starts a secondary's blend out.
void ChrCntl_Secondary_Reset(ChrCntl_AnimViewInfo_s* view);
// Makes a secondary idle at once.
void ChrCntl_Secondary_ForceReset(ChrCntl_AnimViewInfo_s* view);

// Cuts to a state; a start frame of exactly 0.0 keeps the current frame number. True for any id but -1.
[[nodiscard]] bool ChrCntl_Extensions_SetToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, float startFrame);
// Changes through the rule that leads to the state (the default blend of 10 frames without one), or cuts
// when blend is false; false for a state the character does not have.
[[nodiscard]] bool ChrCntl_Extensions_TransitionToStateById(ChrCntl_AnimViewInfo_s* view, std::int32_t id, bool blend,
                                                            bool option);
// A change with explicit parameters; relative: toFrame is a fraction of the destination relative to the
// source. True for any id but -1.
[[nodiscard]] bool ChrCntl_Extensions_TransitionToStateByIdDynamic(ChrCntl_AnimViewInfo_s* view, std::int32_t id,
                                                                   float toFrame, float duration,
                                                                   ChrCntl_MotionOut outType, ChrCntl_MotionIn inType,
                                                                   bool relative);
[[nodiscard]] bool ChrCntl_Extensions_AnimEnd(const ChrCntl_AnimViewInfo_s* view);
// Whether the blend out of the snapshot behind ring slot layer still runs.
[[nodiscard]] bool ChrCntl_Transition_CurrentlyTransitioning(const ChrCntl_AnimViewInfo_s* view, std::int32_t layer);
// The data frames of the first motion of the state's tree; 0 without one.
[[nodiscard]] std::int32_t ChrCntl_LengthOfFirstMotionInState(const ChrCntl_AnimViewInfo_s* view, std::int32_t id);

// The caller's leg, by which the root's translation is scaled when bone translations are replaced; an index
// of -1 switches the scaling off.
struct RootBoneScaleCalc {
    std::int32_t m_ThighBoneIx = -1;
    std::int32_t m_ShinBoneIx = -1;
    float m_DesiredLegLength = 0.0f;
};

// Advances by dt seconds (59.94 frames a second times the view's speed), calculates the frame and builds
// the bone matrices and the root motion of the step. With overrides (one translation per skeleton bone)
// every bone but boneToIgnore takes its override's translation, the root first scaled to the leg's desired
// length when rootScale names a leg. A zero step recalculates without moving or firing events. False, with
// the bind pose written, when the view yields no frame.
[[nodiscard]] bool ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(ChrCntl_AnimViewInfo_s* view, float dt,
                                                                  const cVector* overrides, std::int32_t boneToIgnore,
                                                                  const RootBoneScaleCalc* rootScale);
// Bone matrices in the character's root space from a calculated frame (held and delta-bound bones' keys
// become identity in it), with the view's modifiers or its world bone taken out; the blend-shape weights.
void ChrCntl_BuildMatrices_BuildAnimationFrameMatrices(ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frame);
// A modifier of a model bone (ignored when the view has 16), kept sorted by bone; flags as ChrCntl_BoneMod_s.
void ChrCntl_BoneMod_Register(ChrCntl_AnimViewInfo_s* view, const ChrCntl_Transform* transform, cMatrix* preModMatrix,
                              std::int32_t boneIndex, std::uint16_t flags);
void ChrCntl_BoneMod_Unregister(ChrCntl_AnimViewInfo_s* view, const ChrCntl_Transform* transform);
// Enables or disables the first modifier of the bone.
void ChrCntl_BoneMod_SetEnable(ChrCntl_AnimViewInfo_s* view, std::int32_t boneIndex, bool enable);
// The locator's matrix on its bone (on the root while a frame is pending); false for an index it lacks.
[[nodiscard]] bool ChrCntl_Locator_GetMatrix(const ChrCntl_AnimViewInfo_s* view, std::int32_t index, cMatrix* matrix);
// Replaces the option bits of the view and of every view chained behind it.
void ChrCntl_AnimView_SetOptFlags(ChrCntl_AnimViewInfo_s* view, std::uint32_t flags);

// Lookups by name (case-insensitive hash); -1 when absent.
[[nodiscard]] std::int32_t ChrCntl_Extensions_BoneIndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name);
[[nodiscard]] std::int32_t ChrCntl_Extensions_BoneIndexFromHashedName(const ChrCntl_AnimViewInfo_s* view,
                                                                      std::uint32_t hash);
[[nodiscard]] std::int32_t ChrCntl_Locator_IndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name);
// The index a name has in the first count entries of a lookup table.
[[nodiscard]] std::int32_t ChrCntl_IndexLookup_IndexFromName(const char* name, const ChrCntl_IndexLookupEntry_s* table,
                                                             std::int32_t count);
[[nodiscard]] std::uint32_t ChrCntl_HashName(const char* name);
