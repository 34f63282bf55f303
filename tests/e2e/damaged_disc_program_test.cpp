// The engine program on a copy of the demo disc whose front-end chapter is cut short: headless, nobody can
// answer the unreadable-disc message, so the run ends with status 1 naming the file instead of showing a
// black screen for ever.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dvd/dvd.h"

namespace damaged_disc_e2e {  // unity builds join the end-to-end tests' files
namespace {

struct Run {
    int status = -1;
    std::string diagnostics;  // standard error
};

// The program headless on that disc, killed when it runs past the limit (a boot that stalls).
Run RunProgram(const std::filesystem::path& disc, const std::filesystem::path& save) {
    const std::string command = "timeout -s KILL 240 " + std::string(VANTOR_PROGRAM) + " '-disc=" + disc.string() +
                                "' '-saveroot=" + save.string() + "' 2>&1 >/dev/null";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.diagnostics.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

class DamagedDiscProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = std::filesystem::temp_directory_path() / ("vantor-damaged-disc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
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
            const Run run = RunProgram(mRoot / "disc", mRoot / ("save-" + std::to_string(length)));
            EXPECT_EQ(run.status, 1) << run.diagnostics;
            EXPECT_NE(run.diagnostics.find("the disc could not be read"), std::string::npos) << run.diagnostics;
            std::string lower = name;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            // The stream names its file in the disc's own letter case or in lower case.
            EXPECT_TRUE(run.diagnostics.find(name) != std::string::npos ||
                        run.diagnostics.find(lower) != std::string::npos)
                << run.diagnostics;
        }
        std::filesystem::copy_file(good, file, std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace damaged_disc_e2e
