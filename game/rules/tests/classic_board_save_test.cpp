/*
 * Checks that a board record keeps its 416-byte big-endian form and that a game saved through it
 * comes back the same. Bytes turns a record into its stream, which the tests compare with
 * hand-built bytes, cut short, spoil, or read back through Deserialise. Sizer totals the field
 * list against the same length. RestoredClassicGame goes from a record to a running state: Load
 * must come first, in the constructor, then Initialise through From, and Deinit at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"
#include "game/rules/tests/rules_test_board.h"
#include "platform/os/os_report.h"

namespace {

using rules_test::LoadedGame;

// The buffer has 8 bytes more than the record needs, so a record that grew by a field has room to
// be written and then fails the length check. The checks are EXPECTs because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::vector<std::uint8_t> Bytes(const cVNBoardSaveData& save) {
    std::vector<std::uint8_t> out(cVNBoardSaveData::kStreamSize + 8, 0xEE);
    MemoryOutputStream stream(out.data(), static_cast<long>(out.size()));
    EXPECT_TRUE(save.Serialise(stream));
    EXPECT_EQ(stream.Length(), 416);
    out.resize(static_cast<std::size_t>(stream.Length()));
    return out;
}

// Takes the high byte first: 1500 is 0x000005DC and goes out as 00 00 05 DC.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// A visitor for cVNBoardSaveData::Visit that adds up field widths and ignores the values, so it
// can run on a record that was never cleared.
struct Sizer {
    void I16(const std::int16_t&) { size += 2; }
    void I32(const std::int32_t&) { size += 4; }
    void U32(const std::uint32_t&) { size += 4; }
    std::size_t size = 0;
};

// A Classic game set up from a board record, as the game module sets one up from the profile's slot.
struct RestoredClassicGame {
    // Members are built in this order and destroyed in reverse, so the board, the values table and
    // the rules exist before state loads and are still there when the destructor calls Deinit.
    rules_test::RulesWorld world;
    rules_test::ScopedValuesTable table{rules_test::MakeValuesTable(rules_test::StandardValues())};
    cVantorProfile::ClassicRuleSet rules;
    Vant::cVNCGameState state;

    RestoredClassicGame() {
        rules.SetDefaults(cVantorProfile::LoadData::THEME_CLASSIC);
        state.Load(&world.board);
    }
    ~RestoredClassicGame() { state.Deinit(); }
    // Needs the Load done by the constructor. The result is handed back so that the test can
    // assert on it before it looks at the state.
    bool From(cVNBoardSaveData& save) {
        return state.Initialise(world.save.mProfile.mClassicGameSlot.mLoadData, &save, &rules);
    }
};

TEST(BoardSave, TheFieldListDescribesExactlyTheStream) {
    cVNBoardSaveData save;
    Sizer sizer;
    save.Visit(sizer);
    // By the offsets used below: 4 bytes for player and turn, 4 seats of 28, 28 properties of 8, 2
    // decks of 12, 12 winners of 4 and 4 for the started flag, 4 + 112 + 224 + 24 + 48 + 4 = 416.
    EXPECT_EQ(sizer.size, cVNBoardSaveData::kStreamSize);
}

TEST(BoardSave, AClearedRecordIsTheseFourHundredSixteenBytes) {
    std::vector<std::uint8_t> expected;
    Put16(expected, 0);
    Put16(expected, 0);
    // A seat takes seven 32-bit values, 28 bytes, with the money first.
    for (int seat = 0; seat < 4; ++seat) {
        Put32(expected, 1500);
        for (int i = 0; i < 6; ++i) {
            Put32(expected, 0);
        }
    }
    for (int p = 0; p < 28; ++p) {
        // Owner -1, no owner among the seats, is all ones in 32 bits; level and mortgage follow as
        // 16-bit values, which makes 8 bytes a property.
        Put32(expected, 0xFFFFFFFFu);
        Put16(expected, 0);
        Put16(expected, 0);
    }
    for (int deck = 0; deck < 2; ++deck) {
        // A cleared deck has seed -1, the value that leaves a deck unseeded on restore.
        Put32(expected, 0xFFFFFFFFu);
        Put32(expected, 0);
        Put32(expected, 0);
    }
    for (int m = 0; m < 12; ++m) {
        Put32(expected, 0xFFFFFFFFu);
    }
    Put32(expected, 0);
    ASSERT_EQ(expected.size(), 416u);

    cVNBoardSaveData save;
    // Set before ClearTurn so that the zero expected in the last four bytes proves ClearTurn
    // resets the flag.
    save.m_GameStarted = 1;
    save.ClearTurn();
    EXPECT_EQ(Bytes(save), expected);
}

// Sets fields at the far ends of the arrays, such as seat 3, property 27 and winner 11, so a wrong
// element size or count anywhere before them moves their bytes away from the expected offset.
TEST(BoardSave, FieldsSitAtTheirOffsetsBigEndian) {
    cVNBoardSaveData save;
    save.ClearTurn();
    save.m_CurrentPlayerIdx = 3;
    save.m_CurrentTurnIdx = 0x0102;
    save.m_pPlayers[1].m_Money = 0x01020304;
    save.m_pPlayers[3].m_RankLastRound = 2;
    save.m_pPropertyTiles[27].m_PlayerOwnerIdx = 1;
    save.m_pPropertyTiles[27].m_PropertyCondition = 5;
    save.m_pPropertyTiles[27].m_MortgageValue = 1;
    save.m_ZiruruCardDeck.m_Seed = 0x0A0B0C0D;
    save.m_ZevaderizOdiveCardDeck.m_Head = 7;
    save.m_MinigameWinners[11] = 2;
    save.m_GameStarted = 1;
    const std::vector<std::uint8_t> b = Bytes(save);
    // Compares as many bytes as want holds, and prints the offset on a mismatch, since all the
    // calls share this one check.
    const auto at = [&](std::size_t offset, std::vector<std::uint8_t> want) {
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(offset),
                                            b.begin() + static_cast<std::ptrdiff_t>(offset + want.size())),
                  want)
            << offset;
    };
    at(0, {0, 3, 1, 2});
    at(4 + 28, {1, 2, 3, 4});
    // The seventh value of the last seat: 4 + 84 + 24 = 112, so it ends at 116, where the
    // properties begin.
    at(4 + 3 * 28 + 24, {0, 0, 0, 2});
    // The last property starts at 116 + 216 = 332 and ends at 340, where the first deck begins.
    at(116 + 27 * 8, {0, 0, 0, 1, 0, 5, 0, 1});
    at(340, {0x0A, 0x0B, 0x0C, 0x0D});
    at(352 + 4, {0, 0, 0, 7});
    at(364 + 44, {0, 0, 0, 2});
    at(412, {0, 0, 0, 1});

    cVNBoardSaveData back;
    MemoryInputStream in(b.data(), static_cast<long>(b.size()));
    ASSERT_TRUE(back.Deserialise(in));
    EXPECT_TRUE(back == save);
}

TEST(BoardSave, ATruncatedStreamIsRefusedAndOutOfRangeValuesAreReplaced) {
    cVNBoardSaveData save;
    save.ClearTurn();
    save.m_pPlayers[0].m_Money = 4321;
    const std::vector<std::uint8_t> good = Bytes(save);
    Host::ReportCapture capture;
    // Tries each shorter length from 0 to 415, so the stream runs out at the start, inside and at
    // the end of fields.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        cVNBoardSaveData record;
        record.ClearTurn();
        MemoryInputStream in(cut.data(), static_cast<long>(cut.size()));
        ASSERT_FALSE(record.Deserialise(in)) << n;
        // From n = 8 on, the cut stream holds the whole money value 4321, yet the record still has
        // 1500: a refused read must not leave the seat's money half loaded.
        EXPECT_EQ(record.m_pPlayers[0].m_Money, 1500);
    }

    // Values are big-endian, so a small number is planted in the last byte of its field: offset 1
    // for a 16-bit field at 0, offset + 3 for a 32-bit one.
    std::vector<std::uint8_t> bad = good;
    bad[1] = 9;             // current seat 9
    bad[4 + 8 + 3] = 77;    // seat 0 position 77
    bad[4 + 16 + 3] = 200;  // seat 0 holds 200 jail cards
    // The unowned property is stored as FF FF FF FF. Without clearing the top three bytes, the 4
    // planted next would read as a negative number and not as seat 4.
    bad[116] = bad[117] = bad[118] = 0;
    bad[116 + 3] = 4;      // property 0 owned by seat 4
    bad[116 + 8 + 5] = 9;  // property 1 at level 9
    // A deck has 16 cards, so its head runs from 0 to 15 and 16 is the first value past the end.
    bad[340 + 7] = 16;     // Ziruru head 16
    // Drops whatever the truncated reads reported, so the text searched below comes from this read
    // alone.
    capture.Clear();
    cVNBoardSaveData record;
    MemoryInputStream in(bad.data(), static_cast<long>(bad.size()));
    ASSERT_TRUE(record.Deserialise(in));
    EXPECT_EQ(record.m_CurrentPlayerIdx, 0);
    EXPECT_EQ(record.m_pPlayers[0].m_CurrentTileIdx, 0);
    EXPECT_EQ(record.m_pPlayers[0].m_NumGetOutOfJailCards, 0);
    // Seat 0 had two bad fields, but its good money value stays: replacement goes field by field,
    // not seat by seat.
    EXPECT_EQ(record.m_pPlayers[0].m_Money, 4321);
    EXPECT_EQ(record.m_pPropertyTiles[0].m_PlayerOwnerIdx, -1);
    EXPECT_EQ(record.m_pPropertyTiles[1].m_PropertyCondition, 0);
    EXPECT_EQ(record.m_ZiruruCardDeck.m_Head, 0);
    EXPECT_NE(capture.Text().find("property owner 0: saved value 4"), std::string::npos);
}

// Quick play saves between rounds, with no seat's turn: that is read back as it was, without a warning, and a
// Classic game set up from such a record starts with the first seat.
TEST(BoardSave, ARecordSavedBetweenRoundsKeepsNoCurrentPlayer) {
    cVNBoardSaveData save;
    save.ClearTurn();
    save.m_CurrentPlayerIdx = cVNBoardSaveData::kNoCurrentPlayer;
    const std::vector<std::uint8_t> bytes = Bytes(save);
    // Starts after the record is written, so it covers only the reading and the Validate call.
    Host::ReportCapture capture;
    cVNBoardSaveData loaded;
    MemoryInputStream in(bytes.data(), static_cast<long>(bytes.size()));
    ASSERT_TRUE(loaded.Deserialise(in));
    EXPECT_EQ(loaded.m_CurrentPlayerIdx, -1);
    EXPECT_EQ(loaded.Validate(), 0);
    EXPECT_EQ(capture.Text().find("current player"), std::string::npos) << capture.Text();

    RestoredClassicGame game;
    ASSERT_TRUE(game.From(loaded));
    EXPECT_EQ(game.state.GetCurrentPlayerIdx(), 0);
}

TEST(BoardSave, AGameSavedAndRestoredComesBackWhole) {
    cVNBoardSaveData save;
    std::vector<std::int32_t> ziruruOrder;
    std::vector<std::int32_t> chestOrder;
    {
        // The saved game lives in its own scope and is gone before the restored one is built; only
        // the record and the noted card order outlive it.
        LoadedGame game;
        Vant::cVNPlayerState* ann = game.Seat(0);
        Vant::cVNPlayerState* bob = game.Seat(1);
        for (std::int32_t p : {1, 3}) {
            ann->BuyProperty(game.At(p));
        }
        game.At(1)->AddBuilding();
        game.At(1)->AddBuilding();
        bob->BuyProperty(game.At(39));
        game.At(39)->m_Mortgaged = true;
        ann->SetMoney(999);
        ann->AddGetOutOfJailCard();
        ann->m_iDoubleCount = 2;
        bob->m_CurrentPlayerStatus = Vant::ePS_InJail;
        bob->m_TurnsInJail = 1;
        bob->SetCurrentTile(game.state.GetTile(10));
        // A seat without a tile is saved as tile -1 and must come back as a null tile, not as the
        // start square.
        game.Seat(3)->SetCurrentTile(nullptr);
        game.state.m_CurrentPlayer = 1;
        game.state.m_CurrentTurnIndex = 12;
        game.state.m_bGameStarted = true;
        // Shuffling leaves the head on the last card, 15. The first draw wraps it to 0 and the
        // second moves it to 1, the head expected in the record.
        game.state.m_ZiruruCards.ShuffleDeck(31337);
        game.state.m_ZiruruCards.DrawCardID();
        game.state.m_ZiruruCards.DrawCardID();
        game.state.m_ZiruruCards.m_GOOJFInUse = true;
        ziruruOrder =
            std::vector<std::int32_t>(game.state.m_ZiruruCards.m_CardDeck, game.state.m_ZiruruCards.m_CardDeck + 16);
        // With seed -1 in the record there is no order to rebuild, so restoring must leave this
        // deck alone.
        game.state.m_ZevaderizOdiveCards.m_ShuffleSeed = -1;  // never saved
        game.state.SaveGame(&save);
    }
    EXPECT_EQ(save.m_pPlayers[3].m_CurrentTileIdx, -1);
    EXPECT_EQ(save.m_ZiruruCardDeck.m_Seed, 31337);
    EXPECT_EQ(save.m_ZiruruCardDeck.m_Head, 1);

    // Through the bytes and into a fresh game.
    const std::vector<std::uint8_t> bytes = Bytes(save);
    cVNBoardSaveData loaded;
    MemoryInputStream in(bytes.data(), static_cast<long>(bytes.size()));
    ASSERT_TRUE(loaded.Deserialise(in));
    ASSERT_TRUE(loaded == save);

    RestoredClassicGame restored;
    Vant::cVNCGameState& state = restored.state;
    rules_test::RulesWorld& world = restored.world;
    // Taken after the constructor's Load and before From, so the comparison at the end shows
    // whether Initialise touched this deck.
    chestOrder =
        std::vector<std::int32_t>(state.m_ZevaderizOdiveCards.m_CardDeck, state.m_ZevaderizOdiveCards.m_CardDeck + 16);
    ASSERT_TRUE(restored.From(loaded));

    Vant::cVNPlayerState* ann = state.GetPlayer(0);
    Vant::cVNPlayerState* bob = state.GetPlayer(1);
    EXPECT_EQ(ann->GetMoney(), 999);
    EXPECT_EQ(ann->GetNumGetOutOfJailCards(), 1);
    EXPECT_EQ(ann->GetNumDoublesRolled(), 2);
    EXPECT_EQ(bob->GetPlayerStatus(), Vant::ePS_InJail);
    EXPECT_EQ(bob->GetTurnsInJail(), 1);
    EXPECT_EQ(bob->GetCurrentTile(), state.GetTile(10));
    EXPECT_EQ(state.GetPlayer(3)->GetCurrentTile(), nullptr);
    EXPECT_EQ(state.GetCurrentPlayerIdx(), 1);
    EXPECT_EQ(state.GetCurrentTurnIndex(), 12);
    EXPECT_TRUE(state.m_bGameStarted);
    auto at = [&](std::int32_t position) { return state.GetProperty(state.GetPropertyID(position)); };
    EXPECT_EQ(at(1)->m_pOwnedPlayer, ann);
    EXPECT_EQ(at(1)->m_PropertyCondition, 2);
    EXPECT_EQ(at(3)->m_pOwnedPlayer, ann);
    EXPECT_EQ(at(39)->m_pOwnedPlayer, bob);
    EXPECT_TRUE(at(39)->m_Mortgaged);
    EXPECT_EQ(at(5)->m_pOwnedPlayer, state.GetBanker());  // owner -1 stays with the banker
    // 28 properties less the three bought, at 1, 3 and 39.
    EXPECT_EQ(state.GetBanker()->GetNumOwnedProperties(), 25);
    EXPECT_EQ(world.board.mPurchases.size(), 3u);
    EXPECT_EQ(world.board.mFlags, (std::vector<cVNPropertyTile*>{at(1), at(3)}));  // the completed set
    EXPECT_EQ(world.board.mTokens.size(), 4u);
    EXPECT_EQ(world.board.mTokens[1].second, 10);
    // A token is placed for the seat without a tile too, at position -1.
    EXPECT_EQ(world.board.mTokens[3].second, -1);
    // The deck saved with a seed plays in the same order from the same place; the other stays as Load
    // shuffled it.
    EXPECT_EQ(std::vector<std::int32_t>(state.m_ZiruruCards.m_CardDeck, state.m_ZiruruCards.m_CardDeck + 16),
              ziruruOrder);
    EXPECT_EQ(state.m_ZiruruCards.m_Head, 1);
    EXPECT_TRUE(state.m_ZiruruCards.m_GOOJFInUse);
    EXPECT_EQ(
        std::vector<std::int32_t>(state.m_ZevaderizOdiveCards.m_CardDeck, state.m_ZevaderizOdiveCards.m_CardDeck + 16),
        chestOrder);
}

TEST(BoardSave, MiniGameWinnersCopyInAndOut) {
    cVNBoardSaveData save;
    save.ClearTurn();
    std::int32_t winners[12] = {0, 1, 2, 3, 0, 1, 2, 3, -1, -1, -1, 3};
    save.CreateMinigameWinners(winners, 12);
    // Starts as zeros, so a winner of 1, 2, 3 or -1 that was not copied back shows up as a
    // difference.
    std::int32_t out[12] = {};
    save.RestoreMinigameWinners(out, 0);
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 12), std::vector<std::int32_t>(winners, winners + 12));
}

}  // namespace
