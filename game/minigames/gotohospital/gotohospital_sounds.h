// The ambulance chase's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"  // the common safe sound

namespace Sounds::SFX::Minigame::GoToHospital {
inline constexpr Def g_AmbulanceSiren{"minigames_gotohospital", "Ambulancesiren"};
inline constexpr Def g_Engine{"minigames_gotohospital", "Ambulance_engine"};
inline constexpr Def g_DoorOpen{"minigames_gotohospital", "AmbulanceDoor_Open"};
inline constexpr Def g_DoorClose{"minigames_gotohospital", "AmbulanceDoor_Close"};
inline constexpr Def g_BodyFallIntro{"minigames_gotohospital", "UnnamedEvent"};
inline constexpr Def g_BodyFall{"minigames_gotohospital", "AmbulanceBodyfall"};
}  // namespace Sounds::SFX::Minigame::GoToHospital

namespace Sounds::Music::Minigame {
inline constexpr Def g_GoToHospitalIntro{"vantor", "minigame_gotohospital_intro"};
inline constexpr Def g_GoToHospital{"vantor", "minigame_gotohospital"};
inline constexpr Def g_GoToHospitalEnd{"vantor", "minigame_gotohospital_end"};
}  // namespace Sounds::Music::Minigame
