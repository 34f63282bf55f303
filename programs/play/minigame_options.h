// The options of the mini-game program, read from the command line. Every option it does not know and
// every value it cannot use is refused with the reason; nothing is guessed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "game/rules/services/minigame_services.h"

namespace Vant {

struct MiniGameOptions {
    static constexpr std::int32_t kMaxPlayers = 4;
    static constexpr std::int64_t kDefaultMaxFrames = 20000;

    eMiniGame game = eMiniGame_GoToJail;  // "Game": a name or a number from 0 to 11
    std::int32_t players = kMaxPlayers;   // "Players": 2 to 4
    bool humans[kMaxPlayers] = {};        // "Humans": the players played by people, such as 0,2
    // "Wealth": each player's total wealth on the board, from which the game sets the handicaps.
    std::int32_t wealth[kMaxPlayers] = {};
    std::int32_t seed = 5;                       // "RandomNumberSeed"
    std::string disc;                            // "disc": the disc's directory (the demo disc)
    std::string frames;                          // "frames": write the frames shown there, as PNG
    std::uint32_t frameEvery = 1;                // "frameevery": only every nth frame
    std::string sound;                           // "sound": write the mix and the speakers there, as WAV
    std::string script;                          // the humans' remote script (remote_script.h); else the keyboard
    std::int64_t maxFrames = kDefaultMaxFrames;  // "MaxFrames": a game still running then is abandoned

    [[nodiscard]] std::int32_t HumanCount() const;
};

// The game's name as the program takes and prints it.
[[nodiscard]] const char* MiniGameName(eMiniGame game);
// A name in any letter case, or a number from 0 to 11.
[[nodiscard]] bool MiniGameFromText(std::string_view text, eMiniGame& game);

// Reads the options from the parsed command line. False, with the reason in *error.
bool ReadMiniGameOptions(MiniGameOptions& options, std::string* error);

}  // namespace Vant
