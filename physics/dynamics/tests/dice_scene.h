// The board's physics as the game sets it up, for tests: the manager's world at a step of 1/20 s and the
// game module's gravity, a static floor box whose top is at y = 0, and unit dice built by the helper as
// the physics plug-in builds them (mass 1, friction and restitution 0.5, angular damping 0.05).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>

#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/physics_manager.h"

namespace dice_scene {

inline constexpr float kGameGravity = -24.525f;
inline constexpr float kGameStep = 0.05f;

inline cMatrix At(const cVector& position) {
    cMatrix m;
    m.BuildIdentity();
    m.wa = cVector(position.x, position.y, position.z, 1.0f);
    return m;
}

// The up face's value from the die's rows (1 +x, 6 -x, 2 +y, 5 -y, 4 +z, 3 -z); 0 for none.
inline int FaceUp(const cMatrix& m) {
    const struct {
        float up;
        int plus, minus;
    } axes[] = {{m.xa.y, 1, 6}, {m.ya.y, 2, 5}, {m.za.y, 4, 3}};
    for (const auto& a : axes) {
        if (a.up > 0.99f) {
            return a.plus;
        }
        if (a.up < -0.99f) {
            return a.minus;
        }
    }
    return 0;
}

class DiceScene : public testing::Test {
protected:
    void SetUp() override {
        mPreviousStep = zt::physics::gDefaultSimulationTimeStep;
        mPreviousAllocator = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        zt::physics::gDefaultSimulationTimeStep = kGameStep;
        mManager = std::make_unique<ZTPhysicsManager>();
        mManager->Open(1500.0f);
        ASSERT_NE(mManager->GetWorld(), nullptr);
        mManager->GetWorld()->Simulation()->m_Gravity = zt::physics::Vector3(0.0f, kGameGravity, 0.0f);
        RigidBodyParameters floor;
        floor.m_CollisionFilter = PhysicsHelper::GetCollisionFilter(2, 0, 0, 0);
        PhysicsHelper::CreateZTBox(mFloor, At(cVector(0.0f, -0.5f, 0.0f)), cVector(120.0f, 1.0f, 120.0f), floor);
        mFloor.SetStatic(true);
        for (ZTEntity& die : mDice) {
            CreateDie(die);
        }
    }
    // A unit die at the origin, as the physics plug-in builds one.
    static void CreateDie(ZTEntity& die) {
        RigidBodyParameters parameters;
        parameters.m_Mass = 1.0f;
        parameters.m_Friction = 0.5f;
        parameters.m_Restitution = 0.5f;
        parameters.m_AngularDamping = 0.05f;
        parameters.m_CollisionFilter = PhysicsHelper::GetCollisionFilter(2, 0, 0, 0);
        PhysicsHelper::CreateZTBox(die, At(cVector(0.0f, 0.0f, 0.0f)), cVector(1.0f, 1.0f, 1.0f), parameters);
    }
    void TearDown() override {
        for (ZTEntity& die : mDice) {
            PhysicsHelper::RemoveEntity(die);
        }
        PhysicsHelper::RemoveEntity(mFloor);
        mManager.reset();
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(mPreviousAllocator);
        zt::physics::gDefaultSimulationTimeStep = mPreviousStep;
    }

    // As the board throws: the die at the pose, then an impulse of power per unit mass along the
    // direction and a spin of the turn per unit mass, both through the body's inverse mass and inertia.
    static void Throw(ZTEntity& die, const cMatrix& pose, const zt::physics::Vector3& velocity,
                      const zt::physics::Vector3& turn) {
        die.SetPartTransform(pose);
        zt::physics::RigidBody& body = *die.GetBody();
        if ((body.mState & zt::physics::STATE_FILTER) == zt::physics::FROZEN_BODY) {
            body.mStasis->ActivateRigidBody(&body);
        }
        body.mCool = 0;
        body.mVel = velocity;
        body.mOmega = body.ApplyInvInertia(turn);
    }
    // Both dice thrown as the board throws them, from the seeded draws: a random orientation, power 20
    // along the player's diagonal, a random spin of 2.
    void ThrowSeeded(std::mt19937& random) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float twoPi = 2.0f * std::numbers::pi_v<float>;
        for (int i = 0; i < 2; ++i) {
            const float r1 = unit(random);
            const float r2 = unit(random);
            const float r3 = unit(random);
            cMatrix pose;
            pose.BuildRotate(cVector(twoPi * r1, twoPi * r2, twoPi * r3));
            pose.wa =
                cVector(-24.0f - 2.0f * static_cast<float>(i), 15.0f, -30.0f + 2.0f * static_cast<float>(i), 1.0f);
            const zt::physics::Vector3 spin(unit(random), unit(random), -unit(random));
            Throw(mDice[static_cast<std::size_t>(i)], pose, zt::physics::Vector3(0.707f, 0.0f, 0.707f) * 20.0f,
                  spin * 2.0f);
        }
    }
    // A few hundred seeded throws onto the floor at y = 0: each settles with the dice lying on it, every
    // face comes up, and few dice are left leaning on an edge.
    void ExpectEveryFaceInSeededThrows() {
        std::mt19937 random(11);
        int faces[7] = {};
        constexpr int kThrows = 150;
        for (int t = 0; t < kThrows; ++t) {
            ThrowSeeded(random);
            ASSERT_LT(SettleDice(400), 400) << "throw " << t;
            for (const ZTEntity& die : mDice) {
                const cMatrix m = die.GetPartTransform();
                EXPECT_NEAR(m.wa.y, 0.5f, 0.02f) << "throw " << t << ": on the floor, not in it";
                ++faces[FaceUp(m)];
            }
        }
        for (int face = 1; face <= 6; ++face) {
            EXPECT_GT(faces[face], 0) << "face " << face;
        }
        EXPECT_LE(faces[0], kThrows / 10) << "dice left leaning on an edge";
    }
    [[nodiscard]] static bool Frozen(const ZTEntity& die) {
        return (die.GetBody()->mState & zt::physics::STATE_FILTER) == zt::physics::FROZEN_BODY;
    }
    // Ticks until every die is frozen, at most limit; the ticks taken.
    int SettleDice(int limit) {
        int ticks = 0;
        while (ticks < limit && !(Frozen(mDice[0]) && Frozen(mDice[1]))) {
            mManager->Step();
            ++ticks;
        }
        return ticks;
    }

    float mPreviousStep = 0.0f;
    zt::IResourceAllocator* mPreviousAllocator = nullptr;
    std::unique_ptr<ZTPhysicsManager> mManager;
    ZTEntity mFloor;
    std::array<ZTEntity, 2> mDice;
};

}  // namespace dice_scene
