// The text game: a complete game between computer seats (Classic, or a quick-play mode) on a board read
// from a directory, printed as text lines on standard output (the game's messages, the board and the
// final standings); diagnostics go to the console output (standard error).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "programs/play/play_options.h"
#include "programs/play/quick_play.h"

namespace Vant {

class cVNCComputerGame;

// The board data the game needs, read from the disc directory.
struct ClassicPlayData {
    static constexpr std::uint32_t kMaxFileBytes = 1u << 20;

    std::string board;    // board.csv
    std::string values;   // property_values.csv
    std::string strings;  // strings_en.txt
};

// Reads the three files from the current disc root. False with the reason in *error.
bool ReadClassicPlayData(ClassicPlayData& data, std::string* error);

// Called after every simulation step with the game (tests check their invariants here).
using ClassicPlayObserver = std::function<void(cVNCComputerGame&)>;

// Plays one game of the options' rule set (Classic, or the quick-play mode); returns the program's exit
// status: 0 when the game ended, 1 when it did not end within the step budget, 2 when the data cannot be
// used.
int RunClassicPlay(const ClassicPlayOptions& options, const ClassicPlayObserver& observer = {},
                   const QuickPlayObserver& quickObserver = {});

// The name of a Classic game state, for diagnostics.
[[nodiscard]] const char* ClassicStateName(std::uint32_t state);

}  // namespace Vant
