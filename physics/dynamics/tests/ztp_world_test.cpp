/*
 * Runs the physics world through its manager and the helper's creators, then checks the state in
 * which entities, bodies and the world's tables are left. The fixture opens one manager per test,
 * and the creators put the entities they build into that manager's world. ZTEntity has no
 * destructor that takes it out again, while the world's tables point into memory the entity holds,
 * so the tests remove their entities before these go out of scope.
 */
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

// Boxes from the helper take a quarter turn of 1.57075, a little short of a right angle.
void ExpectNear(const cVector& actual, const cVector& expected, const std::string& what) {
    // That turn falls about 0.000046 short of pi/2, which shifts a component of a unit axis by as
    // much; 1e-4 leaves room for it.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        // The default allocator is one static for the whole process, so it is kept before Open and
        // put back for the tests that follow.
        mPrevious = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        mManager = std::make_unique<ZTPhysicsManager>();
        mManager->Open(1500.0f);
        // A fatal failure here makes gtest skip the test body, so World() is not called on a null
        // world.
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

TEST_F(WorldTest, EntitiesJoinOnceAndAFullWorldRefusesTheNextWhole) {
    ZTEntity a;
    ZTEntity b;
    PhysicsHelper::CreateZTBox(a, RotationX(0.0f), cVector(1.0f, 1.0f, 1.0f), RigidBodyParameters{});
    ASSERT_NE(a.GetBody(), nullptr);
    EXPECT_EQ(a.GetBody()->mState, zt::physics::ACTIVE_BODY);
    EXPECT_TRUE(ZTPhysicsManager::AddEntity(&a));  // already in: not a second slot
    EXPECT_EQ(World().m_assemblyCount, 1u);
    ZTPhysicsManager::RemoveEntity(&b);  // never added
    EXPECT_EQ(World().m_assemblyCount, 1u);
    ZTPhysicsManager::RemoveEntity(&a);
    // The second removal has nothing to take out; had it lowered the count again, the check below
    // would not find 0.
    ZTPhysicsManager::RemoveEntity(&a);
    EXPECT_EQ(World().m_assemblyCount, 0u);
    EXPECT_EQ(a.GetBody(), nullptr);

    // The world's own static body takes one of the 216 bodies: the 216th entity finds none and is refused
    // whole, with no body and nothing of it in the world's tables.
    std::vector<ZTEntity> many(World().m_maxAssembly);
    std::uint32_t added = 0;
    // The vector is built at its full size because ZTEntity cannot be copied or moved, and the
    // world keeps addresses inside it. The spheres share one position, which does not matter as no
    // step runs.
    for (ZTEntity& entity : many) {
        PhysicsHelper::CreateZTSphere(entity, cVector(0.0f, 0.0f, 0.0f), 0.5f, RigidBodyParameters{});
        added += entity.GetBody() != nullptr ? 1u : 0u;
    }
    EXPECT_EQ(added, World().m_maxAssembly - 1);
    EXPECT_EQ(many.back().GetBody(), nullptr);
    EXPECT_FALSE(World().ContainsPart(*many.back().GetPart()));
    EXPECT_EQ(World().m_assemblyCount, added);
    EXPECT_EQ(World().m_partCount, added);
    // One departure frees a body, and the refused entity still has its part, so AddEntity is
    // enough without building it anew.
    ZTPhysicsManager::RemoveEntity(&many.front());
    EXPECT_TRUE(ZTPhysicsManager::AddEntity(&many.back()));  // room again
    // The first entity has already left, so this loop also covers removing one that is absent.
    for (ZTEntity& entity : many) {
        ZTPhysicsManager::RemoveEntity(&entity);
    }
    EXPECT_EQ(World().m_assemblyCount, 0u);
}

TEST_F(WorldTest, StaticEntitiesKeepTheirPlaceAndDynamicOnesFall) {
    ZTEntity held;
    ZTEntity loose;
    // The unit boxes stand 5 apart in x, so neither can hold up or push the other.
    PhysicsHelper::CreateZTBox(held, RotationX(0.0f, cVector(0.0f, 5.0f, 0.0f)), cVector(1, 1, 1), {});
    PhysicsHelper::CreateZTBox(loose, RotationX(0.0f, cVector(5.0f, 5.0f, 0.0f)), cVector(1, 1, 1), {});
    held.SetStatic(true);
    EXPECT_EQ(held.GetBody()->mState, zt::physics::STATIC_BODY);
    // A static body has no inertia record, so mInertia must not be read without knowing the state.
    EXPECT_EQ(held.GetBody()->mInertia, nullptr);
    mManager->Step();
    EXPECT_EQ(held.GetPartTransform().wa.y, 5.0f);
    EXPECT_LT(loose.GetPartTransform().wa.y, 5.0f);
    held.SetStatic(false);
    EXPECT_EQ(held.GetBody()->mState, zt::physics::ACTIVE_BODY);
    EXPECT_EQ(held.GetPartTransform().wa.y, 5.0f);  // rebuilt where it stood
    ZTPhysicsManager::RemoveEntity(&held);
    ZTPhysicsManager::RemoveEntity(&loose);
}

TEST_F(WorldTest, RaysHitOnlyTheStaticWorld) {
    ZTEntity ground;  // a 10 x 2 x 10 slab whose top is at y = 0
    RigidBodyParameters scenery;
    // The first argument is the group: 1 is the world's, which the ray accepts, and the ball's 2
    // is not.
    scenery.m_CollisionFilter = PhysicsHelper::GetCollisionFilter(1, 0, 0, 0);
    PhysicsHelper::CreateZTBox(ground, RotationX(0.0f, cVector(0.0f, -1.0f, 0.0f)), cVector(10, 2, 10), scenery);
    ground.SetStatic(true);
    ZTEntity ball;
    RigidBodyParameters prop;
    prop.m_CollisionFilter = PhysicsHelper::GetCollisionFilter(2, 0, 0, 0);
    PhysicsHelper::CreateZTSphere(ball, cVector(0.0f, 2.0f, 0.0f), 0.5f, prop);
    // Static so that the step below does not let it fall from y = 2.
    ball.SetStatic(true);
    mManager->Step();  // the casts walk the broad phase's grid, which a step fills

    float fraction = 0.0f;
    cVector normal(0.0f, 0.0f, 0.0f);
    // The segment runs from y = 4 to y = 1, through the ball at 1.5 to 2.5 and short of the ground
    // at 0; a miss still writes 1 to fraction.
    EXPECT_FALSE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 4, 0), cVector(0, 1, 0), fraction, normal));
    EXPECT_EQ(fraction, 1.0f);  // the ball is not in the world's group
    // From 4 down to -4 the top at 0 is met after 4 of 8 units, so 0.5.
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 4, 0), cVector(0, -4, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    ExpectNear(normal, cVector(0.0f, 1.0f, 0.0f), "top");
    // The side is at x = 5: (9 - 5) / 8 = 0.5. The slab is square seen from above, so the
    // creator's quarter turn does not change this.
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(9, -1, 0), cVector(1, -1, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    ExpectNear(normal, cVector(1.0f, 0.0f, 0.0f), "side");
    EXPECT_FALSE(PhysicsHelper::CastRayOnWorldOnly(cVector(6, 4, 0), cVector(6, -4, 0), fraction, normal));

    PhysicsHelper::UpdateCollisionFilter(ball, scenery.m_CollisionFilter);  // a world sphere: hit on its surface
    // The ball's top is at 2.5, so (4 - 2.5) / 4 = 0.375. No step is needed between the filter
    // change and the cast.
    ASSERT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(0, 4, 0), cVector(0, 0, 0), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.375f);
    ExpectNear(normal, cVector(0.0f, 1.0f, 0.0f), "ball");
    ZTPhysicsManager::RemoveEntity(&ground);
    ZTPhysicsManager::RemoveEntity(&ball);
}

TEST_F(WorldTest, ClosingTheWorldLeavesEntitiesWithoutBodiesWhereTheyWere) {
    ZTEntity die;
    PhysicsHelper::CreateZTBox(die, RotationX(0.0f, cVector(1.0f, 2.0f, 3.0f)), cVector(1, 1, 1), {});
    mManager->Close();
    // Without a body GetPartTransform reads the part's own m_partTM, so the next check shows that
    // the placement was kept there.
    EXPECT_EQ(die.GetBody(), nullptr);
    ExpectNear(die.GetPartTransform().wa, cVector(1.0f, 2.0f, 3.0f), "kept");
    ZTPhysicsManager::RemoveEntity(&die);  // no world: nothing
    mManager->CreateWorld(1500.0f);
    ZTPhysicsManager::RemoveEntity(&die);  // not in the new one: nothing
    EXPECT_EQ(World().m_assemblyCount, 0u);
    EXPECT_TRUE(ZTPhysicsManager::AddEntity(&die));
    // Now the transform comes from the body again, so this checks that it was built at the part's
    // placement.
    ExpectNear(die.GetPartTransform().wa, cVector(1.0f, 2.0f, 3.0f), "rejoined");
    ZTPhysicsManager::RemoveEntity(&die);
}

TEST(PhysicsManagerTicks, EveryRunningPreTickStepsTheWorld) {
    // Both messages are registered before the manager opens and dropped after it is gone, so they
    // exist for as long as it could be linked.
    ASSERT_TRUE(ZTS::CEventHandler::RegisterMsg(ZTS::iMsgRunningPreTick, "iMsgRunningPreTick", nullptr));
    ASSERT_TRUE(ZTS::CEventHandler::RegisterMsg(ZTS::iMsgRunningPostTick, "iMsgRunningPostTick", nullptr));
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    {
        // The inner block ends the manager's life with no call to Close, leaving the unlinking to
        // its destructor.
        ZTPhysicsManager manager;
        manager.Open(1500.0f);
        EXPECT_EQ(manager.GetTimeStep(), zt::physics::gDefaultSimulationTimeStep);
        ZTEntity die;
        PhysicsHelper::CreateZTBox(die, RotationX(0.4f), cVector(1.0f, 1.0f, 1.0f), RigidBodyParameters{});
        (void)ZTS::SendMsg(ZTS::iMsgRunningPostTick);  // linked, but does nothing
        EXPECT_EQ(die.GetBody()->mVel.y, 0.0f);
        (void)ZTS::SendMsg(ZTS::iMsgRunningPreTick);
        EXPECT_FLOAT_EQ(die.GetBody()->mVel.y, -9.8f * manager.GetTimeStep());  // one step of gravity
        ZTPhysicsManager::RemoveEntity(&die);
    }
    EXPECT_EQ(ZTS::SendMsg(ZTS::iMsgRunningPreTick), 0u);  // the closed manager is no longer linked
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
    ZTS::CEventHandler::UnRegisterMsg(ZTS::iMsgRunningPreTick);
    ZTS::CEventHandler::UnRegisterMsg(ZTS::iMsgRunningPostTick);
}

TEST_F(WorldTest, CreatorsBuildBodiesFromTheirParameters) {
    RigidBodyParameters parameters;
    // Friction, restitution and linear damping are set above their limits of 255, 1 and one over
    // the time step to show the capping.
    parameters.m_Mass = 12.0f;
    parameters.m_Friction = 300.0f;
    parameters.m_Restitution = 1.5f;
    parameters.m_LinearDamping = 1000.0f;
    ZTEntity box;  // from a turned frame: only its position counts, the box takes a quarter turn about y
    PhysicsHelper::CreateZTBox(box, RotationX(0.7f, cVector(1.0f, 2.0f, 3.0f)), cVector(1.0f, 2.0f, 3.0f),
                               parameters);
    const zt::physics::RigidBody& body = *box.GetBody();
    EXPECT_FLOAT_EQ(body.mInvm, 1.0f / 12.0f);
    // The moment about x comes from the other two sides, 2 and 3, in the body's own axes, so the
    // quarter turn about y does not mix in side 1.
    EXPECT_FLOAT_EQ(1.0f / body.mInertia->mInvTens.x, 13.0f);  // 12/12 (4 + 9)
    EXPECT_FLOAT_EQ(body.mInertia->mLinearDrag, 1.0f / zt::physics::gDefaultSimulationTimeStep);  // capped
    EXPECT_EQ(body.mInertia->mAngularDrag, 0.0f);
    const zt::physics::Material& material = *box.GetPart()->GetMaterial();
    EXPECT_EQ(material.m_mus, 255.0f);
    EXPECT_EQ(material.m_res, 1.0f);
    const cMatrix placed = box.GetPartTransform();
    // Had the frame's 0.7 turn been kept, ya would be about (0, 0.765, 0.644).
    ExpectNear(placed.ya, cVector(0.0f, 1.0f, 0.0f), "upright");
    EXPECT_NEAR(std::fabs(placed.xa.z), 1.0f, 1e-4f);
    ExpectNear(placed.wa, cVector(1.0f, 2.0f, 3.0f), "at the frame");

    ZTEntity capsule;  // whole length 4 along world z, radius 0.5, body 1 above the given point
    parameters = RigidBodyParameters{};
    parameters.m_CharacterInertia = true;
    parameters.m_OffsetY = 1.0f;
    PhysicsHelper::CreateZTCapsule(capsule, VectorZAxis, cVector(1.0f, 0.0f, 0.0f), 0.5f, 4.0f, parameters);
    cVector min;
    cVector max;
    capsule.m_vol.GetBBox(capsule.GetPartTransform(), min, max);
    // x is 1 plus or minus the radius, y is 0 + 1 plus or minus it, and z reaches 2 each way
    // because the length of 4 includes the round ends.
    ExpectNear(min, cVector(0.5f, 0.5f, -2.0f), "capsule min");
    ExpectNear(max, cVector(1.5f, 1.5f, 2.0f), "capsule max");
    const zt::physics::Vector3 inverse = capsule.GetBody()->mInertia->mInvTens;
    EXPECT_EQ(inverse.x, 1e-5f);  // character inertia: it barely tips over
    EXPECT_EQ(inverse.z, 1e-5f);
    EXPECT_GT(inverse.y, 1e-5f);

    ZTEntity stub;  // no longer than its diameter: a sphere
    PhysicsHelper::CreateZTCapsule(stub, VectorYAxis, cVector(0.0f, 0.0f, 0.0f), 0.5f, 1.0f, {});
    // Length 1.0 equals twice the radius, which leaves no straight section between the ends.
    EXPECT_EQ(stub.m_vol.GetType(), zt::collision::Volume::kTypeSphere);
    // Default parameters: mass 10, friction 0.4, no bounce, no drag.
    EXPECT_FLOAT_EQ(stub.GetBody()->mInvm, 0.1f);
    EXPECT_FLOAT_EQ(stub.GetPart()->GetMaterial()->m_mus, 0.4f);
    EXPECT_EQ(stub.GetPart()->GetMaterial()->m_res, 0.0f);
    EXPECT_EQ(stub.GetBody()->mInertia->mLinearDrag, 0.0f);
    EXPECT_EQ(stub.GetBody()->mInertia->mAngularDrag, 0.0f);
    for (ZTEntity* entity : {&box, &capsule, &stub}) {
        ZTPhysicsManager::RemoveEntity(entity);
    }
}

}  // namespace
