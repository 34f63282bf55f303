// The engine program on an empty save root, headless, with one scripted remote: the legal screens set up
// the memory card, the autosave warning's OK starts the save check, which finds nothing and, once the
// player agrees, writes a new profile and its banner before the title. An option changed on the options
// screen is saved, and an autosave puts up its icon. A second run restores that profile, the option
// included, with autosave on, and a Classic round's start autosaves under the icon. A damaged file and a
// profile whose own checksum is broken each raise their notice. The warning, the notices and the icon
// (over the game select, whose frame does not move) are compared with golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "entities/presentation/string_manager_services.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/presentation_tasks/save_bootup_tasks.h"
#include "frontend/presentation_tasks/save_load_task.h"
#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/menus/options.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/services/save_flow_services.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/message/message_box.h"
#include "input/input_manager.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "save/profile/profile_manager.h"
#include "save/storage_system/memvo_game.h"
#include "save/storage_system/storage_system.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/program_run_support.h"
#include "tests/support/golden_picture.h"
#include "tools/formats/save_file_writer.h"
#include "world/presentation/task_handler.h"

namespace save_boot_e2e {  // unity builds join the end-to-end tests' files
namespace {

using Options = cVantorProfile::Options;
using Presentation::Task_SaveLoad;

constexpr std::uintmax_t kSaveFileBytes = 16384;
constexpr std::size_t kFlashAndLibraryHeaders = 8 + 28;
constexpr std::size_t kProfileHeaderBytes = 56;
constexpr std::size_t kProfileImageBytes = 8192;

using program_run_support::Check;
using program_run_support::Failures;
using program_run_support::Idle;
using program_run_support::MatchFrame;
using program_run_support::Pass;
using program_run_support::Press;
using program_run_support::RunUntil;
using program_run_support::Showing;
using program_run_support::WaitFor;

std::filesystem::path HomeDir(const std::filesystem::path& root) {
    return root / "title" / "vantor" / "data";
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

NStorage::MemvoGame* Game() {
    NStorage::System* system = NStorage::System::Get();
    return system != nullptr ? system->Game() : nullptr;
}

bool AutosaveEnabled() {
    const NStorage::MemvoGame* game = Game();
    return game != nullptr && game->m_TaskSetAutosave.IsAutosaveEnabled();
}

const Task_SaveLoad* RunningSave() {
    const Presentation::TaskHandler* handler = Presentation::TaskHandler::GetSingletonPtr();
    for (const auto* node = handler != nullptr ? handler->GetHead() : nullptr; node != nullptr; node = node->m_pNext) {
        if (const auto* task = dynamic_cast<const Task_SaveLoad*>(node->m_pState)) {
            return task;
        }
    }
    return nullptr;
}

// The default profile's subtitles option; the first run turns it the other way on the options screen.
bool DefaultSubtitles() {
    static cVantorProfileManager fresh;
    fresh.SetDefaults();
    return (fresh.GetSlot().mOptions.mFlags & Options::kSubtitles) != 0;
}

// An automatic save is being written with the autosave icon up.
bool IconShown() {
    const Task_SaveLoad* save = RunningSave();
    return save != nullptr && Task_SaveLoad::sMode == Presentation::PlatformSaveLoad::MODE_AUTO_SAVE &&
           save->ShowsAutosaveIcon();
}

// Boots with the save root given, through the legal screens to the autosave warning (the memory card set
// up by then), and presses its OK: the save check starts.
void BootToTheSaveCheck(const std::filesystem::path& root, const std::filesystem::path& frames,
                        const char* warningGolden) {
    std::vector<std::string> words = {"vantor", "-NoFMV", "-saveroot=" + root.string()};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);       // plugged in before the game listens
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    Check(RunUntil([] { return !cFeQVLegalFMV::sFirstConstruction; }), "the legal movie");
    Check(RunUntil([] { return Game() != nullptr && Game()->m_Memcard != nullptr; }),
          "the memory card set up by the legal movie");
    Check(WaitFor<cFeAutoSaveWarning>(cFeAutoSaveWarning::kPackage) != nullptr, "the autosave warning");
    Check(!VantorFEng::IsPackagePushed(cFeOpeningSplashKPW::kPackage), "no title before the warning");
    Check(!Presentation::Task_Bootup::sStarted, "no save check before the warning's OK");
    if (warningGolden != nullptr) {
        MatchFrame(frames, warningGolden);
    }
    // The d-pad lights the warning's OK, its only button, and A presses it.
    Press(WPAD_BUTTON_DOWN);
    Idle(6);
    Press(WPAD_BUTTON_A);
    Check(Presentation::Task_Bootup::sStarted, "the save check started by the warning's OK");
    Check(!VantorFEng::IsPackagePushed(cFeAutoSaveWarning::kPackage), "the warning gone");
}

bool TitleShown() {
    return Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage) != nullptr;
}

// The system notice of the save layer or the game, its text as shown.
bool NoticeShown(const std::u16string& text) {
    return Vant::gVNGameSceneMessageBox.IsTRCShown() && Vant::gVNGameSceneMessageBox.TRCMessage() == text;
}

std::u16string CardText(const int id) {
    const char16_t* text = NStorage::PlatformLocaleGetStrCallback(id);
    return text != nullptr ? text : u"";
}

std::u16string ManagerText(const char* id) {
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(id) : nullptr;
    return text != nullptr ? text : u"";
}

// A notice with buttons to answer is up and has faded in.
bool NoticeAsks() {
    const cTRCScalableDialog* dialog = cTRCScalableDialog::sm_TRCInstance;
    return dialog != nullptr && Vant::gVNGameSceneMessageBox.IsTRCShown() && !dialog->IsFading() &&
           cTRCScalableDialog::sm_TRCDialogData.m_MaxButtonIdx >= 0;
}

// Answers the notice with remote 0 as a player does: the d-pad lights its first button, Right moves to the
// second, A chooses. The dialog then fades out before it reports the choice; the next notice may follow in a
// dialog of its own.
void AnswerNotice(const int button) {
    Check(RunUntil(NoticeAsks, 100), "a notice that asks");
    const cTRCScalableDialog* dialog = cTRCScalableDialog::sm_TRCInstance;
    const FEPackage* package = dialog != nullptr ? dialog->GetPackage() : nullptr;
    if (package == nullptr) {
        return;
    }
    Press(WPAD_BUTTON_DOWN);
    for (int n = 0; n < button; ++n) {
        Press(WPAD_BUTTON_RIGHT);
    }
    Press(WPAD_BUTTON_A);
    // The dialog takes no more input once it has its answer.
    Check(cTRCScalableDialog::sm_TRCInstance != dialog || !package->bInputEnabled, "the notice answered by the remote");
    Idle(20);
}

// Runs passes until the condition holds, answering each notice of the save layer as a player would: yes to
// writing over the kept ledger (texts 24 and 25, their second button), the first button otherwise.
bool RunAnswering(const std::function<bool()>& done, const int passes = 2000) {
    for (int pass = 0; pass < passes && !done(); ++pass) {
        Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
        if (NoticeAsks()) {
            const bool overwrite = box.TRCMessage() == CardText(24) || box.TRCMessage() == CardText(25);
            AnswerNotice(overwrite ? 1 : 0);
        }
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

[[noreturn]] void End(const char* success) {
    if (Failures() == 0) {
        std::fprintf(stderr, "%s\n", success);
    }
    std::_Exit(Failures() > 0 ? 1 : 0);
}

// The first run: an empty flash gets a new profile and its banner before the title; the options screen
// then saves a changed option.
[[noreturn]] void FirstRun(const std::filesystem::path& root, const std::filesystem::path& frames) {
    BootToTheSaveCheck(root, frames, "save_autosave_warning");
    Check(RunUntil([] { return Task_SaveLoad::sCurrentlyRunning; }), "a save flow");
    Check(Task_SaveLoad::sMode == Presentation::PlatformSaveLoad::MODE_NEW_PROFILE, "the new-profile flow");
    Check(RunUntil([] { return Vant::gVNGameSceneMessageBox.IsTRCShown(); }), "the save's question");
    Idle(12);
    Check(NoticeShown(CardText(26)), "the save's question is card text 26");
    MatchFrame(frames, "save_keep_question");
    AnswerNotice(0);
    Check(RunUntil(TitleShown), "the title after the new profile");
    const std::filesystem::path home = HomeDir(root);
    Check(std::filesystem::exists(home / "KSTRBQ0") && std::filesystem::file_size(home / "KSTRBQ0") == kSaveFileBytes,
          "a save file of one 16 KiB block");
    Check(std::filesystem::exists(home / "banner.bin"), "the banner");
    const cVantorProfile& profile = gVantorProfileManager.GetSlot();
    Check((profile.mOptions.mFlags & Options::kAutosave) != 0, "the new profile's autosave option");
    Check((gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave) != 0, "saving possible");
    Check(AutosaveEnabled(), "autosave on");

    // The options screen: subtitles the other way, accepted, and saved before the game select. A person opens
    // it only from a game's pause menu (played by remote script in classic_pause_program_test.cpp), which this
    // run does not reach: it is switched to from the title. On it the remote plays as a person's: from the
    // accept button up past the credits to the subtitles and A, then down again to accept and A.
    const std::vector<std::uint8_t> before = ReadBytes(home / "KSTRBQ0");
    VantorFEng::SwitchPackage(cFeOptions::kPackage);
    const auto* options = WaitFor<cFeOptions>(cFeOptions::kPackage);
    Press(WPAD_BUTTON_UP);
    Press(WPAD_BUTTON_UP);
    Press(WPAD_BUTTON_A);
    Check(options != nullptr && options->mSubtitles != DefaultSubtitles(), "subtitles changed");
    Press(WPAD_BUTTON_DOWN);
    Press(WPAD_BUTTON_DOWN);
    Press(WPAD_BUTTON_A);
    Check(RunAnswering([] { return !Task_SaveLoad::sCurrentlyRunning; }), "the manual save's end");
    Check(Task_SaveLoad::sMode == Presentation::PlatformSaveLoad::MODE_MANUAL_SAVE, "a manual save");
    Check(RunUntil([] { return VantorFEng::IsPackagePushed(cFeOptions::kGameSelectPackage); }), "the game select");
    Check(((profile.mOptions.mFlags & Options::kSubtitles) != 0) != DefaultSubtitles(), "the option in the profile");
    Check(ReadBytes(home / "KSTRBQ0") != before, "the option written");

    // An autosave as the game module asks for one, here over the game select: the icon is up while it writes.
    // Called from here: a person's game autosaves only on the board, where the icon is checked in the next run.
    Idle(12);
    if (iSaveFlowServices* saves = Service<iSaveFlowServices>::Get()) {
        saves->StartSaveLoad(Presentation::PlatformSaveLoad::MODE_AUTO_SAVE);
    }
    Check(RunUntil(IconShown, 400), "the autosave's icon");
    if (IconShown()) {
        MatchFrame(frames, "save_autosave_icon");
    }
    Check(RunAnswering([] { return !Task_SaveLoad::sCurrentlyRunning; }), "the autosave's end");
    End("The first run saved a new profile");
}

// What the set-up screens leave in the profile for a game of four computer seats on the main board.
void SetUpFourComputerSeats() {
    cVantorProfile::ClassicGameSlot& slot = gVantorProfileManager.GetSlot().mClassicGameSlot;
    const std::int32_t levels[4] = {cVantorProfile::LoadData::ePT_EasyAI, cVantorProfile::LoadData::ePT_MediumAI,
                                    cVantorProfile::LoadData::ePT_HardAI, cVantorProfile::LoadData::ePT_MediumAI};
    Vant::cVNCComputerGame::SetupSlot(slot, 4, levels, cVantorProfile::LoadData::THEME_TELLUS);
    slot.mHouseRules.SetDefaults(cVantorProfile::LoadData::THEME_CLASSIC);
    for (cVNBoardSaveData::cPlayerInfo& player : slot.mSaveData.m_pPlayers) {
        player.m_Money = slot.mHouseRules.mStartCash;
    }
    gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
}

std::string ReadDemo(const char* name) {
    std::ifstream in(std::string("data/demo/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The second run: the profile comes back with its option and autosave on; the first round of a Classic
// game autosaves with the icon shown.
[[noreturn]] void SecondRun(const std::filesystem::path& root, const std::filesystem::path& frames) {
    const rules_test::ScopedValuesTable values(ReadDemo("property_values.csv"));
    const std::vector<std::uint8_t> saved = ReadBytes(HomeDir(root) / "KSTRBQ0");
    BootToTheSaveCheck(root, frames, nullptr);
    Check(RunUntil(TitleShown), "the title after the restore");
    Check(!Task_SaveLoad::sCurrentlyRunning && Task_SaveLoad::sMode != Presentation::PlatformSaveLoad::MODE_NEW_PROFILE,
          "no new profile");
    const cVantorProfile& profile = gVantorProfileManager.GetSlot();
    Check(((profile.mOptions.mFlags & Options::kSubtitles) != 0) != DefaultSubtitles(), "the saved option back");
    Check((profile.mOptions.mFlags & Options::kAutosave) != 0, "the autosave option back");
    Check((gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave) != 0, "saving possible");
    Check(AutosaveEnabled(), "autosave on");

    // A Classic game: its first round's start autosaves. Set up in the profile and loaded from here, so that the
    // save layer's tasks and the icon can be read as it runs; the set-up screens are played by remote script in
    // classic_setup_remote_test.cpp.
    VantorFEng::PopPackage(cFeOpeningSplashKPW::kPackage);
    Check(RunUntil([] { return !VantorFEng::IsPackagePushed(cFeOpeningSplashKPW::kPackage); }, 100), "the title gone");
    SetUpFourComputerSeats();
    gVantor.LoadGame();
    Check(RunUntil([] { return gVantor.m_State == Vantor::GAME_INTRO; }, 4000), "the board's streams");
    const auto flyBy = [] { return dynamic_cast<cFlyByAction*>(gVNActionManager.GetSlot(0)); };
    Check(RunUntil([&flyBy] { return flyBy() != nullptr; }, 4000), "the fly-by");
    InputManager::SetPlayerControllerIndex(0, 0);
    Idle(20);
    Pass(WPAD_BUTTON_A);  // the menus' Start
    Check(RunUntil(IconShown, 4000), "the round's autosave with its icon");
    Check(EngineTextureManager::IsLoaded(EngineTextureManager::Hash_FindEntry("tf_autosave_active", false)),
          "the icon's texture from the disc");
    Check(RunAnswering([] { return !Task_SaveLoad::sCurrentlyRunning; }), "the autosave's end");
    Check(gVantor.mMemoryCardSaves >= 1, "the game module's autosave");
    Check(ReadBytes(HomeDir(root) / "KSTRBQ0") != saved, "the autosave written");
    End("The second run restored the profile and autosaved");
}

// A run over a damaged save: the notice with that text is shown, and answering it leads to the title with
// the profile's defaults.
[[noreturn]] void DamagedRun(const std::filesystem::path& root, const std::filesystem::path& frames,
                             const std::function<std::u16string()>& notice, const char* golden) {
    BootToTheSaveCheck(root, frames, nullptr);
    const std::u16string text = notice();
    Check(!text.empty(), "the notice's text");
    Check(RunUntil([&text] { return NoticeShown(text); }), std::string("the notice of ") + golden);
    Idle(12);
    MatchFrame(frames, golden);
    for (int answer = 0; answer < 8 && !TitleShown(); ++answer) {
        if (NoticeAsks()) {
            AnswerNotice(0);
        }
        (void)RunUntil([] { return TitleShown() || NoticeAsks(); }, 400);
    }
    Check(TitleShown(), "the title after the notice");
    const cVantorProfile& profile = gVantorProfileManager.GetSlot();
    Check(((profile.mOptions.mFlags & Options::kSubtitles) != 0) == DefaultSubtitles(), "the default option");
    End("The damaged save was reported");
}

// A run over a save root the host cannot use: the save check finds it full, its one notice is answered,
// and the title follows with the profile's defaults and no save possible.
[[noreturn]] void UnusableRootRun(const std::filesystem::path& root, const std::filesystem::path& frames) {
    BootToTheSaveCheck(root, frames, nullptr);
    std::vector<std::u16string> notices;
    const auto note = [&notices] {
        const std::u16string& text = Vant::gVNGameSceneMessageBox.TRCMessage();
        if (NoticeAsks() && (notices.empty() || notices.back() != text)) {
            notices.push_back(text);
        }
        return TitleShown();
    };
    Check(RunAnswering(note), "the title after the notice");
    Check(notices == std::vector<std::u16string>{CardText(22)}, "only the notice of a full memory");
    const cVantorProfile& profile = gVantorProfileManager.GetSlot();
    Check(((profile.mOptions.mFlags & Options::kSubtitles) != 0) == DefaultSubtitles(), "the default option");
    Check((gVantorProfileManager.mFlags & cVantorProfileManager::kFlagCanSave) == 0, "no saving");
    End("The unusable save root was reported");
}

[[noreturn]] void FirstAndSecondRuns(const std::filesystem::path& root, const std::filesystem::path& frames) {
    std::filesystem::remove_all(root);
    Check(program_process::RunOnItsOwn([&] { FirstRun(root, frames); }), "the first run");
    Check(std::filesystem::exists(HomeDir(root) / "KSTRBQ0"), "the first run's save");
    SecondRun(root, frames);
}

[[noreturn]] void RunsOverDamagedSaves(const std::filesystem::path& root, const std::filesystem::path& frames) {
    std::filesystem::remove_all(root);
    Check(program_process::RunOnItsOwn([&] { FirstRun(root, frames); }), "the first run");
    const std::filesystem::path file = HomeDir(root) / "KSTRBQ0";
    const std::vector<std::uint8_t> good = ReadBytes(file);
    Check(good.size() == kSaveFileBytes, "the first run's save");
    if (good.size() != kSaveFileBytes) {
        End("");
    }
    const std::size_t body = kFlashAndLibraryHeaders + kProfileHeaderBytes;

    std::vector<std::uint8_t> flipped = good;
    flipped[body + 100] ^= 0x01;
    WriteBytes(file, flipped);
    Check(program_process::RunOnItsOwn([&] {
              DamagedRun(
                  root, frames, [] { return CardText(29); }, "save_file_corrupt");
          }),
          "the run over a flipped byte");

    const std::vector<std::uint8_t> header(good.begin() + kFlashAndLibraryHeaders, good.begin() + body);
    std::vector<std::uint8_t> image(good.begin() + body, good.begin() + body + kProfileImageBytes);
    image[0] ^= 0xFF;  // the profile's own checksum
    WriteBytes(file, Tools::WriteSaveFile(header, image));
    DamagedRun(
        root, frames, [] { return ManagerText("TRC_SAVE_CORRUPT"); }, "save_profile_corrupt");
}

}  // namespace

class SaveBootDeathTest : public testing::Test {
protected:
    // Named after the test, not the process: the same in a death test's own process.
    void SetUp() override {
        const std::string stem =
            std::string("vantor-save-boot-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        mRoot = std::filesystem::temp_directory_path() / (stem + "-flash");
        mFrames = std::filesystem::temp_directory_path() / (stem + "-frames");
    }
    void TearDown() override {
        std::filesystem::remove_all(mRoot);
        std::filesystem::remove_all(mFrames);
    }
    std::filesystem::path mRoot, mFrames;
};

// Roots that cannot hold the flash's folders: a file, a pipe, a device, a place under /proc, and a root whose
// home folder is a file. Standard error names the root and the host's reason.
TEST_F(SaveBootDeathTest, AnUnusableSaveRootIsNamedAndPlayGoesOnWithoutSaving) {
    std::filesystem::remove_all(mRoot);
    std::filesystem::create_directories(mRoot / "data-a-file" / "title" / "vantor");
    std::ofstream(mRoot / "data-a-file" / "title" / "vantor" / "data") << "not a folder";
    std::ofstream(mRoot / "a-file") << "not a folder";
    ASSERT_EQ(::mkfifo((mRoot / "a-pipe").c_str(), 0600), 0);
    const struct {
        std::filesystem::path root;
        const char* reason;
    } cases[] = {
        {mRoot / "a-file", "Not a directory"},   {mRoot / "a-pipe", "Not a directory"},
        {"/dev/null", "Not a directory"},        {"/proc/vantor-save", "No such file or directory"},
        {mRoot / "data-a-file", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EXIT(UnusableRootRun(c.root, mFrames), testing::ExitedWithCode(0),
                    "save root " + c.root.string() + ": cannot make the directory .*: " + c.reason +
                        "(.|\n)*The unusable save root was reported");
    }
}

TEST_F(SaveBootDeathTest, AnEmptyFlashGetsANewProfileThatTheNextRunRestoresAndAutosaves) {
    EXPECT_EXIT(FirstAndSecondRuns(mRoot, mFrames), testing::ExitedWithCode(0), "The second run restored the profile");
}

// A byte of the body flipped on the flash fails the save library's own check (card text 29); a profile
// whose checksum is broken under a sound library header fails the profile's reader.
TEST_F(SaveBootDeathTest, ADamagedSaveRaisesItsNoticeAndTheGameGoesOnWithDefaults) {
    EXPECT_EXIT(RunsOverDamagedSaves(mRoot, mFrames), testing::ExitedWithCode(0), "The damaged save was reported");
}

}  // namespace save_boot_e2e
