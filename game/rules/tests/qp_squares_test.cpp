/*
 * Plays out what landing on a square does, one square at a time and without running a round. A
 * test hands out properties or places counters on a QPTable, calls Resolve for a seat and a
 * square, and looks at the packet sent to that seat. Resolve returns false while the square waits
 * for a reply and true once it is finished, so an open choice is continued with Answer and another
 * Resolve. Owners, building levels, counters and remaining rent live in the table and carry over
 * between calls, which makes the order of the steps part of each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using qp_test::QPTable;
using Vant::TransactionHelper::sAccepted;
using Vant::TransactionHelper::sMultiSelectProperties;
using Vant::TransactionHelper::sSelectedProperty;

// The bank is not a seat; it is -1 converted to the unsigned type in which the packet names its
// target.
constexpr std::uint32_t kBank = static_cast<std::uint32_t>(-1);

// The one choice the seat was asked for since the last look; a default body of type 0 when none.
QPTable::Packet Asked(QPTable& table, std::int32_t seat) {
    // Any number of packets but one gives type 0, so a seat that was asked twice fails a type
    // check just as one that was not asked.
    std::vector<QPTable::Packet> sent = table.Take(seat);
    return sent.size() == 1 ? sent[0] : QPTable::Packet{0, {}};
}

// What a seat owes on the tax squares, the go-to-jail square and an owned property, by what it holds:
// the number it is asked to choose (0: nothing asked, the square finishes at once).
TEST(QuickPlaySquares, PaymentsAreCappedByTheUnlockedPropertiesOfThePayer) {
    struct Case {
        const char* what;
        std::int32_t square;
        std::vector<std::int32_t> payerHolds;
        std::vector<std::int32_t> ownerHolds;  // seat 1's properties
        std::int32_t ownerLevel;               // buildings on seat 1's properties
        std::uint32_t picks;
        std::uint32_t target;
    };
    // The cap shows where the amount due exceeds what the payer holds: the fine of 3 and the rent
    // of 3 both drop to 2 for a seat with two properties. Taxes and the fine name the bank as
    // target, rent names seat 1.
    const std::vector<Case> cases = {
        {"income tax on 3 unlocked is 0", 4, {1, 3, 6}, {}, 0, 0, 0},
        {"income tax on 9 unlocked is 2", 4, {1, 3, 6, 8, 9, 11, 13, 14, 16}, {}, 0, 2, kBank},
        {"super tax is 1", 38, {1, 3}, {}, 0, 1, kBank},
        {"super tax on nothing", 38, {}, {}, 0, 0, 0},
        {"the fine is at most 3", 30, {1, 3, 6, 8, 9}, {}, 0, 3, kBank},
        {"the fine takes the 2 there are", 30, {1, 3}, {}, 0, 2, kBank},
        {"rent on a lone site is 1", 6, {1, 3}, {6}, 0, 1, 1},
        {"rent of 3 on two unlocked takes 2", 6, {1, 3}, {6, 8, 9}, 1, 2, 1},
        {"rent with nothing to give", 6, {}, {6}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPTable table;
        for (const std::int32_t p : c.payerHolds) {
            table.Give(0, {p});
        }
        for (const std::int32_t p : c.ownerHolds) {
            table.Give(1, {p});
            table.At(p)->m_PropertyCondition = c.ownerLevel;
        }
        table.Seat(0)->m_iDieValue = 1;
        const bool done = table.Resolve(0, c.square);
        const QPTable::Packet asked = Asked(table, 0);
        if (c.picks == 0) {
            EXPECT_TRUE(done);
            EXPECT_EQ(asked.type, 0u);
            // The remainder only has to be no longer positive; it need not be exactly 0.
            EXPECT_LE(table.Seat(0)->m_iRentRemaining, 0);
            // With nothing asked the packet has no body, so the body checks below must be skipped.
            continue;
        }
        EXPECT_FALSE(done);
        ASSERT_EQ(asked.type, static_cast<std::uint32_t>(Vant::eVNT_MultiSelectProperties));
        const auto body = asked.As<sMultiSelectProperties>();
        EXPECT_EQ(body.numPropertiesToPick, c.picks);
        // The payer chooses among all the properties held, not just as many as are due: for the
        // fine, five are offered and three are to be picked.
        EXPECT_EQ(body.numProperties, c.payerHolds.size());
        EXPECT_EQ(body.targetPlayerID, c.target);
    }
}

TEST(QuickPlaySquares, RentPaidOneAtATimeAsksAgainAndABuiltPropertyGivesUpABuildingInstead) {
    QPTable table;
    table.Give(0, {1, 3, 21, 23, 24});
    table.Give(1, {6, 8, 9});
    for (const std::int32_t p : {21, 23, 24}) {
        table.At(p)->m_PropertyCondition = 1;  // seat 0's own set carries a house
    }
    // Same owner setup as the "rent of 3" case above, but seat 0 now holds five properties, so the
    // cap does not apply and all 3 are asked for.
    table.At(6)->m_PropertyCondition = 1;
    table.At(8)->m_PropertyCondition = 1;
    table.At(9)->m_PropertyCondition = 1;
    EXPECT_FALSE(table.Resolve(0, 6));
    ASSERT_EQ(Asked(table, 0).As<sMultiSelectProperties>().numPropertiesToPick, 3u);

    // First payment: 21 is built on, so a building is given up. Square 24 was not named, yet its
    // level falls from 1 to 0 too, and the rent still due goes from 3 to 2.
    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 21});
    EXPECT_FALSE(table.Resolve(0, 6, 3));
    EXPECT_EQ(table.At(21)->m_pOwnedPlayer, table.Seat(0));  // the building went, the property stayed
    EXPECT_EQ(table.At(24)->m_PropertyCondition, 0);
    EXPECT_EQ(table.Seat(0)->m_iRentRemaining, 2);
    EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_GaveHousesToAsRent));
    EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_OwesPropertiesInRent));
    EXPECT_EQ(Asked(table, 0).As<sMultiSelectProperties>().numPropertiesToPick, 2u);

    // Second payment: square 1 carries no building, so the property itself goes to seat 1 and one
    // more is due.
    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 1});
    EXPECT_FALSE(table.Resolve(0, 6, 3));
    EXPECT_EQ(table.At(1)->m_pOwnedPlayer, table.Seat(1));
    EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_OwesAPropertyInRent));
    EXPECT_EQ(Asked(table, 0).As<sMultiSelectProperties>().numPropertiesToPick, 1u);

    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 3});
    EXPECT_TRUE(table.Resolve(0, 6));
    EXPECT_EQ(table.At(3)->m_pOwnedPlayer, table.Seat(1));
    EXPECT_LE(table.Seat(0)->m_iRentRemaining, 0);
    // Paying off the rent finishes the square but does not by itself mark the seat as ready.
    EXPECT_FALSE(table.sim.IsPlayerReady(0));
}

TEST(QuickPlaySquares, AVisitToJailExemptsFromRentForTheRestOfTheRound) {
    QPTable table;
    table.Give(0, {1, 3});
    table.Give(1, {6});
    // Landing here asks for nothing and clears m_bPaysRentThisTurn, which makes the following
    // landing on seat 1's property free.
    EXPECT_TRUE(table.Resolve(0, 10));
    EXPECT_FALSE(table.Seat(0)->m_bPaysRentThisTurn);
    EXPECT_TRUE(table.Resolve(0, 6));
    EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_DoesntPayRent));
    EXPECT_EQ(Asked(table, 0).type, 0u);
    // The new round ends the exemption: the same landing that was free a moment ago now asks for a
    // payment.
    table.state.ResetForNewRound();
    EXPECT_FALSE(table.Resolve(0, 6));
    EXPECT_EQ(Asked(table, 0).type, static_cast<std::uint32_t>(Vant::eVNT_MultiSelectProperties));
}

TEST(QuickPlaySquares, UnownedPropertiesAndTheStartSquareGiveAPropertyForFree) {
    QPTable table;
    EXPECT_TRUE(table.Resolve(2, 11));
    EXPECT_EQ(table.At(11)->m_pOwnedPlayer, table.Seat(2));
    EXPECT_EQ(table.world.scene.Count(Vant::eVNE_TakeUnownedProperty), 1);

    EXPECT_FALSE(table.Resolve(2, 0));
    const auto offer = Asked(table, 2).As<sMultiSelectProperties>();
    // The board has 28 properties and square 11 was taken in the step above.
    EXPECT_EQ(offer.numProperties, 27u);  // every unowned property
    EXPECT_EQ(offer.message, static_cast<std::uint32_t>(Vant::eQPGM_PassedGoChooseAProperty));
    // The answer names the square itself, not its position in the offer.
    table.Answer(2, Vant::eVNT_PropertySelected, sSelectedProperty{2, 39});
    EXPECT_TRUE(table.Resolve(2, 0));
    EXPECT_EQ(table.At(39)->m_pOwnedPlayer, table.Seat(2));
    EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_CollectedForPassingGo));
}

TEST(QuickPlaySquares, OwnCompleteSetGetsABuildingOnEachPropertyUpToTheLock) {
    QPTable table;  // Richest: locked at 3
    table.Give(0, {37, 39});
    EXPECT_TRUE(table.Resolve(0, 37));
    // The seat landed on 37, so looking at 39 shows that the whole set is built on.
    EXPECT_EQ(table.At(39)->m_PropertyCondition, 1);
    // With both properties at the lock level, a further landing still finishes the square but adds
    // no building.
    table.At(37)->m_PropertyCondition = 3;
    table.At(39)->m_PropertyCondition = 3;
    EXPECT_TRUE(table.Resolve(0, 39));
    EXPECT_EQ(table.At(39)->m_PropertyCondition, 3);
    EXPECT_TRUE(table.world.scene.Said("Richest-SuperFast-LandOn-OwnProperty"));
}

TEST(QuickPlaySquares, FreeParkingMovesALaterCounterAndKeepsThePositionsSorted) {
    QPTable table;
    table.Counters(0, {20, 24, 26});
    table.Counters(1, {25});
    // The square asks three questions in turn: whether to move a counter, which one, and where to.
    // Each answer is consumed by the next Resolve, which sends the following question.
    EXPECT_FALSE(table.Resolve(0, 20));
    ASSERT_EQ(Asked(table, 0).type, static_cast<std::uint32_t>(Vant::eVNT_MoveAToken));
    table.Answer(0, Vant::eVNT_MoveAToken, sAccepted{0, true});
    EXPECT_FALSE(table.Resolve(0, 20, 2));
    const auto counters = Asked(table, 0).As<sMultiSelectProperties>();
    // Only the counters beyond square 20 are on offer, 24 and 26; the one standing on 20 is not.
    EXPECT_EQ(counters.numProperties, 2u);
    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 24});
    EXPECT_FALSE(table.Resolve(0, 20, 2));
    const auto destinations = Asked(table, 0).As<sMultiSelectProperties>();
    EXPECT_EQ(destinations.message, static_cast<std::uint32_t>(Vant::eQPGM_SelectADestination));
    EXPECT_EQ(destinations.tile[0], 21u);  // the counter's own square is free again
    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 29});
    EXPECT_TRUE(table.Resolve(0, 20));
    const Vant::cVNPlayerState* seat = table.Seat(0);
    // Moving 24 to 29 in place would leave {20, 29, 26}; the positions are kept ascending, so the
    // moved counter ends up last.
    EXPECT_EQ(std::vector<std::int32_t>(seat->m_aiCounterPositions, seat->m_aiCounterPositions + 3),
              (std::vector<std::int32_t>{20, 26, 29}));
    EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_CounterWasMoved));
}

TEST(QuickPlaySquares, AnAnswerNamingASquareNotOfferedMovesNothing) {
    QPTable table;
    table.Counters(0, {20, 24});
    table.Counters(1, {25});
    EXPECT_FALSE(table.Resolve(0, 20));
    // The questions are taken and dropped here; the test above checks what they contain.
    table.Take(0);
    table.Answer(0, Vant::eVNT_MoveAToken, sAccepted{0, true});
    EXPECT_FALSE(table.Resolve(0, 20, 2));
    table.Take(0);
    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 24});
    EXPECT_FALSE(table.Resolve(0, 20, 2));
    table.Take(0);
    table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 25});  // seat 1 stands there
    // The wrong answer ends the square instead of asking again, and both the counter's position
    // and the owner noted on tile 24 stay as they were.
    EXPECT_TRUE(table.Resolve(0, 20));
    EXPECT_EQ(table.Seat(0)->m_aiCounterPositions[1], 24);
    EXPECT_EQ(table.state.GetTile(24)->m_OccupiedPlayer, 0);
}

TEST(QuickPlaySquares, ZiruruStealsFromRicherSeatsOrBuildsWithoutAsking) {
    {
        SCOPED_TRACE("the richest seat that can build must build");
        // Each block has a table of its own, so no ownership carries over from one case to the
        // next.
        QPTable table;
        table.Give(0, {37, 39});
        table.Give(1, {1});
        // Two properties against one make seat 0 the richest, so there is nobody to steal from,
        // and 37 with 39 is a complete set to build on.
        EXPECT_FALSE(table.Resolve(0, 7));
        const auto build = Asked(table, 0).As<sMultiSelectProperties>();
        EXPECT_EQ(build.message, static_cast<std::uint32_t>(Vant::eQPGM_BuildAHouse));
        EXPECT_EQ(build.numProperties, 2u);
        table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 37});
        EXPECT_TRUE(table.Resolve(0, 7));
        // Square 37 was named, but the building goes on each property of the set.
        EXPECT_EQ(table.At(39)->m_PropertyCondition, 1);
    }
    {
        SCOPED_TRACE("the richest seat that cannot build finds nothing to steal");
        QPTable table;
        // Three properties make seat 0 the richest again, but 6 and 8 lack square 9 and 1 lacks
        // square 3, so no set is complete.
        table.Give(0, {1, 6, 8});
        table.Give(1, {11});
        EXPECT_TRUE(table.Resolve(0, 7));
        EXPECT_TRUE(table.world.scene.Shown(Vant::eQPGM_NoPropertiesAvailableToSteal));
    }
    {
        SCOPED_TRACE("a poorer seat steals an unlocked property of a richer one");
        QPTable table;
        // Seat 0 holds nothing, so seat 1 counts as richer and its properties can be taken.
        table.Give(1, {6, 8});
        EXPECT_FALSE(table.Resolve(0, 7));
        const auto steal = Asked(table, 0).As<sMultiSelectProperties>();
        EXPECT_EQ(steal.message, static_cast<std::uint32_t>(Vant::eQPGM_LandedOnZiruruPickAPropertyToSteal));
        table.Answer(0, Vant::eVNT_PropertySelected, sSelectedProperty{0, 8});
        EXPECT_TRUE(table.Resolve(0, 7));
        EXPECT_EQ(table.At(8)->m_pOwnedPlayer, table.Seat(0));
    }
}

}  // namespace
