// The stocking game's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame::ChristmasFund {
// These objects are inline, so each has one address throughout the program, which lets the present
// table keep plain pointers to them.
inline constexpr Def g_SmallParcel{"minigames_christmasfund", "SmallParcel"};
inline constexpr Def g_MediumParcel{"minigames_christmasfund", "MediumParcel"};
inline constexpr Def g_LargeParcel{"minigames_christmasfund", "LargeParcel"};
inline constexpr Def g_SmallDrop{"minigames_christmasfund", "SmallDrop"};
inline constexpr Def g_MediumDrop{"minigames_christmasfund", "MediumDrop"};
inline constexpr Def g_LargeDrop{"minigames_christmasfund", "LargeDrop"};
// The squeeze plays once per stuck present, at its first shake; the pop plays when the present
// gets through.
inline constexpr Def g_ParcelSqueeze{"minigames_christmasfund", "ParcelSqueeze"};
inline constexpr Def g_ParcelPop{"minigames_christmasfund", "ParcelPop"};
inline constexpr Def g_Fireplace{"minigames_christmasfund", "Fireplace"};
}  // namespace Sounds::SFX::Minigame::ChristmasFund

namespace Sounds::Music::Minigame {
// OnMinigameStart puts on the first piece and OnMinigameEnd replaces it with the second.
inline constexpr Def g_ChristmasFund{"vantor", "minigame_christmas"};
inline constexpr Def g_ChristmasFundEnd{"vantor", "minigame_christmas_end"};
}  // namespace Sounds::Music::Minigame
