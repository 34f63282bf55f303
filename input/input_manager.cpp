/*
 * Turns mapped item values into game, menu and debug-camera records for each controller, and
 * drives the rumble motors. Update refreshes the remapper first, then the mappers, then the
 * records, so that a step's input passes through in one call. Players reach a record through
 * mPlayerToControllerMapping, while rumble goes from a controller through the remapper to its
 * device. Timed rumble is a table of end times, which DoRumble fills and UpdateRumble runs down,
 * with interrupts masked because a signal-thread callback clears it too.
 */
#include "input/input_manager.h"

#include "framework/clocks/clocks.h"
#include "framework/flow/game_state.h"
#include "input/input_conversions.h"
#include "input/pad/pad_manager.h"
#include "platform/os/os_interrupt.h"

namespace input_manager {

using namespace InputConversions;

// Compared strictly against the combined axis, so a value of exactly 0.3 gives no direction.
constexpr float kDirectionThreshold = 0.3f;

// One controller's item values and written flags of a mapper.
struct Items {
    // Held by reference: an Items is a short-lived view, built anew in each Build method.
    const cControlMapper& mapper;
    std::uint8_t c;
    [[nodiscard]] std::uint16_t V(std::uint16_t item) const { return mapper.Value(c, item); }
    [[nodiscard]] bool W(std::uint16_t item) const { return mapper.Written(c, item); }
    [[nodiscard]] bool Pressed(std::uint16_t item) const { return V(item) != 0; }
    // The written flags matter for the stick: an item value of 0 converts to -1.0, so an unwritten
    // stick would otherwise read as fully negative.
    [[nodiscard]] float Combined(std::uint16_t p, std::uint16_t n, std::uint16_t s) const {
        return CombinedAxis(W(p), V(p), W(n), V(n), W(s), V(s));
    }
};

float Now() {
    return KRELL::Clocks::Time::GetTimeStamp().Get_s();
}

}  // namespace input_manager

using input_manager::Items;
using InputConversions::SetPair;

void InputManager::Init() {
    // The device layer comes up before the remapper, which is handed its address.
    mPlatformInput.Init();
    mRemapper.Init(&mPlatformInput);
    mInit = true;
    ResetRumble();
    for (bool& enabled : mRumbleEnabled) {
        enabled = true;
    }
    mPlayerToControllerMapping[0] = 0;
    for (int p = 1; p < kPlayers; ++p) {
        mPlayerToControllerMapping[p] = -1;
    }
}

void InputManager::Deinit() {
    // Motors are stopped while the device layer is still up to list the devices.
    StopAllRumble();
    mPlatformInput.Deinit();
    mInit = false;
}

// Run this once per simulation step. Each Changed flag compares with the previous call, so a
// second call in the same step would clear the flags before anyone had read them.
void InputManager::Update() {
    mRemapper.Update();
    UpdateRumble();
    mGameControlMapper.Update();
    mMenuControlMapper.Update();
    mDebugCamControlMapper.Update();
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        BuildGameStruct(c);
        BuildMenuStruct(c);
    }
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        BuildDebugCamStruct(c);
    }
}

void InputManager::BuildGameStruct(std::uint8_t c) {
    using namespace InputConversions;
    const Items in{mGameControlMapper, c};
    sLocalGameInput& g = mGameStruct[c];
    // These four axes have their dead zones applied one by one, so a stick held at 0.8 and 0.1
    // yields only the first. The two right-stick values below pass through without a dead zone.
    g.MoveUpDown = AxialDeadZone(Axis(in.V(1)));
    g.MoveLeftRight = AxialDeadZone(Axis(in.V(0)));
    g.MGInputUpDown = AxialDeadZone(Axis(in.V(17)));
    g.MGInputLeftRight = AxialDeadZone(Axis(in.V(16)));
    g.MGInputRightStickLeftRight = Axis(in.V(18));
    g.MGInputRightStickUpDown = Axis(in.V(19));
    // The second field of each pair is true on release as well as on press, whatever its name
    // says. A reader that wants a fresh press must test both fields.
    SetPair(g.BidUp, g.BidUpPressed, in.Pressed(7));
    SetPair(g.BidDown, g.BidDownPressed, in.Pressed(8));
    SetPair(g.Accept, g.AcceptPressed, in.Pressed(9));
    SetPair(g.Decline, g.DeclinePressed, in.Pressed(10));
    SetPair(g.Finish, g.FinishPressed, in.Pressed(11));
    SetPair(g.PauseState, g.PauseStateChanged, in.Pressed(12));
    SetPair(g.Zoom, g.ZoomPressed, in.Pressed(2));
    SetPair(g.PanLeft, g.PanLeftPressed, in.Pressed(3));
    SetPair(g.PanUp, g.PanUpPressed, in.Pressed(4));
    SetPair(g.PanRight, g.PanRightPressed, in.Pressed(5));
    SetPair(g.PanDown, g.PanDownPressed, in.Pressed(6));
    SetPair(g.Left, g.LeftPressed, in.Pressed(14));
    SetPair(g.Right, g.RightPressed, in.Pressed(15));
    SetPair(g.ChangeCamera, g.ChangeCameraPressed, in.Pressed(13));
    SetPair(g.Skip, g.SkipPressed, in.Pressed(22));
}

void InputManager::BuildMenuStruct(std::uint8_t c) {
    using namespace InputConversions;
    const Items in{mMenuControlMapper, c};
    sLocalMenuInput& m = mMenuStruct[c];
    // Without a written item the pointer rests at 0, the middle, rather than at the -1.0 that a
    // zero value would convert to.
    m.PointerX = in.W(13) ? Axis(in.V(13)) : 0.0f;
    m.PointerY = in.W(14) ? Axis(in.V(14)) : 0.0f;

    // The arguments are the positive, negative and stick items, so item 4 is right and item 3 is
    // left.
    const float x = in.Combined(4, 3, 5);
    const float y = in.Combined(1, 0, 2);  // positive is down
    bool dirs[4] = {y<-input_manager::kDirectionThreshold, y> input_manager::kDirectionThreshold,
                    x<-input_manager::kDirectionThreshold, x> input_manager::kDirectionThreshold};
    // Uses the same four items as the directions but ignores the stick and the threshold: item 4
    // at 16384 is 0.25, which sets nav[1] but not dirs[3].
    bool nav[4] = {in.Pressed(3), in.Pressed(4), in.Pressed(0), in.Pressed(1)};
    // No diagonals: two at once count as none.
    for (bool* set : {dirs, nav}) {
        // The two sets are judged apart. A cancelled direction reads as released: hold up, add
        // right, and both go false; let go of right, and up counts as newly pressed.
        if (set[0] + set[1] + set[2] + set[3] >= 2) {
            set[0] = set[1] = set[2] = set[3] = false;
        }
    }
    SetPair(m.UpState, m.UpChanged, dirs[0]);
    SetPair(m.DownState, m.DownChanged, dirs[1]);
    SetPair(m.LeftState, m.LeftChanged, dirs[2]);
    SetPair(m.RightState, m.RightChanged, dirs[3]);
    SetPair(m.ToggleNavLocationsState, m.ToggleNavLocationsChanged, nav[0]);
    SetPair(m.ToggleNavCharactersState, m.ToggleNavCharactersChanged, nav[1]);
    SetPair(m.NavItemUpState, m.NavItemUpChanged, nav[2]);
    SetPair(m.NavItemDownState, m.NavItemDownChanged, nav[3]);
    SetPair(m.SelectState, m.SelectChanged, in.Pressed(7));
    SetPair(m.MouseSelectState, m.MouseSelectChanged, in.Pressed(8));
    SetPair(m.BackState, m.BackChanged, in.Pressed(9));
    SetPair(m.DebugL2State, m.DebugL2Changed, in.Pressed(11));
    SetPair(m.DebugR2State, m.DebugR2Changed, in.Pressed(12));
    SetPair(m.StartState, m.StartChanged, in.Pressed(6));
    SetPair(m.HomeState, m.HomeChanged, in.Pressed(10));
    // Item 7 also feeds Select above, so one press raises both pairs in the same step.
    SetPair(m.NavItemSelectState, m.NavItemSelectChanged, in.Pressed(7));
}

void InputManager::BuildDebugCamStruct(std::uint8_t c) {
    using namespace InputConversions;
    using B = sLocalDebugInput;
    const Items in{mDebugCamControlMapper, c};
    sLocalDebugInput& d = mDebugCamStruct[c];
    const auto pair = [&](B::Button button, std::uint16_t item) {
        SetPair(d.Buttons[button].State, d.Buttons[button].Changed, in.Pressed(item));
    };
    // This loop and the two below count through the Button enumerators, so their order must match
    // the item order; with i = 2 the next loop feeds NextObj + 2 from item 12.
    for (int i = 0; i <= 5; ++i) {
        pair(static_cast<B::Button>(B::Toggle1 + i), static_cast<std::uint16_t>(i));
    }
    for (int i = 0; i < 8; ++i) {
        pair(static_cast<B::Button>(B::NextObj + i), static_cast<std::uint16_t>(10 + i));
    }
    for (int i = 0; i < 12; ++i) {
        pair(static_cast<B::Button>(B::LeftButtonsUp + i), static_cast<std::uint16_t>(33 + i));
    }
    pair(B::SelectButton, 46);
    pair(B::StartButton, 45);
    pair(B::LeftStickButton, 47);
    pair(B::RightStickButton, 48);
    d.ForwardsBackwards = in.Combined(20, 19, 18);
    d.LeftRight = in.Combined(23, 22, 21);
    // Movement is treated as one vector, so a slight sideways lean survives a strong forward push
    // instead of being cut to 0.
    RadialDeadZone(d.ForwardsBackwards, d.LeftRight);
    d.UpDown = in.Combined(29, 28, 27);
    d.RotLeftRight = in.Combined(32, 31, 30);
    // Turning and height share one radial zone: 0.8 with 0.1 keeps about 0.09 of the smaller
    // value, where an axial zone would drop it.
    RadialDeadZone(d.RotLeftRight, d.UpDown);
    d.RotUpDown = AxialDeadZone(in.Combined(26, 25, 24));
}

void InputManager::ClearPlayerToControllerInputMapping(std::int32_t p) {
    if (p > 0 && p < kPlayers) {
        mPlayerToControllerMapping[p] = -1;
    }
}

// Passing -1 gives true as long as some player has no controller.
bool InputManager::IsControllerIndexMapped(std::int32_t c) {
    for (const std::int32_t mapped : mPlayerToControllerMapping) {
        if (mapped == c) {
            return true;
        }
    }
    return false;
}

bool InputManager::AssignControllerToPlayer(std::int32_t p, MappingType type) {
    if (p < 0 || p >= kPlayers) {
        return false;
    }
    for (std::uint8_t d = 0; d < mPlatformInput.DeviceCount(); ++d) {
        if (type == eOwnController) {
            const std::int32_t c = mPlatformInput.ControllerHint(d);
            // The player's own current controller counts as taken too, so asking again looks for a
            // different one. Devices of type 0 are passed over.
            if (!IsControllerIndexMapped(c) && mPlatformInput.DeviceType(d) != 0) {
                mPlayerToControllerMapping[p] = c;
                return true;
            }
        } else if (mPlayerToControllerMapping[0] != -1) {
            mPlayerToControllerMapping[p] = mPlayerToControllerMapping[0];
            return true;
        } else if (mPlatformInput.DeviceType(d) != 0) {
            mPlayerToControllerMapping[0] = mPlatformInput.ControllerHint(d);
        }
    }
    return false;
}

bool InputManager::IsControllerInputMappingValidForPlayer(std::int32_t p) {
    // A player without a controller, or an index out of range, has nothing to check and passes.
    if (GetControllerIndexFromPlayerIndex(p) == -1) {
        return true;
    }
    for (std::uint8_t d = 0; d < mPlatformInput.DeviceCount(); ++d) {
        if (mRemapper.ControllerIndexToDeviceIndex(mPlatformInput.ControllerHint(d)) != kNoDevice) {
            return true;
        }
    }
    return false;
}

bool InputManager::IsControllerInputMappingValidForPlayers() {
    for (std::int32_t p = 0; p < kPlayers; ++p) {
        if (!IsControllerInputMappingValidForPlayer(p)) {
            return false;
        }
    }
    return true;
}

// Counts players, not controllers: two players sharing one controller count as two.
std::int32_t InputManager::GetNumberMappedPlayers() {
    std::int32_t count = 0;
    for (const std::int32_t mapped : mPlayerToControllerMapping) {
        count += mapped != -1 ? 1 : 0;
    }
    return count;
}

std::int32_t InputManager::GetPlayerIndicesFromControllerIndex(std::int32_t c, std::int32_t* out) {
    std::int32_t count = 0;
    for (std::int32_t p = 0; p < kPlayers; ++p) {
        if (mPlayerToControllerMapping[p] == c) {
            // A null out asks for the count only; otherwise it needs room for kPlayers entries,
            // since all the players may share one controller.
            if (out != nullptr) {
                out[count] = p;
            }
            ++count;
        }
    }
    return count;
}

std::int32_t InputManager::GetControllerIndexFromPlayerIndex(std::int32_t p) {
    return p >= 0 && p < kPlayers ? mPlayerToControllerMapping[p] : -1;
}

sLocalGameInput& InputManager::GetPlayerGameInput(std::int32_t p) {
    const std::int32_t c = GetControllerIndexFromPlayerIndex(p);
    // The range is checked here because the setters store whatever controller number they are
    // given.
    return mGameStruct[c >= 0 && c < kControllers ? c : kControllers - 1];
}

sLocalMenuInput& InputManager::GetPlayerMenuInput(std::int32_t p) {
    const std::int32_t c = GetControllerIndexFromPlayerIndex(p);
    return mMenuStruct[c >= 0 && c < kControllers ? c : kControllers - 1];
}

bool InputManager::DetectMenuInputButtonPress(std::uint8_t c) {
    // The mask keeps the index within the four records; 5 reads controller 1.
    const sLocalMenuInput& m = mMenuStruct[c & 3];
    const bool pairs[][2] = {
        {m.UpState, m.UpChanged},
        {m.DownState, m.DownChanged},
        {m.LeftState, m.LeftChanged},
        {m.RightState, m.RightChanged},
        {m.SelectState, m.SelectChanged},
        {m.MouseSelectState, m.MouseSelectChanged},
        {m.BackState, m.BackChanged},
        {m.DebugL2State, m.DebugL2Changed},
        {m.DebugR2State, m.DebugR2Changed},
        {m.StartState, m.StartChanged},
        {m.ToggleNavLocationsState, m.ToggleNavLocationsChanged},
        {m.ToggleNavCharactersState, m.ToggleNavCharactersChanged},
        {m.NavItemUpState, m.NavItemUpChanged},
        {m.NavItemDownState, m.NavItemDownChanged},
        {m.NavItemSelectState, m.NavItemSelectChanged},
    };
    for (const auto& pair : pairs) {
        // Changed alone would also report a release.
        if (pair[0] && pair[1]) {
            return true;
        }
    }
    return false;
}

bool InputManager::DetectMenuInputButtonPressAnyValidController() {
    for (std::uint8_t d = 0; d < mPlatformInput.DeviceCount(); ++d) {
        if (mPlatformInput.DeviceType(d) != 0 && DetectMenuInputButtonPress(mPlatformInput.ControllerHint(d))) {
            return true;
        }
    }
    return false;
}

void InputManager::DisconnectNonmappedControllers() {
    for (std::uint8_t d = 0; d < mPlatformInput.DeviceCount(); ++d) {
        // One player's claim is enough to keep a shared controller connected.
        if (!IsControllerIndexMapped(mPlatformInput.ControllerHint(d))) {
            PlatformPadManager::PadDisconnect(d);
        }
    }
}

void InputManager::SetDebugCamPresetIndex(std::uint8_t n) {
    // All controllers get the same preset, which is why the getter can read controller 0 alone.
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        mDebugCamControlMapper.PresetIndex(c) = n;
    }
}

cDeviceFFB* InputManager::GetControllerDeviceFFB(std::uint8_t c) {
    const std::uint8_t d = mRemapper.ControllerIndexToDeviceIndex(c);
    // Null means that no device stands behind the controller, so callers test the result before
    // they use it.
    return d == kNoDevice ? nullptr : cPlatformInput::GetDeviceFFB(d);
}

// Sets no end time, so UpdateRumble does not time this rumble out: it runs until something stops
// the motor.
void InputManager::StartRumble(std::uint8_t c, float strength, bool) {
    cDeviceFFB* record = GetControllerDeviceFFB(c);
    if (c < kControllers && mRumbleEnabled[c] && record != nullptr) {
        record->StartMotor(strength);
    }
}

void InputManager::StopRumble(std::uint8_t c) {
    cDeviceFFB* record = GetControllerDeviceFFB(c);
    if (c < kControllers && mRumbleEnabled[c] && record != nullptr) {
        record->HardStopMotor();
    }
}

// Marks every controller as having no timed rumble. The motors themselves are left alone, so
// callers that want silence stop them too.
void InputManager::ResetRumble() {
    for (float& t : mRumbleTime) {
        t = -1.0f;
    }
}

void InputManager::StopAllRumble() {
    const Host::InterruptsMasked masked;  // the reset button's callback does the same from the signal thread
    ResetRumble();
    // Goes by device rather than by controller, so a device that no controller maps to is stopped
    // as well.
    for (std::uint8_t d = 0; d < mPlatformInput.DeviceCount(); ++d) {
        if (cDeviceFFB* record = cPlatformInput::GetDeviceFFB(d)) {
            record->StopMotor();
        }
    }
}

void InputManager::DoRumble(std::int32_t c, float duration, float strength, bool) {
    if (c < 0 || c >= kControllers || !mRumbleEnabled[c]) {
        return;
    }
    const Host::InterruptsMasked masked;
    cDeviceFFB* record = GetControllerDeviceFFB(static_cast<std::uint8_t>(c));
    // Only a fresh rumble starts the motor and its oscillation. One already running just takes the
    // new strength, so repeated calls don't restart the pattern.
    if (mRumbleTime[c] == -1.0f) {
        if (record != nullptr) {
            record->StartMotor(strength);
            record->ResetOscillation();
        }
    } else if (record != nullptr) {
        record->mOscillationScalar = strength;
    }
    // The new end replaces the old one rather than adding to it. With an end at 5.0, a call at 4.8
    // for 0.5 seconds moves it to 5.3, but one for 0.1 cuts it to 4.9.
    mRumbleTime[c] = input_manager::Now() + duration;
}

void InputManager::UpdateRumble() {
    // The reset button's callback stops every motor and clears these times from the host's signal thread.
    const Host::InterruptsMasked masked;
    // A pause cancels timed rumble for good: the end times are cleared, so nothing resumes
    // afterwards.
    if (GameState::IsPaused()) {
        ResetRumble();
        for (std::uint8_t d = 0; d < mPlatformInput.DeviceCount(); ++d) {
            if (cDeviceFFB* record = cPlatformInput::GetDeviceFFB(d)) {
                record->StopMotor();
            }
        }
        return;
    }
    const float now = input_manager::Now();
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        const float t = mRumbleTime[c];
        if (t == -1.0f) {
            continue;
        }
        cDeviceFFB* record = GetControllerDeviceFFB(c);
        // An end time equal to now has already expired, so an end of 12.5 stops on the first
        // update at or after 12.5.
        if (t - now > 0.0f) {
            if (record != nullptr && mRumbleEnabled[c]) {
                record->UpdateOscillation();
            }
        } else {
            if (mRumbleEnabled[c] && record != nullptr) {
                record->HardStopMotor();
            }
            // Cleared even when no device is present, so that the next DoRumble starts afresh
            // instead of only changing the strength.
            mRumbleTime[c] = -1.0f;
        }
    }
}
