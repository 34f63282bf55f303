#include "physics/dynamics/ztp_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/loop/loop_messages.h"
#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/physics_manager.h"

namespace {

cMatrix RotationX(float radians, const cVector& position = cVector(0.0f, 0.0f, 0.0f)) {
    cMatrix m;
    m.BuildRotateX(radians);
    m.wa = cVector(position.x, position.y, position.z, 1.0f);
    return m;
}

void ExpectNear(const cVector& actual, const cVector& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        mPrevious = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        mManager = std::make_unique<ZTPhysicsManager>();
        mManager->Open(1500.0f);
        ASSERT_NE(mManager->GetWorld(), nullptr);
    }
    void TearDown() override {
        mManager.reset();
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(mPrevious);
    }
    ZTPWorld& World() { return *mManager->GetWorld(); }

    zt::IResourceAllocator* mPrevious = nullptr;
    std::unique_ptr<ZTPhysicsManager> mManager;
};

TEST_F(WorldTest, EntitiesJoinOnceAndLeavingTwiceChangesNothing) {
    ZTEntity a;
    ZTEntity b;
    PhysicsHelper::CreateZTBox(a, RotationX(0.0f), cVector(1.0f, 1.0f, 1.0f), RigidBodyParameters{});
    EXPECT_TRUE(World().Contains(a));
    EXPECT_EQ(a.m_body.m_state, zt::physics::EntityBody::State::kActive);
    EXPECT_TRUE(ZTPhysicsManager::AddEntity(&a));
    EXPECT_EQ(World().GetEntityCount(), 1u);
    ZTPhysicsManager::RemoveEntity(&b);  // never added
    EXPECT_EQ(World().GetEntityCount(), 1u);
    ZTPhysicsManager::RemoveEntity(&a);
    ZTPhysicsManager::RemoveEntity(&a);
    EXPECT_EQ(World().GetEntityCount(), 0u);
    EXPECT_EQ(a.m_body.m_state, zt::physics::EntityBody::State::kNotInSimulation);

    std::vector<ZTEntity> many(ZTPWorld::kMaxEntities + 1);
    for (std::uint32_t i = 0; i < ZTPWorld::kMaxEntities; ++i) {
        ASSERT_TRUE(World().AddEntity(many[i])) << i;
    }
    EXPECT_FALSE(World().AddEntity(many.back()));
    EXPECT_FALSE(many.back().m_inWorld);
}

TEST_F(WorldTest, APushedBodySettlesOnItsFaceNearestToUpThenFreezes) {
    const struct {
        float tilt;  // about x
        int upRow;   // the body row that ends up vertical
        float sign;
    } cases[] = {
        {0.4f, 1, 1.0f},   // a little tipped: back on its base
        {1.2f, 2, 1.0f},   // past 45 degrees: on its side
        {2.9f, 1, -1.0f},  // nearly upside down
    };
    for (const auto& c : cases) {
        ZTEntity die;
        const cVector at(1.0f, 2.0f, 3.0f);
        PhysicsHelper::CreateZTBox(die, RotationX(c.tilt, at), cVector(1.0f, 1.0f, 1.0f), RigidBodyParameters{});
        die.m_body.m_angularVelocity = cVector(3.0f, 0.0f, 0.0f);
        World().Step(zt::physics::gDefaultSimulationTimeStep);
        const cMatrix rest = die.GetPartTransform();
        const cVector* rows[3] = {&rest.xa, &rest.ya, &rest.za};
        const std::string what = "tilt " + std::to_string(c.tilt);
        ExpectNear(*rows[c.upRow], cVector(0.0f, c.sign, 0.0f), what);
        ExpectNear(rest.xa, cVector(1.0f, 0.0f, 0.0f), what);  // the heading is kept
        ExpectNear(rest.wa, at, what);
        EXPECT_EQ(die.m_body.m_angularVelocity.SquaredLength(), 0.0f) << what;
        for (std::uint32_t step = 1; step < ZTPWorld::kCoolDownSteps; ++step) {
            World().Step(zt::physics::gDefaultSimulationTimeStep);
        }
        EXPECT_EQ(die.m_body.m_state, zt::physics::EntityBody::State::kActive) << what;
        World().Step(zt::physics::gDefaultSimulationTimeStep);
        EXPECT_EQ(die.m_body.m_state, zt::physics::EntityBody::State::kFrozen) << what;
        World().RemoveEntity(die);
    }

    ZTEntity held;
    PhysicsHelper::CreateZTBox(held, RotationX(0.4f), cVector(1.0f, 1.0f, 1.0f), RigidBodyParameters{});
    held.SetStatic(true);
    held.m_body.m_linearVelocity = cVector(1.0f, 0.0f, 0.0f);
    World().Step(zt::physics::gDefaultSimulationTimeStep);
    EXPECT_NEAR(held.GetPartTransform().ya.z, RotationX(0.4f).ya.z, 1e-6f);  // static bodies stay put
    World().RemoveEntity(held);
}

TEST_F(WorldTest, RaysHitOnlyTheStaticWorld) {
    ZTEntity ground;  // a 10 x 2 x 10 slab whose top is at y = 0
    ground.m_volume.InitBox(5.0f, 1.0f, 5.0f);
    ground.m_definition.m_volume = &ground.m_volume;
    ground.InitializePart(1);
    ground.m_partTransform = RotationX(0.0f, cVector(0.0f, -1.0f, 0.0f));
    ASSERT_TRUE(ZTPhysicsManager::AddEntity(&ground));
    ZTEntity ball;
    PhysicsHelper::CreateZTSphere(ball, cVector(0.0f, 2.0f, 0.0f), 0.5f, RigidBodyParameters{});

    float fraction = 0.0f;
    cVector normal(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 4, 0), cVector(0, 1, 0), fraction, normal));
    EXPECT_EQ(fraction, 1.0f);  // the ball is not the world
    ground.SetIsWorld(true);
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 4, 0), cVector(0, -4, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    ExpectNear(normal, cVector(0.0f, 1.0f, 0.0f), "top");
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(9, -1, 0), cVector(1, -1, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    ExpectNear(normal, cVector(1.0f, 0.0f, 0.0f), "side");
    EXPECT_FALSE(PhysicsHelper::CastRayOnWorldOnly(cVector(6, 4, 0), cVector(6, -4, 0), fraction, normal));
    EXPECT_EQ(fraction, 1.0f);

    ball.SetIsWorld(true);  // a world sphere is hit on its surface
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 4, 0), cVector(0, 0, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.375f);
    ExpectNear(normal, cVector(0.0f, 1.0f, 0.0f), "ball");
    ZTPhysicsManager::RemoveEntity(&ground);
    ZTPhysicsManager::RemoveEntity(&ball);
}

class RecordingListener final : public PhysicsListener {
public:
    bool OnHybridImpact(Hybrid* other, const cVector&, const cVector&, float mine, float his,
                        std::uint32_t filter) override {
        calls.push_back("hybrid " + std::to_string(reinterpret_cast<std::uintptr_t>(other)) + " " +
                        std::to_string(static_cast<int>(mine)) + " " + std::to_string(static_cast<int>(his)) + " " +
                        std::to_string(filter));
        return accept;
    }
    bool OnSceneryImpact(const cVector&, const cVector&, float speed, std::uint32_t filter, const void*) override {
        calls.push_back("scenery " + std::to_string(static_cast<int>(speed)) + " " + std::to_string(filter));
        return accept;
    }
    void OnHybridSeparate(Hybrid* other) override {
        calls.push_back("separate " + std::to_string(reinterpret_cast<std::uintptr_t>(other)));
    }
    std::vector<std::string> calls;
    bool accept = true;
};

TEST_F(WorldTest, ImpactsReachTheListenerWithBothSpeedsAndTheOtherFilter) {
    ZTEntity mine;
    ZTEntity his;
    ZTEntity scenery;
    RigidBodyParameters parameters;
    parameters.m_CollisionFilter = 0x20000;
    PhysicsHelper::CreateZTBox(mine, RotationX(0.0f), cVector(1, 1, 1), parameters);
    parameters.m_CollisionFilter = 0x40601;
    PhysicsHelper::CreateZTBox(his, RotationX(0.0f), cVector(1, 1, 1), parameters);
    scenery.m_collisionFilter = 0x30008;
    mine.m_body.m_linearVelocity = cVector(3.0f, 0.0f, 0.0f);
    his.m_body.m_linearVelocity = cVector(0.0f, 2.0f, 0.0f);
    RecordingListener listener;
    PhysicsZTListener myLink;
    PhysicsZTListener hisLink;
    auto* const myHybrid = reinterpret_cast<Hybrid*>(std::uintptr_t{0x100});
    auto* const hisHybrid = reinterpret_cast<Hybrid*>(std::uintptr_t{0x200});
    myLink.Init(&mine, &listener, myHybrid);
    hisLink.Init(&his, nullptr, hisHybrid);

    const cVector p(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(World().DeliverImpact(mine, &his, p, VectorYAxis));
    EXPECT_TRUE(World().DeliverImpact(mine, &scenery, p, VectorYAxis));
    EXPECT_TRUE(World().DeliverImpact(mine, nullptr, p, VectorYAxis, 0x30009));
    listener.accept = false;
    EXPECT_FALSE(World().DeliverImpact(mine, &his, p, VectorYAxis));
    World().DeliverSeparation(mine, his);
    EXPECT_TRUE(World().DeliverImpact(his, &mine, p, VectorYAxis));  // no listener: accepted
    myLink.DeInit();
    EXPECT_EQ(mine.m_listener, nullptr);
    EXPECT_TRUE(World().DeliverImpact(mine, &his, p, VectorYAxis));
    const std::vector<std::string> expected = {"hybrid 512 9 4 263681", "scenery 9 196616", "scenery 9 196617",
                                               "hybrid 512 9 4 263681", "separate 512"};
    EXPECT_EQ(listener.calls, expected);
    ZTPhysicsManager::RemoveEntity(&mine);
    ZTPhysicsManager::RemoveEntity(&his);
}

TEST(PhysicsManagerTicks, EveryRunningPreTickStepsTheWorld) {
    ASSERT_TRUE(ZTS::CEventHandler::RegisterMsg(ZTS::iMsgRunningPreTick, "iMsgRunningPreTick", nullptr));
    ASSERT_TRUE(ZTS::CEventHandler::RegisterMsg(ZTS::iMsgRunningPostTick, "iMsgRunningPostTick", nullptr));
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    {
        ZTPhysicsManager manager;
        manager.Open(1500.0f);
        EXPECT_EQ(manager.GetTimeStep(), zt::physics::gDefaultSimulationTimeStep);
        ZTEntity die;
        PhysicsHelper::CreateZTBox(die, RotationX(0.4f), cVector(1.0f, 1.0f, 1.0f), RigidBodyParameters{});
        die.m_body.m_linearVelocity = cVector(0.0f, 0.0f, 2.0f);
        (void)ZTS::SendMsg(ZTS::iMsgRunningPostTick);  // linked, but does nothing
        EXPECT_EQ(die.m_body.m_linearVelocity.z, 2.0f);
        (void)ZTS::SendMsg(ZTS::iMsgRunningPreTick);
        EXPECT_EQ(die.m_body.m_linearVelocity.z, 0.0f);
        ExpectNear(die.GetPartTransform().ya, cVector(0.0f, 1.0f, 0.0f), "settled by the tick");
        ZTPhysicsManager::RemoveEntity(&die);
    }
    EXPECT_EQ(ZTS::SendMsg(ZTS::iMsgRunningPreTick), 0u);  // the closed manager is no longer linked
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
    ZTS::CEventHandler::UnRegisterMsg(ZTS::iMsgRunningPreTick);
    ZTS::CEventHandler::UnRegisterMsg(ZTS::iMsgRunningPostTick);
}

TEST(PhysicsHelperCreators, ShapesMassAndInertia) {
    // Without a physics world the creators still build the body; it joins no world.
    RigidBodyParameters parameters;
    parameters.m_Mass = 12.0f;
    parameters.m_Friction = 0.3f;
    parameters.m_Restitution = 0.6f;
    ZTEntity box;
    PhysicsHelper::CreateZTBox(box, RotationX(0.0f), cVector(1.0f, 2.0f, 3.0f), parameters);
    EXPECT_FALSE(box.m_inWorld);
    EXPECT_FLOAT_EQ(box.m_body.m_invMass, 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(1.0f / box.m_body.m_invInertia.x, 13.0f);  // 12/12 (4 + 9)
    EXPECT_FLOAT_EQ(1.0f / box.m_body.m_invInertia.y, 10.0f);
    EXPECT_FLOAT_EQ(1.0f / box.m_body.m_invInertia.z, 5.0f);
    EXPECT_FLOAT_EQ(box.m_material->m_mus, 0.3f);
    EXPECT_FLOAT_EQ(box.m_material->m_res, 0.6f);

    ZTEntity capsule;  // whole length 4 along world z, radius 0.5
    parameters.m_CharacterInertia = true;
    parameters.m_CentreOffset = cVector(0.0f, 1.0f, 0.0f);
    PhysicsHelper::CreateZTCapsule(capsule, cVector(1.0f, 0.0f, 0.0f), VectorZAxis, 0.5f, 4.0f, parameters);
    cVector min;
    cVector max;
    capsule.m_volume.GetBBox(capsule.GetPartTransform(), min, max);
    ExpectNear(min, cVector(0.5f, 0.5f, -2.0f), "capsule min");
    ExpectNear(max, cVector(1.5f, 1.5f, 2.0f), "capsule max");
    EXPECT_EQ(capsule.m_body.m_invInertia.x, 0.0f);  // character inertia: no tipping over
    EXPECT_EQ(capsule.m_body.m_invInertia.z, 0.0f);
    EXPECT_GT(capsule.m_body.m_invInertia.y, 0.0f);
}

}  // namespace
