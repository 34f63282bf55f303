// The bytes a terminal sends for keys and mouse reports, read into remote events. The key map:
//
//   arrow keys       the direction pad
//   a  b             A and B
//   1  2             buttons 1 and 2
//   +  (or =)        plus
//   -                minus
//   h  (or Home)     home
//   z  c             the Nunchuk's Z and C
//   s  (or space)    a shake of the remote
//   mouse movement   the pointer (where the terminal reports it, SGR mouse mode)
//
// A terminal sends no key releases: a key counts as held while its auto-repeat keeps arriving.
#pragma once
#include <cstdint>

namespace Host::Wpad {

struct TerminalEvent {
    enum class Kind { None, Buttons, Shake, Pointer };
    Kind kind = Kind::None;
    std::uint16_t buttons = 0;  // WPAD_BUTTON_... of a key
    int column = 0;             // pointer cell, 1-based, as the terminal reports it
    int row = 0;
};

class TerminalKeyParser {
public:
    static constexpr int kMaxSequence = 24;  // longer escape sequences are dropped
    static constexpr int kMaxNumber = 9999;  // larger mouse coordinates are refused

    // One byte in; an event when it completes one.
    [[nodiscard]] TerminalEvent Feed(std::uint8_t byte);

private:
    [[nodiscard]] TerminalEvent EndSequence(std::uint8_t final);
    enum class State { Ground, Escape, Csi, Ss3, Discard };
    State mState = State::Ground;
    char mSequence[kMaxSequence] = {};
    int mLength = 0;
};

}  // namespace Host::Wpad
