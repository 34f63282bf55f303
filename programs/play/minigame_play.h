// The mini-game program: the engine started headless on a disc, one mini-game launched through the
// mini-game manager with the options' players, humans and wealths, played to its results, and each
// player's place and result position printed on standard output. Any game registered with the manager
// plays here; one that is not is reported and nothing is played.
#pragma once
#include <cstdint>
#include <functional>

#include "programs/play/minigame_options.h"

class cMiniGameFramework;

namespace Vant {

// Called after every frame of the running game with its frame count since the launch (tests take
// pictures here).
using MiniGameObserver = std::function<void(const cMiniGameFramework& game, std::int64_t frame)>;

// Exit statuses of the program.
inline constexpr int kMiniGameFinished = 0;
inline constexpr int kMiniGameUnfinished = 1;  // still running after MaxFrames, or abandoned by the manager
inline constexpr int kMiniGameNotPlayed = 2;   // bad script, no engine, or a game that is not built

// Starts the engine (once a process) and plays the game; returns one of the statuses above.
int RunMiniGamePlay(const MiniGameOptions& options, const MiniGameObserver& observer = {});

}  // namespace Vant
