// Input's side of the service slots that lower subsystems call.
#include "framework/services/input_services.h"
#include "input/input_manager.h"
#include "input/input_mapping_services.h"
#include "input/speaker/wiimote_speaker.h"

namespace {

// Holds no state of its own: the calls go on to InputManager's static functions, to the
// force-feedback device or to the Wiimote speaker. One object answers for both interfaces, so
// callers of either slot reach the same input manager without including its header.
class cInputServices final : public iInputServices, public iInputMappingServices {
public:
    // Constructing the object is what registers it. Each Install gets this as its own interface
    // type, and both slots refer to this one object.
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
        // The range is checked before the cast to eight bits; otherwise 256 would wrap to 0 and
        // stop the motor of controller 0.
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
    const sLocalGameInput* GetControllerGameInput(int controller) const override {
        // As in HardStopMotor, the check must come before the narrowing cast. An index out of
        // range gives nullptr, so callers must test the result.
        if (controller < 0 || controller >= InputManager::kControllers) {
            return nullptr;
        }
        return &InputManager::GetControllerGameInput(static_cast<std::uint8_t>(controller));
    }
    int GetPlayerIndicesFromControllerIndex(int controller, int* out) const override {
        std::int32_t players[InputManager::kPlayers] = {};
        const std::int32_t count = InputManager::GetPlayerIndicesFromControllerIndex(controller, players);
        // The bound on i keeps the copy inside players, so out needs room for at most kPlayers
        // entries. Entries of out past the count are left untouched.
        for (std::int32_t i = 0; i < count && i < InputManager::kPlayers; ++i) {
            out[i] = players[i];
        }
        return count;
    }
    void SetPresetIndices(int controller, int menu, int game) override {
        InputManager::SetMenuPresetIndex(static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(menu));
        InputManager::SetGamePresetIndex(static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(game));
    }
    void SetControllersAssigned(bool assigned) override { InputManager::mControllersAssigned = assigned; }
    void DoRumble(int controller, float seconds, float strength) override {
        InputManager::DoRumble(controller, seconds, strength);
    }
    void ClearPlayerToControllerInputMapping(int player) override {
        InputManager::ClearPlayerToControllerInputMapping(player);
    }
    void DisconnectNonmappedControllers() override { InputManager::DisconnectNonmappedControllers(); }
};

// Built during static initialisation, so the slots are filled before main runs. Static
// initialisers in other source files may run earlier and must not rely on them.
cInputServices gInputServices;

}  // namespace
