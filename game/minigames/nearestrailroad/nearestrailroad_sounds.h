// The rail-car race's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame::NearestRailroad {
// Being inline constexpr, each Def is one object shared by all source files that include this
// header. The eight per-player entries differ only in player number, counted from 1, and
// direction.
inline constexpr Def g_Player1_Up{"minigames_nearestrailroad", "AdvanceRail_P1_Up"};
inline constexpr Def g_Player2_Up{"minigames_nearestrailroad", "AdvanceRail_P2_Up"};
inline constexpr Def g_Player3_Up{"minigames_nearestrailroad", "AdvanceRail_P3_Up"};
inline constexpr Def g_Player4_Up{"minigames_nearestrailroad", "AdvanceRail_P4_Up"};
inline constexpr Def g_Player1_Down{"minigames_nearestrailroad", "AdvanceRail_P1_Down"};
inline constexpr Def g_Player2_Down{"minigames_nearestrailroad", "AdvanceRail_P2_Down"};
inline constexpr Def g_Player3_Down{"minigames_nearestrailroad", "AdvanceRail_P3_Down"};
inline constexpr Def g_Player4_Down{"minigames_nearestrailroad", "AdvanceRail_P4_Down"};
// The string for g_Clacks1 carries no number while the one for g_Clacks2 does, so a string can't
// be worked out from its constant's name.
inline constexpr Def g_Clacks1{"minigames_nearestrailroad", "AdvanceRail_Clacks"};
inline constexpr Def g_Clacks2{"minigames_nearestrailroad", "AdvanceRail_Clacks2"};
inline constexpr Def g_Brakes{"minigames_nearestrailroad", "brake"};
}  // namespace Sounds::SFX::Minigame::NearestRailroad

namespace Sounds::Music::Minigame {
// Both music entries use a different first string from the effects above.
inline constexpr Def g_AdvanceToNearestRailroad{"vantor", "minigame_advancerailroad"};
inline constexpr Def g_AdvanceToNearestRailroadEnd{"vantor", "minigame_advancerailroad_end"};
}  // namespace Sounds::Music::Minigame
