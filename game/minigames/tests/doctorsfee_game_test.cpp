// The doctor's game launched through the manager with the demo disc's packages and recordings: recorded
// computer players racing through their organ lists, humans fixing and missing with the X-ray pointer,
// and recordings whose organ lists cannot be played.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "game/minigames/doctorsfee/doctorsfee_sounds.h"
#include "game/minigames/doctorsfee/minigame_doctorsfee.h"
#include "game/minigames/tests/minigame_launch_fixture.h"
#include "input/input_manager.h"

namespace {

using namespace DoctorsFee;
namespace DoctorSfx = Sounds::SFX::Minigame::DoctorsFee;

// The packages and the recordings lie in different folders, the recordings one level further down.
constexpr const char* kDoctorsFeeFolder = "doctorsfee";
constexpr const char* kDoctorsFeeRecordings = "doctorsfee/common";

class DoctorsFeeGameTest : public MiniGameLaunchTest {
protected:
    void SetUp() override {
        MiniGameLaunchTest::SetUp();
        // The record of played sounds is shared between tests, and the counts below are exact, so
        // it has to start empty.
        gSoundRecording.Reset();
        manager.mbIsMinigameOnlyMode = true;
        // Wealth decides how many organs a player is given. With all four at average, a test
        // changes just the players it is about, and must do so before Launch.
        std::fill(std::begin(manager.maeMinigameModeWealth), std::end(manager.maeMinigameModeWealth),
                  eMiniGameWealth_Average);
        mSavedController = InputManager::GetControllerIndexFromPlayerIndex(0);
    }
    void TearDown() override {
        MiniGameLaunchTest::TearDown();
        manager.mbIsMinigameOnlyMode = false;
        std::fill(std::begin(manager.mData.mabIsPlayerHuman), std::end(manager.mData.mabIsPlayerHuman), false);
        // NoRemoteForPlayer0 changes a static mapping, so the saved controller is put back for the
        // tests that follow.
        InputManager::SetPlayerControllerIndex(0, mSavedController);
    }
    // A game of count players (humans as given) with its packages and recordings in, through to the
    // first frame of play; one recording's source may be edited first.
    cMiniGameDoctorsFee* Launch(const std::uint8_t count, const std::vector<bool>& humans = {},
                                const std::string& edited = "", const std::string& from = "",
                                const std::string& to = "") {
        manager.mData.mu8NumPlayers = count;
        for (std::uint32_t p = 0; p < 4; ++p) {
            // The list of humans may be shorter than four: players beyond its end are played by
            // the computer.
            manager.mData.mabIsPlayerHuman[p] = p < humans.size() && humans[p];
        }
        manager.LaunchMiniGame(eMiniGame_DoctorsFee);
        auto* game = dynamic_cast<cMiniGameDoctorsFee*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        // The failure is already noted. A null goes back because fatal assertions cannot be used
        // in a function with a result, so callers assert on it themselves.
        if (game == nullptr) {
            return nullptr;
        }
        // The screen's shape picks both the recordings' names and the game's own package, so the
        // two have to be chosen from the same value.
        const bool wide = cMiniGameDoctorsFee::IsWide();
        // Goes through all four streams whatever the player count, and for human players too.
        for (std::uint32_t p = 0; p < 4; ++p) {
            const std::string name = cMGComponentDoctorsFeeInput::StreamName(p, wide);
            // An edit applies to the recording whose name matches exactly. The name depends on the
            // screen's shape, so an edit for the wide one does nothing on a standard screen, and
            // the empty default matches none.
            if (name == edited) {
                LoadRecording(kDoctorsFeeRecordings, name, from, to);
            } else {
                LoadRecording(kDoctorsFeeRecordings, name);
            }
        }
        LoadOwn(*game, kDoctorsFeeFolder,
                wide ? cMiniGameDoctorsFee::kWidePackage : cMiniGameDoctorsFee::kStandardPackage);
        LoadFramework(*game, kDoctorsFeeFolder, cMiniGameDoctorsFee::kIntroPackage,
                      cMiniGameDoctorsFee::kEndStatesPackage);
        // Goes up to count and not to four, because each player in the game has three packages of
        // his own: pointer, flash and prompt.
        for (std::uint32_t p = 0; p < count; ++p) {
            cMGComponentDoctorsFeePerPlayer* player = game->maPlayers[p].mpPlayer;
            EXPECT_NE(player, nullptr);
            if (player == nullptr) {
                return nullptr;
            }
            Load(player->mPointer, kDoctorsFeeFolder, cMGComponentDoctorsFeePerPlayer::kPointerPackage);
            Load(player->mPlayerFlashComponent, kDoctorsFeeFolder, cMGComponentDoctorsFeePerPlayer::kFlashPackage);
            Load(player->mControlPromptsComponent, "common", "PressAWii.fng");
        }
        PassScreens(*game, kDoctorsFeeFolder, cMiniGameDoctorsFee::kInstructionPackage);
        RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
        Frame();  // the first frame of play assigns the organs
        return game;
    }
    void Step(const int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            manager.Render();
            Frame();
        }
    }
    // Player 0 as a human without a remote: the test moves his pointer and holds his buttons.
    static void NoRemoteForPlayer0() { InputManager::SetPlayerControllerIndex(0, -1); }
    static void PointAt(cMGComponentDoctorsFeeInput& pointer, const FEVector3& fe) {
        const FEVector3 origin = pointer.ConvertVirtualPosToFEngPos(cVector(0.0f, 0.0f, 0.0f, 0.0f));
        // The conversion is linear: from the corner's image, the scale of one virtual unit.
        const FEVector3 unit = pointer.ConvertVirtualPosToFEngPos(cVector(1.0f, 1.0f, 0.0f, 0.0f));
        // Undoes the conversion one axis at a time: the distance from the origin's image, divided
        // by the image of one unit. If 0 were shown at -640 and 1 at 640, an fe.x of -500 would
        // give 140 / 1280, about 0.11. The z of fe is not used.
        pointer.mVirtualPos =
            cVector((fe.x - origin.x) / (unit.x - origin.x), (fe.y - origin.y) / (unit.y - origin.y), 0.0f, 0.0f);
    }
    // A press or release in one frame; the button then stays as it is.
    void Press(cMGComponentDoctorsFeeInput& pointer, const std::uint32_t button, const bool down) {
        // Pressed marks a change and is worked out before the held state is overwritten. Pressing
        // a button that is already down therefore makes no new press.
        pointer.maButtonsPressed[button] = pointer.maButtonsDown[button] != down;
        pointer.maButtonsDown[button] = down;
        Step();
        // The mark must last one frame only, or the next Step would see the same press again. The
        // held state stays until the next call.
        pointer.maButtonsPressed[button] = false;
    }

    std::int32_t mSavedController = -1;
};

TEST_F(DoctorsFeeGameTest, RecordedPlayersFixTheirListsAndTheLastIsStopped) {
    // The richest player gets eight organs and the poor one five, against six for the average
    // players. The wealth has to be set before Launch, because the lists are drawn while the game
    // starts.
    manager.maeMinigameModeWealth[0] = eMiniGameWealth_Richest;
    manager.maeMinigameModeWealth[3] = eMiniGameWealth_Poor;
    cMiniGameDoctorsFee* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the game names an object its packages lack";
    EXPECT_EQ(game->maPlayers[0].muNumAssignedOrgans, 8u);
    EXPECT_EQ(game->maPlayers[3].muNumAssignedOrgans, 5u);
    // A computer player follows its recording's list, not the drawn one.
    EXPECT_EQ(game->maPlayers[0].mauAssignedOrgans[0], 7u);
    EXPECT_EQ(game->maPlayers[1].mauAssignedOrgans[0], 3u);
    // Player 3 has five organs, so his first five markers show and the rest stay hidden.
    for (std::uint32_t c = 0; c < kNumMarkers; ++c) {
        EXPECT_EQ((game->maPlayers[3].maOrganIcons[c].GetObject()->Flags & kFEngHiddenFlags) == 0, c < 5) << c;
    }
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 60);
    // The quickest recording has the richest player's eight organs to fix: it comes last, stopped
    // before its list is done, while the poorest's five make up for its slow hand.
    EXPECT_EQ(Places(), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_LT(game->maPlayers[0].muNumOrgansFixed, 8u);
    EXPECT_EQ(game->maPlayers[3].muNumOrgansFixed, 5u);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 3) << "three winners";
    // The three finishers account for 6 + 5 + 6 = 17 flashes, so the bound of 20 also needs at
    // least three from the stopped player 0.
    EXPECT_GE(gSoundRecording.CountPlayed(DoctorSfx::g_XRayFlash), 8 + 6 + 6);
    EXPECT_EQ(gSoundRecording.CountPlayed(DoctorSfx::g_WrongPlace), 0);
}

TEST_F(DoctorsFeeGameTest, WithThreePlayersTheThirdIsStoppedOnceTwoFinish) {
    cMiniGameDoctorsFee* game = Launch(3);
    ASSERT_NE(game, nullptr);
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 60);
    EXPECT_EQ(Places(), (std::vector<int>{0, 1, 2}));
    // All three have six organs here, so fewer than six shows that the third was cut short.
    EXPECT_LT(game->maPlayers[2].muNumOrgansFixed, 6u);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 2) << "the first two win";
    // The stopped player gets a finish time too. It may equal the second player's, since one frame
    // can do both, but it must not be earlier.
    EXPECT_GE(game->maPlayers[2].mpPlayer->mFinishTime.mTicks, game->maPlayers[1].mpPlayer->mFinishTime.mTicks);
}

// The last player left is stopped once the others are done, and a lone player has no others. The
// game is therefore over in the frame after Launch, with nothing fixed and no winner's sound.
TEST_F(DoctorsFeeGameTest, ASinglePlayerIsStoppedOnTheFirstFrameAndDoesNotWin) {
    cMiniGameDoctorsFee* game = Launch(1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->maPlayers[0].mpPlayer->muNumOrgansToFix, 0u);
    Frame();
    EXPECT_TRUE(game->mabPlayerIsFinished[0]);
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 0);
}

TEST_F(DoctorsFeeGameTest, BadRecordedListsFallBackToTheDrawnOnes) {
    // The replaced value is the first organ in player 1's list, which is 3 in the recording as it
    // stands. The second bad value is the largest that 32 bits hold.
    for (const char* bad : {"header u32 11", "header u32 4294967295"}) {
        SCOPED_TRACE(bad);
        // SetUp clears the recorder only once, and this loop launches the game twice.
        gSoundRecording.Reset();
        cMiniGameDoctorsFee* game = Launch(2, {}, "DoctorsFee_Player1_16_9", "header u32 3", bad);
        ASSERT_NE(game, nullptr);
        const cMiniGameDoctorsFee::PerPlayerInfo& info = game->maPlayers[1];
        // One bad entry drops the whole recorded list: every entry has to equal the drawn one, not
        // just the first.
        EXPECT_TRUE(std::equal(std::begin(info.mauAssignedOrgans), std::end(info.mauAssignedOrgans),
                               std::begin(info.mauGeneratedOrgans)));
        EXPECT_EQ(game->maPlayers[0].mauAssignedOrgans[0], 7u) << "the good recording still serves";
        EXPECT_NE(info.mpPlayer->mpOrganToFix, nullptr);
        // The game has to be left before the next pass can launch it again.
        manager.ExitMiniGame(false);
    }
}

TEST_F(DoctorsFeeGameTest, AFullSecondOnTheWrongPlaceCostsTheAttempt) {
    // Has to come before Launch, so that no remote is there to move the pointer or change the
    // buttons that the test sets.
    NoRemoteForPlayer0();
    cMiniGameDoctorsFee* game = Launch(2, {true, false});
    ASSERT_NE(game, nullptr);
    cMGComponentDoctorsFeePerPlayer& player = *game->maPlayers[0].mpPlayer;
    cMGComponentDoctorsFeeInput& pointer = player.mPointer;
    PointAt(pointer, FEVector3{-500.0f, 0.0f, 1.0f});  // beside the patient
    Step();
    Press(pointer, cMGComponentPointer::EPB_Accept, true);
    // A frame is 0.05 s. The press takes one frame and these are 23 more, 1.2 s in all: the full
    // second is over, but the half second of shaking that follows it is not.
    Step(23);
    EXPECT_EQ(gSoundRecording.CountPlayed(DoctorSfx::g_WrongPlace), 1);
    EXPECT_TRUE(pointer.mIsShaking);
    EXPECT_TRUE(pointer.mCross.IsAnimating());
    EXPECT_EQ(game->maPlayers[0].muNumOrgansFixed, 0u);
    // Held on, nothing more happens: the timer waits for a new press.
    Step(30);
    EXPECT_EQ(gSoundRecording.CountPlayed(DoctorSfx::g_WrongPlace), 1);
    EXPECT_FALSE(pointer.mIsShaking) << "half a second of shaking";
    EXPECT_FLOAT_EQ(pointer.mFixBtnInUseTime, 0.0f);
    // A release after 0.6 s leaves the reticule blank and the timer at 0.
    Press(pointer, cMGComponentPointer::EPB_Accept, false);
    Press(pointer, cMGComponentPointer::EPB_Accept, true);
    // With the frame of the press this makes 12 frames of 0.05 s, or 0.6 s, so the button is let
    // go before the second is full.
    Step(11);
    EXPECT_NEAR(pointer.mFixBtnInUseTime, 0.6f, 1e-4f);
    Press(pointer, cMGComponentPointer::EPB_Accept, false);
    Step();
    EXPECT_FLOAT_EQ(pointer.mFixBtnInUseTime, 0.0f);
    EXPECT_FALSE(pointer.mFixBtnInUse);
    // All four sections of the reticule must be hidden again, including those that 0.6 s had
    // already filled.
    for (std::uint32_t q = 0; q < 4; ++q) {
        EXPECT_EQ(pointer.mReticuleObjects.maFullSections[q].GetObject()->Flags & kFEngHiddenFlags, kFEngHiddenFlags);
    }
}

TEST_F(DoctorsFeeGameTest, EitherButtonFixesTheOrganAndEitherOfAPairCounts) {
    NoRemoteForPlayer0();
    cMiniGameDoctorsFee* game = Launch(2, {true, false});
    ASSERT_NE(game, nullptr);
    cMiniGameDoctorsFee::PerPlayerInfo& info = game->maPlayers[0];
    cMGComponentDoctorsFeeInput& pointer = info.mpPlayer->mPointer;
    // Each button fixes one organ from start to finish, so neither may depend on the other. Both
    // run in one game, so the second pass takes the next organ in the list.
    for (const std::uint32_t button : {cMGComponentPointer::EPB_Decline, cMGComponentPointer::EPB_Accept}) {
        const std::uint32_t fixed = info.muNumOrgansFixed;
        // The number of organs fixed is also the index of the next one to fix.
        const std::uint32_t target = info.mauAssignedOrgans[fixed];
        // The second of a pair: the player is sent to the right-hand kidney, eye or lung.
        FEVector3 at;
        // There is no break, so the last organ with this target wins. Where two organs share a
        // target that is the second one, and fixing it must count just as well.
        for (std::uint32_t i = 0; i < kNumOrgans; ++i) {
            if (kaOrgans[i].target == target) {
                at = game->maOrgans[i].GetPosition();
            }
        }
        PointAt(pointer, at);
        // The pointer has to be seen over the organ before the press, so the new position gets two
        // frames to take effect.
        Step(2);
        EXPECT_TRUE(pointer.mOverOrganToFix) << target;
        Press(pointer, button, true);
        // With the frame of the press this is 24 frames or 1.2 s, enough to complete the second of
        // holding that a fix needs.
        Step(23);
        EXPECT_EQ(info.muNumOrgansFixed, fixed + 1) << "button " << button << ", target " << target;
        // Released before the next pass, so that the other button is tried with this one up.
        Press(pointer, button, false);
    }
    // Two flashes for the human, and one for each organ the computer player has fixed meanwhile.
    // That number depends on its recording, so it is read from the game and not written here.
    EXPECT_EQ(gSoundRecording.CountPlayed(DoctorSfx::g_XRayFlash),
              2 + static_cast<int>(game->maPlayers[1].muNumOrgansFixed));
    EXPECT_EQ(info.maOrganIcons[info.muNumAssignedOrgans - 1].GetObject()->Flags & kFEngHiddenFlags, kFEngHiddenFlags)
        << "markers go from the last backwards";
}

}  // namespace
