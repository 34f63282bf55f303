// Input's side of the service slots that lower subsystems call.
#include "input/input_services.h"
#include "input/input_manager.h"
#include "input/input_mapping_services.h"
#include "input/speaker/wiimote_speaker.h"

namespace {

class cInputServices final : public iInputServices, public iInputMappingServices {
public:
    cInputServices() {
        Service<iInputServices>::Install(this);
        Service<iInputMappingServices>::Install(this);
    }
    void InputManagerInit() override { InputManager::Init(); }
    void InputManagerUpdate() override { InputManager::Update(); }
    void StopAllRumble() override { InputManager::StopAllRumble(); }
    int GetControllerIndexFromPlayerIndex(int player) const override {
        return InputManager::GetControllerIndexFromPlayerIndex(player);
    }
    bool HardStopMotor(int controller) override {
        if (controller < 0 || controller >= InputManager::kControllers) {
            return false;
        }
        cDeviceFFB* device = cPlatformInput::GetDeviceFFB(static_cast<std::uint8_t>(controller));
        if (device == nullptr) {
            return false;
        }
        device->HardStopMotor();
        return true;
    }
    void SpeakerStopAllSounds() override {
        if (WiimoteSpeaker* speaker = WiimoteSpeaker::Instance()) {
            speaker->StopAllSounds();
        }
    }
    void ClearPlayerToControllerInputMapping(int player) override {
        InputManager::ClearPlayerToControllerInputMapping(player);
    }
    void DisconnectNonmappedControllers() override { InputManager::DisconnectNonmappedControllers(); }
};

cInputServices gInputServices;

}  // namespace
