/*
 * Drives a presentation manager through its lists, ticks and messages, and checks which screens
 * change state, in what order, and what input they get. Test entities register through Init and
 * write each event they accept into one log shared by the fixture, so order across several
 * entities can be compared in a single expectation. Most tests set up the manager's lists
 * directly, run ticks with PostTick and then compare states, list contents and the log. Input and
 * the console menu are global state, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/flow/game_flow_state_controller.h"
#include "framework/services/game_audio_services.h"
#include "frontend/engine/cli/cli_menu_screen.h"
#include "input/input_manager.h"
#include "world/tests/presentation_test_support.h"

namespace presentation_manager_test {

using presentation_test::PresentationTest;
using State = PresentationBase::State;
using Log = std::vector<std::string>;

// Indexed directly by the Event value, so the order here has to follow the enum, and a new event
// needs its name in the same place.
const char* const kEventNames[] = {"update", "activate", "deactivate", "focus", "unfocus", "select", "deselect"};

// An entity that records the events its state machine accepts and the input it is handed.
class RecordingEntity final : public PresentationBase {
public:
    // The log is kept by reference, so it has to outlive the entity.
    RecordingEntity(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}

    // Returning true accepts every event, so the base state machine is free to change state.
    // UPDATE is not logged because it comes with the ticks and would bury the events the tests
    // compare.
    bool OnEvent(PresentationBase* /*sender*/, Event event) override {
        if (event != UPDATE) {
            mLog.push_back(mName + "." + kEventNames[event]);
        }
        return true;
    }
    void TestInput(const PresentationInput* /*input*/) override { mLog.push_back(mName + ".test-input"); }
    // The input is copied, so a test can look at the buttons after the tick has ended.
    void OnInput(const PresentationInput* input) override {
        mLog.push_back(mName + ".input");
        mInput = *input;
    }
    // With mFinishTransitions false an entity stays in its transition state over any number of
    // updates, which lets a test look at the manager halfway through a focus change.
    [[nodiscard]] bool IsTransitionStateFinished(State /*state*/) const override { return mFinishTransitions; }
    [[nodiscard]] const char* GetName() const override { return mName.c_str(); }

    PresentationInput mInput;
    bool mFinishTransitions = true;

private:
    Log& mLog;
    std::string mName;
};

// Counts the calls that resume the game's sounds; snapshot calls are accepted and ignored.
class RecordingAudio final : public iGameAudioServices {
public:
    void HoldSnapshot(std::uint32_t, float) override {}
    void ReleaseSnapshot(std::uint32_t, float) override {}
    void UnPauseGame() override { ++unpauses; }
    int unpauses = 0;
};

class ManagerTest : public PresentationTest {
protected:
    // The controllers' menu input is static and would carry held buttons from one test into the
    // next, so all four are cleared here.
    ManagerTest() : mAudioSlot(&mAudio) {
        InputManager::Init();
        for (int c = 0; c < 4; ++c) {
            InputManager::GetControllerMenuInput(static_cast<std::uint8_t>(c)) = {};
        }
    }
    // DeInit takes each entity out of the manager's lists while both still exist; the entities are
    // freed right after this body, and the manager, a member of the base fixture, goes later.
    ~ManagerTest() override {
        for (auto& e : mEntities) {
            e->DeInit();
        }
        // The console menu is a global that one test activates; left active, it would keep input
        // from the screens of later tests.
        FE::gCLIMenuScreenImp.DeActivate();
    }

    // The returned reference stays valid when more entities are added, because the vector moves
    // only the owning pointers.
    RecordingEntity& Entity(const std::string& name) {
        mEntities.push_back(std::make_unique<RecordingEntity>(mLog, name));
        mEntities.back()->Init();
        return *mEntities.back();
    }
    // A screen on the focus stack, as the front end would push it.
    RecordingEntity& FocussedScreen(const std::string& name) {
        RecordingEntity& screen = Entity(name);
        // The back of the stack is its top, so the screen pushed last is the one to be focussed.
        mManager.m_ScreenFocusStack.push_back(&screen);
        return screen;
    }
    // ACTIVATE starts the transition and UPDATE ends it, so the entity is ACTIVE on return if
    // mFinishTransitions is true. This also logs an activate event, which is why callers clear the
    // log afterwards.
    void Activate(PresentationBase& entity) {
        (void)entity.ReceiveEvent(&mManager.m_RootParent, PresentationBase::ACTIVATE);
        (void)entity.ReceiveEvent(&mManager.m_RootParent, PresentationBase::UPDATE);
    }

    // Declared before mEntities, so it is destroyed after the entities that refer to it.
    Log mLog;
    RecordingAudio mAudio;
    ScopedService<iGameAudioServices> mAudioSlot;
    std::vector<std::unique_ptr<RecordingEntity>> mEntities;
};

// Turns a list of entities into their names in list order, so that one comparison checks both
// content and order.
template <class Container>
std::vector<std::string> Names(const Container& list) {
    std::vector<std::string> names;
    for (const PresentationBase* e : list) {
        names.emplace_back(e->GetName());
    }
    return names;
}

TEST_F(ManagerTest, EntitiesRegisterThroughInitAndLeaveEveryListThroughDeInit) {
    RecordingEntity& a = Entity("Alpha");
    RecordingEntity& b = Entity("Beta");
    EXPECT_EQ(Names(mManager.m_Entities), (Log{"Alpha", "Beta"}));
    EXPECT_EQ(mManager.FindNamedEntity("Beta"), &b);
    EXPECT_EQ(mManager.FindNamedEntity("beta"), nullptr) << "case-sensitive";
    EXPECT_EQ(mManager.FindNamedEntity("Bet"), nullptr);

    // The entity is put into every list by hand, so that DeInit has something to remove from each.
    mManager.m_ActiveScreenList.push_back(&a);
    mManager.m_ActivateList.push_back(&a);
    mManager.m_ScreenFocusStack.push_back(&a);
    mManager.m_DeactivateList.push_back(&a);
    a.DeInit();
    EXPECT_EQ(Names(mManager.m_Entities), Log{"Beta"});
    EXPECT_TRUE(mManager.m_ActiveScreenList.empty());
    EXPECT_TRUE(mManager.m_ActivateList.empty());
    EXPECT_TRUE(mManager.m_DeactivateList.empty());
    EXPECT_TRUE(mManager.m_ScreenFocusStack.empty());
    // Alpha has already been through DeInit; erasing it keeps the fixture's destructor from doing
    // that a second time.
    mEntities.erase(mEntities.begin());
    EXPECT_EQ(mManager.GetFrontEndInitialScreen(), std::string());
}

TEST_F(ManagerTest, ScreensActivateByNameAndAreDrivenToTheirStatesByEvents) {
    EXPECT_EQ(mManager.AddEntityToDisplayList("Menu"), -1) << "no screen can be activated by name yet";
    EXPECT_EQ(mManager.RemoveEntityFromDisplayList("Menu"), -1);
    RecordingEntity& menu = Entity("Menu");
    mManager.m_Screens.push_back(&menu);
    EXPECT_EQ(mManager.AddEntityToDisplayList("Menu"), 0);
    // Asking again still reports success but adds no second entry.
    EXPECT_EQ(mManager.AddEntityToDisplayList("Menu"), 0);
    EXPECT_EQ(Names(mManager.m_ActivateList), Log{"Menu"}) << "activated once";

    PostTick();
    EXPECT_EQ(menu.GetState(), PresentationBase::INACTIVE_TO_ACTIVE);
    EXPECT_EQ(menu.GetParent(), &mManager.m_RootParent);
    PostTick();  // the update ends the transition; the screen leaves the activate list
    EXPECT_EQ(menu.GetState(), PresentationBase::ACTIVE);
    PostTick();
    EXPECT_TRUE(mManager.m_ActivateList.empty());

    EXPECT_EQ(mManager.RemoveEntityFromDisplayList("Menu"), 0);
    PostTick();
    EXPECT_EQ(menu.GetState(), PresentationBase::INACTIVE) << "deactivated and updated in one tick";
    EXPECT_TRUE(mManager.m_DeactivateList.empty());
    // One activate event for two requests: the repeated request had no effect.
    EXPECT_EQ(mLog, (Log{"Menu.activate", "Menu.deactivate"}));
}

TEST_F(ManagerTest, TheFocusStackTopIsFocussedAndHoldsBackDeactivationsUntilFocussed) {
    RecordingEntity& old = Entity("Old");
    Activate(old);
    mManager.m_DeactivateList.push_back(&old);
    RecordingEntity& top = FocussedScreen("Top");
    Activate(top);
    // Top accepts the focus event but cannot complete it, so the first tick leaves it between
    // ACTIVE and FOCUSSED.
    top.mFinishTransitions = false;
    mLog.clear();

    PostTick();
    EXPECT_EQ(top.GetState(), PresentationBase::ACTIVE_TO_FOCUSSED);
    EXPECT_EQ(old.GetState(), PresentationBase::ACTIVE) << "held back while the top is still focussing";
    top.mFinishTransitions = true;
    // In this one tick Top finishes focussing and Old, no longer held back, is deactivated.
    PostTick();
    EXPECT_EQ(top.GetState(), PresentationBase::FOCUSSED);
    EXPECT_EQ(old.GetState(), PresentationBase::INACTIVE);
    EXPECT_EQ(mLog, (Log{"Top.focus", "Old.deactivate"}));
}

TEST_F(ManagerTest, PoppingKeepsFiveBreadcrumbsAndTheLastPopResumesTheSounds) {
    mManager.PopScreenFromFocussedScreenStack();
    EXPECT_EQ(mAudio.unpauses, 0) << "popping an empty stack touches nothing";

    // S0 is at the bottom and S7 on top; seven pops take S7 down to S1 and leave only S0.
    for (int i = 0; i < 8; ++i) {
        FocussedScreen("S" + std::to_string(i));
    }
    for (int pop = 0; pop < 7; ++pop) {
        (void)mManager.RemoveEntityFromDisplayStack();
    }
    // Each pop notes the new top: S6, S5, S4, S3, S2, S1, S0. Only the last five are kept, oldest
    // first.
    EXPECT_EQ(Names(mManager.m_StackTopBreadcrumbs), (Log{"S4", "S3", "S2", "S1", "S0"}));
    EXPECT_EQ(Names(mManager.m_ActivateList), (Log{"S0"})) << "each new top is activated, the others released";
    EXPECT_EQ(Names(mManager.m_DeactivateList), (Log{"S7", "S6", "S5", "S4", "S3", "S2", "S1"}));
    // S0 is still on the stack, so the sounds stay paused until the stack is emptied below.
    EXPECT_EQ(mAudio.unpauses, 0);

    (void)mManager.ClearDisplayStack();
    EXPECT_TRUE(mManager.m_ScreenFocusStack.empty());
    EXPECT_TRUE(mManager.m_StackTopBreadcrumbs.empty());
    EXPECT_EQ(mAudio.unpauses, 1);

    // Removing a screen below the top takes it out without popping.
    RecordingEntity& low = FocussedScreen("Low");
    FocussedScreen("High");
    mManager.RemoveScreenFromFocussedScreenStack(&low);
    EXPECT_EQ(Names(mManager.m_ScreenFocusStack), (Log{"High"}));
    // No tick has run, so the earlier entries are still queued and Low is found at the back.
    EXPECT_EQ(mManager.m_DeactivateList.back(), &low);
}

TEST_F(ManagerTest, TheFocussedScreenGetsPlayerZerosMenuInputAsEdges) {
    RecordingEntity& top = FocussedScreen("Top");
    Activate(top);
    sLocalMenuInput& menu = InputManager::GetControllerMenuInput(0);
    menu.SelectState = true;
    menu.StartState = true;
    PostTick();  // first tick: focus starts; held buttons count as held, never as presses
    // Pressed tells that a button is held, Down that it went down in this tick.
    EXPECT_TRUE(mManager.m_CurrentInput.Get(PresentationInput::kForward).Pressed);
    EXPECT_FALSE(mManager.m_CurrentInput.Get(PresentationInput::kForward).Down);
    PostTick();
    EXPECT_EQ(top.GetState(), PresentationBase::FOCUSSED);
    mLog.clear();

    menu.SelectState = false;
    menu.MouseSelectState = false;
    menu.BackState = true;
    PostTick();
    EXPECT_EQ(mLog, (Log{"Top.test-input", "Top.input"}));
    // Select was held last tick and is now released, which gives Up and Click; back is newly held,
    // which gives Down; start is held in both ticks, so it is Pressed without an edge.
    const PresentationInput::Button forward = top.mInput.Get(PresentationInput::kForward);
    EXPECT_TRUE(!forward.Pressed && forward.Up && forward.Click && !forward.Down);
    const PresentationInput::Button back = top.mInput.Get(PresentationInput::kBack);
    EXPECT_TRUE(back.Pressed && back.Down && !back.Up);
    EXPECT_TRUE(top.mInput.Get(PresentationInput::kStart).Pressed);
    EXPECT_FALSE(top.mInput.Get(PresentationInput::kStart).Down);

    FE::gCLIMenuScreenImp.Activate();
    mLog.clear();
    menu.BackState = false;
    PostTick();
    EXPECT_TRUE(mLog.empty()) << "the console menu has the input";
    // Back was released before this tick, yet still reads as pressed: the manager leaves its input
    // as it was while the console menu is active.
    EXPECT_TRUE(mManager.m_CurrentInput.Get(PresentationInput::kBack).Pressed);
}

TEST_F(ManagerTest, TheRunningTickUpdatesOnlyWhileTheInterfaceHasPausedTheGame) {
    RecordingEntity& menu = Entity("Menu");
    // The queued screen serves as a probe: its state changes only if the message made the manager
    // work through its lists.
    mManager.m_ActivateList.push_back(&menu);
    // Delivered straight to the manager: the game flow relays the tick into the running triple too.
    ZTS::CMsg tick{ZTS::iMsgGSCRunningTick.pEventId, nullptr};
    mManager.HandleEvents(tick);
    EXPECT_EQ(menu.GetState(), PresentationBase::INACTIVE) << "no game flow";

    GameFlowStateController flow;
    flow.Initialise();
    ASSERT_TRUE(flow.SetState(GAMESTATE_GAME_RUNNING, nullptr));
    mManager.HandleEvents(tick);
    EXPECT_EQ(menu.GetState(), PresentationBase::INACTIVE);
    ASSERT_TRUE(flow.SetState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, nullptr));
    mManager.HandleEvents(tick);
    EXPECT_EQ(menu.GetState(), PresentationBase::INACTIVE_TO_ACTIVE);
    ZTS::CMsg postTick{ZTS::iMsgRunningPostTick.pEventId, nullptr};
    mManager.HandleEvents(postTick);
    EXPECT_TRUE(mManager.m_ActivateList.empty()) << "the post-tick always updates";
}

}  // namespace presentation_manager_test
