// The ambulance chase launched through the manager: its opening scene, recorded chases to their results,
// and the finishing rules.
#include <gtest/gtest.h>

#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "game/minigames/gotohospital/gotohospital_sounds.h"
#include "game/minigames/gotohospital/minigame_gotohospital.h"
#include "game/minigames/tests/minigame_launch_fixture.h"

namespace {

// Drives the ambulance chase through the manager with packages and recordings loaded by hand,
// stepping it update by update to its results. Launch sets the player data before starting the
// game, then loads the assets and passes the screens, and each test carries on from there. The
// first test lets recordings run the whole chase. The other two use human players who are never
// given a shake, and the last one moves the ambulance and runners directly. Places are compared by
// player index, with 0 the best.
constexpr const char* kGoToHospitalFolder = "gotohospital";
using Strip = cMGComponentGoToHospitalPerPlayer;

class GoToHospitalGameTest : public MiniGameLaunchTest {
protected:
    // A chase of count players (the first humans of them human), loaded and past its screens.
    cMiniGameGoToHospital* Launch(const std::uint8_t count, const std::uint8_t humans = 0) {
        manager.mData.mu8NumPlayers = count;
        // Sets all four flags, so none keeps an older value: with humans at 2, players 0 and 1 are
        // human and 2 and 3 are not.
        for (std::uint8_t p = 0; p < 4; ++p) {
            manager.mData.mabIsPlayerHuman[p] = p < humans;
        }
        manager.LaunchMiniGame(eMiniGame_GoToHospital);
        auto* game = dynamic_cast<cMiniGameGoToHospital*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        // The fatal ASSERT macros need a void function, so a failed launch is recorded and passed
        // on as null, which each test asserts on before going further.
        if (game == nullptr) {
            return nullptr;
        }
        for (const char* name : cMGComponentGoToHospitalInput::kapacPlaybackStreamNames) {
            LoadRecording(kGoToHospitalFolder, name);
        }
        LoadOwn(*game, kGoToHospitalFolder, cMiniGameGoToHospital::kPackage);
        LoadFramework(*game, kGoToHospitalFolder, cMiniGameGoToHospital::kIntroPackage,
                      cMiniGameGoToHospital::kEndStatesPackage);
        for (std::uint32_t p = 0; p < count; ++p) {
            Strip* strip = game->PerPlayer(p);
            EXPECT_NE(strip, nullptr);
            Load(*strip, kGoToHospitalFolder, Strip::kPackage);
            Load(strip->mControlPromptsComponent, "common", "SawMotionWii.fng");
            Load(strip->mPlayerFlashComponent, "common", Strip::kFlashPackage);
        }
        PassScreens(*game, kGoToHospitalFolder, cMiniGameGoToHospital::kInstructionPackage);
        return game;
    }
    void TearDown() override {
        for (bool& human : manager.mData.mabIsPlayerHuman) {
            human = false;
        }
        MiniGameLaunchTest::TearDown();
    }
};

TEST_F(GoToHospitalGameTest, RecordedChasesFinishInOrderAndTheLastRunnerLosesAtOnce) {
    gSoundRecording.Reset();
    cMiniGameGoToHospital* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the strip names an object its package lacks";
    // The opening scene: the ambulance drives in at 5 an update, and on while the figure tumbles out.
    int falling = 0;
    // The cap is 200 frames, ten seconds at 20 updates a second, so a scene that never ends fails
    // the assertion below instead of hanging.
    for (int frame = 0; frame < 20 * 10 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_CountDown;
         ++frame) {
        Frame();
        falling += game->PerPlayer(0)->mAnimState == EAS_FallingOut ? 1 : 0;
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_CountDown);
    EXPECT_GE(falling, 40);  // two seconds at 20 updates a second
    EXPECT_LE(falling, 41);
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(game->PerPlayer(p)->mAnimState, EAS_ChasingAmbulance);
        // 40 falling updates put the ambulance at 200, and 41 at 205. The count comes from player
        // 0 alone, so this also proves that the four strips move in step.
        EXPECT_EQ(game->PerPlayer(p)->mAmbulance.mrX, 5.0f * static_cast<float>(falling));
    }
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::GoToHospital::g_BodyFallIntro), 1);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::GoToHospital::g_DoorOpen), 4);
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::Minigame::GoToHospital::g_AmbulanceSiren));

    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
    EXPECT_EQ(game->PerPlayer(0)->mAmbulance.mrX, 5.0f * static_cast<float>(falling)) << "held through the countdown";
    Frame();
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Minigame::GoToHospital::g_AmbulanceSiren));

    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 60);
    std::vector<int> expected;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const std::uint32_t recording = cMGComponentGoToHospitalInput::_gauPlaybackStreamIndexForPlayer[p];
        // The recording's index doubles as the expected place: a player on recording 2 must come
        // third. This relies on the recordings being numbered in finishing order.
        expected.push_back(static_cast<int>(recording));
        const Strip* strip = game->PerPlayer(p);
        EXPECT_TRUE(game->IsPlayerFinished(p));
        // The gentle shaker is still running when the other three are aboard.
        EXPECT_EQ(strip->mnWonPlayingLost, recording == 3 ? Strip::kLost : Strip::kWon);
        // No ambulance has passed the hospital, so a loss here comes from the other runners being
        // aboard.
        EXPECT_LT(strip->mAmbulance.mrX, 3150.0f);
        EXPECT_EQ(game->maResultPositionsForPlayer[p].x, 480.0f);
        // The rows are 162 apart: players 0 to 3 land at -247, -85, 77 and 239.
        EXPECT_EQ(game->maResultPositionsForPlayer[p].y, 77.0f + 162.0f * (static_cast<float>(p) - 2.0f));
    }
    EXPECT_EQ(Places(), expected);
}

TEST_F(GoToHospitalGameTest, RunnersWhoNeverShakeLoseAsTheAmbulancePassesTheHospital) {
    cMiniGameGoToHospital* game = Launch(2, 2);
    ASSERT_NE(game, nullptr);
    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 20);
    Strip* strip = game->PerPlayer(0);
    int updates = 0;
    float before = strip->mAmbulance.mrX;
    while (strip->mAnimState == EAS_ChasingAmbulance && updates < 20 * 60) {
        // Keeps the position from before each update, so that the update ending the chase is
        // pinned on both sides of 3150: at or below it before, beyond it after.
        before = strip->mAmbulance.mrX;
        Frame();
        ++updates;
    }
    EXPECT_EQ(strip->mAnimState, EAS_LostAmbulance);
    EXPECT_LE(before, 3150.0f);
    EXPECT_GT(strip->mAmbulance.mrX, 3150.0f);
    EXPECT_EQ(strip->mRunner.mrX, 0.0f);
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 5);
    // Lost in the same update: the higher index ranks first.
    EXPECT_EQ(Places(), (std::vector<int>{1, 0}));
}

TEST_F(GoToHospitalGameTest, LastRunnerRanksAheadOfEarlierLosersAndEqualCatchesGoByIndex) {
    cRenderFrameWork::GetMe()->SetDisplayAspect(4.0f / 3.0f);
    cMiniGameGoToHospital* game = Launch(4, 4);
    ASSERT_NE(game, nullptr);
    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 20);
    // Player 3's ambulance reaches the hospital; players 1 and 2 come aboard in the same update; player 0
    // is then the last runner.
    game->PerPlayer(3)->mAmbulance.mrX = 3200.0f;
    for (const std::uint32_t p : {1u, 2u}) {
        // A runner level with the ambulance leaves a gap of 0, inside the catching reach, so the
        // next update brings both aboard together.
        game->PerPlayer(p)->mRunner.mrX = game->PerPlayer(p)->mAmbulance.mrX;
    }
    std::uint32_t shown = 0;
    for (int frame = 0; frame < 20 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frame) {
        Frame();
        if (shown == 0 && game->IsPlayerFinished(3)) {
            shown = static_cast<std::uint32_t>(frame);
            // Player 0 must still be running when player 3 is seen finished, which proves that the
            // last runner's loss comes on a later frame.
            EXPECT_FALSE(game->IsPlayerFinished(0));
        }
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(game->PerPlayer(1)->mFinishTime.mTicks, game->PerPlayer(2)->mFinishTime.mTicks);
    EXPECT_EQ(game->PerPlayer(0)->mnWonPlayingLost, Strip::kLost);
    // Players 1 and 2 tie on time and the lower index goes first, the reverse of tied losers.
    // Player 0 lost after player 3, so takes third place and leaves player 3 last.
    EXPECT_EQ(Places(), (std::vector<int>{2, 0, 1, 3}));
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(game->maResultPositionsForPlayer[p].x, 330.0f);
    }
}

}  // namespace
