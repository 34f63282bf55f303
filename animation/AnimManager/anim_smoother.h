// A spring that eases a matrix towards a target: the animation writes the target, the spring moves the
// value it is attached to, so a jump in the animation arrives as a short glide.
#pragma once
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

namespace AnimPlayer::SimpleSmoother {

class TransformModifier {
public:
    static constexpr float k_SpringConstant = 5.0f;
    static constexpr float k_DragConstant = 0.4f;

    // Takes value's current contents as the target, at rest.
    void Attach(const cTime& now, cMatrix* value);
    void Detach() { m_ModifiedValue = nullptr; }
    // Jumps to the target and rests there.
    void Snap(const cTime& now);
    // Rests where it is.
    void Stop(const cTime& now);
    // One step scaled by the time since the last; answers the distance left to the target's translation.
    // 0 and no change without a value or when no time has passed.
    float Tick(const cTime& now);

    cMatrix m_TargetValue{};
    cMatrix* m_ModifiedValue = nullptr;
    cTime m_LastTick{0};
    cVector m_TranslationVelocity{0.0f, 0.0f, 0.0f, 0.0f};  // units a second
    cQuat m_RotationVelocity{0.0f, 0.0f, 0.0f, 0.0f};       // quaternion change a second
};

}  // namespace AnimPlayer::SimpleSmoother
