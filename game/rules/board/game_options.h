// What the rules read of the game being played outside the game state: the board theme of the
// profile's set-up data and the Classic house rules of the running game.
#pragma once
#include <cstdint>

#include "game/rules/vantor_profile.h"

namespace Vant {

// The set-up data of the current game's profile slot, or the defaults when there is no profile.
[[nodiscard]] cVantorProfile::LoadData& GetLoadOptions();
[[nodiscard]] std::int32_t GetBoardTheme();
// 10,000 on theme 0, whose money is counted in large units; 1 on every other theme.
[[nodiscard]] std::int32_t GetMoneyUnit();

// The house rules of the running Classic game, or the defaults while none runs.
[[nodiscard]] const cVantorProfile::ClassicRuleSet& GetClassicRules();
void SetClassicRules(const cVantorProfile::ClassicRuleSet* rules);

// Whether the board scene shows a quick-play game.
[[nodiscard]] bool IsQVEdition();

}  // namespace Vant
