// What lower subsystems call of input.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "framework/services/input_records.h"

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
    // InputManager::mGameStruct of the controller; null outside 0-3 or with no input.
    [[nodiscard]] virtual const sLocalGameInput* GetControllerGameInput(int controller) const {
        (void)controller;
        return nullptr;
    }
    // InputManager::GetPlayerIndicesFromControllerIndex: how many players the controller serves (at most 4
    // written to out).
    virtual int GetPlayerIndicesFromControllerIndex(int controller, int* out) const {
        (void)controller;
        (void)out;
        return 0;
    }
    // InputManager::SetMenuPresetIndex and SetGamePresetIndex, and mControllersAssigned.
    virtual void SetPresetIndices(int controller, int menu, int game) {
        (void)controller;
        (void)menu;
        (void)game;
    }
    virtual void SetControllersAssigned(bool assigned) { (void)assigned; }
    // InputManager::DoRumble(controller, seconds, strength).
    virtual void DoRumble(int controller, float seconds, float strength) {
        (void)controller;
        (void)seconds;
        (void)strength;
    }
};
