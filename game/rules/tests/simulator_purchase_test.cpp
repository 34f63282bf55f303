// Buying an unowned property, and the auction when the offer is declined, the buyer cannot pay or
// every property goes to auction.
#include <gtest/gtest.h>

#include <ostream>

#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// A purchase by seat 0, where alreadyOwned is what it holds beforehand and setFormed tells whether
// the new square completes a set.
struct BuyCase {
    const char* name;
    std::vector<std::int32_t> alreadyOwned;
    std::int32_t square;
    bool setFormed;
};

void PrintTo(const BuyCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorBuyTest : public ::testing::TestWithParam<BuyCase> {};

TEST_P(SimulatorBuyTest, AnAcceptedOfferBuysAtThePrice) {
    const BuyCase& c = GetParam();
    ClassicGame game;
    game.StartWithoutBuying();
    game.mClients[0].mPolicy.buy = true;
    for (const std::int32_t square : c.alreadyOwned) {
        game.Give(0, square);
    }
    game.Place(0, c.square);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.PropertyAt(c.square)->m_pOwnedPlayer, game.Player(0)) << c.name;
    // The price is read from the property itself, so the check holds for each square without
    // listing prices in the cases.
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - game.PropertyAt(c.square)->m_Value) << c.name;
    EXPECT_EQ(game.mClients[0].Received(eVNT_BuyProperty), 1);
    EXPECT_EQ(game.mBoard.CountEvents(eVNE_VantorFormed), c.setFormed ? 1 : 0) << c.name;
    // Completing a set replaces the ordinary purchase speech, so exactly one of the two is heard
    // in each case.
    EXPECT_EQ(game.mSounds.Played(Sounds::Voice::Classic::LandOn::UnownedProperty::BoughtVantor), c.setFormed)
        << c.name;
    EXPECT_EQ(game.mSounds.Played(Sounds::Voice::Classic::LandOn::UnownedProperty::Bought), !c.setFormed) << c.name;
}

// Square 3 completes the set begun with square 1. A second station does not form a set, so that
// case expects the plain speech and no event.
INSTANTIATE_TEST_SUITE_P(Buys, SimulatorBuyTest,
                         ::testing::Values(BuyCase{"a single site", {}, 1, false},
                                           BuyCase{"the last of a set", {1}, 3, true},
                                           BuyCase{"a station", {5}, 15, false}));

TEST(SimulatorAuctionTest, WithForcedAuctionsTheOfferIsNeverMade) {
    ClassicGame game;
    game.mRules.mForceAuctions = 1;
    game.StartWithoutBuying();
    // The client would accept an offer, so the lack of one can only come from the rule and not
    // from a refusal.
    game.mClients[0].mPolicy.buy = true;
    game.Place(0, 1);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo(3000));
    EXPECT_EQ(game.mClients[0].Received(eVNT_BuyProperty), 0);
    EXPECT_EQ(game.mBoard.CountEvents(eVNE_StartAuction), 1);
}

TEST(SimulatorAuctionTest, AnAuctionNobodyBidsInLeavesThePropertyWithTheBank) {
    ClassicGame game;
    game.StartWithoutBuying();
    game.Place(0, 1);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    // The buyer declines because StartWithoutBuying leaves its policy at not buying, which opens
    // the auction. Since no seat bids either, the square stays with the banker.
    ASSERT_TRUE(game.RunGo(3000));
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.mState.GetBanker());
    EXPECT_EQ(game.mBoard.CountEvents(eVNE_FinishAuction), 1);
    for (const sim_test::ScriptedClient& client : game.mClients) {
        EXPECT_EQ(client.mBidOffers, std::vector<std::int32_t>{10});  // the opening bid went to every seat
        EXPECT_EQ(client.Received(eVNT_Cancel), 1);
    }
}

TEST(SimulatorAuctionTest, SeatsOutOfTheGameAreOfferedNoBid) {
    ClassicGame game;
    game.StartWithoutBuying();
    game.Player(2)->m_CurrentPlayerStatus = ePS_Inactive;  // an empty seat
    game.Player(3)->m_CurrentPlayerStatus = ePS_Bankrupt;
    game.mClients[1].mPolicy.maxBid = 25;
    game.Place(0, 1);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo(3000));
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.Player(1));
    // Bidding opens at 10. Seat 1 takes it, and the next price of 20 is offered to seat 0 but not
    // to seat 1, which already leads. Seats 2 and 3 are out and hear nothing.
    EXPECT_EQ(game.mClients[0].mBidOffers, (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(game.mClients[1].mBidOffers, std::vector<std::int32_t>{10});
    EXPECT_TRUE(game.mClients[2].mBidOffers.empty());
    EXPECT_TRUE(game.mClients[3].mBidOffers.empty());
}

TEST(SimulatorAuctionTest, TheHighestBidderPaysItsBidAndEveryOtherSeatHearsEachBid) {
    ClassicGame game;
    game.StartWithoutBuying();
    // The limit is what the seat would go up to, not what it bids at once: it takes the opening 10
    // and, with no rival, pays 10 and not 45.
    game.mClients[2].mPolicy.maxBid = 45;
    game.Place(0, 1);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo(3000));
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.Player(2));
    EXPECT_EQ(game.Player(2)->GetMoney(), 1500 - 10);  // nobody bid against it
    EXPECT_EQ(game.mClients[2].mBidOffers, std::vector<std::int32_t>{10});
    EXPECT_EQ(game.mClients[1].mBidOffers, (std::vector<std::int32_t>{10, 20}));  // the new bid reached the others
    EXPECT_TRUE(game.mBoard.ShowedMessage(25));
}

TEST(SimulatorAuctionTest, AWinnerShortOfCashPaysAfterRaisingItInTheStartersGo) {
    ClassicGame game;
    game.StartWithoutBuying();
    // Seat 1 may bid 10 with only 5 in cash, as this kind of auction does not shut out a seat that
    // is short.
    game.mClients[1].mPolicy.maxBid = 100;
    game.Give(1, 31);
    game.Player(1)->SetMoney(5);
    game.Place(0, 39);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo(3000));
    EXPECT_EQ(game.PropertyAt(39)->m_pOwnedPlayer, game.Player(1));
    EXPECT_TRUE(game.PropertyAt(31)->m_Mortgaged);
    // Winning leaves it 5 short, so square 31 is mortgaged for 150 and 5 + 150 - 10 leaves 145.
    // The request for cash goes to seat 1 although the go belongs to seat 0.
    EXPECT_EQ(game.Player(1)->GetMoney(), 5 + 150 - 10);
    EXPECT_EQ(game.mClients[1].Received(eVNT_GenerateCash), 1);
}

TEST(SimulatorAuctionTest, TurnBasedAuctionsSkipSeatsThatCannotAffordAndEndWhenOneIsLeft) {
    ClassicGame game;
    // Two human seats with controller mode 0 make the auction turn based. The options are set
    // before the game starts so that they are in place when it is set up.
    cVantorProfile::LoadData& options = game.mSave.mProfile.mClassicGameSlot.mLoadData;
    options.mPlayerTypes[0] = cVantorProfile::LoadData::ePT_Human;
    options.mPlayerTypes[1] = cVantorProfile::LoadData::ePT_Human;
    options.mControllerMode = 0;
    game.StartWithoutBuying();
    game.mClients[0].mPolicy.maxBid = 20;
    game.Player(3)->SetMoney(5);
    game.Place(0, 1);
    game.EnterGo(0, ePTS_EnterBuyProperty);
    ASSERT_TRUE(game.RunGo(3000));
    EXPECT_TRUE(cFeAuction::smAuctionData.mbTurnBased);
    EXPECT_TRUE(game.mClients[3].mBidOffers.empty());
    // Offers go round one seat at a time. Seat 0 takes 10, seats 1 and 2 are then asked for 20 and
    // decline, and seat 3 is passed over because its 5 does not reach the price. Only seat 0 is
    // left, so it wins at 10 without being asked again.
    EXPECT_EQ(game.mClients[0].mBidOffers, std::vector<std::int32_t>{10});
    EXPECT_EQ(game.mClients[1].mBidOffers, std::vector<std::int32_t>{20});
    EXPECT_EQ(game.mClients[2].mBidOffers, std::vector<std::int32_t>{20});
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer, game.Player(0));
    EXPECT_EQ(game.Player(0)->GetMoney(), 1490);
}

}  // namespace
