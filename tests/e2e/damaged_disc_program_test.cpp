// The engine program on a copy of the demo disc whose front-end chapter is cut short: headless, nobody can
// answer the unreadable-disc message, so the run ends with status 1 naming the file instead of showing a
// black screen for ever.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dvd/dvd.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_run_support.h"

namespace damaged_disc_e2e {  // unity builds join the end-to-end tests' files
namespace {

// The program headless on that disc, killed when it runs past the limit (a boot that stalls); its standard
// error.
program_run_support::CommandRun RunProgram(const std::filesystem::path& disc, const std::filesystem::path& save) {
    return program_run_support::RunCommand("timeout -s KILL 240 " + program_paths::Vantor() + " '-disc=" +
                                           disc.string() + "' '-saveroot=" + save.string() + "' 2>&1 >/dev/null");
}

class DamagedDiscProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = std::filesystem::temp_directory_path() / ("vantor-damaged-disc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
        std::filesystem::copy(Host::Disc::DefaultRoot(), mRoot / "disc", std::filesystem::copy_options::recursive);
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }

    std::filesystem::path mRoot;
};

TEST_F(DamagedDiscProgramTest, AFrontEndChapterCutShortEndsAHeadlessRunNamingTheFile) {
    for (const char* name : {"Chapters/LanguageSelect.rpk", "Chapters/Frontend.rpk"}) {
        const std::filesystem::path file = mRoot / "disc" / name;
        const std::filesystem::path good = mRoot / "good.rpk";
        std::filesystem::copy_file(file, good, std::filesystem::copy_options::overwrite_existing);
        const std::uintmax_t size = std::filesystem::file_size(good);
        for (const std::uintmax_t length : {std::uintmax_t{0}, size / 3, size - 1}) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length) + " of " + std::to_string(size));
            std::filesystem::copy_file(good, file, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(file, length);
            const program_run_support::CommandRun run =
                RunProgram(mRoot / "disc", mRoot / ("save-" + std::to_string(length)));
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("the disc could not be read"), std::string::npos) << run.output;
            std::string lower = name;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            // The stream names its file in the disc's own letter case or in lower case.
            EXPECT_TRUE(run.output.find(name) != std::string::npos || run.output.find(lower) != std::string::npos)
                << run.output;
        }
        std::filesystem::copy_file(good, file, std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace damaged_disc_e2e
