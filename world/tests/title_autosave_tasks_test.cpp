/*
 * Drives the title screen, language menu and autosave tasks through the fixture's task manager,
 * one Tick at a time, and checks their states and what they send out. Events land in a log task
 * and front end loads in a fake rules engine, both of which write to globals. Those globals, the
 * controller inputs and the language choice outlast a single test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/services/rules_engine_services.h"
#include "framework/text/locale.h"
#include "frontend/presentation_tasks/title_language_tasks.h"
#include "input/input_manager.h"
#include "tools/formats/text_lines_writer.h"
#include "world/presentation/autosave_mode_tasks.h"
#include "world/presentation/string_manager.h"
#include "world/tests/presentation_test_support.h"

namespace title_autosave_tasks_test {

using presentation_test::PresentationTest;
using namespace Presentation;

// Global because the task manager creates the log itself; the tests read the events here without
// needing a pointer to it.
std::vector<int> gEvents;
int gFrontEndLoads = 0;

class EventLog final : public ITask {
public:
    bool Init() override { return true; }
    bool Update() override { return false; }
    bool HandleInput(unsigned long) override { return true; }
    void RecieveEvent(ETaskEventId id) override { gEvents.push_back(static_cast<int>(id)); }
};

class Rules final : public iRulesEngineServices {
public:
    void LoadLanguageSelect() override {}
    void LoadFrontEnd() override { ++gFrontEndLoads; }
    void StreamLoadFinished(std::int32_t) override {}
    void StreamUnloadFinished(std::int32_t) override {}
    void StreamLoadFailed(std::int32_t) override {}
};

class TitleAndLanguageTasks : public PresentationTest {
protected:
    TitleAndLanguageTasks() {
        gEvents.clear();
        gFrontEndLoads = 0;
        for (std::uint8_t c = 0; c < 4; ++c) {
            InputManager::GetControllerMenuInput(c) = {};
        }
    }
    ~TitleAndLanguageTasks() override {
        for (std::uint8_t c = 0; c < 4; ++c) {
            InputManager::GetControllerMenuInput(c) = {};
        }
        // The choice is set through a static call, not on a task, so it is put back to -1, nothing
        // chosen, for the next test.
        Task_LanguageSelect::SetMenuSelection(-1);
    }

    Rules mRules;
    ScopedService<iRulesEngineServices> mRulesSlot{&mRules};
};

TEST_F(TitleAndLanguageTasks, StartAsksNewOrLoadAndTheProfilesMenuHearsTheAnswer) {
    // The popup manager and the event log are in place before the flow starts, ready for its
    // question and its event.
    PopupManager* popups = PopupManager::Create();
    (void)mTasks.Create<EventLog>("Test::Log");
    auto* flow = mTasks.Create<Task_WiiTitleScreenFlow>("Test::Title");
    ASSERT_NE(flow, nullptr);
    Tick();
    EXPECT_EQ(flow->m_State, Task_WiiTitleScreenFlow::eState_SetActiveControllerIndex);
    // Index 2 shows that Start is taken from a controller other than the first. The reference
    // writes straight into the input the flow reads.
    sLocalMenuInput& remote = InputManager::GetControllerMenuInput(2);
    remote.StartState = true;  // held, not newly pressed: nothing
    Tick();
    EXPECT_EQ(flow->m_State, Task_WiiTitleScreenFlow::eState_SetActiveControllerIndex);
    remote.StartChanged = true;
    Tick();
    EXPECT_EQ(flow->m_State, Task_WiiTitleScreenFlow::eState_PollNewOrLoadGameSelection);
    EXPECT_EQ(popups->CurrentMessage(), &gPopupWiiNewOrLoadGameSelection);
    // Stands in for the player's answer to the popup; 1 leads to the load game event checked
    // below.
    HandlePopupWiiNewOrLoadGameSelection(flow, 1);
    Tick();
    EXPECT_EQ(flow->m_State, Task_WiiTitleScreenFlow::eState_WaitingForProfilesScreenInitEvent);
    // Both events go straight to the flow, not through the manager, so the log holds just the one
    // the flow sends in reply.
    flow->RecieveEvent(EEventId_PauseMenuSimUpdate);  // ignored
    flow->RecieveEvent(EEventId_OnInitProfilesMenu);
    EXPECT_EQ(gEvents, std::vector<int>{EEventId_TitleScreenSelectedLoadGame});
    EXPECT_EQ(flow->m_State, Task_WiiTitleScreenFlow::eState_Exit);
    PopupManager::Destroy();
}

TEST_F(TitleAndLanguageTasks, TheLanguageMenuNamesTheSkusLanguagesAndAppliesTheChoice) {
    KRELL::Modules::Locale locale;
    locale.Initialise();
    locale.SKU().CreateLanguageList();
    // Two languages give menu entries 0 and 1: EN-GB, then FR-FR, which is why GUI_LANGUAGEMENU1
    // must hold the French name.
    const auto sku = Tools::WriteTextLines({"SKUCODE:T1", "LANGUAGE:EN-GB", "LANGUAGE:FR-FR"});
    ASSERT_TRUE(locale.SKU().LoadSKUAsset(sku.data(), static_cast<std::uint32_t>(sku.size())));
    auto* task = mTasks.Create<Task_LanguageSelect>("Test::Language");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(Task_LanguageSelect::GetInstance(), task);
    const StringManager::Manager& strings = StringManager::Manager::m_Singleton;
    EXPECT_EQ(std::u16string(strings.GetDynamicString("GUI_LANGUAGEMENU1")),
              std::u16string(locale.Language().LocalisedName("FR-FR")));
    // Entries past the last language hold a single space, not an empty text.
    for (const char* blank : {"GUI_LANGUAGEMENU2", "GUI_LANGUAGEMENU5"}) {
        EXPECT_EQ(std::u16string(strings.GetDynamicString(blank)), u" ") << blank;
    }
    EXPECT_FALSE(Task_LanguageSelect::ProcessMenuSelection()) << "nothing chosen yet";
    // With two languages the valid choices are 0 and 1, so 4 is refused and no front end load
    // follows.
    Task_LanguageSelect::SetMenuSelection(4);
    EXPECT_FALSE(Task_LanguageSelect::ProcessMenuSelection()) << "past the SKU's languages";
    EXPECT_EQ(gFrontEndLoads, 0);
    Task_LanguageSelect::SetMenuSelection(1);
    EXPECT_TRUE(Task_LanguageSelect::ProcessMenuSelection());
    EXPECT_STREQ(locale.Language().Get(), "FR-FR");
    EXPECT_EQ(gFrontEndLoads, 1);
    EXPECT_EQ(Task_LanguageSelect::GetInstance(), nullptr);
    // Clears the tasks while the local locale is still alive; it is destroyed before the fixture
    // is.
    mTasks.ResetForTests();
}

TEST_F(TitleAndLanguageTasks, AutosaveSwitchWithoutACompletedBootCheckEndsAtOnceAndTheTriggerSavesNothing) {
    auto* autosave = mTasks.Create<Task_UserSelectAutosaveMode>("Test::Autosave");
    ASSERT_NE(autosave, nullptr);
    Tick();
    EXPECT_EQ(autosave->m_State, Task_UserSelectAutosaveMode::eState_Complete);
    // The pointer must not be used after this tick; its state was read above while the task still
    // existed.
    Tick();  // finished and freed
    auto* trigger = mTasks.Create<Task_PeriodicAutosaveTrigger>("Test::Trigger");
    ASSERT_NE(trigger, nullptr);
    for (int i = 0; i < 5; ++i) {
        Tick();
    }
    // A count of 1 after five ticks also shows that the autosave mode task has gone.
    EXPECT_EQ(mTasks.TaskCount(), 1u) << "the trigger keeps the time and never finishes";
}

}  // namespace title_autosave_tasks_test
