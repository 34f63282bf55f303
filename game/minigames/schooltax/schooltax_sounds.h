// The school-bag game's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame::SchoolTax {
inline constexpr Def g_Atmosphere{"minigames_schooltax", "schoolatmos"};
inline constexpr Def g_SchoolBell{"minigames_schooltax", "schoolbell"};
inline constexpr Def g_GrabBook{"minigames_schooltax", "book_grab"};
inline constexpr Def g_HitsFloor{"minigames_schooltax", "book_large_miss"};
inline constexpr Def g_InSatchel{"minigames_schooltax", "book_large"};
inline constexpr Def g_ShakeBag{"minigames_schooltax", "Schoolbag_shake"};
}  // namespace Sounds::SFX::Minigame::SchoolTax

namespace Sounds::Music::Minigame {
inline constexpr Def g_SchoolTax{"vantor", "minigame_schooltax"};
inline constexpr Def g_SchoolTaxEnd{"vantor", "minigame_schootax_stop"};
}  // namespace Sounds::Music::Minigame
