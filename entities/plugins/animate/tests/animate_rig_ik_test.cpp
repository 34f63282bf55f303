// The rig stage's IK pass over a character the test builds (hierarchy and pose made here; models carry no
// bind pose): feet placed on boxes through the physics helper's ray cast, simple and wand arms, and the
// solved pose written back into the view.
#include "entities/plugins/animate/animate_rig_ik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "foundation/core/service.h"
#include "physics/collision/collision_archive_reader.h"
#include "physics/collision/vol_ref.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/physics_manager.h"
#include "tools/formats/collision_writer.h"

namespace {

// One row of the test skeleton. The parent is a row number in the same table, with -1 for the
// root, and each parent stands above its children. The position is in model space and not relative
// to the parent: lt_toe at z 0.15 is 0.15 ahead of the root.
struct RigIkTestBone {
    const char* name;
    short parent;
    cVector at;
};

// Standing, arms out to the sides; y up, z forward.
const RigIkTestBone kRigIkTestBones[] = {
    {"root", -1, {0, 0, 0}},
    {"spine_01", 0, {0, 1.0f, 0}},
    {"spine_02", 1, {0, 1.2f, 0}},
    {"spine_03", 2, {0, 1.35f, 0}},
    {"neck", 3, {0, 1.5f, 0}},
    {"head", 4, {0, 1.6f, 0}},
    {"camera_look_at", 5, {0, 1.65f, 0.1f}},
    {"lt_thigh", 0, {0.1f, 0.9f, 0}},
    {"lt_shin", 7, {0.1f, 0.5f, 0.05f}},
    {"lt_ankle", 8, {0.1f, 0.1f, 0}},
    {"lt_toe", 9, {0.1f, 0, 0.15f}},
    {"rt_thigh", 0, {-0.1f, 0.9f, 0}},
    {"rt_shin", 11, {-0.1f, 0.5f, 0.05f}},
    {"rt_ankle", 12, {-0.1f, 0.1f, 0}},
    {"rt_toe", 13, {-0.1f, 0, 0.15f}},
    {"lt_clav02", 3, {0.1f, 1.4f, 0}},
    {"lt_bicep", 15, {0.2f, 1.4f, 0}},
    {"lt_forearm", 16, {0.45f, 1.4f, -0.02f}},
    {"lt_wrist02", 17, {0.7f, 1.4f, 0}},
    {"rt_clav02", 3, {-0.1f, 1.4f, 0}},
    {"rt_bicep", 19, {-0.2f, 1.4f, 0}},
    {"rt_forearm", 20, {-0.45f, 1.4f, -0.02f}},
    {"rt_wrist02", 21, {-0.7f, 1.4f, 0}},
};
// Row numbers in the table above. A bone inserted earlier in the table shifts these and also the
// bare bone numbers in the tests' length checks, such as 8 and 9 for the left shin and ankle.
constexpr int kRigIkLtAnkle = 9;
constexpr int kRigIkRtAnkle = 13;
constexpr int kRigIkRtBicep = 20;
constexpr int kRigIkRtWrist = 22;
constexpr int kRigIkLtWrist = 18;

// Stands in for the model's own name lookup. Names are compared by content, and one the table
// lacks gives -1, which the character stores in its bone cache like any other result.
std::int32_t RigIkTestLookup(const void*, const char* name) {
    for (std::size_t i = 0; i < std::size(kRigIkTestBones); ++i) {
        if (std::string(kRigIkTestBones[i].name) == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Boxes as the physics world's ray cast sees them; records the filter it was asked with.
class RigIkTestBoxes final : public iPhysicsRayCast {
public:
    // Takes half extents, so a floor centred at y -0.5 with half height 0.5 has its top at y 0.
    // The volume tables are set up first because CastRay calls through the volume's vTable.
    void Add(const cVector& centre, const cVector& half) {
        (void)zt::collision::InitializeVTables();
        zt::collision::Volume volume;
        volume.InitBox(half.x, half.y, half.z);
        cMatrix at;
        at.BuildIdentity();
        at.wa = cVector(centre.x, centre.y, centre.z, 1.0f);
        mBoxes.push_back({volume, at});
    }
    // Tries each box and keeps the nearest hit, the one with the smallest fraction along the ray.
    // On a miss the fraction, normal and tag are left as the caller passed them; the filter is
    // recorded either way.
    bool CastRay(const cVector& from, const cVector& to, bool, std::uint32_t filter, float& fraction, cVector& normal,
                 std::uint32_t* tag, Hybrid** hitHybrid) override {
        mFilter = filter;
        bool hit = false;
        for (const auto& box : mBoxes) {
            zt::collision::VolumeLineSegIntersectResult r;
            const zt::physics::Matrix44Affine at = ZTEntity::ToAffine(box.at);
            // The first hit is taken whatever value the fraction came in with, as the caller may
            // not have set it. After that a box must be closer to replace it, so the order in
            // which boxes were added does not decide which surface wins.
            if (box.volume.vTable->lineSegIntersect(box.volume, zt::physics::Vector3(from.x, from.y, from.z),
                                                    zt::physics::Vector3(to.x, to.y, to.z), &at, r, 0.0f) != 0 &&
                (!hit || r.lineParam < fraction)) {
                hit = true;
                fraction = r.lineParam;
                normal = cVector(r.normal.x, r.normal.y, r.normal.z, 0.0f);
            }
        }
        if (tag != nullptr && hit) {
            *tag = 0x00010007u;  // group 1, identifier 7
        }
        // Cleared on a hit and on a miss alike, so a foot standing on these boxes is never
        // reported as standing on a hybrid.
        if (hitHybrid != nullptr) {
            *hitHybrid = nullptr;
        }
        return hit;
    }
    struct Box {
        zt::collision::Volume volume;
        cMatrix at;
    };
    // Public so that a test which loops over cases can clear it between them; the fixture, and so
    // this list, lives through the whole test.
    std::vector<Box> mBoxes;
    std::uint32_t mFilter = 0;
};

// A character ready for the pass: hierarchy, view, bone cache and limbs are built in that order
// from the table. The IK state, variables and flags carry over from tick to tick, which the
// locking and blending tests depend on, while the animated pose is kept apart in its own copy.
struct RigIkTestCharacter {
    RigIkTestCharacter() {
        for (const RigIkTestBone& bone : kRigIkTestBones) {
            vars.m_SkeletonSetupInfo.AddParentIndex(bone.parent);
            // Every bone starts unrotated, so an offset given relative to a bone is a plain
            // addition in model space.
            cMatrix m;
            m.BuildIdentity();
            m.wa = cVector(bone.at.x, bone.at.y, bone.at.z, 1.0f);
            view.bones.push_back(m);
        }
        vars.m_SkeletonSetupInfo.AllParentIndicesAdded();
        // Taken after the last push_back, since a growing vector moves its storage and would leave
        // this pointer dangling.
        view.boneMatrices = view.bones.data();
        view.maxBones = static_cast<std::int16_t>(view.bones.size());
        for (int i = 0; i < AnimateRig::kCachedBones; ++i) {
            vars.m_BoneIxCache[i] = static_cast<std::int8_t>(RigIkTestLookup(nullptr, AnimateRig::kCachedBoneNames[i]));
        }
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(AnimateRig::SetUpLimbs(ik, vars, &RigIkTestLookup, nullptr));
        flags.m_DebugFootIkOn = true;
        flags.m_AlignFeetToTerrain = false;
        ik.m_FootIkOnOffGain = 1.0f;  // placed in one tick
        pose = view.bones;
    }
    // The pass writes its result into the view, so the view is reloaded first; otherwise a second
    // tick would solve from the already solved pose. Tests that want a different animation change
    // the pose and not the view.
    bool Tick() {
        view.bones = pose;  // the animation's pose of this tick
        return AnimateRig::ProcessIK(ik, vars, flags, view, input);
    }
    // Together with PoseDistance this shows that a limb bends without stretching: the length
    // between two bones after solving must equal that in the pose.
    [[nodiscard]] float Distance(int a, int b) const { return (view.bones[a].wa - view.bones[b].wa).Length(); }
    [[nodiscard]] float PoseDistance(int a, int b) const { return (pose[a].wa - pose[b].wa).Length(); }

    CharacterAnimVars vars;
    CharacterIkVars ik;
    RigFootFlags flags;
    ChrCntl_AnimViewInfo_s view;
    AnimateRig::RigIkInput input;
    std::vector<cMatrix> pose;
};

class RigIkTest : public testing::Test {
protected:
    RigIkTestBoxes mBoxes;
    // Makes the boxes the ray cast service for the length of a test. They are declared first, so
    // they exist before the registration and are destroyed after it.
    ScopedService<iPhysicsRayCast> mService{&mBoxes};
};

TEST_F(RigIkTest, FeetStandOnTheGroundBelowThem) {
    const struct {
        const char* name;
        bool step;    // a box 0.15 high under the left foot (x > 0)
        bool ground;  // the floor at y 0
        float scale;
        // The step's 0.15 is a world height. At scale 1 the ankle rises from 0.1 to 0.25; at scale
        // 2 the same step is 0.075 in model space, giving 0.175.
        float leftY;  // the left ankle written back, model space
    } cases[] = {
        {"flat ground", false, true, 1.0f, 0.1f},
        {"a step under the left foot", true, true, 1.0f, 0.25f},
        {"nothing below", false, false, 1.0f, 0.1f},
        {"a character at twice the size on the step", true, true, 2.0f, 0.1f + 0.15f / 2.0f},
    };
    for (const auto& c : cases) {
        mBoxes.mBoxes.clear();
        if (c.ground) {
            mBoxes.Add(cVector(0, -0.5f, 0), cVector(10, 0.5f, 10));
        }
        if (c.step) {
            // The top is at -0.35 + 0.5 = 0.15 and x runs from 0 to 1, so the left foot is over it
            // at either scale and the right foot, at negative x, is not.
            mBoxes.Add(cVector(0.5f, -0.35f, 0), cVector(0.5f, 0.5f, 10));
        }
        RigIkTestCharacter rig;
        rig.input.m_Scale = c.scale;
        ASSERT_TRUE(rig.Tick()) << c.name;
        EXPECT_NEAR(rig.view.bones[kRigIkLtAnkle].wa.y, c.leftY, 1e-4f) << c.name;
        EXPECT_NEAR(rig.view.bones[kRigIkRtAnkle].wa.y, 0.1f, 1e-4f) << c.name << ": the right foot stays";
        // Shin to thigh and ankle to shin: the knee has to bend to lift the foot, with both
        // segments keeping their length.
        for (const int bone : {8, 9}) {
            EXPECT_NEAR(rig.Distance(bone, bone - 1), rig.PoseDistance(bone, bone - 1), 1e-4f) << c.name;
        }
        EXPECT_NEAR(rig.view.bones[0].wa.y, 0.0f, 1e-6f) << c.name << ": written back unscaled";
        EXPECT_EQ(rig.ik.m_FootPlacementOut[0].m_FloorFound, c.ground) << c.name;
        EXPECT_EQ(rig.view.boneMatrices, rig.view.bones.data());
    }
    // The boxes remember just the latest ray, so this checks the last one cast in the final case.
    EXPECT_EQ(mBoxes.mFilter, 0x00033000u) << "the feet's ray filter";
}

TEST_F(RigIkTest, AFloorSetsTheCollisionIdAndTheGainRateSettles) {
    mBoxes.Add(cVector(0, -0.5f, 0), cVector(10, 0.5f, 10));
    RigIkTestCharacter rig;
    PluginPhysics physics;
    rig.input.m_pPhysics = &physics;
    ASSERT_TRUE(rig.Tick());
    // The identifier is the low part of the tag the boxes return, 0x00010007, while the ray caster
    // keeps the whole tag.
    EXPECT_EQ(physics.m_LastCollisionId, 7u);
    EXPECT_EQ(rig.ik.m_RayCaster.m_LastCollisionFilter, 0x00010007u);
    // The constructor set this to 1 to place the feet at once; after one tick it has dropped to
    // 0.2.
    EXPECT_EQ(rig.ik.m_FootIkOnOffGain, 0.2f) << "the left foot's gain reached 1";
    EXPECT_FALSE(rig.ik.m_StoodOnHybridLeft.IsBound());
}

// A foot pushing back against the root's motion locks one tick later and is then held where it was planted,
// though the animation lets it slide.
TEST_F(RigIkTest, ALockedFootIsHeldWhereItWasPlanted) {
    mBoxes.Add(cVector(0, -0.5f, 0), cVector(10, 0.5f, 10));
    RigIkTestCharacter rig;
    rig.flags.m_EnableFootLock = true;
    // The ticks run in order on one character, because the lock is state carried between them. In
    // the last, the hybrid stands at z 0.05, so a foot held at world -0.05 is at -0.1 in model
    // space; following the animation's -0.08 would put it at world -0.03.
    const struct {
        float hybridZ;
        float motionZ;
        float animatedZ;  // the left ankle in the animation's pose
        bool lockedAfter;
        float placedZ;  // the left ankle written back
    } ticks[] = {
        {0.0f, 0.0f, 0.0f, false, 0.0f},      // standing: no candidate
        {0.0f, 0.05f, -0.05f, true, -0.05f},  // pushed back: a candidate, locked from the next tick
        {0.05f, 0.05f, -0.08f, true, -0.1f},  // held at world z -0.05 while the animation slides it
    };
    for (const auto& t : ticks) {
        rig.input.m_HybridMatrix.wa = cVector(0.0f, 0.0f, t.hybridZ, 1.0f);
        rig.input.m_RootMotion = cVector(0.0f, 0.0f, t.motionZ, 0.0f);
        rig.pose[kRigIkLtAnkle].wa.z = t.animatedZ;
        ASSERT_TRUE(rig.Tick());
        EXPECT_EQ(rig.flags.m_LockLeftFootFrameDelayed, t.lockedAfter) << t.animatedZ;
        // The right ankle stays at z 0 in the pose throughout, so it never pushes back and must
        // not lock along with the left.
        EXPECT_FALSE(rig.flags.m_LockRightFootFrameDelayed) << t.animatedZ;
        EXPECT_NEAR(rig.view.bones[kRigIkLtAnkle].wa.z, t.placedZ, 1e-4f) << t.animatedZ;
        EXPECT_NEAR(rig.view.bones[kRigIkRtAnkle].wa.z, 0.0f, 1e-4f) << t.animatedZ;
    }
    EXPECT_EQ(rig.ik.m_LastFootDown, 0) << "the left foot went down";
    // The planted place is kept in world space and has not moved, though the hybrid has advanced
    // 0.05 since.
    EXPECT_NEAR(rig.ik.m_FootPlacement[0].m_FootPositionForLockingWS.z, -0.05f, 1e-5f);
}

TEST_F(RigIkTest, ThePassNeedsAHierarchyThatFitsTheView) {
    RigIkTestCharacter rig;
    rig.view.bones.pop_back();
    const std::vector<cMatrix> before = rig.view.bones;
    // Called directly and not through Tick, which would copy the full pose back and restore the
    // missing bone.
    EXPECT_FALSE(AnimateRig::ProcessIK(rig.ik, rig.vars, rig.flags, rig.view, rig.input)) << "one bone short";
    rig.view.bones.push_back(rig.pose.back());
    rig.input.m_Scale = 0.0f;
    EXPECT_FALSE(rig.Tick()) << "no scale to undo";
    // Default constructed, with no parent indices added, while the view still holds all its bones.
    CharacterAnimVars none;
    EXPECT_FALSE(AnimateRig::ProcessIK(rig.ik, none, rig.flags, rig.view, rig.input)) << "no hierarchy";
    // The last Tick loaded the pose into the view before its pass was refused, so equal heights
    // show that a refused pass leaves the bones alone.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(rig.view.bones[i].wa.y, rig.pose[i].wa.y) << i;
    }
}

TEST_F(RigIkTest, SkippedOrSwitchedOffFeetStillWriteBackAndKeepTheHands) {
    // Two ways to leave the feet alone, one per run: the input's skip with placement switched on,
    // then no skip with placement switched off.
    for (const bool skip : {true, false}) {
        RigIkTestCharacter rig;
        mBoxes.mBoxes.clear();
        mBoxes.Add(cVector(0, -0.3f, 0), cVector(10, 0.5f, 10));  // the floor 0.2 up: the feet would rise
        rig.input.m_Skip = skip;
        rig.flags.m_DisableFootLockThisFrame = true;
        AnimateRig::RigSwitches::ms_FootPlacement = skip;  // the second run has placement switched off
        const bool ran = rig.Tick();
        // The switch is static and shared by all tests, so it is put back before the assertion,
        // which could otherwise return early and leave placement off for later tests.
        AnimateRig::RigSwitches::ms_FootPlacement = true;
        ASSERT_TRUE(ran);
        EXPECT_NEAR(rig.view.bones[kRigIkLtAnkle].wa.y, 0.1f, 1e-5f) << skip;
        EXPECT_TRUE(rig.ik.m_PrevHandPosValid);
        EXPECT_FLOAT_EQ(rig.ik.m_PrevRightHandPos.x, -0.7f);
        EXPECT_FLOAT_EQ(rig.ik.m_PrevLeftHandPos.x, 0.7f);
        EXPECT_FALSE(rig.flags.m_DisableFootLockThisFrame) << "cleared every pass";
    }
}

TEST_F(RigIkTest, SimpleArmsReachTheirTargetsOnlyWithAnAgent) {
    for (const bool agent : {false, true}) {
        RigIkTestCharacter rig;
        rig.flags.m_DebugFootIkOn = false;
        rig.input.m_HasAgent = agent;
        ASSERT_TRUE(rig.Tick());  // the hands' positions are known from here on
        rig.ik.m_SimpleRightArmIkOn = true;
        // The remembered hand position is itself the right arm's target, so overwriting it moves
        // the goal. It is about 0.47 from the shoulder, within the arm's length of about 0.50.
        rig.ik.m_PrevRightHandPos = cVector(-0.5f, 1.1f, 0.2f, 0.0f);  // held here
        rig.ik.m_SimpleLeftArmIkOn = true;
        rig.ik.m_SimpleLeftHandTarget.m_RelativeToBone = 3;  // spine_03
        // An offset from spine_03 at (0, 1.35, 0), which is unrotated, so the goal in model space
        // is (0.3, 1.25, 0.3).
        rig.ik.m_SimpleLeftHandTarget.m_Target.wa = cVector(0.3f, -0.1f, 0.3f, 1.0f);
        ASSERT_TRUE(rig.Tick());
        const cVector right = rig.view.bones[kRigIkRtWrist].wa;
        const cVector left = rig.view.bones[kRigIkLtWrist].wa;
        // With no agent the same requests are ignored and both wrists stay where the pose has
        // them.
        if (!agent) {
            EXPECT_FLOAT_EQ(right.x, -0.7f);
            EXPECT_FLOAT_EQ(left.x, 0.7f);
            continue;
        }
        EXPECT_NEAR((right - cVector(-0.5f, 1.1f, 0.2f)).Length(), 0.0f, 1e-4f);
        EXPECT_NEAR((left - cVector(0.3f, 1.25f, 0.3f)).Length(), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(rig.ik.m_PrevRightHandPos.y, 1.1f) << "a held hand keeps its position";
        for (const int bone : {21, 22, 17, 18}) {
            EXPECT_NEAR(rig.Distance(bone, bone - 1), rig.PoseDistance(bone, bone - 1), 1e-4f) << bone;
        }
    }
}

TEST_F(RigIkTest, TheWandArmBlendsInAndHoldsTheTipAtItsExtension) {
    RigIkTestCharacter rig;
    rig.flags.m_DebugFootIkOn = false;
    // The lag is off for the first part so that the tip can be compared exactly with its aim; it
    // is switched on further down.
    rig.flags.m_ArmIkWandLagEnabled = false;
    rig.input.m_HasAgent = true;
    AnimateRig::EnableWandArmIk(rig.ik, true);
    rig.ik.m_ArmRestingPosition = cVector(0.0f, -0.2f, 0.4f, 0.0f);
    // The gain builds up over ticks, and the exact checks below need it at its full 1.
    for (int tick = 0; tick < 4; ++tick) {
        ASSERT_TRUE(rig.Tick());
    }
    EXPECT_EQ(rig.ik.m_RightArmIkGain, 1.0f);
    // Upper arm and forearm each span 0.25 in x and 0.02 in z, about 0.2508 long, so the straight
    // arm is about 0.5016.
    const float arm = 2.0f * std::sqrt(0.25f * 0.25f + 0.02f * 0.02f);
    EXPECT_NEAR(rig.ik.m_MaxArmLength, arm, 1e-5f);
    // Inputs at the centre: row 2, column 2 (0.35 to 0.515), scaled to this arm, half extended.
    const float extend = (0.35f + (0.515f - 0.35f) * 0.5f) * arm / 0.53631f;
    // With this arm the value comes to 0.4325 * 0.5016 / 0.53631, about 0.4045, short of the full
    // length, so the elbow stays bent.
    EXPECT_NEAR(rig.ik.m_ArmExtend, extend, 1e-5f);
    const cVector shoulder = rig.view.bones[kRigIkRtBicep].wa;
    const cVector wrist = rig.view.bones[kRigIkRtWrist].wa;
    EXPECT_NEAR((wrist - shoulder).Length(), extend, 1e-4f);
    // The resting position gives the direction from the shoulder and not the reach: it is about
    // 0.447 long, but the wrist stops at the extension.
    const cVector aim = Normalised(rig.ik.m_ArmRestingPosition);
    EXPECT_NEAR(Normalised(wrist - shoulder).Dot(aim), 1.0f, 1e-4f) << "towards the resting position";
    EXPECT_NEAR(rig.Distance(21, 20), rig.PoseDistance(21, 20), 1e-4f);

    // With the lag on, the tip turns only part of the way to a new aim in one frame.
    rig.flags.m_ArmIkWandLagEnabled = true;
    rig.ik.m_ArmRestingPosition = cVector(-0.4f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(rig.Tick());
    const cVector turned = Normalised(rig.ik.m_LastWandTipPosition - shoulder);
    // The new aim is at right angles to the old one, a dot product of 0. A tip that jumped there
    // would give 0 and one that had not moved would give 1; the lagging tip must fall in between.
    EXPECT_GT(turned.Dot(aim), Normalised(rig.ik.m_ArmRestingPosition).Dot(aim));
    EXPECT_LT(turned.Dot(aim), 1.0f - 1e-3f);
}

// The demo board's collision mesh, written as the disc's asset and read back into the physics manager's
// world: the feet cast through the plug-in's ray caster and the physics helper into the real world.
class RigIkBoardTest : public testing::Test {
protected:
    void SetUp() override {
        Tools::CollisionMeshSource source;
        std::string error;
        ASSERT_TRUE(
            Tools::ReadCollisionMeshFile(std::string(VANTOR_DEMO_DIR_PATH) + "/board_collision.txt", source, error))
            << error;
        mAsset = Tools::WriteCollisionAsset(source);
        // The asset's bytes are a member, so they outlive SetUp for as long as the client that
        // read them.
        ASSERT_TRUE(mClient.Read(mAsset.data(), static_cast<std::uint32_t>(mAsset.size()), "board_collision.ztc"));
        auto* mesh = static_cast<zt::collision::ClusteredMesh*>(mClient.GetVolume());
        mManager = std::make_unique<ZTPhysicsManager>();
        mManager->Open(1500.0f);
        (void)zt::collision::AggregateVolume::Initialize(mBoard.m_vol, mesh);
        // The part points at the volume inside the board itself, so it is set before the part is
        // initialised and the board added to the world.
        mBoard.GetPartDefinition()->m_volume = &mBoard.m_vol;
        mBoard.InitializePart(1);
        PhysicsHelper::UpdateCollisionFilter(mBoard, kMeshCollisionFilter);
        ASSERT_TRUE(PhysicsHelper::AddEntity(mBoard));
        mManager->Step();
    }
    // The board leaves the world while the manager still exists; the manager goes afterwards.
    void TearDown() override {
        PhysicsHelper::RemoveEntity(mBoard);
        mManager.reset();
    }

    // Registered as the fixture is constructed, so the reader is in place before SetUp reads the
    // asset.
    ScopedService<iCollisionArchiveReader> mReader{&zt::collision::GetCollisionArchiveReader()};
    std::vector<std::uint8_t> mAsset;
    cPluginPhysicsAssetClient mClient;
    std::unique_ptr<ZTPhysicsManager> mManager;
    ZTEntity mBoard;
};

TEST_F(RigIkBoardTest, FeetFindTheBoardsTableAndRim) {
    const struct {
        const char* name;
        float x;           // the character's place; the left foot stands 0.1 to its right, the right 0.1 left
        // At x 55.95 the left foot is at 56.05 and the right at 55.85, so the rim's edge lies
        // between them and just the left ray meets it.
        float leftGround;  // world height under the left foot
    } cases[] = {
        {"on the table", 10.0f, 0.0f},
        {"the left foot over the rim, 0.5 high: beyond the 0.3 a foot reaches, so the pose stays", 55.95f, 0.5f},
    };
    for (const auto& c : cases) {
        RigIkTestCharacter rig;
        rig.input.m_HybridMatrix.wa = cVector(c.x, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(rig.Tick()) << c.name;
        // Finding a floor and stepping onto it are separate: over the rim the left foot still
        // reports the floor and its 0.5 height, though its ankle keeps the pose's 0.1.
        for (const FootPlacement::Output& out : rig.ik.m_FootPlacementOut) {
            EXPECT_TRUE(out.m_FloorFound) << c.name;
        }
        EXPECT_NEAR(rig.ik.m_FootPlacementOut[0].m_ActualGroundHeightWS, c.leftGround, 1e-5f) << c.name;
        EXPECT_NEAR(rig.ik.m_FootPlacementOut[1].m_ActualGroundHeightWS, 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(rig.view.bones[kRigIkLtAnkle].wa.y, 0.1f, 1e-3f) << c.name;
        EXPECT_NEAR(rig.view.bones[kRigIkRtAnkle].wa.y, 0.1f, 1e-3f) << c.name;
        for (const int bone : {8, 9}) {
            EXPECT_NEAR(rig.Distance(bone, bone - 1), rig.PoseDistance(bone, bone - 1), 1e-4f) << c.name;
        }
    }
}

}  // namespace
