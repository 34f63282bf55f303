// The engine started headless on a disc for mini-games, shared by the mini-game program and the text
// game's quick-play rounds: one start a process, one simulation step at a time on the simulated clock.
#pragma once
#include <cstdint>
#include <string>

#include "game/minigames/framework/minigame_framework.h"

namespace Vant {

// Starts the engine on the disc (empty: the demo disc) and waits until its front end has settled; the
// rules' seed is given to it as "RandomNumberSeed", and a directory for the sound as "sound". Only the
// first call starts it; later calls give that call's answer.
bool StartMiniGameEngine(const std::string& disc, std::int32_t seed, const std::string& sound = {});

// One pass of the engine's loop and 50 ms of the simulated clock.
void StepMiniGameEngine();

// Who plays from which remote: each human player from the remote of his number; computer players from
// none. The first player's remote reads the screens' presses, a computer's too.
void MapMiniGameControllers(std::int32_t players, const bool* humans);

// The game still loads its streams or its instruction screen, which take as long as the disc does.
[[nodiscard]] bool MiniGameLoading(const cMiniGameFramework& game);

// Presses A for whoever reads an intro or instruction screen, once it has shown for a while.
class MiniGameScreenPresser {
public:
    static constexpr std::int64_t kScreenHold = 30;  // frames a screen shows before the press

    [[nodiscard]] std::uint16_t Buttons(const cMiniGameFramework& game);

private:
    eMiniGameFrameworkState mState = eMiniGameFrameworkState_None;
    std::int64_t mShown = 0;
};

}  // namespace Vant
