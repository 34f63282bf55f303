// The computer player's trading: the ordering pass, the offer history, offer money, the two searches,
// answers to offers and the handling of replies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rules/tests/ai_test_support.h"

namespace {

using ai_test::AiFixture;
using ai_test::LoadData;
using Vant::cTradeOffer;
using Vant::cVNCAIClient;
namespace TH = Vant::TransactionHelper;

using AiTradeTest = AiFixture;

TEST(AiTradeOrdering, OnePassMovesLaterHigherSetsForwardWithoutAFullSort) {
    // Desirability: set 0 is 1, 3 is 9, 1 is 3, 9 is 0, 8 is 5.
    std::int32_t a[] = {0, 3, 1};
    // The most desirable set, 3, comes to the front, but the rest stay unsorted: a full sort would
    // give 3, 1, 0, because set 1 (3) ranks above set 0 (1).
    cVNCAIClient::SortVantList(a, 3);
    EXPECT_EQ(std::vector<std::int32_t>(a, a + 3), (std::vector<std::int32_t>{3, 0, 1}));
    std::int32_t b[] = {9, 8, 3};
    // Here the best set starts last and still reaches the front in one pass, while 9 (0) stays
    // ahead of 8 (5).
    cVNCAIClient::SortVantList(b, 3);
    EXPECT_EQ(std::vector<std::int32_t>(b, b + 3), (std::vector<std::int32_t>{3, 9, 8}));
    std::int32_t one[] = {4};
    cVNCAIClient::SortVantList(one, 1);
    EXPECT_EQ(one[0], 4);
}

// The history counts searches and not just offers: null and empty entries take up places too, so
// an offer becomes acceptable again after enough searches, even fruitless ones.
TEST_F(AiTradeTest, AnOfferIsNotRepeatedWhileAmongTheLastSixSearches) {
    const cTradeOffer offer{Seat(1), At(24), At(8)};
    EXPECT_TRUE(mAI.IsAcceptableTradeOffer(&offer));
    mAI.AddToTradeOfferHistory(&offer);
    EXPECT_FALSE(mAI.IsAcceptableTradeOffer(&offer));
    // Only the last property differs, 9 in place of 8, and that is enough to make it a different
    // offer.
    const cTradeOffer other{Seat(1), At(24), At(9)};
    EXPECT_TRUE(mAI.IsAcceptableTradeOffer(&other));
    for (std::int32_t i = 0; i < 4; ++i) {
        mAI.AddToTradeOfferHistory(nullptr);  // searches that found nothing
    }
    cTradeOffer empty;
    // An offer with nothing in it also uses a place: the first offer, four nulls and this one make
    // six.
    mAI.AddToTradeOfferHistory(&empty);
    EXPECT_FALSE(mAI.IsAcceptableTradeOffer(&offer));  // sixth entry
    // The seventh entry pushes the first offer out.
    mAI.AddToTradeOfferHistory(nullptr);
    EXPECT_TRUE(mAI.IsAcceptableTradeOffer(&offer));
}

TEST_F(AiTradeTest, OfferMoneyIsRoundedToTheThemesStep) {
    // The step is 10 in the Classic theme and 100000 in Tellus. Positive amounts drop to the step
    // below, 25 to 20. Negative ones end one step nearer zero than plain truncation would leave
    // them: -25 truncates to -20 and becomes -10, and -10 becomes 0.
    const struct {
        LoadData::eTheme theme;
        std::int32_t amount;
        std::int32_t money;
    } cases[] = {{LoadData::THEME_CLASSIC, -25, -10},       {LoadData::THEME_CLASSIC, 25, 20},
                 {LoadData::THEME_CLASSIC, -10, 0},         {LoadData::THEME_CLASSIC, 0, 0},
                 {LoadData::THEME_CLASSIC, 9, 0},           {LoadData::THEME_TELLUS, 1234567, 1200000},
                 {LoadData::THEME_TELLUS, -250000, -100000}};
    for (const auto& c : cases) {
        // RoundOfferMoney is given only the amount, so the theme has to be in the saved options
        // before the call.
        Options().SetTheme(c.theme);
        EXPECT_EQ(cVNCAIClient::RoundOfferMoney(c.amount), c.money) << c.amount;
    }
}

// An offer as the simulator relays it to seat 0: from seat 1, giving 'give' and wanting 'want'.
TH::sCTradeOffer OfferFrom(std::uint32_t from, std::int32_t giveBit, std::int32_t wantBit, std::int32_t money) {
    TH::sCTradeOffer offer;
    offer.FromPlayerID = from;
    offer.ToPlayerID = 0;
    offer.GivePropertyList.Add(giveBit);
    offer.WantPropertyList.Add(wantBit);
    // Money is seen from the sender's side: a positive amount is paid by the receiver, a negative
    // one by the sender. With 500, seat 0 would pay seat 1.
    offer.Money = money;
    offer.bOffer = 1;
    return offer;
}

TEST_F(AiTradeTest, AComputerOfferIsAcceptedWhateverItHolds) {
    Give(0, {37, 39});  // a complete set
    Give(1, 1);
    bool counter = true;
    // Seat 1 keeps the computer type from SetUp. The deal is plainly bad for seat 0, which gives
    // up half of a complete set and pays 500 for square 1, yet it is accepted. The counter flag
    // starts true, so the check below shows that CheckOffer clears it.
    EXPECT_TRUE(mAI.CheckOffer(OfferFrom(1, Bit(1), Bit(39), 500), counter));
    EXPECT_FALSE(counter);
    const std::vector<ai_test::SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const TH::sCTradeOffer reply = sent[0].As<TH::sCTradeOffer>();
    EXPECT_EQ(sent[0].type, Vant::eVNT_ProposeTradeOffer);
    // The reply is the offer turned round to seat 0's side: sender and receiver change places,
    // give and want change places, and the money changes sign.
    EXPECT_EQ(reply.FromPlayerID, 0u);
    EXPECT_EQ(reply.ToPlayerID, 1u);
    EXPECT_EQ(reply.GivePropertyList.m_PropertyList, 1u << Bit(39));
    EXPECT_EQ(reply.WantPropertyList.m_PropertyList, 1u << Bit(1));
    EXPECT_EQ(reply.Money, -500);
    EXPECT_EQ(reply.bAccept, 1u);
    EXPECT_EQ(reply.bOffer, 0u);
}

TEST_F(AiTradeTest, AHumanOfferBreakingACompleteSetIsRefused) {
    // The sender's player type selects the way an offer is judged, so it must be set before
    // CheckOffer runs.
    Seat(1)->SetPlayerType(Vant::ePT_Human);
    Give(0, {37, 39, 1, 3, 6, 8});
    Give(1, 9);
    bool counter = true;
    // Square 9 would join 6 and 8, and seat 1 adds 1000, but 39 belongs to a complete set and that
    // outweighs both.
    EXPECT_FALSE(mAI.CheckOffer(OfferFrom(1, Bit(9), Bit(39), -1000), counter));
    EXPECT_FALSE(counter);
    const std::vector<ai_test::SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // A refusal is also sent as a message, so the proposer gets an answer either way.
    EXPECT_EQ(sent[0].As<TH::sCTradeOffer>().bAccept, 0u);
}

TEST_F(AiTradeTest, AGoodHumanOfferBeyondTheCashIsCounteredWithAllTheCash) {
    Seat(1)->SetPlayerType(Vant::ePT_Human);
    Give(0, {1, 6, 9});
    Give(1, {37, 39});
    Seat(0)->SetMoney(100);
    // Seat 0 receives a valuable property for a cheap one and 150: worth it, but it holds only 100.
    bool counter = false;
    EXPECT_FALSE(mAI.CheckOffer(OfferFrom(1, Bit(39), Bit(6), 150), counter));
    EXPECT_TRUE(counter);
    // A missing message makes at(0) throw, which fails the test instead of reading past the end.
    const TH::sCTradeOffer reply = Sent().at(0).As<TH::sCTradeOffer>();
    // The reply is from seat 0's side, so -100 means it pays its whole 100 instead of the 150
    // asked. It goes out as a new offer, neither accepted nor refused.
    EXPECT_EQ(reply.Money, -100);
    EXPECT_EQ(reply.bOffer, 1u);
    EXPECT_EQ(reply.bAccept, 0u);
}

TEST_F(AiTradeTest, EasySearchAsksForTheLastPropertyOfASetAndOffersAMatchedOne) {
    SetLevel(0, LoadData::ePT_EasyAI);
    // Seat 0 lacks only 24 of its set, and seat 1 holds it. Squares 8 and 6 share another set, so
    // 8 is of use to seat 1.
    Give(0, {21, 23, 8});
    Give(1, {24, 6});
    ASSERT_TRUE(mAI.CheckToTrade());
    const std::vector<ai_test::SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const TH::sCTradeOffer offer = sent[0].As<TH::sCTradeOffer>();
    EXPECT_EQ(offer.FromPlayerID, 0u);
    EXPECT_EQ(offer.ToPlayerID, 1u);
    EXPECT_TRUE(offer.WantPropertyList.Contains(Bit(24)));
    EXPECT_TRUE(offer.GivePropertyList.Contains(Bit(8)));  // set 1: one each
    EXPECT_EQ(offer.bOffer, 1u);
    EXPECT_EQ(offer.Money % 10, 0);
    EXPECT_EQ(mAI.GetAccountsSubState(), Vant::cVNCClient::EAS_WaitingForTradeReply);
    // The same search again finds the offer in its history and makes none.
    EXPECT_FALSE(mAI.CheckToTrade());
    // The first offer was already read out above, so an empty list means the repeated search sent
    // nothing.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AiTradeTest, AnOfferAsksThePartnerOnlyForWhatThePartnerHolds) {
    SetLevel(0, LoadData::ePT_MediumAI);
    Give(0, {16, 21, 23});
    Give(1, {18, 24});
    Give(2, 19);  // set 3 split three ways: seat 2's square is the search's fallback
    // With this much cash seat 1 can pay whatever the offer asks, so money doesn't rule the trade
    // out.
    Seat(1)->SetMoney(100000);
    ASSERT_TRUE(mAI.CheckToTrade());
    const TH::sCTradeOffer offer = Sent().at(0).As<TH::sCTradeOffer>();
    EXPECT_EQ(offer.ToPlayerID, 1u);
    EXPECT_TRUE(offer.WantPropertyList.Contains(Bit(24)));
    // Each property id is checked, so an extra property on either side is caught too. Proposing an
    // offer moves nothing, so the owners are still those set up above.
    for (std::int32_t bit = 0; bit < Vant::cVNGameState::kNumProperties; ++bit) {
        const auto* property = mGame.state.GetProperty(bit);
        if (offer.WantPropertyList.Contains(bit)) {
            EXPECT_EQ(property->m_pOwnedPlayer, Seat(1)) << "square " << property->m_TileID;
        }
        if (offer.GivePropertyList.Contains(bit)) {
            EXPECT_EQ(property->m_pOwnedPlayer, Seat(0)) << "square " << property->m_TileID;
        }
    }
}

TEST_F(AiTradeTest, NoSearchGivesAwayAPropertyOfACompleteSet) {
    SetLevel(0, LoadData::ePT_MediumAI);
    Give(0, {21, 23, 37, 39});
    Give(1, 24);
    // Seat 0 lacks 24, but 37 and 39 form a complete set, and 21 and 23 belong to the very set it
    // is trying to fill.
    EXPECT_FALSE(mAI.CheckToTrade());  // nothing it may give
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AiTradeTest, HardSearchGoesThroughAThirdPlayer) {
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        SetLevel(seat, LoadData::ePT_HardAI);
    }
    Give(0, {16, 18, 34});  // lacks 19 of set 3
    Give(1, {19, 37});      // seat 1 wants nothing of seat 0, but lacks 39 of set 7
    Give(2, {39, 31, 32});  // seat 2 holds 39 and lacks 34 of set 6
    ASSERT_TRUE(mAI.CheckToTrade2());
    const std::vector<ai_test::SentRecord> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const TH::sCTradeOffer offer = sent[0].As<TH::sCTradeOffer>();
    // The wants form a ring: seat 0 needs 19 from seat 1, seat 1 needs 39 from seat 2, and seat 2
    // needs 34 from seat 0. Only the first step is proposed here, 34 for 39, which would give seat
    // 0 something that seat 1 lacks.
    EXPECT_EQ(offer.ToPlayerID, 2u);
    EXPECT_TRUE(offer.WantPropertyList.Contains(Bit(39)));
    EXPECT_TRUE(offer.GivePropertyList.Contains(Bit(34)));
}

TEST_F(AiTradeTest, RepliesGoOnWithTheAccountsTurnOrAnswerReady) {
    mGame.state.m_CurrentPlayer = 0;
    TH::sCTradeOffer accepted;
    accepted.FromPlayerID = 1;
    accepted.ToPlayerID = 0;
    accepted.bAccept = 1;
    // No offer was really sent, so the waiting state is set by hand before the reply arrives.
    mAI.m_AccountsSubState = Vant::cVNCClient::EAS_WaitingForTradeReply;
    Task(Vant::eVNT_SendTradeOffer, accepted);
    EXPECT_EQ(mAI.GetPlayerInput(), -1);
    // It is seat 0's own turn, so the reply leads back to the accounts, at buying houses, with no
    // input given yet.
    EXPECT_EQ(mAI.GetCurrentTransaction(), Vant::eVNT_Accounts);
    EXPECT_EQ(mAI.GetAccountsSubState(), Vant::cVNCClient::EAS_BuyHouses);

    mGame.state.m_CurrentPlayer = 2;  // an offer on another seat's turn is answered, then ready
    Give(1, 1);
    // The same property stands on both sides, which doesn't matter here: seat 1 is a computer
    // player, so its offer is accepted whatever it holds.
    Task(Vant::eVNT_SendTradeOffer, OfferFrom(1, Bit(1), Bit(1), 0));
    EXPECT_EQ(mAI.GetPlayerInput(), 1);
    const std::vector<ai_test::SentRecord> sent = Sent();
    // The mailbox wasn't read after the first task, so a single message also shows that the
    // accepted reply was not answered.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].As<TH::sCTradeOffer>().bAccept, 1u);
}

}  // namespace
