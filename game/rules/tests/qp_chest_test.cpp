#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using qp_test::QPTable;
using Vant::TransactionHelper::sMultiSelectProperties;
using Vant::TransactionHelper::sReady;
using Vant::TransactionHelper::sSelectedProperty;

constexpr std::int32_t kChest = 17;

// Draws only the card at index (the rule set's range), resolving the square for the seat.
bool Land(QPTable& table, std::int32_t card, std::int32_t seat = 0, std::int32_t budget = 8) {
    table.rules.mZevaderizOdiveRange[0] = static_cast<std::int16_t>(card);
    table.rules.mZevaderizOdiveRange[1] = static_cast<std::int16_t>(card);
    return table.Resolve(seat, kChest, budget);
}

TEST(QuickPlayChest, SuperQuickAlwaysDrawsTakeThreeWithItsOwnPopup) {
    QPTable table(Vant::eVNQP_SuperQuick);
    table.Give(1, {1, 3, 6});
    EXPECT_FALSE(table.Resolve(0, kChest));
    EXPECT_EQ(table.state.GetActiveCard()->m_CardType, cVNCard::eCT_LowestPlayerTakeThree);
    EXPECT_EQ(table.world.scene.mPopups.front(), static_cast<std::uint32_t>(Vant::eQPGP_ZevaderizOdiveSuperQuick));
}

// Take three serves the poorest seat and asks it for up to three unlocked properties of the richer
// seats; the list answer hands them over and ends the square.
TEST(QuickPlayChest, TakeThreeServesThePoorestFromTheRicherSeats) {
    QPTable table;
    table.Give(0, {1});
    table.Give(2, {6, 8});
    table.Give(3, {11, 13});
    table.At(13)->m_PropertyCondition = 3;  // locked: cannot be taken
    EXPECT_FALSE(Land(table, 2));
    EXPECT_EQ(table.state.GetZevaderizOdivePlayerIdx(), 1);
    const auto offer = table.Take(1).at(0).As<sMultiSelectProperties>();
    EXPECT_EQ(offer.numProperties, 4u);
    EXPECT_EQ(offer.numPropertiesToPick, 3u);
    sMultiSelectProperties answer = offer;
    answer.numProperties = 2;
    answer.tile[0] = 6;
    answer.tile[1] = 11;
    table.Answer(1, Vant::eVNT_PropertiesSelected, answer);
    EXPECT_TRUE(table.Resolve(0, kChest));
    EXPECT_EQ(table.At(6)->m_pOwnedPlayer, table.Seat(1));
    EXPECT_EQ(table.At(11)->m_pOwnedPlayer, table.Seat(1));
    EXPECT_EQ(table.state.GetActiveCard(), nullptr);
    EXPECT_EQ(table.state.GetZevaderizOdivePlayerIdx(), -1);
}

TEST(QuickPlayChest, TakeThreeAsksOnlyForWhatTheVictimsHave) {
    QPTable table;
    table.Give(0, {1});
    table.Give(2, {6});
    table.Give(3, {37, 39});
    for (const std::int32_t p : {37, 39}) {
        table.At(p)->m_PropertyCondition = 3;  // richer, but nothing it could give
    }
    EXPECT_FALSE(Land(table, 2));
    EXPECT_EQ(table.Take(1).at(0).As<sMultiSelectProperties>().numPropertiesToPick, 2u);
}

// Seat 0 holds two squares, seat 1 three, seats 2 and 3 none; the chest's draw is fixed to card 2 and seat 0
// is processing the chest.
void PrepareTiedPoorestSeats(QPTable& table) {
    table.Give(0, {1, 3});
    table.Give(1, {6, 8, 9});
    table.state.SetState(Vant::eVNQP_ProcessBoard);
    table.rules.mZevaderizOdiveRange[0] = 2;
    table.rules.mZevaderizOdiveRange[1] = 2;
    table.state.m_iCurrentProcessSquare = kChest;
}

TEST(QuickPlayChest, TiedPoorestSeatsRollOffAndRerollEqualDice) {
    QPTable table;
    PrepareTiedPoorestSeats(table);
    cVNTile* chest = table.state.GetTile(kChest);
    EXPECT_FALSE(table.sim.ProcessTile(table.Seat(0), chest));  // the card is drawn
    EXPECT_FALSE(table.sim.ProcessTile(table.Seat(0), chest));  // seats 2 and 3 hold nothing: a roll-off
    EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_RollForLowestPriority);
    EXPECT_EQ(table.world.scene.mChoices.back(), static_cast<std::uint32_t>(Vant::eQPGM_ZevaderizOdiveNeedToResolve));
    const auto roll = [&table](std::int32_t seat, std::int32_t die) {
        table.sim.Update();  // asks the seat to roll
        const std::vector<QPTable::Packet> asked = table.Take(seat);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].type, static_cast<std::uint32_t>(Vant::eVNT_RollDiceForPriority));
        table.Answer(seat, Vant::eVNT_Ready, sReady{static_cast<std::uint32_t>(seat)});
        table.sim.Update();  // the seat confirmed: its die is thrown
        table.sim.DiceRollFinished(seat, 1, &die);
    };
    roll(2, 4);
    roll(3, 4);
    EXPECT_EQ(table.world.scene.mChoices.back(), static_cast<std::uint32_t>(Vant::eQPGM_ZevaderizOdiveNeedToReRoll));
    roll(2, 2);
    roll(3, 5);
    EXPECT_EQ(table.world.scene.mChoices.back(),
              static_cast<std::uint32_t>(Vant::eQPGM_ZevaderizOdivePlayerGotHighest));
    EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_ProcessBoard);
    EXPECT_FALSE(table.sim.ProcessTile(table.Seat(0), chest));
    EXPECT_EQ(table.state.GetZevaderizOdivePlayerIdx(), 3);
    EXPECT_EQ(table.Take(3).at(0).type, static_cast<std::uint32_t>(Vant::eVNT_MultiSelectProperties));
}

// An open question holds the game until it is answered, and a computer seat never answers one: a roll-off
// between computer seats runs to its winner without asking them.
TEST(QuickPlayChest, ARollOffBetweenComputerSeatsAsksThemNothing) {
    QPTable table;
    table.world.scene.mQuestionsHold = true;
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        table.Seat(seat)->SetPlayerType(Vant::ePT_AI);
    }
    PrepareTiedPoorestSeats(table);
    EXPECT_FALSE(table.sim.ProcessTile(table.Seat(0), table.state.GetTile(kChest)));  // the card
    EXPECT_FALSE(table.sim.ProcessTile(table.Seat(0), table.state.GetTile(kChest)));  // seats 2 and 3 tie
    ASSERT_EQ(table.state.GetCurrentState(), Vant::eVNQP_RollForLowestPriority);
    for (const std::int32_t seat : {2, 3}) {
        table.sim.Update();
        const std::vector<QPTable::Packet> asked = table.Take(seat);
        ASSERT_EQ(asked.size(), 1u) << seat;
        EXPECT_EQ(asked[0].type, static_cast<std::uint32_t>(Vant::eVNT_RollDiceForPriority));
        table.Answer(seat, Vant::eVNT_Ready, sReady{static_cast<std::uint32_t>(seat)});
        table.sim.Update();
        const std::int32_t die = seat;
        table.sim.DiceRollFinished(seat, 1, &die);
    }
    EXPECT_TRUE(table.world.scene.mChoices.empty());
    EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_ProcessBoard);
    EXPECT_FALSE(table.sim.ProcessTile(table.Seat(0), table.state.GetTile(kChest)));
    EXPECT_EQ(table.state.GetZevaderizOdivePlayerIdx(), 3);
}

TEST(QuickPlayChest, LandslideSlidesTheCountersAheadOneSquareAndDropsTheLastOne) {
    QPTable table;
    table.Counters(0, {17, 25, 39});
    table.Counters(1, {5, 30});
    table.Seat(1)->m_iCurrentCounter = 1;  // the counter on 5 has been passed
    EXPECT_TRUE(Land(table, 0));
    const Vant::cVNPlayerState* seat0 = table.Seat(0);
    EXPECT_EQ(seat0->m_iDieValue, 2);
    EXPECT_EQ(seat0->m_aiCounterPositions[1], 26);
    EXPECT_EQ(table.Seat(1)->m_aiCounterPositions[0], 5);
    EXPECT_EQ(table.Seat(1)->m_aiCounterPositions[1], 31);
    EXPECT_EQ(table.state.GetTile(31)->m_OccupiedPlayer, 1);
    EXPECT_EQ(table.state.GetTile(25)->m_OccupiedPlayer, -1);
    EXPECT_EQ(table.world.scene.Count(Vant::eVNE_ZevaderizOdive), 1);
}

TEST(QuickPlayChest, LandslideOnTheLastOccupiedSquareMovesNothing) {
    QPTable table;
    table.Counters(0, {17});
    EXPECT_TRUE(Land(table, 0));
    EXPECT_EQ(table.Seat(0)->m_aiCounterPositions[0], 17);
    EXPECT_EQ(table.world.scene.Count(Vant::eVNE_ZevaderizOdive), 0);
}

TEST(QuickPlayChest, TakeAVantorMovesTheWholeSetOfAnotherSeatToThePoorest) {
    QPTable table;
    table.Give(0, {11});
    table.Give(2, {6, 8, 9});
    table.Give(3, {1});
    EXPECT_FALSE(Land(table, 1));
    const std::int32_t served = table.state.GetZevaderizOdivePlayerIdx();
    EXPECT_EQ(served, 1);
    const auto offer = table.Take(served).at(0).As<sMultiSelectProperties>();
    EXPECT_EQ(offer.numProperties, 3u);
    table.Answer(served, Vant::eVNT_PropertySelected, sSelectedProperty{static_cast<std::uint32_t>(served), 8});
    EXPECT_TRUE(table.Resolve(0, kChest));
    for (const std::int32_t p : {6, 8, 9}) {
        EXPECT_EQ(table.At(p)->m_pOwnedPlayer, table.Seat(served));
    }
}

// Earthquake and property boom are drawable only when a whole set qualifies; the scene's action then
// takes down or puts up one building on each property of every such set.
TEST(QuickPlayChest, EarthquakeAndBoomChangeTheBuildingsOfQualifyingSets) {
    QPTable table;
    table.sim.SetGameMode(Vant::eVNQP_Richest);
    table.Give(2, {6, 8, 9});
    table.Give(3, {37, 39});
    for (const std::int32_t p : {37, 39}) {
        table.At(p)->m_PropertyCondition = 2;
    }
    table.rules.mZevaderizOdiveRange[0] = 3;
    table.rules.mZevaderizOdiveRange[1] = 4;
    EXPECT_TRUE(table.Resolve(0, kChest));
    const bool quake = table.At(37)->m_PropertyCondition == 1;
    EXPECT_TRUE(quake ? table.At(6)->m_PropertyCondition == 0 : table.At(6)->m_PropertyCondition == 1);
    EXPECT_EQ(table.world.scene.Count(Vant::eVNE_ZevaderizOdive), 1);

    QPTable bare;  // no building anywhere: of cards 2 and 3 only take three can be drawn
    bare.Give(2, {6, 8, 9});
    bare.rules.mZevaderizOdiveRange[0] = 2;
    bare.rules.mZevaderizOdiveRange[1] = 3;
    bare.state.m_iCurrentProcessSquare = kChest;
    for (std::int32_t i = 0; i < 10; ++i) {
        EXPECT_FALSE(bare.sim.ProcessTile(bare.Seat(0), bare.state.GetTile(kChest)));
        EXPECT_EQ(bare.state.GetActiveCard()->m_CardType, cVNCard::eCT_LowestPlayerTakeThree);
        bare.state.m_pActiveCard = nullptr;
    }
}

}  // namespace
