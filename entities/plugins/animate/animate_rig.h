// The animate plug-in's optional rig stage over two blocks its owner supplies: a character block (named
// bone cache, blend-shape indices and their callbacks, the jaw modifier, the camera bone, extra bones)
// and an IK block (foot and arm state). Without the blocks the plug-in behaves as without the stage.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/anim_view_info.h"
#include "animation/skeleton.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"
#include "physics/dynamics/foot_placement.h"

class Hybrid;

struct WandBlendshapeValues {
    float m_HandShapes[7] = {};
    float m_WandShapes[2] = {};
};
struct HeadBlendshapeValues {
    float m_JawDrop = 0.0f;
};
struct SimpleEyeBlendshapeValues {
    float m_EyeShapes[2] = {};
};

// One row-and-column entry of the arm pose table.
struct PoseDataEntry {
    float m_MinExtend;
    float m_MaxExtend;
    float m_WandLag;
    float m_MinElbowTurn;
    float m_MaxElbowTurn;
};

namespace AnimateRig {

inline constexpr int kCachedBones = 14;
inline constexpr int kMaxModelBones = 94;
inline constexpr int kMinRigViewBones = 26;
inline constexpr float kJawFullyOpen = 0.22689280f;  // radians
inline constexpr float kMinTurningHeading = 0.05f;
inline constexpr cVector kArmIdlePosition{-0.2f, 0.15f, -0.4f, 0.0f};

// The bones looked up by name at load, in cache order.
enum CachedBone : int {
    LT_ANKLE,
    LT_TOE,
    LT_SHIN,
    RT_ANKLE,
    RT_TOE,
    LT_CLAV02,
    RT_CLAV02,
    RT_FOREARM,
    SPINE_01,
    SPINE_02,
    SPINE_03,
    NECK,
    HEAD,
    CAMERA_LOOK_AT,
};
inline constexpr std::array<const char*, kCachedBones> kCachedBoneNames = {
    "lt_ankle",   "lt_toe",   "lt_shin",  "rt_ankle", "rt_toe", "lt_clav02", "rt_clav02",
    "rt_forearm", "spine_01", "spine_02", "spine_03", "neck",   "head",      "camera_look_at"};

inline constexpr std::array<const char*, 5> kLeftHandShapes = {
    "hand_lt_blendShape.bs_fist_lt", "hand_lt_blendShape.bs_spread_lt", "hand_lt_blendShape.bs_grasp_lt",
    "hand_lt_blendShape.bs_ledge_lt", "hand_lt_blendShape.bs_point_lt"};
inline constexpr std::array<const char*, 7> kRightHandShapes = {
    "hand_rt_blendShape.bs_cast_rt",   "hand_rt_blendShape.bs_hold_rt",  "hand_rt_blendShape.bs_fist_rt",
    "hand_rt_blendShape.bs_spread_rt", "hand_rt_blendShape.bs_grasp_rt", "hand_rt_blendShape.bs_ledge_rt",
    "hand_rt_blendShape.bs_point_rt"};
inline constexpr std::array<const char*, 2> kWandShapes = {"wand_blendShape.bs_wand_cast",
                                                           "wand_blendShape.bs_wand_hold"};
inline constexpr std::array<const char*, 2> kEyeShapes = {"head_geoblendShape.lt_eye_closed",
                                                          "head_geoblendShape.rt_eye_closed"};

// Rows by the up-down cell, columns by the left-right cell.
extern const PoseDataEntry sPoseDataTable[5][5];

// Each field a bilinear blend of the four entries around the inputs' cell positions; each input is
// clamped to [-1, 0.99] first.
void GetPoseTableEntry(float upDown, float leftRight, PoseDataEntry& entry);

// The hash of an extra bone's name: letters folded to lower case, hash x 65599 + character.
[[nodiscard]] std::uint32_t ExtraBoneNameHash(const char* name);

}  // namespace AnimateRig

struct CharacterAnimVars {
    using WandCallback = bool (*)(Hybrid* hybrid, WandBlendshapeValues& values);
    using HeadCallback = bool (*)(Hybrid* hybrid, HeadBlendshapeValues& head, SimpleEyeBlendshapeValues& eyes);
    using WristCallback = void (*)(Hybrid* hybrid, const cMatrix& rootToWrist);

    struct ExtraBoneInfo {
        std::int16_t m_ModelIndex = -1;
        std::int16_t m_Index = -1;
        std::uint32_t m_BoneNameHash = 0;
    };

    std::int8_t m_BoneIxCache[AnimateRig::kCachedBones] = {};
    bool m_ShouldCacheCameraBonePos = false;
    bool m_CameraBonePosValid = false;
    cVector m_CameraBonePosWS{0.0f, 0.0f, 0.0f, 0.0f};
    float m_JawDrop = 0.0f;
    std::int32_t m_JawBoneBoneIndex = -1;
    ChrCntl_Transform m_JawBoneModifier;
    bool m_JawBoneModifierEnabled = false;
    WandCallback m_WandBlendshapeCallback = nullptr;
    HeadCallback m_HeadBlendshapeCallback = nullptr;
    WristCallback m_rootToWristBoneMatrixCallback = nullptr;
    std::int8_t m_InvalidBlendshapeIx = 0;
    std::int8_t m_LeftHandIx[5] = {};
    std::int8_t m_RightHandIx[7] = {};
    std::int8_t m_WandIx[2] = {};
    std::int8_t m_EyeIx[2] = {};
    // The bones' parents, from the block's owner: the models name no parents. The IK pass runs only when it
    // names no more bones than the view holds.
    SkeletonHierarchy m_SkeletonSetupInfo;
    std::vector<cMatrix> m_ExtraBoneMatricesLS;
    std::vector<ExtraBoneInfo> m_ExtraBoneInfo;
    std::int32_t m_NumExtraBones = 0;
};

// The ground the feet stand on: casts through the physics helper with the feet's filter, keeping the filter
// word and the hybrid of what was hit.
class RayCaster final : public FootPlacement::RayCastInterface {
public:
    bool CastRay(const cVector& start, const cVector& end, float& hitFraction, cVector& hitNormal) override;

    HybridRef m_StoodOnHybrid;
    std::uint32_t m_LastCollisionFilter = 0;
};

// A hand's simple target: a matrix relative to a bone (-1: model space) and how far to turn the shoulder.
struct SimpleHandTarget {
    cMatrix m_Target = [] {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }();
    float m_ShoulderRotate = 0.0f;
    std::int32_t m_RelativeToBone = -1;
};

struct CharacterIkVars {
    using SkeletonCallback = void (*)(void* userData, Hybrid* hybrid, Skeleton& skeleton);

    float m_LeftLeglength = 1.0f;
    float m_ShortestLegScale = 1.0f;
    float m_LeftLegScale = 1.0f;
    float m_RightLegScale = 1.0f;
    float m_LeftArmScale = 1.0f;
    float m_RightArmScale = 1.0f;
    cMatrix m_BodyOffset = [] {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }();
    bool m_SimpleLeftArmIkOn = false;
    bool m_SimpleRightArmIkOn = false;
    bool m_BlendRightArmIkIn = false;
    bool m_BlendRightArmIkOut = false;
    bool m_WandArmIkOn = false;
    bool m_PrevHandPosValid = false;
    float m_FootIkOnOffGain = 0.2f;
    // The wand arm.
    float m_RightArmIkGain = 0.0f;
    float m_ArmIkArmExtend = 0.5f;  // stick input, 0 to 1
    cVector m_LastHandInputs{0.0f, 0.0f, 0.0f, 0.0f};
    float m_ArmIkLeftRight = 0.0f;
    float m_ArmIkUpDown = 0.0f;
    cVector m_LastWandTipPosition{0.0f, 0.0f, 0.0f, 0.0f};  // model space
    cVector m_LastWandTipVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_LastWandTipValid = false;
    HybridRef m_ArmIkIdleTarget;
    cVector m_ArmIkTargetLastPos{0.0f, 0.0f, 0.0f, 0.0f};
    float m_ArmExtend = 0.0f;  // the reach in use
    cVector m_ArmRestingPosition{0.0f, 0.0f, 0.0f, 0.0f};
    float m_ArmBodyTurn = 0.0f;
    float m_ArmRestingBodyTurn = 0.0f;
    float m_ElbowTurn = 0.0f;
    float m_ArmIkElbowTurnFactor = 1.0f;
    float m_MaxArmLength = 0.53631f;
    // The simple arms.
    SimpleHandTarget m_SimpleLeftHandTarget;
    SimpleHandTarget m_SimpleRightHandTarget;
    float m_WristFlickFactor = 0.0f;
    cVector m_PrevLeftHandPos{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_PrevRightHandPos{0.0f, 0.0f, 0.0f, 0.0f};
    // The feet.
    RayCaster m_RayCaster;
    FootPlacement m_FootPlacement[2];             // left, right
    FootPlacement::Output m_FootPlacementOut[2];  // left, right
    SkeletonIKSetup m_RightArmIkSetup;
    SkeletonIKSetup m_LeftArmIkSetup;
    cVector m_PrevLeftFootPosMS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_PrevRightFootPosMS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_PrevRootPosMS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_BoneOffset[AnimateRig::kMaxModelBones] = {};
    float m_PrevHeading = 0.0f;
    std::int32_t m_LastFootDown = 1;
    std::int32_t m_LeadingFoot = 0;
    std::int32_t m_StoppedState = 3;
    SkeletonCallback m_SkeletonCallback = nullptr;
    void* m_SkeletonCallbackUserData = nullptr;
    HybridRef m_StoodOnHybridLeft;
    HybridRef m_StoodOnHybridRight;
};

// The animate plug-in's switches that the IK pass reads and writes.
struct RigFootFlags {
    bool m_FootPlacementOn = true;
    bool m_ResetFootIk = false;
    bool m_EnableFootLock = false;
    bool m_DisableFootLockThisFrame = false;
    bool m_DisableFootLockUntilAnimEnd = false;
    bool m_EnableFootLockAfterTransition = false;
    bool m_ClampedFeetActive = false;
    bool m_ClampLeft = false;
    bool m_ClampRight = false;
    bool m_LockLeftFootFrameDelayed = false;
    bool m_LockRightFootFrameDelayed = false;
    bool m_DebugFootIkOn = false;  // foot placement proper runs only while set; nothing in the game sets it
    bool m_AlignFeetToTerrain = true;
    bool m_FootIkLockOrientation = true;
    bool m_UseCentreOfMass = true;
    bool m_ArmIkWandLagEnabled = true;
    bool m_PlacementWanted = false;  // this tick's answer
};

namespace AnimateRig {

// Each set's names mapped to the index of the equal full name among the character's blend shapes, or to
// the invalid index (count + 1; count 0 before version 26).
void BindBlendshapeCallbackInfo(CharacterAnimVars& vars, const std::vector<std::string>& names, std::uint32_t version);

// The blend-shape callbacks over the view's morph weights: values read by index, written back when the
// callback answers true; the head callback also sets and enables the jaw modifier.
void UpdateBlendshapes(CharacterAnimVars& vars, Hybrid* hybrid, float* morphs, std::size_t morphCount);

// The camera bone's world position (bone position with w 0 placed by the hybrid's matrix); cleared first.
void CacheCameraBone(CharacterAnimVars& vars, const cMatrix& hybrid, const cMatrix* bones, std::int32_t boneCount);

// Last foot down 1, leading foot 0, stopped state 3, the previous feet from the ankles and the root from
// bone 0, both placements reset.
void ResetFootIk(CharacterIkVars& ik, const CharacterAnimVars* vars, const cMatrix* bones, std::int32_t boneCount);

// Switching on (when off) starts blending in and resets the arm; switching off (when on) blends out.
void EnableWandArmIk(CharacterIkVars& ik, bool on);

// The wand arm's IK gain, blended in by 0.3 or out by 0.2 a tick while a blend is asked for, kept in
// [0, 1] and snapped to its end within 0.05, where the blend stops.
void BlendWandArmGain(CharacterIkVars& ik);

// Sets up both feet and both arms from the bones' indices (lookup: a name to its index, -1 when absent);
// false when a bone either needs is missing.
using RigBoneLookup = std::int32_t (*)(const void* context, const char* name);
[[nodiscard]] bool SetUpLimbs(CharacterIkVars& ik, const CharacterAnimVars& vars, RigBoneLookup lookup,
                              const void* context);

// The IK pass's foot bookkeeping over the skeleton's (scaled) bones: the legs' limits, whether placement is
// wanted, the heading, which foot may lock this tick (candidate) and the stopped state, and the lock tests
// on the candidates and the delayed locks. False when the ankles are not in the skeleton.
bool ProcessFootLocks(CharacterIkVars& ik, const CharacterAnimVars& vars, RigFootFlags& flags, const cMatrix& hybrid,
                      Skeleton& skeleton, const cVector& rootMotion, float scale, bool (&candidate)[2]);

// After the placement: the last foot down, and the delayed locks take this tick's results.
void FinishFootLocks(CharacterIkVars& ik, RigFootFlags& flags, const bool (&candidate)[2]);

// The model-to-bone (inverse bind) matrix of a model bone; false when the model has no such bone.
using RigModelToBone = bool (*)(const void* context, std::uint32_t modelBone, cMatrix& out);

// The IK block's bone offsets from the model's bind pose: each of the view's first bones (at most 94) takes
// the bind position of the model bone bound to it (modelBones[bone], -1 for none), and the origin when it
// is bound to none or the model lacks that bone. The view's bones are in the character's root space, so
// the offsets are the model-space positions.
void ExtractBoneOffsets(CharacterIkVars& ik, const std::int8_t* modelBones, std::size_t bones, RigModelToBone lookup,
                        const void* context);

}  // namespace AnimateRig
