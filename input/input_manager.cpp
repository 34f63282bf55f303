#include "input/input_manager.h"

#include "input/input_services.h"

namespace {

cDeviceFFB gDevices[InputManager::kControllers];

class cInputServices final : public iInputServices {
public:
    cInputServices() { Service<iInputServices>::Install(this); }
    void InputManagerInit() override { InputManager::Init(); }
    void InputManagerUpdate() override { InputManager::Update(); }
    void StopAllRumble() override { InputManager::StopAllRumble(); }
    int GetControllerIndexFromPlayerIndex(int player) const override {
        return InputManager::GetControllerIndexFromPlayerIndex(player);
    }
    bool HardStopMotor(int controller) override {
        cDeviceFFB* device = cPlatformInput::GetDeviceFFB(controller);
        if (device == nullptr) {
            return false;
        }
        device->HardStopMotor();
        return true;
    }
    void SpeakerStopAllSounds() override { WiimoteSpeaker::GetMe()->StopAllSounds(); }
};

cInputServices gInputServices;

}  // namespace

void InputManager::Init() {
    for (bool& enabled : s_RumbleEnabled) {
        enabled = true;
    }
    s_PlayerController[0] = 0;
    for (int p = 1; p < kPlayers; ++p) {
        s_PlayerController[p] = -1;
    }
}

void InputManager::StopAllRumble() {
    ++s_RumbleStops;
    for (cDeviceFFB& device : gDevices) {
        device.mStrength = 0.0f;
        device.mStopped = true;
    }
}

int InputManager::GetControllerIndexFromPlayerIndex(int player) {
    if (player < 0 || player >= kPlayers) {
        return -1;
    }
    return s_PlayerController[player];
}

void InputManager::AssignController(int player, int controller) {
    if (player >= 0 && player < kPlayers) {
        s_PlayerController[player] = controller;
    }
}

void cDeviceFFB::HardStopMotor() {
    mStrength = 0.0f;
    mStopped = true;
    ++mHardStops;
}

cDeviceFFB* cPlatformInput::GetDeviceFFB(int controller) {
    if (controller < 0 || controller >= InputManager::kControllers) {
        return nullptr;
    }
    return &gDevices[controller];
}

WiimoteSpeaker* WiimoteSpeaker::GetMe() {
    static WiimoteSpeaker speaker;
    return &speaker;
}
