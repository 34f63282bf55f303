// The engine program on an empty save root, driven by a remote script alone: the autosave warning, its OK lit
// with the d-pad and pressed, the save check's notice before a new profile (its one answer, "Carry on") answered
// the same way, and the title; the flash then holds the save file of one block and its banner. A second run on
// that root restores the profile: the title follows the warning with no question. Screens are compared with
// golden pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace save_first_boot_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Step;

constexpr std::uintmax_t kSaveFileBytes = 16384;

// Runs the program on the save root with the script and compares each picture it writes with its golden one.
void Boot(const std::filesystem::path& root, const std::string& script,
          const std::vector<std::pair<const char*, const char*>>& pictures) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-MaxFrames=1300"},
                                    script, 300);
    EXPECT_EQ(run.status, 1) << run.err;
    for (const auto& [name, screen] : pictures) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", screen, root / "frames", name)) << run.err;
    }
    std::filesystem::remove_all(root / "frames");
}

TEST(SaveFirstBootProgramTest, AnEmptyFlashAsksBeforeItsNewProfileAndTheNextBootRestoresIt) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-save-first-boot");
    const std::filesystem::path home = root / "save" / "title" / "vantor" / "data";
    Boot(root,
         Picture(290, "warning") + Step(10, "DOWN") + Step(10, "A") +  // the warning's only button
             Picture(190, "question") + Step(10, "DOWN") + Step(10, "A") + Picture(400, "title"),
         {{"warning", "save_autosave_warning"}, {"question", "save_keep_question"}, {"title", "boot_title"}});
    EXPECT_TRUE(std::filesystem::exists(home / "KSTRBQ0") &&
                std::filesystem::file_size(home / "KSTRBQ0") == kSaveFileBytes);
    EXPECT_TRUE(std::filesystem::exists(home / "banner.bin"));

    // Where the first run asked, the second is on the title already.
    Boot(root, Step(300, "DOWN") + Step(10, "A") + Picture(190, "no_question") + Picture(400, "title"),
         {{"no_question", "boot_title"}, {"title", "boot_title"}});
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace save_first_boot_e2e
