// The engine program driven by a remote script alone, as a person pauses a Classic game against a computer
// seat: its pause button opens the pause menu over the board, whose first button lets the game go on, and
// whose third quits to the title once the question that follows says yes; A on the title and on the game
// select launch the edition again. Its second button opens the options, whose change is saved after the save's
// questions, and the menu answers again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/streams/memory_input_stream.h"
#include "platform/gx/png_image.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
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
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
         classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed), "-MaxFrames=5000"},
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

// The profile in the save file under `root`: the body after the save library's header, which starts "MC02" and
// gives the size of the user header at 8, big-endian. Empty when the file or its header is not there.
std::vector<unsigned char> SavedProfileImage(const std::filesystem::path& root) {
    std::ifstream file(root / "title" / "vantor" / "data" / "KSTRBQ0", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t header = text.find("MC02");
    constexpr std::size_t kFileHeaderSize = 28;
    if (header == std::string::npos || header + kFileHeaderSize > bytes.size()) {
        return {};
    }
    std::uint32_t userHeader = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        userHeader = (userHeader << 8) | bytes[header + 8 + i];
    }
    const std::size_t body = header + kFileHeaderSize + userHeader;
    return body < bytes.size()
               ? std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(body), bytes.end())
               : std::vector<unsigned char>{};
}

// The options' change, accepted from the pause menu, runs the save with its two questions; when they close
// with the options, the pause menu takes the remote back: its first button lets the game go on.
TEST(ClassicPauseProgramTest, APersonChangesAnOptionFromThePauseMenuSavesAndGoesOn) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-pause-options");
    constexpr const char* kQuestion = "classic_pause_options_overwrite";
    const std::string script = classic_person_script::TwoSeatsFromTheBoot() + Until(3000, "Hint 38 shows") +
                               Step(60, "A") + Until(600, "Press A to roll dice") + Step(30, "PLUS") +
                               Step(60, "DOWN") + Step(20, "A") +            // the options
                               Step(100, "UP") + Step(20, "A") +             // subtitles the other way
                               Step(20, "DOWN") + Step(20, "A") +            // accepted
                               Picture(100, kQuestion) +                     // "Write over it?"
                               Step(10, "RIGHT") + Step(20, "A") +           // yes
                               Step(100, "A") +                              // the ledger's notice: carry on
                               Step(100, "UP") + Step(20, "A") +             // the pause menu, on its options: go on
                               Step(100, "A") + Until(4000, "starts a go");  // the roll for the order of play
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
         classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed), "-MaxFrames=7000"},
        script, 600);
    const std::string& log = run.err;
    const std::size_t paused = log.find("The game is paused by player 1");
    ASSERT_NE(paused, std::string::npos) << "the pause button never paused\n" << log;
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(kQuestion) + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kQuestion, picture));
    const std::size_t goesOn = log.find("The pause ends", paused);
    ASSERT_NE(goesOn, std::string::npos) << "the pause menu never answered after the save\n" << log;
    EXPECT_NE(log.find("starts a go", goesOn), std::string::npos) << "the game never went on\n" << log;

    const std::vector<unsigned char> image = SavedProfileImage(root / "save");
    MemoryInputStream in(image.data(), static_cast<long>(image.size()));
    cVantorProfileManager saved;
    ASSERT_TRUE(saved.Deserialise(in)) << "no profile saved";
    cVantorProfileManager fresh;
    fresh.SetDefaults();
    constexpr std::uint32_t kSubtitles = cVantorProfile::Options::kSubtitles;
    EXPECT_NE(saved.GetSlot().mOptions.mFlags & kSubtitles, fresh.GetSlot().mOptions.mFlags & kSubtitles)
        << "the subtitles' change was not saved";
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_pause_program_e2e
