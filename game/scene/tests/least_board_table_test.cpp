/*
 * Checks the reader that turns comma-separated text into board squares, first with the demo board
 * on disk and then with tables built in memory. The helpers produce one valid forty-row table, and
 * the refusal cases each pass either a damaged copy of it or a short text of their own. A refused
 * table must give an error naming the line and leave the caller's vector at its old size.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/board/tile.h"
#include "game/scene/least/board_table.h"

namespace {

std::string BoardTableText(const std::vector<std::string>& rows) {
    std::string text = "# squares\nkind,value,property,group,key\n";
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

std::vector<std::string> FortyRows() {
    std::vector<std::string> rows;
    rows.push_back("Go,0,-,0,Go");
    for (int i = 1; i < 40; ++i) {
        // For i = 9 this gives "Property,109,Site,1,Sq9"; keys stay distinct while groups repeat
        // from 0 to 7.
        rows.push_back("Property," + std::to_string(100 + i) + ",Site," + std::to_string(i % 8) + ",Sq" + std::to_string(i));
    }
    return rows;
}

}  // namespace

TEST(BoardTable, ReadsTheDemoBoard) {
    // The path is relative, so the test depends on the working directory. A file that can't be
    // opened yields empty text, which the reader refuses.
    std::ifstream in("data/demo/board.csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<cVNGameSceneTile> tiles;
    std::string error;
    ASSERT_TRUE(Vant::ReadBoardTable(text.str().data(), text.str().size(), tiles, &error)) << error;
    // Fatal on purpose: the fixed indexes below, up to 30, need the full board.
    ASSERT_EQ(tiles.size(), 40u);
    EXPECT_EQ(tiles[0].GetType(), eTT_Go);
    EXPECT_EQ(tiles[5].GetType(), eTT_Property);
    EXPECT_EQ(tiles[5].GetPropertyType(), ePT_Station);
    EXPECT_EQ(tiles[4].GetType(), eTT_Tax);
    EXPECT_EQ(tiles[30].GetType(), eTT_GoTo);
    int properties = 0;
    for (const cVNGameSceneTile& t : tiles) {
        properties += t.GetType() == eTT_Property ? 1 : 0;
    }
    EXPECT_EQ(properties, 28);
}

TEST(BoardTable, RefusesMalformedTablesWhole) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    std::vector<std::string> rows = FortyRows();
    // Works on a copy, so each case differs from the valid table in one row only.
    auto with = [&](int index, const std::string& row) {
        std::vector<std::string> changed = rows;
        changed[index] = row;
        return BoardTableText(changed);
    };
    std::vector<std::string> extra = rows;
    extra.push_back("Free,0,-,0,More");
    const std::string full = BoardTableText(rows);
    const Case cases[] = {
        {"empty", "", "line 0: no header"},
        {"bad header", "kind,value\n", "line 1: the header must be \"kind,value,property,group,key\""},
        {"truncated", full.substr(0, full.size() / 2), nullptr},
        {"41 squares", BoardTableText(extra), "line 43: more than 40 squares"},
        {"unknown kind", with(3, "Lake,0,-,0,Key"), "line 6: unknown kind \"Lake\""},
        {"four fields", with(3, "Free,0,-,0"), "line 6: five fields are needed"},
        {"six fields", with(3, "Free,0,-,0,Key,x"), "line 6: five fields are needed"},
        {"negative value", with(3, "Free,-1,-,0,Key"), "line 6: the value must be a number from 0 to 1000000000"},
        {"huge value", with(3, "Free,99999999999,-,0,Key"), "line 6: the value must be a number from 0 to 1000000000"},
        {"trailing text", with(3, "Free,12x,-,0,Key"), "line 6: the value must be a number from 0 to 1000000000"},
        {"property kind", with(3, "Property,10,Castle,1,Key"), "line 6: a property needs the kind Site, Utility or Station"},
        {"kind on non-property", with(3, "Free,0,Site,0,Key"), "line 6: only properties have a property kind"},
        {"group", with(3, "Free,0,-,100,Key"), "line 6: the group must be a number from 0 to 99"},
        {"key", with(3, "Free,0,-,0,Bad Key"), "line 6: the key must be 1 to 63 letters, digits or '_'"},
        {"long key", with(3, "Free,0,-,0," + std::string(64, 'k')), "line 6: the key must be 1 to 63 letters, digits or '_'"},
    };
    for (const Case& c : cases) {
        // Starts with one square so that a partly filled or cleared result would show as a changed
        // size.
        std::vector<cVNGameSceneTile> tiles(1);
        std::string error;
        EXPECT_FALSE(Vant::ReadBoardTable(c.text.data(), c.text.size(), tiles, &error)) << c.name;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.name;
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
        EXPECT_EQ(tiles.size(), 1u) << c.name;
    }
    std::vector<cVNGameSceneTile> tiles;
    // The unchanged table is accepted, which ties the refusals above to their edits; it also shows
    // that the error pointer may be null.
    EXPECT_TRUE(Vant::ReadBoardTable(full.data(), full.size(), tiles, nullptr));
}
