// The pieces' sounds: each token id lands with its own move sound.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"

namespace Sounds::SFX::Pieces {
inline constexpr Def g_PieceMove[30] = {
    {"SFX", "Pieces-Move0"},  {"SFX", "Pieces-Move1"},  {"SFX", "Pieces-Move2"},  {"SFX", "Pieces-Move3"},
    {"SFX", "Pieces-Move4"},  {"SFX", "Pieces-Move5"},  {"SFX", "Pieces-Move6"},  {"SFX", "Pieces-Move7"},
    {"SFX", "Pieces-Move8"},  {"SFX", "Pieces-Move9"},  {"SFX", "Pieces-Move10"}, {"SFX", "Pieces-Move11"},
    {"SFX", "Pieces-Move12"}, {"SFX", "Pieces-Move13"}, {"SFX", "Pieces-Move14"}, {"SFX", "Pieces-Move15"},
    {"SFX", "Pieces-Move16"}, {"SFX", "Pieces-Move17"}, {"SFX", "Pieces-Move18"}, {"SFX", "Pieces-Move19"},
    {"SFX", "Pieces-Move20"}, {"SFX", "Pieces-Move21"}, {"SFX", "Pieces-Move22"}, {"SFX", "Pieces-Move23"},
    {"SFX", "Pieces-Move24"}, {"SFX", "Pieces-Move25"}, {"SFX", "Pieces-Move26"}, {"SFX", "Pieces-Move27"},
    {"SFX", "Pieces-Move28"}, {"SFX", "Pieces-Move29"},
};
inline constexpr Def g_PieceDown{"SFX", "Pieces-Down"};
// The move sound of a token id; ids outside the pool have none.
[[nodiscard]] inline const Def* PieceMove(std::uint32_t token) {
    return token < 30 ? &g_PieceMove[token] : nullptr;
}
}  // namespace Sounds::SFX::Pieces
