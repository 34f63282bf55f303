// The computer player's decisions at each level: purchases, jail, bids, building, mortgages and cash.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/clocks/clocks.h"
#include "game/rules/tests/ai_test_support.h"

namespace {

using ai_test::AiFixture;
using ai_test::LoadData;
namespace TH = Vant::TransactionHelper;

using AiDecisionTest = AiFixture;

// ---- Purchases ----

struct BuyCase {
    const char* what;
    std::int32_t level;
    std::int32_t money;        // of the deciding seat
    std::int32_t othersMoney;  // of every other seat
    bool holdsOne;             // the seat holds a property of the set (square 18)
    bool opponentInSet;        // seat 1 holds square 19
    bool mortgageable;         // the seat holds square 39 (mortgage 200), unbuilt
    // The answer wanted from DecideBuy: 1 buys, 0 declines.
    std::int32_t expected;
};

class AiBuyTest : public AiFixture, public ::testing::WithParamInterface<BuyCase> {};

// Offers square 16 at 180 to seat 0 and compares the answer with the table. Seats 1 to 3 all get
// the same money, so one figure settles whether anyone else could afford the square.
TEST_P(AiBuyTest, BuyDecision) {
    const BuyCase& c = GetParam();
    SetLevel(0, c.level);
    if (c.holdsOne) {
        Give(0, 18);
    }
    if (c.opponentInSet) {
        Give(1, 19);
    }
    if (c.mortgageable) {
        Give(0, 39);
    }
    for (std::uint32_t seat = 1; seat < 4; ++seat) {
        Seat(seat)->SetMoney(c.othersMoney);
    }
    // Money is set after the properties are handed out, so the decision sees exactly the amounts
    // of the case.
    Seat(0)->SetMoney(c.money);
    Task(Vant::eVNT_BuyProperty, TH::sSelectedProperty{0, 16});  // price 180
    EXPECT_EQ(mAI.DecideBuy(), c.expected) << c.what;
}

// Several rows sit on either side of a limit. The easy level declines at 179 even with a property
// to mortgage. The medium level with 100 is 80 short, which the 200 from square 39 would cover:
// that is enough in an open set but not when an opponent holds part of it. The hard level blocks
// an opponent only if another seat has the full 180, hence 179 against 180.
INSTANTIATE_TEST_SUITE_P(
    Levels, AiBuyTest,
    ::testing::Values(BuyCase{"easy short of cash", 1, 179, 1500, true, false, true, 0},
                      BuyCase{"easy holding one of the set", 1, 180, 1500, true, false, false, 1},
                      BuyCase{"medium, open set, cash", 2, 180, 0, false, false, false, 1},
                      BuyCase{"medium, open set, mortgage potential", 2, 100, 0, false, false, true, 1},
                      BuyCase{"medium, open set, short", 2, 100, 1500, false, false, false, 0},
                      BuyCase{"medium blocks an opponent", 2, 180, 0, false, true, false, 1},
                      BuyCase{"medium, opponent, short of cash", 2, 100, 1500, false, true, true, 0},
                      BuyCase{"hard, opponent, nobody else could pay", 3, 500, 179, false, true, false, 0},
                      BuyCase{"hard, opponent, another could pay", 3, 500, 180, false, true, false, 1},
                      BuyCase{"hard, open set, mortgage potential", 3, 100, 0, true, false, true, 1}));

TEST_F(AiDecisionTest, EasyBuysNineTimesInTenWithCashAndNoPropertyOfTheSet) {
    SetLevel(0, LoadData::ePT_EasyAI);
    Task(Vant::eVNT_BuyProperty, TH::sSelectedProperty{0, 16});
    std::int32_t bought = 0;
    for (std::int32_t i = 0; i < 2000; ++i) {
        bought += mAI.DecideBuy();
    }
    // Nine in ten of 2000 draws is 1800, with a standard deviation of about 13, so a margin of 80
    // leaves chance failures very unlikely. The table above gives its easy buyer a property of the
    // set, where the answer is fixed.
    EXPECT_NEAR(bought, 1800, 80);
}

// ---- Jail ----

TEST_F(AiDecisionTest, JailChoices) {
    const struct {
        std::uint32_t task;
        std::int32_t decision;
    } cases[] = {{Vant::eVNT_CheckJailOptions, 1},
                 {Vant::eVNT_UseGetOutOfJailFree, 2},
                 {Vant::eVNT_UseGetOutOfJailFreeTimeUp, 1},
                 {Vant::eVNT_PayFineTimeUp, 2},
                 {Vant::eVNT_ChooseAccounts, 1},
                 {Vant::eVNT_Continue, 1},
                 {Vant::eVNT_DiceRolled, -1}};
    for (const auto& c : cases) {
        // The tasks get the same body, so only the task type can change the answer. An answer of
        // -1 means the client has no decision to give.
        Task(c.task, TH::sAccepted{0, true});
        EXPECT_EQ(mAI.GetPlayerInput(), c.decision) << c.task;
    }
}

TEST_F(AiDecisionTest, FineByPersonalityAndNeverWithoutTheBail) {
    const std::int32_t bail = mGame.state.GetRuleSet().mBailAmount;
    struct {
        Vant::EPersonality personality;
        std::int32_t low;
        // The first personality must pay on all 1000 draws. For the other two the band is centred
        // on 810, where the standard deviation is about 12, so 50 either way is roughly four of
        // them.
        std::int32_t high;  // paid in this many of 1000 draws
    } cases[] = {{Vant::EP_Noob, 1000, 1000}, {Vant::EP_PropertyHog, 760, 860}, {Vant::EP_Bidder, 760, 860}};
    for (const auto& c : cases) {
        mAI.m_ePersonality = c.personality;
        Seat(0)->SetMoney(bail);
        std::int32_t paid = 0;
        for (std::int32_t i = 0; i < 1000; ++i) {
            paid += mAI.DecideFine();
        }
        EXPECT_GE(paid, c.low) << c.personality;
        EXPECT_LE(paid, c.high) << c.personality;
        // One short of the bail must give a refusal on every draw, whatever the personality.
        Seat(0)->SetMoney(bail - 1);
        for (std::int32_t i = 0; i < 100; ++i) {
            EXPECT_EQ(mAI.DecideFine(), 0);
        }
    }
}

// ---- Bids ----

struct BidCase {
    const char* what;
    std::int32_t nextBid;
    // A seat index; 0 is the deciding seat itself.
    std::int32_t highestBidder;
    std::int32_t money;
    std::int32_t expected;
};

class AiBidTest : public AiFixture, public ::testing::WithParamInterface<BidCase> {};

// The decision takes two calls: the first draws a waiting time and returns -1, the second answers
// once the time in the state has passed it. Setting the time by hand avoids a real wait.
TEST_P(AiBidTest, BidDecisionAfterItsWait) {
    const BidCase& c = GetParam();
    SetLevel(0, LoadData::ePT_EasyAI);  // values are the plain prices: square 39 is worth 400
    Seat(0)->SetMoney(c.money);
    Vant::sAuctionInfo& auction = mGame.state.GetCurrentAuctionInfo();
    auction.pAuctionTile = At(39);
    auction.iNextBid = c.nextBid;
    auction.iHighestBidder = c.highestBidder;
    // The auction screen's state is static and shared between tests, so each bid test sets the one
    // it needs.
    cFeAuction::smAuctionData.meState = EAS_Normal;
    Task(Vant::eVNT_NewBid, TH::sBid{0, 0, c.nextBid});
    EXPECT_EQ(mAI.GetPlayerInput(), -1);  // the wait is drawn
    EXPECT_GE(mAI.m_fTimeToBid, Vant::cVNCAIClient::smfMinBidTime);
    mAI.m_fTimeInState = 60.0f;
    EXPECT_EQ(mAI.GetPlayerInput(), c.expected) << c.what;
}

// The limits are exclusive: 390 is bid for a square worth 400, but 400 is not. In the last row the
// next bid equals the seat's money of 100, and no bid is expected either.
INSTANTIATE_TEST_SUITE_P(Auction, AiBidTest,
                         ::testing::Values(BidCase{"below its value", 390, 1, 1500, 1},
                                           BidCase{"at its value", 400, 1, 1500, 0},
                                           BidCase{"already the highest bidder", 100, 0, 1500, 0},
                                           BidCase{"cannot pay", 100, 1, 100, 0}));

TEST_F(AiDecisionTest, NoBidBeforeTheAuctionScreenIsUp) {
    mGame.state.GetCurrentAuctionInfo().pAuctionTile = At(39);
    cFeAuction::smAuctionData.meState = EAS_Start;
    Task(Vant::eVNT_NewBid, TH::sBid{0, 0, 10});
    // The time is already far along, so an unexpired wait cannot explain the missing bid.
    mAI.m_fTimeInState = 60.0f;
    EXPECT_EQ(mAI.GetPlayerInput(), -1);
    // The -1 alone would prove little, since the first call of a running auction returns it too;
    // the flag shows that the client has not begun the auction.
    EXPECT_FALSE(mAI.m_bAuctionStarted);
}

// ---- Building ----

// Seat 0 holds the set of 16, 18 and 19 (building cost 90, 90, 100); seat 1 stands in jail, six to
// nine squares short of it.
class AiBuildTest : public AiFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, because the calls after it work on the game and seats it
        // prepares.
        AiFixture::SetUp();
        Give(0, {16, 18, 19});
        OnlySeats({0, 1});
        // From square 10 the set lies 6, 8 and 9 squares ahead, totals that two dice can throw.
        Seat(1)->SetCurrentTile(mGame.state.GetTile(10));
    }
};

TEST_F(AiBuildTest, BuildsOneAtATimeFromTheLastPropertyAndTellsTheSimulator) {
    const std::int32_t before = Seat(0)->GetMoney();
    ASSERT_TRUE(mAI.CheckToBuildHouses());
    EXPECT_EQ(At(19)->m_PropertyCondition, 1);
    EXPECT_EQ(At(16)->m_PropertyCondition + At(18)->m_PropertyCondition, 0);
    EXPECT_EQ(Seat(0)->GetMoney(), before - 100);
    const std::vector<ai_test::SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, Vant::eVNT_BuildHouses);
    EXPECT_EQ(sent[0].As<TH::sHouseBuilt>().tile, 19u);
    ASSERT_TRUE(mAI.CheckToBuildHouses());
    // The second building goes to 18 rather than again to 19, so the set is built up evenly.
    EXPECT_EQ(At(18)->m_PropertyCondition, 1);
}

TEST_F(AiBuildTest, NothingAfterADoubleOutsideJail) {
    Seat(0)->m_iDice[0] = 3;
    Seat(0)->m_iDice[1] = 3;
    EXPECT_FALSE(mAI.CheckToBuildHouses());
    // The dice stay at 3 and 3; only the jail flag changes, so it alone lifts the refusal.
    Seat(0)->m_bInJail = true;  // a double that did not free it from jail
    EXPECT_TRUE(mAI.CheckToBuildHouses());
}

TEST_F(AiBuildTest, EasyStopsAtThreeBuildingsARound) {
    SetLevel(0, LoadData::ePT_EasyAI);
    // Three buildings cost at most 300, so with 5000 the stop cannot come from a lack of cash.
    Seat(0)->SetMoney(5000);
    std::int32_t built = 0;
    // The limit of 20 ends the loop if the client never refuses.
    while (mAI.CheckToBuildHouses() && built < 20) {
        ++built;
    }
    EXPECT_EQ(built, 3);
    mAI.mNumHousesBuiltThisTurn = 0;  // a new round
    EXPECT_TRUE(mAI.CheckToBuildHouses());
}

TEST_F(AiBuildTest, NoBuildingWhereNobodyLandsOrOnAMortgagedSet) {
    // With no opponent left on the board nobody can land on the set, so building is refused.
    OnlySeats({0});
    EXPECT_FALSE(mAI.CheckToBuildHouses());
    // Seat 1 comes back, so the second refusal can only come from the mortgage; one mortgaged
    // property blocks the whole set.
    OnlySeats({0, 1});
    At(16)->m_Mortgaged = true;
    EXPECT_FALSE(mAI.CheckToBuildHouses());
    EXPECT_EQ(At(16)->m_PropertyCondition + At(18)->m_PropertyCondition + At(19)->m_PropertyCondition, 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AiBuildTest, MortgagesOtherPropertyToBuildOnALikelySet) {
    Give(0, {1, 6});
    Seat(0)->SetMoney(60);
    ASSERT_TRUE(mAI.CheckToBuildHouses());
    EXPECT_EQ(At(19)->m_PropertyCondition, 1);
    // 40 short: disposal order takes set 0 (square 1, mortgage 30), then set 1 (square 6, mortgage 50).
    EXPECT_TRUE(At(1)->m_Mortgaged);
    EXPECT_TRUE(At(6)->m_Mortgaged);
    // After the first mortgage 90 is still too little for the 100; the second brings 140, and 40
    // remains.
    EXPECT_EQ(Seat(0)->GetMoney(), 60 + 30 + 50 - 100);
}

TEST_F(AiDecisionTest, EasyBuildsOnlyFromCash) {
    SetLevel(0, LoadData::ePT_EasyAI);
    Give(0, {16, 18, 19, 1, 6, 39});
    OnlySeats({0, 1});
    Seat(1)->SetCurrentTile(mGame.state.GetTile(10));
    // The same shortage that the test above covers with mortgages. Here 60 is below even the
    // cheapest building at 90, and the easy level must leave its property alone.
    Seat(0)->SetMoney(60);
    EXPECT_FALSE(mAI.CheckToBuildHouses());
    EXPECT_FALSE(At(1)->m_Mortgaged);
}

// ---- Mortgages and cash ----

TEST_F(AiDecisionTest, UnmortgagesCompleteSetsFirst) {
    Give(0, {1, 16, 18, 19});
    At(1)->m_Mortgaged = true;
    At(16)->m_Mortgaged = true;
    const std::int32_t rate = mGame.state.GetRuleSet().mMortgageRate;
    const std::int32_t lift16 = At(16)->GetUnMortgageValue(rate);
    // Lifting square 16 leaves 1, too little for square 1 as well, so the order decides which of
    // them stays mortgaged.
    Seat(0)->SetMoney(lift16 + 1);  // enough for one of them only
    mAI.CheckToUnmortgage();
    EXPECT_FALSE(At(16)->m_Mortgaged);
    EXPECT_TRUE(At(1)->m_Mortgaged);
    EXPECT_EQ(Seat(0)->GetMoney(), 1);
}

TEST_F(AiDecisionTest, RaisingCashMortgagesInDisposalOrderBeforeSellingBuildings) {
    // Sets 9 (12), 0 (1), 6 (31), 1 (6) unbuilt and incomplete; the whole set 7 (37, 39) built.
    Give(0, {6, 31, 1, 12, 37, 39});
    At(37)->m_PropertyCondition = 2;
    At(39)->m_PropertyCondition = 2;
    Seat(0)->SetMoney(0);
    // The need is 205. Squares 12 and 1 bring 105, and 31 raises that to 255.
    Task(Vant::eVNT_GenerateCash, TH::sGenerateCash{0, 75 + 30 + 100});  // 12 and 1 (75, 30), then 31 (150)
    EXPECT_EQ(mAI.GetPlayerInput(), 1);
    EXPECT_TRUE(At(12)->m_Mortgaged);
    EXPECT_TRUE(At(1)->m_Mortgaged);
    EXPECT_TRUE(At(31)->m_Mortgaged);
    // The need is met before its turn comes, so the last property in the order is left alone.
    EXPECT_FALSE(At(6)->m_Mortgaged);
    EXPECT_EQ(At(37)->m_PropertyCondition + At(39)->m_PropertyCondition, 4);
    EXPECT_EQ(Seat(0)->GetMoney(), 255);

    // Now short by more than every mortgage: the built set is sold down evenly.
    Seat(0)->SetMoney(0);
    // Square 6 is the only unbuilt property not yet mortgaged, and its 50 leaves 100 to find from
    // buildings.
    Task(Vant::eVNT_GenerateCash, TH::sGenerateCash{0, 50 + 100});
    EXPECT_EQ(mAI.GetPlayerInput(), 1);
    EXPECT_TRUE(At(6)->m_Mortgaged);
    // 100 more from buildings worth 175 and 200 a step: one from each property.
    EXPECT_EQ(At(37)->m_PropertyCondition, 1);
    EXPECT_EQ(At(39)->m_PropertyCondition, 1);
    // Selling one building from each property brings in more than the need, so only a lower bound
    // is checked.
    EXPECT_GE(Seat(0)->GetMoney(), 150);
}

TEST_F(AiDecisionTest, NoCashRaisedWhenTheMoneyCoversIt) {
    Give(0, 12);
    Seat(0)->SetMoney(100);
    Task(Vant::eVNT_GenerateCash, TH::sGenerateCash{0, 99});
    // The answer is 1 whether or not cash had to be raised, so the mortgage flag is what shows
    // that nothing was done.
    EXPECT_EQ(mAI.GetPlayerInput(), 1);
    EXPECT_FALSE(At(12)->m_Mortgaged);
}

// ---- Waits ----

TEST_F(AiDecisionTest, RoundStartWaitsOnTheGameClock) {
    // Starts above zero so that the reset at the end of the wait can be seen.
    mAI.mNumHousesBuiltThisTurn = 2;
    Task(Vant::eVNT_C_BeginRound, TH::sCBeginRound{});
    // The first call starts the timer, and later calls compare the game clock with it.
    EXPECT_EQ(mAI.GetPlayerInput(), -1);
    EXPECT_TRUE(mAI.m_WaitingOnTimer);
    // A reference to the shared game clock: assigning to it moves time on for the client as well.
    cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    clock = clock + cTime(3000);  // one second: still waiting
    EXPECT_EQ(mAI.GetPlayerInput(), -1);
    // Four seconds have now passed in all, so the test places the delay between one and four
    // seconds.
    clock = clock + cTime(3 * 3000);
    EXPECT_EQ(mAI.GetPlayerInput(), 1);
    // The count is cleared together with the answer, which gives the easy level its three
    // buildings for the new round.
    EXPECT_EQ(mAI.mNumHousesBuiltThisTurn, 0);
    EXPECT_FALSE(mAI.m_WaitingOnTimer);
}

}  // namespace

namespace {

// A seat passing to a computer client in the middle of a task: the task and its data go with it.
TEST_F(AiDecisionTest, TakingOverASeatKeepsItsTask) {
    // Made human first, so that the computer type found below must come from Init.
    Seat(0)->SetPlayerType(Vant::ePT_Human);
    Seat(0)->SetMoney(1500);
    Task(Vant::eVNT_BuyProperty, TH::sSelectedProperty{0, 39});
    Vant::cVNCAIClient next;
    // Init with the previous client takes over the open task, so the new client can answer without
    // the task being sent again.
    next.Init(&mAI);
    EXPECT_EQ(Seat(0)->GetPlayerType(), Vant::ePT_AI);
    EXPECT_EQ(next.GetCurrentTransaction(), Vant::eVNT_BuyProperty);
    next.Update();
    const std::vector<ai_test::SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The reply carries the same type as the task, but its body is an acceptance instead of the
    // selected property.
    EXPECT_EQ(sent[0].type, Vant::eVNT_BuyProperty);
    EXPECT_TRUE(sent[0].As<TH::sAccepted>().bAccepted);
    next.Deinit();
}

TEST_F(AiDecisionTest, TakingOverAnAccountsTurnClosesItWithTheDebt) {
    // Seat 0 owes 30 to player 2 and may go bankrupt, as the checks below read the four values.
    Task(Vant::eVNT_Accounts, TH::sAccounts{0, 2, 30, 1});
    Vant::cVNCAIClient next;
    next.Init(&mAI);
    EXPECT_EQ(next.GetAccountsSubState(), Vant::cVNCClient::EAS_CloseAccounts);
    // The shared accounts data is already filled after Init; no Update has run.
    EXPECT_EQ(cFeAccountsRecords::smAccountsData.mAmountOwed, 30);
    EXPECT_EQ(cFeAccountsRecords::smAccountsData.mPlayerOwedID, 2);
    EXPECT_TRUE(cFeAccountsRecords::smAccountsData.mbCanBankrupt);
    next.Deinit();
}

}  // namespace
