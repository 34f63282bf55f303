// The window's keys and a game controller's buttons, read through the key map of the terminal's keys
// (terminal_keys.h): the arrow keys the direction pad, a and b, 1 and 2, + (or =), -, h (or Home),
// z and c, s (or space) a shake. On a controller: the direction pad, A and B, X and Y for 1 and 2,
// Start plus, Back minus, Guide home, the shoulders Z and C, a press of the left stick a shake.
// F1 to F4 choose the remote the keyboard plays; with Shift they disconnect that remote.
#pragma once
#include <cstdint>

namespace Host::Wpad {

struct LiveAction {
    enum class Kind { None, Buttons, Shake, PlayRemote, DropRemote };
    Kind kind = Kind::None;
    std::uint16_t buttons = 0;  // WPAD_BUTTON_... of Buttons
    int remote = 0;             // of PlayRemote and DropRemote
    bool operator==(const LiveAction&) const = default;
};

// An SDL key code (SDL_Keycode) with its modifiers (SDL_Keymod).
[[nodiscard]] LiveAction MapLiveKey(std::int32_t keycode, std::uint16_t modifiers);
// An SDL game-controller button (SDL_GameControllerButton).
[[nodiscard]] LiveAction MapControllerButton(std::int32_t button);

}  // namespace Host::Wpad
