/*
 * Drives the save, autosave and boot-check flows from request to finish over flash files in a test
 * directory. A request made by Activate, a command string or the save services becomes a task in
 * the task handler. RunFlow and RunBootup then alternate the storage module's SimUpdate with a
 * loop tick, and answer the message box until that task is gone. Results are judged by the profile
 * read back from flash and by the screens and callbacks recorded. The profile manager, the running
 * flag and the message box are shared by the whole process, so the fixture resets them between
 * tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "entities/presentation/string_manager_services.h"
#include "foundation/memory/local_heap.h"
#include "foundation/streams/memory_input_stream.h"
#include "framework/reset/reset_button.h"
#include "frontend/presentation_tasks/presentation_task_makers.h"
#include "frontend/presentation_tasks/save_bootup_tasks.h"
#include "frontend/presentation_tasks/save_load_task.h"
#include "game/rules/services/save_flow_services.h"
#include "game/rules/services/screens_services.h"
#include "game/scene/message/message_box.h"
#include "platform/nand/nand.h"
#include "platform/os/os_time.h"
#include "render/shader/engine_texture_manager.h"
#include "save/profile/profile_manager.h"
#include "save/storage_system/memvo_game.h"
#include "save/storage_system/storage_system.h"
#include "tests/support/test_directory.h"
#include "world/presentation/event_handler.h"
#include "world/presentation/popup_trc.h"
#include "world/presentation/string_manager.h"
#include "world/tests/presentation_test_support.h"

namespace save_flow_test {

using Presentation::PlatformSaveLoad;
using Presentation::Task_SaveLoad;
using Options = cVantorProfile::Options;

// Turns a text number into a recognisable string: 24 becomes "t24", which NoticeAnswer can match.
// The buffer is static so that the pointer outlives the call, and per thread so that callers on
// different threads do not overwrite each other; the next call on the same thread replaces the
// text.
const char16_t* CardText(int id) {
    static thread_local std::u16string text;
    text = u"t";
    for (const char c : std::to_string(id)) {
        text += static_cast<char16_t>(c);
    }
    return text.c_str();
}

// The player's answer to a card notice ("t<id>"): yes to writing over the kept profile (its second
// button), the first button otherwise.
long NoticeAnswer(const std::u16string& text) {
    return text == u"t24" || text == u"t25" ? 1 : 0;
}

class Strings final : public iStringManagerServices {
public:
    const char16_t* GetStringFromDatabase(const char* key) override { return GetString(key); }
    // An unknown key gives null, not an empty text. The pointer stays good as long as the entry in
    // mTexts is left alone.
    const char16_t* GetString(const char* key) override {
        const auto found = mTexts.find(key);
        return found != mTexts.end() ? found->second.c_str() : nullptr;
    }
    std::map<std::string, std::u16string> mTexts{{"TRC_CONTINUE_WITHOUT_AUTOSAVE", u"Go on without autosave?"},
                                                 {"No", u"No"},
                                                 {"Yes", u"Yes"},
                                                 {"TRC_SAVE_CORRUPT", u"The ledger was damaged."},
                                                 {"OK", u"OK"}};
};

// Records the packages pushed, in order, and ignores every other request, so a test can tell which
// screen a flow ended on and that it was pushed once.
class Screens final : public iScreensServices {
public:
    void MoveMoney(std::int32_t, std::int32_t, std::int32_t) override {}
    void ShowCornerUpToPlayer(std::int32_t) override {}
    void SetCurrentPlayerHighlightIndex(std::int32_t) override {}
    void EnableText() override {}
    void PushMoveProperty(std::int32_t, std::int32_t, std::uint32_t) override {}
    void RemoveCorner(std::int32_t) override {}
    void PopPackage(const char*) override {}
    void PopDialogPackage(const char*) override {}
    void PushPackage(const char* package, std::uint32_t) override { mPushed.emplace_back(package); }
    std::vector<std::string> mPushed;
};

// The storage module over a fresh flash, the real library behind it, and the save flows' tasks run by
// the presentation task handler on the running tick.
class SaveFlow : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        // The makers have to be in place before a test sends a command or activates a flow, since
        // these are what turn a request into a task.
        Presentation::InstallPresentationTaskMakers();
        // The flash comes first, because StartRun brings up the storage module on top of it.
        mRoot = test_directory::FreshFlash("saveflow");
        StartRun();
        gVantorProfileManager.SetDefaults();
        // With no flags set the profile may not be saved. Tests that need an autosave or manual
        // save to write set kFlagCanSave themselves or run the new-profile flow first.
        gVantorProfileManager.mFlags = 0;
    }
    void TearDown() override {
        // The storage module goes before the flash directory it works on is detached and deleted.
        EndRun();
        Vant::gVNGameSceneMessageBox.ClearTRC();
        // A flow cut short by a failed assertion could leave the reset button held for the tests
        // that follow.
        NGCResetButton::InhibitReset(false);
        gVantorProfileManager.SetDefaults();
        gVantorProfileManager.mFlags = 0;
        Host::Flash::ResetFaults();
        Host::Flash::SetRoot("");
        std::filesystem::remove_all(mRoot);
        Task_SaveLoad::sCurrentlyRunning = false;  // a flow left unfinished by a failed test
    }
    // Starts the storage module as one run of the game would. The old pointer is overwritten, so a
    // run that is still open must be closed with EndRun first. A failed assertion here leaves this
    // function only, not the test that called it.
    void StartRun() {
        mSystem = new NStorage::System();
        ASSERT_EQ(mSystem->Init(), 0);
        KRELL::MEMCARD::SInitParams params;
        params.pGameInterface = mSystem->Game();
        params.pGameTitle = u"Vantor";
        params.SaveGameHeaderSize = 56;
        // The size of the profile body; ReadSaved and the power-cut test read the same 8192 bytes
        // back.
        params.SaveGameSize = 8192;
        // Makes the card notices arrive as "t<id>", the form NoticeAnswer expects.
        params.m_pfnPlatformLocaleGetStrCallback = &CardText;
        mSystem->Game()->Init(params);
    }
    // Can be called twice, as deleting null does nothing. The flash files stay, which is what lets
    // a later StartRun act as the next boot.
    void EndRun() {
        delete mSystem;
        mSystem = nullptr;
    }
    // The reference belongs to the current run: after EndRun and StartRun it has to be fetched
    // again.
    NStorage::MemvoGame& Game() { return *mSystem->Game(); }

    // The running task of that type, or null.
    template <class T>
    T* Running() {
        // Gives the first match in list order. The pointer must not be kept over a tick that may
        // finish the task, since the handler frees it in that same tick.
        for (const auto* node = mTasks.GetHead(); node != nullptr; node = node->m_pNext) {
            if (auto* task = dynamic_cast<T*>(node->m_pState)) {
                return task;
            }
        }
        return nullptr;
    }

    // Ticks the accepted flow to its end, answering card notices with their first button and the
    // flow's own question from `answers` (then "Yes"). False when it never ends or its task outlives it.
    bool RunFlow(std::vector<long> answers = {}) {
        // The bound turns a hang into a failure: 4000 rounds with a pause of 300 microseconds each
        // come to at least 1.2 seconds.
        for (int tick = 0; tick < 4000; ++tick) {
            // Storage work moves on first, so that the task's update in this round already sees
            // its result.
            mSystem->SimUpdate();
            Task_SaveLoad* task = Running<Task_SaveLoad>();
            if (task == nullptr) {
                return !Task_SaveLoad::sCurrentlyRunning;
            }
            // Sampled before the tick, while the task surely exists, and accumulated, because the
            // icon and the reset hold may show in a few rounds only.
            mIconSeen = mIconSeen || task->ShowsAutosaveIcon();
            mIconRegistered = mIconRegistered || (task->Icon().IsEnabled() && task->Icon().Count() == 1);
            mResetHeld = mResetHeld || NGCResetButton::ms_bInhibitReset;
            Tick();
            // Looked up again because the tick may have freed the task, leaving the old pointer
            // dangling.
            task = Running<Task_SaveLoad>();
            if (task == nullptr) {
                return !Task_SaveLoad::sCurrentlyRunning;
            }
            Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
            // The flow's own question and the card layer's notices share one message box. The
            // task's state tells them apart: a question takes the next entry of `answers`, a
            // notice goes to NoticeAnswer.
            if (box.IsTRCShown() && task->m_State == PlatformSaveLoad::eState_WaitingForResponse) {
                ++mQuestions;
                // Button 1 is "Yes", go on without autosave, and 0 is "No", try again. With {0, 0,
                // 0, 1} three questions get No and the fourth Yes; later ones would get Yes too,
                // so a flow whose writes go on failing still ends.
                const long answer = answers.empty() ? 1 : answers.front();
                if (!answers.empty()) {
                    answers.erase(answers.begin());
                }
                box.AnswerTRC(answer);
            } else if (box.IsTRCShown() && Game().m_TRCMessages.m_bWaitingForResponse) {
                mNotices.push_back(box.TRCMessage());
                // The packages read the notice through its dynamic strings.
                const char16_t* shown = StringManager::Manager::m_Singleton.GetDynamicString("MEMCARD_TRC");
                // A missing string becomes "(none)", so that it shows up as a failed comparison
                // and not as a string built from null.
                EXPECT_EQ(std::u16string(shown != nullptr ? shown : u"(none)"), box.TRCMessage());
                box.AnswerTRC(NoticeAnswer(box.TRCMessage()));
            }
            // This waits in the host's time, not the simulated clock's, and gives other threads a
            // chance to run between rounds.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // Shows only that the file exists; ReadSaved is the check on what it contains.
    [[nodiscard]] bool Saved() const { return std::filesystem::exists(mRoot / "title/vantor/data/KSTRBQ0"); }
    // The profile image on the flash, read back by a fresh profile manager.
    bool ReadSaved(cVantorProfileManager& into) {
        Game().m_TaskParams.m_ActiveProfileIndex = 0;
        // The buffer may still hold the image of the save under test. Clearing it makes sure that
        // what is parsed below came from the flash.
        std::fill_n(Game().m_TaskParams.m_pFileBody, 8192, 0);
        Game().TASK_Load(true, true);
        for (int i = 0; i < 4000 && !Game().m_TaskLoad.IsCompleted(); ++i) {
            mSystem->SimUpdate();
            // No flow task is running here to carry notices to the message box, so they are
            // answered directly on the card layer.
            if (Game().m_TRCMessages.m_bWaitingForResponse) {
                Game().SelectOption(0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        if (Game().m_TaskLoad.m_Result != Memvo::RESULT_SUCCESS) {
            return false;
        }
        MemoryInputStream in(reinterpret_cast<const unsigned char*>(Game().m_TaskParams.m_pFileBody), 8192);
        return into.Deserialise(in);
    }

    // The game's clock, not the host's: the flows' waits are in time of the game, which the ticks pass in a
    // moment however busy the machine is.
    Host::ScopedSimulatedClock mClock;
    // Hides the base class's mRoot: that one is the write root for reports and dumps, this one the
    // flash directory. The base destructor still removes its own.
    std::filesystem::path mRoot;
    NStorage::System* mSystem = nullptr;
    Strings mStrings;
    // Declared after mStrings and so destroyed before it; the service registration does not
    // outlive the object it points to. The same goes for the pair below.
    ScopedService<iStringManagerServices> mStringService{&mStrings};
    Screens mScreens;
    ScopedService<iScreensServices> mScreenService{&mScreens};
    // RunFlow adds to this and the members below and does not reset them, so after several flows
    // in one test they cover all of those flows.
    bool mIconSeen = false;
    bool mIconRegistered = false;
    bool mResetHeld = false;
    int mQuestions = 0;
    std::vector<std::u16string> mNotices;
};

// The callback is a plain function, so the count lives outside the fixture. It carries over from
// test to test: set it to 0 before using it.
int gCallbacks = 0;
void CountCallback(void*) {
    ++gCallbacks;
}

TEST_F(SaveFlow, NewProfileWritesTheDefaultsThenSwitchesAutosaveOnAndShowsTheNextScreen) {
    // A value that differs from the default, so that reading 2000000 back below proves the flow
    // reset the profile before writing it.
    gVantorProfileManager.GetSlot().mClassicGameSlot.mHouseRules.mSalary = 1;  // gone with the defaults
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_NEW_PROFILE, "vant_KPW_splash.fng");
    EXPECT_TRUE(Task_SaveLoad::sCurrentlyRunning);
    ASSERT_TRUE(RunFlow());
    EXPECT_FALSE(Task_SaveLoad::sCurrentlyRunning);
    EXPECT_EQ(mScreens.mPushed, std::vector<std::string>{"vant_KPW_splash.fng"});
    EXPECT_TRUE(Game().m_TaskSetAutosave.IsAutosaveEnabled());
    EXPECT_NE(gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave, 0u);
    ASSERT_TRUE(Saved());
    // A separate manager, so the checks on it cannot be met by what the global one holds in
    // memory.
    cVantorProfileManager back;
    ASSERT_TRUE(ReadSaved(back));
    EXPECT_NE(back.GetSlot().mOptions.mFlags & Options::kAutosave, 0u);
    EXPECT_EQ(back.GetSlot().mClassicGameSlot.mHouseRules.mSalary, 2000000);
    EXPECT_EQ(Task_SaveLoad::LastResult(), Presentation::SaveFlowResult::Completed);
}

TEST_F(SaveFlow, AutosaveSwitchesAutosaveOnShowsTheIconAndHoldsResetDuringTheWrite) {
    // Without this flag the flow would complete without writing, as the next test shows.
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    gVantorProfileManager.GetSlot().mOptions.mFlags |= Options::kAutosave;
    // The stamp marks this profile: finding it in the image read back shows that the current state
    // was written.
    gVantorProfileManager.GetSlot().mMetaGame.SetStamp(1, 2, 0);
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_AUTO_SAVE, Callback0{});
    ASSERT_TRUE(RunFlow());
    EXPECT_TRUE(mIconSeen);
    EXPECT_TRUE(mIconRegistered);
    EXPECT_EQ(EngineTextureManager::Hash_FindEntry("tf_autosave_active", false), nullptr);  // released with the task
    EXPECT_TRUE(mResetHeld);
    EXPECT_FALSE(NGCResetButton::ms_bInhibitReset);
    EXPECT_TRUE(Game().m_TaskSetAutosave.IsAutosaveEnabled());
    cVantorProfileManager back;
    ASSERT_TRUE(ReadSaved(back));
    EXPECT_TRUE(back.GetSlot().mMetaGame.IsStampSet(1, 2));
}

// SetUp leaves kFlagCanSave clear, which is the case wanted here. The requester must still get its
// callback, or it would wait for ever.
TEST_F(SaveFlow, AManualSaveWithoutASaveMemoryWritesNothingAndCompletesAtOnce) {
    gCallbacks = 0;
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_MANUAL_SAVE, Callback0{&CountCallback, nullptr});
    ASSERT_TRUE(RunFlow());
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_FALSE(Saved());
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_MANUAL_SAVE, nullptr);  // no next screen: none pushed
    ASSERT_TRUE(RunFlow());
    EXPECT_TRUE(mScreens.mPushed.empty());
}

// The options screen waits for its save's callback; a request made while another flow runs is
// answered at once, so the screen closes.
struct OptionsDialog {
    bool mWaiting = false;
    bool mClosed = false;
    static void OnSaved(void* self) {
        auto* dialog = static_cast<OptionsDialog*>(self);
        dialog->mWaiting = false;
        dialog->mClosed = true;
    }
    void Close() {
        // Has to be set before the request: a dropped request calls OnSaved from within Activate,
        // and setting the flag afterwards would leave the screen waiting for an answer already
        // given.
        mWaiting = true;
        Task_SaveLoad::Activate(PlatformSaveLoad::MODE_MANUAL_SAVE, Callback0{&OptionsDialog::OnSaved, this});
    }
};

TEST_F(SaveFlow, ARequestDuringAFlowIsDroppedButAnsweredAtOnce) {
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    gCallbacks = 0;
    // This flow is accepted but gets no tick yet, so it is still running when the dialog makes its
    // request.
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_AUTO_SAVE, Callback0{&CountCallback, nullptr});
    OptionsDialog dialog;
    dialog.Close();
    EXPECT_FALSE(dialog.mWaiting);
    EXPECT_TRUE(dialog.mClosed);
    EXPECT_EQ(Task_SaveLoad::LastResult(), Presentation::SaveFlowResult::Dropped);
    EXPECT_EQ(PlatformSaveLoad::sMode, PlatformSaveLoad::MODE_AUTO_SAVE);  // the running flow is untouched
    ASSERT_TRUE(RunFlow());
    // One call, from the accepted flow. The dropped request was answered through the dialog and
    // leaves this count alone.
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_EQ(Task_SaveLoad::LastResult(), Presentation::SaveFlowResult::Completed);
}

// A full task heap: the flow cannot get its task, so it must end at once rather than refuse every
// later request as if it still ran.
TEST_F(SaveFlow, AFlowWhoseTaskCannotBeMadeEndsAtOnceAndTheNextIsAccepted) {
    QV::Allocator::IAllocator* const heap = mTasks.GetAllocator();
    std::vector<void*> fillers;
    // Takes 64-byte blocks until the heap refuses one. The test relies on the flow's task, or its
    // list node, not fitting in what is left.
    while (void* block = heap->Alloc(64, nullptr)) {
        fillers.push_back(block);
        ASSERT_LT(fillers.size(), 1000u);
    }
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_NEW_PROFILE, "vant_KPW_splash.fng");
    EXPECT_FALSE(Task_SaveLoad::sCurrentlyRunning);
    EXPECT_EQ(Task_SaveLoad::LastResult(), Presentation::SaveFlowResult::Failed);
    // The next screen is shown even when the flow fails, since nothing else would bring the boot
    // past this point.
    EXPECT_EQ(mScreens.mPushed, std::vector<std::string>{"vant_KPW_splash.fng"}) << "the boot goes on";
    EXPECT_EQ(mTasks.TaskCount(), 0u);

    for (void* block : fillers) {
        heap->Free(block, 0);
    }
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    gCallbacks = 0;
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_AUTO_SAVE, Callback0{&CountCallback, nullptr});
    // A dropped request is called back at once, so a count still at 0 tells an accepted one from a
    // dropped one.
    EXPECT_EQ(gCallbacks, 0) << "accepted, not dropped";
    ASSERT_TRUE(RunFlow());
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_TRUE(Saved());
}

// The game's autosave request through the save flows' services, from the command to the freed task.
TEST_F(SaveFlow, AnAutosaveFromTheGameRunsOnTheTicksAndItsTaskIsFreed) {
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    gVantorProfileManager.GetSlot().mOptions.mFlags |= Options::kAutosave;
    gVantorProfileManager.GetSlot().mMetaGame.SetStamp(4, 1, 0);
    auto* const tasks = static_cast<KRELL::LocalAllocator*>(mTasks.GetAllocator());
    // Taken before any task exists, to be compared once the flow is over.
    const std::uint32_t idle = tasks->GetCurrentMemUsage();
    // The command itself is known and returns true, yet makes no task, because no flow was
    // accepted through Activate beforehand.
    EXPECT_TRUE(Presentation::EventHandler::RunCommandString("Storage.Autosave"));
    EXPECT_EQ(mTasks.TaskCount(), 0u) << "sent by hand, no flow was accepted";
    iSaveFlowServices* const saves = Service<iSaveFlowServices>::Get();
    ASSERT_NE(saves, nullptr);
    saves->StartSaveLoad(7);
    EXPECT_FALSE(Task_SaveLoad::sCurrentlyRunning) << "an unknown mode is refused";

    // Mode 0 is the autosave, as the check on sMode confirms; 7 above matches no mode and starts
    // nothing.
    saves->StartSaveLoad(0);
    EXPECT_TRUE(Task_SaveLoad::sCurrentlyRunning);
    EXPECT_EQ(PlatformSaveLoad::sMode, PlatformSaveLoad::MODE_AUTO_SAVE);
    const Task_SaveLoad* const task = Running<Task_SaveLoad>();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->m_State, PlatformSaveLoad::eState_Start);
    // One tick takes the flow one state on, from Start to PlatformStart. The task is still listed
    // after it, so the pointer fetched above can be read again.
    Tick();
    EXPECT_EQ(task->m_State, PlatformSaveLoad::eState_PlatformStart);
    ASSERT_TRUE(RunFlow());
    EXPECT_TRUE(mIconSeen);
    EXPECT_EQ(Task_SaveLoad::LastResult(), Presentation::SaveFlowResult::Completed);
    EXPECT_EQ(mTasks.TaskCount(), 0u);
    EXPECT_EQ(tasks->GetCurrentMemUsage(), idle) << "the task and its node went back to the heap";
    cVantorProfileManager back;
    ASSERT_TRUE(ReadSaved(back));
    EXPECT_TRUE(back.GetSlot().mMetaGame.IsStampSet(4, 1));
}

// A save asked through the save flows' services with a completion: called back when the flow ends, and at
// once for a mode no flow has.
TEST_F(SaveFlow, ASaveWithACompletionCallsItBackWhenTheFlowEnds) {
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    iSaveFlowServices* const saves = Service<iSaveFlowServices>::Get();
    ASSERT_NE(saves, nullptr);
    gCallbacks = 0;
    // No flow has mode 9: the completion is called inside this call and no flow starts, so the
    // count is already 1 before the real save begins.
    saves->StartSaveLoadThen(9, Callback0{&CountCallback, nullptr});
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_FALSE(Task_SaveLoad::sCurrentlyRunning);
    saves->StartSaveLoadThen(PlatformSaveLoad::MODE_AUTO_SAVE, Callback0{&CountCallback, nullptr});
    EXPECT_TRUE(Task_SaveLoad::sCurrentlyRunning);
    // Still 1: an accepted save calls back at its end, not on being accepted.
    EXPECT_EQ(gCallbacks, 1);
    ASSERT_TRUE(RunFlow());
    EXPECT_EQ(gCallbacks, 2);
    EXPECT_TRUE(Saved());
}

TEST_F(SaveFlow, AFailedWriteAsksAndNoWritesAgainUntilYesTurnsAutosaveOff) {
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    // Set beforehand so that finding it clear at the end shows the effect of the final Yes.
    gVantorProfileManager.GetSlot().mOptions.mFlags |= Options::kAutosave;
    Host::Flash::SetRoot("");  // no flash at all: every write fails
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_MANUAL_SAVE, Callback0{});
    // Three times No and then Yes: every No leads to another write that fails and asks again,
    // which makes the four questions counted below.
    ASSERT_TRUE(RunFlow({0, 0, 0, 1}));
    EXPECT_EQ(mQuestions, 4);
    EXPECT_EQ(gVantorProfileManager.GetSlot().mOptions.mFlags & Options::kAutosave, 0u);
}

TEST_F(SaveFlow, NoRoomEndsTheFlowSilentlyWithoutSaving) {
    gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
    gVantorProfileManager.GetSlot().mOptions.mFlags |= Options::kAutosave;
    Host::FlashLimits limits;
    // Leaves the save no blocks to use. Unlike a failed write, this asks no question: the flow
    // ends by itself and clears both the can-save flag and the autosave option.
    limits.homeBlocks = 0;
    Host::Flash::SetLimits(limits);
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_MANUAL_SAVE, Callback0{});
    ASSERT_TRUE(RunFlow());
    EXPECT_EQ(mQuestions, 0);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave, 0u);
    EXPECT_EQ(gVantorProfileManager.GetSlot().mOptions.mFlags & Options::kAutosave, 0u);
}

// A power cut at each flash call of an autosave over a saved profile: the next boot restores the old
// profile or the new one, never nothing.
TEST_F(SaveFlow, APowerCutDuringAnAutosaveLeavesTheOldOrTheNewProfile) {
    // Writes the old profile, which does not carry the stamp (7, 3), and keeps a copy of the whole
    // flash to start every cut from the same state.
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_NEW_PROFILE, nullptr);
    ASSERT_TRUE(RunFlow());
    const std::filesystem::path snapshot = mRoot.string() + "-old";
    // A copy left over from an earlier run would make the copying below fail, since existing files
    // are not overwritten by default.
    std::filesystem::remove_all(snapshot);
    std::filesystem::copy(mRoot, snapshot, std::filesystem::copy_options::recursive);

    auto autosave = [&](int cutAfter) {
        // Set here and not in restart, whose SetDefaults would wipe it.
        gVantorProfileManager.GetSlot().mMetaGame.SetStamp(7, 3, 0);  // the new profile holds this stamp
        Host::Flash::ResetFaults();
        // A negative number means no cut; that run is used to count the flash calls.
        if (cutAfter >= 0) {
            Host::Flash::CutPowerAfter(cutAfter);
        }
        Task_SaveLoad::Activate(PlatformSaveLoad::MODE_AUTO_SAVE, Callback0{});
        // A write broken by the cut may bring up the flow's question. RunFlow's default answer is
        // Yes, so the flow ends and does not try again without end.
        return RunFlow();
    };
    auto restart = [&] {  // the old profile on the flash, a fresh run, the new profile in memory
        EndRun();
        std::filesystem::remove_all(mRoot);
        std::filesystem::copy(snapshot, mRoot, std::filesystem::copy_options::recursive);
        Host::Flash::ResetFaults();
        // The module is started only once the old files are back and the faults are cleared, so
        // that it comes up on an intact flash.
        StartRun();
        gVantorProfileManager.SetDefaults();
        gVantorProfileManager.mFlags = cVantorProfileManager::kFlagCanSave;
        gVantorProfileManager.GetSlot().mOptions.mFlags |= Options::kAutosave;
    };
    restart();
    ASSERT_TRUE(autosave(-1));
    // The number of flash calls in an undisturbed autosave sets the range of cuts: with 10 calls
    // the loop makes 11 runs, cutting after 0 up to 10 calls.
    const int calls = Host::Flash::TotalCalls();
    ASSERT_GT(calls, 3);
    int older = 0, newer = 0;
    for (int cut = 0; cut <= calls; ++cut) {
        restart();
        ASSERT_TRUE(autosave(cut)) << "cut after " << cut;

        EndRun();  // the next boot
        // Power is back for the next boot; what the cut left on the flash stays as it is.
        Host::Flash::ResetFaults();
        StartRun();
        // Fetched after StartRun, as the previous run's object is gone.
        NStorage::MemvoGame& game = Game();
        game.m_TaskParams.m_ActiveProfileIndex = 0;
        game.TASK_BootupCheck();
        // Both have to finish: the check finds the entry, and the load brings in the body that is
        // parsed below.
        for (int tick = 0; tick < 4000 && !(game.GetTaskBootupCheck()->IsCompleted() && game.m_TaskLoad.IsCompleted());
             ++tick) {
            mSystem->SimUpdate();
            if (game.m_TRCMessages.m_bWaitingForResponse) {
                game.SelectOption(0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(game.GetTaskBootupCheck()->WasEntryFound()) << "cut after " << cut;
        MemoryInputStream in(reinterpret_cast<const unsigned char*>(game.m_TaskParams.m_pFileBody), 8192);
        cVantorProfileManager restored;
        ASSERT_TRUE(restored.Deserialise(in)) << "cut after " << cut;
        // Holds for either outcome: the new-profile flow saved the old profile with autosave on,
        // and restart switches it on for the new one.
        EXPECT_NE(restored.GetSlot().mOptions.mFlags & Options::kAutosave, 0u) << "cut after " << cut;
        (restored.GetSlot().mMetaGame.IsStampSet(7, 3) ? newer : older) += 1;
    }
    EXPECT_GT(older, 0);  // the cuts reach both sides of the write
    EXPECT_GT(newer, 0);
    // TearDown removes mRoot but does not know of this copy beside it.
    std::filesystem::remove_all(snapshot);
}

// The boot-time check, from the setting up of the memory-card layer to the splash screen.
class BootupFlow : public SaveFlow {
protected:
    // Starts the check by its command and ticks it to its end, answering notices with their first button.
    bool RunBootup() {
        // Fails at once if the command is refused or leaves no check in the task list; otherwise
        // the loop below would take the missing task for a finished one.
        if (!Presentation::EventHandler::RunCommandString("Storage.Bootup") ||
            Running<Presentation::Task_Bootup>() == nullptr) {
            return false;
        }
        for (int tick = 0; tick < 4000; ++tick) {
            mSystem->SimUpdate();
            Tick();
            const Presentation::Task_Bootup* task = Running<Presentation::Task_Bootup>();
            // True means that the check itself is over. It may have handed over to a new-profile
            // flow, which the caller then has to finish with RunFlow.
            if (task == nullptr) {
                return true;
            }
            Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
            // The notice of a damaged profile comes from the boot task, not from the card layer,
            // so it is told apart by the task's state and kept for the test to compare.
            if (box.IsTRCShown() && task->m_State == Presentation::Task_Bootup::eState_SaveCorrupt) {
                mCorruptNotice = box.TRCMessage();
                box.AnswerTRC(0);
            } else if (box.IsTRCShown() && Game().m_TRCMessages.m_bWaitingForResponse) {
                box.AnswerTRC(NoticeAnswer(box.TRCMessage()));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    // Acts as switching the game off and on: the flash files stay, while memory goes back to the
    // defaults and the list of screens is emptied. What the next boot restores therefore comes
    // from flash.
    void NewRun() {
        EndRun();
        Host::Flash::ResetFaults();
        StartRun();
        gVantorProfileManager.SetDefaults();
        gVantorProfileManager.mFlags = 0;
        mScreens.mPushed.clear();
    }
    std::u16string mCorruptNotice;
};

TEST_F(BootupFlow, TaskCreateSetsUpTheLayerOnceWithItsFallbackTexts) {
    EndRun();
    // Brought up by hand and not by StartRun, which would set up the card layer itself and leave
    // Task_Create nothing to do.
    mSystem = new NStorage::System();
    ASSERT_EQ(mSystem->Init(), 0);
    ASSERT_EQ(Game().m_Memcard, nullptr);
    ASSERT_TRUE(Presentation::EventHandler::RunCommandString("OnActivateFrontEndChapter"));
    ASSERT_NE(Running<Presentation::Task_Create>(), nullptr);
    Tick();
    EXPECT_EQ(mTasks.TaskCount(), 0u) << "done in one update and freed";
    ASSERT_NE(Game().m_Memcard, nullptr);
    EXPECT_EQ(std::u16string(Game().mContentName), u"FileName_One");
    EXPECT_EQ(std::u16string(Game().m_TypeName), u"");
    EXPECT_EQ(std::u16string(Game().m_Banner.mSaveBanner.mComment2), u"Dev IPL 2");
    // The same sizes that StartRun passes, so the other tests run on the layout the game itself
    // sets up.
    EXPECT_EQ(Game().m_SaveGameHeaderSize, 56);
    EXPECT_EQ(Game().m_SaveGameSize, 8192);
    MemvoIface::MemcardInterface* made = Game().m_Memcard;
    // This task is not in the handler's list; its Update is called directly. True means finished,
    // and the unchanged pointer shows that no second layer was made.
    Presentation::Task_Create create;
    EXPECT_TRUE(create.Update());  // already set up: finishes at once, nothing new
    EXPECT_EQ(Game().m_Memcard, made);
}

// The boot's legal text asks for the autosave warning while this holds: from the layer's set-up until a
// check starts.
TEST_F(BootupFlow, TheCheckIsPendingFromTheLayersSetUpUntilACheckStarts) {
    EndRun();
    mSystem = new NStorage::System();
    ASSERT_EQ(mSystem->Init(), 0);
    // A static flag that an earlier test in the same process may have set.
    Presentation::Task_Bootup::sStarted = false;
    EXPECT_FALSE(Presentation::BootupCheckPending()) << "no layer yet";
    ASSERT_TRUE(Presentation::EventHandler::RunCommandString("OnActivateFrontEndChapter"));
    // The command just queues Task_Create; the layer exists after this tick.
    Tick();
    EXPECT_TRUE(Presentation::BootupCheckPending());
    ASSERT_TRUE(RunBootup());
    EXPECT_FALSE(Presentation::BootupCheckPending());
    // The flash holds no profile, so the check started a new-profile flow. It is run to its end
    // here so that nothing is left running.
    ASSERT_TRUE(RunFlow());
}

TEST_F(BootupFlow, AFirstStartMakesANewProfileAndTheNextRunRestoresIt) {
    ASSERT_TRUE(RunBootup());
    EXPECT_TRUE(Task_SaveLoad::sCurrentlyRunning);
    ASSERT_NE(Running<Task_SaveLoad>(), nullptr) << "the check hands over to the new-profile flow";
    EXPECT_EQ(PlatformSaveLoad::sMode, PlatformSaveLoad::MODE_NEW_PROFILE);
    // The splash screen waits for the new-profile flow; pushing it now would show it before the
    // profile is saved.
    EXPECT_TRUE(mScreens.mPushed.empty());
    ASSERT_TRUE(RunFlow());
    EXPECT_EQ(mScreens.mPushed, std::vector<std::string>{"vant_KPW_splash.fng"});
    ASSERT_TRUE(Saved());

    // An option changed and saved on the options screen is back in the next run, autosave on.
    gVantorProfileManager.GetSlot().mOptions.mFlags |= Options::kSubtitles;
    // This save can write because the new-profile flow has set kFlagCanSave.
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_MANUAL_SAVE, Callback0{});
    ASSERT_TRUE(RunFlow());
    NewRun();
    ASSERT_TRUE(RunBootup());
    EXPECT_EQ(mScreens.mPushed, std::vector<std::string>{"vant_KPW_splash.fng"});
    // With a profile found, the check pushes the splash itself and starts no flow.
    EXPECT_FALSE(Task_SaveLoad::sCurrentlyRunning);
    EXPECT_NE(gVantorProfileManager.GetSlot().mOptions.mFlags & Options::kSubtitles, 0u);
    EXPECT_NE(gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave, 0u);
    EXPECT_TRUE(Game().m_TaskSetAutosave.IsAutosaveEnabled());
}

TEST_F(BootupFlow, ABrokenProfileIsReportedAndTheGameGoesOnWithTheDefaults) {
    Task_SaveLoad::Activate(PlatformSaveLoad::MODE_NEW_PROFILE, nullptr);
    ASSERT_TRUE(RunFlow());
    // The same profile written again with one byte of its image changed: the library's own checks
    // hold, the profile's checksum does not.
    Presentation::WriteProfileImage(&Game());
    // Flips one bit inside the 8192-byte body. It has to come after WriteProfileImage, which fills
    // in the profile's checksum, and before TASK_Save, so that the library takes the changed bytes
    // for the proper contents.
    Game().m_TaskParams.m_pFileBody[4000] ^= 0x10;
    Game().TASK_Save();
    for (int i = 0; i < 4000 && !Game().m_TaskSave.IsCompleted(); ++i) {
        mSystem->SimUpdate();
        if (Game().m_TRCMessages.m_bWaitingForResponse) {
            Game().SelectOption(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_EQ(Game().m_TaskSave.GetResult(), Memvo::RESULT_SUCCESS);
    NewRun();
    gVantorProfileManager.GetSlot().mOptions.mFlags = 0;
    ASSERT_TRUE(RunBootup());
    EXPECT_EQ(mCorruptNotice, u"The ledger was damaged.");
    EXPECT_EQ(mScreens.mPushed, std::vector<std::string>{"vant_KPW_splash.fng"});
    // Saving stays off after the damage was reported, so autosaves do not write over the stored
    // profile.
    EXPECT_EQ(gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave, 0u);
    EXPECT_EQ(gVantorProfileManager.GetSlot().mClassicGameSlot.mHouseRules.mStartCash, 15000000);
}

TEST_F(BootupFlow, NoRoomAndNoProfileGoStraightToTheSplash) {
    Host::FlashLimits limits;
    // With no blocks and no stored profile there is nothing to load and nowhere to save, so the
    // check starts no new-profile flow and pushes the splash itself.
    limits.homeBlocks = 0;
    Host::Flash::SetLimits(limits);
    ASSERT_TRUE(RunBootup());
    EXPECT_FALSE(Task_SaveLoad::sCurrentlyRunning);
    EXPECT_EQ(mScreens.mPushed, std::vector<std::string>{"vant_KPW_splash.fng"});
    EXPECT_FALSE(Saved());
}

}  // namespace save_flow_test
