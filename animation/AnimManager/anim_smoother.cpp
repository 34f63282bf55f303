/*
 * Moves the attached matrix towards the target in steps, each made of two pulls: a share of the
 * last step's velocity, then a spring towards the target. Attach comes first; each Tick then reads
 * and rewrites the attached matrix itself, so a change made to it between ticks becomes the new
 * starting point. Both velocities carry over from step to step until Stop clears them.
 */
#include "animation/AnimManager/anim_smoother.h"

#include <cmath>

namespace AnimPlayer::SimpleSmoother {

void TransformModifier::Attach(const cTime& now, cMatrix* value) {
    m_ModifiedValue = value;
    if (value != nullptr) {
        m_TargetValue = *value;
    }
    Stop(now);
}

void TransformModifier::Snap(const cTime& now) {
    if (m_ModifiedValue != nullptr) {
        *m_ModifiedValue = m_TargetValue;
    }
    Stop(now);
}

void TransformModifier::Stop(const cTime& now) {
    m_TranslationVelocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_RotationVelocity = cQuat(0.0f, 0.0f, 0.0f, 0.0f);
    m_LastTick = now;
}

float TransformModifier::Tick(const cTime& now) {
    if (m_ModifiedValue == nullptr || now.mTicks == m_LastTick.mTicks) {
        return 0.0f;
    }
    const float dt = static_cast<float>(now.mTicks) * (1.0f / 3000.0f) -
                     static_cast<float>(m_LastTick.mTicks) * (1.0f / 3000.0f);
    const cVector c = m_ModifiedValue->wa;
    const cVector& target = m_TargetValue.wa;
    cVector n = c;
    // From rest, 1 unit away and 50 ticks (1/60 s) on, the spring moves n by 5/60, about 0.083;
    // the next step starts with 0.4 of that velocity.
    n.x = c.x + k_DragConstant * dt * m_TranslationVelocity.x;
    n.y = c.y + k_DragConstant * dt * m_TranslationVelocity.y;
    n.z = c.z + k_DragConstant * dt * m_TranslationVelocity.z;
    n.x += k_SpringConstant * dt * (target.x - n.x);
    n.y += k_SpringConstant * dt * (target.y - n.y);
    n.z += k_SpringConstant * dt * (target.z - n.z);

    cQuat q;
    q.FromMatrix(*m_ModifiedValue);
    cQuat qt;
    qt.FromMatrix(m_TargetValue);
    const cQuat q1(q.x + dt * m_RotationVelocity.x, q.y + dt * m_RotationVelocity.y, q.z + dt * m_RotationVelocity.z,
                   q.w + dt * m_RotationVelocity.w);
    cQuat q2;
    q2.Slerp(q, q1, k_DragConstant);
    cQuat qn;
    qn.Slerp(q2, qt, k_SpringConstant * dt);

    // Velocity is measured over the whole step, carry and spring together, which needs the copy c
    // because wa is overwritten below.
    m_TranslationVelocity = cVector((n.x - c.x) / dt, (n.y - c.y) / dt, (n.z - c.z) / dt, 0.0f);
    m_RotationVelocity = cQuat((qn.x - q.x) / dt, (qn.y - q.y) / dt, (qn.z - q.z) / dt, (qn.w - q.w) / dt);

    qn.ToMatrix(*m_ModifiedValue);
    m_ModifiedValue->wa = cVector(n.x, n.y, n.z, 1.0f);
    m_LastTick = now;
    const float dx = target.x - n.x;
    const float dy = target.y - n.y;
    const float dz = target.z - n.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace AnimPlayer::SimpleSmoother
