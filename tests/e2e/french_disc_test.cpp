// The demo disc in French: the engine program started with "-Language=FR-FR" boots through the autosave
// warning to the title and the game select with the French texts of every table it loads, accents drawn by
// the disc's font, and finds every localised stream the language asks for. The three screens are compared
// with golden pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "render/shader/screen.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/e2e/disc_open_check.h"
#include "tests/e2e/program_run_support.h"

namespace french_disc_e2e {  // unity builds join the end-to-end tests' files
namespace {

using program_run_support::Check;
using program_run_support::Idle;
using program_run_support::MatchFrame;
using program_run_support::Pass;
using program_run_support::Press;
using program_run_support::RunUntil;
using program_run_support::Showing;

std::u16string Text(const char* key) {
    const char16_t* text = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key));
    return text != nullptr ? text : u"<none>";
}

// The text a running package's string object shows.
std::u16string Shown(const char* package, const char* object) {
    const FEngine* engine = gFEngManager.mpFEngine;
    const FEPackage* running = engine != nullptr ? engine->FindRunningPackage(package) : nullptr;
    const auto* string =
        running != nullptr ? dynamic_cast<const FEString*>(running->FindObjectByHash(FEHashUpper(object))) : nullptr;
    return string != nullptr && string->string.Get() != nullptr ? string->string.Get() : u"<none>";
}

[[noreturn]] void BootInFrench(const std::filesystem::path& saveRoot, const std::filesystem::path& frames) {
    std::vector<std::string> words = {"vantor", "-Language=FR-FR", "-NoFMV", "-saveroot=" + saveRoot.string()};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    e2e_disc_opens::Watch();
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    // The warning's words come from the front end's French labels, not from its package.
    Check(RunUntil([] { return VantorFEng::IsPackagePushed(cFeAutoSaveWarning::kPackage); }), "the autosave warning");
    Idle(12);
    Check(Shown(cFeAutoSaveWarning::kPackage, "Title") == u"Sauvegarde auto" &&
              Shown(cFeAutoSaveWarning::kPackage, "Body").starts_with(u"Le registre s'\u00E9crit"),
          "the autosave warning in French");
    MatchFrame(frames, "boot_autosave_warning_fr");
    Check(e2e_autosave_warning::Accept([](std::uint16_t buttons) { Pass(buttons); }), "the autosave warning");
    cFeOpeningSplashKPW* title = nullptr;
    Check(RunUntil([&title] { return (title = Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage)); }),
          "title");
    Check(title != nullptr && RunUntil([title] { return !title->m_HidingStartMessage; }), "the start message");
    Idle(30);
    MatchFrame(frames, "boot_title_fr");
    // The game's own texts come from its French table, which overrides the English one of the game stream.
    Check(Text("PressAToRollDice") == u"Lancez les d\u00E9s.", "the game's French texts");
    Check(Text("SPLASH_PRESS_START") == u"Appuyez sur A pour commencer", "the front end's French labels");
    Press(WPAD_BUTTON_A);

    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* package = cFeOpeningSplashKPW::GameSelectPackage(disc != nullptr ? disc->gameName : nullptr,
                                                                 ::Screen::m_TVAspectType == eTVASPECT_16_9);
    Check(RunUntil([&] { return Showing<cFeGameSelectKPW>(package) != nullptr; }, 100), "game select");
    Idle(12);
    MatchFrame(frames, "boot_game_select_fr");
    program_run_support::Finish();
}

TEST(FrenchDiscDeathTest, TheDiscBootsInFrenchToTheGameSelect) {
    const std::string run = std::to_string(::getpid());
    const std::filesystem::path saveRoot = std::filesystem::temp_directory_path() / ("vantor-french-save-" + run);
    const std::filesystem::path frames = std::filesystem::temp_directory_path() / ("vantor-french-" + run);
    EXPECT_EXIT(BootInFrench(saveRoot, frames), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(frames);
    std::filesystem::remove_all(saveRoot);
}

}  // namespace
}  // namespace french_disc_e2e
