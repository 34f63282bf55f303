// The Classic rule set a game is given comes from the profile: every value that a rule multiplies,
// counts with or indexes by is checked before the game uses it.
#pragma once
#include <cstdint>

#include "game/rules/vantor_profile.h"

namespace Vant {

// Replaces each value that could overflow a payment or index past a table (negative money amounts, a
// salary whose multiplied form does not fit, a hotel level beyond the rent table, negative counts, a
// mortgage rate beyond 100 percent) by the default of the theme's rule set, and reports each one.
// Returns the number replaced.
std::int32_t CheckClassicRules(cVantorProfile::ClassicRuleSet& rules, std::int32_t theme);

}  // namespace Vant
