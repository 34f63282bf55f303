/*
 * Supplies the rig calculations for a character: arm pose lookup, blend-shape binding and
 * callbacks, the camera bone, foot locks, limb setup and the wand arm's gain. The functions hold
 * no state of their own and work on the character block, the IK block and the foot flags passed
 * in. Binding and SetUpLimbs fill in the indices that the per-tick functions read later. On each
 * tick ProcessFootLocks picks and tests the locks, then FinishFootLocks carries the results over
 * to the next tick through the delayed flags. EnableWandArmIk only asks for a blend, and
 * BlendWandArmGain moves the gain step by step.
 */
#include "entities/plugins/animate/animate_rig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AnimateRig {

// Values follow the field order of PoseDataEntry. The 5 by 5 size is also built into the constant
// 4 in RigPoseCell and GetPoseTableEntry, so they must change together.
const PoseDataEntry sPoseDataTable[5][5] = {
    {{0.45f, 0.515f, 0.2f, 0.3491f, 1.8326f},
     {0.35f, 0.515f, 0.2f, -0.8727f, 1.8326f},
     {0.35f, 0.515f, 0.2f, -0.8727f, 1.8326f},
     {0.35f, 0.515f, 0.2f, -0.8727f, 1.8326f},
     {0.45f, 0.515f, 0.2f, -0.8727f, 1.8326f}},
    {{0.45f, 0.515f, 0.3f, 0.3491f, 1.8326f},
     {0.35f, 0.515f, 0.3f, -0.8727f, 1.8326f},
     {0.35f, 0.515f, 0.3f, -1.8326f, 1.8326f},
     {0.35f, 0.515f, 0.3f, -0.8727f, 1.8326f},
     {0.45f, 0.515f, 0.3f, -0.8727f, 1.8326f}},
    {{0.35f, 0.515f, 0.3f, 0.0f, 1.8326f},
     {0.45f, 0.515f, 0.4f, -0.8727f, 1.8326f},
     {0.35f, 0.515f, 0.4f, -1.8326f, 1.8326f},
     {0.45f, 0.515f, 0.4f, -0.8727f, 1.8326f},
     {0.48f, 0.515f, 0.3f, -0.8727f, 1.8326f}},
    {{0.45f, 0.515f, 0.3f, 0.0f, 1.8326f},
     {0.48f, 0.515f, 0.3f, -0.8727f, 1.8326f},
     {0.48f, 0.515f, 0.3f, -1.8326f, 1.8326f},
     {0.48f, 0.515f, 0.3f, -0.8727f, 1.8326f},
     {0.45f, 0.515f, 0.3f, -0.8727f, 1.8326f}},
    {{0.48f, 0.515f, 0.2f, 0.0f, 1.8326f},
     {0.48f, 0.515f, 0.2f, -0.8727f, 1.8326f},
     {0.515f, 0.515f, 0.2f, -0.8727f, 1.8326f},
     {0.48f, 0.515f, 0.2f, -0.8727f, 1.8326f},
     {0.48f, 0.515f, 0.2f, -0.8727f, 1.8326f}},
};

namespace {

// The cell an input falls in and how far it is towards the next one.
void RigPoseCell(float input, int& cell, float& fraction) {
    // The upper limit of 0.99 keeps the position below 4: it gives 4 * 1.99 / 2 = 3.98, which is
    // cell 3 and fraction 0.98. Cell 4 is thus reached only as the neighbour being blended
    // towards. An input of 0 gives cell 2 and fraction 0.
    const float v = std::clamp(input, -1.0f, 0.99f);
    const float position = 4.0f * (v + 1.0f) / 2.0f;
    cell = std::min(static_cast<int>(position), 4);
    fraction = position - static_cast<float>(cell);
}

float RigLerp(float a, float b, float t) {
    return a + (b - a) * t;
}

PoseDataEntry RigBlend(const PoseDataEntry& a, const PoseDataEntry& b, float t) {
    // The results are matched to the fields by position, so their order must stay that of the
    // struct.
    return {RigLerp(a.m_MinExtend, b.m_MinExtend, t), RigLerp(a.m_MaxExtend, b.m_MaxExtend, t),
            RigLerp(a.m_WandLag, b.m_WandLag, t), RigLerp(a.m_MinElbowTurn, b.m_MinElbowTurn, t),
            RigLerp(a.m_MaxElbowTurn, b.m_MaxElbowTurn, t)};
}

// Binds each wanted name to the position of the first equal entry in names, comparing whole
// strings with case. A name that is not found keeps the invalid index.
template <std::size_t N>
void RigBindSet(const std::array<const char*, N>& set, std::int8_t (&out)[N], const std::vector<std::string>& names,
                std::size_t count, std::int8_t invalid) {
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = invalid;
        for (std::size_t k = 0; k < count && k < names.size(); ++k) {
            if (names[k] == set[i]) {
                out[i] = static_cast<std::int8_t>(k);
                break;
            }
        }
    }
}

// A morph weight by blend-shape index; an index outside the view's weights reads 0 and is never written.
float RigReadMorph(const float* morphs, std::size_t count, std::int8_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? morphs[index] : 0.0f;
}
void RigWriteMorph(float* morphs, std::size_t count, std::int8_t index, float value) {
    if (index >= 0 && static_cast<std::size_t>(index) < count) {
        morphs[index] = value;
    }
}

}  // namespace

void GetPoseTableEntry(float upDown, float leftRight, PoseDataEntry& entry) {
    int row = 0;
    int column = 0;
    float down = 0.0f;
    float across = 0.0f;
    RigPoseCell(upDown, row, down);
    RigPoseCell(leftRight, column, across);
    const int nextRow = std::min(row + 1, 4);
    const int nextColumn = std::min(column + 1, 4);
    // Blends along the columns in both rows first, then between the rows. For upDown 0 and
    // leftRight 0.25 the row is 2 with fraction 0, and the column is 2 with fraction 0.5, so
    // m_MinExtend lies midway between 0.35 and 0.45, at 0.40.
    const PoseDataEntry top = RigBlend(sPoseDataTable[row][column], sPoseDataTable[row][nextColumn], across);
    const PoseDataEntry bottom = RigBlend(sPoseDataTable[nextRow][column], sPoseDataTable[nextRow][nextColumn], across);
    entry = RigBlend(top, bottom, down);
}

// Null and empty names both hash to 0, and the sum wraps at 32 bits. Only A to Z are folded, so
// "AB" and "ab" both give 97 * 65599 + 98 = 6363201.
std::uint32_t ExtraBoneNameHash(const char* name) {
    std::uint32_t hash = 0;
    for (const char* c = name; c != nullptr && *c != 0; ++c) {
        const auto ch = static_cast<unsigned char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
        hash = hash * 65599u + ch;
    }
    return hash;
}

void BindBlendshapeCallbackInfo(CharacterAnimVars& vars, const std::vector<std::string>& names, std::uint32_t version) {
    // Before version 26 the names are ignored by way of a count of 0, which sends every set to the
    // invalid index.
    const std::size_t count = version >= 26 ? names.size() : 0;
    // The invalid index is one past the count; it never names a weight a view holds.
    vars.m_InvalidBlendshapeIx = static_cast<std::int8_t>(std::min<std::size_t>(count + 1, 127));
    RigBindSet(kLeftHandShapes, vars.m_LeftHandIx, names, count, vars.m_InvalidBlendshapeIx);
    RigBindSet(kRightHandShapes, vars.m_RightHandIx, names, count, vars.m_InvalidBlendshapeIx);
    RigBindSet(kWandShapes, vars.m_WandIx, names, count, vars.m_InvalidBlendshapeIx);
    RigBindSet(kEyeShapes, vars.m_EyeIx, names, count, vars.m_InvalidBlendshapeIx);
}

void UpdateBlendshapes(CharacterAnimVars& vars, Hybrid* hybrid, float* morphs, std::size_t morphCount) {
    if (vars.m_WandBlendshapeCallback != nullptr) {
        // The callback works on a copy, so changes it makes before answering false never reach the
        // morphs. Shapes without a valid index reach it as 0.
        WandBlendshapeValues values;
        for (int i = 0; i < 7; ++i) {
            values.m_HandShapes[i] = RigReadMorph(morphs, morphCount, vars.m_RightHandIx[i]);
        }
        for (int i = 0; i < 2; ++i) {
            values.m_WandShapes[i] = RigReadMorph(morphs, morphCount, vars.m_WandIx[i]);
        }
        if (vars.m_WandBlendshapeCallback(hybrid, values)) {
            for (int i = 0; i < 7; ++i) {
                RigWriteMorph(morphs, morphCount, vars.m_RightHandIx[i], values.m_HandShapes[i]);
            }
            for (int i = 0; i < 2; ++i) {
                RigWriteMorph(morphs, morphCount, vars.m_WandIx[i], values.m_WandShapes[i]);
            }
        }
    }
    // Switched off on every call, so the modifier does not outlast the removal of the head
    // callback.
    vars.m_JawBoneModifierEnabled = false;
    if (vars.m_HeadBlendshapeCallback != nullptr) {
        HeadBlendshapeValues head;
        head.m_JawDrop = vars.m_JawDrop;
        SimpleEyeBlendshapeValues eyes;
        for (int i = 0; i < 2; ++i) {
            eyes.m_EyeShapes[i] = RigReadMorph(morphs, morphCount, vars.m_EyeIx[i]);
        }
        if (vars.m_HeadBlendshapeCallback(hybrid, head, eyes)) {
            vars.m_JawDrop = head.m_JawDrop;
            for (int i = 0; i < 2; ++i) {
                RigWriteMorph(morphs, morphCount, vars.m_EyeIx[i], eyes.m_EyeShapes[i]);
            }
        }
        // The jaw turns about x, and a quaternion takes half the angle. A jaw drop of 1 gives
        // 0.2269 radians, so x is about 0.1132 and w about 0.9936. This runs whatever the callback
        // answered, using the stored jaw drop if it answered false.
        const float a = vars.m_JawDrop * kJawFullyOpen;
        vars.m_JawBoneModifier.rotation = cQuat(std::sin(a / 2.0f), 0.0f, 0.0f, std::cos(a / 2.0f));
        vars.m_JawBoneModifier.translation = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        vars.m_JawBoneModifierEnabled = true;
    }
}

void CacheCameraBone(CharacterAnimVars& vars, const cMatrix& hybrid, const cMatrix* bones, std::int32_t boneCount) {
    // Readers must check this flag, because an early return leaves the position of an earlier call
    // in place.
    vars.m_CameraBonePosValid = false;
    const std::int8_t bone = vars.m_BoneIxCache[CAMERA_LOOK_AT];
    if (!vars.m_ShouldCacheCameraBonePos || bones == nullptr || bone < 0 || bone >= boneCount) {
        return;
    }
    const cVector& at = bones[bone].wa;
    vars.m_CameraBonePosWS = hybrid.Apply(cVector(at.x, at.y, at.z, 0.0f));
    vars.m_CameraBonePosValid = true;
}

void ResetFootIk(CharacterIkVars& ik, const CharacterAnimVars* vars, const cMatrix* bones, std::int32_t boneCount) {
    ik.m_LastFootDown = 1;
    ik.m_LeadingFoot = 0;
    ik.m_StoppedState = 3;
    // A bone that is out of range leaves the previous position as it was rather than zeroing it.
    const auto position = [&](std::int32_t bone, cVector& out) {
        if (bones != nullptr && bone >= 0 && bone < boneCount) {
            out = bones[bone].wa;
        }
    };
    if (vars != nullptr) {
        position(vars->m_BoneIxCache[LT_ANKLE], ik.m_PrevLeftFootPosMS);
        position(vars->m_BoneIxCache[RT_ANKLE], ik.m_PrevRightFootPosMS);
    }
    position(0, ik.m_PrevRootPosMS);
    for (FootPlacement& placement : ik.m_FootPlacement) {
        placement.Reset();
    }
}

void EnableWandArmIk(CharacterIkVars& ik, bool on) {
    // Acts only on a change from off to on, so repeated calls do not restart the blend. The gain
    // starts from 0 and the simple right arm is switched off, leaving the arm to the wand IK.
    if (on && !ik.m_WandArmIkOn) {
        ik.m_BlendRightArmIkIn = true;
        ik.m_BlendRightArmIkOut = false;
        ik.m_WandArmIkOn = true;
        ik.m_SimpleRightArmIkOn = false;
        ik.m_RightArmIkGain = 0.0f;
        ik.m_ArmIkLeftRight = 0.0f;
        ik.m_ArmIkUpDown = 0.0f;
        ik.m_ArmBodyTurn = 0.0f;
        ik.m_ArmRestingPosition = kArmIdlePosition;
        ik.m_ArmIkArmExtend = 0.5f;
        ik.m_LastHandInputs = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    } else if (!on && ik.m_WandArmIkOn) {
        // m_WandArmIkOn stays set while the gain runs down; BlendWandArmGain clears it when the
        // gain reaches 0.
        ik.m_BlendRightArmIkIn = false;
        ik.m_BlendRightArmIkOut = true;
    }
}

}  // namespace AnimateRig

namespace AnimateRig {

namespace {

// Lowest y component of the root's y axis that counts as upright, about 45 degrees of tilt for a
// unit axis.
constexpr float kRigUprightY = 0.707f;

float RigSmallestAngle(float a, float b) {
    const float twoPi = 6.2831853f;
    float d = std::fmod(a - b, twoPi);
    if (d > 3.1415927f) {
        d -= twoPi;
    } else if (d < -3.1415927f) {
        d += twoPi;
    }
    return std::fabs(d);
}

float RigDistance(const cVector& a, const cVector& b) {
    const cVector d(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

bool ProcessFootLocks(CharacterIkVars& ik, const CharacterAnimVars& vars, RigFootFlags& flags, const cMatrix& hybrid,
                      Skeleton& skeleton, const cVector& rootMotion, float scale, bool (&candidate)[2]) {
    // Cleared before the bone check, so a caller that gets false still holds valid candidates.
    candidate[0] = candidate[1] = false;
    const std::int8_t ankles[2] = {vars.m_BoneIxCache[LT_ANKLE], vars.m_BoneIxCache[RT_ANKLE]};
    if (!skeleton.IsBone(0) || !skeleton.IsBone(ankles[0]) || !skeleton.IsBone(ankles[1])) {
        return false;
    }
    const cMatrix root = skeleton.GetBoneModelSpace(0);
    const cVector ankle[2] = {skeleton.GetBoneModelSpace(ankles[0]).wa, skeleton.GetBoneModelSpace(ankles[1]).wa};
    // Pointers to the flags themselves, so the loops below release a lock by writing through them.
    bool* const delayed[2] = {&flags.m_LockLeftFootFrameDelayed, &flags.m_LockRightFootFrameDelayed};

    // Limits.
    const float reach[2] = {0.89f * ik.m_LeftLegScale * scale, 0.89f * ik.m_RightLegScale * scale};
    float planted[2];
    for (int foot = 0; foot < 2; ++foot) {
        // A foot already locked may rise to 0.25 before it lets go, but a free foot must be within
        // 0.11 to lock. The gap keeps a foot near the limit from switching on and off.
        planted[foot] = (*delayed[foot] ? 0.25f : 0.11f) * scale;
    }
    flags.m_PlacementWanted = flags.m_FootPlacementOn && !flags.m_ResetFootIk && root.ya.y >= kRigUprightY;

    // Heading.
    const float heading = std::atan2(root.za.x, root.za.z);
    // The stored heading moves only when the turn exceeds the threshold, so slow turns add up
    // against the old value until they pass it.
    if (RigSmallestAngle(heading, ik.m_PrevHeading) > kMinTurningHeading) {
        ik.m_PrevHeading = heading;
    }

    // Lock candidates: a foot moving back against the root's motion.
    float along[2];
    for (int foot = 0; foot < 2; ++foot) {
        const cVector& previous = foot == 0 ? ik.m_PrevLeftFootPosMS : ik.m_PrevRightFootPosMS;
        // Taking off the root's own movement leaves the foot's movement relative to the body. With
        // a root motion of (0, 0, 0.1) and a foot moving by (0, 0, -0.1) against the root, along
        // is 0.01 and the foot is a candidate.
        const cVector m((ankle[foot].x - previous.x) - (root.wa.x - ik.m_PrevRootPosMS.x),
                        (ankle[foot].y - previous.y) - (root.wa.y - ik.m_PrevRootPosMS.y),
                        (ankle[foot].z - previous.z) - (root.wa.z - ik.m_PrevRootPosMS.z), 0.0f);
        along[foot] = -(rootMotion.x * m.x + rootMotion.y * m.y + rootMotion.z * m.z);
    }
    candidate[0] = along[0] > 0.0f;
    candidate[1] = along[1] > 0.0f;
    // Only one foot may start a lock from motion: the one moving back more strongly stays, and a
    // tie keeps the left.
    if (candidate[0] && candidate[1]) {
        candidate[along[0] >= along[1] ? 1 : 0] = false;
    }
    // Both products are exactly 0 when there is no root motion, which marks the character as
    // stopped.
    ik.m_StoppedState = (along[0] == 0.0f && along[1] == 0.0f) ? 0 : 3;
    // Stored only after the differences above have been taken, and whether or not locking is
    // enabled, so the next tick compares against this one.
    ik.m_PrevLeftFootPosMS = ankle[0];
    ik.m_PrevRightFootPosMS = ankle[1];
    ik.m_PrevRootPosMS = root.wa;

    // Lock tests.
    if (flags.m_ClampedFeetActive) {
        // Clamps replace both the candidates and the held locks, so two feet can be locked at once
        // here. The switches below come later and override clamps too.
        candidate[0] = flags.m_ClampLeft;
        candidate[1] = flags.m_ClampRight;
        flags.m_LockLeftFootFrameDelayed = flags.m_ClampLeft;
        flags.m_LockRightFootFrameDelayed = flags.m_ClampRight;
    }
    if (!flags.m_EnableFootLock || flags.m_DisableFootLockThisFrame || flags.m_DisableFootLockUntilAnimEnd) {
        candidate[0] = candidate[1] = false;
        flags.m_LockLeftFootFrameDelayed = flags.m_LockRightFootFrameDelayed = false;
    }
    for (int foot = 0; foot < 2; ++foot) {
        // At scale 1, an ankle at 0.2 keeps a lock it already holds, since its limit is 0.25, but
        // fails as a new candidate with the limit of 0.11.
        if ((candidate[foot] || *delayed[foot]) && ankle[foot].y > planted[foot]) {
            candidate[foot] = false;
            *delayed[foot] = false;
        }
        // The lock position is the one the foot's placement holds.
        const cVector& lock = ik.m_FootPlacement[foot].m_FootPositionForLockingWS;
        if (*delayed[foot] && RigDistance(lock, hybrid.Apply(ankle[foot])) > reach[foot]) {
            *delayed[foot] = false;
        }
        // Uses the limit worked out before the tests, so a foot released in this loop still passes
        // on the larger value for this tick.
        ik.m_FootPlacement[foot].m_SetupInfo.m_AnkleRaisedHeight = planted[foot];
    }
    // The foot opposite the last one down, where 0 is left and 1 is right. FinishFootLocks updates
    // that value later, so this reads the result of an earlier tick.
    ik.m_LeadingFoot = ik.m_LastFootDown == 0 ? 1 : 0;
    return true;
}

void FinishFootLocks(CharacterIkVars& ik, RigFootFlags& flags, const bool (&candidate)[2]) {
    // Must run before the candidates are merged in below, so that only locks already held count as
    // a foot down. If both are held the right one wins, and a stopped character keeps its last
    // value.
    if (ik.m_StoppedState == 3) {
        if (flags.m_LockRightFootFrameDelayed) {
            ik.m_LastFootDown = 1;
        } else if (flags.m_LockLeftFootFrameDelayed) {
            ik.m_LastFootDown = 0;
        }
    }
    // The request is used up here, after ProcessFootLocks has read it to withhold placement for
    // the tick.
    flags.m_ResetFootIk = false;
    // A lock that survived its tests holds on; a new candidate locks from the next tick.
    flags.m_LockLeftFootFrameDelayed = candidate[0] || flags.m_LockLeftFootFrameDelayed;
    flags.m_LockRightFootFrameDelayed = candidate[1] || flags.m_LockRightFootFrameDelayed;
}

bool SetUpLimbs(CharacterIkVars& ik, const CharacterAnimVars& vars, RigBoneLookup lookup, const void* context) {
    bool complete = true;
    const auto bone = [&](const char* name) {
        // A missing bone makes the result false but does not stop the setup; its negative index is
        // stored like the others.
        const std::int32_t index = lookup(context, name);
        complete = complete && index >= 0;
        return index;
    };
    // Feet: the left foot twists 0.90631 clockwise and 0.707 anticlockwise at most, the right the other way.
    const struct {
        const char* thigh;
        int shin;
        int ankle;
        int toe;
        float clockwise;
        float anticlockwise;
    } feet[2] = {{"lt_thigh", LT_SHIN, LT_ANKLE, LT_TOE, 0.90631f, 0.707f},
                 {"rt_thigh", -1, RT_ANKLE, RT_TOE, 0.707f, 0.90631f}};
    for (int foot = 0; foot < 2; ++foot) {
        FootPlacement::SetupInfo setup;
        SkeletonIKSetup& leg = setup.m_TwoBoneIkSetup;
        leg.m_UnknownBendAxisLS = cVector(-1.0f, 0.0f, 0.0f, 0.0f);
        leg.m_FixedBoneIndex = static_cast<std::int16_t>(bone(feet[foot].thigh));
        // The right shin is not among the cached bones.
        leg.m_UnknownBoneIndex =
            static_cast<std::int16_t>(feet[foot].shin >= 0 ? vars.m_BoneIxCache[feet[foot].shin] : bone("rt_shin"));
        leg.m_PlacedBoneIndex = vars.m_BoneIxCache[feet[foot].ankle];
        setup.m_ToeIx = vars.m_BoneIxCache[feet[foot].toe];
        setup.m_AnklePlantedHeight = 0.08056f;
        setup.m_AnkleRaisedHeight = 0.135f;
        setup.m_AnkleHeightMax = 0.3f;
        setup.m_AnkleHeightMin = -0.2f;
        setup.m_CosineClockwiseMaxFootRotateAngle = feet[foot].clockwise;
        setup.m_CosineAntiMaxFootRotateAngle = feet[foot].anticlockwise;
        ik.m_FootPlacement[foot].Init(setup);
    }
    // Every cached bone has to be present, including those that no limb uses, such as the neck and
    // head.
    for (const std::int8_t cached : vars.m_BoneIxCache) {
        complete = complete && cached >= 0;
    }
    // Arms: bicep, forearm and wrist, bending about y towards the idle position.
    const struct {
        SkeletonIKSetup* setup;
        const char* names[3];
    } arms[2] = {{&ik.m_RightArmIkSetup, {"rt_bicep", "rt_forearm", "rt_wrist02"}},
                 {&ik.m_LeftArmIkSetup, {"lt_bicep", "lt_forearm", "lt_wrist02"}}};
    for (const auto& arm : arms) {
        SkeletonIKSetup& setup = *arm.setup;
        // Starts from the defaults so that nothing from an earlier setup remains in the fields not
        // assigned here.
        setup = SkeletonIKSetup{};
        setup.m_UnknownBendAxisLS = cVector(0.0f, 1.0f, 0.0f, 0.0f);
        setup.m_TargetPlacedBonePositionMS = kArmIdlePosition;
        setup.m_FixedBoneIndex = static_cast<std::int16_t>(bone(arm.names[0]));
        setup.m_UnknownBoneIndex = static_cast<std::int16_t>(bone(arm.names[1]));
        setup.m_PlacedBoneIndex = static_cast<std::int16_t>(bone(arm.names[2]));
        setup.m_Gain = 1.0f;
        setup.m_MaximumStraightness = 0.99f;
    }
    return complete;
}

void ExtractBoneOffsets(CharacterIkVars& ik, const std::int8_t* modelBones, std::size_t bones, RigModelToBone lookup,
                        const void* context) {
    const std::size_t count = std::min<std::size_t>(bones, kMaxModelBones);
    // Runs over the whole array rather than just count, so entries past the view's bones are set
    // to the origin instead of keeping old offsets.
    for (std::size_t i = 0; i < kMaxModelBones; ++i) {
        cMatrix modelToBone;
        // The order of the tests matters: the index is compared with count before modelBones is
        // read, and a negative entry never reaches the lookup.
        const bool bound = i < count && modelBones[i] >= 0 &&
                           lookup(context, static_cast<std::uint32_t>(modelBones[i]), modelToBone);
        // Inverting the model-to-bone matrix gives the bone's bind matrix, whose wa row is its
        // position in model space.
        ik.m_BoneOffset[i] = bound ? modelToBone.Invert4x3().wa : cVector(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void BlendWandArmGain(CharacterIkVars& ik) {
    // Blending in takes precedence if both flags are set. From 0 the gain goes 0.3, 0.6, 0.9 and
    // 1.0, so it is full after four ticks.
    if (ik.m_BlendRightArmIkIn) {
        ik.m_RightArmIkGain = std::min(ik.m_RightArmIkGain + 0.3f, 1.0f);
        if (1.0f - ik.m_RightArmIkGain < 0.05f) {
            ik.m_RightArmIkGain = 1.0f;
            ik.m_BlendRightArmIkIn = false;
        }
    } else if (ik.m_BlendRightArmIkOut) {
        // From 1 the gain falls by 0.2 a tick and reaches 0 on the fifth. The snap below 0.05
        // absorbs rounding left by the repeated subtraction, and only then is the wand IK marked
        // as off.
        ik.m_RightArmIkGain = std::max(ik.m_RightArmIkGain - 0.2f, 0.0f);
        if (ik.m_RightArmIkGain < 0.05f) {
            ik.m_RightArmIkGain = 0.0f;
            ik.m_BlendRightArmIkOut = false;
            ik.m_WandArmIkOn = false;
        }
    }
}

}  // namespace AnimateRig
