/*
 * Moves a float, a packed colour or a matrix towards a target with a damped spring, or copies the
 * target straight across in the null variant. A spring's Tick carries the value on by part of its
 * last velocity, closes part of the gap that is left, and stores the movement made as the next
 * velocity. Stop clears that velocity and stamps the time, so a Tick at the same time changes
 * nothing.
 */
#include "animation/anim_manager/anim_smoother.h"

#include <cmath>

#include "animation/anim_manager/colour_byte.h"

namespace AnimPlayer::SimpleSmoother {

void FloatModifier::Stop(const cTime& now) {
    m_Velocity = 0.0f;
    m_LastTick = now;
}

float FloatModifier::Tick(const cTime& now) {
    if (m_ModifiedValue == nullptr || now.mTicks == m_LastTick.mTicks) {
        return 0.0f;
    }
    const float c = *m_ModifiedValue;
    float n = c + k_DragConstant * m_Velocity;
    // From rest at 0 with a target of 10, the first step gives 2 and a velocity of 2; the second
    // coasts to 2.8, closes a fifth of the remaining 7.2 and lands on 4.24.
    n = n + k_SpringConstant * (m_TargetValue - n);
    *m_ModifiedValue = n;
    m_Velocity = n - c;
    m_LastTick = now;
    return std::fabs((n - m_TargetValue) / m_TargetValue);
}

void RgbaModifier::Stop(const cTime& now) {
    m_VelocityR = m_VelocityG = m_VelocityB = m_VelocityA = 0.0f;
    m_LastTick = now;
}

float RgbaModifier::Tick(const cTime& now) {
    if (m_ModifiedValue == nullptr || now.mTicks == m_LastTick.mTicks) {
        return 0.0f;
    }
    float* const velocities[4] = {&m_VelocityR, &m_VelocityG, &m_VelocityB, &m_VelocityA};
    std::uint32_t word = *m_ModifiedValue;
    float error = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const int shift = 8 * i;
        const float c = static_cast<float>((word >> shift) & 0xFFu);
        const float t = static_cast<float>((m_TargetValue >> shift) & 0xFFu);
        float& v = *velocities[i];
        float n = c + k_DragConstant * v;
        n = n + k_SpringConstant * (t - n);
        // Taken from the float before ColourByte packs it, so the fraction of the step still
        // counts in the next tick.
        v = n - c;
        word = (word & ~(0xFFu << shift)) | (std::uint32_t{ColourByte(n)} << shift);
        const float left = std::fabs(n - t) / 255.0f;
        if (left > error) {
            error = left;
        }
    }
    *m_ModifiedValue = word;
    m_LastTick = now;
    return error;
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
    // Ticks become seconds at 3000 a second: 100 ticks give about 0.033, and a spring share of 5 *
    // 0.033, about 0.17.
    const float dt = static_cast<float>(now.mTicks) * (1.0f / 3000.0f) -
                     static_cast<float>(m_LastTick.mTicks) * (1.0f / 3000.0f);
    const cVector c = m_ModifiedValue->wa;
    const cVector& target = m_TargetValue.wa;
    cVector n = c;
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
    // q1 is where the stored velocity would lead after dt; the drag keeps 0.4 of that way and is
    // not scaled by dt again.
    q2.Slerp(q, q1, k_DragConstant);
    cQuat qn;
    qn.Slerp(q2, qt, k_SpringConstant * dt);

    m_TranslationVelocity = cVector((n.x - c.x) / dt, (n.y - c.y) / dt, (n.z - c.z) / dt, 0.0f);
    m_RotationVelocity = cQuat((qn.x - q.x) / dt, (qn.y - q.y) / dt, (qn.z - q.z) / dt, (qn.w - q.w) / dt);

    qn.ToMatrix(*m_ModifiedValue);
    // Written after ToMatrix so that wa holds the sprung position whatever the rotation write
    // leaves there.
    m_ModifiedValue->wa = cVector(n.x, n.y, n.z, 1.0f);
    m_LastTick = now;
    const float dx = target.x - n.x;
    const float dy = target.y - n.y;
    const float dz = target.z - n.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace AnimPlayer::SimpleSmoother

namespace AnimPlayer::NullModifier {

void TransformModifier::Attach(const cTime&, cMatrix* value) {
    m_ModifiedValue = value;
    if (value != nullptr) {
        // A null value leaves the earlier target in place.
        m_TargetValue = *value;
    }
}

float TransformModifier::Tick(const cTime& now) {
    m_LastTick = now;
    if (m_ModifiedValue != nullptr) {
        *m_ModifiedValue = m_TargetValue;
    }
    return 0.0f;
}

}  // namespace AnimPlayer::NullModifier
