// The engine program driven by a remote script alone, as a person pauses a Classic game against a computer
// seat: its pause button opens the pause menu over the board, whose first button lets the game go on, and
// whose third quits to the title once the question that follows says yes; A on the title and on the game
// select launch the edition again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_pause_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Step;
using classic_person_script::Until;

constexpr const char* kGolden = "classic_pause_menu";

TEST(ClassicPauseProgramTest, APersonPausesGoesOnAndQuitsToTheTitle) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-pause-menu");
    // The tutorial's first hint, closed with A, then the roll for the order of play, where the person pauses.
    const std::string script = classic_person_script::TwoSeatsFromTheBoot() + Until(3000, "Hint 38 shows") +
                               Step(60, "A") + Until(600, "Press A to roll dice") + Step(30, "PLUS") +
                               Picture(60, kGolden) + Step(10, "A") +  // pause, go on
                               Step(100, "PLUS") + Step(50, "DOWN") + Step(20, "DOWN") + Step(20, "A") +  // quit
                               Step(100, "RIGHT") + Step(20, "A") +  // "Yes" to quitting
                               Step(600, "A") +                      // the title
                               Step(300, "A");                       // the game select: the Tellus edition
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + (root / "save").string(), "-frames=" + (root / "frames").string(),
         "-frameat=1", "-edition=tellus", "-MaxFrames=5000"},
        script, 600);
    const std::string& log = run.err;
    const std::size_t paused = log.find("The game is paused by player 1");
    ASSERT_NE(paused, std::string::npos) << "the pause button never paused\n" << log;
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(kGolden) + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));
    const std::size_t goesOn = log.find("The pause ends", paused);
    ASSERT_NE(goesOn, std::string::npos) << "the first button never let the game go on\n" << log;
    const std::size_t again = log.find("The game is paused by player 1", goesOn);
    ASSERT_NE(again, std::string::npos) << log;
    const std::size_t quit = log.find("The game is quit", again);
    ASSERT_NE(quit, std::string::npos) << "the third button never quit\n" << log;
    EXPECT_NE(log.find("OSExecl(/vantor.dol, -edition=tellus)", quit), std::string::npos)
        << "the title and the game select never came back\n"
        << log;
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_pause_program_e2e
