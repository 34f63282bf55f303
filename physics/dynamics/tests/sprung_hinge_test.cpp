// The sprung hinge, run by the world from its action table: it turns its body back to the joint's rest
// orientation, damped while the body swings towards it, and wakes a frozen body.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths/fpu/rotation.h"
#include "physics/dynamics/simulation.h"
#include "physics/dynamics/sprung_hinge_action.h"
#include "physics/dynamics/tests/box_scene.h"
#include "physics/dynamics/tests/world_scene.h"

namespace sprung_hinge_test {

using zt::physics::Vector3;

class SprungHinge : public ::testing::Test {
protected:
    void SetUp() override {
        savedStep = zt::physics::gDefaultSimulationTimeStep;
        zt::physics::gDefaultSimulationTimeStep = 0.05f;
        scene = std::make_unique<world_scene::WorldScene>(ZTPWorldParameters(8, 8, 40, 200, 4, 1.0f, 7, 40960), 0.0f);
        // A unit box of mass 100 (its moment about y 100/6), turned 0.5 about y from a rest at no turn.
        box = scene->Add(Vector3(0.5f, 0.5f, 0.5f), box_scene::Turned(Vector3(0, 1, 0), 0.5f, Vector3(0, 2, 0)), false);
        ASSERT_NE(box, nullptr);
        hinge.m_jointFrames.mQuatB = zt::physics::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        hinge.m_child = &box->Part();
        action.m_hinge = &hinge;
        action.m_strength = 10.0f;
        scene->World().m_actions[0] = &action;
    }
    void TearDown() override {
        scene->World().m_actions[0] = nullptr;
        zt::physics::gDefaultSimulationTimeStep = savedStep;
    }
    // The body's turn about y from the rest orientation.
    [[nodiscard]] float Turn() const {
        const zt::physics::Matrix44Affine m = box->Body().GetTransform();
        return std::atan2(m.xAxis.z * -1.0f, m.xAxis.x);
    }

    float savedStep = 0.0f;
    std::unique_ptr<world_scene::WorldScene> scene;
    world_scene::Thing* box = nullptr;
    ZTJointToWorld hinge;
    ZTSprungHingeAction action;
};

TEST_F(SprungHinge, TurnsTheBodyBackAndDampsItsSwingTowardsRest) {
    scene->Tick();  // both stages run the action: two pushes of -0.5 k I^-1 dt
    EXPECT_NEAR(action.m_axis.y, 1.0f, 1e-5f);
    EXPECT_NEAR(box->Body().mOmega.y, -2.0f * 0.5f * 10.0f * (6.0f / 100.0f) * 0.05f, 2e-3f);
    EXPECT_EQ(box->Body().mOmega.x, 0.0f);

    // Undamped it swings through the rest orientation to the other side.
    float least = 1.0f;
    for (int i = 0; i < 60; ++i) {
        scene->Tick();
        least = std::min(least, Turn());
    }
    EXPECT_LT(least, -0.3f);

    // Damped it comes to rest at the joint's orientation.
    action.m_damping = 20.0f;
    for (int i = 0; i < 400; ++i) {
        scene->Tick();
    }
    EXPECT_NEAR(Turn(), 0.0f, 0.01f);
    EXPECT_NEAR(box->Body().mOmega.y, 0.0f, 0.01f);
}

TEST_F(SprungHinge, WakesAFrozenBodyAndLeavesOneAtRestAlone) {
    zt::physics::RigidBody& body = box->Body();
    body.mStasis->FreezeRigidBody(&body);
    body.mCool = 5;
    action.Run({});
    EXPECT_EQ(body.mState & zt::physics::STATE_FILTER, zt::physics::ACTIVE_BODY);
    EXPECT_EQ(body.mCool, 0u);
    EXPECT_LT(body.mTorque.y, 0.0f);

    // At its rest orientation nothing is pushed.
    body.SetTransform(world_scene::At(Vector3(0, 2, 0)));
    body.mTorque = Vector3(0.0f, 0.0f, 0.0f);
    body.mCool = 5;
    action.Run({});
    EXPECT_EQ(body.mTorque.y, 0.0f);
    EXPECT_EQ(body.mCool, 5u);
}

}  // namespace sprung_hinge_test
