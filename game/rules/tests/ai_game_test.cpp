// Whole Classic games between computer seats on the fixture board, run to their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/text/wide_format.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/tests/simulator_test_support.h"

namespace {

using Vant::cVNCComputerGame;

// The fixture board's values with rents that rise steeply with buildings, as on a real board, so that
// games between computer seats end in a few hundred rounds.
std::vector<rules_test::ValuesRow> AiGameValues() {
    std::vector<rules_test::ValuesRow> rows = rules_test::StandardValues();
    for (rules_test::ValuesRow& row : rows) {
        const std::int32_t tenth = row.mortgage / 5;
        const std::int32_t rents[6] = {tenth, 5 * tenth, 15 * tenth, 40 * tenth, 50 * tenth, 60 * tenth};
        for (std::int32_t i = 0; i < 6; ++i) {
            row.rents[i] = rents[i];
        }
    }
    return rows;
}
using LoadData = cVantorProfile::LoadData;

const char* const kAiGameStateNames[] = {
    "BeginGame",  "IntroIntro",       "IntroStart", "IntroRollDicePrompt", "IntroRollDice", "IntroDecideFirstPlayer",
    "BeginRound", "CheckJailOptions", "RollDice",   "ProcessBoard",        "Trading",       "Auction",
    "EndRound",   "EndGame"};

// The fixture world around a computer game: the simulator tests' scene, texts, profile, controllers,
// sounds and corners (their own dealer, simulator and clients stay unused), with steeper rents.
class AiGameWorld {
public:
    AiGameWorld() {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        const char16_t* names[4] = {u"Ann", u"Bob", u"Cat", u"Dan"};
        for (std::int32_t i = 0; i < 4; ++i) {
            KRELL::Text::Copy(Slot().mLoadData.mPlayerNames[i], LoadData::kNameLength, names[i]);
        }
    }
    cVantorProfile::ClassicGameSlot& Slot() { return mFixture.mSave.mProfile.mClassicGameSlot; }

    // Starts the game and wires the scene to its simulator.
    void Start(std::int32_t seed) {
        ASSERT_TRUE(mGame.Start(seed));
        mBoard.mSimulator = &mGame.GetSimulator();
    }
    void Step() {
        mGame.Step();
        mBoard.Update();
    }

    // Where the game waits: the game step, whose go it is and that seat's turn state.
    std::string Where() {
        Vant::cVNCGameState& state = mGame.GetGameState();
        const std::uint32_t step = state.GetCurrentState();
        const std::int32_t current = state.GetCurrentPlayerIdx();
        std::string text = step < 14 ? kAiGameStateNames[step] : "?";
        text += " seat " + std::to_string(current);
        if (current >= 0 && current < 4) {
            text +=
                " turn state " + std::to_string(state.GetPlayer(static_cast<std::uint32_t>(current))->m_ePlayerState);
            text += " task " + std::to_string(mGame.GetClient(current).GetCurrentTransaction());
            text += " accounts " + std::to_string(mGame.GetClient(current).GetAccountsSubState());
        }
        text += " round " + std::to_string(state.GetCurrentTurnIndex());
        for (std::uint32_t seat = 0; seat < 4; ++seat) {
            const Vant::cVNPlayerState* player = state.GetPlayer(seat);
            text += " [" + std::to_string(player->GetMoney()) + " " + std::to_string(player->GetNumOwnedProperties()) +
                    " " + std::to_string(player->GetNumHouses()) + "/" + std::to_string(player->GetNumHotels()) + "]";
        }
        return text;
    }

    // Runs to the end within the budget; a game that stays in one place for too long fails naming it.
    ::testing::AssertionResult RunToEnd(std::int32_t budget) {
        std::string last;
        std::int32_t still = 0;
        for (std::int32_t tick = 0; tick < budget; ++tick) {
            if (mGame.IsOver()) {
                mTicks = tick;
                return ::testing::AssertionSuccess();
            }
            Step();
            if (::testing::AssertionResult ok = CheckInvariants(); !ok) {
                return ok << " at tick " << tick;
            }
            const std::string where = Where();
            still = where == last ? still + 1 : 0;
            last = where;
            if (still > kStuckTicks) {
                return ::testing::AssertionFailure() << "stuck in " << where;
            }
        }
        return ::testing::AssertionFailure() << "not over within " << budget << " ticks, in " << Where();
    }

    ::testing::AssertionResult CheckInvariants() {
        Vant::cVNCGameState& state = mGame.GetGameState();
        if (state.GetNumHousesLeft() < 0 || state.GetNumHotelsLeft() < 0) {
            return ::testing::AssertionFailure() << "buildings beyond the bank's stock";
        }
        std::int32_t owned = 0;
        for (std::uint32_t seat = 0; seat < 4; ++seat) {
            const Vant::cVNPlayerState* player = state.GetPlayer(seat);
            if (player->GetMoney() < 0) {
                return ::testing::AssertionFailure() << "seat " << seat << " has negative money";
            }
            owned += player->GetNumOwnedProperties();
            for (std::int32_t i = 0; i < player->GetNumOwnedProperties(); ++i) {
                if (player->m_apOwnedProperties[i]->m_pOwnedPlayer != player) {
                    return ::testing::AssertionFailure() << "seat " << seat << " lists a property it does not own";
                }
            }
        }
        if (owned + state.GetBanker()->GetNumOwnedProperties() != 28) {
            return ::testing::AssertionFailure() << "properties not conserved";
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr std::int32_t kStuckTicks = 4000;  // 200 s of game time in one place

    sim_test::ClassicGame mFixture;
    rules_test::ScopedValuesTable mValues{rules_test::MakeValuesTable(AiGameValues())};
    sim_test::ScriptedScene& mBoard = mFixture.mBoard;
    cVNCComputerGame mGame;
    std::int32_t mTicks = 0;
};

std::int32_t SeatsLeft(Vant::cVNCGameState& state) {
    std::int32_t left = 0;
    for (std::uint32_t seat = 0; seat < 4; ++seat) {
        const Vant::ePlayerStatus status = state.GetPlayer(seat)->GetPlayerStatus();
        left += status != Vant::ePS_Bankrupt && status != Vant::ePS_Inactive ? 1 : 0;
    }
    return left;
}

struct AiGameCase {
    std::int32_t seed;
    std::int32_t levels[4];
};

class AiWholeGame : public ::testing::TestWithParam<AiGameCase> {};

TEST_P(AiWholeGame, FourComputerSeatsPlayToOneWinner) {
    AiGameWorld world;
    cVNCComputerGame::SetupSlot(world.Slot(), 4, GetParam().levels, LoadData::THEME_CLASSIC);
    world.Start(GetParam().seed);
    EXPECT_TRUE(world.RunToEnd(400000));
    EXPECT_EQ(SeatsLeft(world.mGame.GetGameState()), 1);
}

// With no human player every seat has no type (-1): the computer clients play them all, and the game
// still ends with one seat left.
TEST(AiGameNoHumans, SeatsWithoutATypeArePlayedByTheComputer) {
    AiGameWorld world;
    cVNCComputerGame::SetupSlot(world.Slot(), 4, nullptr, LoadData::THEME_CLASSIC);
    for (std::int32_t& type : world.Slot().mLoadData.mPlayerTypes) {
        type = LoadData::ePT_Invalid;
    }
    world.Start(11);
    for (std::int32_t i = 0; i < 50; ++i) {
        world.Step();
    }
    for (std::uint32_t seat = 0; seat < 4; ++seat) {
        EXPECT_NE(world.mGame.GetGameState().GetPlayer(seat)->GetPlayerStatus(), Vant::ePS_Inactive) << seat;
        EXPECT_EQ(world.Slot().mLoadData.mPlayerTypes[seat], LoadData::ePT_MediumAI) << seat;
    }
    EXPECT_TRUE(world.RunToEnd(400000));
    EXPECT_EQ(SeatsLeft(world.mGame.GetGameState()), 1);
    EXPECT_GT(world.mBoard.mTransfers, 0);  // trades between the computer seats were carried out
}

// Two computer seats and two empty ones: the empty seats sit out from the start.
TEST(AiGameTwoSeats, TwoSeatsPlayToTheEnd) {
    AiGameWorld world;
    const std::int32_t levels[2] = {LoadData::ePT_HardAI, LoadData::ePT_EasyAI};
    cVNCComputerGame::SetupSlot(world.Slot(), 2, levels, LoadData::THEME_CLASSIC);
    world.Start(12);
    EXPECT_TRUE(world.RunToEnd(400000));
    EXPECT_EQ(world.mGame.GetGameState().GetPlayer(2)->GetPlayerStatus(), Vant::ePS_Inactive);
    EXPECT_EQ(SeatsLeft(world.mGame.GetGameState()), 1);
}

// Games played one after another in a process leave the game clock where they ended; the next game
// starts its own clock, so it plays step for step as in a fresh process, even from a clock about to wrap.
TEST(AiGameClock, AGamePlaysTheSameWhateverClockTheGamesBeforeItLeft) {
    const std::int32_t left[] = {0, 0x7FFFFFFF - 150 * 200};
    std::vector<std::string> ends;
    std::vector<std::int32_t> ticks;
    for (const std::int32_t clock : left) {
        AiGameWorld world;
        cVNCComputerGame::SetupSlot(world.Slot(), 4, nullptr, LoadData::THEME_CLASSIC);
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(clock);
        world.Start(3);
        EXPECT_TRUE(world.RunToEnd(400000)) << "from clock " << clock;
        ends.push_back(world.Where());
        ticks.push_back(world.mTicks);
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ticks[0], ticks[1]);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AiWholeGame,
                         ::testing::Values(AiGameCase{1, {1, 1, 1, 1}}, AiGameCase{2, {2, 2, 2, 2}},
                                           AiGameCase{3, {3, 3, 3, 3}}, AiGameCase{4, {1, 2, 3, 2}},
                                           AiGameCase{77, {3, 1, 2, 3}}, AiGameCase{5, {3, 3, 3, 3}},
                                           AiGameCase{6, {3, 3, 3, 3}}, AiGameCase{7, {2, 2, 2, 2}},
                                           AiGameCase{8, {1, 1, 1, 1}}));

}  // namespace
