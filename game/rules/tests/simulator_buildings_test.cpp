// Houses, hotels and mortgages asked for from the accounts screen, and the relays of trade offers.
// A request is carried out only for the owner's own property, within the building rules and the
// owner's cash.
#include <gtest/gtest.h>

#include <ostream>

#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// Property indices of the fixture board: Sq01 0, Sq03 1, Sq05 2, Sq06 3, Sq08 4, Sq09 5.
constexpr std::uint32_t kSq01 = 0;
constexpr std::uint32_t kSq03 = 1;
constexpr std::uint32_t kSq06 = 3;

// Leaves seat 0 in the accounts on square 10, so the tests below can send their requests at once.
// Start and Connect must come first, because seat 0's client can only ask for something once it is
// bound to its seat.
void PrepareBuildings(ClassicGame& game) {
    game.Start();
    game.Connect();
    game.EnterGo(0, ePTS_Accounts);
    game.Place(0, 10);
}

// Sends a request as seat 0's client and lets it through both updates (request, then the result
// the simulator sends itself).
template <class Body>
void BuildingsRequest(ClassicGame& game, std::uint32_t type, const Body& body, std::int32_t client = 0) {
    // The request goes through the client's own channel, not straight into ProcessTransaction, so
    // nothing has changed when Send returns. The ticks after it carry the request and its result
    // through, and callers may read the board only when this helper returns.
    game.mClients[client].Send(type, body);
    game.Tick();
    game.Tick();
    game.Tick();
}

// Two numberings meet here. The request carries a property index, where Sq01 is 0, while
// PropertyAt takes the square number, where the same property is 1. Seat 0 starts with 1500 and
// the mortgage brings in 30, which gives the 1530.
TEST(SimulatorMortgageTest, MortgageAndUnmortgage) {
    ClassicGame game;
    PrepareBuildings(game);
    game.Give(0, 1);
    BuildingsRequest(game, eVNT_MortgageProperty, TransactionHelper::sMortgageProperty{kSq01, true});
    EXPECT_TRUE(game.PropertyAt(1)->m_Mortgaged);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1530);
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::Action::Mortgage));
    BuildingsRequest(game, eVNT_MortgageProperty, TransactionHelper::sMortgageProperty{kSq01, false});
    EXPECT_FALSE(game.PropertyAt(1)->m_Mortgaged);
    // The cost of lifting the mortgage is asked of the property itself, so this line checks that
    // the amount taken matches the rule's own figure and started from 1530, not from 1500.
    EXPECT_EQ(game.Player(0)->GetMoney(), 1530 - game.PropertyAt(1)->GetUnMortgageValue(10));
}

// One request that must be turned down, with the position that makes it wrong. Each row should
// break one rule and leave the others satisfied, or the test would pass for another reason.
struct RefusedCase {
    const char* name;
    std::uint32_t type;
    // The index sent in the request. It may lie outside the board's properties, as 40 does, so it
    // must not be used to look up a square in the test.
    std::uint32_t property;
    // True buys or mortgages and false sells or lifts a mortgage. The meaning depends on the
    // request type.
    bool buyOrMortgage;
    // Seat 0's cash, whoever owns the property, because seat 0 is the one that asks in each case.
    std::int32_t money;
    std::int32_t level;    // of Sq01
    std::int32_t level03;  // of Sq03
    bool mortgaged;        // Sq01
    std::int32_t owner;    // seat that owns Sq01 (and Sq03 when wholeSet); -1 the bank
    bool wholeSet;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorRefusedRequestTest : public ::testing::TestWithParam<RefusedCase> {};

// Puts the board into the position of the case, sends the request as seat 0 and then compares
// cash, bank, building levels and mortgage with what was set. A refusal has to leave all of them
// alone, so a half-done request, such as money taken without a house, fails too.
TEST_P(SimulatorRefusedRequestTest, ChangesNothing) {
    const RefusedCase& c = GetParam();
    ClassicGame game;
    PrepareBuildings(game);
    // An owner of -1 skips both gifts, so Sq01 and Sq03 stay with the bank.
    if (c.owner >= 0) {
        game.Give(c.owner, 1);
        // For an incomplete set Sq03 goes to the next seat round the table: with owner 0 that is
        // (0 + 1) % 4 = 1. Sq03 then has an owner, just not the one who asks.
        game.Give(c.wholeSet ? c.owner : (c.owner + 1) % 4, 3);
    }
    // Levels and the mortgage are written straight into the properties, which allows uneven
    // positions such as 1 against 2. They follow the gifts so that the position tested is the one
    // written last.
    game.PropertyAt(1)->m_PropertyCondition = c.level;
    game.PropertyAt(3)->m_PropertyCondition = c.level03;
    game.PropertyAt(1)->m_Mortgaged = c.mortgaged;
    game.Player(0)->SetMoney(c.money);
    // The bank's cash is read after the position is complete and before the request, so only the
    // request can make it differ.
    const std::int32_t bank = game.mState.GetBanker()->GetMoney();
    // The mortgage request has a body of its own, while the single-house and whole-set requests
    // share sBuySellHouse. Sending the wrong body would test the decoding and not the rule.
    if (c.type == eVNT_MortgageProperty) {
        BuildingsRequest(game, c.type, TransactionHelper::sMortgageProperty{c.property, c.buyOrMortgage});
    } else {
        BuildingsRequest(game, c.type, TransactionHelper::sBuySellHouse{0, c.property, 1, c.buyOrMortgage});
    }
    EXPECT_EQ(game.Player(0)->GetMoney(), c.money) << c.name;
    EXPECT_EQ(game.mState.GetBanker()->GetMoney(), bank) << c.name;
    EXPECT_EQ(game.PropertyAt(1)->m_PropertyCondition, c.level) << c.name;
    EXPECT_EQ(game.PropertyAt(3)->m_PropertyCondition, c.level03) << c.name;
    EXPECT_EQ(game.PropertyAt(1)->m_Mortgaged, c.mortgaged) << c.name;
}

// The numbers sit just on the wrong side of a rule. Building ahead would make Sq01 2 against 0,
// and selling behind would make it 0 against 2. A house here costs 30, so 20 cannot pay for one,
// and 50 pays for one but not for the 60 of a whole set. Level 5 is the hotel, so nothing can be
// built on top of it.
INSTANTIATE_TEST_SUITE_P(
    Requests, SimulatorRefusedRequestTest,
    ::testing::Values(
        RefusedCase{"mortgage the bank's property", eVNT_MortgageProperty, kSq01, true, 1500, 0, 0, false, -1, true},
        RefusedCase{"mortgage another player's property", eVNT_MortgageProperty, kSq01, true, 1500, 0, 0, false, 1,
                    true},
        RefusedCase{"mortgage twice", eVNT_MortgageProperty, kSq01, true, 1500, 0, 0, true, 0, true},
        RefusedCase{"mortgage with houses on the set", eVNT_MortgageProperty, kSq01, true, 1500, 1, 1, false, 0, true},
        RefusedCase{"unmortgage without the cash", eVNT_MortgageProperty, kSq01, false, 20, 0, 0, true, 0, true},
        RefusedCase{"unmortgage what is not mortgaged", eVNT_MortgageProperty, kSq01, false, 1500, 0, 0, false, 0,
                    true},
        RefusedCase{"no such property", eVNT_MortgageProperty, 40, true, 1500, 0, 0, false, 0, true},
        RefusedCase{"build on another player's set", eVNT_BuySellHouse, kSq01, true, 1500, 0, 0, false, 1, true},
        RefusedCase{"build on an incomplete set", eVNT_BuySellHouse, kSq01, true, 1500, 0, 0, false, 0, false},
        RefusedCase{"build ahead of the set", eVNT_BuySellHouse, kSq01, true, 1500, 1, 0, false, 0, true},
        RefusedCase{"sell behind the set", eVNT_BuySellHouse, kSq01, false, 1500, 1, 2, false, 0, true},
        RefusedCase{"build without the cash", eVNT_BuySellHouse, kSq01, true, 20, 0, 0, false, 0, true},
        RefusedCase{"build on a mortgaged site", eVNT_BuySellHouse, kSq01, true, 1500, 0, 0, true, 0, true},
        RefusedCase{"build past a hotel", eVNT_BuySellHouse, kSq01, true, 1500, 5, 5, false, 0, true},
        RefusedCase{"sell where there is nothing", eVNT_BuySellHouse, kSq01, false, 1500, 0, 0, false, 0, true},
        RefusedCase{"build a set without the cash", eVNT_BuySellHouseSet, kSq01, true, 50, 0, 0, false, 0, true},
        RefusedCase{"build another player's set", eVNT_BuySellHouseSet, kSq01, true, 1500, 0, 0, false, 1, true},
        RefusedCase{"build an incomplete set", eVNT_BuySellHouseSet, kSq01, true, 1500, 0, 0, false, 0, false}));

// Builds both sites from bare ground to hotels, one request at a time, and gathers the awards
// after each request so that their order is kept.
TEST(SimulatorBuildingTest, OneAtATimeTheSetAwardsOneHouseEachThenHotels) {
    ClassicGame game;
    PrepareBuildings(game);
    game.Give(0, 1);
    game.Give(0, 3);
    // Empties the award list first, so that anything raised while the properties were handed out
    // is not counted as an award for building.
    game.mControllers.TakeAwards();
    std::vector<std::pair<int, unsigned>> awards;
    for (std::int32_t round = 0; round < 5; ++round) {
        // The sites take turns because of the even-building rule. The levels run 1-0, 1-1, 2-1 and
        // so on up to 5-5, and two requests in a row for Sq01 would be refused.
        for (const std::uint32_t property : {kSq01, kSq03}) {
            BuildingsRequest(game, eVNT_BuySellHouse, TransactionHelper::sBuySellHouse{0, property, 1, true});
            for (const auto& award : game.mControllers.TakeAwards()) {
                awards.push_back(award);
            }
        }
    }
    EXPECT_EQ(game.PropertyAt(1)->m_PropertyCondition, 5);
    EXPECT_EQ(game.PropertyAt(3)->m_PropertyCondition, 5);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - 10 * 30);
    // Ten purchases give just two awards to seat 0, 3 and then 4. An award repeated at each
    // further house would make the list longer and fail here.
    EXPECT_EQ(awards, (std::vector<std::pair<int, unsigned>>{{0, 3}, {0, 4}}));
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::Action::Build::Hotel));
    // Selling takes the hotel down one level to 4, not to bare ground, and pays back half the
    // price: 1200 + 15 = 1215.
    BuildingsRequest(game, eVNT_BuySellHouse, TransactionHelper::sBuySellHouse{0, kSq01, 1, false});
    EXPECT_EQ(game.PropertyAt(1)->m_PropertyCondition, 4);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - 10 * 30 + 15);
}

// One request covers Sq06, Sq08 and Sq09, although it names only Sq06. The count in the body is 0
// here, where the single-house tests send 1.
TEST(SimulatorBuildingTest, AWholeSetIsBoughtInOnePaymentAndSoldOneEach) {
    ClassicGame game;
    PrepareBuildings(game);
    for (const std::int32_t square : {6, 8, 9}) {
        game.Give(0, square);
    }
    game.mControllers.TakeAwards();
    game.mClients[0].Send(eVNT_BuySellHouseSet, TransactionHelper::sBuySellHouse{0, kSq06, 0, true});
    game.Tick();
    game.Tick();
    // The three houses cost 50, 50 and 60, so 160 leaves in total and 1340 remains.
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - (50 + 50 + 60));
    for (const std::int32_t square : {6, 8, 9}) {
        EXPECT_EQ(game.PropertyAt(square)->m_PropertyCondition, 1);
    }
    EXPECT_EQ(game.mControllers.TakeAwards(), (std::vector<std::pair<int, unsigned>>{{0, 3}}));
    // Clearing Sq09 by hand makes the set uneven, so the sale has to pass over a site with nothing
    // on it. Only Sq06 and Sq08 pay back, 25 each, which gives 1390. A refund for Sq09 as well
    // would show up as 1420.
    game.PropertyAt(9)->m_PropertyCondition = 0;
    game.mClients[0].Send(eVNT_BuySellHouseSet, TransactionHelper::sBuySellHouse{0, kSq06, 0, false});
    game.Tick();
    game.Tick();
    EXPECT_EQ(game.PropertyAt(6)->m_PropertyCondition, 0);
    EXPECT_EQ(game.PropertyAt(8)->m_PropertyCondition, 0);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500 - 160 + 25 + 25);
}

TEST(SimulatorBuildingTest, BuildingsBoughtReopenTheAccounts) {
    ClassicGame game;
    PrepareBuildings(game);
    game.Give(0, 1);
    // The level is written directly because the message below is sent by the test itself and not
    // as the result of a purchase.
    game.PropertyAt(1)->m_PropertyCondition = 2;
    game.mClients[0].Send(eVNT_BuildHouses, TransactionHelper::sHouseBuilt{0, 1, 1});
    game.Tick();
    game.Tick();
    EXPECT_TRUE(game.mBoard.ShowedMessage(7));
    // The list must hold exactly one entry, so the accounts come up once for the whole message.
    EXPECT_EQ(game.mClients[0].mAccounts.size(), 1u);
}

// One trade message from seat 0 to seat 2. The two flags are whole words, not booleans, so a case
// can send a value such as 7.
struct RelayCase {
    const char* name;
    bool fromHuman;
    std::uint32_t bOffer;
    std::uint32_t bAccept;
    // Checked as whether Sq01 ends up owned by seat 2, the recipient of the offer.
    bool toDealer;
    std::int32_t message;  // shown to the human, 0 none
};

void PrintTo(const RelayCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorTradeRelayTest : public ::testing::TestWithParam<RelayCase> {};

// Sends the same offer each time, Sq01 for no money, and varies only the flags and whether seat 0
// is human. It then looks at what seat 2's client received, who owns Sq01 and which message was
// shown.
TEST_P(SimulatorTradeRelayTest, RelaysTheOffer) {
    const RelayCase& c = GetParam();
    ClassicGame game;
    PrepareBuildings(game);
    game.Give(0, 1);
    if (c.fromHuman) {
        game.Player(0)->SetPlayerType(ePT_Human);
    }
    TransactionHelper::sCTradeOffer offer;
    offer.FromPlayerID = 0;
    offer.ToPlayerID = 2;
    // This is the property index, so 0 means Sq01, the one property seat 0 was given.
    offer.GivePropertyList.Add(0);
    offer.Money = 0;
    offer.bOffer = c.bOffer;
    offer.bAccept = c.bAccept;
    game.mClients[0].Send(eVNT_ProposeTradeOffer, offer);
    game.Tick();
    game.Tick();
    game.Tick();
    // Stops the test if nothing or more than one offer arrived, because the next line reads the
    // first entry.
    ASSERT_EQ(game.mClients[2].mTradeOffers.size(), 1u) << c.name;
    // The relayed flag is brought down to 0 or 1, so the 7 of the acceptance case arrives as 1.
    EXPECT_EQ(game.mClients[2].mTradeOffers[0].bAccept, c.bAccept != 0 ? 1u : 0u);
    EXPECT_EQ(game.PropertyAt(1)->m_pOwnedPlayer == game.Player(2), c.toDealer) << c.name;
    // Both messages are checked in each case. A message of 0 therefore demands that neither is
    // shown, and 15 also demands that 16 is not.
    EXPECT_EQ(game.mBoard.ShowedMessage(15), c.message == 15) << c.name;
    EXPECT_EQ(game.mBoard.ShowedMessage(16), c.message == 16) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Offers, SimulatorTradeRelayTest,
                         ::testing::Values(RelayCase{"an offer reaches the recipient", true, 1, 0, false, 0},
                                           RelayCase{"a refusal shown to the human", true, 0, 0, false, 16},
                                           RelayCase{"an acceptance goes to the dealer", true, 0, 7, true, 15},
                                           RelayCase{"computers see no message", false, 0, 1, true, 0}));

}  // namespace
