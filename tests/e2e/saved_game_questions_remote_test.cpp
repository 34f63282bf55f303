// The engine program's questions about saves, answered by remote 0 alone. A first start on an empty save
// root passes the autosave warning and the save's question of keeping the ledger with the d-pad and A. The
// save root then holds a Classic game in progress of one person and three computers, as a game left
// unfinished leaves it. The next start reaches the Tellus splash, whose play button asks whether to load
// that game: No asks whether to start afresh over it, and No there returns to the splash with the game kept;
// asked again, Yes loads it, and with the person's remote mapped the remote check passes to the game's
// opening movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/presentation_tasks/save_bootup_tasks.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/scene/message/message_box.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "render/shader/screen.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/program_run_support.h"
#include "tests/e2e/saved_profile.h"

namespace saved_game_questions_e2e {  // unity builds join the end-to-end tests' files
namespace {

using program_run_support::Check;
using program_run_support::Failures;
using program_run_support::Idle;
using program_run_support::Press;
using program_run_support::RunUntil;
using program_run_support::Showing;
using program_run_support::WaitFor;

using saved_profile::SaveFile;

// Starts the program on the save root with remote 0 plugged in, and answers the autosave warning as a
// person does: Down lights its OK, A presses it.
void StartAndPassTheWarning(const std::filesystem::path& root) {
    std::vector<std::string> words = {"vantor", "-NoFMV", "-saveroot=" + root.string()};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    WaitFor<cFeAutoSaveWarning>(cFeAutoSaveWarning::kPackage);
    Press(WPAD_BUTTON_DOWN);
    Press(WPAD_BUTTON_A);
    Check(Presentation::Task_Bootup::sStarted, "the save check started by the warning's OK");
}

cFeOpeningSplashKPW* Title() {
    return Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage);
}

// A notice of the save layer with buttons is up and has faded in.
bool NoticeAsks() {
    const cTRCScalableDialog* dialog = cTRCScalableDialog::sm_TRCInstance;
    return dialog != nullptr && Vant::gVNGameSceneMessageBox.IsTRCShown() && !dialog->IsFading() &&
           cTRCScalableDialog::sm_TRCDialogData.m_MaxButtonIdx >= 0;
}

// The save flows' question dialog asks the wrapper's question, faded in and taking input.
bool Asks(const IScalableDialogCallback* question) {
    const cWrapperScalableDialog* dialog = cWrapperScalableDialog::sm_WrapperInstance;
    const FEPackage* package = dialog != nullptr ? dialog->GetPackage() : nullptr;
    return package != nullptr && package->bInputEnabled && !dialog->IsFading() &&
           cWrapperScalableDialog::sm_WrapperDialogData.m_pCallback == question;
}

// What a person does at a question: Down lights its first button, Right moves to the second, A chooses.
void Answer(const int button) {
    Press(WPAD_BUTTON_DOWN);
    for (int n = 0; n < button; ++n) {
        Press(WPAD_BUTTON_RIGHT);
    }
    Press(WPAD_BUTTON_A);
}

[[noreturn]] void End(const char* success) {
    if (Failures() == 0) {
        std::fprintf(stderr, "%s\n", success);
    }
    std::_Exit(Failures() > 0 ? 1 : 0);
}

// The first start: the empty save root's question answered by the remote, the new profile written.
[[noreturn]] void FirstStart(const std::filesystem::path& root) {
    StartAndPassTheWarning(root);
    int answered = 0;
    Check(RunUntil([&answered] {
              if (NoticeAsks()) {
                  Answer(0);
                  ++answered;
              }
              return Title() != nullptr;
          }),
          "the title after the new profile");
    Check(answered >= 1, "the save's question answered by the remote");
    Check(std::filesystem::exists(SaveFile(root)), "the new profile's save");
    End("The first start wrote a profile");
}

// The profile of the save file with a Classic game in progress of one person and three computers.
bool LeaveAClassicGameInProgress(const std::filesystem::path& file) {
    return saved_profile::Change(file, [](cVantorProfile& profile) {
        cVantorProfile::ClassicGameSlot& slot = profile.mClassicGameSlot;
        using LoadData = cVantorProfile::LoadData;
        const std::int32_t types[4] = {LoadData::ePT_Human, LoadData::ePT_EasyAI, LoadData::ePT_MediumAI,
                                       LoadData::ePT_HardAI};
        std::copy(std::begin(types), std::end(types), std::begin(slot.mLoadData.mPlayerTypes));
        slot.mLoadData.mControllerMode = 0;
        slot.mFlags |= cVantorProfile::kSlotInProgress;
    });
}

// The next start: the saved game's questions, each answered by the remote.
[[noreturn]] void NextStart(const std::filesystem::path& root) {
    StartAndPassTheWarning(root);
    Check(RunUntil([] { return Title() != nullptr; }), "the title after the restore");
    cFeOpeningSplashKPW* title = Title();
    Check(title != nullptr && RunUntil([title] { return !title->m_HidingStartMessage; }), "the start message");
    Press(WPAD_BUTTON_A);  // the remote that starts is player 0's
    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* select = cFeOpeningSplashKPW::GameSelectPackage(disc != nullptr ? disc->gameName : nullptr,
                                                                ::Screen::m_TVAspectType == eTVASPECT_16_9);
    Check(RunUntil([select] { return Showing<cFeGameSelectKPW>(select) != nullptr; }), "the game select");
    Idle(12);
    // The game select's edition button launches the edition as a program of its own, which nothing on this
    // host runs (the boot's remote run ends there); the edition starts on the Tellus splash, opened here.
    VantorFEng::SwitchPackage(cFeXKSplash::kPackage);
    WaitFor<cFeXKSplash>(cFeXKSplash::kPackage);
    const auto inProgress = [] {
        return (gVantorProfileManager.GetSlot().mClassicGameSlot.mFlags & cVantorProfile::kSlotInProgress) != 0;
    };
    Check(inProgress(), "the saved game restored");

    // Play asks about the saved game; No, then No to starting afresh, returns to the splash.
    Press(WPAD_BUTTON_A);
    Check(RunUntil([] { return Asks(&gLoadGameQueryDialog); }, 200), "the load question");
    Answer(1);
    Check(RunUntil([] { return Asks(&gOverwriteWarningDialog); }, 200), "the overwrite question in its place");
    Answer(1);
    Check(RunUntil([] { return cWrapperScalableDialog::sm_WrapperInstance == nullptr; }, 200), "the question gone");
    Check(WaitFor<cFeXKSplash>(cFeXKSplash::kPackage) != nullptr, "back on the splash");
    Check(inProgress(), "the saved game kept");

    // Asked again, Yes loads it: one person, whose remote is mapped, passes the remote check.
    Press(WPAD_BUTTON_A);
    Check(RunUntil([] { return Asks(&gLoadGameQueryDialog); }, 200), "the load question again");
    Answer(0);
    Check(RunUntil([] { return VantorFEng::IsPackagePushed(cFeXKIntroFMV::kPackage); }, 200),
          "the saved game's opening movie");
    Check(inProgress(), "the saved game loading");
    End("The saved game's questions answered the remote");
}

[[noreturn]] void TwoStarts(const std::filesystem::path& root) {
    std::filesystem::remove_all(root);
    Check(program_process::RunOnItsOwn([&] { FirstStart(root); }), "the first start");
    Check(LeaveAClassicGameInProgress(SaveFile(root)), "a Classic game in progress on the save root");
    if (Failures() > 0) {
        End("");
    }
    NextStart(root);
}

}  // namespace

TEST(SavedGameQuestionsDeathTest, ARemoteAnswersTheSavedGamesQuestions) {
    // Named after the test, not the process: the same in a death test's own process.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vantor-saved-game-questions-flash";
    EXPECT_EXIT(TwoStarts(root), testing::ExitedWithCode(0), "The saved game's questions answered the remote");
    std::filesystem::remove_all(root);
}

}  // namespace saved_game_questions_e2e
