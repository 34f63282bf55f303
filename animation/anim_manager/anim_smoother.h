// Springs that ease a value towards a target: the animation writes the target, the spring moves the value
// it is attached to, so a jump in the animation arrives as a short glide. The float and colour springs take
// one step a tick whatever the time between; the matrix spring scales its step by the time.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

namespace AnimPlayer::SimpleSmoother {

// What the three springs share: the value they move, its target and the time of the last step. Derived
// supplies Stop, which rests its own velocities.
template <class T, class Derived>
class Spring {
public:
    // Takes value's current contents as the target, at rest.
    void Attach(const cTime& now, T* value) {
        m_ModifiedValue = value;
        if (value != nullptr) {
            m_TargetValue = *value;
        }
        static_cast<Derived*>(this)->Stop(now);
    }
    void Detach() { m_ModifiedValue = nullptr; }
    // Jumps to the target and rests there.
    void Snap(const cTime& now) {
        if (m_ModifiedValue != nullptr) {
            *m_ModifiedValue = m_TargetValue;
        }
        static_cast<Derived*>(this)->Stop(now);
    }

    T m_TargetValue{};
    T* m_ModifiedValue = nullptr;
    cTime m_LastTick{0};
};

class FloatModifier : public Spring<float, FloatModifier> {
public:
    static constexpr float k_SpringConstant = 0.2f;
    static constexpr float k_DragConstant = 0.4f;

    virtual ~FloatModifier() = default;
    // Rests where it is.
    void Stop(const cTime& now);
    // One step; answers the error left relative to the target. 0 and no change without a value or when no
    // time has passed.
    float Tick(const cTime& now);

    float m_Velocity = 0.0f;  // a tick
};

// Each byte of a packed colour (red in bits 0-7 … alpha in 24-31) springs on its own.
class RgbaModifier : public Spring<std::uint32_t, RgbaModifier> {
public:
    static constexpr float k_SpringConstant = 0.2f;
    static constexpr float k_DragConstant = 0.4f;

    virtual ~RgbaModifier() = default;
    void Stop(const cTime& now);
    // One step; answers the largest byte's distance left to its target, over 255.
    float Tick(const cTime& now);

    float m_VelocityR = 0.0f;  // colour units a tick
    float m_VelocityG = 0.0f;
    float m_VelocityB = 0.0f;
    float m_VelocityA = 0.0f;
};

class TransformModifier : public Spring<cMatrix, TransformModifier> {
public:
    static constexpr float k_SpringConstant = 5.0f;
    static constexpr float k_DragConstant = 0.4f;

    virtual ~TransformModifier() = default;
    void Stop(const cTime& now);
    // One step scaled by the time since the last; answers the distance left to the target's translation.
    // 0 and no change without a value or when no time has passed.
    float Tick(const cTime& now);

    cVector m_TranslationVelocity{0.0f, 0.0f, 0.0f, 0.0f};  // units a second
    cQuat m_RotationVelocity{0.0f, 0.0f, 0.0f, 0.0f};       // quaternion change a second
};

}  // namespace AnimPlayer::SimpleSmoother

// Pass-through modifiers: the shown value is the target, unsmoothed.
namespace AnimPlayer::NullModifier {

class FloatModifier {
public:
    virtual ~FloatModifier() = default;
};

class RgbaModifier {
public:
    virtual ~RgbaModifier() = default;
};

class TransformModifier {
public:
    virtual ~TransformModifier() = default;
    // Takes value's current contents as the target.
    void Attach(const cTime& now, cMatrix* value);
    void Detach() { m_ModifiedValue = nullptr; }
    // Copies the target into the value; always 0.
    float Tick(const cTime& now);

    cMatrix m_TargetValue{};
    cMatrix* m_ModifiedValue = nullptr;
    cTime m_LastTick{0};
};

}  // namespace AnimPlayer::NullModifier
