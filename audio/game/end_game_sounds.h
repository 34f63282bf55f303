// The end-of-game and end-of-round sounds the in-game screens play: the music tables indexed by board
// theme (0-8), the bankruptcy, round-end and pay-off effects, and the presenter's round and winner lines.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"

namespace Sounds {

inline constexpr std::int32_t kNumThemes = 9;

namespace Music::Classic {
inline constexpr Def g_Bankrupt[kNumThemes] = {
    {"vantor", "main_tellus_bankrupt"}, {"vantor", "main_cardboard_bankrupt"}, {"vantor", "main_classic_bankrupt"},
    {"vantor", "main_cheese_bankrupt"}, {"vantor", "main_deco_bankrupt"},      {"vantor", "main_ice_bankrupt"},
    {"vantor", "main_jungle_bankrupt"}, {"vantor", "main_future_bankrupt"},    {"vantor", "main_sweetie_bankrupt"}};
}  // namespace Music::Classic

namespace Music::Richest {
// The same events as the Classic table, as a table of its own.
inline constexpr Def g_Bankrupt[kNumThemes] = {
    {"vantor", "main_tellus_bankrupt"}, {"vantor", "main_cardboard_bankrupt"}, {"vantor", "main_classic_bankrupt"},
    {"vantor", "main_cheese_bankrupt"}, {"vantor", "main_deco_bankrupt"},      {"vantor", "main_ice_bankrupt"},
    {"vantor", "main_jungle_bankrupt"}, {"vantor", "main_future_bankrupt"},    {"vantor", "main_sweetie_bankrupt"}};
inline constexpr Def g_EndRound[kNumThemes] = {
    {"vantor", "main_tellus_endround"}, {"vantor", "main_cardboard_endround"}, {"vantor", "main_classic_endround"},
    {"vantor", "main_cheese_endround"}, {"vantor", "main_deco_endround"},      {"vantor", "main_ice_endround"},
    {"vantor", "main_jungle_endround"}, {"vantor", "main_future_endround"},    {"vantor", "main_sweetie_endround"}};
}  // namespace Music::Richest

namespace Music {
// The pay-off's victory music.
inline constexpr Def g_Win[kNumThemes] = {
    {"vantor", "main_tellus_win"}, {"vantor", "main_cardboard_win"}, {"vantor", "main_classic_win"},
    {"vantor", "main_cheese_win"}, {"vantor", "main_deco_win"},      {"vantor", "main_ice_win"},
    {"vantor", "main_jungle_win"}, {"vantor", "main_future_win"},    {"vantor", "main_sweetie_win"}};
}  // namespace Music

namespace SFX::EndGame {
inline constexpr Def g_EndGameThunder{"themed_ambience", "bankrupt_rumble"};
inline constexpr Def g_EndGameFireworks{"themed_ambience", "win_fireworks"};
}  // namespace SFX::EndGame

namespace SFX::Leaderboard {
inline constexpr Def g_BeginMove{"common", "endround_position_move_start"};
inline constexpr Def g_Move{"common", "endround_position_move"};
inline constexpr Def g_Land{"common", "endround_position_land"};
inline constexpr Def g_EndMove{"common", "endround_position_final"};
inline constexpr Def g_SparkleLoop{"common", "endround_position_sparkle"};
}  // namespace SFX::Leaderboard

namespace SFX::Results {
inline constexpr Def g_Win{"common", "mg_results_win"};
inline constexpr Def g_ScoreWhoosh{"common", "mg_results_score"};
inline constexpr Def g_ScoreHit{"common", "mg_results_score2"};
inline constexpr Def g_CardOn{"common", "mg_cardup"};
inline constexpr Def g_CardOff{"common", "mg_cardoff"};
inline constexpr Def g_CardDown{"common", "Carddown"};
}  // namespace SFX::Results

namespace Voice::Richest::SuperFast {
namespace EndOfRound {
inline constexpr Line First{"Richest-SuperFast-EndOfRound-First"};
inline constexpr Line Subsequent{"Richest-SuperFast-EndOfRound-Subsequent"};
inline constexpr Line Final{"Richest-SuperFast-EndOfRound-Final"};
}  // namespace EndOfRound
namespace Leaderboard::Comment {
inline constexpr Line PxLeading{"Richest-SuperFast-Leaderboard-Comment-PxLeading"};
}
namespace Results::Winner {
inline constexpr Line Px{"Richest-SuperFast-Results-Winner-Px"};
}
}  // namespace Voice::Richest::SuperFast

}  // namespace Sounds
