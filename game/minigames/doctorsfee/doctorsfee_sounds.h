// The doctor's game's sounds and music; the common "safe" sound is the framework's.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame::DoctorsFee {
inline constexpr Def g_HeartMonitor{"minigames_doctorsfee", "heartmonitor"};
inline constexpr Def g_XRayFlash{"minigames_doctorsfee", "xray"};
inline constexpr Def g_WrongPlace{"minigames_doctorsfee", "wrongplace"};
inline constexpr Def g_Stomach{"minigames_doctorsfee", "DoctorStomach"};
inline constexpr Def g_Coins{"minigames_doctorsfee", "DoctorCoins"};
inline constexpr Def g_Teeth{"minigames_doctorsfee", "DoctorTeeth"};
inline constexpr Def g_Viewfinder1{"minigames_doctorsfee", "viewfinder_1seg"};
inline constexpr Def g_Viewfinder2{"minigames_doctorsfee", "viewfinder_2seg"};
inline constexpr Def g_Viewfinder3{"minigames_doctorsfee", "viewfinder_3seg"};
inline constexpr Def g_Viewfinder4{"minigames_doctorsfee", "viewfinder_4seg"};
}  // namespace Sounds::SFX::Minigame::DoctorsFee

namespace Sounds::Music::Minigame {
inline constexpr Def g_DoctorsFee{"vantor", "minigame_docsfees"};
inline constexpr Def g_DoctorsFeeEnd{"vantor", "minigame_docsfees_stop"};
}  // namespace Sounds::Music::Minigame
