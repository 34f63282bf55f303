// The sounds of a quick-play counter landing: the plinth's first bounce, then the piece's, in the voice of
// the token it is made from.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"

namespace Sounds::SFX::Pieces {
inline constexpr Def g_PieceDownOf[30] = {
    {"SFX", "Pieces-Down0"},  {"SFX", "Pieces-Down1"},  {"SFX", "Pieces-Down2"},  {"SFX", "Pieces-Down3"},
    {"SFX", "Pieces-Down4"},  {"SFX", "Pieces-Down5"},  {"SFX", "Pieces-Down6"},  {"SFX", "Pieces-Down7"},
    {"SFX", "Pieces-Down8"},  {"SFX", "Pieces-Down9"},  {"SFX", "Pieces-Down10"}, {"SFX", "Pieces-Down11"},
    {"SFX", "Pieces-Down12"}, {"SFX", "Pieces-Down13"}, {"SFX", "Pieces-Down14"}, {"SFX", "Pieces-Down15"},
    {"SFX", "Pieces-Down16"}, {"SFX", "Pieces-Down17"}, {"SFX", "Pieces-Down18"}, {"SFX", "Pieces-Down19"},
    {"SFX", "Pieces-Down20"}, {"SFX", "Pieces-Down21"}, {"SFX", "Pieces-Down22"}, {"SFX", "Pieces-Down23"},
    {"SFX", "Pieces-Down24"}, {"SFX", "Pieces-Down25"}, {"SFX", "Pieces-Down26"}, {"SFX", "Pieces-Down27"},
    {"SFX", "Pieces-Down28"}, {"SFX", "Pieces-Down29"},
};
// The put-down sound of a token id; ids outside the pool have none.
[[nodiscard]] inline const Def* PieceDown(std::uint32_t token) {
    return token < 30 ? &g_PieceDownOf[token] : nullptr;
}
}  // namespace Sounds::SFX::Pieces
