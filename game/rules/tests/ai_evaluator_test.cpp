// The square evaluator: property values by difficulty and holdings, landing chances, and the
// ownership lists the trading searches use.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/rules/ai/square_evaluator.h"
#include "game/rules/tests/ai_test_support.h"

namespace {

using ai_test::AiFixture;
using ai_test::LoadData;
using Vant::cVNCSquareEvaluator;

using EvaluatorTest = AiFixture;

TEST_F(EvaluatorTest, EasyValuesAreThePlainPrices) {
    Give(0, {16, 18});
    Give(1, {19, 39});
    cVNCSquareEvaluator evaluator;
    evaluator.EvaluateValueOfProperties(0, LoadData::ePT_EasyAI);
    std::int32_t properties = 0;
    for (std::int32_t square = 0; square < 40; ++square) {
        const SCOPED_TRACE(square);
        if (mGame.state.GetTile(square)->m_TileType == eTT_Property) {
            ++properties;
            EXPECT_EQ(evaluator.m_SquareValue[square], At(square)->m_Value);
        } else {
            EXPECT_EQ(evaluator.m_SquareValue[square], 0);
        }
    }
    EXPECT_EQ(properties, 28);
}

// The factor of a square before the difficulty: its modifier, 1.1 with no opponent in the set, and
// the held / not-held factor by how many of the set the player lacks.
struct ValueCase {
    const char* what;
    std::int32_t square;
    float factor;  // as the evaluator multiplies it, in single precision
};

class EvaluatorValueTest : public AiFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(EvaluatorValueTest, HardAndMediumValues) {
    Give(0, {16, 18, 19});  // a whole three-property set
    Give(0, {21, 23});      // two of three, the third unowned
    Give(0, 31);            // one of three, an opponent holds another
    Give(1, 32);
    const ValueCase& c = GetParam();
    cVNCSquareEvaluator evaluator;
    evaluator.EvaluateValueOfProperties(0, LoadData::ePT_HardAI);
    const std::int32_t price = At(c.square)->m_Value;
    EXPECT_EQ(evaluator.m_SquareValue[c.square], static_cast<std::int32_t>(c.factor * static_cast<float>(price)))
        << c.what;
    evaluator.EvaluateValueOfProperties(0, LoadData::ePT_MediumAI);
    EXPECT_EQ(evaluator.m_SquareValue[c.square],
              static_cast<std::int32_t>((1.0f + c.factor) * 0.5f * static_cast<float>(price)))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Holdings, EvaluatorValueTest,
                         ::testing::Values(ValueCase{"whole set: 1.1 and 100", 16, 1.5f * 1.1f * 100.0f},
                                           ValueCase{"whole set, last square", 19, 1.5f * 1.1f * 100.0f},
                                           ValueCase{"owned, one lacking: 4.0", 21, 1.2f * 1.1f * 4.0f},
                                           ValueCase{"not owned, one lacking: 3.0", 24, 1.2f * 1.1f * 3.0f},
                                           ValueCase{"opponent in set, owned, two lacking", 31, 0.8f * 1.5f},
                                           ValueCase{"opponent's square, two lacking", 32, 0.8f * 1.5f},
                                           ValueCase{"nobody's set: 1.1 only", 39, 1.0f * 1.1f},
                                           ValueCase{"utility", 12, 0.7f * 1.1f}));

TEST_F(EvaluatorTest, LandingChancesStayWithinThreeAndSkipTheEvaluatedPlayer) {
    const std::int32_t squares[4] = {0, 7, 22, 36};
    for (std::uint32_t seat = 0; seat < 4; ++seat) {
        Seat(seat)->SetCurrentTile(mGame.state.GetTile(squares[seat]));
    }
    cVNCSquareEvaluator evaluator;
    evaluator.EvaluateProbabilityOfLanding(0);
    float total = 0.0f;
    for (const float p : evaluator.m_fSquareProbability) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 3.0f);
        total += p;
    }
    EXPECT_GT(total, 0.0f);
    // With no opponent left nothing is likely anywhere (and nothing is divided by zero).
    OnlySeats({0});
    cVNCSquareEvaluator alone;
    alone.EvaluateProbabilityOfLanding(0);
    for (const float p : alone.m_fSquareProbability) {
        EXPECT_EQ(p, 0.0f);
    }
}

// An evaluator that keeps its chances between updates gives, after each change it depends on, what a
// fresh evaluator gives.
TEST_F(EvaluatorTest, KeptLandingChancesFollowSeatsSquaresAndDecks) {
    OnlySeats({0, 1, 2});
    Seat(1)->SetCurrentTile(mGame.state.GetTile(5));
    Seat(2)->SetCurrentTile(mGame.state.GetTile(17));
    cVNCSquareEvaluator kept;
    const auto expectFresh = [&](const char* what, std::int32_t player) {
        kept.EvaluateProbabilityOfLanding(player);
        cVNCSquareEvaluator fresh;
        fresh.EvaluateProbabilityOfLanding(player);
        for (std::int32_t square = 0; square < cVNCSquareEvaluator::kNumSquares; ++square) {
            ASSERT_EQ(kept.m_fSquareProbability[square], fresh.m_fSquareProbability[square])
                << what << ", square " << square;
        }
    };
    expectFresh("first", 0);
    expectFresh("unchanged", 0);
    expectFresh("another player", 1);
    Seat(2)->SetCurrentTile(mGame.state.GetTile(30));
    expectFresh("a seat moved", 1);
    Seat(0)->m_CurrentPlayerStatus = Vant::ePS_Bankrupt;
    expectFresh("a seat went bankrupt", 1);
    --mGame.state.m_ZiruruCards.m_NumCards;  // a card held out of the deck
    expectFresh("a card left the deck", 1);
    mGame.state.m_ZiruruCards.ShuffleDeck(7);
    expectFresh("the deck was shuffled", 1);
}

TEST_F(EvaluatorTest, ARollEndingOnGoToJailDoesNotRollOn) {
    // One opponent on 28: a double one lands on 30. Were 30 an ordinary square, the double would roll
    // on and add to 32 (30 + 2).
    OnlySeats({0, 1});
    Seat(1)->SetCurrentTile(mGame.state.GetTile(28));
    cVNCSquareEvaluator withGoTo;
    withGoTo.EvaluateProbabilityOfLanding(0);
    cVNTile* goTo = mGame.state.m_pTiles[30];
    mGame.state.m_pTiles[30] = &mGame.state.m_FreeTiles[0];
    cVNCSquareEvaluator plain;
    plain.EvaluateProbabilityOfLanding(0);
    mGame.state.m_pTiles[30] = goTo;
    EXPECT_GT(withGoTo.m_fSquareProbability[30], 0.0f);
    EXPECT_FLOAT_EQ(withGoTo.m_fSquareProbability[30], plain.m_fSquareProbability[30]);
    EXPECT_GT(plain.m_fSquareProbability[32], withGoTo.m_fSquareProbability[32]);
}

TEST_F(EvaluatorTest, SetChanceCombinesItsSquares) {
    OnlySeats({0, 2});
    Seat(2)->SetCurrentTile(mGame.state.GetTile(10));
    cVNCSquareEvaluator evaluator;
    evaluator.EvaluateProbabilityOfLanding(0);
    const std::int32_t set = At(16)->m_pVantor->GetVantorIndex();
    const float* p = evaluator.m_fSquareProbability;
    EXPECT_FLOAT_EQ(evaluator.GetProbabilityOfLandingOnVantor(set),
                    1.0f - (1.0f - p[16]) * (1.0f - p[18]) * (1.0f - p[19]));
    EXPECT_GT(evaluator.GetProbabilityOfLandingOnVantor(set), cVNCSquareEvaluator::ms_NoOpponentsMod - 1.0f);
}

// Ownership lists over sets 0 (squares 1, 3), 3 (16, 18, 19) and 6 (31, 32, 34).
TEST_F(EvaluatorTest, OwnershipLists) {
    Give(0, 1);
    Give(1, 3);  // set 0: one each, two players
    Give(0, {16, 18});
    Give(2, 19);  // set 3: 0 lacks one held by 2
    Give(0, 31);
    Give(1, 32);
    Give(2, 34);    // set 6: three different owners
    Give(3, {37});  // set 7: 39 unsold
    cVNCSquareEvaluator evaluator;
    evaluator.EvaluateVantors();
    EXPECT_EQ(evaluator.m_VantorValue[3][0], 2);
    EXPECT_EQ(evaluator.m_VantorValue[7][4], 1);
    std::int32_t list[10];
    std::int32_t n = evaluator.GetListPossibleVantors(0, list, 10);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], 0);  // lacks 3, held by seat 1
    EXPECT_EQ(list[1], 3);
    n = evaluator.GetListPossibleVantors(2, list, 10);
    ASSERT_EQ(n, 0);  // set 3: seat 2 lacks two
    n = evaluator.GetListPossibleVantors(3, list, 10);
    EXPECT_EQ(n, 0);  // set 7's other property is the banker's
    n = evaluator.GetListThreesomes(0, list, 10);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 6);
    n = evaluator.GetListNonOwnedThreesomes(3, list, 10);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 6);
    EXPECT_EQ(evaluator.GetListNonOwnedThreesomes(0, list, 10), 0);
    EXPECT_EQ(evaluator.GetOtherPlayer(0, 3), 2);
    EXPECT_EQ(evaluator.GetOtherPlayer(3, 7), 4);  // the banker's slot can be named
    EXPECT_EQ(evaluator.GetOtherPlayer(0, 8), 4);
    EXPECT_EQ(evaluator.GetOtherPlayer(1, 1), 4);
}

TEST_F(EvaluatorTest, TwoHeldByOnePlayerAndOneUnsoldIsNoPossibleSet) {
    Give(1, {16, 18});
    cVNCSquareEvaluator evaluator;
    evaluator.EvaluateVantors();
    std::int32_t list[10];
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        const std::int32_t n = evaluator.GetListPossibleVantors(seat, list, 10);
        for (std::int32_t i = 0; i < n; ++i) {
            EXPECT_NE(list[i], 3) << seat;
        }
    }
}

}  // namespace
