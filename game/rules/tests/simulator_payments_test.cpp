// Moving round the board and paying: the salary, landing reactions, rent (also by a new roll), tax,
// free parking, raising cash and bankruptcy with the hand-over of everything the bankrupt owns.
#include <gtest/gtest.h>

#include <ostream>

#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// A game in seat 0's go, clients connected, nobody buying or bidding.

struct MoveCase {
    std::int32_t from;
    std::int32_t roll;
    // Goes into the salary rule for ending exactly on the start square: with 35 by 5, a multiplier
    // of 1 pays 200 and a multiplier of 2 pays 400.
    std::int16_t multiplier;
    std::int32_t to;
    std::int32_t moneyChange;  // salary less whatever the square costs
    // True only for going past the start square; a player who stops on it is paid without this
    // speech.
    bool passGoSpeech;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << "from " << c.from << " by " << c.roll;
}

class SimulatorMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SimulatorMoveTest, PassingOrReachingTheStartSquarePaysTheSalary) {
    const MoveCase& c = GetParam();
    ClassicGame game;
    game.mRules.mSalaryMultiplierOnGo = c.multiplier;
    game.StartWithoutBuying();
    game.Place(0, c.from);
    // Entering the go at the move step skips the dice, so the die value set next is the whole
    // move.
    game.EnterGo(0, ePTS_Move);
    game.Player(0)->m_iDieValue = c.roll;
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Square(0), c.to);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 + c.moneyChange);
    EXPECT_EQ(game.mSounds.Played(Sounds::Voice::Classic::LandOn::PassGo), c.passGoSpeech);
    // The board has 40 squares, so a sum of 40 or more means the salary is due. Message 18
    // therefore shows for the exact landing too, unlike the speech checked above.
    EXPECT_EQ(game.mBoard.ShowedMessage(18), c.from + c.roll >= 40);
}

// In the third case 35 + 9 = 44, which wraps to square 4; the salary of 200 and the tax of 200
// cancel out, so the money ends unchanged.
INSTANTIATE_TEST_SUITE_P(Moves, SimulatorMoveTest,
                         ::testing::Values(MoveCase{35, 5, 2, 0, 400, false},  // exactly on the start square
                                           MoveCase{35, 5, 1, 0, 200, false},
                                           MoveCase{35, 9, 1, 4, 200 - 200, true},  // passes, then income tax
                                           MoveCase{0, 10, 1, 10, 0, false}));      // just visiting

TEST(SimulatorMoveTest, LandingOnEveryPropertyCountsOwnSquaresToo) {
    ClassicGame game;
    game.StartWithoutBuying();
    // Seat 0 already owns the square it is about to land on, so no purchase or rent follows and
    // the landing count is the thing to watch.
    game.Give(0, 1);
    game.Place(0, 0);
    game.EnterGo(0, ePTS_Move);
    game.Player(0)->m_iDieValue = 1;
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.mState.m_LandedProperties[0].numLandedProperties, 1);
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::LandOn::OwnProperty));
}

// A landing by seat 0 on a square of seat 1. Houses and the mortgage apply to that square only,
// while ownedByOne decides whether a set or several stations count.
struct RentCase {
    const char* name;
    std::vector<std::int32_t> ownedByOne;  // squares seat 1 owns
    std::int32_t square;                   // where seat 0 lands
    std::int32_t houses;
    bool mortgaged;
    bool specialRent;
    // Enters the rent of utilities only; sites and stations give the same rent whatever was
    // rolled.
    std::int32_t dieValue;
    std::int32_t rent;
};

void PrintTo(const RentCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorRentTest : public ::testing::TestWithParam<RentCase> {};

TEST_P(SimulatorRentTest, PaysTheOwner) {
    const RentCase& c = GetParam();
    ClassicGame game;
    game.StartWithoutBuying();
    for (const std::int32_t square : c.ownedByOne) {
        game.Give(1, square);
    }
    // The condition holds the number of houses. It is written straight to the property, so no
    // building rules or costs come into play and both players still have 1500.
    game.PropertyAt(c.square)->m_PropertyCondition = c.houses;
    game.PropertyAt(c.square)->m_Mortgaged = c.mortgaged;
    game.Place(0, c.square);
    game.EnterGo(0, ePTS_PayRent);
    // Stands in for having drawn an advance card, as this go starts at the rent step without one.
    game.mSimulator.m_bAdvanceSpecialRent = c.specialRent;
    game.Player(0)->m_iDieValue = c.dieValue;
    ASSERT_TRUE(game.RunGo());
    // Both balances are checked, so the rent must leave one player and reach the other in full,
    // with nothing lost to the bank.
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - c.rent) << c.name;
    EXPECT_EQ(game.Player(1)->GetMoney(), 1500 + c.rent) << c.name;
}

// Square 1 costs 6, and 12 once its owner also holds square 3. A mortgage brings that to 0 even
// within a full set. Stations cost 20 for one and 40 for two, and the card doubles the 40 to 80. A
// utility takes the dice times 4, so 7 gives 28, and with both owned times 10, giving 70.
INSTANTIATE_TEST_SUITE_P(Rents, SimulatorRentTest,
                         ::testing::Values(RentCase{"site", {1}, 1, 0, false, false, 5, 6},
                                           RentCase{"whole set doubles", {1, 3}, 1, 0, false, false, 5, 12},
                                           RentCase{"two houses", {1, 3}, 3, 2, false, false, 5, 18},
                                           RentCase{"mortgaged is free", {1, 3}, 1, 0, true, false, 5, 0},
                                           RentCase{"one station", {5}, 5, 0, false, false, 5, 20},
                                           RentCase{"two stations", {5, 15}, 15, 0, false, false, 5, 40},
                                           RentCase{
                                               "station after the card pays twice", {5, 15}, 15, 0, false, true, 5, 80},
                                           RentCase{"one utility, dice 7", {12}, 12, 0, false, false, 7, 28},
                                           RentCase{"both utilities, dice 7", {12, 28}, 28, 0, false, false, 7, 70}));

struct RollRentCase {
    std::int32_t theme;
    std::int32_t rent;
};

void PrintTo(const RollRentCase& c, std::ostream* os) {
    *os << "theme " << c.theme;
}

class SimulatorRentByRollTest : public ::testing::TestWithParam<RollRentCase> {};

TEST_P(SimulatorRentByRollTest, AfterTheNearestUtilityCardTheRentIsANewRollTimesTen) {
    ClassicGame game(5, GetParam().theme);
    game.StartWithoutBuying();
    // The starting money is read from the game instead of assumed to be 1500, because the theme
    // can change the amounts.
    const std::int32_t start = game.Player(0)->GetMoney();
    game.Give(1, 12);
    game.Place(0, 12);
    game.EnterGo(0, ePTS_PayRent);
    game.mSimulator.m_bAdvanceSpecialRent = true;
    // The movement dice are 2 and 3, different from the 4 and 3 rolled for the rent. This tells
    // the two apart: the rent must come from 7, not from 5, and the old dice must be back
    // afterwards.
    game.mState.SetPlayerDice(0, 2, 3);
    game.Player(0)->m_iDieValue = 5;
    game.mBoard.mFaces = {{4, 3}};
    ASSERT_TRUE(game.RunGo());
    // The player is prompted to roll once for the rent, on top of the roll that moved it.
    EXPECT_EQ(game.mClients[0].Received(eVNT_RollDiceForFinePrompt), 1);
    EXPECT_EQ(game.Player(0)->GetMoney(), start - GetParam().rent);
    EXPECT_EQ(game.Player(0)->m_iDice[0], 2);  // the movement dice are restored
    EXPECT_EQ(game.Player(0)->m_iDice[1], 3);
    EXPECT_EQ(game.Player(0)->m_iDieValue, 5);
}

// The new roll is 4 + 3 = 7, and 7 times 10 is 70. The second theme counts its money in units
// 10000 times larger, which makes the same rent 700000.
INSTANTIATE_TEST_SUITE_P(Themes, SimulatorRentByRollTest,
                         ::testing::Values(RollRentCase{cVantorProfile::LoadData::THEME_CLASSIC, 70},
                                           RollRentCase{cVantorProfile::LoadData::THEME_TELLUS, 700000}));

TEST(SimulatorTaxTest, TaxIsPaidToTheBankAndCollectedForFreeParking) {
    ClassicGame game;
    // With -1 the free parking square pays out whatever the tax bucket holds, where a positive
    // value is a fixed payout.
    game.mRules.mFreeParkingPayout = -1;
    game.StartWithoutBuying();
    game.Place(0, 4);
    game.EnterGo(0, ePTS_PayTax);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(0)->GetMoney(), 1300);
    EXPECT_EQ(game.mState.m_TaxBucket, 200);
    EXPECT_TRUE(game.mBoard.ShowedMessage(20));

    // The three goes share one game, so the bucket carries over: 200 from square 4 and now 100
    // from square 38.
    game.Place(1, 38);
    game.EnterGo(1, ePTS_PayTax);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(1)->GetMoney(), 1400);  // the other tax square
    EXPECT_EQ(game.mState.m_TaxBucket, 300);

    // 19 + 1 lands on free parking at square 20. Seat 2 collects the 300 paid by the other two,
    // and the bucket must then be empty so that it is not paid twice.
    game.Place(2, 19);
    game.EnterGo(2, ePTS_Move);
    game.Player(2)->m_iDieValue = 1;
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(2)->GetMoney(), 1800);
    EXPECT_EQ(game.mState.m_TaxBucket, 0);
    EXPECT_TRUE(game.mBoard.ShowedMessage(24));
}

TEST(SimulatorTaxTest, AFixedFreeParkingPayoutEmptiesTheBucketWithoutPayingIt) {
    ClassicGame game;
    // The fixed payout of 25 takes the place of the bucket: the player goes from 1500 to 1525, and
    // the 300 collected is dropped instead of being kept for the next visitor.
    game.mRules.mFreeParkingPayout = 25;
    game.StartWithoutBuying();
    game.mState.m_TaxBucket = 300;
    game.Place(0, 19);
    game.EnterGo(0, ePTS_Move);
    game.Player(0)->m_iDieValue = 1;
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(0)->GetMoney(), 1525);
    EXPECT_EQ(game.mState.m_TaxBucket, 0);
}

TEST(SimulatorPaymentTest, AComputerShortOfRentRaisesCashAndThenPays) {
    ClassicGame game;
    game.StartWithoutBuying();
    game.Give(1, 39);
    game.PropertyAt(39)->m_PropertyCondition = 5;  // rent 6 x 40 = 240
    game.Give(1, 37);
    // These two squares are all seat 0 can raise money on, at 150 each.
    game.Give(0, 31);
    game.Give(0, 32);
    game.Player(0)->SetMoney(100);
    game.Place(0, 39);
    game.EnterGo(0, ePTS_PayRent);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.mClients[0].Received(eVNT_GenerateCash), 1);
    EXPECT_TRUE(game.PropertyAt(31)->m_Mortgaged);
    // The balance counts both mortgages, although the first alone brings 100 to 250 and covers the
    // 240, so 160 is left.
    EXPECT_EQ(game.Player(0)->GetMoney(), 100 + 150 + 150 - 240);
    EXPECT_EQ(game.Player(1)->GetMoney(), 1500 + 240);
    // Falling short at first does not count as bankruptcy as long as the assets cover the debt.
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_OnBoard);
}

TEST(SimulatorPaymentTest, AHumanShortOfRentIsShownTheDebtInTheAccounts) {
    ClassicGame game;
    game.StartWithoutBuying();
    // The seat is turned into a human after the start. A human is shown the debt and has to settle
    // it, where a computer seat raises the cash within the go.
    game.Player(0)->SetPlayerType(ePT_Human);
    game.Give(1, 39);
    game.Player(0)->SetMoney(10);
    game.Place(0, 39);
    game.EnterGo(0, ePTS_PayRent);
    // Two ticks are enough for the rent to be claimed and the accounts to reach the client. The go
    // is not run to its end because the debt is still open.
    game.Tick();
    game.Tick();
    ASSERT_EQ(game.mClients[0].mAccounts.size(), 1u);
    const TransactionHelper::sAccounts& accounts = game.mClients[0].mAccounts[0];
    EXPECT_EQ(accounts.playerOwedID, 1);
    EXPECT_EQ(accounts.amount, 40);
    EXPECT_EQ(accounts.bCanBankrupt, 1u);
    // The simulator remembers who has to pay while the accounts are open.
    EXPECT_EQ(game.mSimulator.GetPayingPlayer(), game.Player(0));
}

TEST(SimulatorPaymentTest, AccountsOpenedFreelyCarryNoCreditor) {
    ClassicGame game;
    game.StartWithoutBuying();
    game.Place(0, 10);
    // The accounts are entered here to build houses, not to settle a debt. An amount of 0 and a
    // creditor of -1 are how the client can tell the two uses apart.
    game.EnterGo(0, ePTS_BuyHouse);
    game.Tick();
    game.Tick();
    ASSERT_EQ(game.mClients[0].mAccounts.size(), 1u);
    EXPECT_EQ(game.mClients[0].mAccounts[0].playerOwedID, -1);
    EXPECT_EQ(game.mClients[0].mAccounts[0].amount, 0);
}

struct BankruptCase {
    const char* name;
    std::int32_t creditor;  // seat, or -1 the bank
};

void PrintTo(const BankruptCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorBankruptcyTest : public ::testing::TestWithParam<BankruptCase> {};

TEST_P(SimulatorBankruptcyTest, EverythingGoesToTheCreditor) {
    const BankruptCase& c = GetParam();
    ClassicGame game;
    game.StartWithoutBuying();
    game.Give(0, 1);
    game.Give(0, 3);
    game.PropertyAt(1)->m_PropertyCondition = 2;  // house cost 30: two houses sell for 15 each
    game.PropertyAt(3)->m_PropertyCondition = 1;
    game.Give(0, 5);
    game.PropertyAt(5)->m_Mortgaged = true;
    game.Player(0)->AddGetOutOfJailCard();
    game.Player(0)->SetMoney(7);
    // The bank is passed to BankruptPlayer as a null creditor, yet the properties end up owned by
    // the banker's own player state, so that state is what the ownership checks compare against.
    cVNPlayerState* creditor = c.creditor >= 0 ? game.Player(c.creditor) : game.mState.GetBanker();
    const std::int32_t before = creditor->GetMoney();
    game.mSimulator.BankruptPlayer(game.Player(0), c.creditor >= 0 ? creditor : nullptr);
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_Bankrupt) << c.name;
    EXPECT_EQ(game.Player(0)->GetMoney(), 0);
    EXPECT_EQ(game.Player(0)->GetNumOwnedProperties(), 0);
    EXPECT_EQ(game.Player(0)->m_TokenID, -1);
    // The houses must be sold before the hand-over: the new owner receives bare squares, with the
    // condition back at 0, and the money from the sale instead.
    for (const std::int32_t square : {1, 3, 5}) {
        EXPECT_EQ(game.PropertyAt(square)->m_pOwnedPlayer, creditor) << c.name << " square " << square;
        EXPECT_EQ(game.PropertyAt(square)->m_PropertyCondition, 0);
    }
    // A mortgage is lifted only for the bank.
    EXPECT_EQ(game.PropertyAt(5)->m_Mortgaged, c.creditor >= 0) << c.name;
    // For a player the hand-over is 3 houses at 15 each plus the last 7 in cash, 52 in all,
    // together with the jail card. The bank's money and cards are not compared.
    if (c.creditor >= 0) {
        EXPECT_EQ(creditor->GetMoney(), before + 3 * 15 + 7);
        EXPECT_EQ(creditor->GetNumGetOutOfJailCards(), 1);
    }
    // The bankrupt seat leaves the corner display once, and the three properties change hands in a
    // single transfer on the board.
    EXPECT_EQ(game.mCorners.mRemoved, std::vector<std::int32_t>{0});
    EXPECT_EQ(game.mBoard.mTransfers, 1);
}

INSTANTIATE_TEST_SUITE_P(Creditors, SimulatorBankruptcyTest,
                         ::testing::Values(BankruptCase{"a player", 2}, BankruptCase{"the bank", -1}));

TEST(SimulatorPaymentTest, ADebtorWhoseAssetsDoNotCoverGoesBankruptEvenOnAPurchase) {
    ClassicGame game;
    game.StartWithoutBuying();
    // The player accepts an offer it cannot pay for, with 50 in hand and nothing to sell or
    // mortgage. The debt is to the bank, so the square stays with the banker.
    game.mClients[0].mPolicy.buy = true;
    game.Player(0)->SetMoney(50);
    game.Place(0, 39);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_Bankrupt);
    EXPECT_EQ(game.PropertyAt(39)->m_pOwnedPlayer, game.mState.GetBanker());
    EXPECT_EQ(game.mBoard.CountEvents(eVNE_Bankrupt), 1);
}

// A collect-from-everyone card whose payer is not the current player and cannot cover it: the payer
// goes bankrupt and hands everything to the collector, and the players after it still pay.
TEST(SimulatorPaymentTest, ADebtorWhoIsNotTheCurrentPlayerRunsTheBankruptcySteps) {
    for (const std::int32_t bankrupt : {1, 3}) {  // the first payer and the last
        // Each payer needs a fresh game, since a bankruptcy changes balances, ownership and status
        // for good.
        ClassicGame game;
        game.StartWithoutBuying();
        game.Player(bankrupt)->SetMoney(4);
        game.Give(bankrupt, 21);
        game.PropertyAt(21)->m_Mortgaged = true;  // nothing more to raise
        game.Place(0, 17);
        game.EnterGo(0, ePTS_CardCollectEveryone);
        // The card's owner and value are set by hand because no card is drawn: seat 0 is the
        // collector and 10 is due from each other seat.
        game.mSimulator.m_CardPlayer = 0;
        game.mSimulator.m_CardValue = 10;
        ASSERT_TRUE(game.RunGo()) << bankrupt;
        EXPECT_EQ(game.Player(bankrupt)->GetPlayerStatus(), ePS_Bankrupt) << bankrupt;
        EXPECT_EQ(game.PropertyAt(21)->m_pOwnedPlayer, game.Player(0)) << bankrupt;
        // The collector gets the last 4 of the bankrupt seat and 10 from each of the two others,
        // so 1500 becomes 1524.
        EXPECT_EQ(game.Player(0)->GetMoney(), 1500 + 4 + 2 * 10) << bankrupt;
        for (std::int32_t seat = 1; seat < 4; ++seat) {
            if (seat != bankrupt) {
                EXPECT_EQ(game.Player(seat)->GetMoney(), 1500 - 10) << bankrupt << " seat " << seat;
            }
        }
        // The bankruptcy steps belong to another seat, yet control must come back to the
        // collector, whose go then reaches its end as usual.
        EXPECT_EQ(game.Player(0)->m_ePlayerState, ePTS_EndTurn) << bankrupt;
    }
}

TEST(SimulatorPaymentTest, PayEveryoneSkipsPlayersOutOfTheGame) {
    ClassicGame game;
    game.StartWithoutBuying();
    // Only the status is changed and the 1500 is left in place, so any payment wrongly made to
    // this seat would show in its balance.
    game.Player(2)->m_CurrentPlayerStatus = ePS_Bankrupt;
    game.Place(0, 7);
    game.EnterGo(0, ePTS_CardPayEveryone);
    game.mSimulator.m_CardPlayer = 0;
    game.mSimulator.m_CardValue = 50;
    ASSERT_TRUE(game.RunGo());
    // 50 goes to seats 1 and 3 but not to seat 2, so the payer loses 100 instead of 150.
    EXPECT_EQ(game.Player(0)->GetMoney(), 1400);
    EXPECT_EQ(game.Player(1)->GetMoney(), 1550);
    EXPECT_EQ(game.Player(2)->GetMoney(), 1500);
    EXPECT_EQ(game.Player(3)->GetMoney(), 1550);
}

}  // namespace

namespace {

TEST(SimulatorTaxTest, TaxCountsForFreeParkingEvenWhenThePaymentWaits) {
    ClassicGame game;
    game.StartWithoutBuying();
    game.Give(0, 31);
    game.Give(0, 32);
    game.Player(0)->SetMoney(20);
    game.Place(0, 4);
    game.EnterGo(0, ePTS_PayTax);
    // After a single tick the tax is already in the bucket while the player, holding only 20, is
    // still being sent to raise cash. The bucket is filled when the tax falls due, not when it is
    // paid.
    game.Tick();
    EXPECT_EQ(game.mState.m_TaxBucket, 200);
    EXPECT_EQ(game.Player(0)->m_ePlayerState, ePTS_GenerateCash);
    ASSERT_TRUE(game.RunGo());
    // One mortgage gives 170, still short of 200, so both are needed: 20 + 300 - 200 leaves 120.
    EXPECT_EQ(game.Player(0)->GetMoney(), 20 + 2 * 150 - 200);
}

TEST(SimulatorPaymentTest, ThePurchaseWaitsForTheOwnershipStamp) {
    ClassicGame game;
    game.StartWithoutBuying();
    game.mClients[0].mPolicy.buy = true;
    game.Give(0, 1);
    game.Place(0, 3);
    game.EnterGo(0, ePTS_PostBuyProperty);
    // The purchase is made directly, after entering the step that follows it. With square 1
    // already owned, square 3 completes the set, so an announcement is due once the step moves on.
    game.Player(0)->BuyProperty(game.PropertyAt(3));
    // The tile's stamp has not been placed, so the go must stay in this step however many ticks
    // pass, and the set must not be announced early.
    for (std::int32_t i = 0; i < 10; ++i) {
        game.Tick();
    }
    EXPECT_EQ(game.Player(0)->m_ePlayerState, ePTS_PostBuyProperty);
    EXPECT_EQ(game.mBoard.CountEvents(eVNE_VantorFormed), 0);
    // Marking the stamp as placed is what releases the step; the go then runs to its end and
    // announces the set exactly once.
    game.mBoard.mTiles[3].mTag.state = cVNGameSceneTile::PLACED;
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.mBoard.CountEvents(eVNE_VantorFormed), 1);
}

}  // namespace
