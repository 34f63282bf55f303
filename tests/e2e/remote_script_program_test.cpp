// The engine program driven headless by a remote script alone, as a user runs it: the boot, the autosave
// warning and the save check answered with the d-pad and A, the title, the game select, and the Tellus
// edition's launch, which starts the program again on that edition's splash with the script carried on.
// A script or option the run cannot use is refused before anything runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"

namespace remote_script_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

class RemoteScriptProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = std::filesystem::temp_directory_path() / ("vantor-remote-script-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }

    [[nodiscard]] program_process::ProcessRun Run(std::vector<std::string> options, const std::string& input = {},
                                                  const int timeoutSeconds = 120) const {
        options.insert(options.begin(), {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (mRoot / "save").string()});
        return program_process::RunProcess(options, input, timeoutSeconds);
    }

    std::filesystem::path mRoot;
};

TEST_F(RemoteScriptProgramTest, AScriptOrLimitTheRunCannotUseIsRefusedBeforeItStarts) {
    const std::filesystem::path file = mRoot / "script.txt";
    std::ofstream(file) << "0 10 -\n0 2 A\n1 0 B\n";
    const struct {
        std::vector<std::string> options;
        std::string input;
        const char* reason;
    } cases[] = {
        {{"-remotes=" + file.string()}, {}, "remote script line 3"},
        {{}, "0 5 -\n\n# a comment\n0 x A\n", "remote script line 4"},
        {{"-remotes=" + (mRoot / "none.txt").string()}, {}, "cannot be opened"},
        {{"-remotes"}, {}, "-remotes needs the file"},
        {{"-MaxFrames=0"}, {}, "MaxFrames needs a whole number"},
        {{"-MaxFrames=ten"}, {}, "MaxFrames needs a whole number"},
        {{"-remotesat=-1"}, {}, "remotesat needs a whole number"},
        {{"-remotesstep=3.0,0.0,0.0,0.0"}, "0 5 -\n0 5 A\n", "remotesstep needs a position"},
        {{"-edition=classic"}, {}, "tellus or richest"},
        {{"-live", "-remotes=" + file.string()}, {}, "leave out -live"},
        {{}, std::string((std::size_t{1} << 20) + 1, '#'), "unreadable or longer"},
    };
    for (const auto& c : cases) {
        const program_process::ProcessRun run = Run(c.options, c.input);
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("vantor: running"), std::string::npos) << run.err;
    }
}

TEST_F(RemoteScriptProgramTest, TheTellusEditionsLaunchOpensItsSplashAndTheScriptGoesOn) {
    // A person with remote 0: the warning's OK and the save check's first answer lit with the d-pad and
    // chosen, A on the title and on the game select's first button (the Tellus edition), then, in the
    // launched run, the warning again. Then the remotes rest and the limit ends the run.
    const std::string script =
        "0 300 -\n0 2 DOWN\n0 10 -\n0 2 A\n"  // the autosave warning
        "0 200 -\n0 2 DOWN\n0 10 -\n0 2 A\n"  // the ledger's notice on an empty save root
        "0 300 -\n0 2 A\n"                    // the title
        "0 200 -\n0 2 A\n"                    // the game select: the edition
        "0 600 -\n0 2 DOWN\n0 10 -\n0 2 A\n"  // the launched run's autosave warning
        "0 300 -\n";
    const program_process::ProcessRun run = Run({"-MaxFrames=2100"}, script, 600);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t launch = run.err.find("OSExecl(/vantor.dol, -edition=tellus)");
    const std::size_t splash = run.err.find("vantor: launched into the Tellus edition: vant_KPW_Tellus_splash.fng");
    const std::size_t limit = run.err.find("the run reached its limit of 2100 frames");
    ASSERT_NE(launch, std::string::npos) << run.err;
    EXPECT_TRUE(splash != std::string::npos && splash > launch) << run.err;
    EXPECT_TRUE(limit != std::string::npos && limit > splash) << run.err;
    EXPECT_EQ(run.err.find("OSExecl", launch + 1), std::string::npos) << "one launch only\n" << run.err;
}

TEST_F(RemoteScriptProgramTest, TheRichestGamesLaunchArgumentOpensItsSplashOnce) {
    // The run the game select's launch of the richest game starts: the boot's warning and the new save's
    // question answered, then its splash in place of the title.
    const std::string script = "0 300 -\n0 2 DOWN\n0 10 -\n0 2 A\n0 200 -\n0 2 DOWN\n0 10 -\n0 2 A\n";
    const program_process::ProcessRun run = Run({"-edition=richest", "-MaxFrames=900"}, script, 300);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string line = "vantor: launched into the richest game: vant_KPW_Richlist_splash.fng";
    const std::size_t splash = run.err.find(line);
    ASSERT_NE(splash, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("launched into", splash + line.size()), std::string::npos) << run.err;
}

TEST_F(RemoteScriptProgramTest, AWaitIsNotEndedByTheScriptsOwnNoticeOfAnotherWait) {
    // Remote 0's wait for a text the game never shows runs out first, and its notice names the text; remote
    // 1, waiting for the same text, must not take that notice for the game's.
    const std::string script = "0 20 until Zebra crossing\n1 200 until Zebra crossing\n";
    const program_process::ProcessRun run = Run({"-MaxFrames=300"}, script);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("remote 0's script line 1 waited its frames for \"Zebra crossing\" in vain"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("remote 1's script line 2 waited its frames for \"Zebra crossing\" in vain"),
              std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace remote_script_program_e2e
