// The chase's sounds and music, and the common mini-game sounds it plays.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame {
namespace GoToJail {
inline constexpr Def g_Whistle{"minigames_gotojail", "police_whistle"};
inline constexpr Def g_Siren{"minigames_gotojail", "police_siren"};
inline constexpr Def g_Engine{"minigames_gotojail", "police_engine"};
inline constexpr Def g_Bins{"minigames_gotojail", "GotoJail_Bodyfall"};
inline constexpr Def g_Jump{"minigames_gotojail", "mrv_jump"};
inline constexpr Def g_Land{"minigames_gotojail", "mrv_land"};
}  // namespace GoToJail
}  // namespace Sounds::SFX::Minigame

namespace Sounds::Music::Minigame {
inline constexpr Def g_GoToJail{"vantor", "minigame_gotojail"};
inline constexpr Def g_GoToJailEnd{"vantor", "minigame_gotojail_end"};
}  // namespace Sounds::Music::Minigame
