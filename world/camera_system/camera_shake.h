// A camera shake: a displacement of the camera (and optionally its target) that holds for a sustain
// period and then decays. Nothing here starts one; callers set the fields and the active flag.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

class CameraShake {
public:
    enum : std::int32_t { kRandomAlongDirection = 0, kCosineAlongDirection = 1, kRandomDirection = 2 };

    CameraShake() { Reset(); }
    void Reset();
    void Process(float dt);
    void CalculateShakeDisplacement(float scale, cVector& out);
    void Apply(cVector& position, cVector& target);

    bool m_Active;
    bool m_ShakeTarget;
    std::int32_t m_Type;
    cVector m_Direction;
    cVector m_LastDisplacement;
    float m_Period;
    float m_Time;
    float m_SustainPeriod;
    float m_DecayPeriod;
    float m_Magnitude;
    float m_AngleFactor;
    float m_ShakeScaleFactor;
};
