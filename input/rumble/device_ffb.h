// One remote's vibration motor. The motor is only on or off, so strength is made by switching it
// from one simulation step to the next in a fixed pattern.
#pragma once
#include <cstdint>

class cDeviceFFB {
public:
    // -1.0 keeps the strength last set.
    void StartMotor(float strength);
    void StopMotor();
    void HardStopMotor();
    void ResetOscillation() { mOscillationFrame = 0; }
    void UpdateOscillation();

    std::uint8_t mPort = 0;
    bool mMotorRunning = false;
    std::int32_t mOscillationFrame = 0;
    float mOscillationScalar = 0.0f;
};
