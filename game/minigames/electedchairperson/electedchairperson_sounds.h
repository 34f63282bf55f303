// The ballot game's sounds and music; the common "safe" sound comes with the chase's.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"

namespace Sounds::SFX::Minigame::ElectedChairperson {
inline constexpr Def g_VoteStamp1{"minigames_chairperson", "Stamp1"};
inline constexpr Def g_VoteStamp2{"minigames_chairperson", "Stamp2"};
inline constexpr Def g_VoteStamp3{"minigames_chairperson", "Stamp3"};
inline constexpr Def g_VoteStamp4{"minigames_chairperson", "Stamp4"};
}  // namespace Sounds::SFX::Minigame::ElectedChairperson

namespace Sounds::Music::Minigame {
inline constexpr Def g_ElectedChairperson{"vantor", "minigame_chairmanboard"};
}  // namespace Sounds::Music::Minigame
