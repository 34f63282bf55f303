// The random selections the whole program shares, each kept from one use to the next so that a
// choice does not come up again too soon: the board scene's choices draw from the scene channel, the
// property-package variant of a theme-0 game from the theme channel.
#pragma once
#include <cstdint>

#include "game/rules/random/random_channels.h"

extern cRandomSelection g_TransitionCutSceneSelection;  // 8 cut-scenes, none of the last 6 again
extern cRandomSelection g_IdleAnimationSelection;       // 4 idle animations, not the last again
extern cRandomSelection g_PresenterTwoWaySelection;     // a presenter line with 2 variations
extern cRandomSelection g_PresenterThreeWaySelection;   // a presenter line with 3 variations

// The property-package variant (0 to 5) of a theme-0 game. The theme channel is seeded from the engine
// clock in milliseconds before each pick; the selection behind it, made on first use, avoids the last
// four variants picked in this run.
[[nodiscard]] std::int32_t SelectPropertyPackageVariant();
