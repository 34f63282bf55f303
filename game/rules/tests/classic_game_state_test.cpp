/*
 * Checks the card decks on their own, then the queries of a loaded Classic game. A deck is created
 * first and shuffled next, with a given seed or with the dealer channel's; shuffling fills
 * m_CardDeck with card IDs and DrawCardID walks through them. The dealer channel is a global
 * shared by the deck tests, so each test that depends on it sets its seed first. The state tests
 * start from a LoadedGame and change properties or profile options directly before they ask the
 * state for its answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/random/random_channels.h"
#include "game/rules/tests/rules_test_board.h"

namespace {

using rules_test::LoadedGame;
using Vant::cVNCCardDeck;
using Theme = cVantorProfile::LoadData;

// Copies the drawing order, a list of card IDs, so it can be kept and compared after the deck is
// shuffled again.
std::vector<std::int32_t> Order(const cVNCCardDeck& deck) {
    return std::vector<std::int32_t>(deck.m_CardDeck, deck.m_CardDeck + deck.m_NumCards);
}

TEST(CardDecks, AnExplicitSeedGivesTheSameOrderAndLeavesTheDealerChannel) {
    cVNCCardDeck a;
    cVNCCardDeck b;
    a.CreateClassicZiruruDeck(40);
    b.CreateClassicZiruruDeck(40);
    // A marker value: if a shuffle with its own seed drew from the dealer channel, the 777 would
    // have moved on and later dealer draws would change with it.
    g_RandomNumberChannelManager.SetSeed(RAND_DEALER, 777);
    a.ShuffleDeck(4242);
    EXPECT_EQ(g_RandomNumberChannelManager.GetSeed(RAND_DEALER), 777);
    b.ShuffleDeck(4242);
    EXPECT_EQ(Order(a), Order(b));
    EXPECT_EQ(a.m_ShuffleSeed, 4242);
    // Equal orders alone would also hold for a shuffle that does nothing, so the order must differ
    // from 0 to 15; the sorted copy then shows that no card was lost or doubled.
    EXPECT_NE(Order(a), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    std::vector<std::int32_t> sorted = Order(a);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(CardDecks, TheDealersOwnSeedShufflesReproduciblyAndAdvancesTheChannel) {
    cVNCCardDeck a;
    a.CreateClassicZevaderizOdiveDeck(40);
    g_RandomNumberChannelManager.SetSeed(RAND_DEALER, 5);
    // Seed -1 means the deck takes the dealer channel's current seed, 5 here, and notes it in
    // m_ShuffleSeed. That noted number is enough to rebuild the order later, which is what a saved
    // game relies on.
    a.ShuffleDeck(-1);
    const std::vector<std::int32_t> first = Order(a);
    EXPECT_EQ(a.m_ShuffleSeed, 5);
    // 200 draws of the dealer channel.
    cRandomNumberChannelManager reference;
    // A separate manager moves from the same seed by the expected number of draws, so a shuffle
    // that used more or fewer would leave the two seeds apart.
    reference.SetSeed(RAND_DEALER, 5);
    for (int i = 0; i < 200; ++i) {
        reference.FRand(RAND_DEALER);
    }
    EXPECT_EQ(g_RandomNumberChannelManager.GetSeed(RAND_DEALER), reference.GetSeed(RAND_DEALER));
    // The first shuffle moved the channel on, so it has to be set back to 5 before the order can
    // repeat.
    g_RandomNumberChannelManager.SetSeed(RAND_DEALER, 5);
    a.ShuffleDeck(-1);
    EXPECT_EQ(Order(a), first);
    a.ShuffleDeck(5);  // the same seed given explicitly
    EXPECT_EQ(Order(a), first);
}

TEST(CardDecks, DrawingWrapsAfterTheLastCard) {
    cVNCCardDeck deck;
    deck.CreateTellusZiruruDeck(40);
    deck.ShuffleDeck(99);
    // The head marks the card drawn last. It starts on the last place so that the first draw steps
    // on and wraps to place 0.
    EXPECT_EQ(deck.m_Head, 15);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(deck.DrawCardID(), deck.m_CardDeck[i]);
    }
    // The 17th draw: the head goes from 15 back to 0 and the same order begins again, without a
    // new shuffle.
    EXPECT_EQ(deck.DrawCardID(), deck.m_CardDeck[0]);
    EXPECT_EQ(deck.m_Head, 0);
    // Card IDs run from 0 to 15; the first one past them gives null.
    EXPECT_EQ(deck.GetCard(16), nullptr);
}

TEST(CardDecks, TheFourDecksHoldTheirCards) {
    // One expected card. The member pointer picks which of the four decks to create, so one loop
    // serves them all; secondary is -1 except for repair cards, which carry two amounts, such as
    // 25 and 100.
    struct Probe {
        void (cVNCCardDeck::*create)(std::int32_t);
        std::int32_t index;
        const char* key;
        cVNCard::eCardType type;
        CardType::Enum picture;
        std::int32_t value;
        std::int32_t secondary;
    };
    const Probe probes[] = {
        {&cVNCCardDeck::CreateClassicZiruruDeck, 0, "CLA_Ziruru_BankPays", cVNCard::eCT_Collect, CardType::Great, 50,
         -1},
        {&cVNCCardDeck::CreateClassicZiruruDeck, 5, "CLA_Ziruru_AdvanceToGo", cVNCard::eCT_Move, CardType::Advance, 40,
         -1},
        {&cVNCCardDeck::CreateClassicZiruruDeck, 13, "CLA_Ziruru_GeneralRepairs", cVNCard::eCT_Repair,
         CardType::Repairs, 25, 100},
        {&cVNCCardDeck::CreateClassicZiruruDeck, 15, "CLA_Ziruru_Chairman", cVNCard::eCT_PayOtherPlayers,
         CardType::Crikey, 50, -1},
        {&cVNCCardDeck::CreateClassicZevaderizOdiveDeck, 11, "CLA_Comm_AdvanceToGo", cVNCard::eCT_Move,
         CardType::Advance, 40, -1},
        {&cVNCCardDeck::CreateClassicZevaderizOdiveDeck, 13, "CLA_Comm_GoToJail", cVNCard::eCT_Move, CardType::Jail, -1,
         -1},
        {&cVNCCardDeck::CreateClassicZevaderizOdiveDeck, 14, "CLA_Comm_StreetRepairs", cVNCard::eCT_Repair,
         CardType::Repairs, 40, 115},
        {&cVNCCardDeck::CreateClassicZevaderizOdiveDeck, 15, "CLA_Comm_Birthday", cVNCard::eCT_CollectOtherPlayers,
         CardType::Birthday, 10, -1},
        {&cVNCCardDeck::CreateTellusZiruruDeck, 2, "XK_Ziruru_InternationalFraud", cVNCard::eCT_Move,
         CardType::Jail_small, -1, -1},
        {&cVNCCardDeck::CreateTellusZiruruDeck, 13, "XK_Ziruru_PropMakeOver", cVNCard::eCT_Repair, CardType::Repairs,
         250000, 1000000},
        {&cVNCCardDeck::CreateTellusZevaderizOdiveDeck, 4, "XK_Chest_Karaoke", cVNCard::eCT_Collect, CardType::Twizzler,
         100000, -1},
        {&cVNCCardDeck::CreateTellusZevaderizOdiveDeck, 12, "XK_Chest_GetOutOfJail", cVNCard::eCT_GetOutOfJailFree,
         CardType::Free, 0, -1},
        {&cVNCCardDeck::CreateTellusZevaderizOdiveDeck, 14, "XK_Chest_TaxHike", cVNCard::eCT_Repair, CardType::Repairs,
         400000, 1150000},
    };
    for (const Probe& p : probes) {
        // A fresh deck for each probe, since the creating call differs from row to row.
        cVNCCardDeck deck;
        (deck.*p.create)(40);
        ASSERT_EQ(deck.m_NumCards, 16);
        const cVNCard* card = deck.GetCard(p.index);
        EXPECT_STREQ(card->m_DescriptionStringID, p.key);
        EXPECT_EQ(card->m_CardType, p.type) << p.key;
        EXPECT_EQ(card->m_DialogCardType, p.picture) << p.key;
        EXPECT_EQ(card->m_Value, p.value) << p.key;
        EXPECT_EQ(card->m_SecondaryValue, p.secondary) << p.key;
        EXPECT_EQ(card->m_ePopup, 42);
    }
}

TEST(ClassicState, TheThemeChoosesTheDecks) {
    LoadedGame tellus(Theme::THEME_TELLUS);
    // Loading has shuffled the decks, yet card 0 is still the first one created: GetCard goes by
    // card ID, and only m_CardDeck holds the shuffled order.
    EXPECT_STREQ(tellus.state.m_ZiruruCards.GetCard(0)->m_DescriptionStringID, "XK_Ziruru_BikeRepair");
    EXPECT_STREQ(tellus.state.m_ZevaderizOdiveCards.GetCard(0)->m_DescriptionStringID, "XK_Chest_Fashion");
    EXPECT_EQ(tellus.state.GetMaxNumZiruruCards(), 16);
    // A theme with no decks of its own here, so it gets the Classic cards.
    LoadedGame classic(Theme::THEME_JUNGLE);
    EXPECT_STREQ(classic.state.m_ZiruruCards.GetCard(0)->m_DescriptionStringID, "CLA_Ziruru_BankPays");
    EXPECT_STREQ(classic.state.m_ZevaderizOdiveCards.GetCard(0)->m_DescriptionStringID, "CLA_Comm_Consultant");
}

TEST(ClassicState, StateModeAndBoardQueries) {
    LoadedGame game;
    Vant::cVNCGameState& s = game.state;
    EXPECT_EQ(s.GetType(), 0u);
    EXPECT_FALSE(s.UseWealthForScore());
    EXPECT_FALSE(s.IsInTradeState());
    EXPECT_EQ(s.GetGameMode(), Vant::eVNC_Classic);
    EXPECT_EQ(s.GetNumRoundsInGame(), -1);
    s.SetState(Vant::eVNC_RollDice);
    // Two different states in a row, because the previous state can only be told from the current
    // one after a second change.
    s.SetState(Vant::eVNC_ProcessBoard);
    EXPECT_EQ(s.GetCurrentState(), Vant::eVNC_ProcessBoard);
    EXPECT_EQ(s.GetPreviousState(), Vant::eVNC_RollDice);

    // The search goes forward and wraps past the start square: from 36 it finds the station at 5,
    // and from 7 it finds 15 although 5 is closer behind.
    EXPECT_EQ(s.GetNearestPropertyOfType(36, ePT_Station), 5);
    EXPECT_EQ(s.GetNearestPropertyOfType(12, ePT_Utility), 28);
    EXPECT_EQ(s.GetNearestPropertyOfType(7, ePT_Station), 15);
    EXPECT_EQ(s.GetPropertyIDFromTileID(39), 27);
    // Property IDs count only the tiles that can be owned, in board order: 1, 3 and 5 take IDs 0
    // to 2, so tile 6 is ID 3. Tiles that cannot be owned give -1.
    EXPECT_EQ(s.GetPropertyIDFromTileID(6), 3);
    EXPECT_EQ(s.GetPropertyIDFromTileID(7), -1);
    EXPECT_EQ(s.GetPropertyIDFromTileID(0), -1);
    // Every seat starts on the start square.
    EXPECT_EQ(s.GetCurrentlyProcessingTile(), s.GetTile(0));
    EXPECT_EQ(s.m_GoTiles[0].m_AwardedAmount, 200);
    for (cVNPropertyTile& p : s.m_PropertyTiles) {
        EXPECT_EQ(p.m_LockLevel, 5);
    }
}

TEST(ClassicState, HousesAndHotelsLeftInTheBank) {
    LoadedGame game;
    for (std::int32_t i = 0; i < 8; ++i) {
        // Eight properties with four houses each use up the whole stock of 32.
        game.state.GetProperty(i)->m_PropertyCondition = 4;
    }
    EXPECT_EQ(game.state.GetNumHousesLeft(), 0);
    game.state.GetProperty(0)->m_PropertyCondition = 5;  // a hotel gives its four houses back
    // Level 5 counts as one hotel and no houses, so 7 * 4 = 28 houses are out and 4 are left; one
    // hotel of 12 is gone.
    EXPECT_EQ(game.state.GetNumHousesLeft(), 4);
    EXPECT_EQ(game.state.GetNumHotelsLeft(), 11);
}

TEST(ClassicState, TurnBasedAuctionsNeedTwoHumansSharingControllers) {
    LoadedGame game;
    // A reference into the profile the game was set up from: each case edits it in place, and the
    // answer must follow without setting the game up again.
    cVantorProfile::LoadData& options = game.world.save.mProfile.mClassicGameSlot.mLoadData;
    struct Case {
        std::int32_t types[4];
        std::int32_t controllerMode;
        bool turnBased;
    };
    // Type 0 is the human seat. Only two such seats together with controller mode 0 give a
    // turn-based auction; changing either one alone turns it off.
    const Case cases[] = {
        {{0, 1, 1, 1}, 0, false}, {{0, 1, 1, 1}, 1, false}, {{0, 0, 1, 1}, 0, true}, {{0, 0, 1, 1}, 1, false}};
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            options.mPlayerTypes[i] = c.types[i];
        }
        options.mControllerMode = c.controllerMode;
        EXPECT_EQ(game.state.IsTurnBasedAuction(), c.turnBased);
    }
}

}  // namespace
