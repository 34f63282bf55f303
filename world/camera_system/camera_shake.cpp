/*
 * Ages a camera shake and turns it into an offset for the camera. Process advances the clock and
 * sets the scale factor, CalculateShakeDisplacement multiplies that factor into the magnitude, and
 * Apply adds the result to the position. After Reset the factor is zero, so Apply moves nothing
 * until Process has run.
 */
#include "world/camera_system/camera_shake.h"

#include <cmath>

#include "framework/random/random_number.h"

void CameraShake::Reset() {
    m_Active = false;
    m_ShakeTarget = false;
    m_Type = 0;
    m_Direction = VectorZero;
    m_LastDisplacement = VectorZero;
    m_Period = 0.0f;
    m_Time = 0.0f;
    m_SustainPeriod = 0.0f;
    m_DecayPeriod = 0.0f;
    m_Magnitude = 0.0f;
    m_AngleFactor = 0.0f;
    m_ShakeScaleFactor = 0.0f;
}

void CameraShake::Process(float dt) {
    m_ShakeScaleFactor = 1.0f;
    if (!m_Active) {
        return;
    }
    m_Time += dt;
    if (m_Time <= m_SustainPeriod) {
        return;
    }
    const float t = m_Time - m_SustainPeriod;
    if (t < m_DecayPeriod) {
        // Falls in a straight line from 1 to 0: with a sustain of 2, a decay of 4 and a time of 3,
        // t is 1 and the factor is 0.75. t is above zero here, so a decay period of zero never
        // reaches the division.
        m_ShakeScaleFactor = (m_DecayPeriod - t) / m_DecayPeriod;
    } else {
        m_Active = false;
    }
}

namespace {
float NonCriticalUnit(float min, float max) {
    RandomNumberManager* const random = RandomNumberManager::GetInstance();
    return random != nullptr ? random->NonCriticalFRand(min, max) : 0.5f * (min + max);
}
}  // namespace

void CameraShake::CalculateShakeDisplacement(float scale, cVector& out) {
    switch (m_Type) {
        case kRandomAlongDirection:
            out = m_Direction * (scale * m_Magnitude * NonCriticalUnit(-0.5f, 0.5f));
            break;
        case kCosineAlongDirection:
            out = m_Direction * (scale * m_Magnitude * std::cos(m_Time * m_AngleFactor));
            break;
        case kRandomDirection: {
            const float x = NonCriticalUnit(0.0f, 1.0f);
            const float y = NonCriticalUnit(0.0f, 1.0f);
            const float z = NonCriticalUnit(0.0f, 1.0f);
            out = Normalised(cVector(x, y, z)) * (m_Magnitude * scale);
            break;
        }
        default:
            out = VectorZero;
            break;
    }
    // A displacement is a direction, so w is zero and adding it leaves the w of a position as it
    // was.
    out.w = 0.0f;
    m_LastDisplacement = out;
}

void CameraShake::Apply(cVector& position, cVector& target) {
    cVector displacement;
    CalculateShakeDisplacement(m_ShakeScaleFactor, displacement);
    position = position + displacement;
    if (m_ShakeTarget) {
        target = target + displacement;
    }
}
