// A quick-play game between four computer seats for the text program: the mode's rules from the
// profile's slot, the game's messages and the board after every round on standard output, and the
// final standings by total wealth.
#pragma once
#include <cstdint>
#include <functional>

#include "game/rules/vantor_profile.h"
#include "programs/play/play_options.h"

namespace Vant {

class cVNQPComputerGame;
class cVNQPTextScene;
class QuickPlayServiceSlots;

using QuickPlayObserver = std::function<void(cVNQPComputerGame&)>;

// The name of a quick-play state, for diagnostics.
[[nodiscard]] const char* QuickPlayStateName(std::uint32_t state);

// Plays the game on the installed board scene, strings and profile, its mini-game rounds on the engine
// (which starts on the services the slots held before the text game installed its own: beforeText);
// returns 0 when it ended, 1 when it did not end within the step budget, 2 when it could not start.
int RunQuickPlay(const ClassicPlayOptions& options, std::int32_t seed, cVantorProfile& profile, cVNQPTextScene& scene,
                 const QuickPlayServiceSlots& beforeText, const QuickPlayObserver& observer = {});

}  // namespace Vant
