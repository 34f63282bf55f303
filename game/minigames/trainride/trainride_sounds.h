// The railway ride's sounds, music and the horn on the remote's speaker.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"  // the common safe sound

namespace Sounds::SFX::Minigame::TrainRide {
inline constexpr Def g_Horn{"minigames_trainride", "Go Horn"};
inline constexpr Def g_StartGame{"minigames_trainride", "StartTrainGame"};
inline constexpr Def g_Brake{"minigames_trainride", "Brake Squeal"};
inline constexpr Def g_SuccessfullStop{"minigames_trainride", "StopatStation"};
inline constexpr Def g_Delayed{"minigames_trainride", "TrainDelayed"};
inline constexpr Def g_Tracks{"minigames_trainride", "TrainTracks"};
inline constexpr Def g_Tracks2{"minigames_trainride", "TrainTracks2"};
}  // namespace Sounds::SFX::Minigame::TrainRide

namespace Sounds::Music::Minigame {
inline constexpr Def g_TrainRide{"vantor", "Train_loop"};
inline constexpr Def g_TrainRideEnd{"vantor", "Train_endgame"};
}  // namespace Sounds::Music::Minigame

namespace Sounds::Wiimote::Minigame {
inline constexpr const char* g_TrainHorn = "trainhorn_wiimote_N.dsp";
}  // namespace Sounds::Wiimote::Minigame
