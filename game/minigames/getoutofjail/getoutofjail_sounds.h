// The jail break's sounds and music, and the common mini-game sounds it plays.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame {
namespace GetOutOfJail {
inline constexpr Def g_AlarmStart{"minigames_getoutofjail", "alarm_start"};
inline constexpr Def g_Alarm5secLeft{"minigames_getoutofjail", "alarm_fivesecleft"};
inline constexpr Def g_BarSnap{"minigames_getoutofjail", "metal_bar_snap"};
inline constexpr Def g_BarSawForward1{"minigames_getoutofjail", "saw1forward"};
inline constexpr Def g_BarSawForward2{"minigames_getoutofjail", "saw2forward"};
inline constexpr Def g_BarSawForward3{"minigames_getoutofjail", "saw3forward"};
inline constexpr Def g_BarSawForward4{"minigames_getoutofjail", "saw4forward"};
inline constexpr Def g_BarSawBack1{"minigames_getoutofjail", "saw1back"};
inline constexpr Def g_BarSawBack2{"minigames_getoutofjail", "saw2back"};
inline constexpr Def g_BarSawBack3{"minigames_getoutofjail", "saw3back"};
inline constexpr Def g_BarSawBack4{"minigames_getoutofjail", "saw4back"};
}  // namespace GetOutOfJail
}  // namespace Sounds::SFX::Minigame

namespace Sounds::Music::Minigame {
inline constexpr Def g_GetOutOfJail{"vantor", "minigame_getoutjail"};
inline constexpr Def g_GetOutOfJailEnd{"vantor", "minigame_getoutjail_end"};
}  // namespace Sounds::Music::Minigame
