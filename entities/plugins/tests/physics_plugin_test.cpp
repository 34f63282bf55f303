/*
 * Runs the physics plug-ins inside real hybrids and a real physics world, and checks how seed
 * values become bodies and how bodies and hybrids then move each other. Tests build a hybrid
 * through the fixture's Make, whose callback edits the seed before the plug-in is set up, then
 * drive it with hybrid updates and, where contacts, casts or integration matter, with explicit
 * world steps. A derived fixture adds collision assets, which can arrive after the hybrid that
 * waits for them and be unloaded before it. The fixture's hybrids have to be gone before the
 * physics manager is, since their bodies are in its world.
 */
#include "entities/plugins/physics/plugin_physics.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/navigation_services.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/physics/plugin_collision_mesh.h"
#include "entities/plugins/physics/plugin_physics_fake.h"
#include "entities/plugins/tests/board_mesh_dice.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/clocks/dispatcher.h"
#include "physics/collision/collision_archive_reader.h"
#include "physics/dynamics/contact_callbacks.h"
#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/physics_manager.h"
#include "physics/dynamics/tests/dice_scene.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/level_format.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/collision_writer.h"
#include "tools/formats/entity_writer.h"

namespace {

// Carries only the physics plug-in, so the single seed that Create hands to its callback is the
// physics seed.
class cHybridTestPhysical final : public Hybrid {
public:
    PluginPhysics mPhysics;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridTestFakePhysical final : public Hybrid {
public:
    PluginPhysicsFake mFake;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridTestWorldMesh final : public Hybrid {
public:
    PluginCollisionMesh mMesh;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each table pairs a member's offset with its plug-in's enum and is closed by End. Class, table
// and HybridInfo go together: a member without an entry is not listed as a plug-in of the hybrid.
HybridPluginOffset gPhysicalOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestPhysical, mPhysics), PluginPhysics::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gFakeOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestFakePhysical, mFake), PluginPhysicsFake::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gWorldMeshOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestWorldMesh, mMesh), PluginCollisionMesh::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// Shared by the three infos below, none of which has attributes of its own.
HybridAttributeTable gNoAttributes(nullptr);
HybridInfo gPhysicalInfo("HybridTestPhysical", &ConstructHybrid<cHybridTestPhysical>, gPhysicalOffsets,
                         &cHybridTestPhysical::mBaseID, sizeof(cHybridTestPhysical), sizeof(HybridSeed), &gNoAttributes,
                         nullptr);
HybridInfo gFakeInfo("HybridTestFakePhysical", &ConstructHybrid<cHybridTestFakePhysical>, gFakeOffsets,
                     &cHybridTestFakePhysical::mBaseID, sizeof(cHybridTestFakePhysical), sizeof(HybridSeed),
                     &gNoAttributes, nullptr);
HybridInfo gWorldMeshInfo("HybridTestWorldMesh", &ConstructHybrid<cHybridTestWorldMesh>, gWorldMeshOffsets,
                          &cHybridTestWorldMesh::mBaseID, sizeof(cHybridTestWorldMesh), sizeof(HybridSeed),
                          &gNoAttributes, nullptr);

// An unchecked downcast. It holds only for seeds of PluginPhysics, which is the case for
// HybridTestPhysical because that class has no other plug-in.
PluginSeedPhysics& Physics(HybridPluginSeed& seed) {
    return static_cast<PluginSeedPhysics&>(seed);
}

// Compares x, y and z only. Tests that care about w check it on their own.
void ExpectNear(const cVector& actual, const cVector& expected, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Gives the same answer for every cell, so one flag makes the whole world count as loaded or
// unloaded.
class NavigationCells final : public iNavigationServices {
public:
    void ProcessNavLockedEntities() override {}
    [[nodiscard]] bool IsCellLoaded(std::uint32_t) const override { return loaded; }
    bool loaded = true;
};

class PhysicsPluginTest : public PluginFixture {
protected:
    // The default resource allocator is saved before the manager is created and opened, so
    // TearDown can put back whatever was in place before this test.
    void SetUp() override {
        PluginFixture::SetUp();
        mPrevious = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        mManager = std::make_unique<ZTPhysicsManager>();
        mManager->Open(1500.0f);
        gVoskAssetManager.Assets().Clear();
    }
    // The order matters. The level is detached first, since a test may have set one; the base
    // fixture then destroys the hybrids while the world holding their bodies still exists; the
    // assets and the manager follow, and the old allocator comes back only when the manager is
    // gone.
    void TearDown() override {
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
        PluginFixture::TearDown();
        gVoskAssetManager.Assets().Clear();
        mManager.reset();
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(mPrevious);
    }

    // The edit callback sees the seed with its defaults filled in and changes it before the
    // plug-in is initialised. The reference returned points into the hybrid and ends with it.
    PluginPhysics& Make(const std::function<void(PluginSeedPhysics&)>& edit = {},
                        const cVector& position = cVector(0.0f, 0.0f, 0.0f, 1.0f)) {
        auto* hybrid = static_cast<cHybridTestPhysical*>(Create(
            "HybridTestPhysical", "body",
            [&](HybridPluginSeed& seed) {
                if (edit) {
                    edit(Physics(seed));
                }
            },
            position));
        EXPECT_NE(hybrid, nullptr);
        return hybrid->mPhysics;
    }
    ZTPWorld& World() { return *mManager->GetWorld(); }
    // An entity without a body may have no part at all, so null counts as not in the world.
    bool InWorld(ZTEntity& entity) {
        const zt::physics::Part* part = entity.GetPart();
        return part != nullptr && World().ContainsPart(*part);
    }
    // Runs the hybrids' update and with it the exchange of poses between hybrid and body. Tests
    // that need the simulation itself to advance call a step on the manager or the world.
    static void Tick() { (void)gHybridManager.SimUpdate(cTime(0)); }

    zt::IResourceAllocator* mPrevious = nullptr;
    std::unique_ptr<ZTPhysicsManager> mManager;
};

TEST_F(PhysicsPluginTest, SeedDefaultsAndPhysicTypePresets) {
    // The checks run inside the callback because that is the moment when the seed holds its
    // untouched defaults.
    Make([](PluginSeedPhysics& seed) {
        EXPECT_EQ(seed.mPrimitiveType, PrimitiveType::CAPSULE);
        EXPECT_EQ(seed.mPhysicType, 0u);
        ExpectNear(seed.mSize, cVector(1.0f, 1.65f, 1.0f), "size");
        EXPECT_EQ(seed.mCollisionMesh.m_Data[0], 0u);
        EXPECT_EQ(seed.mMass, 10.0f);
        EXPECT_EQ(seed.mFriction, 0.5f);
        EXPECT_EQ(seed.mRestitution, 0.5f);
        EXPECT_EQ(seed.mStiction, 0.5f);
        EXPECT_EQ(seed.mLinearDamping, 0.0f);
        EXPECT_EQ(seed.mAngularDamping, 0.05f);
        EXPECT_EQ(seed.mWorldCollisionGroup, 2u);
        EXPECT_EQ(seed.mOriginAtBase, 1u);
        EXPECT_EQ(seed.mForceUpright, 1u);
        EXPECT_EQ(seed.mAntiGravity, 0u);
        EXPECT_EQ(seed.mStatic, 0u);
    });
    // Every case starts from the same seed values, 7, 0.3, 0.9, 1 and 5, none of which appears in
    // a preset row. The results thus show whether the seed or the preset supplied them. A preset
    // replaces all of them together, the collision group included.
    const struct {
        std::uint32_t physicType;
        float mass;
        float friction;
        float restitution;
        std::uint32_t dontCollide;
        std::uint32_t group;
        bool isStatic;
    } cases[] = {
        {0, 7.0f, 0.3f, 0.9f, 1, 5, false},     // not set: the seed's own
        {6, 7.0f, 0.3f, 0.9f, 1, 5, false},     // no row
        {26, 7.0f, 0.3f, 0.9f, 1, 5, false},    // the total, no type
        {999, 7.0f, 0.3f, 0.9f, 1, 5, false},   // unknown
        {11, 200.0f, 0.5f, 0.4f, 6, 0, false},  // whatever the seed said
        {4, 1.0f, 0.5f, 0.4f, 6, 0, true},     {8, 1.0f, 0.5f, 0.4f, 2, 0, false}, {19, 1.0f, 0.5f, 0.4f, 6, 0, true},
    };
    for (const auto& c : cases) {
        PluginPhysics& physics = Make([&](PluginSeedPhysics& seed) {
            seed.mPhysicType = c.physicType;
            seed.mMass = 7.0f;
            seed.mFriction = 0.3f;
            seed.mRestitution = 0.9f;
            seed.mDontCollideId = 1;
            seed.mWorldCollisionGroup = 5;
        });
        const std::string what = "type " + std::to_string(c.physicType);
        EXPECT_FLOAT_EQ(physics.GetMass(), c.mass) << what;
        EXPECT_EQ(physics.GetAttributes().m_Friction, c.friction) << what;
        EXPECT_EQ(physics.GetAttributes().m_Restitution, c.restitution) << what;
        EXPECT_EQ(physics.GetAttributes().m_DontCollide, c.dontCollide) << what;
        // The group sits from bit 16 and the don't-collide id from bit 8. The seed's own 5 and 1
        // give 0x50100; type 11 with group 0 and id 6 gives 0x600.
        EXPECT_EQ(physics.m_Entity.GetCollisionFilter(), (c.group << 16) | (c.dontCollide << 8)) << what;
        EXPECT_EQ(physics.GetStatic(), c.isStatic) << what;
    }
}

TEST_F(PhysicsPluginTest, ShapesSizesAndTheirBounds) {
    Host::ReportCapture capture;
    // The resting offset is half the height when the origin is at the base: 1.65 / 2 = 0.825 for
    // the default capsule, 2 / 2 = 1 for the box. In the first row the size asks for a height of
    // 1, but a capsule of radius 1 cannot be lower than its two caps, so its box is 2 high.
    const struct {
        const char* what;
        std::uint32_t type;
        cVector size;
        bool originAtBase;
        cVector localBox;  // zero: no body
        cVector worldBox;
        float restingOffset;
    } cases[] = {
        {"capsule radius 1 length 2", PrimitiveType::CAPSULE, cVector(2, 1, 2), false, cVector(2, 2, 2),
         cVector(2, 2, 2), 0.0f},
        {"default capsule at its base", PrimitiveType::CAPSULE, cVector(1, 1.65f, 1), true, cVector(1, 1.65f, 1),
         cVector(1, 1.65f, 1), 0.825f},
        {"sphere of the least side", PrimitiveType::SPHERE, cVector(1, 3, 2), false, cVector(1, 1, 1), cVector(1, 1, 1),
         0.0f},
        {"horizontal capsule along z", PrimitiveType::HORIZONTAL_CAPSULE, cVector(1, 2, 4), false, cVector(1, 1, 4),
         cVector(1, 1, 4), 0.0f},
        // Boxes take a fixed quarter turn about y.
        {"box", PrimitiveType::BOX, cVector(1, 2, 3), true, cVector(1, 2, 3), cVector(3, 2, 1), 1.0f},
        {"mesh without an id is a box", PrimitiveType::MESH, cVector(1, 2, 3), false, cVector(1, 2, 3),
         cVector(3, 2, 1), 0.0f},
        {"sizes at or below 0.001 are raised", PrimitiveType::BOX, cVector(0, -5, 0.001f), false,
         cVector(0.001f, 0.001f, 0.001f), cVector(0.001f, 0.001f, 0.001f), 0.0f},
        {"off", PrimitiveType::OFF, cVector(1, 1, 1), false, cVector(0, 0, 0), cVector(0, 0, 0), 0.0f},
        {"unknown shape", 7, cVector(1, 1, 1), false, cVector(0, 0, 0), cVector(0, 0, 0), 0.0f},
        {"far unknown shape", 0xFFFFFFFFu, cVector(1, 1, 1), false, cVector(0, 0, 0), cVector(0, 0, 0), 0.0f},
    };
    for (const auto& c : cases) {
        PluginPhysics& physics = Make(
            [&](PluginSeedPhysics& seed) {
                seed.mPrimitiveType = c.type;
                seed.mSize = c.size;
                seed.mOriginAtBase = c.originAtBase ? 1 : 0;
                seed.mForceUpright = 0;
            },
            cVector(3.0f, 4.0f, 5.0f, 1.0f));
        // The table marks a shape that gets no body with a zero local box.
        const bool body = c.localBox.x != 0.0f;
        EXPECT_EQ(physics.HasBody(), body) << c.what;
        EXPECT_EQ(InWorld(physics.m_Entity), body) << c.what;
        ExpectNear(physics.GetObjectLocalAABB(), c.localBox, c.what);
        // The turn falls about 0.00005 short of a true quarter, so a box 3 deep comes out about
        // 0.00014 wider than 1 on the other axis. That is over the default tolerance of 0.0001,
        // hence the wider one.
        ExpectNear(physics.GetObjectAABB(), c.worldBox, c.what, 1e-3f);  // the turn is 1.57075
        ExpectNear(physics.m_RestingOffsetToCentre, cVector(0.0f, c.restingOffset, 0.0f), c.what);
        if (body) {
            cVector centre;
            physics.GetObjectAABBCentreWS(centre);
            ExpectNear(centre, cVector(3.0f, 4.0f + c.restingOffset, 5.0f), c.what);
            Tick();  // the hybrid sits the resting offset below the body's centre
            ExpectNear(physics.mpHybrid->mPosition.wa, cVector(3.0f, 4.0f, 5.0f), c.what);
        }
    }
    // The report is checked once for the whole table: an unknown shape is not fatal, it leaves the
    // plug-in without a body and names the type.
    EXPECT_NE(capture.Text().find("unknown primitive type 7"), std::string::npos) << capture.Text();

    PluginPhysics& light = Make([](PluginSeedPhysics& seed) { seed.mMass = 0.0f; });
    EXPECT_FLOAT_EQ(light.GetMass(), 0.01f);  // masses at or below 0.01 are raised
    // A NaN compares false with everything, so a plain test for at or below 0.01 would let it
    // through. The lower bound has to catch it as well.
    PluginPhysics& nan = Make([](PluginSeedPhysics& seed) { seed.mMass = std::nanf(""); });
    EXPECT_FLOAT_EQ(nan.GetMass(), 0.01f);
}

TEST_F(PhysicsPluginTest, BodiesJoinAndLeaveTheWorldAsTheHybridTurnsOnAndOff) {
    PluginPhysics& physics = Make();
    Hybrid* hybrid = physics.mpHybrid;
    EXPECT_TRUE(physics.m_BodyAdded);
    EXPECT_TRUE(InWorld(physics.m_Entity));
    hybrid->TurnedOff();
    EXPECT_FALSE(physics.m_BodyAdded);
    EXPECT_FALSE(InWorld(physics.m_Entity));
    // Turning off twice must be harmless: the body has already left the world and must not be
    // removed again.
    hybrid->TurnedOff();
    EXPECT_FALSE(InWorld(physics.m_Entity));
    // Cleared by hand so that the check below proves TurnedOn sets it again.
    physics.m_FirstFrame = false;
    hybrid->TurnedOn();
    EXPECT_TRUE(physics.m_BodyAdded);
    EXPECT_TRUE(physics.m_FirstFrame);
    EXPECT_TRUE(InWorld(physics.m_Entity));
    // DeInit goes further than turning off: the body itself is gone and the listener is no longer
    // initialised.
    physics.DeInit();
    EXPECT_FALSE(physics.HasBody());
    EXPECT_FALSE(InWorld(physics.m_Entity));
    EXPECT_FALSE(physics.m_PhysicsZTListener.IsInitialized());
}

TEST_F(PhysicsPluginTest, ThePoseReachesTheHybridAndAnOutsideMoveTeleportsTheBody) {
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) { seed.mPrimitiveType = PrimitiveType::BOX; });
    Hybrid* hybrid = physics.mpHybrid;
    // The default box is 1.65 high with its origin at the base, so the hybrid sits 0.825 below the
    // body's centre: a body at 2.825 puts the hybrid at 2.
    physics.SetPosition(cVector(1.0f, 2.825f, 0.0f));
    Tick();
    ExpectNear(hybrid->mPosition.wa, cVector(1.0f, 2.0f, 0.0f), "pose copied");
    EXPECT_EQ(hybrid->mPosition.wa.w, 1.0f);

    physics.SetLinearVelocity(cVector(1.0f, 0.0f, 0.0f));
    physics.SetAngularVelocity(cVector(0.0f, 2.0f, 0.0f));
    // The plug-in takes a hybrid that is no longer where it last put it as moved from outside. The
    // body is then brought to the hybrid, here to x = 1.5 with the 0.825 added back to y, rather
    // than the hybrid being pulled back to the body.
    hybrid->mPosition.wa.x += 0.5f;  // someone else moves the hybrid
    Tick();
    cVector p;
    physics.GetObjectPosition(p);
    ExpectNear(p, cVector(1.5f, 2.825f, 0.0f), "body follows");
    cVector v;
    physics.GetLinearVelocity(v);
    EXPECT_EQ(v.SquaredLength(), 0.0f);
    physics.GetAngularVelocity(v);
    EXPECT_EQ(v.y, 2.0f);  // position-only teleports keep the spin

    // With this flag off the pose is not copied out, so the hybrid keeps its place although the
    // body is now at 9.
    physics.m_UpdateWorldMatrix = false;
    physics.SetPosition(cVector(9.0f, 9.825f, 9.0f));
    physics.UpdateWorldMatrixFromPhysics();
    ExpectNear(hybrid->mPosition.wa, cVector(1.5f, 2.0f, 0.0f), "left to the caller");
}

TEST_F(PhysicsPluginTest, FreezingFollowsSleepCellsSpellEffectsAndSetStatic) {
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) { seed.mPrimitiveType = PrimitiveType::BOX; });
    Hybrid* hybrid = physics.mpHybrid;
    // The state word holds other bits besides the activity state, so it is masked before each
    // comparison.
    const auto state = [&] { return physics.m_Entity.GetBody()->mState & zt::physics::STATE_FILTER; };

    hybrid->SetState(HybridState::kAsleep, true);
    Tick();
    EXPECT_EQ(state(), zt::physics::FROZEN_BODY);
    EXPECT_TRUE(physics.m_Sleeping);
    hybrid->SetState(HybridState::kAsleep, false);
    Tick();
    EXPECT_EQ(state(), zt::physics::ACTIVE_BODY);
    EXPECT_FALSE(physics.m_Sleeping);

    // Static because the visibility module keeps the pointer after this test's body has ended,
    // until TearDown sets it to null.
    alignas(16) static Visibility::Level level{};  // a level without cells
    Visibility::VisibilityModule::msSingleton.SetLevel(&level);
    NavigationCells cells;
    ScopedService<iNavigationServices> navigation{&cells};
    cells.loaded = false;
    hybrid->mPosition.wa = cVector(4.0f, 0.0f, 0.0f, 1.0f);
    Tick();
    EXPECT_EQ(state(), zt::physics::FROZEN_BODY);  // waits where the entity is until its cell loads
    EXPECT_FALSE(physics.m_InValidVizCell);
    EXPECT_EQ(physics.m_LastCellId, Visibility::kNoCell);
    cVector p;
    physics.GetObjectPosition(p);
    EXPECT_EQ(p.x, 4.0f);
    cells.loaded = true;
    Tick();
    EXPECT_EQ(state(), zt::physics::ACTIVE_BODY);
    EXPECT_TRUE(physics.m_InValidVizCell);

    cells.loaded = false;
    // A running spell effect keeps the body active for three seconds even though its cell is not
    // loaded.
    physics.SpellEffectInProgress();
    const float previousRate = KRELL::Clocks::Dispatcher::GetSimRate();
    KRELL::Clocks::Dispatcher::SetSimRate(0.05f);
    // Read back rather than assumed, since the number of ticks is derived from the rate in force.
    // At 0.05 the effect lasts 3 / 0.05 = 60 ticks, of which the loop checks the first 59.
    const float rate = KRELL::Clocks::Dispatcher::GetSimRate();
    ASSERT_GT(rate, 0.0f);
    const int ticks = static_cast<int>(3.0f / rate);
    for (int i = 0; i < ticks - 1; ++i) {
        Tick();
        ASSERT_EQ(state(), zt::physics::ACTIVE_BODY) << i;
    }
    // Repeated subtraction of the step need not reach zero on exactly the computed tick, so up to
    // three more are allowed. The tick that ends the effect still leaves the body active; the next
    // one freezes it.
    for (int i = 0; i < 3 && physics.m_SpellEffectActive > 0.0f; ++i) {  // rounding of the steps
        Tick();
    }
    EXPECT_EQ(physics.m_SpellEffectActive, 0.0f);
    EXPECT_EQ(state(), zt::physics::ACTIVE_BODY);
    Tick();
    EXPECT_EQ(state(), zt::physics::FROZEN_BODY);
    // The rate belongs to the whole program, so it is put back for the tests that follow.
    KRELL::Clocks::Dispatcher::SetSimRate(previousRate);

    cells.loaded = true;
    Tick();
    physics.SetLinearVelocity(cVector(5.0f, 0.0f, 0.0f));
    // Moves the body away from its hybrid, which is still at x = 4, with no tick in between to
    // reconcile them. Going static must settle this in the hybrid's favour and drop the velocity.
    physics.SetPosition(cVector(7.0f, 0.825f, 0.0f));
    physics.SetStatic(true);  // snaps to the entity first
    physics.GetObjectPosition(p);
    ExpectNear(p, cVector(4.0f, 0.825f, 0.0f), "snapped");
    cVector v;
    physics.GetLinearVelocity(v);
    EXPECT_EQ(v.SquaredLength(), 0.0f);
    EXPECT_TRUE(physics.GetStatic());
    physics.SetStatic(false);
    EXPECT_FALSE(physics.GetStatic());
}

// What behaviours below the physics plug-in reach of it through the behaviour services.
TEST_F(PhysicsPluginTest, TheBehaviourServicesSetStaticAndTeleportThenDeactivate) {
    iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get();
    ASSERT_NE(behaviour, nullptr);
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) { seed.mPrimitiveType = PrimitiveType::BOX; });
    Tick();
    behaviour->SetStatic(&physics, true);
    EXPECT_TRUE(physics.GetStatic());
    behaviour->SetStatic(&physics, false);
    EXPECT_FALSE(physics.GetStatic());
    behaviour->SetStatic(nullptr, true);  // no plug-in: nothing

    for (const bool withCut : {false, true}) {
        physics.SetStatic(false);
        (void)physics.Activate();
        ASSERT_EQ((physics.m_Entity.GetBody()->mState & zt::physics::STATE_FILTER), zt::physics::ACTIVE_BODY)
            << withCut;
        cMatrix target;
        target.BuildRotateY(1.0f);
        // The x changes sign between the rounds, so the second cannot pass on the position left by
        // the first. The matrix is the hybrid's placement; the body's centre is expected 0.825
        // above it.
        target.wa = cVector(withCut ? 3.0f : -3.0f, 0.0f, 2.0f, 1.0f);
        behaviour->TeleportAndDeactivate(&physics, target, withCut);
        cVector p;
        physics.GetObjectPosition(p);
        ExpectNear(p, cVector(target.wa.x, 0.825f, 2.0f), withCut ? "cut" : "interpolated");
        cMatrix placed;
        physics.GetTransform(placed);
        EXPECT_NEAR(placed.xa.z, target.xa.z, 1e-5f) << "turned with the position";
        EXPECT_EQ((physics.m_Entity.GetBody()->mState & zt::physics::STATE_FILTER), zt::physics::FROZEN_BODY)
            << withCut;
    }
    behaviour->TeleportAndDeactivate(nullptr, cMatrix(), true);
}

// The third argument lands from bit 12: group 4, id 1 and third value 2 make 0x40000 + 0x100 +
// 0x2000 = 0x42100. It is written only along with a change of group or id, so passing 9 on its own
// changes nothing.
TEST_F(PhysicsPluginTest, CollisionFilterChangesOnlyWithGroupOrDontCollide) {
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) { seed.mDontCollideId = 3; });
    EXPECT_EQ(physics.m_Entity.GetCollisionFilter(), 0x20300u);
    physics.SetWorldCollisionFilter(2, 3, 9);  // same group and id: nothing, whatever the third says
    EXPECT_EQ(physics.m_Entity.GetCollisionFilter(), 0x20300u);
    physics.SetWorldCollisionFilter(4, 1, 2);
    EXPECT_EQ(physics.m_Entity.GetCollisionFilter(), 0x42100u);
    EXPECT_EQ(physics.GetAttributes().m_WorldCollisionGroup, 4u);
    EXPECT_EQ(physics.GetAttributes().m_DontCollide, 1u);
}

TEST_F(PhysicsPluginTest, ImpulsesAndVelocityChangers) {
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::BOX;
        seed.mMass = 2.0f;
        seed.mForceUpright = 0;
    });
    cVector v;
    // The bound applies to the impulse, mass times change of velocity. In the first row that is 2
    // * 10 = 20, cut to 5, which changes the velocity by 5 / 2 = 2.5, from 1 to 3.5. The second
    // row needs only 2 and arrives in full. The horizontal form leaves y alone whatever the target
    // says.
    const struct {
        const char* what;
        cVector start;
        cVector target;
        float maximumForce;
        bool horizontal;
        cVector expected;
    } cases[] = {
        {"impulse 20 scaled to 5", cVector(1, 0, 0), cVector(11, 0, 0), 5.0f, false, cVector(3.5f, 0, 0)},
        {"within the bound", cVector(1, 0, 0), cVector(2, 0, 0), 5.0f, false, cVector(2, 0, 0)},
        {"no force", cVector(1, 2, 3), cVector(5, 5, 5), 0.0f, false, cVector(1, 2, 3)},
        {"vertical kept", cVector(0, -4, 0), cVector(1, 7, 1), 100.0f, true, cVector(1, -4, 1)},
    };
    for (const auto& c : cases) {
        physics.SetLinearVelocity(c.start);
        if (c.horizontal) {
            physics.ModifyHorizontalVelocityTo(c.target, c.maximumForce);
        } else {
            physics.ModifyVelocityTo(c.target, c.maximumForce);
        }
        physics.GetLinearVelocity(v);
        ExpectNear(v, c.expected, c.what);
    }
    physics.SetLinearVelocity(cVector(0, 0, 0));
    physics.ApplyImpulse(cVector(0.0f, 4.0f, 0.0f));
    physics.GetLinearVelocity(v);
    ExpectNear(v, cVector(0.0f, 2.0f, 0.0f), "impulse over mass");

    cVector inertia;
    physics.GetInertia(inertia);  // box 1 x 1.65 x 1 of mass 2
    // About y a box has mass / 12 * (x² + z²), here 2 / 12 * 2 = 0.333, so the torque impulse of 1
    // below gives a spin of about 3.
    EXPECT_NEAR(inertia.y, 2.0f / 12.0f * 2.0f, 1e-5f);
    physics.SetAngularVelocity(cVector(0, 0, 0));
    physics.ApplyTorqueImpulse(cVector(0.0f, 1.0f, 0.0f));
    physics.GetAngularVelocity(v);
    EXPECT_NEAR(v.y, 1.0f / inertia.y, 1e-3f);

    physics.SetStatic(true);  // a static body takes no impulse; its angular velocity is set directly
    physics.ApplyImpulse(cVector(9.0f, 0.0f, 0.0f));
    physics.GetLinearVelocity(v);
    EXPECT_EQ(v.x, 0.0f);
    // On the static body the limit of 0.5 does not apply and the full 3 is stored. Once the body
    // is out of the world the same call does nothing, and reads give zero.
    physics.ModifyAngularVelocityTo(cVector(0.0f, 3.0f, 0.0f), 0.5f);
    physics.GetAngularVelocity(v);
    EXPECT_EQ(v.y, 3.0f);
    physics.TurnOff();  // out of the world the body is gone: nothing to read or move
    physics.ModifyAngularVelocityTo(cVector(0.0f, 4.0f, 0.0f), 0.5f);
    physics.GetAngularVelocity(v);
    EXPECT_EQ(v.SquaredLength(), 0.0f);
}

// The changer works with an impulse of its own rather than simply writing the target spin, so the
// result depends on inertia. The two bodies show both ends: one so heavy that its spin is stopped
// first, and one with inertia 1, where impulse and change of spin are the same number.
TEST_F(PhysicsPluginTest, AngularChangerStopsAxesOfHugeInertiaAndClampsEachComponent) {
    // A box 1 x 1 x 1 of mass 24000: principal inertia 4000 on every axis but character inertia on x, z.
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::BOX;
        seed.mSize = cVector(1.0f, 1.0f, 1.0f, 0.0f);
        seed.mMass = 24000.0f;
        seed.mForceUpright = 0;
    });
    cVector inertia;
    physics.GetInertia(inertia);
    ASSERT_NEAR(inertia.y, 4000.0f, 0.5f);
    physics.SetAngularVelocity(cVector(0.0f, 5.0f, 0.0f));
    // The outcome is not the target of 2: the old spin of 5 is removed and the impulse of 2
    // divided by an inertia of 4000 leaves 0.0005.
    physics.ModifyAngularVelocityTo(cVector(0.0f, 2.0f, 0.0f), 1000.0f);
    cVector w;
    physics.GetAngularVelocity(w);
    // The spin is stopped first; the impulse 2 is not scaled by the inertia, then turned by it.
    EXPECT_NEAR(w.y, 2.0f / inertia.y, 1e-6f);

    PluginPhysics& light = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::BOX;
        seed.mSize = cVector(1.0f, 1.0f, 1.0f, 0.0f);
        seed.mMass = 6.0f;  // inertia 1 on every axis
        seed.mForceUpright = 0;
    });
    light.SetAngularVelocity(cVector(0.0f, 0.0f, 0.0f));
    // Each axis is limited on its own: 3 is cut to 0.5, while -0.2 is within the bound and stays
    // whole. Scaling the vector as a unit would have shrunk y to about -0.033.
    light.ModifyAngularVelocityTo(cVector(3.0f, -0.2f, 0.0f), 0.5f);
    light.GetAngularVelocity(w);
    ExpectNear(w, cVector(0.5f, -0.2f, 0.0f), "clamped per component");
}

// A cap set on a live body holds from its next step; a body without one keeps its spin.
TEST_F(PhysicsPluginTest, ASpinCapHoldsTheLiveBodyFromItsNextStep) {
    // A cube has the same inertia about every axis, so the spin does not wander during the step,
    // and with no damping the uncapped body has to keep its speed exactly.
    const auto box = [](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::BOX;
        seed.mSize = cVector(1.0f, 1.0f, 1.0f, 0.0f);
        seed.mAngularDamping = 0.0f;
        seed.mForceUpright = 0;
    };
    PluginPhysics& capped = Make(box, cVector(0.0f, 0.0f, 0.0f, 1.0f));
    PluginPhysics& free = Make(box, cVector(10.0f, 0.0f, 0.0f, 1.0f));
    capped.SetMaxAngularSpeed(30.0f);
    for (PluginPhysics* physics : {&capped, &free}) {
        // The speed is the length of (0, 60, 80), which is 100. A cap of 30 scales it by 0.3 to
        // (0, 18, 24), so the axis of the spin stays the same.
        physics->SetAngularVelocity(cVector(0.0f, 60.0f, 80.0f));
    }
    mManager->Step();
    cVector w;
    capped.GetAngularVelocity(w);
    ExpectNear(w, cVector(0.0f, 18.0f, 24.0f), "capped along its axis");
    free.GetAngularVelocity(w);
    ExpectNear(w, cVector(0.0f, 60.0f, 80.0f), "uncapped");
}

TEST_F(PhysicsPluginTest, CentreOfMassOrientationAndQueriesWithoutABody) {
    PluginPhysics& die = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::BOX;
        seed.mSize = cVector(1.0f, 1.0f, 1.0f, 0.0f);
        seed.mOriginAtBase = 0;
        seed.mForceUpright = 0;
    });
    cMatrix before;
    die.GetTransform(before);
    // Only the body's centre moves. The offset is in the part's own frame, so the expected place
    // is found along before.xa and not along world x, since a box is placed with a quarter turn
    // about y.
    die.SetCentreOfMass(cVector(0.25f, 0.0f, 0.0f));
    cMatrix after;
    die.GetTransform(after);
    ExpectNear(after.wa, before.wa, "the part keeps its pose");
    const zt::physics::Vector3 centre = die.m_Entity.GetBody()->mCom;
    ExpectNear(cVector(centre.x, centre.y, centre.z), before.wa + before.xa * 0.25f, "the body moved along x");
    // The hybrid is turned at once; no tick is needed before its matrix can be read.
    die.ChangeOrientationTo(cVector(0.0f, 1.5707963f, 0.0f));
    ExpectNear(die.mpHybrid->mPosition.za, cVector(1.0f, 0.0f, 0.0f), "turned a quarter about y");

    // A plug-in without a body still has to answer its queries: the box comes back empty at the
    // origin, the mass is 1 and the velocity zero, while GetTransform leaves the caller's matrix
    // as it was. Outputs are filled beforehand to tell a written zero from an untouched value.
    PluginPhysics& none = Make([](PluginSeedPhysics& seed) { seed.mPrimitiveType = PrimitiveType::OFF; });
    cVector min(5, 5, 5, 5);
    cVector max(5, 5, 5, 5);
    none.GetObjectWorldAABB(min, max);
    EXPECT_EQ(min.w, 1.0f);
    ExpectNear(min, cVector(0, 0, 0), "min");
    ExpectNear(max, cVector(0, 0, 0), "max");
    EXPECT_EQ(none.GetMass(), 1.0f);
    cVector v(7, 7, 7);
    none.GetLinearVelocity(v);
    EXPECT_EQ(v.SquaredLength(), 0.0f);
    cMatrix untouched;
    untouched.BuildScale(3.0f);
    none.GetTransform(untouched);
    EXPECT_EQ(untouched.xa.x, 3.0f);
    iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get();
    ASSERT_NE(behaviour, nullptr);
    // The service reports the missing body by returning false, where the plug-in's own query fills
    // in an empty box.
    EXPECT_FALSE(behaviour->GetObjectWorldAABB(&none, min, max));
    ASSERT_TRUE(behaviour->GetObjectWorldAABB(&die, min, max));
    EXPECT_NEAR(max.y - min.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsPluginTest, LevelDataSeedsAreClampedOrGetNoBody) {
    Host::ReportCapture capture;
    // The same limits must hold when values come through the loader. The second row has an unknown
    // physic type, so the seed's mass counts and -3 is raised to 0.01. In the third, type 11
    // supplies 200 and the tiny mass in the data does not matter.
    const struct {
        const char* source;
        bool body;
        cVector localBox;
        float mass;
    } cases[] = {
        {"entity a\nclass HybridTestPhysical\nplugin PluginPhysics 0\nattr PrimitiveType u32 42\n", false,
         cVector(0, 0, 0), 1.0f},
        {"entity b\nclass HybridTestPhysical\nplugin PluginPhysics 0\nattr PrimitiveType u32 0\n"
         "attr PhysicType u32 77\nattr Size vec 0 -1 0.0005 0\nattr Mass f32 -3\n",
         true, cVector(0.001f, 0.001f, 0.001f), 0.01f},
        {"entity c\nclass HybridTestPhysical\nplugin PluginPhysics 0\nattr PrimitiveType u32 2\n"
         "attr PhysicType u32 11\nattr Mass f32 0.005\n",
         true, cVector(1.0f, 1.0f, 1.0f), 200.0f},
    };
    // A deque keeps references to its earlier elements valid as more are added, and the level data
    // has to stay in place while the hybrids made from it exist.
    std::deque<std::vector<std::uint8_t>> assets;
    for (const auto& c : cases) {
        Tools::EntitySource source;
        std::string error;
        ASSERT_TRUE(Tools::ParseEntitySource(c.source, source, error)) << error;
        std::vector<std::uint8_t>& bytes = assets.emplace_back(Tools::WriteEntityAsset(source));
        ASSERT_EQ(HybridLoader_HybridCreate(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "level"), 1)
            << c.source;
        // Creation from level data leaves linking to a later pass, so this runs before the hybrid
        // is looked up by name.
        gHybridManager.LinkDeferredHybrids();
        auto* hybrid =
            static_cast<cHybridTestPhysical*>(gHybridManager.GetpHybridFromEntityName(source.name.c_str(), 0));
        ASSERT_NE(hybrid, nullptr) << c.source;
        const PluginPhysics& physics = hybrid->mPhysics;
        EXPECT_EQ(physics.HasBody(), c.body) << c.source;
        ExpectNear(physics.GetObjectLocalAABB(), c.localBox, c.source, 1e-6f);
        EXPECT_FLOAT_EQ(physics.GetMass(), c.mass) << c.source;
    }
    EXPECT_NE(capture.Text().find("unknown primitive type 42"), std::string::npos) << capture.Text();
    gHybridManager.DestroyAll();  // before the level data goes
}

// Writes each call to a log shared by several handlers, so a test can check the order between them
// as well as the calls. A rejecting handler clears m_AcceptCollision and otherwise behaves the
// same.
class Handler final : public IPhysicsHitHandler {
public:
    Handler(std::vector<std::string>& log, std::string name, bool reject = false)
        : mLog(log), mName(std::move(name)), mReject(reject) {}
    void AcceptPhysicsHit(cCollisionInfo& info) override {
        mLog.push_back("accept " + mName);
        if (mReject) {
            info.m_AcceptCollision = false;
        }
    }
    void HandlePhysicsHit(cCollisionInfo& info) override {
        mLog.push_back("handle " + mName + " " + std::to_string(info.m_FilterInfo.CollisionIdentifier()));
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
    bool mReject;
};

// An impact has two rounds: first the handlers are asked whether they accept, then, if none
// objected, they are told to react. Within a round the one registered last comes first, so b is
// called before a.
TEST_F(PhysicsPluginTest, HitHandlersAcceptRejectAndReact) {
    PluginPhysics& mine = Make();
    PluginPhysics& his = Make();
    std::vector<std::string> log;
    Handler a(log, "a");
    Handler b(log, "b");
    Handler veto(log, "veto", true);
    mine.RegisterPhysicsHitHandler(&a);
    mine.RegisterPhysicsHitHandler(&b);
    mine.RegisterPhysicsHitHandler(&a);  // kept once
    mine.RegisterPhysicsHitHandler(nullptr);
    const cVector p(0, 0, 0);

    // The identifier is the low part of the filter word: 0x30008 gives 8, which the handlers log
    // and the plug-in remembers.
    EXPECT_TRUE(mine.OnSceneryImpact(p, VectorYAxis, 0.0f, 0x30008, nullptr));
    EXPECT_EQ(mine.m_LastCollisionId, 8u);
    EXPECT_TRUE(mine.OnHybridImpact(his.mpHybrid, p, VectorYAxis, 0.0f, 0.0f, his.m_Entity.GetCollisionFilter()));
    // For a hit between hybrids the other side's handlers are asked too. One rejection among them
    // ends the impact before any handler reacts, and the call returns false.
    his.RegisterPhysicsHitHandler(&veto);  // the other side's handler rejects: no one handles
    EXPECT_FALSE(mine.OnHybridImpact(his.mpHybrid, p, VectorYAxis, 0.0f, 0.0f, his.m_Entity.GetCollisionFilter()));
    EXPECT_FALSE(mine.OnHybridImpact(mine.mpHybrid, p, VectorYAxis, 0, 0, 0));  // itself
    const std::vector<std::string> expected = {
        "accept b", "accept a", "handle b 8",  "handle a 8",  // scenery
        "accept b", "accept a", "handle b 0",  "handle a 0",  // his handlers are none
        "accept b", "accept a", "accept veto",                // rejected
    };
    EXPECT_EQ(log, expected);

    log.clear();
    Handler own(log, "own", true);
    // Registered after the veto, so it is asked first. Both names in the log show that a rejection
    // does not cut the accept round short.
    his.RegisterPhysicsHitHandler(&own);
    EXPECT_FALSE(his.OnSceneryImpact(p, VectorYAxis, 0.0f, 0x30001, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"accept own", "accept veto"}));

    // Static so that the callback can write to it without a capture.
    static Hybrid* separated[2];
    mine.m_OnThingSeparateCallback = [](Hybrid* own, Hybrid* other) {
        separated[0] = own;
        separated[1] = other;
    };
    mine.OnHybridSeparate(his.mpHybrid);
    EXPECT_EQ(separated[0], mine.mpHybrid);
    EXPECT_EQ(separated[1], his.mpHybrid);
}

// Feeds contacts to the dispatcher by hand, with no world behind them, to check the whole path
// from a pair of parts through their hybrids to the plug-in's handlers. Contacts are remembered
// between steps, which is how a new touch, a continuing one and a separation are told apart.
TEST_F(PhysicsPluginTest, TheContactDispatcherReachesThePlugInsHandlers) {
    PluginPhysics& mine = Make();
    PluginPhysics& his = Make();
    std::vector<std::string> log;
    Handler a(log, "a");
    mine.RegisterPhysicsHitHandler(&a);
    static Hybrid* separated = nullptr;
    mine.m_OnThingSeparateCallback = [](Hybrid*, Hybrid* other) { separated = other; };

    const zt::ResourceDescriptor d = ZTPContactCallbackDispatcher::GetResourceDescriptor(3, 4);
    std::vector<unsigned char> block(d.Size() + d.Alignment());
    ZTPContactCallbackDispatcher* dispatcher =
        ZTPContactCallbackDispatcher::Initialize(zt::Resource(block.data()), 3, 4);
    // The first assembly keeps a zero filter and serves both hybrids; the second is the scenery,
    // whose word 0x30007 yields the identifier 7 in the log.
    zt::physics::Assembly assemblies[2] = {};
    assemblies[1].m_groupID = 0x30007;
    zt::physics::Assembly* assemblyList[2] = {&assemblies[0], &assemblies[1]};
    // Maps world part index to assembly: parts 0 and 1 belong to the first, part 2 to the second.
    // The indices must agree with the m_worldIndex values set below.
    const std::uint32_t partToAssembly[3] = {0, 0, 1};
    dispatcher->SetFilterSource(partToAssembly, assemblyList);
    alignas(16) unsigned char partMemory[3][sizeof(zt::physics::Part)];
    zt::physics::Part* parts[3];
    Hybrid* owners[3] = {mine.mpHybrid, his.mpHybrid, nullptr};
    for (std::uint32_t i = 0; i < 3; ++i) {
        parts[i] = zt::physics::Part::Initialize(zt::Resource(partMemory[i]), nullptr, nullptr, nullptr, 0);
        parts[i]->m_worldIndex = i;
        // The user data links a part to its hybrid. Null marks scenery, which sends the contact
        // down the other path.
        parts[i]->m_userData = owners[i];
    }
    const zt::physics::Pair withHim{parts[0], parts[1], 0, 0};
    const zt::physics::Pair withScenery{parts[0], parts[2], 1, 0};
    const zt::physics::Vector3 up(0, 1, 0);
    const zt::physics::Vector3 at(0, 0, 0);
    std::uint32_t flags = 0;

    EXPECT_TRUE(dispatcher->ProcessContact(withHim, up, at, at, flags));
    EXPECT_TRUE(dispatcher->ProcessContact(withScenery, up, at, at, flags));
    dispatcher->EndOfStep();
    EXPECT_TRUE(dispatcher->ProcessContact(withHim, up, at, at, flags));  // still touching: nothing new
    dispatcher->EndOfStep();
    // His impact asks my handlers too; scenery brings its filter word's identifier.
    EXPECT_EQ(log, (std::vector<std::string>{"accept a", "handle a 0", "accept a", "accept a", "handle a 7"}));
    EXPECT_EQ(mine.m_LastCollisionId, 7u);
    EXPECT_EQ(separated, nullptr);
    // A separation is found by a step ending without the contact. The pair was seen in both
    // earlier steps, so only this third, empty step reports it.
    dispatcher->EndOfStep();
    EXPECT_EQ(separated, his.mpHybrid);
}

// Adds the loading and unloading of collision assets by name hash. The hybrids are destroyed in
// TearDown, while the asset bytes are a member of the fixture and go only after it.
class CollisionAssetTest : public PhysicsPluginTest {
protected:
    // Loads bytes as the collision asset of that name hash; the fixture keeps them past the hybrids.
    std::vector<std::uint8_t>& Load(const std::vector<std::uint8_t>& source, std::uint32_t hash) {
        std::vector<std::uint8_t>& bytes = mAssets.emplace_back(source);
        cVoskFileIdentifier id;
        id.SetFileName("test.ztc", hash, kCollisionAssetType);
        EXPECT_TRUE(gVoskAssetManager.AssetLoad(bytes.data(), static_cast<std::uint32_t>(bytes.size()), id));
        return bytes;
    }
    // Takes the same buffer and hash that Load was given, so pass the reference it returned and
    // not a copy of the source bytes.
    static void UnLoad(std::vector<std::uint8_t>& bytes, std::uint32_t hash) {
        cVoskFileIdentifier id;
        id.SetFileName("test.ztc", hash, kCollisionAssetType);
        gVoskAssetManager.AssetUnLoad(bytes.data(), static_cast<std::uint32_t>(bytes.size()), id);
    }
    // A block 20 across and 1 high, its top at y = 0.
    static Tools::CollisionMeshSource Mesh() {
        Tools::CollisionMeshSource mesh;
        std::string error;
        EXPECT_TRUE(Tools::ParseCollisionMeshText("box -10 -1 -10 10 0 10\n", mesh, error)) << error;
        return mesh;
    }

    // A list, because Load returns references to its elements and these must survive later loads.
    std::list<std::vector<std::uint8_t>> mAssets;
};

// A mesh seed with a non-zero id gets no body until an asset with that hash arrives. The asset
// then supplies both shape and filter, and unloading takes the body out of the world and resets
// the client's cell id.
TEST_F(CollisionAssetTest, APhysicsMeshBodyWaitsForItsAssetAndLeavesWithIt) {
    PluginPhysics& physics = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::MESH;
        seed.mCollisionMesh.m_Data[0] = 0x1234;
        seed.mOriginAtBase = 0;
    });
    EXPECT_FALSE(physics.HasBody());
    std::vector<std::uint8_t>& bytes = Load(Tools::WriteCollisionAsset(Mesh()), 0x1234);
    ASSERT_TRUE(physics.HasBody());
    EXPECT_TRUE(InWorld(physics.m_Entity));
    EXPECT_EQ(physics.m_Entity.m_vol.GetType(), zt::collision::Volume::kTypeAggregate);
    EXPECT_EQ(physics.m_Entity.GetCollisionFilter(), kMeshCollisionFilter);
    EXPECT_FALSE(physics.m_Entity.IsWorld());
    ExpectNear(physics.GetObjectLocalAABB(), cVector(20.0f, 1.0f, 20.0f), "mesh box");
    UnLoad(bytes, 0x1234);
    EXPECT_FALSE(InWorld(physics.m_Entity));
    EXPECT_FALSE(physics.m_BodyAdded);
    EXPECT_EQ(physics.mColMeshClient.m_CellId, 0xFFFFFFFFu);
    EXPECT_NE(physics.m_Entity.m_vol.GetType(), zt::collision::Volume::kTypeAggregate);  // not over freed bytes
}

TEST_F(CollisionAssetTest, PropsArraysAndBadAssets) {
    Host::ReportCapture capture;
    PluginPhysics& bare = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::MESH;
        seed.mCollisionMesh.m_Data[0] = 0x21;
    });
    Load(Tools::WriteCollisionAsset(Tools::CollisionPropsSource{}), 0x21);
    ASSERT_TRUE(bare.HasBody());
    // With no volumes there is nothing to take a size from, yet a body is still made, with a fixed
    // small box.
    ExpectNear(bare.GetObjectLocalAABB(), cVector(0.123f, 0.123f, 0.123f), "an empty array is a small box");

    Tools::CollisionPropsSource props;
    // The vector reaches from the middle to one end of the capsule's axis, so the height is 2 * (1
    // + 0.5) = 3 and the width twice the radius, 1.
    props.volumes.push_back({2, 0.5f, {0.0f, 1.0f, 0.0f}});
    PluginPhysics& prop = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::MESH;
        seed.mCollisionMesh.m_Data[0] = 0x22;
    });
    std::vector<std::uint8_t>& capsule = Load(Tools::WriteCollisionAsset(props), 0x22);
    ASSERT_TRUE(prop.HasBody());
    ExpectNear(prop.GetObjectLocalAABB(), cVector(1.0f, 3.0f, 1.0f), "capsule props");
    UnLoad(capsule, 0x22);
    EXPECT_FALSE(InWorld(prop.m_Entity));

    // The object memory named by the envelope overruns the asset: refused, the seed's box stays.
    std::vector<std::uint8_t> overrun = Tools::WriteCollisionAsset(Mesh());
    overrun[8] = 0x7F;
    PluginPhysics& refused = Make([](PluginSeedPhysics& seed) {
        seed.mPrimitiveType = PrimitiveType::MESH;
        seed.mCollisionMesh.m_Data[0] = 0x23;
    });
    (void)Load(overrun, 0x23);
    EXPECT_FALSE(refused.HasBody());
    EXPECT_NE(capture.Text().find("runs past the end"), std::string::npos) << capture.Text();
}

// A static prop from our text source: the helper places props a quarter turn about y, but a static body
// takes its hybrid's own frame, so the prop stands as written.
TEST_F(CollisionAssetTest, AStaticPropFromTextStandsAsWrittenAtItsHybrid) {
    Tools::CollisionPropsSource source;
    std::string error;
    ASSERT_TRUE(Tools::ParseCollisionPropsText("box 1 0 -3 1.2 2 3\n", source, error)) << error;
    PluginPhysics& prop = Make(
        [](PluginSeedPhysics& seed) {
            seed.mPrimitiveType = PrimitiveType::MESH;
            seed.mCollisionMesh.m_Data[0] = 0x24;
            seed.mStatic = 1;
        },
        cVector(10.0f, 0.0f, 0.0f, 1.0f));
    (void)Load(Tools::WriteCollisionAsset(source), 0x24);
    ASSERT_TRUE(prop.HasBody());
    // A cast walks the broad phase's grid, so it would miss a body that no step has placed there
    // yet.
    World().StepTwoStage();  // the grid places it
    const std::uint32_t filter = prop.m_Entity.GetCollisionFilter();
    float fraction = 0.0f;
    cVector normal;
    // The wall runs from x = 1 to 1.2 in the text and its hybrid stands at 10, so the near face is
    // at 11. From 5 towards 15 that is 6 of 10 units, a fraction of 0.6.
    ASSERT_TRUE(
        PhysicsHelper::CastRay(cVector(5.0f, 1.0f, 0.0f), cVector(15.0f, 1.0f, 0.0f), false, filter, fraction, normal));
    EXPECT_NEAR(fraction, 0.6f, 1e-4f);  // the wall's near face at x = 11
    EXPECT_NEAR(normal.x, -1.0f, 1e-4f);
    // This ray tells a turned prop from an unturned one: after a quarter turn the wall would span
    // x from 7 to 13 and cross the line at x = 9. Standing as written it starts at 11, and the ray
    // misses.
    EXPECT_FALSE(
        PhysicsHelper::CastRay(cVector(9.0f, 1.0f, -5.0f), cVector(9.0f, 1.0f, 5.0f), false, filter, fraction, normal));
}

// The jail on the disc: its array of boxes read from the level's text, placed at the jail's corner. A die
// rolled in through an open side meets the bars on the board's edge; one falling in lands on the floor.
TEST_F(CollisionAssetTest, TheJailsBarsAndFloorStandAtItsCorner) {
    Tools::CollisionPropsSource source;
    std::string error;
    // A relative path, so the test has to run from the directory that holds data.
    const std::string path = "data/demo/jail_collision.txt";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Tools::ParseCollisionPropsText(text, source, error)) << error;
    PluginPhysics& jail = Make(
        [](PluginSeedPhysics& seed) {
            seed.mPrimitiveType = PrimitiveType::MESH;
            seed.mCollisionMesh.m_Data[0] = 0x25;
            seed.mStatic = 1;
        },
        cVector(-50.0f, 0.0f, 50.0f, 1.0f));
    (void)Load(Tools::WriteCollisionAsset(source), 0x25);
    ASSERT_TRUE(jail.HasBody());
    World().StepTwoStage();
    const std::uint32_t filter = jail.m_Entity.GetCollisionFilter();
    struct Case {
        const char* what;
        cVector from, to;
        float fraction;
        cVector normal;
    };
    // The sideways rays are 20 long and start 10 short of the corner, so 0.6925 * 20 = 13.85 puts
    // the bars' near faces 3.85 beyond it, at x = -53.85 and z = 53.85. The downward ray covers 6
    // units from y = 5; 0.8 * 6 = 4.8 leaves the top of the floor at 0.2.
    const Case cases[] = {
        {"through the open side to the bars",
         {-40.0f, 1.0f, 50.0f, 0.0f},
         {-60.0f, 1.0f, 50.0f, 0.0f},
         0.6925f,
         {1.0f, 0.0f, 0.0f, 0.0f}},
        {"through the other open side",
         {-50.0f, 1.0f, 40.0f, 0.0f},
         {-50.0f, 1.0f, 60.0f, 0.0f},
         0.6925f,
         {0.0f, 0.0f, -1.0f, 0.0f}},
        {"down onto the floor",
         {-50.0f, 5.0f, 50.0f, 0.0f},
         {-50.0f, -1.0f, 50.0f, 0.0f},
         0.8f,
         {0.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        float fraction = 0.0f;
        cVector normal;
        ASSERT_TRUE(PhysicsHelper::CastRay(c.from, c.to, false, filter, fraction, normal)) << c.what;
        EXPECT_NEAR(fraction, c.fraction, 1e-3f) << c.what;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-3f) << c.what;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-3f) << c.what;
        EXPECT_NEAR(normal.z, c.normal.z, 1e-3f) << c.what;
    }
    float fraction = 0.0f;
    cVector normal;
    // This line passes 6 from the corner in x and must meet nothing, so the jail does not reach
    // that far out towards the board.
    EXPECT_FALSE(PhysicsHelper::CastRay(cVector(-44.0f, 1.0f, 40.0f), cVector(-44.0f, 1.0f, 60.0f), false, filter,
                                        fraction, normal))
        << "beside the jail";
}

// Cuts a mesh asset and a props asset after every possible number of bytes, zero included, and
// expects Read to refuse each piece and leave no volume behind.
TEST_F(CollisionAssetTest, EveryPrefixOfAWrittenAssetIsRefused) {
    Host::ReportCapture capture;
    Tools::CollisionPropsSource props;
    props.volumes.push_back({1, 0.5f, {0.0f, 0.0f, 0.0f}});
    props.volumes.push_back({4, 0.0f, {1.0f, 2.0f, 3.0f}});
    for (const std::vector<std::uint8_t>& good :
         {Tools::WriteCollisionAsset(Mesh()), Tools::WriteCollisionAsset(props)}) {
        for (std::size_t n = 0; n < good.size(); ++n) {
            // The piece gets a buffer of its own length and a fresh client, so neither the
            // remaining bytes nor the result of an earlier read can help it along.
            std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
            cPluginPhysicsAssetClient client;
            ASSERT_FALSE(client.Read(prefix.data(), static_cast<std::uint32_t>(n), "cut")) << n;
            EXPECT_EQ(client.GetVolume(), nullptr);
        }
        // The counter-check: the complete bytes are accepted, so the refusals above come from the
        // cut and not from the asset.
        std::vector<std::uint8_t> whole = good;
        cPluginPhysicsAssetClient client;
        EXPECT_TRUE(client.Read(whole.data(), static_cast<std::uint32_t>(whole.size()), "whole"));
    }
}

TEST_F(CollisionAssetTest, CollisionMeshEntitiesShareOneMaterialAndIgnorePropsArrays) {
    Tools::CollisionPropsSource propsSource;
    propsSource.volumes.push_back({4, 0.0f, {1.0f, 1.0f, 1.0f}});
    const auto make = [&](std::uint32_t hash) {
        auto* world =
            static_cast<cHybridTestWorldMesh*>(Create("HybridTestWorldMesh", "world", [&](HybridPluginSeed& s) {
                static_cast<PluginSeedCollisionMesh&>(s).CollisionMesh.m_Data[0] = hash;
            }));
        EXPECT_NE(world, nullptr);
        return world;
    };
    // Two entities share one hash, one names an asset that will turn out to hold props, and the
    // last has hash 0, meaning no mesh at all. All exist before anything is loaded.
    cHybridTestWorldMesh* first = make(0x31);
    cHybridTestWorldMesh* second = make(0x31);
    cHybridTestWorldMesh* withProps = make(0x32);
    cHybridTestWorldMesh* none = make(0);
    EXPECT_EQ(none->mMesh.mColMeshClient.mpAsset, nullptr);
    std::vector<std::uint8_t>& mesh = Load(Tools::WriteCollisionAsset(Mesh()), 0x31);
    (void)Load(Tools::WriteCollisionAsset(propsSource), 0x32);
    for (cHybridTestWorldMesh* world : {first, second}) {
        ZTEntity& entity = world->mMesh.mColMeshClient.m_pEntity;
        EXPECT_TRUE(InWorld(entity));
        EXPECT_TRUE(entity.IsWorld());
        EXPECT_EQ(entity.GetCollisionFilter(), kMeshCollisionFilter);
        EXPECT_EQ(entity.GetBody()->mState, zt::physics::STATIC_BODY);
        const zt::physics::Material* material = entity.GetPart()->GetMaterial();
        // Compared by address: both entities must use the very same material object, not equal
        // copies.
        EXPECT_EQ(material, &cPluginColMeshAssetClient::SharedMaterial());
        EXPECT_EQ(material->m_mus, 0.2f);
        EXPECT_EQ(material->m_mud, 0.2f);
        EXPECT_EQ(material->m_res, 0.2f);
    }
    // This plug-in takes meshes only, so the props asset adds nothing to the world and the
    // assembly count stays at the two mesh entities.
    EXPECT_FALSE(InWorld(withProps->mMesh.mColMeshClient.m_pEntity));
    EXPECT_EQ(World().m_assemblyCount, 2u);
    mManager->Step();  // the casts walk the broad phase's grid, which a step fills
    float fraction = 0.0f;
    cVector normal;
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 5, 0), cVector(0, -5, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.5f);

    withProps->mMesh.DeInit();  // never added: the world is left as it was
    EXPECT_EQ(World().m_assemblyCount, 2u);
    // One entity leaves on its own while the other still uses the asset. Unloading then has to
    // remove the second and cope with the first being gone already, which brings the count to 0.
    first->mMesh.DeInit();
    EXPECT_FALSE(InWorld(first->mMesh.mColMeshClient.m_pEntity));
    EXPECT_FALSE(first->mMesh.mColMeshClient.m_pEntity.IsWorld());
    UnLoad(mesh, 0x31);
    EXPECT_EQ(World().m_assemblyCount, 0u);
}

// The fake has no body; it reports a size and a centre made from the hybrid's matrix and the
// seed's offset. The offset follows the hybrid's axes when the seed says it moves and the world's
// axes when it does not.
TEST_F(PhysicsPluginTest, FakePhysicsSizeAndCentre) {
    cMatrix turned;
    turned.BuildRotateZ(1.5707963f);  // the entity's own y now lies along world -x
    turned.wa = cVector(2.0f, 3.0f, 4.0f, 1.0f);
    for (const bool moving : {true, false}) {
        auto* hybrid =
            static_cast<cHybridTestFakePhysical*>(Create("HybridTestFakePhysical", "fake", [&](HybridPluginSeed& s) {
                auto& seed = static_cast<PluginSeedPhysicsFake&>(s);
                ExpectNear(seed.mSize, cVector(1, 1, 1), "default size");
                seed.mOffset = cVector(0.0f, 1.0f, 0.0f);
                seed.mMoving = moving ? 1 : 0;
            }));
        ASSERT_NE(hybrid, nullptr);
        hybrid->mPosition = turned;
        cVector size;
        cVector centre;
        hybrid->mFake.GetObjectSize(size, centre);
        ExpectNear(size, cVector(1, 1, 1), "size");
        // The offset is one unit along y. Moving, it follows the turned axis, world -x, and gives
        // (1, 3, 4); fixed, it is added in world space and gives (2, 4, 4).
        ExpectNear(centre, moving ? turned.wa + turned.ya : cVector(2.0f, 4.0f, 4.0f), moving ? "moving" : "fixed");
        const cVector big(5.0f, 6.0f, 7.0f, 0.0f);
        hybrid->mFake.Tweak(2, &big);  // no such attribute
        hybrid->mFake.GetObjectSize(size, centre);
        ExpectNear(size, cVector(1, 1, 1), "tweak 2");
        hybrid->mFake.Tweak(0, &big);
        hybrid->mFake.GetObjectSize(size, centre);
        ExpectNear(size, big, "tweak 0");
    }
    // The stream is big-endian whatever the host: the first byte is the highest, giving
    // 0x01020304. The read moves the cursor on by 4 and takes 4 from the remaining count, so one
    // byte of the five is left.
    const char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    const char* cursor = bytes;
    std::uint32_t remaining = 5;
    EXPECT_EQ(ReadUInt32FromStream(cursor, remaining), 0x01020304u);
    EXPECT_EQ(cursor, bytes + 4);
    EXPECT_EQ(remaining, 1u);
}

}  // namespace

namespace board_mesh_dice {

// The throws and their checks sit in the fixture's helper. The test is placed in the fixture's own
// namespace so that its name resolves without a qualifier in the macro.
TEST_F(BoardMeshDice, SeededThrowsSettleOnTheTableWithEveryFaceUp) {
    ExpectEveryFaceInSeededThrows();
}

}  // namespace board_mesh_dice
