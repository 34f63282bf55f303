/*
 * Runs the tile, player and forced die selection actions through the action manager, the way a
 * game frame would: an action is filled in, handed to SetAction, then advanced by steps that each
 * set the clock, update and render. Input is scripted for one player, and the accounts and trading
 * screens are imitated by setting their static data. The actions, the manager and these screen
 * flags are global, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/core/service.h"
#include "framework/services/input_services.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/first_trading.h"
#include "game/rules/services/accounts_records.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/tile_selection_action.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/dice/die.h"
#include "game/scene/selection/selection_actions.h"
#include "game/scene/selection/tests/board_fixture.h"
#include "game/scene/selection/tests/fake_die_entity.h"

namespace selection_test {
namespace {

// Player 1's buttons, on controller 1.
class ScriptedInput final : public iInputServices {
public:
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    // Only player 1 has a controller here; the others get -1, and a different controller index
    // gets a null input below.
    [[nodiscard]] int GetControllerIndexFromPlayerIndex(int player) const override {
        return player == kPlayer ? kPlayer : -1;
    }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}
    [[nodiscard]] const sLocalGameInput* GetControllerGameInput(int controller) const override {
        return controller == kPlayer ? &mInput : nullptr;
    }
    sLocalGameInput mInput;
};

class SelectionActionTest : public BoardSelectionTest {
protected:
    void SetUp() override {
        BoardSelectionTest::SetUp();
        // The overhead shot plays on the world's camera each frame, which these steps do not run: the picks
        // start from the board as it is.
        mOverheadHooks = gBoardCameraHooks;
        gBoardCameraHooks.toOverhead = nullptr;
        // The times passed to Step are absolute seconds counted from this zero, not intervals.
        SetClock(0.0f);
        gVNActionManager.CancelCurrentAction();
        mPlayerState = mBoard->state.GetPlayer(kPlayer);
        mPlayerState->Init(u"Bea", 1, kPlayer);
    }
    void TearDown() override {
        // The current action is cancelled first, while the board and the player it points to still
        // exist; the base class takes the board down last.
        gVNActionManager.CancelCurrentAction();
        gTileSelectionAction.Deinit();
        cFeAccounts2::msExitPending = false;
        cFeAccounts2::msExternalExit = false;
        cFeTrading::smTradingData = cTradingData{};
        gBoardCameraHooks = mOverheadHooks;
        BoardSelectionTest::TearDown();
    }
    // One simulation step and one render pass at the time, with a button pressed in that step or none.
    void Step(float seconds, cVNAction::Input pressed = cVNAction::None) {
        // Clearing the input first makes a button last for one step only, so a press never turns
        // into a hold.
        mInput.mInput = sLocalGameInput{};
        if (pressed == cVNAction::Accept) {
            mInput.mInput.Accept = mInput.mInput.AcceptPressed = true;
        } else if (pressed == cVNAction::Zoom) {
            mInput.mInput.Zoom = mInput.mInput.ZoomPressed = true;
        }
        SetClock(seconds);
        // Update runs before Render, so a square the pointer reaches during this Render can be
        // picked by the next Step at the earliest. The tests therefore leave a Step between
        // pointing and Accept.
        gVNActionManager.Update(Now());
        gVNActionManager.Render(mScene, Now());
    }
    void StartTilePick(std::vector<std::int32_t> squares, bool multi) {
        mChoice.clear();
        for (const std::int32_t s : squares) {
            mChoice.push_back(mBoard->state.GetTile(s));
        }
        cTileSelectionAction& action = gTileSelectionAction;
        action.pPlayerState = mPlayerState;
        action.mpGameState = &mBoard->state;
        action.mPropertiesInfo.m_NumProperties = static_cast<std::int32_t>(mChoice.size());
        // The action is given a pointer into mChoice, so the vector is a fixture member and must
        // not change while the pick runs.
        action.mPropertiesInfo.m_ppProperties = mChoice.data();
        action.mbMultiSelect = multi;
        action.mbAccountsMode = false;
        action.mbCanExit = false;
        ASSERT_TRUE(gVNActionManager.SetAction(&action));
    }

    ScriptedInput mInput;
    // Declared after mInput, so the registration is gone before the object it refers to is
    // destroyed.
    ScopedService<iInputServices> mInstalled{&mInput};
    Vant::cVNPlayerState* mPlayerState = nullptr;
    std::vector<cVNTile*> mChoice;
    sBoardCameraHooks mOverheadHooks;
};

TEST_F(SelectionActionTest, ASingleSquarePickEndsWithTheSquareAfterTheFadeAndTheCamera) {
    StartTilePick({1, 3}, false);
    PointAtSquare(3);
    // An Accept during the camera's move must be ignored, even though the pointer is already on an
    // offered square.
    Step(0.5f, cVNAction::Accept);  // still panning up
    EXPECT_EQ(gTileSelectionAction.mResult, -1);
    Step(1.0f);  // the pick starts
    EXPECT_EQ(gTileSelectionAction.mTileSelection.GetState(), cVNGameSceneTileSelection::SELECTING);
    EXPECT_TRUE(cVNGameSceneCornerSelection::mbActiveSelection);
    Step(1.1f);  // the pointer finds square 3
    Step(1.2f, cVNAction::Accept);
    EXPECT_EQ(gTileSelectionAction.mResult, 3);
    EXPECT_EQ(gTileSelectionAction.mState, cTileSelectionAction::FADING_OUT);
    // The Accept came at 1.2, so 0.7 seconds later the fade is still running. The step at 2.1, 0.9
    // seconds after it, is past the fade, and one more step ends the action.
    Step(1.9f);
    EXPECT_TRUE(gTileSelectionAction.IsActive());
    Step(2.1f);  // faded: the camera returns
    Step(2.2f);
    EXPECT_FALSE(gTileSelectionAction.IsActive());
    EXPECT_EQ(gTileSelectionAction.mResult, 3);
    EXPECT_FALSE(mInterface->GetPointerEnabled(kPlayer));
}

TEST_F(SelectionActionTest, TheAccountsScreensExitEndsAPickWithMinusTwo) {
    StartTilePick({1, 3}, false);
    gTileSelectionAction.mbCanExit = true;
    Step(1.0f);
    cFeAccounts2::msExitPending = true;
    Step(1.1f);
    // The exit is acknowledged and the result set in the same step, but the action still has to
    // fade out, so the loop below gives it nearly two more seconds.
    EXPECT_TRUE(cFeAccounts2::msExternalExit);
    EXPECT_EQ(gTileSelectionAction.mResult, cTileSelectionAction::kExited);
    for (float t = 1.2f; t < 3.0f; t += 0.1f) {
        Step(t);
    }
    EXPECT_FALSE(gTileSelectionAction.IsActive());
    EXPECT_EQ(gTileSelectionAction.mResult, cTileSelectionAction::kExited);
}

// The client starts the accounts pick in the update that only queues the accounts screen: the pick is in
// accounts mode from its start, and the screen's exit ends it.
TEST_F(SelectionActionTest, AnAccountsPickStartedBeforeTheScreenIsUpEndsOnTheScreensExit) {
    // The case depends on no accounts screen existing yet, so a screen left over would make the
    // test meaningless and it stops here.
    ASSERT_EQ(cFeAccounts2::smpThis, nullptr);
    cVNTile* squares[] = {mBoard->state.GetTile(1), mBoard->state.GetTile(3)};
    gVnGameSceneBoard.StartAccountsTileSelection(mPlayerState, 0, 2, squares, true);
    ASSERT_TRUE(gTileSelectionAction.IsActive());
    EXPECT_TRUE(gTileSelectionAction.mbAccountsMode);
    EXPECT_TRUE(gTileSelectionAction.mbCanExit);
    EXPECT_FALSE(gTileSelectionAction.mbMultiSelect);
    Step(1.0f);
    cFeAccounts2::msExitPending = true;
    for (float t = 1.1f; t < 3.0f; t += 0.1f) {
        Step(t);
    }
    EXPECT_TRUE(cFeAccounts2::msExternalExit);
    EXPECT_FALSE(gTileSelectionAction.IsActive());
    // Here the result is taken from the board, which started the pick, rather than from the action
    // itself.
    EXPECT_EQ(gVnGameSceneBoard.TakeTileSelectionResult(), cTileSelectionAction::kExited);
}

TEST_F(SelectionActionTest, AMultiplePickNeverEndsByItselfAndCloseGivesMinusTwo) {
    StartTilePick({1, 3}, true);
    // No Step has run yet: unlike the single pick, this one does not wait for the camera.
    EXPECT_EQ(gTileSelectionAction.mTileSelection.GetState(), cVNGameSceneTileSelection::SELECTING);  // at once
    PointAtSquare(1);
    Step(0.1f);
    Step(0.2f, cVNAction::Accept);
    EXPECT_EQ(gTileSelectionAction.mResult, 1);
    // The steps go on to 4.8 seconds, far longer than a single pick needs to fade and end after
    // its Accept.
    for (float t = 0.3f; t < 5.0f; t += 0.5f) {
        Step(t);
    }
    EXPECT_TRUE(gTileSelectionAction.IsActive());
    gTileSelectionAction.Close();
    // Close takes effect in the next step, and the exit code then replaces the 1 picked earlier.
    Step(5.0f);
    EXPECT_FALSE(gTileSelectionAction.IsActive());
    EXPECT_EQ(gTileSelectionAction.mResult, cTileSelectionAction::kExited);
}

TEST_F(SelectionActionTest, ZoomNeverPicksButAcceptZoomedInZoomsOutAndPicksInOneStep) {
    StartTilePick({1, 3}, false);
    PointAtSquare(3);
    Step(1.0f);
    Step(1.1f);
    Step(1.2f, cVNAction::Zoom);
    // Square 3 is under the pointer, yet Zoom only raises the level and leaves the result at -1.
    EXPECT_EQ(gTileSelectionAction.mTileSelection.GetZoom().zoomLevel, 1);
    EXPECT_EQ(gTileSelectionAction.mResult, -1);
    Step(1.6f);  // the zoom has arrived
    Step(1.7f, cVNAction::Accept);
    // One Accept does two things here: the level goes back to 0 and the square is picked, with no
    // second press.
    EXPECT_EQ(gTileSelectionAction.mTileSelection.GetZoom().zoomLevel, 0);
    EXPECT_EQ(gTileSelectionAction.mResult, 3);
    EXPECT_EQ(gTileSelectionAction.mState, cTileSelectionAction::FADING_OUT);
}

TEST_F(SelectionActionTest, APlayerPickEndsInTheStepTheTradingScreenChooses) {
    // -1 stands for no choice yet, so the action keeps running through the next two steps.
    cFeTrading::smTradingData.mToPlayerID = -1;
    gPlayerSelectionAction.pPlayerState = mPlayerState;
    ASSERT_TRUE(gVNActionManager.SetAction(&gPlayerSelectionAction));
    Step(1.0f);
    Step(1.1f);
    EXPECT_TRUE(gPlayerSelectionAction.IsActive());
    // Stands in for the trading screen's choice; the action reads it in its next update and ends
    // there, without a fade.
    cFeTrading::smTradingData.mToPlayerID = 2;
    Step(1.2f);
    EXPECT_FALSE(gPlayerSelectionAction.IsActive());
    EXPECT_EQ(gPlayerSelectionAction.mResult, 2);

    // The earlier choice of 2 has to be cleared, since the action would otherwise find a choice
    // already made. Closed without one, it ends with -1 in place of its old result.
    cFeTrading::smTradingData.mToPlayerID = -1;
    ASSERT_TRUE(gVNActionManager.SetAction(&gPlayerSelectionAction));
    gPlayerSelectionAction.Close();
    Step(1.3f);
    EXPECT_FALSE(gPlayerSelectionAction.IsActive());
    EXPECT_EQ(gPlayerSelectionAction.mResult, -1);
}

TEST_F(SelectionActionTest, AComputersDieFliesAndTheActionEndsWhenItReachesTheCorner) {
    FakeDieEntity one(cVector(0.0f, 0.0f, 10.0f), true, true);
    FakeDieEntity two(cVector(2.0f, 0.0f, 10.0f), false, true);
    cVNBoardDie& first = gVnGameSceneBoard.GetDie(0);
    cVNBoardDie& second = gVnGameSceneBoard.GetDie(1);
    first.m_pEntity = &one;
    second.m_pEntity = &two;
    first.m_State = second.m_State = cVNBoardDie::DIESTATE_SELECTION;
    first.m_Result = 1;  // what the zoom read off their faces
    second.m_Result = 2;

    gForcedDieSelection.pPlayerState = mPlayerState;
    // For this action mResult is an input: SetAction looks for the die showing that value and
    // sends it flying at once, before any Step.
    gForcedDieSelection.mResult = 2;
    ASSERT_TRUE(gVNActionManager.SetAction(&gForcedDieSelection));
    EXPECT_EQ(gForcedDieSelection.mpSelectedDie, &second);
    EXPECT_EQ(second.m_State, cVNBoardDie::DIESTATE_FLYING_TO_SIDE);
    Step(0.1f);
    EXPECT_TRUE(gForcedDieSelection.IsActive());
    // These steps do not carry the die along its path, so its arrival is set by hand; the action
    // only watches the state.
    second.m_State = cVNBoardDie::DIESTATE_AT_CORNER_DEALING_TOKENS;
    Step(0.2f);
    EXPECT_FALSE(gForcedDieSelection.IsActive());

    gForcedDieSelection.mResult = 5;  // no die shows it: nothing flies, nothing ends
    first.m_State = cVNBoardDie::DIESTATE_SELECTION;
    ASSERT_TRUE(gVNActionManager.SetAction(&gForcedDieSelection));
    EXPECT_EQ(gForcedDieSelection.mpSelectedDie, nullptr);
    Step(0.3f);
    EXPECT_TRUE(gForcedDieSelection.IsActive());
    // With no die selected there is nothing whose arrival could end the action, so it has to be
    // cancelled.
    gVNActionManager.CancelCurrentAction();
    // The dice belong to the global board but the entities are local, so the pointers must be
    // cleared before this test returns.
    first.m_pEntity = nullptr;
    second.m_pEntity = nullptr;
    first.m_State = second.m_State = cVNBoardDie::DIESTATE_WORLD;
}

}  // namespace
}  // namespace selection_test
