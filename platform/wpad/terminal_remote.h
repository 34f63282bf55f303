// Plays remote 0 from the keys of the terminal the program runs in (terminal_keys.h has the key map).
// Start connects the remote, puts the terminal into raw mode with mouse reports on, and samples the
// keys 100 times a second; Stop puts the terminal back. Nothing happens when standard input is not a
// terminal.
#pragma once
#include <cstddef>
#include <string>

namespace Host::Wpad {

class TerminalRemote {
public:
    // False when standard input is not a terminal or the backend already runs.
    static bool Start(int chan = 0);
    static void Stop();
    [[nodiscard]] static bool IsRunning();
    // When standard input is not a terminal: reads it whole into out (a script of terminal keys). False
    // when it is a terminal, cannot be read or holds more than max bytes.
    static bool ReadScript(std::string& out, std::size_t max);
};

}  // namespace Host::Wpad
