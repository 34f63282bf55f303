// The sounds and speech lines of the board's events.
#pragma once
#include "audio/game/game_sound_services.h"

namespace Sounds::Board {
inline constexpr Def g_FadeOut{"Music", "FadeOut"};
inline constexpr Def g_Bankrupt[9] = {
    {"Music", "Bankrupt-Theme0"}, {"Music", "Bankrupt-Theme1"}, {"Music", "Bankrupt-Theme2"},
    {"Music", "Bankrupt-Theme3"}, {"Music", "Bankrupt-Theme4"}, {"Music", "Bankrupt-Theme5"},
    {"Music", "Bankrupt-Theme6"}, {"Music", "Bankrupt-Theme7"}, {"Music", "Bankrupt-Theme8"}};
inline constexpr Line g_TransitionToBoard{"Board-SuperFast-TransitionToBoard"};
inline constexpr Line g_LandOnUnowned{"Board-SuperFast-LandOn-Unowned"};
inline constexpr Line g_NothingToGive{"Board-SuperFast-PayingRent-NothingToGive"};
}  // namespace Sounds::Board
