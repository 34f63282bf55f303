/*
 * Turns the state of a game into text for the trace. The basic device prints a player as soon as
 * it is handed one, while the board device only stores pointers to tiles and players, so these
 * must stay valid until PostRender. That step works out the ring from the number of tiles, fills a
 * row of cells at a time and has the free functions append the characters to one string. It then
 * prints the string and empties both lists, so the caller hands everything in again for the next
 * frame.
 */
#include "game/scene/cli/text_render_device.h"

#include <string_view>

#include "framework/text/wide_format.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/random/vant_print.h"

namespace {

// Each missing piece is as wide as the one it replaces, so empty cells keep the columns aligned. A
// border takes 6 characters, and so does a content line: 1 for the left side, 3 of content and 2
// for the right side.
constexpr std::string_view kCliTileTopBottomExists = "----- ";
constexpr std::string_view kCliTileTopBottomMissing = "      ";
constexpr std::string_view kCliTileLeftExists = "|";
constexpr std::string_view kCliTileLeftMissing = " ";
constexpr std::string_view kCliTileRightExists = "| ";
constexpr std::string_view kCliTileRightMissing = "  ";
constexpr std::size_t kCliLineBytes = 512;  // the trace's cut of one printed line

// Only properties have owners; other squares are never owned.
bool CliOwns(const Vant::cVNBasePlayer& player, const cVNTile& tile) {
    // The type test must come first, since the cast is valid only for a property tile.
    return tile.m_TileType == eTT_Property && player.OwnsProperty(static_cast<const cVNPropertyTile*>(&tile));
}

}  // namespace

void cVNBasicCLIRenderDevice::DrawPlayer(const Vant::cVNBasePlayer* player) {
    if (player == nullptr) {
        return;
    }
    const cVNTile* tile = player->GetCurrentTile();
    VantPrint(u"Player Name: %s, Money: %d, Current Tile Name: %s\n", player->GetName(), player->GetMoney(),
              tile != nullptr ? tile->GetName() : u"<NO TILE>");
}

void BoardCLIRenderDevice_Internal_TileInfo::Clear() {
    m_cpTile = nullptr;
    m_cpOwner = nullptr;
    // The two occupant slots keep their old pointers; readers go by this count, so zero is enough
    // to empty them.
    m_uNumPlayersOnTile = 0;
}

void BoardCLIRenderDevice_Internal_TileInfo::SetProperties(const cVNTile* tile,
                                                           const Vant::cVNBasePlayer* const* players,
                                                           std::uint32_t count) {
    m_cpTile = tile;
    m_cpOwner = nullptr;
    m_uNumPlayersOnTile = 0;
    // The limit of two keeps the write below inside m_cpPlayersOnTile.
    for (std::uint32_t i = 0; i < count && m_uNumPlayersOnTile < 2; ++i) {
        const Vant::cVNBasePlayer* player = players[i];
        if (player == nullptr || tile == nullptr) {
            continue;
        }
        if (CliOwns(*player, *tile)) {
            m_cpOwner = player;
        }
        if (player->GetCurrentTile() == tile) {
            m_cpPlayersOnTile[m_uNumPlayersOnTile++] = player;
        }
    }
}

void VN_CLIBoardRenderDevice_DrawChars_Internal(std::string& out, char16_t c, std::uint32_t n) {
    // Characters below 0x80 are a single byte in UTF-8 and can be repeated directly. Others are
    // converted once and the whole byte sequence is repeated: three of U+00E9, two bytes long,
    // append six bytes.
    if (c < 0x80) {
        out.append(n, static_cast<char>(c));
        return;
    }
    const char16_t wide[2] = {c, 0};
    char bytes[8];
    const std::size_t count = KRELL::Text::ToUtf8(bytes, sizeof bytes, wide);
    for (std::uint32_t i = 0; i < n; ++i) {
        out.append(bytes, count);
    }
}

void VN_CLIBoardRenderDevice_SpaceTile_Internal(std::string& out, std::uint32_t n) {
    out.append(n, ' ');
}

void VN_CLIBoardRenderDevice_EndTileLine_Internal(std::string& out) {
    out.push_back('\n');
}

void VN_CLIBoardRenderDevice_DrawTileSide_Internal(std::string& out, eCLITileSide side, bool exists) {
    switch (side) {
        case eCLITileSide::TopBottom:
            out += exists ? kCliTileTopBottomExists : kCliTileTopBottomMissing;
            break;
        case eCLITileSide::Left:
            out += exists ? kCliTileLeftExists : kCliTileLeftMissing;
            break;
        case eCLITileSide::Right:
            out += exists ? kCliTileRightExists : kCliTileRightMissing;
            break;
    }
}

// Runs through the name and keeps its last character, so "Player 2" prints as 2. A null player or
// an empty name prints a space, and the cell keeps its width.
void VN_CLIBoardRenderDevice_DrawShortPlayerName_Internal(std::string& out, const Vant::cVNBasePlayer* player) {
    char16_t c = u' ';
    if (player != nullptr) {
        const char16_t* name = player->GetName();
        for (const char16_t* p = name; p != nullptr && *p != 0; ++p) {
            c = *p;
        }
    }
    VN_CLIBoardRenderDevice_DrawChars_Internal(out, c, 1);
}

// Prints the numeric value of the type. The cell stays three characters wide as long as that
// number has a single digit.
void VN_CLIBoardRenderDevice_DrawTileType_Internal(std::string& out, const cVNTile* tile) {
    if (tile == nullptr) {
        VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 1);
    } else {
        out += std::to_string(static_cast<int>(tile->m_TileType));
    }
}

void VN_CLIBoardRenderDevice_DrawTileExtraInfo_Internal(std::string& out,
                                                        const BoardCLIRenderDevice_Internal_TileInfo& cell,
                                                        std::uint32_t line) {
    if (!cell.IsValid() || line > 2) {
        VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 3);
        return;
    }
    switch (line) {
        case 0:
            VN_CLIBoardRenderDevice_DrawShortPlayerName_Internal(
                out, cell.m_uNumPlayersOnTile > 0 ? cell.m_cpPlayersOnTile[0] : nullptr);
            VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 1);
            VN_CLIBoardRenderDevice_DrawShortPlayerName_Internal(
                out, cell.m_uNumPlayersOnTile > 1 ? cell.m_cpPlayersOnTile[1] : nullptr);
            break;
        case 1:
            VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 1);
            VN_CLIBoardRenderDevice_DrawTileType_Internal(out, cell.m_cpTile);
            VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 1);
            break;
        default:
            VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 1);
            VN_CLIBoardRenderDevice_DrawShortPlayerName_Internal(out, cell.m_cpOwner);
            VN_CLIBoardRenderDevice_SpaceTile_Internal(out, 1);
            break;
    }
}

// The player is read without a check, so callers must pass one that is not null.
void VN_CLIBoardRenderDevice_DrawPlayerInfo_Internal(std::string& out, const Vant::cVNBasePlayer* player, bool money) {
    // The trace's own line, formatted and cut as every traced line is.
    char16_t wide[kCliLineBytes];
    if (money) {
        KRELL::Text::Format(wide, kCliLineBytes, u"Name: %s, Money: %d\n", player->GetName(), player->GetMoney());
    } else {
        KRELL::Text::Format(wide, kCliLineBytes, u"Name: %s\n", player->GetName());
    }
    char text[kCliLineBytes];
    out.append(text, KRELL::Text::ToUtf8(text, sizeof text, wide));
}

// Text can only grow downwards, so a row of cells is written line by line across all its cells: a
// border, three content lines and a border, five lines in all. The counter rises by the number of
// cells that hold a tile, which PostRender uses to find how many tiles are left.
void VN_CLIBoardRenderDevice_DrawTileList_Internal(std::string& out, std::uint32_t& counter,
                                                   const BoardCLIRenderDevice_Internal_TileInfo* cells,
                                                   std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        VN_CLIBoardRenderDevice_DrawTileSide_Internal(out, eCLITileSide::TopBottom, cells[i].IsValid());
    }
    VN_CLIBoardRenderDevice_EndTileLine_Internal(out);
    for (std::uint32_t line = 0; line < 3; ++line) {
        for (std::uint32_t i = 0; i < n; ++i) {
            VN_CLIBoardRenderDevice_DrawTileSide_Internal(out, eCLITileSide::Left, cells[i].IsValid());
            VN_CLIBoardRenderDevice_DrawTileExtraInfo_Internal(out, cells[i], line);
            VN_CLIBoardRenderDevice_DrawTileSide_Internal(out, eCLITileSide::Right, cells[i].IsValid());
        }
        VN_CLIBoardRenderDevice_EndTileLine_Internal(out);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        VN_CLIBoardRenderDevice_DrawTileSide_Internal(out, eCLITileSide::TopBottom, cells[i].IsValid());
        // Counted in this last loop alone, so a tile adds one and not one per printed line.
        if (cells[i].IsValid()) {
            ++counter;
        }
    }
    VN_CLIBoardRenderDevice_EndTileLine_Internal(out);
}

void cVNBoardCLIRenderDevice::Init() {
    cVNCLIRenderDevice::Init();
    m_uNumTiles = 0;
    m_uNumPlayers = 0;
}

void cVNBoardCLIRenderDevice::Deinit() {
    cVNCLIRenderDevice::Deinit();
}

void cVNBoardCLIRenderDevice::DrawTile(const cVNTile* tile) {
    // The order of the calls gives a tile its index and so its place on the ring, tile 0 being the
    // bottom left corner. Null tiles are not stored, which lets PostRender treat every stored
    // entry as a real tile.
    if (tile != nullptr && m_uNumTiles < kMaxTiles) {
        m_acpTiles[m_uNumTiles++] = tile;
    }
}

void cVNBoardCLIRenderDevice::DrawPlayer(const Vant::cVNBasePlayer* player) {
    if (player != nullptr && m_uNumPlayers < kMaxPlayers) {
        m_acpPlayers[m_uNumPlayers++] = player;
    }
}

void cVNBoardCLIRenderDevice::PostRender() {
    m_Text.clear();
    const std::uint32_t n = m_uNumTiles;
    // A quarter of the tiles, rounded up: 40 tiles give 10, and so do 38. Five tiles give 2, but
    // the ring would then need at least 6, so it is not drawn.
    const std::uint32_t side = (n + 3) / 4;
    // The layout reads tiles up to 3 * side - 1 and leaves at most side for the bottom row; with fewer
    // tiles than that the ring cannot be drawn, so only the players are printed.
    const bool ringFits = n > 0 && n >= 3 * side && n - (3 * side) <= side;
    if (ringFits) {
        // The widest row is side + 1 cells. With 64 tiles side is 16, so 17 cells are enough.
        BoardCLIRenderDevice_Internal_TileInfo cells[kMaxTiles / 4 + 1];
        const std::uint32_t width = side + 1;
        std::uint32_t drawn = 0;
        auto fill = [&](std::uint32_t cell, std::uint32_t tile) {
            cells[cell].SetProperties(m_acpTiles[tile], m_acpPlayers, m_uNumPlayers);
        };

        // The top row runs left to right and includes both corners: with 40 tiles it holds 10 to
        // 20.
        for (std::uint32_t c = 0; c < width; ++c) {
            fill(c, side + c);
        }
        VN_CLIBoardRenderDevice_DrawTileList_Internal(m_Text, drawn, cells, width);

        // The rows between the corners have a tile at either end only. With 40 tiles there are
        // nine of them, the left side going down from 9 to 1 and the right side from 21 to 29. A
        // side of 1 has no such rows.
        for (std::uint32_t r = 0; r + 2 <= side; ++r) {
            // The cells are reused from row to row, so the inner ones must be emptied or the top
            // row would show again.
            for (std::uint32_t c = 0; c < width; ++c) {
                cells[c].Clear();
            }
            fill(0, side - 1 - r);
            fill(side, 2 * side + 1 + r);
            VN_CLIBoardRenderDevice_DrawTileList_Internal(m_Text, drawn, cells, width);
        }

        for (std::uint32_t c = 0; c < width; ++c) {
            cells[c].Clear();
        }
        fill(0, 0);
        // By now drawn is 3 * side - 1, and the added one is tile 0, already placed but not yet
        // counted. For 40 tiles that leaves 40 - 30 = 10. The ring test above keeps this
        // subtraction from wrapping below zero.
        const std::uint32_t left = n - (drawn + 1);
        std::uint32_t tile = n - 1;
        // The rest are set against the right-hand corner, highest index first. With 40 tiles cells
        // 1 to 10 hold 39 down to 30; with 38 there are 8 left, so filling starts at cell 3 with
        // tile 37 and the gap lies beside tile 0.
        for (std::uint32_t c = side - left + 1; c < width; ++c) {
            fill(c, tile--);
        }
        VN_CLIBoardRenderDevice_DrawTileList_Internal(m_Text, drawn, cells, width);
    }
    for (std::uint32_t i = 0; i < m_uNumPlayers; ++i) {
        if (m_acpPlayers[i] != nullptr) {
            VN_CLIBoardRenderDevice_DrawPlayerInfo_Internal(m_Text, m_acpPlayers[i], m_bShowMoney);
        }
    }
    VantPrintText(m_Text);
    // The stored pointers are good for one frame; without this reset the next frame's tiles would
    // be added after these.
    m_uNumTiles = 0;
    m_uNumPlayers = 0;
}
