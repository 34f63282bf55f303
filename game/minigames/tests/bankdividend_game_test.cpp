// The bank game launched by number through the real manager, with the demo disc's packages, played by
// computer players to its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "game/minigames/bankdividend/bankdividend_sounds.h"
#include "game/minigames/bankdividend/minigame_bankdividend.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/tests/demo_packages.h"
#include "game/minigames/tests/minigame_launch_fixture.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "render/framework/render_framework.h"

namespace {

// Drives the whole game frame by frame through the manager. Packages are handed to the components
// by the test, in the order the screens come up, and time moves on as the test advances the game
// clock. The tests then read the game's own fields and the recorded sounds.
class BankDividendGameTest : public MiniGameLaunchTest {
protected:
    void SetUp() override {
        MiniGameLaunchTest::SetUp();
        gSoundRecording.Reset();
        // In this mode the wealth of the players comes from the array filled below, richest for
        // player 0 down to poor for player 3.
        manager.mbIsMinigameOnlyMode = true;
        const eMiniGameWealth wealth[4] = {eMiniGameWealth_Richest, eMiniGameWealth_Rich, eMiniGameWealth_Average,
                                           eMiniGameWealth_Poor};
        std::copy(std::begin(wealth), std::end(wealth), std::begin(manager.maeMinigameModeWealth));
    }
    void TearDown() override {
        // Launch changes the player count on the shared manager, so four is put back for the tests
        // that follow.
        manager.GetManager().mu8NumPlayers = 4;
        MiniGameLaunchTest::TearDown();
    }
    // A frame drawn, then stepped, with the game clock running on.
    void Frame(const bool start = false) {
        PressStart(start);
        cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        // A frame is 150 ticks, a twentieth of a second. The time passed to Update stays 0, so the
        // game's progress comes from this clock. Start is let go at the end of the frame, which
        // makes it a single press.
        clock = clock + cTime(150);
        const cTime now(0);
        manager.Render();
        manager.Update(&now);
        PressStart(false);
    }
    // Launches the game with its packages in, through to the start of play.
    cMiniGameBankDividend* Launch(const std::uint8_t players) {
        manager.GetManager().mu8NumPlayers = players;
        manager.LaunchMiniGame(eMiniGame_BankDividend);
        auto* game = dynamic_cast<cMiniGameBankDividend*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        // Launch returns a value, and gtest's ASSERT macros work only in functions that return
        // void, so failure is reported with EXPECT and a null result that callers must check.
        if (game == nullptr) {
            return nullptr;
        }
        const char* folder = "bankdividend";
        cMiniGameBase::PackageLoadedCallback(mPackages.Load(folder, cMiniGameBankDividend::kPackage), game);
        Load(game->mIntroScreenComponent.mForeground, folder, cMiniGameBankDividend::kIntroPackage);
        Load(game->mCountDownComponent, "common", "CountDown_KPW_.fng");
        Load(game->mScreenBorders, "common", "ScreenBorders.fng");
        Load(game->mTimerComponent, "common", "TimerComponent.fng");
        Load(game->mResultsScreenComponent, nullptr, nullptr);
        for (cMGComponentEndStates& endState : game->mResultsScreenComponent.maEndStatesComponent) {
            Load(endState, folder, cMiniGameBankDividend::kEndStatesPackage);
        }
        for (std::uint32_t p = 0; p < players; ++p) {
            cMGComponentBankDividendPerPlayer* player = game->PerPlayer(p);
            EXPECT_NE(player, nullptr);
            if (player != nullptr) {
                Load(*player, folder, cMGComponentBankDividendPerPlayer::kPackage);
                Load(player->mPointerComponent, folder, cMGComponentBankDividendPerPlayer::kPointerPackage);
            }
        }
        // The first frame brings up the intro and Start leaves it. The instruction screen's
        // packages are handed over after that, once its turn has come, and a second Start begins
        // play.
        Frame();
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_IntroScreen);
        Frame(true);
        Frame();
        Load(game->mInstructionScreenComponent.mBackground, nullptr, nullptr);
        Load(game->mInstructionScreenComponent.mForeground, folder, cMiniGameBankDividend::kInstructionPackage);
        Frame();
        Frame(true);
        return game;
    }
    // Plays until the game waits to exit; the number of frames it took.
    int PlayOut(cMiniGameBankDividend* game) {
        // The limit is 6000 frames of 150 ticks, 300 seconds of game time. A result of 6000 means
        // that the game may not have ended, so callers check the state as well.
        int frames = 0;
        for (; frames < 20 * 300 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frames) {
            Frame();
        }
        return frames;
    }
};

TEST_F(BankDividendGameTest, BagsByWealthAndOnlyTheThrowersOwnSafeCollects) {
    cMiniGameBankDividend* game = Launch(4);
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(manager.mbInvalidFEngObjectRequested) << "a package lacks an object the game asks for";
    // Richer players have more bags to bank. Each player owns six places in maBags, starting at 6
    // * p, and those beyond the player's number wait at kParkedBagX. Player 3 uses 18 to 20, and
    // 21 to 23 are parked.
    const std::uint32_t expected[4] = {6, 5, 4, 3};
    for (std::uint32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const cMGComponentBankDividendPerPlayer* player = game->PerPlayer(p);
        EXPECT_EQ(player->muNumBagsLeftToCollect, expected[p]);
        for (std::uint32_t b = 0; b < BankDividend::kBagsPerPlayer; ++b) {
            const float x = game->maBags[6 * p + b].GetPosition().x;
            EXPECT_EQ(x == BankDividend::kParkedBagX, b >= expected[p]) << b;
            // Inside the side limits of a 4:3 display too, where a pointer can reach it and a throw starts.
            EXPECT_TRUE(b >= expected[p] || std::fabs(x) < cFEngObjectBag::kSideLimit * 480.0f) << b << " at " << x;
        }
        // Half the width of a 4:3 display is 480, so the limit is 0.9 of that, 432.
        EXPECT_LT(std::fabs(player->RootPosition().x), cFEngObjectBag::kSideLimit * 480.0f) << "the safe";
    }

    // Colours are stored blue first: the first player's bags are blue, the second's red.
    const FEColor blue = game->maBags[0].GetObject()->GetColor();
    const FEColor red = game->maBags[6].GetObject()->GetColor();
    EXPECT_GT(blue.b, blue.r);
    EXPECT_GT(red.r, red.b);

    // Both bags are put at the same spot, so the differing answers can come only from who owns
    // them. They are put back afterwards.
    cMGComponentBankDividendPerPlayer* first = game->PerPlayer(0);
    const FEVector3 safe = first->RootPosition();
    cFEngObjectBag& own = game->maBags[0];
    cFEngObjectBag& other = game->maBags[6];
    const FEVector3 ownHome = own.GetPosition();
    const FEVector3 otherHome = other.GetPosition();
    own.SetPosition(safe);
    other.SetPosition(safe);
    EXPECT_TRUE(first->IsBagInSafe(&own));
    EXPECT_FALSE(first->IsBagInSafe(&other)) << "another player's bag never counts in this safe";
    own.SetPosition(ownHome);
    other.SetPosition(otherHome);
}

TEST_F(BankDividendGameTest, ComputerPlayersPlayItToItsResults) {
    cMiniGameBankDividend* game = Launch(4);
    ASSERT_NE(game, nullptr);
    const int frames = PlayOut(game);
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit) << "after " << frames;
    std::uint32_t active = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(game->IsPlayerFinished(p));
        EXPECT_TRUE(game->PerPlayer(p)->mbIsGameOver);
        active += game->PerPlayer(p)->muNumBagsLeftToCollect > 0 ? 1 : 0;
    }
    // Play ends when no more than one player still has bags left. None is possible too, so the
    // sound count below is worked out from this number and not fixed at 3.
    EXPECT_LE(active, 1u);
    for (const cFEngObjectBag& bag : game->maBags) {
        EXPECT_NE(bag.meState, eBagState_Thrown);
        EXPECT_NE(bag.meState, eBagState_InSafe);
    }
    std::array<std::uint8_t, 4> places{};
    // An entry is a player's place, with 0 for the winner. Sorted, four different places must read
    // 0, 1, 2, 3, so a shared or skipped place shows up.
    std::copy(std::begin(game->mau8ResultIndicesForPlayer), std::end(game->mau8ResultIndicesForPlayer), places.begin());
    std::array<std::uint8_t, 4> sorted = places;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::uint8_t, 4>{0, 1, 2, 3})) << "every place given once";
    const auto winner = static_cast<std::uint32_t>(std::find(places.begin(), places.end(), 0) - places.begin());
    EXPECT_EQ(game->PerPlayer(winner)->muNumBagsLeftToCollect, 0u);

    namespace Sfx = Sounds::SFX::Minigame;
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::BankDividend::g_DoorOpen), 1) << "one sound for the four safes";
    // One such sound for each player who banked the last bag: with one player left over, 4 - 1 is
    // 3.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_Safe), 4 - static_cast<int>(active));
    ASSERT_NE(game->mTimerComponent.mpRootGroup, nullptr);
    EXPECT_NE(game->mTimerComponent.mpRootGroup->Flags & kFEngHiddenFlags, 0u) << "the game has no time limit";
    // A second on, every safe has shut, each with its own closing sound.
    for (int i = 0; i < 25; ++i) {
        Frame();
    }
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::BankDividend::g_DoorClose), 4);
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_NEAR(game->PerPlayer(p)->mSafeDoorLeft.GetObject()->GetPosition().x, -56.0f, 1e-3f) << p;
        EXPECT_NEAR(game->PerPlayer(p)->mSafeDoorRight.GetObject()->GetSize().x, 128.0f, 1e-3f) << p;
    }
}

TEST_F(BankDividendGameTest, WithTwoPlayersTheFirstToFinishEndsIt) {
    // Poor players have three bags each, the fewest, which keeps the race short.
    manager.maeMinigameModeWealth[0] = eMiniGameWealth_Poor;
    manager.maeMinigameModeWealth[1] = eMiniGameWealth_Poor;
    cMiniGameBankDividend* game = Launch(2);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->PerPlayer(2), nullptr);
    int frames = 0;
    // The loop stops at the first frame in which either player is finished. The check after it
    // then shows that the other was placed in that same update, with no frame between.
    for (; frames < 20 * 300 && !game->IsPlayerFinished(0) && !game->IsPlayerFinished(1); ++frames) {
        Frame();
    }
    ASSERT_TRUE(game->IsPlayerFinished(0) || game->IsPlayerFinished(1)) << "after " << frames;
    // Both are placed in the same update.
    EXPECT_TRUE(game->IsPlayerFinished(0) && game->IsPlayerFinished(1));
    // If player 0 still has bags, player 1 must have won, and the checks below confirm it. The
    // loser is finished as well but keeps bags, so being finished does not mean having banked them
    // all.
    const std::uint32_t winner = game->PerPlayer(0)->muNumBagsLeftToCollect == 0 ? 0 : 1;
    const std::uint32_t loser = 1 - winner;
    EXPECT_EQ(game->PerPlayer(winner)->muNumBagsLeftToCollect, 0u);
    EXPECT_GT(game->PerPlayer(loser)->muNumBagsLeftToCollect, 0u);
    EXPECT_EQ(game->mau8ResultIndicesForPlayer[winner], 0);
    EXPECT_EQ(game->mau8ResultIndicesForPlayer[loser], 1);
    PlayOut(game);
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
}

}  // namespace
