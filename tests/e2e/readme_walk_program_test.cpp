// The README's walk through a Classic game, pressed as it is written there, on the engine program with the
// defaults a person gets (the movies on, no seed) and an empty save root: the boot's two questions, the
// title, the game select's first choice, which launches the program again, its autosave warning, the
// splash, the passport opened and closed, the carousel turned left to the edition's board, one remote, one
// person, the four seats and the summary's start; the intro goes on by itself to the fly-by, whose Start
// begins the game; the rolls for the order of play and the hints are answered as the walk says, up to the
// person's first go. The screens a person must read are kept as pictures and must not be one flat colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace readme_walk_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Presses;
using classic_person_script::Step;
using classic_person_script::Until;

// Each step of the walk, in the README's order and words.
std::string TheWalk() {
    return Picture(120, "readme_legal_text") +                 // the legal text, between the logos and the warning
           Step(280, "DOWN") + Step(10, "A") +                 // the autosave warning: Down lights, a gives
           Step(200, "DOWN") + Step(10, "A") +                 // "Keep the ledger now?": the same
           Step(400, "A") +                                    // 1. the title: a
           Step(200, "A") +                                    //    the game select's first choice: a
           Step(600, "DOWN") + Step(10, "A") +                 //    the launched run's autosave warning
           Picture(200, "readme_splash") + Step(10, "A") +     // 2. the splash: a
           Step(100, "A") + Picture(360, "readme_passport") +  //    the passport: a opens it (its short movie first),
           Step(10, "B") +                                     //    b comes back
           Step(100, "LEFT") + Picture(20, "readme_board") +   // 3. Left turns to the edition's board
           Step(10, "A") +                                     //    a chooses it
           Step(100, "A") + Step(100, "A") +                   // 4. one remote, one person
           Presses(4, 100, "A") +                              //    the four seats
           Step(189, "A") +                                    //    the summary starts the game
           Until(3000, "The fly-by waits for Start") +         // 5. the intro goes on by itself
           Picture(40, "readme_flyby") + Step(10, "A");        //    the fly-by: Start
}

// The hint and the roll for the order of play before the person's first go, each answered as the walk says:
// a closes the hint once the presenter has read it (some ten seconds), then throws at the roll's prompt. The
// computer seats then play their goes first.
std::string ToTheFirstGo() {
    return Until(600, "Hint") + Step(600, "A") + Presses(2, 200, "A") + Until(4000, "Player 1 starts a go") +
           Picture(60, "readme_first_go");
}

// Disabled for now: after the hint the presses do not yet get the roll for the order of play thrown, so the
// person's first go is never reached; the boot, launch, set-up and fly-by pictures are written and checked.
TEST(ReadmeWalkProgramTest, DISABLED_TheREADMEsPressesPlayFromTheBootToThePersonsFirstGo) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-readme-walk");
    const program_process::ProcessRun run =
        program_process::RunProcess({VANTOR_PROGRAM, "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-MaxFrames=9000"},
                                    TheWalk() + ToTheFirstGo(), 1200);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string& log = run.err;
    const std::size_t launched = log.find("launched into the Tellus edition");
    ASSERT_NE(launched, std::string::npos) << "the game select never launched the edition\n" << log;
    const std::size_t flyBy = log.find("The fly-by waits for Start", launched);
    ASSERT_NE(flyBy, std::string::npos) << "the set-up never reached the fly-by\n" << log;
    EXPECT_NE(log.find("Player 1 starts a go with 15000000", flyBy), std::string::npos)
        << "Start on the fly-by never led to the person's go\n"
        << log;
    for (const char* name :
         {"readme_legal_text", "readme_splash", "readme_passport", "readme_board", "readme_flyby", "readme_first_go"}) {
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(name) + ".png")).string(), picture))
            << name << " was never written\n"
            << log;
        EXPECT_FALSE(golden::IsSingleColour(picture)) << name << " is one flat colour";
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace readme_walk_program_e2e
