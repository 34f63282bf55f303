/*
 * Turns a strength from 0 to 1 into on and off calls to the pad manager, one per UpdateOscillation
 * call.
 */
#include "input/rumble/device_ffb.h"

#include "input/pad/pad_manager.h"

void cDeviceFFB::StartMotor(float strength) {
    mMotorRunning = true;
    if (strength != -1.0f) {
        mOscillationScalar = strength;
    }
    PlatformPadManager::StartMotor(mPort);
}

void cDeviceFFB::StopMotor() {
    mMotorRunning = false;
    PlatformPadManager::StopMotor(mPort);
}

void cDeviceFFB::HardStopMotor() {
    mOscillationScalar = 0.0f;
    mMotorRunning = false;
    PlatformPadManager::HardStopMotor(mPort);
}

void cDeviceFFB::UpdateOscillation() {
    // Strength 0.75 gives x = 0.5, so 7 steps on and 1 off; 0.25 gives 1 on and 7 off. At 0 there
    // is no on step, at 1 no off step.
    const float x = 2.0f * (mOscillationScalar - 0.5f);
    const std::int32_t on = x == -1.0f ? 0 : (x <= 0.0f ? 1 : static_cast<std::int32_t>(15.0f * x));
    const std::int32_t off = x == 1.0f ? 0 : (x >= 0.0f ? 1 : static_cast<std::int32_t>(15.0f * -x));
    if (mOscillationFrame >= on + off) {
        mOscillationFrame = 0;
    }
    if (mOscillationFrame < on) {
        mMotorRunning = true;
        PlatformPadManager::StartMotor(mPort);
    } else {
        mMotorRunning = false;
        PlatformPadManager::StopMotor(mPort);
    }
    ++mOscillationFrame;
}
