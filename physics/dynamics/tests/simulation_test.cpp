// Bodies, inertia, materials and contacts; the simulation's pools and rings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/dynamics/simulation.h"

namespace simulation_test {

using namespace zt::physics;

// Owns the memory of a simulation and its workspace.
struct SimulationFixture {
    // The same counts go to the descriptors, to both Initialize calls and to SetWorkspace, because
    // the descriptors size the blocks that the other calls lay out.
    SimulationFixture(std::uint32_t bodies, std::uint32_t joints, std::uint32_t drives, std::uint32_t contacts) {
        const zt::ResourceDescriptor d = Simulation::GetResourceDescriptor(bodies, joints, drives);
        // One extra alignment of bytes leaves room to move the start forward, since the vector
        // does not promise a 128-byte boundary.
        block.resize(d.Size() + d.Alignment());
        sim = Simulation::Initialize(zt::Resource(Aligned(block, d.Alignment())), bodies, joints, drives);
        const zt::ResourceDescriptor w = SimulationWorkspace::GetResourceDescriptor(joints, drives, contacts);
        workspace.resize(w.Size() + w.Alignment());
        auto* ws = SimulationWorkspace::Initialize(zt::Resource(Aligned(workspace, w.Alignment())), joints, drives,
                                                   contacts);
        // A non-fatal check, because gtest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(sim->SetWorkspace(ws, joints, drives, contacts));
    }
    // Returns the first aligned address in the buffer. With alignment 128 and an address that
    // leaves 48, it skips 80 bytes; with one that leaves 0, the outer modulo turns 128 into 0 and
    // nothing is skipped.
    static void* Aligned(std::vector<unsigned char>& bytes, std::uint32_t alignment) {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
        return bytes.data() + ((alignment - address % alignment) % alignment);
    }

    // The simulation points into these two buffers, so they must not be resized once the
    // constructor has run.
    std::vector<unsigned char> block;
    std::vector<unsigned char> workspace;
    Simulation* sim = nullptr;
};

// The three inverse moments differ, so that a mixed-up axis shows in the tests. The inverse mass
// 0.5 stands for a mass of 2.
Inertia UnitInertia() {
    Inertia i{};
    i.mInvTens = Vector3(1.0f, 2.0f, 3.0f);
    i.mInvMass = 0.5f;
    i.mSpherical = 1.0f;
    i.mMaxVelocity = 100.0f;
    i.mMaxOmega = 100.0f;
    return i;
}

const Matrix44Affine kIdentity = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();

// Lists the ids to the right of the anchor, without the anchor itself. An empty ring is an anchor
// linked to itself and gives an empty list. Each hop also checks that the right neighbour links
// back.
std::vector<std::uint32_t> Ring(RigidBody* anchor) {
    std::vector<std::uint32_t> ids;
    for (RigidBody* b = anchor->mRight; b != anchor; b = b->mRight) {
        EXPECT_EQ(b->mRight->mLeft, b);
        ids.push_back(b->mId);
    }
    return ids;
}

TEST(Bodies, TransformInertiaAndPointVelocity) {
    const Inertia inertia = UnitInertia();
    RigidBody body{};
    // Must be set before SetTransform, which derives the world-space inverse inertia and mInvm
    // from it. The body keeps the pointer, so the inertia has to outlive it.
    body.mInertia = &inertia;
    body.SetTransform(Matrix44Affine(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(4, 5, 6)));
    // Without rotation the world tensor is the plain diagonal 1, 2, 3.
    EXPECT_EQ(body.mIfull.x, 1.0f);
    EXPECT_EQ(body.mIfull.y, 0.0f);
    EXPECT_EQ(body.mIsplt.x, 3.0f);  // zz, yy, yz
    EXPECT_EQ(body.mIsplt.y, 2.0f);
    EXPECT_EQ(body.mInvm, 0.5f);
    EXPECT_EQ(body.GetPosition().z, 6.0f);
    EXPECT_EQ(body.mQuat.w, 1.0f);

    // A quarter turn about z: the body's x axis is world y, so the world yy element is 1/Ixx.
    body.mVel = Vector3(1, 0, 0);
    body.mOmega = Vector3(0, 0, 2);
    body.SetTransform(Matrix44Affine(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, 0)));
    EXPECT_EQ(body.mIsplt.y, 1.0f);
    EXPECT_EQ(body.mIfull.x, 2.0f);
    // For a turn by 90 degrees about z the quaternion's z is sin(45 degrees), about 0.7071.
    EXPECT_NEAR(body.mQuat.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(body.mVel.x, 1.0f);  // velocities kept
    // The velocity at a point is v + omega x r: (1, 0, 0) + (0, 0, 2) x (1, 0, 0) = (1, 2, 0).
    const Vector3 v = body.GetLocalVelocity(Vector3(1, 0, 0));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);

    // The displacement bounds follow the step length without a call on the inertia.
    const float saved = gDefaultSimulationTimeStep;
    gDefaultSimulationTimeStep = 0.05f;
    // The velocity cap times the step: 100 * 0.05 = 5.
    EXPECT_FLOAT_EQ(inertia.GetMaxLinearDisplacement(), 5.0f);
    gDefaultSimulationTimeStep = saved;
}

TEST(Materials, Combination) {
    // The larger m_mus and m_mud win, but the smaller m_res: max(0.8, 0.2), max(0.6, 0.7) and
    // min(0.5, 0.1) give 0.8, 0.7, 0.1. The second row swaps the operands to show that their order
    // does not matter.
    const struct {
        Material a;
        Material b;
        Material combined;
    } cases[] = {
        {{0.8f, 0.6f, 0.5f}, {0.2f, 0.7f, 0.1f}, {0.8f, 0.7f, 0.1f}},
        {{0.2f, 0.7f, 0.1f}, {0.8f, 0.6f, 0.5f}, {0.8f, 0.7f, 0.1f}},
        {{0.4f, 0.4f, 0.3f}, {0.4f, 0.4f, 0.3f}, {0.4f, 0.4f, 0.3f}},
    };
    for (const auto& c : cases) {
        const Material m = CombineMaterials(c.a, c.b);
        // Exact comparison holds because each result is one of the inputs, not a computed mean.
        EXPECT_EQ(m.m_mus, c.combined.m_mus);
        EXPECT_EQ(m.m_mud, c.combined.m_mud);
        EXPECT_EQ(m.m_res, c.combined.m_res);
    }
}

TEST(Contacts, FixedTangentsWithoutSlidingAndTheSlidingDirectionOtherwise) {
    RigidBody a{};
    RigidBody b{};
    a.mId = 3;
    b.mId = 7;
    // In both rows mAt is the cross product of normal and mUp, for example (0, 1, 0) x (0, 0, 1) =
    // (1, 0, 0). The bodies are at rest here, so the tangents depend on the normal alone. The
    // -0.0f compares equal to 0.0f.
    const struct {
        Vector3 normal;
        Vector3 up;
        Vector3 at;
    } cases[] = {
        {Vector3(0, 1, 0), Vector3(0, -0.0f, 1), Vector3(1, 0, 0)},
        {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1)},
    };
    for (const auto& c : cases) {
        Contact contact{};
        contact.GenerateFromCollision(&a, &b, Vector3(0, 0, 0), Vector3(0, 0, 0), c.normal, 0.5f, 0.4f, 0.1f, 9);
        EXPECT_EQ(contact.mUp.x, c.up.x);
        EXPECT_EQ(contact.mUp.y, c.up.y);
        EXPECT_EQ(contact.mUp.z, c.up.z);
        EXPECT_EQ(contact.mAt.x, c.at.x);
        EXPECT_EQ(contact.mAt.y, c.at.y);
        EXPECT_EQ(contact.mAt.z, c.at.z);
        EXPECT_EQ(contact.mBodyA, 3u);
        EXPECT_EQ(contact.mBodyB, 7u);
        EXPECT_EQ(contact.mTag, 9u);
    }
    // B's point slides along +x relative to A's: the second tangent is that direction.
    b.mVel = Vector3(2, 0, 0);
    Contact sliding{};
    sliding.GenerateFromCollision(&a, &b, Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), 0.5f, 0.4f, 0.1f, 0);
    EXPECT_FLOAT_EQ(sliding.mAt.x, 1.0f);
    // The stored velocity is B's minus A's, 2 - 0, and keeps its length, while the tangent above
    // is scaled to 1.
    EXPECT_EQ(sliding.mVel.x, 2.0f);
}

TEST(Pools, LayoutAndRingsAfterInitialize) {
    // One joint and one drive take 384 bytes each, followed by the contact; the offsets 384 and
    // 768 checked below are the same layout seen from the stacks.
    EXPECT_EQ(SimulationWorkspace::GetResourceDescriptor(1, 1, 1).Size(), 384u + 384u + sizeof(Contact));
    EXPECT_EQ(SimulationWorkspace::GetResourceDescriptor(1, 1, 1).Alignment(), 16u);
    const zt::ResourceDescriptor empty = Simulation::GetResourceDescriptor(0, 0, 0);
    EXPECT_EQ(empty.Alignment(), 128u);
    // Rounds v up to a multiple of a by integer division: 33 with 32 gives 64 / 32 * 32 = 64, and
    // 32 stays 32.
    const auto round = [](std::size_t v, std::size_t a) { return (v + a - 1) / a * a; };
    // Even with zero counts there is room for four bodies, two joints and two drives. The four
    // bodies match the anchors of the free, static, frozen and active rings.
    EXPECT_EQ(empty.Size(), round(round(round(sizeof(Simulation), 32), 16) + 4 * sizeof(RigidBody), alignof(Joint)) +
                                2 * sizeof(Joint) + 2 * sizeof(Drive));

    SimulationFixture f(2, 1, 1, 1);
    Simulation& sim = *f.sim;
    EXPECT_EQ(Ring(sim.m_FreeRB_Anchor), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_TRUE(Ring(sim.m_StaticRB_Anchor).empty());
    EXPECT_TRUE(Ring(sim.m_ActiveRB_Anchor).empty());
    EXPECT_EQ(sim.m_FreeRB_Count, 2u);
    EXPECT_EQ(sim.m_RB_Stack[1].mStasis, &sim);
    EXPECT_EQ(sim.m_Gravity.y, -600.0f);
    EXPECT_EQ(sim.m_CoolDown, 30u);
    EXPECT_EQ(sim.m_MinEnergy, 1.0f);
    EXPECT_EQ(sim.m_MaxIteration, 50u);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(sim.m_DJ_Stack) - reinterpret_cast<unsigned char*>(sim.m_JJ_Stack), 384);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(sim.m_CJ_Stack) - reinterpret_cast<unsigned char*>(sim.m_JJ_Stack), 768);
    EXPECT_EQ(sim.m_RF_Stack[1].mProjRot.z, 0.0f);
}

TEST(Pools, BodiesMoveBetweenRings) {
    SimulationFixture f(3, 0, 0, 0);
    Simulation& sim = *f.sim;
    const Inertia inertia = UnitInertia();
    RigidBody* wall = sim.AddRigidBody(kIdentity, &inertia, STATIC_BODY);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->mInertia, nullptr);  // the argument is ignored
    // A zero inverse mass makes the body immovable: no impulse can change its velocity.
    EXPECT_EQ(wall->mInvm, 0.0f);
    EXPECT_EQ(wall->mKine, 0.0f);
    EXPECT_EQ(wall->mForce.y, 0.0f);
    RigidBody* spy = sim.AddRigidBody(kIdentity, &inertia, STATIC_BODY | SPY_BODY);
    EXPECT_EQ(spy->mState, static_cast<std::uint32_t>(ACTIVE_BODY));  // 9 makes an active body, state exactly 4
    EXPECT_EQ(spy->mCool, 0u);
    EXPECT_EQ(spy->mForce.y, -600.0f);
    // Starting at the largest float means that the first measured energy cannot count as rising,
    // which would hold back the sleep counter.
    EXPECT_EQ(spy->mKine, 3.40282347e+38f);
    EXPECT_EQ(spy->mInvm, 0.5f);
    RigidBody* asleep = sim.AddRigidBody(kIdentity, &inertia, FROZEN_BODY);
    EXPECT_EQ(asleep->mCool, 30u);
    EXPECT_EQ(sim.AddRigidBody(kIdentity, &inertia, ACTIVE_BODY), nullptr);  // the pool is dry
    // Bodies only move between rings, so the counts add up to the pool size: 1 static, 1 frozen, 1
    // active and 0 free.
    EXPECT_EQ(sim.m_StaticRB_Count + sim.m_FrozenRB_Count + sim.m_ActiveRB_Count + sim.m_FreeRB_Count, 3u);

    // Set by hand to show that activation changes the ring's state bit but keeps this one.
    asleep->mState |= SPY_BODY;
    sim.ActivateRigidBody(asleep);
    EXPECT_EQ(asleep->mState, static_cast<std::uint32_t>(ACTIVE_BODY | SPY_BODY));
    // One below the cool-down of 30, so a woken body is a single quiet step away from it again.
    EXPECT_EQ(asleep->mCool, 29u);
    // The newly activated body joins at the end, just left of the anchor, so walking right gives
    // the older one first.
    EXPECT_EQ(Ring(sim.m_ActiveRB_Anchor), (std::vector<std::uint32_t>{1, 2}));
    spy->mVel = Vector3(1, 0, 0);
    sim.FreezeRigidBody(spy);
    EXPECT_EQ(spy->mVel.x, 1.0f);  // velocities stay
    EXPECT_EQ(Ring(sim.m_FrozenRB_Anchor), (std::vector<std::uint32_t>{1}));
    sim.RemoveRigidBody(wall);
    EXPECT_EQ(wall->mState, static_cast<std::uint32_t>(FREE_BODY));
    EXPECT_EQ(sim.m_StaticRB_Count, 0u);
    EXPECT_EQ(Ring(sim.m_FreeRB_Anchor), (std::vector<std::uint32_t>{0}));
}

TEST(Pools, JointsTakeTheFirstBodyAsBAndContactsRunDry) {
    SimulationFixture f(2, 1, 1, 2);
    Simulation& sim = *f.sim;
    const Inertia inertia = UnitInertia();
    RigidBody* a = sim.AddRigidBody(kIdentity, &inertia, ACTIVE_BODY);
    RigidBody* b = sim.AddRigidBody(kIdentity, &inertia, ACTIVE_BODY);
    const JointFrames frames{};
    const JointLimits limits{};
    Joint* joint = sim.AddJoint(a, b, &frames, &limits);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->m_bodyA, b);
    EXPECT_EQ(joint->m_bodyB, a);
    // The only joint is in use, so the pool answers with null; RemoveJoint below makes it
    // available again.
    EXPECT_EQ(sim.AddJoint(a, b, &frames, &limits), nullptr);
    sim.RemoveJoint(joint);
    EXPECT_EQ(sim.m_FreeJT_Count, 1u);
    const DriveDynamics dynamics{};
    const DriveFrames driveFrames{};
    Drive* drive = sim.AddDrive(a, b, &driveFrames, &dynamics);
    EXPECT_EQ(drive->m_bodyB, a);
    // The drive keeps the caller's pointer, so the dynamics must live as long as the drive.
    // DrivenPair below differs, as it stores its own copy.
    EXPECT_EQ(drive->m_crtl, &dynamics);

    // Raw storage with the right alignment, since Initialize builds the object in the memory it is
    // given.
    alignas(DrivenPair) unsigned char memory[sizeof(DrivenPair)];
    DriveDynamics soft{};
    soft.mLinear.mType = SOFT_DRIVE;
    soft.mLinear.mSpring = 3.0f;
    const DrivenPair* driven = DrivenPair::Initialize(zt::Resource(memory), nullptr, nullptr, soft, driveFrames);
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->m_dynamics.mLinear.mSpring, 3.0f);  // a copy
    EXPECT_EQ(driven->m_dynamics.mAngular.mType, NO_DRIVE);
    EXPECT_EQ(driven->m_drive, nullptr);
    EXPECT_EQ(DrivenPair::Initialize(zt::Resource(), nullptr, nullptr, soft, driveFrames), nullptr);

    EXPECT_NE(sim.GetFreeContact(), nullptr);
    EXPECT_NE(sim.GetFreeContact(), nullptr);
    EXPECT_EQ(sim.GetFreeContact(), nullptr);
    // Asked twice on purpose: a failed request must not move the count on or wrap around to a used
    // slot.
    EXPECT_EQ(sim.GetFreeContact(), nullptr);
    sim.m_CT_Count = 0;  // what the world does before each collision update
    // With the count at zero the first slot is handed out again, so contacts from before the reset
    // must no longer be used.
    EXPECT_EQ(sim.GetFreeContact(), sim.m_CJ_Stack);
}

}  // namespace simulation_test
