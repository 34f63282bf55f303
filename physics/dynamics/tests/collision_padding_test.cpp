// The padding at which contacts are made, from how far bodies can move in the next step.
#include <gtest/gtest.h>

#include "physics/dynamics/collision_padding.h"

namespace collision_padding_test {

using namespace zt::physics;

// Runs each test with the game's step of 1/20 s and the character switch off, restoring both.
class PaddingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedStep = gDefaultSimulationTimeStep;
        gDefaultSimulationTimeStep = 0.05f;
        calculator.m_minPadding = 0.01f;
        calculator.m_characterPadding = 0.2f;
        // The 3.0 is the maximum velocity, which caps linear padding at 3 * 0.05 = 0.15 per body.
        inertia = Inertia{Vector3(1, 1, 1), 1.0f, 1.0f, 3.0f, 100.0f, 0.0f, 0.0f};
        // Half extents, whose sum of 1.5 is the padding expected for a fast turning body.
        box.InitBox(0.5f, 0.5f, 0.5f);
    }
    // Runs even when a failed assertion ends a test early, so the changed globals do not reach the
    // next test.
    void TearDown() override {
        gDefaultSimulationTimeStep = savedStep;
        ZTPHYSICS_USEFIXEDCHARACTERPADDING = false;
    }

    // The body returned points at the fixture's inertia, so it must not outlive the fixture.
    RigidBody Body(std::uint32_t state, const Vector3& velocity, const Vector3& omega) const {
        RigidBody body{};
        body.mState = state;
        body.mInertia = &inertia;
        body.mVel = velocity;
        body.mOmega = omega;
        // The expected paddings use this as an acceleration: it adds 24.525 * 0.05 * 0.05, about
        // 0.061, to the distance moved.
        body.mForce = Vector3(0, -24.525f, 0);
        body.mTorque = Vector3(0, 0, 0);
        return body;
    }

    float savedStep = 0.0f;
    CollisionPaddingCalculator calculator;
    Inertia inertia{};
    zt::collision::Volume box;
};

TEST_F(PaddingTest, PairPaddingFromLinearAndTurningMotion) {
    // Moves 6 * 0.05 = 0.3 in a step before the force is counted, so it meets the cap of 0.15.
    const RigidBody falling = Body(ACTIVE_BODY, Vector3(0, -6, 0), Vector3(0, 0, 0));
    const RigidBody slow = Body(ACTIVE_BODY, Vector3(0.2f, 0, 0), Vector3(0, 0, 0));
    // Keeps a velocity on purpose: the state alone must bring its padding down to the minimum.
    const RigidBody frozen = Body(FROZEN_BODY, Vector3(0, -6, 0), Vector3(0, 0, 0));
    // Turns 40 * 0.05 = 2 radians in a step. The extra SPY_BODY flag must not stop it from
    // counting as active.
    const RigidBody spinning = Body(ACTIVE_BODY | SPY_BODY, Vector3(0, 0, 0), Vector3(0, 40, 0));
    // 0.2 * 0.05 + 24.525 * 0.0025
    const float slowLinear = 0.2f * 0.05f + 24.525f * 0.0025f;
    // The linear paddings of two bodies add up, but turning is not added to them: the last case
    // expects 1.5, the larger of the two. The minimum is a floor for the whole pair, so a lone
    // falling body gives 0.15, not 0.16.
    const struct {
        const char* name;
        const RigidBody* a;
        const RigidBody* b;
        float padding;
    } cases[] = {
        {"two static parts", nullptr, nullptr, 0.01f},
        {"a frozen body", &frozen, nullptr, 0.01f},
        {"falling, capped at the maximum velocity", &falling, nullptr, 0.15f},
        {"two moving bodies add", &falling, &slow, 0.15f + slowLinear},
        {"turning by more than a radian: half the box's extents", &spinning, nullptr, 1.5f},
        {"turning outweighs moving", &spinning, &slow, 1.5f},
    };
    for (const auto& c : cases) {
        // Both parts are flagged as characters, yet the expected values ignore that because the
        // switch is off.
        EXPECT_NEAR(calculator.ComputePadding(c.a, c.b, &box, &box, Part::kCharacter, Part::kCharacter), c.padding,
                    1e-6f)
            << c.name;
    }
}

TEST_F(PaddingTest, FixedCharacterPaddingOnlyWithTheSwitch) {
    const RigidBody falling = Body(ACTIVE_BODY, Vector3(0, -6, 0), Vector3(0, 0, 0));
    EXPECT_NEAR(calculator.ComputePadding(&falling, nullptr, &box, &box, Part::kCharacter, 0), 0.15f, 1e-6f);
    ZTPHYSICS_USEFIXEDCHARACTERPADDING = true;
    // Each character brings its fixed 0.2 whatever its speed, which gives 0.4.
    EXPECT_NEAR(calculator.ComputePadding(&falling, &falling, &box, &box, Part::kCharacter, Part::kCharacter), 0.4f,
                1e-6f);
    // The fixed padding needs no body; the other side still adds its own motion, capped at 0.15.
    EXPECT_NEAR(calculator.ComputePadding(nullptr, &falling, &box, &box, Part::kCharacter, Part::kWorldGeometry),
                0.2f + 0.15f, 1e-6f);
    // Once one side is fixed, the sides are worked out separately, so the bodiless one adds the
    // minimum of 0.01.
    EXPECT_NEAR(calculator.ComputePadding(&falling, nullptr, &box, &box, Part::kCharacter, 0), 0.2f + 0.01f, 1e-6f);
    EXPECT_NEAR(calculator.ComputePadding(&falling, nullptr, &box, &box, 0, 0), 0.15f, 1e-6f);

    alignas(16) unsigned char memory[sizeof(Part)];
    // Built in aligned local memory; the part is given the addresses of the fixture's inertia and
    // box.
    Part* part = Part::Initialize(zt::Resource(memory), &inertia, &box, nullptr, 0);
    RigidBody body = falling;
    part->m_body = &body;
    EXPECT_NEAR(calculator.ComputePaddingForPart(*part), 0.15f, 1e-6f);
    part->m_userFlags = Part::kCharacter;
    // An exact comparison, since the fixed padding is returned as it was set; the flag counts only
    // while the switch is on.
    EXPECT_EQ(calculator.ComputePaddingForPart(*part), 0.2f);
    ZTPHYSICS_USEFIXEDCHARACTERPADDING = false;
    EXPECT_NEAR(calculator.ComputePaddingForPart(*part), 0.15f, 1e-6f);
    part->m_body = nullptr;
    // Without a body there is no motion to measure, so only the minimum is left.
    EXPECT_EQ(calculator.ComputePaddingForPart(*part), 0.01f);
}

}  // namespace collision_padding_test
