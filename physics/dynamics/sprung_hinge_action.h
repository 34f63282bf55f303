// A world action kept with the physics helper: a spring-damper that turns a hinge's child body back
// towards the joint's rest orientation. Nothing in the game creates one; the world's action table runs it.
#pragma once
#include "physics/dynamics/constraints.h"
#include "physics/dynamics/ztp_world.h"

namespace zt::physics {
class Part;
}

// A part jointed to the world: the joint's frames and limits, the jointed part and the joint.
struct ZTJointToWorld {
    zt::physics::JointFrames m_jointFrames{};
    zt::physics::JointLimits m_jointLimits{};
    zt::physics::Part* m_child = nullptr;
    zt::physics::Joint* m_joint = nullptr;
};

class ZTSprungHingeAction final : public ZTPWorld::Action {
public:
    void Run(const ActionCallbackInfo& info) override;

    ZTJointToWorld* m_hinge = nullptr;
    float m_strength = 0.0f;                        // spring constant
    float m_damping = 0.0f;                         // damping constant
    zt::physics::Vector3 m_axis{0.0f, 0.0f, 0.0f};  // the last rotation axis, rewritten by every run
};
