/*
 * Estimates how far bodies can travel in one default time step and turns that into a contact
 * padding that never drops below m_minPadding while no fixed character padding applies. MotionOf
 * gives each body a linear and an angular reach, zero for a body that is absent or not active. The
 * calculator adds the reaches of a pair kind by kind and takes the larger sum.
 */
#include "physics/dynamics/collision_padding.h"

#include <cmath>

namespace zt::physics {

namespace {

struct BodyMotion {
    float linear;
    float angular;
};

bool IsBodyMoving(const RigidBody* body) {
    return body != nullptr && (body->mState & STATE_FILTER) == ACTIVE_BODY;
}

// The sum is never shorter than the vector's true length, so the padding errs on the large side:
// (3, 4, 0) gives 7, not 5.
float SumAbs(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

// Velocity is advanced before position, hence the full dt * dt. No mass enters, so mForce acts as
// an acceleration.
Vector3 GetBodyNewDisplacement(const RigidBody& body) {
    const float dt = gDefaultSimulationTimeStep;
    return body.mVel * dt + body.mForce * (dt * dt);
}

Vector3 GetBodyNewAngularDisplacement(const RigidBody& body) {
    const float dt = gDefaultSimulationTimeStep;
    return body.mOmega * dt + body.mTorque * (dt * dt);
}

float MinOf(float a, float b) { return a < b ? a : b; }
float MaxOf(float a, float b) { return a > b ? a : b; }

// The distance a body's volume can sweep in one step: along its path, and by turning (the angle, capped
// at one radian, times half its box's extents).
BodyMotion MotionOf(const RigidBody* body, const zt::collision::Volume* volume) {
    // IsBodyMoving has to come first, since it rejects the null body that the mInertia test would
    // dereference.
    if (!IsBodyMoving(body) || body->mInertia == nullptr || volume == nullptr || volume->vTable == nullptr) {
        return {0.0f, 0.0f};
    }
    zt::collision::AABBox box;
    if (volume->vTable->getBBox(*volume, nullptr, 0, box) == 0) {
        return {0.0f, 0.0f};
    }
    const Inertia& inertia = *body->mInertia;
    const float linear = MinOf(SumAbs(GetBodyNewDisplacement(*body)), inertia.GetMaxLinearDisplacement());
    const float angle = MinOf(SumAbs(GetBodyNewAngularDisplacement(*body)), inertia.GetMaxAngularDisplacement());
    // A box of 2 by 1 by 1 turning by 0.5 gives 0.5 * 4 * 0.5 = 1.
    return {linear, MinOf(angle, 1.0f) * SumAbs(box.m_max - box.m_min) * 0.5f};
}

bool IsCharacter(std::uint32_t userFlags) { return (userFlags & Part::kCharacter) != 0; }

}  // namespace

float CollisionPaddingCalculator::ComputePadding(const RigidBody* bodya, const RigidBody* bodyb,
                                                 const zt::collision::Volume* voluma,
                                                 const zt::collision::Volume* volumb, std::uint32_t flagsa,
                                                 std::uint32_t flagsb) const {
    if (ZTPHYSICS_USEFIXEDCHARACTERPADDING) {
        const bool characterA = IsCharacter(flagsa);
        const bool characterB = IsCharacter(flagsb);
        if (characterA && characterB) {
            return 2.0f * m_characterPadding;
        }
        if (characterA || characterB) {
            // The character's own motion is left out; its fixed padding stands in for it.
            const BodyMotion other = characterA ? MotionOf(bodyb, volumb) : MotionOf(bodya, voluma);
            return m_characterPadding + MaxOf(MaxOf(other.linear, other.angular), m_minPadding);
        }
    }
    const BodyMotion a = MotionOf(bodya, voluma);
    const BodyMotion b = MotionOf(bodyb, volumb);
    // Adding the two bodies' reaches covers the case where they approach head-on.
    return MaxOf(MaxOf(a.linear + b.linear, a.angular + b.angular), m_minPadding);
}

float CollisionPaddingCalculator::ComputePaddingForPart(const Part& part) const {
    if (ZTPHYSICS_USEFIXEDCHARACTERPADDING && IsCharacter(part.m_userFlags)) {
        return m_characterPadding;
    }
    const BodyMotion motion = MotionOf(part.m_body, part.m_volume);
    return MaxOf(MaxOf(motion.linear, motion.angular), m_minPadding);
}

}  // namespace zt::physics
