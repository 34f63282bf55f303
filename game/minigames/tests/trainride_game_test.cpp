// The railway ride launched through the manager and driven to its results by recorded runs, and the
// pieces of a strip that the rules alone do not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/tests/minigame_launch_fixture.h"
#include "game/minigames/trainride/minigame_trainride.h"
#include "input/motion/motion.h"

namespace {

constexpr const char* kFolder = "trainride";

// Brings a ride to the point where its drivers can start. The tests then step it with RunUntil or
// Frame and read each driver's outcome from his strip.
class TrainRideGameTest : public MiniGameLaunchTest {
protected:
    // A ride of count computer drivers, loaded and past its screens.
    cMiniGameTrainRide* Launch(const std::uint8_t count) {
        manager.mData.mu8NumPlayers = count;
        manager.LaunchMiniGame(eMiniGame_TrainRide);
        auto* game = dynamic_cast<cMiniGameTrainRide*>(manager.CurrentGame());
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // noted here and null returned; each test then stops on its own ASSERT_NE.
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        // The recordings go in before the screens are passed, because a strip takes up its
        // recording when the ride starts.
        for (const char* name : cMGComponentTrainRidePerPlayer::kapacPlaybackStreamNames) {
            LoadRecording(kFolder, name);
        }
        LoadOwn(*game, kFolder, cMiniGameTrainRide::kPackage);
        LoadFramework(*game, kFolder, cMiniGameTrainRide::kIntroPackage, cMiniGameTrainRide::kEndStatesPackage);
        // Each strip needs three packages of its own: the strip itself, the control prompts and
        // the player flash. Loading them for one strip does nothing for the next.
        for (std::uint32_t p = 0; p < count; ++p) {
            cMGComponentTrainRidePerPlayer* strip = game->PerPlayer(p);
            EXPECT_NE(strip, nullptr);
            Load(*strip, kFolder, cMGComponentTrainRidePerPlayer::kPackage);
            Load(strip->mControlPromptsComponent, "common", "SawMotionWii.fng");
            Load(strip->mPlayerFlashComponent, "common", cMGComponentTrainRidePerPlayer::kFlashPackage);
        }
        PassScreens(*game, kFolder, cMiniGameTrainRide::kInstructionPackage);
        return game;
    }
};

TEST_F(TrainRideGameTest, RecordedDriversFinishInTheirRecordingsOrder) {
    cMiniGameTrainRide* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the strip names an object its package lacks";
    RunUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 60);
    // The recordings run from the fastest to the slowest, and the slowest is the one left delayed.
    std::vector<int> expected;
    for (std::uint32_t p = 0; p < 4; ++p) {
        // The stream index serves as the expected value three times below: it is the driver's
        // place, it decides won or lost, and it equals the wealth class held in the recording's
        // header. Index 3 therefore means last place, lost, and class 3.
        expected.push_back(static_cast<int>(cMGComponentTrainRidePerPlayer::mgauPlaybackStreamIndexForPlayer[p]));
        EXPECT_TRUE(game->IsPlayerFinished(p));
        const bool slowest = expected.back() == 3;
        EXPECT_EQ(game->PerPlayer(p)->WonPlayingLost(),
                  slowest ? cMGComponentTrainRidePerPlayer::kLost : cMGComponentTrainRidePerPlayer::kWon);
        EXPECT_EQ(game->PerPlayer(p)->meWealth, static_cast<eMiniGameWealth>(expected.back()))
            << "the recording's wealth serves";
        // The position follows the player's slot, not his place: x stays at 480 and y moves 162
        // per slot, giving -247, -85, 77 and 239 for players 0 to 3.
        const FEVector3 at = game->maResultPositionsForPlayer[p];
        EXPECT_EQ(at.x, 480.0f);
        EXPECT_EQ(at.y, 77.0f + 162.0f * (static_cast<float>(p) - 2.0f));
    }
    EXPECT_EQ(Places(), expected);
}

TEST_F(TrainRideGameTest, SecondOfTwoLosesTheTickAfterTheFirstsFourthStop) {
    cMiniGameTrainRide* game = Launch(2);
    ASSERT_NE(game, nullptr);
    RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
    cMGComponentTrainRidePerPlayer* first = game->PerPlayer(0);
    cMGComponentTrainRidePerPlayer* second = game->PerPlayer(1);
    // Whatever their recordings, the first is about to make his fourth stop and the second is far off.
    first->mTrain = TrainRide::cTrain{};
    // 22000 is the station of section 3, at 4000 + 3 * 6000. Both positions are set alike, so the
    // stop is judged exactly there.
    first->mTrain.mrWorldX = first->mTrain.mrPlayerX = 22000.0f;
    // Three sections passed and three stops made, the last at station 2, make station 3 a new one.
    // The next counted stop is then the fourth, which ends the ride.
    first->mTrain.mu16NumStationsPassed = 3;
    first->mTrain.mu8NumStationsStoppedAt = 3;
    first->mTrain.mu16LastStationStoppedAt = 2;
    first->mbTrackedVariablePlayback = true;
    // A default train stands at the start with no stops, so the second driver cannot finish by
    // himself during the two frames that follow.
    second->mTrain = TrainRide::cTrain{};
    cMGComponentTrainRidePerPlayer::mgauPlaybackStreamIndexForPlayer[0] = 0;
    // The recording is stopped before the braking flags are set, so that no frame of it can take
    // their place in the next update.
    gVariableTracker.StopPlaybackRecord(cMGComponentTrainRidePerPlayer::kapacStreamNames[0]);
    // The first train already has velocity 0, and a train held on the brake at rest reports a
    // stop. A single frame is therefore enough for the fourth stop to count.
    first->mbHasBraked = true;
    first->mbWasBrakingLastFrame = true;
    Frame();
    ASSERT_EQ(first->WonPlayingLost(), cMGComponentTrainRidePerPlayer::kWon);
    // The second strip learns of the win only in its next update, so within the winner's own frame
    // it is still playing.
    EXPECT_EQ(second->WonPlayingLost(), cMGComponentTrainRidePerPlayer::kPlaying);
    Frame();
    EXPECT_EQ(second->WonPlayingLost(), cMGComponentTrainRidePerPlayer::kLost);
    // The loser gets a finish time of his own, one update of 150 ticks after the winner's, which
    // also keeps the two times apart.
    EXPECT_EQ((second->FinishTime() - first->FinishTime()).mTicks, 150) << "one update later";
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(Places(), (std::vector<int>{0, 1}));
}

// The strip is built by hand here, without the manager, so that its wealth can be read straight
// after the start. The recording would normally replace the wealth given to Init; a number that is
// no class must leave Average in place.
TEST_F(TrainRideGameTest, RecordedWealthNamingNoClassIsNotUsed) {
    for (const char* bad : {"header i32 7", "header i32 -1"}) {
        SCOPED_TRACE(bad);
        // The tracker starts afresh on each pass, so the second bad header is not read through
        // streams or settings left by the first.
        gVariableTracker.Create();
        // The last two arguments swap the recording's wealth line for the bad one, leaving the
        // rest of the recording as it is.
        LoadRecording(kFolder, "TrainRide_Fast", "header i32 1", bad);
        cMGComponentTrainRidePerPlayer strip;
        // All four entries are false, which makes the strip a computer driver and so one that
        // plays a recording.
        bool humans[4] = {};
        cMiniGameTrainRide owner;
        owner.mpabIsPlayerHuman = humans;
        // The base pointer is shared by all components and must be set before the strip is
        // created. It is cleared at the end of the pass because owner is a local and is about to
        // go out of scope.
        cMiniGameComponent::_mpGameBase = &owner;
        strip.Create();
        Load(strip, kFolder, cMGComponentTrainRidePerPlayer::kPackage);
        Load(strip.mControlPromptsComponent, "common", "SawMotionWii.fng");
        Load(strip.mPlayerFlashComponent, "common", cMGComponentTrainRidePerPlayer::kFlashPackage);
        strip.Init(1, eMiniGameWealth_Average);
        // This has to be set before OnMinigameStart, which is where the strip opens its recording
        // and reads the header.
        cMGComponentTrainRidePerPlayer::mgauPlaybackStreamIndexForPlayer[1] = 1;  // "TrainRide_Fast"
        strip.OnMinigameStart();
        EXPECT_EQ(strip.meWealth, eMiniGameWealth_Average);
        strip.OnMinigameEnd();
        strip.Deinit();
        cMiniGameComponent::_mpGameBase = nullptr;
    }
}

TEST(TrainRideInput, DirectionIsTheNormalisedSumOfTheNewestTwentySamples) {
    cMGComponentTrainRideInput input;
    input.Create();
    Wii::Motion::Data& remote = Wii::gMotion.mData[2];
    // Entry 0 is the newest sample. The entries from count onwards get a strong pull of 5 the
    // opposite way along z, so reading even one sample too many would show in the result.
    const auto fill = [&](const cVector& sample, const int count) {
        for (int i = 0; i < Wii::kMotionHistory; ++i) {
            remote.remoteHistory[i] = i < count ? sample : cVector(0.0f, 0.0f, 5.0f);
        }
    };
    input.muInputIndex = 2;
    // Twenty samples of -0.1 add up to -2, which normalises to -1. A single older sample of 5
    // would turn the sum positive.
    fill(cVector(0.0f, 0.0f, -0.1f), 20);  // older samples lie beyond the twenty read
    input.PreUpdate(nullptr);
    EXPECT_NEAR(input.mvDirection.z, -1.0f, 1e-6f);
    // The sum is (0, 0.2, -0.2). Too short a sum gives a zero vector instead of being scaled up to
    // length 1, and the direction from the call before must not linger.
    fill(cVector(0.0f, 0.01f, -0.01f), 20);  // a sum of length 0.28: no direction
    input.PreUpdate(nullptr);
    EXPECT_EQ(input.mvDirection.y, 0.0f);
    EXPECT_EQ(input.mvDirection.z, 0.0f);
    // The sum is (6, 0, -8) with length 10, hence 0.6 and -0.8.
    fill(cVector(0.3f, 0.0f, -0.4f), 20);
    input.PreUpdate(nullptr);
    EXPECT_NEAR(input.mvDirection.x, 0.6f, 1e-6f);
    EXPECT_NEAR(input.mvDirection.z, -0.8f, 1e-6f);
    // The history still holds the strong samples of the last step, so a zero here shows that the
    // direction is cleared and not merely left alone.
    input.muInputIndex = -1;  // no controller: nothing read
    input.PreUpdate(nullptr);
    EXPECT_EQ(input.mvDirection.x, 0.0f);
    fill(cVector(0.0f, 0.0f, 0.0f), 0);
}

}  // namespace
