/*
 * Checks where the move component gets its delta: from a recorded stream for a computer player,
 * from the remote for a human. Each test turns a short text recording into file bytes, hands them
 * to the global variable tracker, and then takes the component through Create, Init, start, update
 * and Deinit. On each update the tracker writes a recorded frame first and PreUpdate runs after
 * it, so PreUpdate decides whether that value stays. The tracker, the game base pointer and the
 * motion history are globals, which the fixture sets up and puts back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/services/asset_handler.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/common/input_move.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/input_manager.h"
#include "input/motion/motion.h"
#include "tools/formats/vts_writer.h"

namespace {

// Stands in as the game the component belongs to. Update is empty because the tests call the
// component themselves.
class MoveGame final : public cMiniGameBase {
public:
    void Update(const cTime*) override {}
};

class InputMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        gVariableTracker.Create();
        mGame.mpabIsPlayerHuman = mHumans;
        cMiniGameComponent::_mpGameBase = &mGame;
        mSavedMotion = Wii::gMotion.mData[0].remoteHistory[0];
    }
    void TearDown() override {
        Wii::gMotion.mData[0].remoteHistory[0] = mSavedMotion;
        cMiniGameComponent::_mpGameBase = nullptr;
        gVariableTracker.Create();
    }
    // The file name carries the stream's name, so it must match the name later given to Init. The
    // bytes are kept in a member so that they outlive this call.
    void LoadRecording(const char* name, const char* source) {
        Tools::VtsRecording recording;
        std::string error;
        ASSERT_TRUE(Tools::ParseVtsSource(source, recording, error)) << error;
        ASSERT_TRUE(Tools::BuildVts(recording, mFile, error)) << error;
        cVoskFileIdentifier id;
        const std::string file = std::string("Data\\MiniGames\\") + name + ".vts";
        id.SetFileName(file.c_str(), "VTS");
        ASSERT_TRUE(gVariableTracker.Assets().Init(mFile.data(), static_cast<std::uint32_t>(mFile.size()), &id));
    }

    MoveGame mGame;
    // Player 0 is human and the rest are computers, so the index given to Init selects the source
    // being tested.
    bool mHumans[4] = {true, false, false, false};
    std::vector<std::uint8_t> mFile;
    cVector mSavedMotion{0.0f, 0.0f, 0.0f};
};

TEST_F(InputMoveTest, ComputerPlaysItsStreamBack) {
    LoadRecording("Move_Player1", "frames 2\ncolumn f32 4\n1 2 3 0\n4 5 6 0\n");
    cMGComponentInputMove move;
    move.Create();
    move.Init(1, "Move_Player1");
    EXPECT_TRUE(move.mbTrackedVariablePlayback);
    move.OnMinigameStart();
    const cVariableTrackerStream* stream = gVariableTracker.FindStream("Move_Player1");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Status(), eVariableTrackerStreamStatus_Playback);
    gVariableTracker.UpdatePlaybackVariables();
    move.PreUpdate(nullptr);  // leaves the recorded value
    EXPECT_FLOAT_EQ(move.mvDelta.x, 1.0f);
    EXPECT_FLOAT_EQ(move.mvDelta.z, 3.0f);
    // Each call moves on one frame, from 1 2 3 to 4 5 6, so y becomes 5.
    gVariableTracker.UpdatePlaybackVariables();
    EXPECT_FLOAT_EQ(move.mvDelta.y, 5.0f);
    // Ending the game only makes the stream inactive; it can still be found until Deinit removes
    // it.
    move.OnMinigameEnd();
    EXPECT_EQ(stream->Status(), eVariableTrackerStreamStatus_Inactive);
    move.Deinit();
    EXPECT_EQ(gVariableTracker.FindStream("Move_Player1"), nullptr);
}

TEST_F(InputMoveTest, HumanReadsTheRemoteAndItsStreamNeverPlays) {
    LoadRecording("Move_Player0", "frames 1\ncolumn f32 4\n9 9 9 0\n");
    // The test writes to the motion data of remote 0, so player 0 has to be mapped to that
    // controller.
    ASSERT_EQ(InputManager::GetControllerIndexFromPlayerIndex(0), 0);
    cMGComponentInputMove move;
    move.Create();
    move.Init(0, "Move_Player0");
    EXPECT_FALSE(move.mbTrackedVariablePlayback);
    move.OnMinigameStart();
    const cVariableTrackerStream* stream = gVariableTracker.FindStream("Move_Player0");
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->PlaybackNextRun());
    EXPECT_NE(stream->Status(), eVariableTrackerStreamStatus_Playback);
    Wii::gMotion.mData[0].remoteHistory[0] = cVector(0.5f, -1.0f, 2.0f, 0.0f);
    // Run before PreUpdate as in the playback test, so a stream that did play would have its
    // chance to write the recorded nines.
    gVariableTracker.UpdatePlaybackVariables();
    move.PreUpdate(nullptr);
    EXPECT_FLOAT_EQ(move.mvDelta.x, 0.5f);  // x, then the remote's z and y
    EXPECT_FLOAT_EQ(move.mvDelta.y, 2.0f);
    EXPECT_FLOAT_EQ(move.mvDelta.z, -1.0f);
    move.Deinit();
}

}  // namespace
