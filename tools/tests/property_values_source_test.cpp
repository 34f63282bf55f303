/*
 * Checks the tables of property values and deed names against the board's list of properties.
 * Board keys are read first, and the value rows or deed texts are then matched to them, so each
 * test builds a board and a table of chosen sizes and damages one of them. The last tests run the
 * same checks through the pack commands, where a refusal must also name the source file and leave
 * no output behind.
 */
#include "tools/formats/property_values_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_directory.h"
#include "tools/formats/pack_command.h"

namespace property_values_source_test {

// A board of n properties named Lane0, Lane1, ... between a start and a tax square.
std::string Board(int n) {
    // The comment line and the two squares around the properties must add no keys, so a board of n
    // gives exactly n.
    std::string text = "# a test board\nkind,value,property,group,key\nGo,0,-,0,Go\n";
    for (int i = 0; i < n; ++i) {
        text += "Property,60,Site,1,Lane" + std::to_string(i) + "\n";
    }
    return text + "Tax,100,-,0,IncomeTax\n";
}

// Eleven fields, as in the header. The space before the first comma belongs to the format being
// tested: names are still expected back without it.
std::string Row(const std::string& name) {
    return name + " ,1,60,30,2,10,30,90,160,250,50\n";
}

constexpr const char* kHeader =
    "Name,Group,Price,Mortgage,Rent,OneHouse,TwoHouses,ThreeHouses,FourHouses,Hotel,BuildingCost\n";

std::string Values(int n) {
    std::string text = kHeader;
    for (int i = 0; i < n; ++i) {
        text += Row("Lane" + std::to_string(i));
    }
    return text;
}

// Uses EXPECT because a function that returns a value cannot use ASSERT; on failure the caller
// gets whatever keys were read.
std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    std::string error;
    EXPECT_TRUE(Tools::ReadBoardPropertyKeys(Board(n), keys, error)) << error;
    return keys;
}

TEST(PropertyValuesSource, AGoodTableGivesEveryRowsName) {
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(Tools::CheckPropertyValues(Values(3), Keys(3), names, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"Lane0", "Lane1", "Lane2"}));
    EXPECT_EQ(Keys(28).size(), 28u);
}

TEST(PropertyValuesSource, RefusesWhatTheGameWouldRefuseIgnoreOrNeverRead) {
    struct Case {
        const char* what;
        std::string values;
        int properties;
        const char* error;
    };
    const Case cases[] = {
        {"a row without its line feed", Values(1) + "Lane1 ,1,60,30,2,10,30,90,160,250,50", 2,
         "line 3: the row is cut"},
        {"a field missing", std::string(kHeader) + "Lane0 ,1,60,30,2,10,30,90,160,250\n", 1, "line 2: 11 fields"},
        {"a rent that is no number", std::string(kHeader) + "Lane0 ,1,60,30,2,x,30,90,160,250,50\n", 1,
         "line 2: the rent with one house"},
        {"an amount past the game's limit", std::string(kHeader) + "Lane0 ,1,60,30,2,10,30,90,160,25000000,50\n", 1,
         "line 2: the rent with a hotel"},
        {"a property without a row", Values(1), 2, "no row for the property Lane1"},
        {"a misspelt name", Values(1) + Row("Lnae1") + Row("Lane1"), 2, "line 3: \"Lnae1\" names no property"},
        {"a blank row", Values(1) + "\n" + Row("Lane1"), 2, "line 3: the row has no name"},
        {"rows past the 28th", Values(28) + Row("Lane0"), 28, "line 30: the game reads no more than 28 rows"},
        {"only a header", kHeader, 1, "no row for the property Lane0"},
        {"nothing", "", 1, "the table is empty"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        std::string error;
        EXPECT_FALSE(Tools::CheckPropertyValues(c.values, Keys(c.properties), names, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PropertyValuesSource, EveryCutOfAGoodTableIsRefused) {
    const std::string good = Values(3);
    const std::vector<std::string> keys = Keys(3);
    // The loop stops one short of the full size, so the last cut removes just the final line feed.
    // A cut at the end of a row leaves well-formed rows, and is refused only because the keys
    // still ask for the missing properties.
    for (std::size_t size = 0; size < good.size(); ++size) {
        std::vector<std::string> names;
        std::string error;
        EXPECT_FALSE(Tools::CheckPropertyValues(good.substr(0, size), keys, names, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

TEST(PropertyValuesSource, RefusesABoardTableItCannotReadTheKeysOf) {
    struct Case {
        std::string board;
        const char* error;
    };
    // The first header lacks two columns and the second board has a row of four fields. Comment
    // lines are skipped, so a board made of one has no header at all.
    const Case cases[] = {
        {"kind,value,key\nGo,0,Go\n", "line 1: the header must be"},
        {"kind,value,property,group,key\nProperty,60,Site,1\n", "line 2: five fields"},
        {"# only a comment\n", "no header"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        std::string error;
        EXPECT_FALSE(Tools::ReadBoardPropertyKeys(c.board, keys, error)) << c.board;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PropertyValuesSource, DeedNamesComeFromTheStringTableAndEachMustBeThere) {
    Tools::TxWriter writer;
    std::string error;
    // A deed's text is stored under the property's key with an "a" added. The Other row matches no
    // property and must be left out, which the comparison with a writer holding one entry proves.
    EXPECT_TRUE(Tools::AddDeedNames("Lane0a\tLane Nought\nOther\tx\n", {"Lane0"}, writer, error)) << error;
    Tools::TxWriter expected;
    expected.Add("Lane0a", u"Lane Nought");
    EXPECT_EQ(writer.Build(), expected.Build()) << "only the deeds' names";

    // Every property needs its text, so the missing Lane1a fails the call although Lane0a is
    // present.
    EXPECT_FALSE(Tools::AddDeedNames("Lane0a\tLane Nought\n", {"Lane0", "Lane1"}, writer, error));
    EXPECT_NE(error.find("no deed text \"Lane1a\""), std::string::npos) << error;
    EXPECT_FALSE(Tools::AddDeedNames("Lane0a\t\n", {"Lane0"}, writer, error)) << "an empty name";
    EXPECT_FALSE(Tools::AddDeedNames("Lane0a Lane Nought\n", {"Lane0"}, writer, error));
    EXPECT_NE(error.find("line 1: no tab"), std::string::npos) << error;
}

// The pack commands name the source a refusal comes from and write nothing.
TEST(PropertyValuesSource, ThePackCommandsNameTheFaultySource) {
    const std::filesystem::path dir = test_directory::Fresh("values");
    // Writes a source file and returns its path. The temporary stream closes at the end of its
    // statement, so the content is on disk before the path is used.
    const auto write = [&dir](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    const std::string board = write("board.csv", Board(2));
    const std::string values = write("values.csv", Values(2));
    const std::string broken = write("broken.csv", Values(1) + "Lane1 ,1,60,30,2,10\n");
    const std::string strings = write("strings.txt", "Lane0a\tLane Nought\nLane1a\tLane One\n");
    // The cases below hold views of these path strings, which must therefore outlive the loop.
    const std::string out = (dir / "out").string();
    struct Case {
        std::vector<std::string_view> args;
        bool ok;
        std::string error;
    };
    // Inputs go from the most specific source to the board: strings, values, board for names, and
    // values, board for values. The last case gives a good values table in the board's place, so
    // it passes as values and fails on its header as a board.
    const Case cases[] = {
        {{"values", out, values, board}, true, ""},
        {{"names", out, strings, values, board}, true, ""},
        {{"values", out, broken, board}, false, broken + ": line 3: 11 fields"},
        {{"names", out, strings, broken, board}, false, broken + ": line 3"},
        {{"values", out, values, values}, false, values + ": line 1: the header must be"},
    };
    for (const Case& c : cases) {
        // Removing the previous output makes the existence check below speak for this run alone.
        std::filesystem::remove(out);
        Tools::PackCommand command;
        std::string error;
        std::string report;
        ASSERT_TRUE(Tools::ParsePackCommand(c.args, command, error)) << error;
        EXPECT_EQ(Tools::RunPack(command, report, error), c.ok) << error;
        EXPECT_EQ(std::filesystem::exists(out), c.ok);
        if (!c.ok) {
            // Comparing the start of the message requires the path of the refused source to come
            // first.
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        }
    }
    std::string error;
    Tools::PackCommand command;
    // One input is too few for this mode, so parsing refuses it and the named files need not
    // exist.
    const std::vector<std::string_view> missing = {"values", "o", "v.csv"};
    EXPECT_FALSE(Tools::ParsePackCommand(missing, command, error));
    EXPECT_NE(error.find("values takes VALUES and BOARD"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace property_values_source_test
