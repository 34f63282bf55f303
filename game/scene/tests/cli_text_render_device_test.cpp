/*
 * Checks the two text renderers that print the board and its players to the report output. The
 * board device collects tiles and players through its draw calls and prints them together in
 * PostRender, while the basic device prints a line as soon as a player is drawn. CliBoard and
 * CliPlayer build real rule objects for them, and a report capture or a direct call to the cell
 * helper yields the text to compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/scene/cli/text_render_device.h"
#include "platform/os/os_report.h"
#include "tests/support/golden.h"

namespace {

// A board of the standard layout: properties where the fixture has them, plain squares elsewhere.
struct CliBoard {
    CliBoard() {
        for (int i = 0; i < 40; ++i) {
            const rules_test::SquareSpec& square = rules_test::kStandardBoard[i];
            std::unique_ptr<cVNTile> tile;
            if (square.type == eTT_Property) {
                tile = std::make_unique<cVNPropertyTile>();
            } else {
                tile = std::make_unique<cVNTile>();
            }
            tile->m_TileType = static_cast<eTileType>(square.type);
            tile->m_TileID = static_cast<std::uint32_t>(i);
            // Widens the name one character at a time, which is right only for plain ASCII names.
            const std::u16string name(square.name, square.name + std::char_traits<char>::length(square.name));
            tile->SetName(name.c_str());
            tiles.push_back(std::move(tile));
        }
    }
    // The cast is unchecked, so the index must be one of the layout's property squares, such as 1,
    // 21 or 39.
    cVNPropertyTile* Property(int index) { return static_cast<cVNPropertyTile*>(tiles[index].get()); }
    std::vector<std::unique_ptr<cVNTile>> tiles;
};

struct CliPlayer {
    // The tile may be null, for a player who stands nowhere on the board.
    CliPlayer(const char16_t* name, int id, cVNTile* at, int money) {
        state.Init(name, id, id);
        state.SetCurrentTile(at);
        state.m_Money = money;
    }
    Vant::cVNPlayerState state;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line break, so the widths checked below count the printed characters only.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(BoardCLIRenderDevice, DrawsTheFortyTileRingWithOwnersAndOccupants) {
    CliBoard board;
    CliPlayer one(u"Player 1", 0, board.tiles[0].get(), 1500);
    // Three players share square 39, more than one cell can show.
    CliPlayer two(u"Player 2", 1, board.tiles[39].get(), 1320);
    CliPlayer three(u"Player 3", 2, board.tiles[39].get(), 980);
    CliPlayer four(u"Player 4", 3, board.tiles[39].get(), 1200);
    one.state.BuyProperty(board.Property(1));
    two.state.BuyProperty(board.Property(39));
    four.state.BuyProperty(board.Property(21));

    cVNBoardCLIRenderDevice device;
    device.Init();
    for (const auto& tile : board.tiles) {
        device.DrawTile(tile.get());
    }
    for (CliPlayer* p : {&one, &two, &three, &four}) {
        device.DrawPlayer(&p->state);
    }
    Host::ReportCapture capture;
    device.PostRender();
    const std::string text = capture.Text();

    const std::vector<std::string> lines = Lines(text);
    // 55 lines of board, each 66 characters wide, then one line for each of the four players.
    ASSERT_EQ(lines.size(), 55u + 4u);
    for (std::size_t i = 0; i < 55; ++i) {
        EXPECT_EQ(lines[i].size(), 66u) << "line " << i;
    }
    EXPECT_EQ(lines[55], "Name: Player 1, Money: 1500");
    EXPECT_TRUE(golden::Matches("game/scene/tests/golden/board_40.txt", text));
    // Both lists are emptied: the next frame prints nothing without new input.
    capture.Clear();
    device.PostRender();
    EXPECT_EQ(capture.Text(), "");
}

TEST(BoardCLIRenderDevice, ACellShowsTheFirstTwoOccupantsInPlayerOrder) {
    CliBoard board;
    CliPlayer a(u"Ann", 0, board.tiles[5].get(), 0);
    CliPlayer b(u"Zo\u00e9", 1, board.tiles[5].get(), 0);
    CliPlayer c(u"Cyd", 2, board.tiles[5].get(), 0);
    const Vant::cVNBasePlayer* players[] = {&a.state, &b.state, &c.state};
    BoardCLIRenderDevice_Internal_TileInfo cell;
    cell.SetProperties(board.tiles[5].get(), players, 3);
    // Cyd, the third on the square, is left out.
    ASSERT_EQ(cell.m_uNumPlayersOnTile, 2u);

    std::string text;
    VN_CLIBoardRenderDevice_DrawTileExtraInfo_Internal(text, cell, 0);
    // The last letter of each name shown: n from Ann and é from Zoé.
    EXPECT_EQ(text, "n \u00e9");
}

TEST(BoardCLIRenderDevice, DropsTilesAndPlayersBeyondItsLists) {
    CliBoard board;
    cVNBoardCLIRenderDevice device;
    device.Init();
    // Two rounds offer 80 tiles, more than the list takes; the surplus must be dropped without
    // writing past its end.
    for (int round = 0; round < 2; ++round) {
        for (const auto& tile : board.tiles) {
            device.DrawTile(tile.get());
        }
    }
    EXPECT_EQ(device.m_uNumTiles, cVNBoardCLIRenderDevice::kMaxTiles);
    CliPlayer p(u"P", 0, nullptr, 0);
    for (int i = 0; i < 20; ++i) {
        device.DrawPlayer(&p.state);
    }
    device.DrawPlayer(nullptr);
    EXPECT_EQ(device.m_uNumPlayers, cVNBoardCLIRenderDevice::kMaxPlayers);
}

TEST(BasicCLIRenderDevice, PrintsOneLinePerPlayer) {
    CliBoard board;
    CliPlayer on(u"Player 1", 0, board.tiles[10].get(), 250);
    // No tile and a debt: the line shows the placeholder and keeps the minus sign.
    CliPlayer off(u"Player 2", 1, nullptr, -5);
    cVNBasicCLIRenderDevice device;
    Host::ReportCapture capture;
    // Prints nothing, just like the null player below, so the output holds exactly two lines.
    device.DrawTile(board.tiles[0].get());
    device.DrawPlayer(&on.state);
    device.DrawPlayer(&off.state);
    device.DrawPlayer(nullptr);
    EXPECT_EQ(capture.Text(),
              "Player Name: Player 1, Money: 250, Current Tile Name: Jail\n"
              "Player Name: Player 2, Money: -5, Current Tile Name: <NO TILE>\n");
}
