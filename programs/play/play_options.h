// The options of the Classic text game, read from the command line by the game's own option names
// where the game has them.
#pragma once
#include <cstdint>
#include <string>

namespace Vant {

struct ClassicPlayOptions {
    static constexpr std::int32_t kMaxSeats = 4;

    bool randomSeed = true;  // until "RandomNumberSeed" names one
    std::int32_t seed = 5;
    std::int32_t seats = kMaxSeats;
    std::int32_t levels[kMaxSeats] = {2, 2, 2, 2};  // 1 easy, 2 medium, 3 hard
    std::string disc;                               // the directory holding the board data
    std::int64_t maxSteps = 200000;
    std::int32_t humans = 0;  // the first seats are played by people ("NumPlayers")
    std::string keyScript;    // terminal keys that play controller 0 instead of the terminal
    bool live = false;        // "live": the human seats play from a window's keyboard, mouse and controllers
    // The rule set ("GameType", "QPGameMode"): -1 Classic, else the quick-play mode (0 SuperQuick,
    // 1 Fast, 2 Richest).
    std::int32_t quickPlayMode = -1;
};

// Reads the options from the parsed command line. False, with the reason in *error, for an option the
// program does not know or a value that cannot be used; nothing is guessed.
bool ReadClassicPlayOptions(ClassicPlayOptions& options, std::string* error);

}  // namespace Vant
