// The end-of-game and end-of-round sounds the in-game screens play come from the sound tables; their music
// tables are indexed by board theme (0-8).
#pragma once
#include <cstdint>

#include "audio/game/sound_tables.h"

namespace Sounds {
inline constexpr std::int32_t kNumThemes = 9;
}  // namespace Sounds
