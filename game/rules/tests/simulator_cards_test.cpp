// Cards: the dealer draws from the deck of the square reached, the simulator shows the card for three
// seconds and applies it.
#include <gtest/gtest.h>

#include <ostream>

#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// One card drawn by seat 0 and the position expected when its go is over. All seats start with
// 1500, so the money columns show the card's effect together with any salary or tax met on the
// way.
struct CardCase {
    const char* name;
    std::int32_t square;  // a Ziruru square (7, 22, 36) or a Zevaderiz Odive square (2, 17, 33)
    std::int32_t card;    // index in the deck
    std::int32_t toSquare;
    std::int32_t money;   // seat 0's money after the go
    std::int32_t others;  // each other seat's money after the go
    std::int32_t cards;   // get-out-of-jail cards after the go
};

void PrintTo(const CardCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorCardTest : public ::testing::TestWithParam<CardCase> {};

// Stacks the right deck, puts seat 0 on the square and runs the whole go, so moves that follow
// from the card are included in the result. The game is started without buying because a purchase
// on the square the card leads to would upset the expected cash.
TEST_P(SimulatorCardTest, AppliesTheCard) {
    const CardCase& c = GetParam();
    ClassicGame game;
    game.StartWithoutBuying();
    // The deck follows from the square: 7, 22 and 36 draw from m_ZiruruCards and the others from
    // m_ZevaderizOdiveCards. It is taken by reference, since stacking a copy would leave the
    // game's own deck unchanged.
    cVNCCardDeck& deck = (c.square == 7 || c.square == 22 || c.square == 36) ? game.mState.m_ZiruruCards
                                                                             : game.mState.m_ZevaderizOdiveCards;
    ClassicGame::StackDeck(deck, c.card);
    game.Place(0, c.square);
    game.EnterGo(0, ePTS_DrawCard);
    ASSERT_TRUE(game.RunGo()) << c.name;
    // The pointers are compared, so it has to be the stacked card itself and not another with the
    // same effect.
    EXPECT_EQ(game.mState.m_pActiveCard, deck.GetCard(c.card)) << c.name;
    EXPECT_EQ(game.Square(0), c.toSquare) << c.name;
    EXPECT_EQ(game.Player(0)->GetMoney(), c.money) << c.name;
    for (std::int32_t seat = 1; seat < 4; ++seat) {
        EXPECT_EQ(game.Player(seat)->GetMoney(), c.others) << c.name << " seat " << seat;
    }
    EXPECT_EQ(game.Player(0)->GetNumGetOutOfJailCards(), c.cards) << c.name;
}

// Moving from 22 to 11 goes round the board and earns the 200 salary, while 7 to 24 does not. Jail
// from 36 pays no salary either. Moving back from 7 ends on 4, where the tax takes 200. Paying
// everyone costs 3 * 50 = 150, and collecting from everyone brings in 3 * 10 = 30.
INSTANTIATE_TEST_SUITE_P(Cards, SimulatorCardTest,
                         ::testing::Values(CardCase{"collect", 7, 0, 7, 1550, 1500, 0},
                                           CardCase{"fine", 22, 4, 22, 1485, 1500, 0},
                                           CardCase{"go to jail", 36, 2, 10, 1500, 1500, 0},
                                           CardCase{"advance to go", 36, 5, 0, 1700, 1500, 0},
                                           CardCase{"advance behind goes round", 22, 7, 11, 1700, 1500, 0},
                                           CardCase{"advance ahead", 7, 8, 24, 1500, 1500, 0},
                                           CardCase{"move back onto the tax", 7, 14, 4, 1300, 1500, 0},
                                           CardCase{"repairs without buildings", 7, 13, 7, 1500, 1500, 0},
                                           CardCase{"get out of jail free", 22, 3, 22, 1500, 1500, 1},
                                           CardCase{"pay everyone", 36, 15, 36, 1350, 1550, 0},
                                           CardCase{"collect from everyone", 17, 15, 17, 1530, 1490, 0},
                                           CardCase{"chest advance to go", 33, 11, 0, 1700, 1500, 0},
                                           CardCase{"chest fine", 2, 1, 2, 1450, 1500, 0}));

// The salary of 200 is doubled to 400, and this must show both in the text of the card and in the
// cash, 1500 + 400 = 1900. The go is halted at the card effect so that the popup can be read
// before the money is paid.
TEST(SimulatorCardTest, AdvanceToGoShowsAndPaysTheMultipliedSalary) {
    ClassicGame game;
    // Set before Start, so the game begins with the rule already in place.
    game.mRules.mSalaryMultiplierOnGo = 2;
    game.Start();
    game.Connect();
    ClassicGame::StackDeck(game.mState.m_ZiruruCards, 5);
    game.Place(0, 36);
    game.EnterGo(0, ePTS_DrawCard);
    game.RunUntil([&] { return game.Player(0)->m_ePlayerState == ePTS_CardEffect; });
    ASSERT_FALSE(game.mBoard.mPopupParams.empty());
    // Only the digits are looked for, so the wording around the amount can change without breaking
    // the test.
    EXPECT_NE(game.mBoard.mPopupParams[0].find(u"400"), std::u16string::npos);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(0)->GetMoney(), 1900);
}

// Level 5 counts as one hotel and not as five houses. Two houses at 25 and one hotel at 100 make
// 150, which leaves 1350.
TEST(SimulatorCardTest, RepairsCostPerHouseAndPerHotel) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Give(0, 1);
    game.Give(0, 3);
    game.PropertyAt(1)->m_PropertyCondition = 2;
    game.PropertyAt(3)->m_PropertyCondition = 5;
    ClassicGame::StackDeck(game.mState.m_ZiruruCards, 13);  // 25 a house, 100 a hotel
    game.Place(0, 7);
    game.EnterGo(0, ePTS_DrawCard);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - 2 * 25 - 100);
}

// A card that sends seat 0 to the nearest square of a kind, with its start, its goal and the cash
// left once the rent is paid.
struct SpecialRentCase {
    std::int32_t card;
    std::int32_t from;
    std::int32_t to;
    std::int32_t money;
};

void PrintTo(const SpecialRentCase& c, std::ostream* os) {
    *os << "card " << c.card;
}

class SimulatorNearestCardTest : public ::testing::TestWithParam<SpecialRentCase> {};

TEST_P(SimulatorNearestCardTest, MovesToTheNearestAndPaysTheSpecialRent) {
    const SpecialRentCase& c = GetParam();
    ClassicGame game;
    game.Start();
    game.Connect();
    // Seat 1 owns both goals, 5 and 28, because rent is due only to another player. The same
    // position serves both cases.
    game.Give(1, 5);
    game.Give(1, 28);
    ClassicGame::StackDeck(game.mState.m_ZiruruCards, c.card);
    game.mBoard.mFaces = {{4, 3}};  // the roll for utility rent
    game.Place(0, c.from);
    game.EnterGo(0, ePTS_DrawCard);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Square(0), c.to);
    EXPECT_EQ(game.Player(0)->GetMoney(), c.money);
}

// From 36 the nearest goal lies beyond go, so 200 comes in before the doubled rent of 20 goes out:
// 1660. From 22 to 28 no salary is due, and the roll 4 + 3 = 7 times 10 costs 70, leaving 1430.
INSTANTIATE_TEST_SUITE_P(Nearest, SimulatorNearestCardTest,
                         ::testing::Values(SpecialRentCase{10, 36, 5,
                                                           1500 + 200 - 2 * 20},      // round the board, double rent
                                           SpecialRentCase{12, 22, 28, 1500 - 70}));  // rent by a new roll

TEST(SimulatorCardTest, TheEffectWaitsThreeSecondsAfterTheCardIsShown) {
    ClassicGame game;
    game.Start();
    game.Connect();
    ClassicGame::StackDeck(game.mState.m_ZiruruCards, 0);  // collect 50
    game.Place(0, 7);
    game.EnterGo(0, ePTS_DrawCard);
    ASSERT_TRUE(game.RunUntil([&] { return game.Player(0)->m_ePlayerState == ePTS_CardEffect; }));
    // The clock is read at the moment the card effect state begins, which is where the waiting
    // time starts.
    const std::int32_t shown = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks;
    ASSERT_TRUE(game.RunUntil([&] { return game.Player(0)->GetMoney() != 1500; }));
    // The game clock advances three ticks for each millisecond, so the difference is divided by 3
    // to compare it with 3000.
    const std::int32_t waited = (KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks - shown) / 3;
    EXPECT_GE(waited, 3000);
    // The upper limit leaves room for the length of an update, since the effect can only come at
    // the first update after the three seconds are over.
    EXPECT_LT(waited, 3000 + 100);
}

// The index 99 lies beyond the deck, so no card may be taken up. The go must still come to its end
// with the cash unchanged, because a go that waited for a card would never finish.
TEST(SimulatorCardTest, ACardIndexOutsideTheDeckDrawsNothing) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Place(0, 7);
    game.EnterGo(0, ePTS_DrawCardEnd);
    sim_test::Composed draw(eVNT_DrawCard, TransactionHelper::sDrawCard{0, 99});
    // The message is handed to the simulator directly, so the bad index does not depend on a
    // dealer that would draw a proper one.
    game.mSimulator.ProcessTransaction(0, draw.Get());
    EXPECT_EQ(game.Player(0)->m_pCurrentCard, nullptr);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500);
}

}  // namespace
