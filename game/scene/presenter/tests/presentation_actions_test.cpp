// The presentation actions on the presenter's board: the fly-by's wait for Start, the cut-scene before a
// screen, the end of the game with and without its lap of honour, the deal's camera sweep and the square
// markers.
#include "game/scene/actions/presentation_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "frontend/screens/hud/bankruptcy.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/presenter/tests/presenter_fixture.h"
#include "game/scene/tests/null_simulator.h"
#include "input/input_manager.h"

namespace {

// Runs presentation actions through the action manager and checks the states they pass through and
// what they leave behind. BoardStep moves the clocks on, then the camera, the presenter and the
// current action, so an action sees the presenter as this step left him. What comes from outside
// is supplied by the test: menu input, the streaming of a line, and the wipe's full cover. The
// actions, manager, board and controller tables are globals, which is why TearDown clears them.
// The simulator here only records the value with which the deal reports its end.
class DealLog final : public scene_test::NullSimulator {
public:
    void DealCountersFinished(std::int32_t value) override { mFinished.push_back(value); }
    std::vector<std::int32_t> mFinished;
};

class PresentationTest : public PresenterFixture {
protected:
    void SetUp() override {
        PresenterFixture::SetUp();
        gSoundRecording.Reset();
        At(0.0f);
    }
    void TearDown() override {
        // The running action is cancelled first, while the board and entities it works on still
        // exist.
        gVNActionManager.CancelCurrentAction();
        // The wipe tests leave this pointing at their action, which would carry over into the next
        // test.
        cFeTransition::mspTranisitionCallback = nullptr;
        for (std::int32_t p = 0; p < 4; ++p) {
            InputManager::SetPlayerControllerIndex(p, -1);
            InputManager::GetControllerMenuInput(static_cast<std::uint8_t>(p)) = sLocalMenuInput{};
        }
        Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent = false;
        // The deal test's simulator is local to its body, so the board must not keep the pointer
        // for later tests.
        gVnGameSceneBoard.SetSimulator(nullptr);
        PresenterFixture::TearDown();
    }
    // The game clock and the frame clock the fade reads, both at seconds.
    void At(float seconds) {
        mNow = seconds;
        Seconds(seconds);
        // Copied after Seconds has set the game clock; the other way round the fade would lag a
        // step behind.
        KRELL::Clocks::m_Clocks[0] = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    }
    // One board step a thirtieth of a second on: the camera, the presenter, then the actions.
    void BoardStep() {
        // Time moves first, so the camera, presenter and actions all work with the same moment.
        At(mNow + 1.0f / 30.0f);
        Step();
        gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }
    // Steps until the action has ended or the time is up; the seconds it took.
    float RunUntilEnded(const cVNAction& action, float limit) {
        const float start = mNow;
        // The limit only stops an endless loop. A caller that needs to know whether the action
        // really ended must check IsActive, or see that the returned time is below the limit.
        while (action.IsActive() && mNow - start < limit) {
            BoardStep();
        }
        return mNow - start;
    }
    // Gives the speech events in the order they were played; for these, category holds the line's
    // name.
    [[nodiscard]] std::vector<std::string> SpeechLines() const {
        std::vector<std::string> lines;
        for (const auto& e : gSoundRecording.Events()) {
            if (e.kind == SoundRecording::Kind::Speech) {
                lines.push_back(e.category);
            }
        }
        return lines;
    }

    float mNow = 0.0f;
};

TEST_F(PresentationTest, TheFlyByHeedsOnlyStartAndEndsHalfASecondAfterItsFade) {
    gVantor.m_State = Vantor::GAME_INTRO;
    InputManager::SetPlayerControllerIndex(2, 1);  // the first seat with a controller
    ASSERT_TRUE(gVNActionManager.SetAction(&gFlyByAction));
    // Menu input is looked up by controller, here 1, not by the seat, 2, that it is assigned to.
    sLocalMenuInput& menu = InputManager::GetControllerMenuInput(1);
    menu.SelectState = true;
    menu.BackState = true;
    // Thirty steps make one second, with both other buttons held, before Start is tried.
    for (int i = 0; i < 30; ++i) {
        BoardStep();
    }
    EXPECT_FALSE(gFlyByAction.mAPressed);
    menu.StartState = true;
    BoardStep();
    ASSERT_TRUE(gFlyByAction.mAPressed);
    const float pressed = mNow;
    for (int step = 1; gFlyByAction.IsActive() && step < 150; ++step) {
        BoardStep();
        // Step 14 is 14/30, about 0.47 s after the press, still inside the 500 ms fade.
        if (step < 15) {
            EXPECT_NE(gFlyByAction.mState, cFlyByAction::FINISH) << "the fade to black takes 500 ms: " << step;
        }
    }
    EXPECT_FALSE(gFlyByAction.IsActive());
    // Half a second of fade plus half a second after it; 0.07 allows about two steps of rounding.
    EXPECT_NEAR(mNow - pressed, 1.0f, 0.07f);
    EXPECT_TRUE(gFlyByAction.mOrbitCam.mStop);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
}

// The cut-scene's animation waits for its line to have streamed; the action ends once the wipe covers the
// screen.
TEST_F(PresentationTest, ACutSceneWaitsForItsLineAndNoLineComesBackWithinSixTransitions) {
    StandOn(5);
    std::vector<std::int32_t> picks;
    // Fourteen runs give eight overlapping windows of seven picks for the check at the end.
    for (int run = 0; run < 14; ++run) {
        // Pauses the scene manager for this event; the action's end has to lift the pause, which
        // is checked below.
        Vant::cVNGameSceneManager::m_Manager.WaitForEvent(Vant::eVNE_StartTrading);
        gTransitionCutsceneAction.mEvent = Vant::eVNE_StartTrading;
        ASSERT_TRUE(gVNActionManager.SetAction(&gTransitionCutsceneAction));
        BoardStep();
        ASSERT_EQ(gTransitionCutsceneAction.mSpeechState, cTransitionCutsceneAction::SPEECH_WAIT);
        // The pick counts from state 31, so a pick of 2 names the clip of state 33.
        const std::string cutscene =
            Vant::cVNGameSceneMrVant::AnimName(static_cast<Vant::EMrVantState>(31 + gTransitionCutsceneAction.mPick));
        BoardStep();
        EXPECT_EQ(std::count(mAnimation.mStarted.begin(), mAnimation.mStarted.end(), cutscene), 0)
            << "no animation before the stream";
        mAnimation.mStarted.clear();
        gAudioInterface.Update();  // the line streams
        BoardStep();
        EXPECT_EQ(gTransitionCutsceneAction.mSpeechState, cTransitionCutsceneAction::SPEECH_PLAYED);
        EXPECT_EQ(std::count(mAnimation.mStarted.begin(), mAnimation.mStarted.end(), cutscene), 1);
        for (int i = 0; i < 10; ++i) {
            BoardStep();
        }
        // No front end shows the wipe here: the screen counts as covered as soon as it is asked for.
        EXPECT_EQ(cFeTransition::mspTranisitionCallback, &gTransitionCutsceneAction);
        EXPECT_FALSE(gTransitionCutsceneAction.IsActive());
        EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);
        picks.push_back(gTransitionCutsceneAction.mPick);
        // Picks may return after six others, so clips of earlier runs must not be counted for a
        // later one.
        mAnimation.mStarted.clear();
    }
    for (std::size_t i = 0; i + 7 <= picks.size(); ++i) {
        std::vector<std::int32_t> window(picks.begin() + static_cast<std::ptrdiff_t>(i),
                                         picks.begin() + static_cast<std::ptrdiff_t>(i + 7));
        // Sorting puts equal picks side by side, so finding no equal neighbours means that all
        // seven differ.
        std::sort(window.begin(), window.end());
        EXPECT_EQ(std::adjacent_find(window.begin(), window.end()), window.end()) << "window at " << i;
    }
    EXPECT_EQ(SpeechLines().size(), picks.size());
}

// In quick play the leaderboard's wipe calls back; the action waits for it.
TEST_F(PresentationTest, AComputerWinnerGoesFromTheWipeStraightToTheJoyAnimation) {
    // Away from the start square, so that tile 0 below shows the action has moved him.
    StandOn(12);
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    // Holds the action in its first wait until the flag drops, as if the bankruptcy screen were
    // still up.
    cFeBankruptcy::ms_bScreenStarted = true;
    ASSERT_TRUE(gVNActionManager.SetAction(Vant::gScenePresentationActions.endGame(false)));
    BoardStep();
    EXPECT_EQ(gEndGameAction.mState, cEndGameAction::ENDGAME_WAIT_FOR_BANKRUPTCY);
    cFeBankruptcy::ms_bScreenStarted = false;
    BoardStep();
    EXPECT_EQ(gEndGameAction.mState, cEndGameAction::ENDGAME_WIPE_TO_START);
    EXPECT_EQ(mPresenter.GetCurrentTile(), 0);
    ASSERT_EQ(cFeTransition::mspTranisitionCallback, &gEndGameAction);
    // A full second passes without the callback, which shows that no timer ends this wait.
    for (int i = 0; i < 30; ++i) {
        BoardStep();
    }
    EXPECT_EQ(gEndGameAction.mState, cEndGameAction::ENDGAME_WIPE_TO_START);
    cFeTransition::mspTranisitionCallback->OnFullCover();
    BoardStep();
    EXPECT_EQ(gEndGameAction.mState, cEndGameAction::ENDGAME_JOY_START);
    RunUntilEnded(gEndGameAction, 5.0f);
    // TearDown does not reset the game type, so it is put back here.
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
    EXPECT_FALSE(gEndGameAction.IsActive());
    EXPECT_EQ(SpeechLines(), std::vector<std::string>{"EndGame-0073"});
    EXPECT_EQ(gVantor.m_State, Vantor::GAME_OVER);
}

// A human winner's lap of honour: the presenter runs the board from the start square, one line plays
// once, when the target first passes square 20, and the joy animation follows the lap.
TEST_F(PresentationTest, TheLapOfHonourPlaysItsLineOncePastSquareTwenty) {
    StandOn(12);
    mAnimation.mLengths["cutscene_S6_0424A_MRV_ALL"] = 5;
    ASSERT_TRUE(gVNActionManager.SetAction(Vant::gScenePresentationActions.endGame(true)));
    BoardStep();
    // The test reports the cover itself; the two steps after it bring the action to the wait for
    // its opening line.
    cFeTransition::mspTranisitionCallback->OnFullCover();
    BoardStep();
    BoardStep();
    ASSERT_EQ(gEndGameAction.mState, cEndGameAction::ENDGAME_SPEECH_WAIT);
    gAudioInterface.Update();
    float targetAtLine = -1.0f;
    // The comparison relies on the order of the enumerators: the states up to the fly-by must come
    // before the joy animation. 3000 steps allow 100 seconds.
    for (int i = 0; i < 3000 && gEndGameAction.mState <= cEndGameAction::ENDGAME_FLYBY; ++i) {
        BoardStep();
        const auto lines = SpeechLines();
        const auto lap = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("EndGame-04", 0) == 0; });
        ASSERT_LE(lap, 1);
        // Keeps the target from the step on which the line first appears; -1 means not yet heard.
        if (lap == 1 && targetAtLine < 0.0f) {
            targetAtLine = gEndGameAction.mTargetTile;
        }
    }
    EXPECT_GT(targetAtLine, 20.0f);
    // The line must come within 0.3 of a square past 20, not merely at some later point of the
    // lap.
    EXPECT_LT(targetAtLine, 20.3f);
    EXPECT_EQ(gEndGameAction.mState, cEndGameAction::ENDGAME_JOY_START);
    // While this flag is set he runs on past his stopping distance, so the action must clear it
    // for later moves.
    EXPECT_FALSE(mPresenter.mLapOfHonour);
    const auto lines = SpeechLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Transitions-0424");
}

TEST_F(PresentationTest, TheDealSweepsFortyCamerasInElevenSecondsAndEndsASecondLater) {
    DealLog simulator;
    gVnGameSceneBoard.SetSimulator(&simulator);
    ASSERT_TRUE(gVNActionManager.SetAction(Vant::gScenePresentationActions.dealCounters()));
    // Checked before a step is run, so it is setting the action that puts the dice in this state.
    EXPECT_TRUE(
        cVNBoardDie::AreAllStatesSet(&gVnGameSceneBoard.GetDie(0), cVNBoardDie::DIESTATE_AT_CORNER_DEALING_TOKENS, 4));
    while (gDealCountersAction.mState == cDealCountersAction::STARTING && mNow < 2.0f) {
        BoardStep();
    }
    ASSERT_EQ(gDealCountersAction.mState, cDealCountersAction::CAMERA_PAN);
    EXPECT_EQ(gDealCountersAction.mCameraPath.mPositions.GetNumNodes(), 40);
    const float sweep = mNow;
    const float took = RunUntilEnded(gDealCountersAction, 20.0f);
    // Eleven seconds of sweep and one more to the end; the limit of 20 lies well above, so a stuck
    // action fails here.
    EXPECT_NEAR(took, 12.0f, 0.1f);
    EXPECT_LT(mNow - sweep, 12.1f);
    // A single entry of -1 proves that the end was reported exactly once.
    EXPECT_EQ(simulator.mFinished, std::vector<std::int32_t>{-1});
}

TEST_F(PresentationTest, TheSquareMarkersEndTheirEventsOnTheNextStep) {
    for (const auto event : {Vant::eVNE_BeginTileProcessing, Vant::eVNE_EndTileProcessing}) {
        Vant::cVNGameSceneManager::m_Manager.WaitForEvent(event);
        cVNAction* const marker = Vant::gScenePresentationActions.tileProcessed(event);
        ASSERT_TRUE(gVNActionManager.SetAction(marker));
        // Setting the marker does not release the event by itself; the pause must hold until the
        // action manager's next update.
        EXPECT_TRUE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);
        BoardStep();
        EXPECT_FALSE(marker->IsActive());
        EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);
    }
}

}  // namespace
