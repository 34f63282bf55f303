// The table entries picked by token piece and by the board theme of the game being played: each theme has its
// own set of pieces (30 on the first theme, 8 on the classic one, 6 elsewhere) and its own remote prompts.
#pragma once
#include <cstdint>

#include "audio/game/sound_tables.h"
#include "game/rules/vantor.h"

namespace Sounds {

// The board theme of the profile's game options; the first theme while there are none.
[[nodiscard]] inline std::int32_t CurrentBoardTheme() {
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    return options != nullptr ? options->GetTheme() : cVantorProfile::LoadData::THEME_TELLUS;
}

namespace SFX::Pieces {
// A piece beyond the theme's set gives the first piece.
[[nodiscard]] constexpr std::int32_t GetPieceIndex(std::int32_t piece, std::int32_t theme) {
    const std::int32_t pieces = theme == cVantorProfile::LoadData::THEME_TELLUS    ? 30
                                : theme == cVantorProfile::LoadData::THEME_CLASSIC ? 8
                                                                                   : 6;
    return piece >= 0 && piece < pieces ? piece : 0;
}
[[nodiscard]] inline std::int32_t GetPieceIndex(std::int32_t piece) {
    return GetPieceIndex(piece, CurrentBoardTheme());
}
[[nodiscard]] inline const Def* PieceMove(std::int32_t piece) {
    return &g_Move[GetPieceIndex(piece)];
}
[[nodiscard]] inline const Def* PieceDown(std::int32_t piece) {
    return &g_Down[GetPieceIndex(piece)];
}
}  // namespace SFX::Pieces

namespace Wiimote {
// One prompt for every piece on the first theme; elsewhere each piece its own, the first for pieces beyond them.
[[nodiscard]] constexpr const Line* GetPiecePrompt(std::int32_t piece, std::int32_t theme) {
    if (theme == cVantorProfile::LoadData::THEME_TELLUS) {
        return &g_PlayerPrompt;
    }
    return &g_PiecePrompts[piece >= 0 && piece < 8 ? piece : 0];
}
[[nodiscard]] inline const Line* GetPiecePrompt(std::int32_t piece) {
    return GetPiecePrompt(piece, CurrentBoardTheme());
}
}  // namespace Wiimote

}  // namespace Sounds
