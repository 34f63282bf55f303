// The share game launched through the manager with the demo disc's packages: five trading days to the
// results, a human's call taken when the bell closes the window, and the day's result sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/maths/rand_table.h"
#include "game/minigames/saleofstock/minigame_saleofstock.h"
#include "game/minigames/saleofstock/saleofstock_sounds.h"
#include "game/minigames/tests/minigame_launch_fixture.h"

namespace {

// Plays trading days of the share game through the manager and checks calls, scores, sounds and
// marks against the game's own state. Launch writes the seats' settings, has the manager create
// the game, loads the packages of the game, its framework screens and each trader, and then passes
// the screens. The tests step frames until the state or weekday they wait for turns up, with a
// frame limit so that a stalled game fails instead of hanging. Expected scores and places come
// from the rules' tables and sorting function, so these tests show that the game follows the
// rules, not that the rules are right.
constexpr const char* kSaleOfStockFolder = "saleofstock";
using Trader = cMGComponentSaleOfStockPerPlayer;
namespace StockSfx = Sounds::SFX::Minigame::SaleOfStock;

class SaleOfStockGameTest : public MiniGameLaunchTest {
protected:
    // count players, the first humans of them human, wealth Richest to Poor, loaded and past the screens.
    cMiniGameSaleOfStock* Launch(const std::uint8_t count, const std::uint8_t humans = 0) {
        // The count, mode, human flags and wealths are written before LaunchMiniGame, so they are
        // in place when the game is created.
        manager.mData.mu8NumPlayers = count;
        manager.mbIsMinigameOnlyMode = true;
        for (std::uint8_t p = 0; p < 4; ++p) {
            // With humans at 1, seat 0 is human and seats 1 to 3 are computers; the default of 0
            // makes all four computers.
            manager.mData.mabIsPlayerHuman[p] = p < humans;
            manager.maeMinigameModeWealth[p] = static_cast<eMiniGameWealth>(p);
        }
        manager.LaunchMiniGame(eMiniGame_SaleOfStock);
        auto* game = dynamic_cast<cMiniGameSaleOfStock*>(manager.CurrentGame());
        // A fatal assertion cannot be used in a function that returns a value, so a failed launch
        // is noted here and returned as null, and each caller must assert on the pointer.
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        LoadOwn(*game, kSaleOfStockFolder, cMiniGameSaleOfStock::kPackage);
        LoadFramework(*game, kSaleOfStockFolder, cMiniGameSaleOfStock::kIntroPackage,
                      cMiniGameSaleOfStock::kEndStatesPackage);
        for (std::uint32_t p = 0; p < count; ++p) {
            Trader* trader = game->PerPlayer(p);
            EXPECT_NE(trader, nullptr);
            Load(*trader, kSaleOfStockFolder, Trader::kPackage);
            Load(trader->mPointerComponent, kSaleOfStockFolder, Trader::kPointerPackage);
        }
        PassScreens(*game, kSaleOfStockFolder, cMiniGameSaleOfStock::kInstructionPackage);
        return game;
    }
    // A frame drawn, then stepped, as the program does.
    void Step() {
        manager.Render();
        Frame();
    }
};

TEST_F(SaleOfStockGameTest, FiveDaysOfComputerCallsEndInScoreOrder) {
    // The sound recording is global; without the reset, sounds from earlier tests would add to the
    // exact counts below.
    gSoundRecording.Reset();
    cMiniGameSaleOfStock* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the game names an object its packages lack";
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(game->PerPlayer(p)->mn16PlayerScore, SaleOfStock::kanStartingStockForWealth[p]);
    }
    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);

    std::set<std::int32_t> openings;
    std::int32_t scoresBefore[4] = {};
    int days = 0;
    for (int frame = 0; frame < 20 * 120 && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update; ++frame) {
        const std::uint8_t day = game->mu8CurrentWeekDay;
        for (std::uint32_t p = 0; p < 4; ++p) {
            // Scores are copied before every step because the weekday and the scores have both
            // moved on by the time the change of day is noticed.
            scoresBefore[p] = game->PerPlayer(p)->mn16PlayerScore;
        }
        Step();
        if (game->mu8CurrentWeekDay == day) {
            continue;
        }
        // A day was drawn: every computer had a call, scored by the day's direction.
        ++days;
        EXPECT_GE(game->mn16CurrentStockGraphStartY, -167);
        EXPECT_LE(game->mn16CurrentStockGraphStartY, 167);
        for (std::uint32_t p = 0; p < 4; ++p) {
            const Trader* trader = game->PerPlayer(p);
            ASSERT_NE(trader->meCurrentBid, eStockBid_None);
            // The call and the result are different enums compared by number, so this needs up and
            // down to have the same values in both.
            const bool right =
                static_cast<std::int32_t>(trader->meCurrentBid) == static_cast<std::int32_t>(game->mResultThisRound);
            EXPECT_EQ(trader->mbWasCorrectThisRound, right);
            // A right call adds the day's score and a wrong one takes off its cost, stopping at 0.
            // The day is the one read before the step, not the new weekday.
            const std::int32_t expected = right ? scoresBefore[p] + SaleOfStock::kanScorePerStockDay[day]
                                                : std::max(0, scoresBefore[p] - SaleOfStock::kanCostPerStockDay[day]);
            EXPECT_EQ(trader->mn16PlayerScore, expected) << "day " << int(day) << " player " << p;
        }
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(days, 5);
    int used = 0;
    for (const auto& row : game->maabStockGraphSectionImageInUse) {
        used += static_cast<int>(std::count(row.begin(), row.end(), true));
    }
    EXPECT_EQ(used, 5) << "five days, five different pieces";
    // Three countdown sounds and one bell belong to each day, which makes 15 and 5 over the week.
    EXPECT_EQ(gSoundRecording.CountPlayed(StockSfx::g_Countdown), 15);
    EXPECT_EQ(gSoundRecording.CountPlayed(StockSfx::g_TradingBell), 5);
    EXPECT_EQ(gSoundRecording.CountPlayed(StockSfx::g_ResultsUp) + gSoundRecording.CountPlayed(StockSfx::g_ResultsDown),
              5);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 1);
    EXPECT_GE(gSoundRecording.CountPlayed(StockSfx::g_SelectHigh) + gSoundRecording.CountPlayed(StockSfx::g_SelectLow),
              4)
        << "each first call is heard";

    std::int32_t scores[4] = {};
    for (std::uint32_t p = 0; p < 4; ++p) {
        scores[p] = game->PerPlayer(p)->mn16PlayerScore;
    }
    const auto order = SaleOfStock::FinishingOrder(scores, 4);
    for (std::uint32_t k = 0; k < 4; ++k) {
        // The order lists players by rank while Places is indexed by player: if order[0] is 2,
        // player 2 must have place 0.
        EXPECT_EQ(Places()[order[k]], static_cast<int>(k));
    }
}

TEST_F(SaleOfStockGameTest, AHumansCallIsTheSideHeldWhenTheBellCloses) {
    cMiniGameSaleOfStock* game = Launch(2, 1);
    ASSERT_NE(game, nullptr);
    Trader* human = game->PerPlayer(0);
    ASSERT_FALSE(human->mbIsAIPlayer);
    cMGComponentSaleOfStockPointer& pointer = human->mPointerComponent;
    pointer.mx8Flags |= cMGComponentPointer::kIgnoreRemote;  // placed by the test
    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
    const auto place = [&](const float y) { pointer.mFEngPos = FEVector3{0.0f, y, 1.0f}; };

    for (int frame = 0; frame < 20 * 10 && !human->mbCanBid; ++frame) {
        Step();
    }
    ASSERT_TRUE(human->mbCanBid);
    const float line = SaleOfStock::kGraphCentreY + static_cast<float>(game->mn16CurrentStockGraphStartY);
    EXPECT_EQ(pointer.mrChangeUpDownY, line);
    // Screen y grows downwards, so a pointer 100 less than the line is above it and calls a rise.
    place(line - 100.0f);
    Step();
    EXPECT_EQ(human->meCurrentBid, eStockBid_Up);
    place(line);  // on the line: no change
    Step();
    EXPECT_TRUE(pointer.mbUp);
    EXPECT_EQ(human->meCurrentBid, eStockBid_Up);
    // At 20 frames a second the four-second window lasts 80 frames. The two steps above and these
    // 70 leave it open with about 8 to go, so the late change below falls inside it and the loop
    // of 20 sees it close.
    for (int frame = 0; frame < 70; ++frame) {
        Step();
    }
    ASSERT_TRUE(human->mbCanBid);
    place(line + 100.0f);
    int frames = 0;
    for (; frames < 20 && human->mbCanBid; ++frames) {
        Step();
    }
    ASSERT_FALSE(human->mbCanBid) << "the window is four seconds long";
    EXPECT_EQ(human->meCurrentBid, eStockBid_Down);
    // Moving back above the line after the close must leave the call down.
    place(line - 100.0f);
    Step();
    EXPECT_EQ(human->meCurrentBid, eStockBid_Down) << "the call is taken when the bell closes the window";
    EXPECT_EQ(human->mbWasCorrectThisRound, game->mResultThisRound == eStock_Down);
}

TEST_F(SaleOfStockGameTest, WhoWasRightDecidesWhichMarksADayShows) {
    cMiniGameSaleOfStock* game = Launch(3);
    ASSERT_NE(game, nullptr);
    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
    // Plays the current day to its end, overrides who was right, then watches which marks appear
    // before betting starts again.
    const auto playDay = [&](const bool everybodyRight) {
        const std::uint8_t day = game->mu8CurrentWeekDay;
        for (int frame = 0; frame < 20 * 20 && game->mu8CurrentWeekDay == day; ++frame) {
            Step();
        }
        for (std::uint32_t p = 0; p < 3; ++p) {
            // Written only after the weekday has changed, when the day's scoring has already set
            // these flags and will not overwrite them.
            game->PerPlayer(p)->mbWasCorrectThisRound = everybodyRight;
        }
        bool crosses = false;
        bool ticks = false;
        bool dividends = false;
        // The index equals the number of events once the betting timeline has run out, and differs
        // again when the timeline restarts.
        const auto bettingDone = [&] {
            return game->mBettingTimelineComponent.muCurrentTimeLineEventIndex ==
                   cMiniGameSaleOfStock::kNumBettingEvents;
        };
        for (int frame = 0; frame < 20 * 20 && !bettingDone(); ++frame) {
            Step();
        }
        // A fatal assertion leaves only this lambda, so the test still goes on to its next day.
        ASSERT_TRUE(bettingDone());
        for (int frame = 0; frame < 20 * 10 && bettingDone(); ++frame) {
            Step();
            for (std::uint32_t p = 0; p < 3; ++p) {
                // A mark is visible when none of its hidden bits are set. The result is kept once
                // seen, so a mark shown for a single frame still counts.
                crosses = crosses || (game->maRedCrosses[p].GetObject()->Flags & kFEngHiddenFlags) == 0;
                ticks = ticks || (game->maGreenTicks[p].GetObject()->Flags & kFEngHiddenFlags) == 0;
                dividends = dividends || (game->maDividends[p].GetObject()->Flags & kFEngHiddenFlags) == 0;
            }
        }
        EXPECT_EQ(crosses, !everybodyRight);
        EXPECT_EQ(ticks, everybodyRight);
        EXPECT_EQ(dividends, everybodyRight);
    };
    playDay(true);
    playDay(false);
}

}  // namespace
