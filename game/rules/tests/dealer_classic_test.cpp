// The Classic dealer: bid steps and the auction clock, carrying out trades, and the end of the game.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/rules/tests/simulator_test_support.h"
#include "platform/os/os_report.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// A highest bid, the money unit of the board, and the step expected after that bid. Highest and
// step are both in real money, not in units.
struct StepCase {
    std::int32_t highest;
    std::int32_t unit;
    std::int32_t step;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.highest << " in units of " << c.unit;
}

class DealerBidStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(DealerBidStepTest, StepDependsOnTheHighestBid) {
    EXPECT_EQ(cVNCDealer::BidStep(GetParam().highest, GetParam().unit), GetParam().step);
}

// The rows sit on both sides of each limit. Counted in units, the step is 10 below 100, 20 below
// 200, 25 below 400 and 50 from there on. With a unit of 10000, a bid of 990000 is 99 units and
// gives 10 units, or 100000; 1000000 is 100 units and gives 200000.
INSTANTIATE_TEST_SUITE_P(Steps, DealerBidStepTest,
                         ::testing::Values(StepCase{0, 1, 10}, StepCase{99, 1, 10}, StepCase{100, 1, 20},
                                           StepCase{199, 1, 20}, StepCase{200, 1, 25}, StepCase{399, 1, 25},
                                           StepCase{400, 1, 50}, StepCase{5000, 1, 50}, StepCase{990000, 10000, 100000},
                                           StepCase{1000000, 10000, 200000}, StepCase{4000000, 10000, 500000}));

TEST(DealerBidStepTest, SuccessiveBidsFromTheOpeningBid) {
    std::vector<std::int32_t> bids;
    // The step follows from the bid just made. So 100 is still reached in tens but is followed by
    // 120, 200 by 225, and 400 by 450.
    for (std::int32_t next = 10; next <= 500; next += cVNCDealer::BidStep(next, 1)) {
        bids.push_back(next);
    }
    std::vector<std::int32_t> expected;
    for (std::int32_t b = 10; b <= 100; b += 10) {
        expected.push_back(b);
    }
    for (std::int32_t b = 120; b <= 200; b += 20) {
        expected.push_back(b);
    }
    for (std::int32_t b = 225; b <= 400; b += 25) {
        expected.push_back(b);
    }
    for (std::int32_t b = 450; b <= 500; b += 50) {
        expected.push_back(b);
    }
    EXPECT_EQ(bids, expected);
}

// Starts an auction of square 1 in seat 0's go, nobody bidding on their own.
void StartAuction(ClassicGame& game) {
    game.StartWithoutBuying();
    game.Place(0, 1);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    // The ASSERT ends only this helper, so a test whose auction failed to start goes on and
    // reports further failures of its own.
    ASSERT_TRUE(game.RunUntil([&] { return game.mBoard.CountEvents(eVNE_StartAuction) == 1; }));
}

// The time since the dealer last started its clock. Dividing by 3 brings the clock's ticks to the
// unit in which iStartTime is kept.
std::int32_t DealerElapsed(const ClassicGame& game) {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3 - game.mDealer.m_AuctionData.iStartTime;
}

TEST(DealerAuctionTest, TheClockGoesOnceTwiceGoneAndCloses) {
    ClassicGame game;
    StartAuction(game);
    // Holds, for each auction state, the time at which it was first seen; -1 means not yet.
    std::int32_t firstSeen[6] = {-1, -1, -1, -1, -1, -1};
    std::int32_t closedAt = -1;
    for (std::int32_t i = 0; i < 400 && closedAt < 0; ++i) {
        // Read before the tick, because the dealer may change its start time during it. Each tick
        // adds 50, which is why 50 is added to the recorded times. The limit of 400 ticks covers
        // 20000, well past the expected close.
        const std::int32_t elapsed = DealerElapsed(game);
        game.Tick();
        const std::int32_t state = cFeAuction::smAuctionData.meState;
        if (firstSeen[state] < 0) {
            firstSeen[state] = elapsed + 50;
        }
        if (game.mState.GetCurrentState() != eVNC_Auction) {
            closedAt = elapsed + 50;
        }
    }
    // Time moves in steps of 50, so a change due after 6000 is first seen above 6000 and no later
    // than 6050. The close is allowed two ticks.
    EXPECT_GT(firstSeen[EAS_GoingOnce], 6000);
    EXPECT_LE(firstSeen[EAS_GoingOnce], 6050);
    EXPECT_GT(firstSeen[EAS_GoingTwice], 8000);
    EXPECT_LE(firstSeen[EAS_GoingTwice], 8050);
    EXPECT_GT(firstSeen[EAS_Gone], 10000);
    EXPECT_LE(firstSeen[EAS_Gone], 10050);
    EXPECT_GT(closedAt, 14000);
    EXPECT_LE(closedAt, 14100);
    // Nobody bid, so the square stays with the banker.
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.mState.GetBanker());
}

TEST(DealerAuctionTest, ABidResetsTheClockAndWins) {
    ClassicGame game;
    StartAuction(game);
    ASSERT_TRUE(game.RunUntil([&] { return cFeAuction::smAuctionData.meState == EAS_GoingOnce; }));
    game.mClients[3].Send(eVNT_NewBid, TransactionHelper::sAccepted{3, true});
    ASSERT_TRUE(game.RunUntil([&] { return game.mDealer.m_AuctionData.iHighestBid == 10; }));
    // One more tick lets the auction record that the screens read catch up with the dealer's own
    // data.
    game.Tick();
    EXPECT_EQ(cFeAuction::smAuctionData.meState, EAS_Normal);
    // The clock stood above 6000 when the bid was sent, so a value below 200 shows that it was
    // started again.
    EXPECT_LT(DealerElapsed(game), 200);
    EXPECT_EQ(cFeAuction::smAuctionData.mHighestBidPlayer, 3);
    // The opening bid of 10 plus the step of 10. Seat 3 later pays just its bid: 1500 - 10 = 1490.
    EXPECT_EQ(cFeAuction::smAuctionData.mNextBid, 20);
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() != eVNC_Auction; }));
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.Player(3));
    EXPECT_EQ(game.Player(3)->GetMoney(), 1490);
}

TEST(DealerAuctionTest, OpeningBidAndStepsOnTheLargeMoneyBoard) {
    ClassicGame game(1234, cVantorProfile::LoadData::THEME_TELLUS);
    StartAuction(game);
    // Ten units of 10000. Once that bid is taken the step is again ten units, which makes the next
    // one 200000.
    EXPECT_EQ(cFeAuction::smAuctionData.mNextBid, 100000);
    game.mClients[3].Send(eVNT_NewBid, TransactionHelper::sAccepted{3, true});
    ASSERT_TRUE(game.RunUntil([&] { return game.mDealer.m_AuctionData.iHighestBid == 100000; }));
    EXPECT_EQ(game.mDealer.m_AuctionData.iNextBid, 200000);
}

TEST(DealerAuctionTest, ABidBeyondEverythingTheBidderOwnsIsRefused) {
    ClassicGame game;
    StartAuction(game);
    // Less than the opening bid of 10, so the bid cannot be covered.
    game.Player(3)->SetMoney(5);
    game.mClients[3].Send(eVNT_NewBid, TransactionHelper::sAccepted{3, true});
    game.Tick();
    game.Tick();
    EXPECT_EQ(game.mDealer.m_AuctionData.iHighestBid, 0);
    // The refused bid still counts as an answer: the seat is marked as having bid, but not as
    // accepted.
    EXPECT_TRUE(game.mDealer.m_PlayersBid[3].m_bBidded);
    EXPECT_FALSE(game.mDealer.m_PlayersBid[3].m_bAccepted);
}

// A trade seen from the From seat. Positive money and cards flow to From, negative ones to To:
// money of 30 takes From from 1500 to 1530 and To down to 1470. When done is false, the four
// amounts afterwards must equal those at the start.
struct TradeCase {
    const char* name;
    std::vector<std::int32_t> give;  // property indices From gives
    std::vector<std::int32_t> want;  // property indices From wants
    std::int32_t money;
    std::int32_t cards;
    bool done;
    std::int32_t fromMoney;  // afterwards
    std::int32_t toMoney;
    std::int32_t fromCards;
    std::int32_t toCards;
    // The empty default matches what TracedLineWith returns when it finds nothing, so rows without
    // it also check that no money line was written.
    const char* trace = "";  // the money line of the log, the payer first
};

void PrintTo(const TradeCase& c, std::ostream* os) {
    *os << c.name;
}

// The whole line of the trace that holds `text`, empty when none does.
std::string TracedLineWith(const std::string& log, const char* text) {
    const std::size_t at = log.find(text);
    if (at == std::string::npos) {
        return {};
    }
    // Starts just after the newline before the match, or at 0 when the match is on the first line.
    const std::size_t begin = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    // On a last line without a newline, find returns npos and the length becomes very large;
    // substr then stops at the end of the text.
    return log.substr(begin, log.find('\n', at) - begin);
}

class DealerTradeTest : public ::testing::TestWithParam<TradeCase> {};

// From is seat 0 (owns properties 0 and 1, the set of squares 1 and 3, and holds one card), To is
// seat 2 (owns property 2, square 5, and holds one card).
TEST_P(DealerTradeTest, CarriesOutBackedTradesOnly) {
    const TradeCase& c = GetParam();
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Give(0, 1);
    game.Give(0, 3);
    game.Give(2, 5);
    game.Player(0)->AddGetOutOfJailCard();
    game.Player(2)->AddGetOutOfJailCard();
    TransactionHelper::sCTradeOffer offer;
    offer.FromPlayerID = 0;
    offer.ToPlayerID = 2;
    for (const std::int32_t p : c.give) {
        offer.GivePropertyList.Add(p);
    }
    for (const std::int32_t p : c.want) {
        offer.WantPropertyList.Add(p);
    }
    offer.Money = c.money;
    offer.NumGOJ = c.cards;
    offer.bAccept = 1;
    sim_test::Composed trade(eVNT_SendTradeOffer, offer);
    cVNBasePlayer* before[28];
    // Ownership is noted before the trade so that the properties which should not move can be
    // checked too.
    game.mState.GetPropertyOwnership(before);
    // Must exist before the dealer runs, since the line looked for is written during
    // ProcessTransaction. It numbers players from 1, so seat 0 appears as player 1 and seat 2 as
    // player 3.
    Host::ReportCapture capture;
    game.mDealer.ProcessTransaction(9, trade.Get());
    EXPECT_EQ(TracedLineWith(capture.Text(), "is trading"), c.trace) << c.name;
    cVNBasePlayer* after[28];
    game.mState.GetPropertyOwnership(after);
    // Goes over all 28 properties. Only a completed trade moves the named ones; in a refused trade
    // even those must keep their old owner, so nothing may be half done.
    for (std::int32_t p = 0; p < 28; ++p) {
        cVNBasePlayer* expected = before[p];
        if (c.done && std::find(c.give.begin(), c.give.end(), p) != c.give.end()) {
            expected = game.Player(2);
        } else if (c.done && std::find(c.want.begin(), c.want.end(), p) != c.want.end()) {
            expected = game.Player(0);
        }
        EXPECT_EQ(after[p], expected) << c.name << " property " << p;
    }
    EXPECT_EQ(game.Player(0)->GetMoney(), c.fromMoney) << c.name;
    EXPECT_EQ(game.Player(2)->GetMoney(), c.toMoney) << c.name;
    EXPECT_EQ(game.Player(0)->GetNumGetOutOfJailCards(), c.fromCards) << c.name;
    EXPECT_EQ(game.Player(2)->GetNumGetOutOfJailCards(), c.toCards) << c.name;
    EXPECT_EQ(game.mSounds.Played(Sounds::Voice::Classic::Deal::Complete), c.done) << c.name;
}

// The refused rows each break one condition: ownership on either side, the payer's money, the
// cards on either side, or the index, where 29 lies beyond the last property, 27.
INSTANTIATE_TEST_SUITE_P(
    Trades, DealerTradeTest,
    ::testing::Values(TradeCase{"property for money", {0}, {}, -50, 0, true, 1450, 1550, 1, 1,
                                "Player 1 is trading 50 to player 3"},
                      TradeCase{"property wanted for money", {}, {2}, 30, 0, true, 1530, 1470, 1, 1,
                                "Player 3 is trading 30 to player 1"},
                      TradeCase{"a card from the receiver", {}, {}, 0, 1, true, 1500, 1500, 2, 0},
                      TradeCase{"a card to the receiver", {1}, {2}, 0, -1, true, 1500, 1500, 0, 2},
                      TradeCase{"a property the giver does not own", {2}, {}, 0, 0, false, 1500, 1500, 1, 1},
                      TradeCase{"a property the receiver does not own", {}, {0}, 0, 0, false, 1500, 1500, 1, 1},
                      TradeCase{"money the payer does not have", {0}, {}, -5000, 0, false, 1500, 1500, 1, 1},
                      TradeCase{"cards the receiver does not hold", {}, {}, 0, 2, false, 1500, 1500, 1, 1},
                      TradeCase{"cards the giver does not hold", {}, {}, 0, -3, false, 1500, 1500, 1, 1},
                      TradeCase{"a property index off the board", {29}, {}, 0, 0, false, 1500, 1500, 1, 1}));

TEST(DealerTradeTest, HandingOverASiteSellsEveryBuildingOfItsSetFirst) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Give(0, 1);
    game.Give(0, 3);
    // Two buildings on each square. Only square 1 is handed over, yet square 3 loses its buildings
    // too, because the whole set is cleared. That is 4 buildings at 15 each, which brings seat 0
    // to 1560.
    game.PropertyAt(1)->m_PropertyCondition = 2;
    game.PropertyAt(3)->m_PropertyCondition = 2;
    TransactionHelper::sCTradeOffer offer;
    offer.FromPlayerID = 0;
    offer.ToPlayerID = 1;
    offer.GivePropertyList.Add(0);
    sim_test::Composed trade(eVNT_SendTradeOffer, offer);
    game.mDealer.ProcessTransaction(9, trade.Get());
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.Player(1));
    EXPECT_EQ(game.PropertyAt(1)->m_PropertyCondition, 0);
    EXPECT_EQ(game.PropertyAt(3)->m_PropertyCondition, 0);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 + 4 * 15);  // half the building cost each
    EXPECT_EQ(game.mBoard.mTransfers, 1);
}

TEST(DealerRoundTest, WithOneSeatLeftTheGameEndsAndNoSeedIsDrawn) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Player(1)->m_CurrentPlayerStatus = ePS_Bankrupt;
    game.Player(2)->m_CurrentPlayerStatus = ePS_Inactive;
    game.Player(3)->m_CurrentPlayerStatus = ePS_Bankrupt;
    game.EnterGo(0, ePTS_EndTurn);
    // Taken just before the run and compared after it: with one seat left the dealer must end the
    // game without drawing from its random channel.
    const std::int32_t seed = g_RandomNumberChannelManager.GetSeed(RAND_DEALER);
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() == eVNC_EndGame; }));
    EXPECT_EQ(g_RandomNumberChannelManager.GetSeed(RAND_DEALER), seed);
}

// The search for the next player must come to an end even when none of the four seats can take the
// turn.
TEST(DealerRoundTest, WithNoSeatLeftTheGameEnds) {
    ClassicGame game;
    game.Start();
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        game.Player(seat)->m_CurrentPlayerStatus = ePS_Inactive;
    }
    game.mState.m_bGameStarted = true;  // a restored game goes straight to the next round
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() == eVNC_EndGame; }));
}

TEST(DealerRoundTest, TheTurnPassesOverSeatsOutOfTheGameAndCountsRounds) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Player(0)->m_CurrentPlayerStatus = ePS_Bankrupt;
    // Seat 3 ends its turn and the bankrupt seat 0 is next, so the go falls to seat 1. Running
    // past the last seat counts as a new round even though seat 0 is skipped, hence the turn index
    // of 1.
    game.EnterGo(3, ePTS_EndTurn);
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() == eVNC_BeginRound; }));
    EXPECT_EQ(game.mState.GetCurrentPlayerIdx(), 1);
    EXPECT_EQ(game.mState.GetCurrentTurnIndex(), 1);
}

}  // namespace
