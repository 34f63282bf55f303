// What lower subsystems call of input.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iInputServices {
public:
    virtual ~iInputServices() = default;

    virtual void InputManagerInit() = 0;    // InputManager::Init
    virtual void InputManagerUpdate() = 0;  // InputManager::Update
    virtual void StopAllRumble() = 0;       // InputManager::StopAllRumble
    // InputManager::GetControllerIndexFromPlayerIndex: negative when no controller is assigned.
    [[nodiscard]] virtual int GetControllerIndexFromPlayerIndex(int player) const = 0;
    // cPlatformInput::GetDeviceFFB(controller)->HardStopMotor(); false when there is no such device.
    virtual bool HardStopMotor(int controller) = 0;
    virtual void SpeakerStopAllSounds() = 0;  // WiimoteSpeaker::StopAllSounds
};
