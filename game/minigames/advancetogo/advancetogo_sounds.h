// The truck race's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame::AdvanceToGo {
// As inline constexpr objects these have one address across the whole program, so the pointers
// handed to the audio interface agree in every source file.
inline constexpr Def g_Car1{"minigames_advancetogo", "AdvanceGo_Car_P1"};
inline constexpr Def g_Car2{"minigames_advancetogo", "AdvanceGo_Car_P2"};
inline constexpr Def g_Car3{"minigames_advancetogo", "AdvanceGo_Car_P3"};
inline constexpr Def g_Car4{"minigames_advancetogo", "AdvanceGo_Car_P4"};
// The three obstacle sounds follow the order of the obstacle kinds: 0 skid, 1 barrel, 2 drain. The
// drain's sample has a plainer name than its constant.
inline constexpr Def g_Skid{"minigames_advancetogo", "AdvanceGo_Skid"};
inline constexpr Def g_Barrel{"minigames_advancetogo", "AdvanceGo_Barrel"};
inline constexpr Def g_Drain{"minigames_advancetogo", "splash"};
inline constexpr Def g_Scrape{"minigames_advancetogo", "scrape"};
inline constexpr Def g_TrafficLights1{"minigames_advancetogo", "trafficlight_revset1"};
inline constexpr Def g_TrafficLights2{"minigames_advancetogo", "trafficlight_revset2"};
}  // namespace Sounds::SFX::Minigame::AdvanceToGo

namespace Sounds::Music::Minigame {
// Played from OnMinigameStart, after the framework's own start has run.
inline constexpr Def g_AdvanceToGo{"vantor", "minigame_advancego"};
// Played through the same PlayMusic call from OnMinigameEnd, before the framework's own end runs.
inline constexpr Def g_AdvanceToGoEnd{"vantor", "minigame_advancego_stop"};
}  // namespace Sounds::Music::Minigame

namespace Sounds::Wiimote::Minigame {
// The remote-speaker horn of each race position, the leader's the largest.
inline constexpr const char* g_CarHorns[4] = {"car_hornlarge_N.dsp", "car_hornmedium_large_N.dsp",
                                              "car_hornsmall_medium_N.dsp", "car_hornsmall_N.dsp"};
}  // namespace Sounds::Wiimote::Minigame
