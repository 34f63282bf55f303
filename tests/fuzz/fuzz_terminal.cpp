// The terminal's key and mouse bytes, on any bytes: every event is a known key or an on-screen cell.
#include <cstddef>
#include <cstdint>

#include "platform/wpad/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Host::Wpad::TerminalEvent;
    Host::Wpad::TerminalKeyParser parser;
    for (std::size_t i = 0; i < size; ++i) {
        const TerminalEvent e = parser.Feed(data[i]);
        if (e.kind == TerminalEvent::Kind::Pointer &&
            (e.column < 1 || e.row < 1 || e.column > Host::Wpad::TerminalKeyParser::kMaxNumber ||
             e.row > Host::Wpad::TerminalKeyParser::kMaxNumber)) {
            __builtin_trap();
        }
        if (e.kind == TerminalEvent::Kind::Buttons && e.buttons == 0) {
            __builtin_trap();
        }
    }
    return 0;
}
