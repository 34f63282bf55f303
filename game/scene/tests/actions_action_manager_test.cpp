/*
 * Checks the global action manager and the button queries of cVNAction. Probe actions write each
 * call into one shared log, so the tests can read the order of Init, Update, Trigger and Deinit
 * across the two slots and the action waiting behind them. Due times are worked out from the game
 * clock, which the fixture sets, while Step hands the manager its own tick value. The button tests
 * read a player's controller through an installed fake and use the global message box to hold
 * input back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/clocks/clocks.h"
#include "framework/services/input_services.h"
#include "game/rules/board/player_state.h"
#include "game/scene/actions/action.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/message/message_box.h"
#include "platform/os/os_report.h"

namespace {

// Records the calls it gets; an optional hook runs inside Update.
class Probe : public cVNAction {
public:
    explicit Probe(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mpLog(log) {}
    void Init() override { mpLog->push_back(mName + ".Init"); }
    void Update(const cTime&) override {
        mpLog->push_back(mName + ".Update");
        // A finish of 0 seconds is due at the clock's present 3000 ticks, which a default Step
        // also passes, so the manager ends the action in that same step, right after Update.
        if (mFinishInUpdate) {
            SetFinished(0.0f);
        }
    }
    void Trigger() override { mpLog->push_back(mName + ".Trigger"); }
    void Deinit() override { mpLog->push_back(mName + ".Deinit"); }

    bool mFinishInUpdate = false;

private:
    std::string mName;
    // Not owned. The fixture declares the log before its probes, so it outlives them.
    std::vector<std::string>* mpLog;
};

class ActionManagerTest : public ::testing::Test {
protected:
    // Due times count from this clock at 3000 ticks a second: SetFinished(0.5f) gives 3000 + 1500
    // = 4500.
    void SetUp() override { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(3000); }
    // The manager is global and holds pointers to the fixture's probes, so they must be dropped
    // before the probes are destroyed.
    void TearDown() override { gVNActionManager.CancelCurrentAction(); }
    void Step(std::int32_t ticks = 3000) { gVNActionManager.Update(cTime(ticks)); }

    Host::ReportCapture mReport;
    std::vector<std::string> mLog;
    Probe a{"a", &mLog}, b{"b", &mLog}, c{"c", &mLog};
};

TEST_F(ActionManagerTest, TwoSlotsRunInOrderAndAThirdWaitsForAFreeSlot) {
    EXPECT_TRUE(gVNActionManager.SetAction(&a));
    EXPECT_TRUE(gVNActionManager.SetAction(&b));
    EXPECT_FALSE(gVNActionManager.SetAction(&c));  // refused for now, not lost
    EXPECT_NE(mReport.Text().find("both slots busy"), std::string::npos);
    EXPECT_EQ(gVNActionManager.GetSlot(0), &a);
    EXPECT_EQ(gVNActionManager.GetSlot(1), &b);
    EXPECT_TRUE(c.IsActive());
    // No c.Init yet: an action is initialised when it gets a slot, not when it is handed over.
    EXPECT_EQ(mLog, (std::vector<std::string>{"a.Init", "b.Init"}));

    mLog.clear();
    Step();
    EXPECT_EQ(mLog, (std::vector<std::string>{"a.Update", "b.Update"}));

    // a ends in its own Update; c takes its slot and, being in slot 0 already passed, runs from the next
    // step.
    mLog.clear();
    a.mFinishInUpdate = true;
    Step();
    EXPECT_EQ(mLog, (std::vector<std::string>{"a.Update", "a.Deinit", "c.Init", "b.Update"}));
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(gVNActionManager.GetSlot(0), &c);
    EXPECT_FALSE(gVNActionManager.IsActionPending(&c));
}

TEST_F(ActionManagerTest, TriggersFireAndFinishOnTime) {
    gVNActionManager.SetAction(&a);
    // One second before 3000 is tick 0.
    a.SetTrigger(-1.0f);  // already past: fires in the first step
    Step(3000);
    EXPECT_EQ(mLog.back(), "a.Trigger");
    EXPECT_FALSE(a.mTrigger.active);

    a.SetFinished(0.5f);  // due at tick 4500
    EXPECT_EQ(a.mTrigger.triggerOnTime.mTicks, 4500);
    // One tick short keeps the action alive; the due tick itself ends it.
    Step(4499);
    EXPECT_TRUE(a.IsActive());
    Step(4500);
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(mLog.back(), "a.Deinit");
}

// Kept outside the function so the test can change the answer between two steps.
bool gCallbackAnswer = false;
bool Answer() {
    return gCallbackAnswer;
}

TEST_F(ActionManagerTest, CallbackConditionsHoldUntilTheyAnswerTrue) {
    gCallbackAnswer = false;
    gVNActionManager.SetAction(&a);
    a.SetTrigger(&Answer);
    Step();
    EXPECT_NE(mLog.back(), "a.Trigger");
    gCallbackAnswer = true;
    Step();
    EXPECT_EQ(mLog.back(), "a.Trigger");

    gCallbackAnswer = false;
    a.SetFinished(&Answer);
    Step();
    EXPECT_TRUE(a.IsActive());
    gCallbackAnswer = true;
    Step();
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(mLog.back(), "a.Deinit");  // a finish never calls Trigger
}

TEST_F(ActionManagerTest, CancelSkipsDeinitAndARestartInitsAgain) {
    gVNActionManager.SetAction(&a);
    gVNActionManager.SetAction(&b);
    gVNActionManager.SetAction(&c);
    // Still ten seconds away, so the cancel has to clear it; otherwise it could end a restarted
    // action.
    a.SetFinished(10.0f);
    gVNActionManager.CancelCurrentAction();
    EXPECT_FALSE(gVNActionManager.IsActive());
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(c.IsActive());
    EXPECT_FALSE(a.mTrigger.active);
    // Neither running action got Deinit, and c was dropped without ever being initialised.
    EXPECT_EQ(mLog, (std::vector<std::string>{"a.Init", "b.Init"}));
    EXPECT_TRUE(gVNActionManager.SetAction(&a));
    EXPECT_EQ(mLog.back(), "a.Init");
}

class FakeInput : public iInputServices {
public:
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    // Player 1 sits on controller 2, so code that mixes up the two numbers finds no input.
    int GetControllerIndexFromPlayerIndex(int player) const override { return player == 1 ? 2 : -1; }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}
    const sLocalGameInput* GetControllerGameInput(int controller) const override {
        return controller == 2 ? &mInput : nullptr;
    }
    sLocalGameInput mInput;
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        mPlayer.m_PlayerID = 1;
        // Both buttons are down and newly pressed, so the answer depends on their order alone.
        mInput.mInput.Accept = mInput.mInput.AcceptPressed = true;
        mInput.mInput.Zoom = mInput.mInput.ZoomPressed = true;
    }
    void TearDown() override { Vant::gVNGameSceneMessageBox = Vant::cVNGameSceneMessageBox{}; }

    FakeInput mInput;
    // Declared after mInput, so it is destroyed before the fake it points to.
    ScopedService<iInputServices> mInstalled{&mInput};
    Vant::cVNPlayerState mPlayer;
};

TEST_F(ButtonTest, AcceptComesBeforeZoomAndHeldIsNotPressed) {
    EXPECT_EQ(cVNAction::GetPlayerButtonPress(&mPlayer), cVNAction::Accept);
    // Accept is still held, so the press query moves on to Zoom while the state query keeps
    // answering Accept.
    mInput.mInput.AcceptPressed = false;
    EXPECT_EQ(cVNAction::GetPlayerButtonPress(&mPlayer), cVNAction::Zoom);
    EXPECT_EQ(cVNAction::GetPlayerButtonState(&mPlayer), cVNAction::Accept);
    mPlayer.m_PlayerID = 0;  // no controller
    EXPECT_EQ(cVNAction::GetPlayerButtonPress(&mPlayer), cVNAction::None);
}

TEST_F(ButtonTest, AModalDialogHoldsInputWhileUpAndOneFrameAfter) {
    Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
    // Either of the first two flags blocks input, unless the dialog is non-modal.
    const struct {
        bool showing, lastFrame, nonModal;
        cVNAction::Input expected;
    } cases[] = {
        {true, false, false, cVNAction::None},
        {false, true, false, cVNAction::None},
        {true, true, true, cVNAction::Accept},
        {false, false, false, cVNAction::Accept},
    };
    for (const auto& c : cases) {
        box.m_bShowingDialog = c.showing;
        box.m_bShowingDialogLastFrame = c.lastFrame;
        box.m_bNonModal = c.nonModal;
        EXPECT_EQ(cVNAction::GetPlayerButtonPress(&mPlayer), c.expected) << c.showing << c.lastFrame << c.nonModal;
        EXPECT_EQ(cVNAction::GetPlayerButtonState(&mPlayer), c.expected);
    }
}

}  // namespace
