/*
 * Checks how the game state builds its tiles, colour sets, ownership and names from a scene board,
 * and how it reads the table of property values. Tests that want a table install it before Load,
 * because Load looks for the prices and rents there; some then call the parser again with altered
 * text. An accepted table fills the properties, while a refused one must leave their old values in
 * place and trace the line and the reason. The last tests count the properties a player has landed
 * on and ask who owns a stretch of squares.
 */
#include <gtest/gtest.h>

#include "game/rules/board/property_value_table.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/tests/rules_test_board.h"
#include "platform/os/os_report.h"

namespace {

using rules_test::RulesWorld;
using rules_test::ScopedValuesTable;
using Vant::cVNCGameState;

TEST(BoardLoad, BuildsFortyTilesOfTheSceneKindsWithTheirIdsAndScenes) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    cVNCGameState state;
    state.Load(&world.board);

    // An assertion that stops the test, because the loop below dereferences a tile for each of the
    // 40 positions.
    ASSERT_EQ(state.GetNumTiles(), 40);
    for (std::int32_t i = 0; i < 40; ++i) {
        const cVNTile* tile = state.GetTile(i);
        EXPECT_EQ(tile->m_TileType, rules_test::kStandardBoard[i].type) << i;
        EXPECT_EQ(tile->m_TileID, static_cast<std::uint32_t>(i));
        EXPECT_EQ(tile->m_pSceneTile, &world.board.mTiles[i]);
        // -1 stands for no player, as player IDs start at 0.
        EXPECT_EQ(tile->m_OccupiedPlayer, -1);
    }
    // Typed arrays are filled in board order.
    EXPECT_EQ(state.GetTile(1), state.GetProperty(0));
    // The 28 properties have their own index in board order, so the last square, 39, is property
    // 27.
    EXPECT_EQ(state.GetTile(39), state.GetProperty(27));
    // Squares 7, 22 and 36 are the three of this kind, so 7 is entry 0 and 36 is entry 2.
    EXPECT_EQ(state.GetTile(7), &state.m_ZiruruTiles[0]);
    EXPECT_EQ(state.GetTile(36), &state.m_ZiruruTiles[2]);
    EXPECT_EQ(state.GetTile(33), &state.m_ZevaderizOdiveTiles[2]);
    // The destination is a pointer to the jail tile inside the same state, not a board position.
    EXPECT_EQ(state.m_GoToTiles[0].m_pDestination, &state.m_JailTiles[0]);
    EXPECT_EQ(state.m_GoTiles[0].m_AwardedAmount, 200);
    // The first tax square is income tax, the second super tax, each with its scene amount.
    EXPECT_EQ(state.GetTile(4), &state.m_TaxTiles[0]);
    EXPECT_EQ(state.m_TaxTiles[0].m_eTaxType, eTT_Income);
    EXPECT_EQ(state.m_TaxTiles[0].m_TaxableAmount, 200);
    EXPECT_EQ(state.m_TaxTiles[1].m_eTaxType, eTT_Super);
    EXPECT_EQ(state.m_TaxTiles[1].m_TaxableAmount, 100);
    // A round trip: the board position gives a property index, and the property at that index must
    // carry the same position as its tile ID.
    for (std::int32_t i = 0; i < 40; ++i) {
        if (rules_test::kStandardBoard[i].type == eTT_Property) {
            EXPECT_EQ(state.GetProperty(state.GetPropertyID(i))->m_TileID, static_cast<std::uint32_t>(i));
        }
    }
}

TEST(BoardLoad, ColourSetsAreNumberedByTheirFirstBoardPosition) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    cVNCGameState state;
    state.Load(&world.board);

    ASSERT_EQ(state.GetNumVantors(), 10);
    struct Expect {
        std::int32_t colour;
        std::vector<std::uint32_t> positions;
    };
    // The eight site sets take 0 to 7 in board order. The stations and the utilities follow as 8
    // and 9, although the first station, on square 5, comes before the first site of set 1, on
    // square 6.
    const Expect sets[] = {{0, {1, 3}},          {1, {6, 8, 9}},    {2, {11, 13, 14}}, {3, {16, 18, 19}},
                           {4, {21, 23, 24}},    {5, {26, 27, 29}}, {6, {31, 32, 34}}, {7, {37, 39}},
                           {8, {5, 15, 25, 35}}, {9, {12, 28}}};
    for (const Expect& e : sets) {
        const cVNVantor* set = state.GetVantor(e.colour);
        ASSERT_NE(set, nullptr) << e.colour;
        // The size is asserted before the loop, which indexes the set's member array by the
        // expected count.
        ASSERT_EQ(set->m_NumProperties, static_cast<std::int32_t>(e.positions.size()));
        for (std::size_t k = 0; k < e.positions.size(); ++k) {
            EXPECT_EQ(set->m_ppaProperties[k]->m_TileID, e.positions[k]);
            // The link must hold both ways: the set lists the property, and the property points
            // back to its set. Rent and building rules depend on both directions.
            EXPECT_EQ(set->m_ppaProperties[k]->m_pVantor, set);
        }
    }
    // The sets are numbered 0 to 9, so 10 is one past the end and gives null, not a wrong set.
    EXPECT_EQ(state.GetVantor(10), nullptr);
}

TEST(BoardLoad, TheBankerOwnsEveryPropertyAfterLoad) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    cVNCGameState state;
    state.Load(&world.board);

    Vant::cVNPlayerState* banker = state.GetBanker();
    EXPECT_EQ(banker->GetMoney(), 1000000000);
    // The banker shares the -1 that tiles use for no player, so IsBanker is what tells it apart.
    EXPECT_EQ(banker->GetPlayerID(), -1);
    EXPECT_EQ(banker->GetTokenID(), -1);
    EXPECT_TRUE(banker->IsBanker());
    EXPECT_EQ(std::u16string(banker->GetName()), u"Banker");
    EXPECT_EQ(banker->GetNumOwnedProperties(), 28);
    // The call writes one owner per property, so the array must have room for all 28.
    Vant::cVNBasePlayer* owners[28] = {};
    state.GetPropertyOwnership(owners);
    for (Vant::cVNBasePlayer* owner : owners) {
        EXPECT_EQ(owner, banker);
    }
    for (std::int32_t c = 0; c < 10; ++c) {
        // The banker does own all members of each set here, but its holding does not count as a
        // player's.
        EXPECT_FALSE(state.GetVantor(c)->AnyPlayerHoldsVantor());
    }
}

TEST(BoardLoad, SquareNamesComeFromTheStringDatabase) {
    RulesWorld world;
    // A key is the square kind, a two-digit number and a letter for the part of the name. The
    // number separates squares of a kind that have different names, as Tax00 and Tax01 do, while
    // kinds such as Ziruru use 00 for all their squares.
    world.texts.mTexts = {{"Ziruru00a", u"Lantern Draw"},  {"ZevaderizOdive00a", u"Guild"},
                          {"ZevaderizOdive00b", u"Purse"}, {"FreeParking00a", u"Market"},
                          {"FreeParking00b", u"Fountain"}, {"Tax00a", u"Harbour Toll"},
                          {"Tax01a", u"Lamp Levy"},        {"Go00a", u"Town Gate"},
                          {"JustVisiting00b", u"Yard"},    {"Sq01a", u"Tallow Lane"}};
    ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    cVNCGameState state;
    state.Load(&world.board);

    for (std::int32_t i : {7, 22, 36}) {
        EXPECT_EQ(std::u16string(state.GetTile(i)->GetName()), u"Lantern Draw");
    }
    // The a and b texts are joined with a blank between them, on each of the three squares.
    for (std::int32_t i : {2, 17, 33}) {
        EXPECT_EQ(std::u16string(state.GetTile(i)->GetName()), u"Guild Purse");
    }
    EXPECT_EQ(std::u16string(state.GetTile(20)->GetName()), u"Market Fountain");
    // The tax texts follow board order: 00 names square 4 and 01 names square 38.
    EXPECT_EQ(std::u16string(state.GetTile(4)->GetName()), u"Harbour Toll");
    EXPECT_EQ(std::u16string(state.GetTile(38)->GetName()), u"Lamp Levy");
    EXPECT_EQ(std::u16string(state.GetTile(0)->GetName()), u"Town Gate");
    // A missing first text is skipped; the blank before the second letter's text stays.
    EXPECT_EQ(std::u16string(state.GetTile(10)->GetName()), u" Yard");
    EXPECT_EQ(std::u16string(state.GetProperty(0)->GetName()), u"Tallow Lane");
}

TEST(DatabaseText, JoinsTextsWithABlankAndCutsToTheCapacity) {
    RulesWorld world;
    // The last argument of the calls below lists the letters to add to the key, so "K" with "ab"
    // looks up Ka and then Kb.
    world.texts.mTexts = {{"Ka", u"Hello"}, {"Kb", u"World"}, {"Ea", u""}, {"Eb", u"Only"}};
    char16_t out[32];
    EXPECT_EQ(std::u16string(Vant::GameStateHelpers::GetConcatenatedStringFromDatabase("K", out, 32, "ab")),
              u"Hello World");
    // Ea exists but is empty, and the blank before the second text is still written, just as when
    // the first text is missing.
    EXPECT_EQ(std::u16string(Vant::GameStateHelpers::GetConcatenatedStringFromDatabase("E", out, 32, "ab")), u" Only");
    // The capacity includes the terminator: 8 leaves room for 7 characters, "Hello W".
    EXPECT_EQ(std::u16string(Vant::GameStateHelpers::GetConcatenatedStringFromDatabase("K", out, 8, "ab")), u"Hello W");
    // With 2 characters left no blank is written before the second text.
    EXPECT_EQ(std::u16string(Vant::GameStateHelpers::GetConcatenatedStringFromDatabase("K", out, 7, "ab")), u"HelloW");
    // With neither text found the buffer still ends up as an empty string, so the caller can read
    // it without a check.
    EXPECT_EQ(std::u16string(Vant::GameStateHelpers::GetConcatenatedStringFromDatabase("Missing", out, 32, "ab")), u"");
}

// The standard table with the row of one property replaced by the given rows (before all others).
std::string TableWithRowsFor(const char* property, const std::string& rows) {
    std::vector<rules_test::ValuesRow> standard = rules_test::StandardValues();
    // Without this the property's standard row would still be in the table, and could supply the
    // values a test has left out or spoilt.
    std::erase_if(standard, [property](const rules_test::ValuesRow& row) { return row.name == property; });
    const std::string table = rules_test::MakeValuesTable(standard);
    const std::size_t header = table.find('\n') + 1;
    return table.substr(0, header) + rows + table.substr(header);
}

TEST(PropertyValues, RowsFillPriceMortgageRentsAndBuildingCost) {
    RulesWorld world;
    // A table without rows gives Load nothing to apply, so the values checked below can come only
    // from the parser call in the test.
    ScopedValuesTable table(rules_test::MakeValuesTable({}));
    cVNCGameState state;
    state.Load(&world.board);

    // Letter case ignored, one trailing blank dropped; field 3 is not used.
    const std::string text = TableWithRowsFor("Sq06", "sQ06 ,x,999,30,2,10,30,90,160,250,50\n");
    EXPECT_TRUE(state.ParsePropertyValues(text.data(), static_cast<std::int32_t>(text.size())));
    const cVNPropertyTile* p = state.GetProperty(state.GetPropertyID(6));
    EXPECT_EQ(p->m_MortgageValue, 30);
    // The price is twice the mortgage value, 2 * 30 = 60. The 999 in field 3 has no part in it.
    EXPECT_EQ(p->m_Value, 60);
    // Fields 5 to 10 are the six rents, from the unbuilt site up to the hotel.
    const std::int32_t rents[6] = {2, 10, 30, 90, 160, 250};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p->m_aRentLevels[i], rents[i]);
        // The row has a single building cost, its last field, which is copied to all six levels.
        EXPECT_EQ(p->m_aUpgradeCosts[i], 50);
    }
}

TEST(PropertyValues, APrefixMatchesTheEarlierPropertyAndUnknownRowsDoNotCount) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable({}));
    cVNCGameState state;
    state.Load(&world.board);

    // "Sq0" is a prefix of Sq01, Sq03, ...: the first in board order takes it.
    std::string text = TableWithRowsFor("Sq01", "Sq0,x,0,11,1,2,3,4,5,6,7\n");
    EXPECT_TRUE(state.ParsePropertyValues(text.data(), static_cast<std::int32_t>(text.size())));
    EXPECT_EQ(state.GetProperty(0)->m_MortgageValue, 11);
    // Only the first match takes the short name. Property 1 is Sq03, which keeps its own row and
    // so has half its scene price as the mortgage value.
    EXPECT_EQ(state.GetProperty(1)->m_MortgageValue, state.GetProperty(1)->m_pSceneTile->GetValue() / 2);

    // 29 rows, one naming no property: all 28 are still filled; rows after the 28th match are not read.
    std::vector<rules_test::ValuesRow> rows = rules_test::StandardValues();
    rows.insert(rows.begin() + 5, {"Nowhere", 1, {1, 1, 1, 1, 1, 1}, 1});
    // A second row for Sq01, placed after the 28th match. If it were read, it would replace the
    // mortgage value of 30 with 999.
    rows.push_back({"Sq01", 999, {9, 9, 9, 9, 9, 9}, 9});
    text = rules_test::MakeValuesTable(rows);
    Host::ReportCapture capture;
    EXPECT_TRUE(state.ParsePropertyValues(text.data(), static_cast<std::int32_t>(text.size())));
    // An unknown name is reported and skipped, and the table as a whole is still accepted.
    EXPECT_NE(capture.Text().find("Failed to find matching property for Nowhere from database\n"), std::string::npos);
    for (std::int32_t i = 0; i < 28; ++i) {
        const cVNPropertyTile* p = state.GetProperty(i);
        // The mortgage value is half the scene price in whole numbers and the price is its double,
        // so an odd scene price would come back one lower.
        EXPECT_EQ(p->m_Value, 2 * (p->m_pSceneTile->GetValue() / 2)) << i;
    }
    EXPECT_EQ(state.GetProperty(0)->m_MortgageValue, 30);  // the 30th row was never read
}

TEST(PropertyValues, AbsentDataKeepsScenePricesAndZeroRents) {
    RulesWorld world;
    // With no finder there is no table for Load to read, so this must come before Load.
    Vant::GameStateHelpers::SetInjectedAssetFinder(nullptr);
    cVNCGameState state;
    state.Load(&world.board);
    EXPECT_EQ(state.GetProperty(0)->m_Value, 60);
    EXPECT_EQ(state.GetProperty(0)->m_aRentLevels[0], 0);

    Host::ReportCapture capture;
    // Null data has its own message without a line number, unlike the empty text in the cases
    // further down.
    EXPECT_FALSE(state.ParsePropertyValues(nullptr, 0));
    EXPECT_EQ(capture.Text(), "Failed to parse property values; data is null");
}

TEST(PropertyValues, ACutGarbledOrIncompleteTableIsRefusedWholeWithItsLineAndReason) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable({}));
    cVNCGameState state;
    state.Load(&world.board);
    for (std::int32_t i = 0; i < 28; ++i) {
        // A marker that differs from the values in the tables used here, so a row applied before
        // the refusal would show up.
        state.GetProperty(i)->m_MortgageValue = 5;
    }
    // The rents are still zero because the state was loaded from a table without rows; a rent
    // other than 0 would also reveal a partly applied table.
    const auto unchanged = [&state] {
        for (std::int32_t i = 0; i < 28; ++i) {
            if (state.GetProperty(i)->m_MortgageValue != 5 || state.GetProperty(i)->m_aRentLevels[0] != 0) {
                return false;
            }
        }
        return true;
    };

    // Every cut of a good table is refused (the sanitizers watch the reads).
    const std::string good = rules_test::MakeValuesTable(rules_test::StandardValues());
    // The cuts run from no text at all up to a table that lacks just its last character.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::string cut = good.substr(0, n);
        Host::ReportCapture capture;
        ASSERT_FALSE(state.ParsePropertyValues(cut.data(), static_cast<std::int32_t>(cut.size()))) << n;
        ASSERT_TRUE(unchanged()) << n;
    }

    // Starts with the comma, so that each case can put its own name, or none, in front of an
    // otherwise good row.
    const std::string row = ",x,1,30,2,10,30,90,160,250,50\n";
    const std::string limit = std::to_string(Vant::kMaxPropertyTableAmount);
    const struct {
        std::string text;
        const char* trace;
    } cases[] = {
        {"", "line 1: the table is empty"},
        {"header\n", "line 1: no row for the property Sq01"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,30,2,10\n"), "line 2: 11 fields are needed, the row has 6"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,abc,2,10,30,90,160,250,50\n"), "line 2: the mortgage value must be"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,30x,2,10,30,90,160,250,50\n"), "line 2: the mortgage value must be"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,30,-2,10,30,90,160,250,50\n"), "line 2: the rent must be"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,30,2,10,30,90,160,2147483648,50\n"), "line 2: the rent with a hotel"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,30,2,10,30,90,160,250,20000001\n"), "line 2: the building cost must"},
        {TableWithRowsFor("Sq01", "Sq01,x,1,30,2,10,30,90,160,250,\n"), "line 2: the building cost must"},
        {TableWithRowsFor("Sq01", "," + row.substr(1)), "line 2: the row has no name"},
        {TableWithRowsFor("Sq01", std::string(400, 'S') + row), "line 29: no row for the property Sq01"},
        {TableWithRowsFor("Sq05", "Sq0" + row), "line 29: no row for the property Sq05"},  // the prefix takes Sq01
    };
    for (const auto& c : cases) {
        Host::ReportCapture capture;
        EXPECT_FALSE(state.ParsePropertyValues(c.text.data(), static_cast<std::int32_t>(c.text.size()))) << c.trace;
        // Only the start of the reason is compared, so the rest of the wording may change.
        EXPECT_NE(capture.Text().find(std::string("Failed to parse property values: ") + c.trace), std::string::npos)
            << capture.Text();
        EXPECT_TRUE(unchanged()) << c.trace;
    }

    // The largest amount is taken, blanks and a carriage return around a number too.
    const std::string largest = TableWithRowsFor("Sq01", "Sq01,x,1, " + limit + " ,2,10,30,90,160,250,50\r\n");
    EXPECT_TRUE(state.ParsePropertyValues(largest.data(), static_cast<std::int32_t>(largest.size())));
    EXPECT_EQ(state.GetProperty(0)->m_MortgageValue, Vant::kMaxPropertyTableAmount);
    // The limit applies to the mortgage value, and its double, the price, must still fit in 32
    // bits.
    EXPECT_EQ(state.GetProperty(0)->m_Value, 2 * Vant::kMaxPropertyTableAmount);
}

TEST(LandedProperties, CountEachPropertyOnceUntilAllTwentyEight) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    cVNCGameState state;
    state.Load(&world.board);

    for (std::int32_t i = 0; i < 40; ++i) {
        // Square 39 is held back so that the count stops one short, at 27 of 28.
        if (i == 39 || state.GetTile(i)->m_TileType != eTT_Property) {
            continue;
        }
        state.PlayerLandsOnProperty(2, i);
        // The second landing on the same square must not raise the count.
        state.PlayerLandsOnProperty(2, i);
    }
    EXPECT_EQ(state.m_LandedProperties[2].numLandedProperties, 27);
    EXPECT_FALSE(state.HasPlayerLandedOnAllProperties(2));
    state.PlayerLandsOnProperty(2, 39);
    EXPECT_TRUE(state.HasPlayerLandedOnAllProperties(2));
    // Landings are kept for each player, so player 2's full round does nothing for player 1.
    EXPECT_FALSE(state.HasPlayerLandedOnAllProperties(1));
}

TEST(TileRange, OwnershipOfPropertiesInAHalfOpenRange) {
    RulesWorld world;
    ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    cVNCGameState state;
    state.Load(&world.board);
    Vant::cVNPlayerState* seat = state.GetPlayer(1);
    // The seat is tied to its state and given player ID 1 before it buys, since the range query
    // below finds the owner by that ID.
    seat->Create(&state);
    seat->Init(u"P1", 0, 1);
    seat->BuyProperty(state.GetProperty(state.GetPropertyID(1)));
    seat->BuyProperty(state.GetProperty(state.GetPropertyID(3)));

    EXPECT_TRUE(state.DoesPlayerOwnTileRange(1, 0, 5));   // squares 0, 2, 4 are not properties
    EXPECT_FALSE(state.DoesPlayerOwnTileRange(1, 0, 6));  // 5 is the banker's
    EXPECT_TRUE(state.DoesPlayerOwnTileRange(1, 5, 5));   // empty
    // The range holds just square 1, which belongs to player 1, not to player 0.
    EXPECT_FALSE(state.DoesPlayerOwnTileRange(0, 1, 2));
}

}  // namespace
