// The rig stage's pieces over blocks the test makes: the arm pose table, blend-shape binding and callbacks,
// the jaw modifier, the camera bone, foot-IK reset, foot locks, limb set-ups and the wand-arm switch.
#include "entities/plugins/animate/animate_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The expected rows pin how an input becomes a table position. A step of 0.5 in either input is
// one row or column, so the row is (upDown + 1) * 2: -1 gives row 0, -0.5 row 1, 0 row 2. The last
// case lands at row 0.5 and column 0.5, so each field is the mean of four entries, such as
// m_MinExtend halfway between 0.45 and 0.35.
TEST(AnimateRig, ThePoseTableBlendsItsFourNeighbours) {
    const struct {
        float upDown, leftRight;
        PoseDataEntry expected;
    } cases[] = {
        {-1.0f, -1.0f, {0.45f, 0.515f, 0.2f, 0.3491f, 1.8326f}},                     // row 0, column 0
        {0.0f, 0.0f, {0.35f, 0.515f, 0.4f, -1.8326f, 1.8326f}},                      // row 2, column 2
        {-0.5f, 0.0f, {0.35f, 0.515f, 0.3f, -1.8326f, 1.8326f}},                     // row 1, column 2
        {-5.0f, -1.0f, {0.45f, 0.515f, 0.2f, 0.3491f, 1.8326f}},                     // clamped to -1
        {-0.75f, -1.0f, {0.45f, 0.515f, 0.25f, 0.3491f, 1.8326f}},                   // half-way down
        {-0.75f, -0.75f, {0.40f, 0.515f, 0.25f, (0.3491f - 0.8727f) / 2, 1.8326f}},  // four corners
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.upDown) + " " + std::to_string(c.leftRight));
        PoseDataEntry e{};
        AnimateRig::GetPoseTableEntry(c.upDown, c.leftRight, e);
        EXPECT_NEAR(e.m_MinExtend, c.expected.m_MinExtend, 1e-5f);
        EXPECT_NEAR(e.m_MaxExtend, c.expected.m_MaxExtend, 1e-5f);
        EXPECT_NEAR(e.m_WandLag, c.expected.m_WandLag, 1e-5f);
        EXPECT_NEAR(e.m_MinElbowTurn, c.expected.m_MinElbowTurn, 1e-5f);
        EXPECT_NEAR(e.m_MaxElbowTurn, c.expected.m_MaxElbowTurn, 1e-5f);
    }
    // The top is clamped to 0.99: 98% of the way from row 3 to row 4.
    PoseDataEntry top{};
    // At 0.99 the row position is 1.99 * 2 = 3.98, so the lower neighbour is still row 3 and the
    // upper one is row 4, with 0.98 as the blend. Column 0 is hit exactly, so only the two rows
    // contribute.
    AnimateRig::GetPoseTableEntry(1.0f, -1.0f, top);
    EXPECT_NEAR(top.m_MinExtend, 0.45f + 0.98f * (0.48f - 0.45f), 1e-5f);
}

TEST(AnimateRig, ExtraBoneNamesHashFoldedToLowerCase) {
    // Each character multiplies the running hash by 65599 and adds itself. The product passes 32
    // bits at the third letter, so the test works in an unsigned 32-bit type, where the wrap is
    // well defined.
    const std::uint32_t abc = ((std::uint32_t{'a'} * 65599u) + 'b') * 65599u + 'c';
    EXPECT_EQ(AnimateRig::ExtraBoneNameHash("abc"), abc);
    EXPECT_EQ(AnimateRig::ExtraBoneNameHash("AbC"), abc);
    // Empty and null names both give 0, so a caller cannot tell the two apart from the hash.
    EXPECT_EQ(AnimateRig::ExtraBoneNameHash(""), 0u);
    EXPECT_EQ(AnimateRig::ExtraBoneNameHash(nullptr), 0u);
}

TEST(AnimateRig, BlendShapesBindByTheirFullNames) {
    const std::vector<std::string> names = {"face.Smile",
                                            "hand_rt_blendShape.bs_hold_rt",
                                            "bs_cast_rt",
                                            "wand_blendShape.bs_wand_hold",
                                            "head_geoblendShape.rt_eye_closed",
                                            "hand_lt_blendShape.bs_point_lt"};
    CharacterAnimVars vars;
    // Unbound shapes all get one shared index, the number of names plus one: six names give 7
    // here. Bound shapes get their position in the list. The third name carries no group prefix,
    // so it matches nothing and its entry stays at 7.
    AnimateRig::BindBlendshapeCallbackInfo(vars, names, 26);
    EXPECT_EQ(vars.m_InvalidBlendshapeIx, 7);
    EXPECT_EQ(vars.m_RightHandIx[0], 7) << "a short name does not bind";
    EXPECT_EQ(vars.m_RightHandIx[1], 1);
    EXPECT_EQ(vars.m_WandIx[0], 7);
    EXPECT_EQ(vars.m_WandIx[1], 3);
    EXPECT_EQ(vars.m_EyeIx[1], 4);
    EXPECT_EQ(vars.m_LeftHandIx[4], 5);

    AnimateRig::BindBlendshapeCallbackInfo(vars, names, 25);  // older data carries no blend shapes
    // Below 26 the names are ignored and the count is taken as 0, so the shared unbound index
    // becomes 0 + 1 = 1. The eye index going from 4 to 1 is what shows the earlier binding was
    // replaced, since the right hand's index was 1 already.
    EXPECT_EQ(vars.m_InvalidBlendshapeIx, 1);
    EXPECT_EQ(vars.m_RightHandIx[1], 1);
    EXPECT_EQ(vars.m_EyeIx[1], 1);
}

// The callback is a plain function pointer and this test passes it a null hybrid, so the call
// count lives in a global. The test sets it to 0 before the first update.
int gRigWandCalls = 0;
// Squaring makes the result depend on the weight read in, so a callback handed the wrong input
// gives a wrong output. The added 0.5 also makes unbound shapes non-zero, which would show if they
// were written anywhere. Weight 0.5 becomes 0.25 + 0.5 = 0.75.
bool RigWandSquares(Hybrid*, WandBlendshapeValues& values) {
    ++gRigWandCalls;
    for (float& v : values.m_HandShapes) {
        v = v * v + 0.5f;
    }
    values.m_WandShapes[1] = 0.25f;
    return gRigWandCalls == 1;  // only the first call writes back
}
// The two eye writes test different things. Shape 0 is unbound, so its 1.0 must reach no weight.
// Shape 1 adds to what it was given, so the result is right only if the bound weight was loaded
// first: 0.2 + 0.1 = 0.3.
bool RigHeadOpensTheJaw(Hybrid*, HeadBlendshapeValues& head, SimpleEyeBlendshapeValues& eyes) {
    head.m_JawDrop = 0.5f;
    eyes.m_EyeShapes[0] = 1.0f;  // the left eye is not bound
    eyes.m_EyeShapes[1] = eyes.m_EyeShapes[1] + 0.1f;
    return true;
}

TEST(AnimateRig, CallbacksReadAndWriteTheBoundWeightsAndOpenTheJaw) {
    const std::vector<std::string> names = {"hand_rt_blendShape.bs_hold_rt", "wand_blendShape.bs_wand_hold",
                                            "head_geoblendShape.rt_eye_closed"};
    CharacterAnimVars vars;
    AnimateRig::BindBlendshapeCallbackInfo(vars, names, 26);
    float morphs[64] = {};
    morphs[0] = 0.5f;
    morphs[2] = 0.2f;
    // With three names the unbound index is 3 + 1 = 4, which lies beyond the count passed to
    // UpdateBlendshapes. The 9.0 there is a marker: it must survive the callbacks' writes to
    // unbound shapes.
    morphs[vars.m_InvalidBlendshapeIx] = 9.0f;  // past the character's weights: never read or written
    gRigWandCalls = 0;
    vars.m_WandBlendshapeCallback = &RigWandSquares;
    AnimateRig::UpdateBlendshapes(vars, nullptr, morphs, names.size());
    EXPECT_FLOAT_EQ(morphs[0], 0.75f);
    EXPECT_FLOAT_EQ(morphs[1], 0.25f);
    EXPECT_EQ(morphs[vars.m_InvalidBlendshapeIx], 9.0f);
    EXPECT_FALSE(vars.m_JawBoneModifierEnabled) << "no head callback, no jaw";
    // On this second call the callback computes 0.75 * 0.75 + 0.5 = 1.0625 and returns false, so
    // the weight staying at 0.75 proves that the write-back depends on the answer.
    AnimateRig::UpdateBlendshapes(vars, nullptr, morphs, names.size());
    EXPECT_FLOAT_EQ(morphs[0], 0.75f) << "a false answer writes nothing back";

    vars.m_WandBlendshapeCallback = nullptr;
    vars.m_HeadBlendshapeCallback = &RigHeadOpensTheJaw;
    AnimateRig::UpdateBlendshapes(vars, nullptr, morphs, names.size());
    EXPECT_FLOAT_EQ(morphs[2], 0.3f);
    EXPECT_EQ(vars.m_JawDrop, 0.5f);
    EXPECT_TRUE(vars.m_JawBoneModifierEnabled);
    // The jaw drop scales a largest angle, and the modifier holds the turn as a quaternion about
    // x, which takes the sine and cosine of half the angle. Here the angle is 0.5 * 0.2268928 =
    // 0.1134, so the half is about 0.0567.
    const float half = 0.5f * 0.22689280f / 2.0f;
    EXPECT_FLOAT_EQ(vars.m_JawBoneModifier.rotation.x, std::sin(half));
    EXPECT_FLOAT_EQ(vars.m_JawBoneModifier.rotation.w, std::cos(half));
    EXPECT_EQ(vars.m_JawBoneModifier.rotation.y, 0.0f);
}

TEST(AnimateRig, TheCameraBoneIsPlacedByTheHybridOnlyWhenAsked) {
    CharacterAnimVars vars;
    // The look-at bone is view bone 1. It sits at x = 1 in model space and the hybrid at x = 10,
    // so the cached world position must have x = 11.
    vars.m_BoneIxCache[AnimateRig::CAMERA_LOOK_AT] = 1;
    cMatrix bones[2];
    bones[0].BuildIdentity();
    bones[1].BuildIdentity();
    bones[1].wa = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    cMatrix hybrid;
    hybrid.BuildRotateY(0.0f);
    hybrid.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
    AnimateRig::CacheCameraBone(vars, hybrid, bones, 2);
    EXPECT_FALSE(vars.m_CameraBonePosValid);
    vars.m_ShouldCacheCameraBonePos = true;
    AnimateRig::CacheCameraBone(vars, hybrid, bones, 2);
    ASSERT_TRUE(vars.m_CameraBonePosValid);
    EXPECT_FLOAT_EQ(vars.m_CameraBonePosWS.x, 11.0f);
    EXPECT_FLOAT_EQ(vars.m_CameraBonePosWS.z, 3.0f);
    // With a count of 1 the only usable index is 0, so the bone at 1 is out of range. The position
    // cached by the call before must then be marked invalid, or a reader would go on using a stale
    // one.
    AnimateRig::CacheCameraBone(vars, hybrid, bones, 1);  // the bone is beyond the view's
    EXPECT_FALSE(vars.m_CameraBonePosValid);
}

TEST(AnimateRig, FootIkResetsAndTheWandArmBlendsInAndOut) {
    CharacterAnimVars vars;
    vars.m_BoneIxCache[AnimateRig::LT_ANKLE] = 1;
    vars.m_BoneIxCache[AnimateRig::RT_ANKLE] = 7;  // not in the view: left as it was
    cMatrix bones[2];
    bones[0].BuildIdentity();
    bones[0].wa = cVector(0.0f, 1.0f, 0.0f, 1.0f);
    bones[1].BuildIdentity();
    bones[1].wa = cVector(0.2f, 0.1f, 0.0f, 1.0f);
    CharacterIkVars ik;
    // The three start values differ from what a reset leaves (1, 0 and 3), so each expectation
    // fails if its field is not written. The damped gain is set to 0.5 for the same reason.
    ik.m_LastFootDown = 0;
    ik.m_LeadingFoot = 1;
    ik.m_StoppedState = 0;
    ik.m_FootPlacement[1].m_DampedGain = 0.5f;
    // The reset takes the previous foot and root positions from the current bones, so the next
    // tick measures movement from the present pose. The right ankle's index 7 is past the two
    // bones given, so its previous position keeps the zero it had.
    AnimateRig::ResetFootIk(ik, &vars, bones, 2);
    EXPECT_EQ(ik.m_LastFootDown, 1);
    EXPECT_EQ(ik.m_LeadingFoot, 0);
    EXPECT_EQ(ik.m_StoppedState, 3);
    EXPECT_EQ(ik.m_PrevLeftFootPosMS.x, 0.2f);
    EXPECT_EQ(ik.m_PrevRightFootPosMS.x, 0.0f);
    EXPECT_EQ(ik.m_PrevRootPosMS.y, 1.0f);
    EXPECT_EQ(ik.m_FootPlacement[1].m_DampedGain, 0.0f) << "placements reset";

    // Switching off an arm that is not on must not start a blend-out, as there is no gain to bring
    // down.
    AnimateRig::EnableWandArmIk(ik, false);  // already off
    EXPECT_FALSE(ik.m_BlendRightArmIkOut);
    // Both fields are dirtied first so the switch-on has something to undo: it turns the simple
    // right-arm IK off and puts the up-down input back to 0.
    ik.m_SimpleRightArmIkOn = true;
    ik.m_ArmIkUpDown = 0.7f;
    AnimateRig::EnableWandArmIk(ik, true);
    EXPECT_TRUE(ik.m_WandArmIkOn);
    EXPECT_TRUE(ik.m_BlendRightArmIkIn);
    EXPECT_FALSE(ik.m_SimpleRightArmIkOn);
    EXPECT_EQ(ik.m_ArmIkUpDown, 0.0f);
    EXPECT_EQ(ik.m_ArmIkArmExtend, 0.5f);
    EXPECT_EQ(ik.m_ArmRestingPosition.z, -0.4f);
    // Switching off only swaps the blend direction here. The arm stays on until BlendWandArmGain
    // has brought its gain to 0.
    AnimateRig::EnableWandArmIk(ik, false);
    EXPECT_TRUE(ik.m_BlendRightArmIkOut);
    EXPECT_FALSE(ik.m_BlendRightArmIkIn);
}

// Bones: the root at the origin, the left ankle (1) and the right ankle (2) placed per test.
struct RigFeet {
    RigFeet() {
        for (cMatrix& bone : bones) {
            bone.BuildIdentity();
        }
        // The root has parent -1 and both ankles hang directly from it. The parents go in by bone
        // index, so this order must match the bones array, and the list is closed only after the
        // last one.
        for (const short parent : {-1, 0, 0}) {
            hierarchy.AddParentIndex(parent);
        }
        hierarchy.AllParentIndicesAdded();
        vars.m_BoneIxCache[AnimateRig::LT_ANKLE] = 1;
        vars.m_BoneIxCache[AnimateRig::RT_ANKLE] = 2;
        hybrid.BuildIdentity();
        hybrid.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
        flags.m_EnableFootLock = true;
    }
    // Runs one tick with the root left where the test put it. The bones must be set before the
    // skeleton is made over them, and ProcessFootLocks must run before FinishFootLocks, because it
    // fills the candidates the latter turns into locks. The vars and flags persist between calls,
    // so each step is judged against the one before.
    void Step(const cVector& left, const cVector& right, const cVector& motion = cVector(0.0f, 0.0f, 1.0f, 0.0f)) {
        bones[1].wa = left;
        bones[2].wa = right;
        Skeleton skeleton(bones, nullptr, 0, hierarchy, Skeleton::kAccurate, 1.0f);
        bool candidate[2];
        // A fatal assertion needs a function returning void, and it leaves only Step, not the test
        // that called it.
        ASSERT_TRUE(AnimateRig::ProcessFootLocks(ik, vars, flags, hybrid, skeleton, motion, 1.0f, candidate));
        // As the placement would: a foot not held keeps its lock position where its ankle is.
        const bool held[2] = {flags.m_LockLeftFootFrameDelayed, flags.m_LockRightFootFrameDelayed};
        for (int foot = 0; foot < 2; ++foot) {
            if (!held[foot]) {
                // The hybrid stands at x = 10, so an ankle at x = 0.1 in model space is stored as
                // 10.1. A held foot is skipped, which leaves its position from when it was planted
                // and lets later ticks measure how far it has strayed.
                ik.m_FootPlacement[foot].m_FootPositionForLockingWS = hybrid.Apply(bones[foot + 1].wa);
            }
        }
        AnimateRig::FinishFootLocks(ik, flags, candidate);
    }
    SkeletonHierarchy hierarchy;
    cMatrix bones[3];
    CharacterAnimVars vars;
    CharacterIkVars ik;
    RigFootFlags flags;
    cMatrix hybrid;
};

TEST(AnimateRig, AFootPushingBackAgainstTheRootsMotionLocksWhileItIsLow) {
    RigFeet feet;
    feet.ik.m_LastFootDown = 1;
    // The default motion is along +z, so only changes in z count. The ankles' sideways and upward
    // offsets have no part along it.
    feet.Step(cVector(0.1f, 0.05f, 0.0f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_EQ(feet.ik.m_StoppedState, 0) << "neither foot moved along the root's motion";
    // The left foot went back, the right forward: only the left locks, where its ankle is.
    feet.Step(cVector(0.1f, 0.05f, -0.2f, 1.0f), cVector(-0.1f, 0.05f, 0.1f, 1.0f));
    // The left ankle went from z = 0 to -0.2, against the motion, and the right from 0 to 0.1,
    // along it. Both are equally low at 0.05, so direction alone separates them.
    EXPECT_TRUE(feet.flags.m_LockLeftFootFrameDelayed);
    EXPECT_FALSE(feet.flags.m_LockRightFootFrameDelayed);
    EXPECT_FLOAT_EQ(feet.ik.m_FootPlacement[0].m_FootPositionForLockingWS.x, 10.1f);
    EXPECT_EQ(feet.ik.m_LastFootDown, 1) << "set from the locks before this tick's";
    EXPECT_EQ(feet.ik.m_LeadingFoot, 0);
    EXPECT_TRUE(feet.flags.m_PlacementWanted);

    EXPECT_EQ(feet.ik.m_StoppedState, 3);
    // Locked, its height limit is 0.25; lifted above it, the lock goes.
    feet.Step(cVector(0.1f, 0.2f, -0.2f, 1.0f), cVector(-0.1f, 0.05f, 0.2f, 1.0f));
    // The left ankle keeps its z of -0.2 and only rises, so the height decides: 0.2 is under the
    // limit of 0.25 and the lock holds.
    EXPECT_TRUE(feet.flags.m_LockLeftFootFrameDelayed);
    // The left lock made in the step before is seen only now, so the last foot down follows the
    // locks one tick late.
    EXPECT_EQ(feet.ik.m_LastFootDown, 0);
    EXPECT_FLOAT_EQ(feet.ik.m_FootPlacement[0].m_SetupInfo.m_AnkleRaisedHeight, 0.25f);
    feet.Step(cVector(0.1f, 0.3f, -0.2f, 1.0f), cVector(-0.1f, 0.05f, 0.2f, 1.0f));
    EXPECT_FALSE(feet.flags.m_LockLeftFootFrameDelayed);

    // A locked foot that ends up farther than the leg reaches from where it was planted lets go.
    feet.Step(cVector(0.1f, 0.05f, -0.5f, 1.0f), cVector(-0.1f, 0.05f, 0.2f, 1.0f));
    // The foot went back from z = -0.2 to -0.5 at a height of 0.05, so it locks again with its
    // planted point at z = -0.5. This is fatal because the release below means nothing unless the
    // foot was held.
    ASSERT_TRUE(feet.flags.m_LockLeftFootFrameDelayed);
    // The ankle is still low, but at z = 0.5 it is a full unit from the planted point, so distance
    // rather than height ends the lock.
    feet.Step(cVector(0.1f, 0.05f, 0.5f, 1.0f), cVector(-0.1f, 0.05f, 0.2f, 1.0f));
    EXPECT_FALSE(feet.flags.m_LockLeftFootFrameDelayed);
}

TEST(AnimateRig, NoMotionStopsAndSwitchesDecideTheLocks) {
    RigFeet feet;
    // A zero motion has no direction to compare the feet with, so no foot can count as pushing
    // back.
    feet.Step(cVector(0.1f, 0.05f, 0.0f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f), cVector(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(feet.ik.m_StoppedState, 0);

    feet.flags.m_EnableFootLock = false;
    // This is the same backward move of 0.2 that locks the left foot in the test above, so the
    // switch alone makes the difference.
    feet.Step(cVector(0.1f, 0.05f, -0.2f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_FALSE(feet.flags.m_LockLeftFootFrameDelayed) << "foot lock off";

    feet.flags.m_EnableFootLock = true;
    feet.flags.m_ClampedFeetActive = true;
    feet.flags.m_ClampRight = true;
    // The left foot again moves back, from -0.2 to -0.4, and would be a candidate by motion. The
    // right has not moved, yet it locks because its clamp flag is set.
    feet.Step(cVector(0.1f, 0.05f, -0.4f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_FALSE(feet.flags.m_LockLeftFootFrameDelayed) << "clamped feet replace the candidates";
    EXPECT_TRUE(feet.flags.m_LockRightFootFrameDelayed);

    feet.flags.m_ClampedFeetActive = false;
    feet.flags.m_DisableFootLockThisFrame = true;
    // The right foot enters this tick locked, so the one-frame switch has to drop a held lock as
    // well as refuse new ones.
    feet.Step(cVector(0.1f, 0.05f, -0.6f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_FALSE(feet.flags.m_LockRightFootFrameDelayed);
    feet.flags.m_DisableFootLockThisFrame = false;

    // A root leaning over wants no placement; a small turn keeps the heading.
    feet.bones[0].BuildRotateX(1.0f);
    // A known start of 0 lets the next steps show whether the heading was rewritten. The turns of
    // 0.04 and 0.5 lie on either side of the change that counts: the first leaves the 0 alone, the
    // second replaces it.
    feet.ik.m_PrevHeading = 0.0f;
    feet.Step(cVector(0.1f, 0.05f, 0.0f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_FALSE(feet.flags.m_PlacementWanted);
    feet.bones[0].BuildRotateY(0.04f);
    feet.Step(cVector(0.1f, 0.05f, 0.0f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_EQ(feet.ik.m_PrevHeading, 0.0f);
    feet.bones[0].BuildRotateY(0.5f);
    feet.Step(cVector(0.1f, 0.05f, 0.0f, 1.0f), cVector(-0.1f, 0.05f, 0.0f, 1.0f));
    EXPECT_NE(feet.ik.m_PrevHeading, 0.0f);
}

// Stands in for a skeleton's name lookup: the context is the list of names, a bone's index is its
// place in it, and -1 means there is no such bone.
std::int32_t RigLookupFromList(const void* context, const char* name) {
    const auto& names = *static_cast<const std::vector<std::string>*>(context);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

TEST(AnimateRig, LimbsAreSetUpFromTheirBonesAndAMissingOneIsReported) {
    std::vector<std::string> names = {"lt_thigh",   "rt_thigh", "rt_shin",    "rt_bicep",  "rt_forearm",
                                      "rt_wrist02", "lt_bicep", "lt_forearm", "lt_wrist02"};
    CharacterAnimVars vars;
    // Cached bones are numbered from 20 and looked-up names run from 0 to 8, so an index tells
    // which source it came from. The left shin comes from the cache, for example, while the right
    // shin is found by name at 2.
    for (int i = 0; i < AnimateRig::kCachedBones; ++i) {
        vars.m_BoneIxCache[i] = static_cast<std::int8_t>(20 + i);
    }
    CharacterIkVars ik;
    EXPECT_TRUE(AnimateRig::SetUpLimbs(ik, vars, &RigLookupFromList, &names));
    const FootPlacement::SetupInfo& left = ik.m_FootPlacement[0].m_SetupInfo;
    EXPECT_EQ(left.m_TwoBoneIkSetup.m_FixedBoneIndex, 0);
    EXPECT_EQ(left.m_TwoBoneIkSetup.m_UnknownBoneIndex, 20 + AnimateRig::LT_SHIN);
    EXPECT_EQ(left.m_TwoBoneIkSetup.m_PlacedBoneIndex, 20 + AnimateRig::LT_ANKLE);
    EXPECT_EQ(left.m_ToeIx, 20 + AnimateRig::LT_TOE);
    EXPECT_EQ(left.m_TwoBoneIkSetup.m_UnknownBendAxisLS.x, -1.0f);
    EXPECT_EQ(left.m_AnklePlantedHeight, 0.08056f);
    EXPECT_EQ(left.m_AnkleRaisedHeight, 0.135f);
    EXPECT_EQ(left.m_AnkleHeightMax, 0.3f);
    EXPECT_EQ(left.m_AnkleHeightMin, -0.2f);
    EXPECT_EQ(left.m_CosineClockwiseMaxFootRotateAngle, 0.90631f);
    EXPECT_EQ(ik.m_FootPlacement[1].m_SetupInfo.m_CosineClockwiseMaxFootRotateAngle, 0.707f)
        << "swapped for the right foot";
    EXPECT_EQ(ik.m_FootPlacement[1].m_SetupInfo.m_TwoBoneIkSetup.m_UnknownBoneIndex, 2);
    EXPECT_EQ(ik.m_RightArmIkSetup.m_PlacedBoneIndex, 5);
    EXPECT_EQ(ik.m_LeftArmIkSetup.m_FixedBoneIndex, 6);
    EXPECT_EQ(ik.m_RightArmIkSetup.m_UnknownBendAxisLS.y, 1.0f);
    EXPECT_EQ(ik.m_RightArmIkSetup.m_TargetPlacedBonePositionMS.z, -0.4f);
    EXPECT_EQ(ik.m_RightArmIkSetup.m_MaximumStraightness, 0.99f);

    // One name from a leg and one from an arm are left out in turn, so either kind of limb must
    // make the set-up report failure. Removing a name shifts the later indices, which is why only
    // the answer is checked.
    for (const char* missing : {"rt_shin", "lt_wrist02"}) {
        std::vector<std::string> fewer;
        for (const std::string& name : names) {
            if (name != missing) {
                fewer.push_back(name);
            }
        }
        EXPECT_FALSE(AnimateRig::SetUpLimbs(ik, vars, &RigLookupFromList, &fewer)) << missing;
    }
    // All the names are found again here, so the failure can come only from the -1 in the cache.
    vars.m_BoneIxCache[AnimateRig::NECK] = -1;
    EXPECT_FALSE(AnimateRig::SetUpLimbs(ik, vars, &RigLookupFromList, &names)) << "a cached bone is missing";
}

TEST(AnimateRig, TheWandArmGainBlendsInFasterThanOut) {
    CharacterIkVars ik;
    AnimateRig::EnableWandArmIk(ik, true);
    std::vector<float> gains;
    // The gain rises by 0.3 a tick: 0.3, 0.6, 0.9. The fourth step would pass 1, so it stops at
    // exactly 1 and the blend-in flag clears.
    for (int tick = 0; tick < 4; ++tick) {
        AnimateRig::BlendWandArmGain(ik);
        gains.push_back(ik.m_RightArmIkGain);
    }
    EXPECT_NEAR(gains[0], 0.3f, 1e-6f);
    EXPECT_NEAR(gains[2], 0.9f, 1e-6f);
    EXPECT_EQ(gains[3], 1.0f);
    EXPECT_FALSE(ik.m_BlendRightArmIkIn);
    AnimateRig::EnableWandArmIk(ik, false);
    int ticks = 0;
    // The loop ends when the blend-out switches the arm off. The limit of 10 keeps a gain that
    // never reaches 0 from hanging the test.
    while (ik.m_WandArmIkOn && ticks < 10) {
        AnimateRig::BlendWandArmGain(ik);
        ++ticks;
    }
    EXPECT_EQ(ticks, 5) << "0.8, 0.6, 0.4, 0.2, then 0 within 0.05";
    EXPECT_EQ(ik.m_RightArmIkGain, 0.0f);
}

// Two model bones: 0 bound at (1, 2, 3) unturned, 1 turned a quarter about y and bound at (4, 0, 2), whose
// model-to-bone matrix's own translation is not the bind position turned back by sign alone.
bool TwoModelBones(const void*, std::uint32_t bone, cMatrix& out) {
    cMatrix bind;
    bind.BuildIdentity();
    if (bone == 0) {
        bind.wa = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    } else if (bone == 1) {
        // The quarter turn sends x to -z and z to x. Inverting it with the position (4, 0, 2)
        // gives a translation of (2, 0, -4). Merely negating that gives (-2, 0, 4), so only a full
        // inversion recovers the bind position.
        bind.xa = cVector(0.0f, 0.0f, -1.0f, 0.0f);
        bind.za = cVector(1.0f, 0.0f, 0.0f, 0.0f);
        bind.wa = cVector(4.0f, 0.0f, 2.0f, 1.0f);
    } else {
        return false;
    }
    out = bind.Invert4x3();
    return true;
}

TEST(AnimateRig, BoneOffsetsAreTheBindPositionsOfTheBoundModelBones) {
    CharacterIkVars ik;
    // The sevens make leftovers visible: an entry the extraction skips would still read 7 instead
    // of a fresh offset or zero.
    for (cVector& offset : ik.m_BoneOffset) {
        offset = cVector(7.0f, 7.0f, 7.0f, 7.0f);  // last binding's offsets
    }
    // View bones 0-3 bound to model bones 1, none, 0 and 5 (which the model lacks).
    std::int8_t bound[128];
    std::fill(std::begin(bound), std::end(bound), std::int8_t{0});
    bound[0] = 1;
    bound[1] = -1;
    bound[3] = 5;
    // View bone 4 is bound to model bone 0 but lies past the count of 4, so it must read as the
    // origin and not as (1, 2, 3). An unbound bone and one the model lacks give the origin too.
    AnimateRig::ExtractBoneOffsets(ik, bound, 4, &TwoModelBones, nullptr);
    const cVector expected[5] = {{4.0f, 0.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 2.0f, 3.0f, 1.0f},
                                 {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(ik.m_BoneOffset[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(ik.m_BoneOffset[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(ik.m_BoneOffset[i].z, expected[i].z, 1e-5f) << i;
    }
    // A view of more bones than the block holds fills the 94 it has.
    AnimateRig::ExtractBoneOffsets(ik, bound, 128, &TwoModelBones, nullptr);
    // Entry 93 is the last one the block has. It is bound to model bone 0, so an x of 1 shows the
    // fill reached the end of the block.
    EXPECT_EQ(ik.m_BoneOffset[AnimateRig::kMaxModelBones - 1].x, 1.0f);
}

}  // namespace
