// Joints and drives between two bodies: the simulation's pool records, the descriptions their owners keep
// (frames, limits, dynamics) and the pairs of parts an assembly joins with them.
#pragma once
#include <cstdint>
#include <new>

#include "physics/dynamics/rigid_body.h"

namespace zt::physics {

struct JointFrames {
    Quaternion mQuatA;  // the joint frame in body A's space
    Vector3 mPosA;
    Quaternion mQuatB;  // in body B's space
    Vector3 mPosB;
    Quaternion mQuatL;  // the limit frame in body B's space
};

enum SwingType : std::uint32_t { SWING_LOCKED = 0, SWING_CONE = 1, SWING_HINGE = 2, SWING_AXLE = 3, SWING_FREE = 4 };
enum TwistType : std::uint32_t { TWIST_LOCKED = 0, TWIST_ARC = 1, TWIST_FREE = 2 };

struct JointLimits {
    Vector3 mPprism;  // half-ranges of the anchor offset along the limit frame's axes
    Vector3 mVprism;  // speed limits along them
    float mVtwist;
    float mVswing;
    float mSwinga;  // carried, not read
    float mTwista;  // carried, not read
    float mSwingc;  // swing limit as a cosine
    float mTwistc;  // twist limit as a cosine
    SwingType mSwingf;
    TwistType mTwistf;
};

struct DriveFrames {
    Quaternion mQuatA;
    Vector3 mPosA;
    Quaternion mQuatB;
    Vector3 mPosB;
};

enum DriveType : std::uint32_t { NO_DRIVE = 0, SOFT_DRIVE = 1, HARD_DRIVE = 2 };

struct DriveDynamics {
    struct Params {
        float mSpring = 0.0f;
        float mDamping = 0.0f;
        float mStrength = 0.0f;
        DriveType mType = NO_DRIVE;
    };
    Params mLinear;
    Params mAngular;
};
static_assert(sizeof(DriveDynamics) == 32);

struct Joint {
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(Joint), alignof(Joint)); }

    const JointFrames* m_skel;
    const JointLimits* m_limit;
    Joint* m_right;
    Joint* m_left;
    RigidBody* m_bodyA;
    RigidBody* m_bodyB;
    std::uint32_t m_tag;
    std::uint32_t m_spy;  // non-zero asks for a report
};

struct Drive {
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(Drive), alignof(Drive)); }

    const DriveFrames* m_skel;
    const DriveDynamics* m_crtl;
    Drive* m_right;
    Drive* m_left;
    RigidBody* m_bodyA;
    RigidBody* m_bodyB;
    std::uint32_t m_tag;
    std::uint32_t m_spy;
};

class Part;

// Two parts joined by a joint; the frames and limits stay the definition's.
struct JointedPair {
    static ResourceDescriptor GetResourceDescriptor() {
        return ResourceDescriptor(sizeof(JointedPair), alignof(JointedPair));
    }
    // Null memory gives null.
    static JointedPair* Initialize(const Resource& res, const Part& parent, const Part& child,
                                   const JointLimits& limits, const JointFrames& frames) {
        if (res.GetMemory() == nullptr) {
            return nullptr;
        }
        auto* pair = new (res.GetMemory()) JointedPair();
        pair->m_parent = &parent;
        pair->m_child = &child;
        pair->m_limits = &limits;
        pair->m_frames = &frames;
        return pair;
    }

    const Part* m_parent = nullptr;
    const Part* m_child = nullptr;
    const JointFrames* m_frames = nullptr;
    const JointLimits* m_limits = nullptr;
    Joint* m_joint = nullptr;  // while the assembly is in a simulation
};

// Two parts driven towards each other; frames and dynamics are the pair's own copies.
struct alignas(16) DrivenPair {
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(DrivenPair), 16); }
    static DrivenPair* Initialize(const Resource& res, const Part* parent, const Part* child,
                                  const DriveDynamics& dynamics, const DriveFrames& frames) {
        if (res.GetMemory() == nullptr) {
            return nullptr;
        }
        auto* pair = new (res.GetMemory()) DrivenPair();
        pair->m_parent = parent;
        pair->m_child = child;
        pair->m_dynamics = dynamics;
        pair->m_frames = frames;
        return pair;
    }

    const Part* m_parent = nullptr;
    const Part* m_child = nullptr;
    DriveFrames m_frames{};
    DriveDynamics m_dynamics;
    Drive* m_drive = nullptr;
};

}  // namespace zt::physics
