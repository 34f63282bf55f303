/*
 * Flies a camera from control axes and elapsed ticks. SetControls stores the clamped axes, Update
 * applies them over the time since the previous call, and GetUpdate turns the resulting position
 * and angles into a camera record. The axes stay in force until they are set again.
 */
#include "assets/zone/debug_camera.h"

#include <algorithm>

#include "foundation/maths/fast_trig.h"

namespace SOV {

namespace debug_camera {

[[nodiscard]] float Axis(float value) {
    return std::clamp(value, -1.0f, 1.0f);
}

}  // namespace debug_camera

void DebugCamera::SetControls(const DebugCameraControls& controls) {
    using debug_camera::Axis;
    mControls = DebugCameraControls{Axis(controls.mForward), Axis(controls.mRight), Axis(controls.mUp),
                                    Axis(controls.mYaw), Axis(controls.mPitch)};
}

void DebugCamera::Reset(const cVector& position, float yaw, float pitch) {
    mPosition = position;
    mYaw = yaw;
    mPitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
    mHasTime = false;
}

cVector DebugCamera::Heading() const {
    const float level = qcosf(mPitch);
    return cVector(qsinf(mYaw) * level, qsinf(mPitch), qcosf(mYaw) * level);
}

void DebugCamera::Update(const cTime& time) {
    // Without an earlier time the step is zero, so the first update after Reset only records the
    // time.
    const std::int32_t ticks = mHasTime ? (time - mLastTime).mTicks : 0;
    mLastTime = time;
    mHasTime = true;
    if (ticks <= 0) {
        return;
    }
    const float seconds = static_cast<float>(ticks) / static_cast<float>(cTime::kTicksPerSecond);
    mYaw += mControls.mYaw * kRadiansPerSecond * seconds;
    mPitch = std::clamp(mPitch + mControls.mPitch * kRadiansPerSecond * seconds, -kPitchLimit, kPitchLimit);
    // Right is the heading turned a quarter and kept level: at yaw 0 the heading is +z and right
    // is +x.
    const cVector right(qcosf(mYaw), 0.0f, -qsinf(mYaw));
    const cVector move = Heading() * mControls.mForward + right * mControls.mRight + cVector(0.0f, mControls.mUp, 0.0f);
    mPosition = mPosition + move * (kMetresPerSecond * seconds);
}

sCameraUpdate DebugCamera::GetUpdate() const {
    sCameraUpdate update;
    update.Pos = mPosition;
    update.Dir = Heading();
    return update;
}

}  // namespace SOV
