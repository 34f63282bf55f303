/*
 * Drives the game's text commands through EventHandler::RunCommandString and checks what they
 * change: screen lists, running tasks, the game flow state or a shared log. The fixture replaces
 * the rules service and three task makers with recording versions, so that a command's effect
 * shows up as log entries. Commands that start a task merely create it; its work happens at the
 * next Tick(). Task makers are program-wide, so the fixture puts the earlier ones back when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/chapters/chapter_data.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/services/rules_engine_services.h"
#include "frontend/presentation_tasks/bootup_tasks.h"
#include "render/framework/presentation_renderers.h"
#include "render/framework/start_screen.h"
#include "world/presentation/event_handler.h"
#include "world/presentation/flow_task_makers.h"
#include "world/tests/presentation_test_support.h"
#include "world/world_services.h"

namespace presentation_commands_test {

using Presentation::EventHandler;
using Presentation::FlowTask;
using presentation_test::PresentationTest;
using Log = std::vector<std::string>;

// Kept at file level because the task makers are plain function pointers and cannot carry a
// fixture. The fixture's constructor empties it, so entries do not leak between tests.
Log gLog;

class InputTask final : public Presentation::ITask {
public:
    bool Init() override { return true; }
    bool Update() override { return false; }
    bool HandleInput(unsigned long response) override {
        gLog.push_back("input" + std::to_string(response));
        return true;
    }
};

// The save flows' makers, recorded: each makes a task that keeps running.
Presentation::ITask* RecordMake(Presentation::TaskHandler& handler, const char* allocationName) {
    // Logged before the task is created, so the entry records the request even if creation then
    // fails.
    gLog.emplace_back(allocationName);
    return handler.Create<InputTask>(allocationName);
}
// The answer FlowAccepted() gives for the save and load flow; a test sets it to true to let that
// flow start.
bool gFlowAccepted = false;
bool FlowAccepted() {
    return gFlowAccepted;
}

// Of the rules engine's calls only the language selection is logged; the rest are accepted and do
// nothing.
class RecordingRules final : public iRulesEngineServices {
public:
    void LoadLanguageSelect() override { gLog.emplace_back("LoadLanguageSelect"); }
    void LoadFrontEnd() override {}
    void StreamLoadFinished(std::int32_t) override {}
    void StreamUnloadFinished(std::int32_t) override {}
    void StreamLoadFailed(std::int32_t) override {}
};

// A screen with nothing but a name to be found by. It keeps the pointer, not a copy, so the text
// must outlive it; the tests pass literals.
class NamedScreen final : public PresentationBase {
public:
    explicit NamedScreen(const char* name) : mName(name) {}
    [[nodiscard]] const char* GetName() const override { return mName; }
    const char* mName;
};

// Fixture for running commands against recorded services. mRules is declared before mRulesSlot, so
// it exists before the slot publishes it and is destroyed after the slot has gone.
class CommandTest : public PresentationTest {
protected:
    CommandTest() : mRulesSlot(&mRules) {
        gLog.clear();
        gFlowAccepted = false;
        for (FlowTask kind : {FlowTask::Bootup, FlowTask::SaveLoad, FlowTask::Create}) {
            // The present maker is saved before it is replaced, since the destructor needs it.
            mInstalled[static_cast<int>(kind)] = Presentation::GetTaskMaker(kind);
            // Only the SaveLoad maker gets a function that can turn the flow down; the other two
            // have none.
            Presentation::InstallTaskMaker(kind, {&RecordMake, kind == FlowTask::SaveLoad ? &FlowAccepted : nullptr});
        }
        mFlow.Initialise();
    }
    // Restoring here also undoes a maker that a test replaced itself, as the save flow test does
    // with Bootup.
    ~CommandTest() override {
        for (FlowTask kind : {FlowTask::Bootup, FlowTask::SaveLoad, FlowTask::Create}) {
            Presentation::InstallTaskMaker(kind, mInstalled[static_cast<int>(kind)]);
        }
    }

    static bool Run(const std::string& command) { return EventHandler::RunCommandString(command.c_str()); }

    RecordingRules mRules;
    ScopedService<iRulesEngineServices> mRulesSlot;
    ChapterData mChapterData;
    ChapterManager mChapters;
    GameFlowStateController mFlow;
    Presentation::TaskMaker mInstalled[static_cast<int>(FlowTask::Count)];  // the program's, restored after
};

// Records are compared by index, so a command that is moved or renamed fails here.
TEST(CommandTable, HoldsTheFortyTwoCommandsInOrder) {
    const char* const names[] = {"Presentation.Screens.ActivateScreenWithFocus",
                                 "Presentation.Screens.DeactivateScreenWithFocus",
                                 "Presentation.Screens.DeactivateAllScreensWithFocus",
                                 "Presentation.Screens.DeactivateScreenNoFocus",
                                 "Presentation.Screens.ActivateScreenNoFocus",
                                 "Presentation.StartGame",
                                 "Presentation.OnTitleScreenPressStart",
                                 "Presentation.ContinueGame",
                                 "Presentation.ToggleTextClipRectRender",
                                 "Storage.Bootup",
                                 "Storage.OnResponseSelect0",
                                 "Storage.OnResponseSelect1",
                                 "Storage.AskSetAutosave",
                                 "Storage.CreateNewProfile",
                                 "Storage.ProfilesMenu",
                                 "Storage.Autosave",
                                 "Audio.PlayMusicEvent",
                                 "Navigation.ChapterManager.LoadArtLevel",
                                 "Presentation.QuitGame",
                                 "Presentation.ResumePlay",
                                 "Presentation.ExitScreenProfiles",
                                 "Storage.ToggleAutosaveMode",
                                 "Presentation.OnFocusHybrid",
                                 "Presentation.OnUnfocusHybrid",
                                 "XenonUserSignInHandler",
                                 "QuitGame",
                                 "PauseSim",
                                 "ResumeSim",
                                 "PlayMinigame",
                                 "OnMainMenuSelectItem",
                                 "OnMainMenuScreenActivate",
                                 "CreateScreenPointer",
                                 "OnLanguageMenuSelectItem",
                                 "TriggerBootupFlow",
                                 "LanguageSelect",
                                 "WiiStrapReminder",
                                 "OnActivateFrontEndChapter",
                                 "InteractiveGameplay",
                                 "PauseMenu",
                                 "ChapterLoading",
                                 "MiniGameMenuSelect",
                                 "LoadProfile"};
    // Adding or removing a command without updating this list stops the build.
    static_assert(std::size(names) == EventHandler::kCommandCount);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(EventHandler::GetRecord(i).m_Name, names[i]) << i;
    }
}

TEST_F(CommandTest, NamesMatchWholeAndCaseSensitiveAndTheArgumentIsAllAfterTheFirstBlank) {
    // One miss of each kind: a longer name, wrong case, a shorter name, an empty command, a
    // leading blank that leaves the name empty, and an unknown name with an argument.
    for (const char* miss :
         {"TriggerBootupFlowX", "triggerbootupflow", "TriggerBootup", "", " TriggerBootupFlow", "Nonsense argument"}) {
        EXPECT_FALSE(Run(miss)) << miss;
    }
    EXPECT_FALSE(EventHandler::RunCommandString(nullptr));
    EXPECT_EQ(mTasks.TaskCount(), 0u);

    // A screen name with a blank in it proves that the argument is not cut at its second word.
    NamedScreen screen("Two Words");
    mManager.m_Screens.push_back(&screen);
    EXPECT_TRUE(Run("Presentation.Screens.ActivateScreenNoFocus Two Words"));
    EXPECT_EQ(mManager.m_ActivateList.size(), 1u);
    // Deactivating a screen that still waits to be activated takes it off that list as well as
    // adding it to the other.
    EXPECT_TRUE(Run("Presentation.Screens.DeactivateScreenNoFocus Two Words"));
    EXPECT_TRUE(mManager.m_ActivateList.empty());
    EXPECT_EQ(mManager.m_DeactivateList.size(), 1u);
    // "Two" is merely the start of the screen's name, and screens are not matched by prefix.
    EXPECT_FALSE(Run("Presentation.Screens.ActivateScreenNoFocus Two"));
    EXPECT_TRUE(mManager.m_ActivateList.empty());
    mManager.m_DeactivateList.clear();
}

TEST_F(CommandTest, ByNameCommandsWithoutAnArgumentAreIgnored) {
    NamedScreen screen("Menu");
    mManager.m_Screens.push_back(&screen);
    // The screen is made active first, so that a deactivation carried out by mistake would show in
    // the lists below.
    mManager.m_ActiveScreenList.push_back(&screen);
    for (const char* command :
         {"Presentation.Screens.DeactivateScreenNoFocus", "Presentation.Screens.ActivateScreenNoFocus",
          "Navigation.ChapterManager.LoadArtLevel", "QuitGame"}) {
        EXPECT_FALSE(Run(command)) << command;
    }
    EXPECT_EQ(mManager.m_ActiveScreenList.size(), 1u);
    EXPECT_TRUE(mManager.m_DeactivateList.empty());
    EXPECT_EQ(mFlow.GetState(), GAMESTATE_IDLE);
    mManager.m_ActiveScreenList.clear();

    // The same command with an argument works. The chapter name is translated on the way:
    // VANT_STANDARD becomes the level name "Standard" in the loading data.
    EXPECT_TRUE(Run("Navigation.ChapterManager.LoadArtLevel VANT_STANDARD"));
    EXPECT_EQ(mFlow.GetState(), GAMESTATE_ENTER_LOADING);
    EXPECT_STREQ(mFlow.GetStateData().m_LoadLevelData.m_LevelName, "Standard");
}

TEST_F(CommandTest, ACommandOfTwoHundredAndFiftySixCharactersOrMoreIsRefusedWhole) {
    // Cut at 255 it would still read as "TriggerBootupFlow" and run.
    const std::string longest = "TriggerBootupFlow " + std::string(255 - 18, 'x');
    // The name and its blank take 18 characters and the filler 237, which makes 255, the longest
    // command accepted.
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_FALSE(Run(longest + "y"));
    EXPECT_FALSE(Run(longest + std::string(1000, 'y')));
    EXPECT_NE(mReports.Text().find("refused"), std::string::npos);
    EXPECT_EQ(mTasks.TaskCount(), 0u);
    // At exactly 255 characters the command runs, and the filler passes as an argument it does not
    // use.
    EXPECT_TRUE(Run(longest));
    EXPECT_EQ(mTasks.TaskCount(), 1u);
}

TEST_F(CommandTest, TheBootFlowHidesTheStartScreenAndSelectsTheLanguageInItsFirstTick) {
    // Both flags start opposite to what the boot flow must leave, so the checks below cannot pass
    // by accident.
    cStartScreen::GetMe()->mActiveFlag = 1;
    cStartScreen::GetMe()->mTransitionedFlag = 0;
    ASSERT_TRUE(Run("TriggerBootupFlow"));
    ASSERT_EQ(mTasks.TaskCount(), 1u);
    EXPECT_TRUE(gLog.empty()) << "nothing before the first tick";
    // One tick carries the whole chain: the boot task hides the start screen, and the language
    // selection is requested before the tick ends.
    Tick();
    EXPECT_EQ(gLog, Log{"LoadLanguageSelect"});
    EXPECT_EQ(cStartScreen::GetMe()->mActiveFlag, 0u);
    EXPECT_EQ(cStartScreen::GetMe()->mTransitionedFlag & 1, 1u);
    EXPECT_EQ(mTasks.TaskCount(), 0u) << "both tasks finished within the tick";
    EXPECT_EQ(Presentation::Task_WiiStrapReminder::GetInstance(), nullptr);
    // A second tick adds nothing to the log, so the language is requested once.
    Tick();
    EXPECT_EQ(gLog.size(), 1u);
}

TEST_F(CommandTest, TheStrapReminderIsTheInstanceFromItsInitUntilItFinishesOrGoes) {
    using Presentation::Task_WiiStrapReminder;
    // The game clock is shared by the program. It is saved here, set to a known time that Init()
    // should record, and put back at the end.
    const cTime saved = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(1234);
    {
        Task_WiiStrapReminder reminder;
        EXPECT_EQ(reminder.m_bState, Task_WiiStrapReminder::eState_Loading);
        EXPECT_EQ(Task_WiiStrapReminder::GetInstance(), nullptr);
        // Construction alone does not publish the reminder; Init() does, and it also moves the
        // state from loading straight to exit.
        ASSERT_TRUE(reminder.Init());
        EXPECT_EQ(Task_WiiStrapReminder::GetInstance(), &reminder);
        EXPECT_EQ(reminder.m_bState, Task_WiiStrapReminder::eState_Exit);
        EXPECT_EQ(reminder.m_StateActivatedTime.mTicks, 1234);
        // The picture members are never used and keep their constructed values.
        EXPECT_EQ(reminder.m_pBackdropStrap, nullptr);
        EXPECT_EQ(reminder.m_pRootGroupStrap, nullptr);
        EXPECT_EQ(reminder.m_StreamNameA[0], '\0');
        EXPECT_FALSE(reminder.m_BackdropStrapA.IsEnabled());
        EXPECT_EQ(reminder.m_RootGroupStrapB.Count(), 0u);
        EXPECT_FALSE(reminder.m_bLocalisedStrapReminderLoadFailed);
    }
    EXPECT_EQ(Task_WiiStrapReminder::GetInstance(), nullptr) << "destroyed while running";

    // The second reminder ends the other way, by finishing: Update() returns true and withdraws
    // the instance while the object still exists.
    Task_WiiStrapReminder reminder;
    ASSERT_TRUE(reminder.Init());
    EXPECT_TRUE(reminder.Update());
    EXPECT_EQ(Task_WiiStrapReminder::GetInstance(), nullptr);
    // A single entry shows that the first reminder, destroyed without an update, never asked for
    // the language.
    EXPECT_EQ(gLog, Log{"LoadLanguageSelect"});
    EXPECT_FALSE(Task_WiiStrapReminder::m_bShowingWiiStrapReminder);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = saved;
}

TEST_F(CommandTest, ATaskTheHeapCannotHoldCreatesNothingAndTheCommandFails) {
    // No tick runs in this loop, so the reminders pile up until the heap refuses one and the
    // command returns false.
    while (Run("WiiStrapReminder")) {
        // Bounds the loop in case creation never fails.
        ASSERT_LT(mTasks.TaskCount(), 1000u);
    }
    const std::size_t running = mTasks.TaskCount();
    // Both ways of creating a task are tried on the full heap: a task the command makes itself and
    // one made through an installed maker.
    EXPECT_FALSE(Run("TriggerBootupFlow"));
    EXPECT_FALSE(Run("Storage.Bootup"));
    EXPECT_EQ(mTasks.TaskCount(), running);
}

TEST_F(CommandTest, SaveFlowCommandsCreateTheirTasksUnderTheirNamesOnlyWhenWanted) {
    // A flow that is turned down still counts as a command handled, so the result is true although
    // no task was made.
    EXPECT_TRUE(Run("Storage.Autosave"));
    EXPECT_TRUE(gLog.empty()) << "no flow was accepted";
    gFlowAccepted = true;
    EXPECT_TRUE(Run("Storage.Autosave"));
    EXPECT_TRUE(Run("Storage.Bootup"));
    // With a next screen already named the command makes no task; once the name is cleared it
    // makes the Create task. The log below, with one such entry, tells the two calls apart.
    mManager.m_NextHybridScreen = "Title";
    EXPECT_TRUE(Run("OnActivateFrontEndChapter"));
    mManager.m_NextHybridScreen.clear();
    EXPECT_TRUE(Run("OnActivateFrontEndChapter"));
    EXPECT_EQ(gLog, (Log{"Presentation:TaskHandler::Task_Autosave", "Presentation:TaskHandler::Task_Bootup",
                         "Presentation:TaskHandler::Task_Create"}));
    EXPECT_EQ(mTasks.TaskCount(), 3u);

    gLog.clear();
    EXPECT_TRUE(Run("Storage.OnResponseSelect1 ignored text"));
    EXPECT_TRUE(Run("Storage.OnResponseSelect0"));
    // Three tasks are running and a response goes to every one of them, hence three entries for 1
    // and then three for 0. The text after the command name has no effect.
    EXPECT_EQ(gLog, (Log{"input1", "input1", "input1", "input0", "input0", "input0"}));

    // An empty maker makes the command fail, unlike a flow that was turned down, which reports
    // success.
    Presentation::InstallTaskMaker(FlowTask::Bootup, {});
    EXPECT_FALSE(Run("Storage.Bootup")) << "no maker: nothing can be created";
}

TEST_F(CommandTest, PauseSimAndResumeSimRestoreTheGameFlowState) {
    // Starts from a running game, so that resuming has a state to come back to.
    ASSERT_TRUE(mFlow.SetState(GAMESTATE_GAME_RUNNING, nullptr));
    EXPECT_TRUE(Run("PauseSim"));
    EXPECT_EQ(mFlow.GetState(), GAMESTATE_GUI_CONTROL_GAME_PAUSED);
    // The command has no player behind it, so the pause data names pad 0 and controller 0 and is
    // not a drop-in.
    EXPECT_EQ(mFlow.GetStateData().m_PauseData.m_JoypadId, 0);
    EXPECT_EQ(mFlow.GetStateData().m_PauseData.m_ControllerId, 0);
    EXPECT_FALSE(mFlow.GetStateData().m_PauseData.m_IsDropIn);
    EXPECT_TRUE(Run("ResumeSim"));
    EXPECT_EQ(mFlow.GetState(), GAMESTATE_GAME_RUNNING);
}

TEST_F(CommandTest, ScreenAndDebugCommandsReachTheManagerAndRenderer) {
    NamedScreen a("A"), b("B"), c("C");
    // The stack is filled directly, which gives the commands below a known depth of three.
    mManager.m_ScreenFocusStack = {&a, &b, &c};
    EXPECT_TRUE(Run("Presentation.Screens.ActivateScreenWithFocus A"));
    EXPECT_EQ(mManager.m_ScreenFocusStack.size(), 3u) << "adding to the stack changes nothing";
    // Without a name the command takes one screen off the stack, leaving two.
    EXPECT_TRUE(Run("Presentation.Screens.DeactivateScreenWithFocus"));
    EXPECT_EQ(mManager.m_ScreenFocusStack.size(), 2u);
    EXPECT_TRUE(Run("Presentation.Screens.DeactivateAllScreensWithFocus"));
    EXPECT_TRUE(mManager.m_ScreenFocusStack.empty());
    mManager.m_ScreenFocusStack = {&a};
    // Starting the game also empties the focus stack.
    EXPECT_TRUE(Run("Presentation.StartGame"));
    EXPECT_TRUE(mManager.m_ScreenFocusStack.empty());
    // The commands above may have queued a, b or c, which are locals of this test, so both lists
    // are emptied.
    mManager.m_DeactivateList.clear();
    mManager.m_ActivateList.clear();

    // The flag is static and shared with other tests; toggling it twice proves that the command
    // flips it and also leaves it as it was found.
    const bool before = StringRender::Renderer::m_DebugRenderClipRect;
    EXPECT_TRUE(Run("Presentation.ToggleTextClipRectRender"));
    EXPECT_NE(StringRender::Renderer::m_DebugRenderClipRect, before);
    EXPECT_TRUE(Run("Presentation.ToggleTextClipRectRender"));
    EXPECT_EQ(StringRender::Renderer::m_DebugRenderClipRect, before);

    EXPECT_TRUE(Run("LoadProfile"));
    // The world service takes the same commands but answers 1 or 0 instead of a bool. An argument
    // is accepted, and the case of the name still matters.
    EXPECT_EQ(Service<iWorldServices>::Get()->RunCommandString("PlayMinigame now"), 1);
    EXPECT_EQ(Service<iWorldServices>::Get()->RunCommandString("playminigame"), 0);
}

}  // namespace presentation_commands_test
