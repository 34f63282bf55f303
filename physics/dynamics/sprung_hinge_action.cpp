/*
 * Pushes a hinged body back towards the joint's rest orientation, once per run. The child part's
 * world rotation is compared with the joint frame's quaternion, the difference is reduced to one
 * axis and angle, and a spring term less a damping term along that axis is added to the body's
 * torque.
 */
#include "physics/dynamics/sprung_hinge_action.h"

#include <cmath>

#include "foundation/maths/fpu/matrix33.h"
#include "foundation/maths/fpu/rotation.h"
#include "physics/dynamics/assembly.h"
#include "physics/dynamics/pair_handler.h"
#include "physics/dynamics/simulation.h"

void ZTSprungHingeAction::Run(const ActionCallbackInfo& /*info*/) {
    using zt::physics::Vector3;
    using Matrix33 = zt::math::fpu::Matrix33Template<float>;
    if (m_hinge == nullptr || m_hinge->m_child == nullptr) {
        return;
    }
    zt::physics::RigidBody* const body = m_hinge->m_child->m_body;
    if (body == nullptr || (body->mState & (zt::physics::FROZEN_BODY | zt::physics::ACTIVE_BODY)) == 0) {
        return;
    }
    const Matrix33 rest = zt::math::fpu::Matrix33FromQuaternion(m_hinge->m_jointFrames.mQuatB);
    const zt::physics::Matrix44Affine world = zt::physics::PartWorldMatrix(*m_hinge->m_child);
    const Matrix33 current(world.xAxis, world.yAxis, world.zAxis);
    float angle = 0.0f;
    zt::math::fpu::QueryRotate(zt::math::fpu::Mult(current, zt::math::fpu::Transpose(rest)), m_axis, angle);
    // Returning here neither wakes the body nor resets mCool, so a hinge at rest can go to sleep.
    if (std::fabs(angle) < 0.001f) {
        return;
    }
    angle = -angle;
    const float w = zt::math::fpu::Dot(m_axis, body->mOmega);
    // Damping acts only while the body already turns the way the spring pulls. With an error of
    // 0.5 the angle is now -0.5; w = -2 gives a product of 1, so dterm is -2 * m_damping and
    // weakens the pull, while w = 2 gives none.
    const float dterm = w * angle >= 0.0f ? w * m_damping : 0.0f;
    const Vector3 torque = m_axis * (angle * m_strength - dterm);
    if ((body->mState & zt::physics::STATE_FILTER) == zt::physics::FROZEN_BODY) {
        body->mStasis->ActivateRigidBody(body);
    }
    body->mCool = 0;
    // mTorque collects torque already multiplied by the inverse inertia, so the raw torque must
    // not be added.
    body->mTorque += body->ApplyInvInertia(torque);
    body->mCool = 0;
}
