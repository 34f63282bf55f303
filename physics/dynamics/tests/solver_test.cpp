// The simulation step: integration, contacts, sleep measure, reports, joints and drives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/dynamics/simulation.h"
#include "physics/dynamics/solver_records.h"

namespace solver_test {

using namespace zt::physics;

// A small simulation with a fixed step of 1/60 s. It changes the global step length and restores
// it on destruction, so worlds alive at the same time must end in reverse order of creation, as
// locals do.
struct World {
    explicit World(Vector3 gravity = Vector3(0, -10, 0), std::uint32_t contacts = 8) {
        const zt::ResourceDescriptor d = Simulation::GetResourceDescriptor(4, 2, 2);
        block.resize(d.Size() + d.Alignment());
        sim = Simulation::Initialize(zt::Resource(Aligned(block, d.Alignment())), 4, 2, 2);
        const zt::ResourceDescriptor w = SimulationWorkspace::GetResourceDescriptor(2, 2, contacts);
        workspace.resize(w.Size() + w.Alignment());
        sim->SetWorkspace(SimulationWorkspace::Initialize(zt::Resource(Aligned(workspace, w.Alignment())), 2, 2,
                                                          contacts),
                          2, 2, contacts);
        // Has to come before any body is added, because a new body starts with its force set from
        // the current gravity.
        sim->m_Gravity = gravity;
        // A cube of edge 1 and mass 1 has the moment 1/6 about each axis, hence the inverse 6.
        inertia.mInvTens = Vector3(6, 6, 6);  // a unit cube of mass 1
        inertia.mInvMass = 1.0f;
        inertia.mSpherical = 1.0f / 6.0f;
        // Both caps are far above the speeds used here, so they have no effect until a test lowers
        // them.
        inertia.mMaxVelocity = 1000.0f;
        inertia.mMaxOmega = 1000.0f;
        savedStep = gDefaultSimulationTimeStep;
        gDefaultSimulationTimeStep = 1.0f / 60.0f;
    }
    ~World() { gDefaultSimulationTimeStep = savedStep; }
    // A copy would have a sim pointer into the other world's buffer and would restore the step
    // length a second time.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static void* Aligned(std::vector<unsigned char>& bytes, std::uint32_t alignment) {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
        return bytes.data() + ((alignment - address % alignment) % alignment);
    }
    // Moving bodies keep a pointer to the shared inertia, so a later change to its drag or cap
    // acts on bodies already added.
    RigidBody* Body(const Vector3& at, std::uint32_t state = ACTIVE_BODY) {
        return sim->AddRigidBody(zt::math::fpu::Matrix44AffineFromTranslation(at), &inertia, state);
    }
    // A contact of `body`'s point at its centre minus 0.5 y with the ground below (normal up).
    void GroundContact(RigidBody* ground, RigidBody* body, float depth, float restitution) {
        Contact* c = sim->GetFreeContact();
        const Vector3 onBody = body->mCom - Vector3(0, 0.5f, 0);
        c->GenerateFromCollision(body, ground, onBody, onBody + Vector3(0, depth, 0), Vector3(0, 1, 0), 0.5f, 0.5f,
                                 restitution, 0);
    }

    std::vector<unsigned char> block;
    std::vector<unsigned char> workspace;
    Simulation* sim = nullptr;
    Inertia inertia{};
    float savedStep = 0.0f;
};

TEST(Update, NoActiveBodyOnlyRefreshesTheStep) {
    World w;
    gDefaultSimulationTimeStep = 0.05f;
    // A stale count, to show that the reports of an earlier step are dropped even when no body is
    // active.
    w.sim->m_CS_Count = 5;
    EXPECT_EQ(w.sim->SimulationUpdate(), 0u);
    EXPECT_EQ(w.sim->m_TimeStep, 0.05f);
    EXPECT_EQ(w.sim->m_Frequency, 20.0f);
    EXPECT_EQ(w.sim->m_CS_Count, 0u);
}

TEST(Update, FreeFallAndDragAndTheSpeedCap) {
    World w;
    RigidBody* body = w.Body(Vector3(0, 10, 0));
    body->mVel = Vector3(1, 0, 0);
    const float dt = 1.0f / 60.0f;
    ASSERT_EQ(w.sim->SimulationUpdate(), 1u);
    // The velocity is updated first and the position then uses the new one: -10 / 60 = -0.1667, so
    // the height becomes 10 - 0.1667 / 60 = 9.9972.
    const float vy = -10.0f * dt;
    EXPECT_FLOAT_EQ(body->mVel.y, vy);
    EXPECT_FLOAT_EQ(body->mCom.y, 10.0f + vy * dt);
    EXPECT_FLOAT_EQ(body->mCom.x, dt);
    EXPECT_EQ(body->mForce.y, -10.0f);  // reset to gravity

    // Drag at the step's frequency: the velocity is exactly zero while the position still moved.
    w.inertia.mLinearDrag = 60.0f;
    const float before = body->mCom.y;
    w.sim->SimulationUpdate();
    EXPECT_EQ(body->mVel.x, 0.0f);
    EXPECT_EQ(body->mVel.y, 0.0f);
    EXPECT_LT(body->mCom.y, before);

    // The cap keeps the direction; the position moved with the uncapped velocity.
    w.inertia.mLinearDrag = 0.0f;
    w.inertia.mMaxVelocity = 2.0f;
    body->mVel = Vector3(30, 40, 0);
    const float x = body->mCom.x;
    w.sim->SimulationUpdate();
    EXPECT_NEAR(std::sqrt(zt::math::fpu::MagnitudeSquared(body->mVel)), 2.0f, 1e-5f);
    EXPECT_NEAR(body->mVel.x / body->mVel.y, 30.0f / (40.0f - 10.0f * dt), 1e-4f);
    // 30 / 60 = 0.5, although the capped speed of 2 would allow no more than 2 / 60.
    EXPECT_FLOAT_EQ(body->mCom.x - x, 30.0f * dt);
}

TEST(Update, ARestingContactWithoutRestitutionStopsTheBody) {
    // Runs once with the solver at work and once with no iterations, each time in a fresh world.
    for (const std::uint32_t iterations : {50u, 0u}) {
        World w;
        w.sim->m_MaxIteration = iterations;
        // The ground's top and the box's bottom both lie at height 0, so the contact starts
        // touching without overlap.
        RigidBody* ground = w.Body(Vector3(0, -0.5f, 0), STATIC_BODY);
        RigidBody* box = w.Body(Vector3(0, 0.5f, 0));
        box->mVel = Vector3(0, -2, 0);
        w.GroundContact(ground, box, 0.0f, 0.0f);
        w.sim->SimulationUpdate();
        if (iterations == 0) {
            // Prepared but without effect: a free fall.
            EXPECT_FLOAT_EQ(box->mVel.y, -2.0f - 10.0f / 60.0f);
            continue;
        }
        EXPECT_NEAR(box->mVel.y, 0.0f, 1e-4f);  // no bounce
        // The contact acts before the position is advanced; otherwise the box would have sunk by
        // 2.1667 / 60 = 0.036.
        EXPECT_NEAR(box->mCom.y, 0.5f, 1e-5f);
        // The contact point lies straight below the centre, so the push has no lever arm and
        // causes no spin.
        EXPECT_NEAR(box->mOmega.x, 0.0f, 1e-4f);
    }
}

TEST(Update, RestitutionBouncesBack) {
    // No gravity, so that the speed after the bounce comes from the restitution alone: 1 * 3 = 3.
    World w(Vector3(0, 0, 0));
    RigidBody* ground = w.Body(Vector3(0, -0.5f, 0), STATIC_BODY);
    RigidBody* ball = w.Body(Vector3(0, 0.5f, 0));
    ball->mVel = Vector3(0, -3, 0);
    w.GroundContact(ground, ball, 0.0f, 1.0f);
    w.sim->SimulationUpdate();
    EXPECT_NEAR(ball->mVel.y, 3.0f, 1e-3f);
}

TEST(Update, TheSleepCounterClimbsToTheCoolDownAndResets) {
    World w(Vector3(0, 0, 0));
    RigidBody* body = w.Body(Vector3(0, 0, 0));
    // Ten steps more than the cool-down, to show that the counter stops at 30 instead of reaching
    // 40.
    for (int step = 0; step < 40; ++step) {
        w.sim->SimulationUpdate();
    }
    EXPECT_EQ(body->mCool, 30u);
    // An energy exactly at the threshold resets the counter.
    body->mVel = Vector3(1, 0, 0);  // |v|^2 = 1 = m_MinEnergy
    w.sim->SimulationUpdate();
    EXPECT_EQ(body->mKine, 1.0f);
    EXPECT_EQ(body->mCool, 0u);
    // Below the threshold but rising: unchanged.
    body->mVel = Vector3(0, 0, 0);
    w.sim->SimulationUpdate();
    // The energy fell from 1 to 0 and is below the threshold, so the counter goes from 0 to 1.
    EXPECT_EQ(body->mCool, 1u);
    // The energy is now 0.25: below the threshold of 1 but above the last measured 0.
    body->mVel = Vector3(0.5f, 0, 0);
    w.sim->SimulationUpdate();
    EXPECT_EQ(body->mCool, 1u);
}

TEST(Update, AContactWithAFrozenFirstBodyIsMirroredInTheReport) {
    World w(Vector3(0, 0, 0));
    RigidBody* asleep = w.Body(Vector3(0, -0.5f, 0), FROZEN_BODY);
    RigidBody* moving = w.Body(Vector3(0, 0.5f, 0));
    // Only this body carries the bit; one watched body of the pair is enough for a report.
    moving->mState |= SPY_BODY;
    moving->mVel = Vector3(0, -1, 0);  // still closing: the velocity channel acts
    w.sim->m_SpyFlag = SPY_CONTACTS;
    // A is the frozen body; the normal points from B (moving) towards A; they overlap by 0.1.
    Contact* c = w.sim->GetFreeContact();
    c->GenerateFromCollision(asleep, moving, Vector3(0, 0.05f, 0), Vector3(0, -0.05f, 0), Vector3(0, -1, 0), 0.5f,
                             0.5f, 0.0f, 77);
    w.sim->SimulationUpdate();
    ASSERT_EQ(w.sim->m_CS_Count, 1u);
    // The reports are written over the contact records in the workspace, so the contact c must not
    // be read after the update.
    const auto& report = *reinterpret_cast<const ContactReaction*>(w.sim->m_CJ_Stack);
    EXPECT_EQ(report.mBodyA, moving);
    EXPECT_EQ(report.mBodyB, asleep);
    // The report lists the moving body first, so the normal is turned round as well, from -1 to 1,
    // and points at that body.
    EXPECT_EQ(report.mNormal.y, 1.0f);
    EXPECT_GT(report.mNormalForce.y, 0.0f);
    EXPECT_EQ(report.mTag, 77u);
    EXPECT_NEAR(moving->mVel.y, 0.0f, 1e-4f);
    // The frozen body does not give way, so the moving one takes the full correction: 0.5 + 0.1 =
    // 0.6. It leaves no speed behind, as the check above shows.
    EXPECT_NEAR(moving->mCom.y, 0.6f, 1e-5f);  // pushed out of the overlap
    EXPECT_EQ(asleep->mCom.y, -0.5f);
}

// Two bodies one unit apart on x without gravity. Their anchors meet halfway, at 0 + 0.5 and 1 -
// 0.5, so a joint starts out satisfied.
struct JointWorld : World {
    JointWorld() : World(Vector3(0, 0, 0)) {
        a = Body(Vector3(0, 0, 0));
        b = Body(Vector3(1, 0, 0));
        frames.mQuatA = frames.mQuatB = frames.mQuatL = Quaternion(0, 0, 0, 1);
        // The first body given to AddJoint (a) is the joint's body B: its anchor is mPosB.
        frames.mPosA = Vector3(-0.5f, 0, 0);
        frames.mPosB = Vector3(0.5f, 0, 0);
    }
    // Steps through the joint records by their stride. Use it after an update without joint
    // reports, because those are written to the start of the same memory.
    const ConstraintJacobian& Record(std::uint32_t i) const {
        return *reinterpret_cast<const ConstraintJacobian*>(sim->m_JJ_Stack + i * sim->m_JT_Stride);
    }
    RigidBody* a = nullptr;
    RigidBody* b = nullptr;
    JointFrames frames{};
};

TEST(Joints, AWeldHoldsItsAnchors) {
    JointWorld w;
    JointLimits weld{};
    weld.mSwingf = SWING_LOCKED;
    weld.mTwistf = TWIST_LOCKED;
    // These limits are large enough not to hold the solver back. The untouched mPprism stays zero,
    // which leaves the anchors no room to drift apart.
    weld.mVprism = Vector3(1e30f, 1e30f, 1e30f);
    weld.mVtwist = weld.mVswing = 1e30f;
    Joint* joint = w.sim->AddJoint(w.a, w.b, &w.frames, &weld);
    ASSERT_NE(joint, nullptr);
    joint->m_spy = 1;
    joint->m_tag = 12;
    w.sim->m_SpyFlag = SPY_JOINTS;
    // Only b is set moving, so the joint has to share out both the motion and the spin.
    w.b->mVel = Vector3(0, 2, 0);
    w.b->mOmega = Vector3(0, 0, 1);
    for (int step = 0; step < 5; ++step) {
        w.sim->SimulationUpdate();
    }
    // One report after five steps: the count starts afresh with each update.
    ASSERT_EQ(w.sim->m_JS_Count, 1u);
    const auto& report = *reinterpret_cast<const JointReaction*>(w.sim->m_JJ_Stack);
    EXPECT_EQ(report.mJoint, joint);
    EXPECT_EQ(report.mTag, 12u);
    EXPECT_TRUE(zt::math::fpu::IsValid(report.mForce));
    // Each anchor is rebuilt in world space from the body's centre and its own x axis, half a unit
    // along it for a and half a unit back for b.
    const Vector3 anchorA = w.a->mCom + w.a->mRi * 0.5f;
    const Vector3 anchorB = w.b->mCom + w.b->mRi * -0.5f;
    EXPECT_NEAR(anchorA.x, anchorB.x, 1e-3f);
    EXPECT_NEAR(anchorA.y, anchorB.y, 1e-3f);
    // The dot product of two unit axes is 1 when they point the same way.
    EXPECT_NEAR(zt::math::fpu::Dot(w.a->mRi, w.b->mRi), 1.0f, 1e-4f);
    EXPECT_NEAR(w.a->mOmega.z, w.b->mOmega.z, 1e-3f);  // turning as one
}

TEST(Joints, AFreeJointAndAConeOnItsAxisLeaveTheirRowsIdle) {
    const struct {
        const char* what;
        SwingType swing;
        bool linearFree;
    } cases[] = {{"free", SWING_FREE, true}, {"cone on its axis", SWING_CONE, false}};
    // The second case keeps the linear part locked, so only its angular rows have to stay idle;
    // the linear checks below are skipped for it.
    for (const auto& c : cases) {
        JointWorld w;
        JointLimits limits{};
        limits.mSwingf = c.swing;
        limits.mTwistf = TWIST_FREE;
        limits.mSwingc = 0.5f;
        const float wide = c.linearFree ? 3.40282347e+38f : 0.0f;
        limits.mPprism = Vector3(wide, wide, wide);
        limits.mVprism = Vector3(3.40282347e+38f, 3.40282347e+38f, 3.40282347e+38f);
        limits.mVtwist = limits.mVswing = 3.40282347e+38f;
        w.sim->AddJoint(w.a, w.b, &w.frames, &limits);
        // Gives the angular rows something to resist: a row that acted by mistake would leave a
        // value other than zero in its lambda.
        w.b->mOmega = Vector3(0, 1, 0.5f);
        w.b->mVel = Vector3(0, 1, 0);
        w.sim->SimulationUpdate();
        ASSERT_EQ(w.sim->m_JT_Count, 1u) << c.what;
        const ConstraintJacobian& r = w.Record(0);
        EXPECT_EQ(r.mAngularLambda.x, 0.0f) << c.what;
        EXPECT_EQ(r.mAngularLambda.y, 0.0f) << c.what;
        EXPECT_EQ(r.mAngularLambda.z, 0.0f) << c.what;
        if (c.linearFree) {
            EXPECT_EQ(r.mLinearLambda.y, 0.0f) << c.what;
            EXPECT_EQ(w.b->mVel.y, 1.0f) << c.what;
        }
    }
}

TEST(Drives, AHardDriveCorrectsAtMostItsSpringTimesTheStep) {
    JointWorld w;
    DriveDynamics dynamics{};
    dynamics.mLinear.mType = HARD_DRIVE;
    dynamics.mLinear.mSpring = 2.0f;
    // Strong enough not to be the limit, so that the spring value alone decides how far one step
    // may correct.
    dynamics.mLinear.mStrength = 1e6f;
    DriveFrames frames{};
    frames.mQuatA = frames.mQuatB = Quaternion(0, 0, 0, 1);  // anchors at the centres, a unit apart
    Drive* drive = w.sim->AddDrive(w.a, w.b, &frames, &dynamics);
    ASSERT_NE(drive, nullptr);
    drive->m_spy = 1;
    w.sim->m_SpyFlag = SPY_DRIVES;
    const float before = w.b->mCom.x - w.a->mCom.x;
    w.sim->SimulationUpdate();
    const float corrected = before - (w.b->mCom.x - w.a->mCom.x);
    // The anchors are 1 apart, but one step closes no more than 2 * 1/60 = 0.0333, which leaves
    // the 0.9667 reported below.
    EXPECT_NEAR(corrected, 2.0f / 60.0f, 1e-5f);
    ASSERT_EQ(w.sim->m_DS_Count, 1u);
    const auto& report = *reinterpret_cast<const DriveReaction*>(w.sim->m_DJ_Stack);
    EXPECT_EQ(report.mDrive, drive);
    EXPECT_NEAR(report.mDistance, 1.0f - 2.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(report.mAngle, 0.0f, 1e-6f);

    // Default parameters: zero limits, no effect.
    JointWorld idle;
    const DriveDynamics none{};
    idle.sim->AddDrive(idle.a, idle.b, &frames, &none);
    idle.sim->SimulationUpdate();
    // Exact, because a drive with zero limits moves neither body.
    EXPECT_EQ(idle.b->mCom.x - idle.a->mCom.x, 1.0f);
}

}  // namespace solver_test
