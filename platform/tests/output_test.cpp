#include "platform/os/os_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/os_report.h"

namespace {
bool gForkedChild = false;
}  // namespace

// A child forked while other tests' threads run may find the allocator's locks held by threads it does not
// have: the leak check at its exit would wait for them for ever. The parent's check covers what it shares.
extern "C" int __lsan_is_turned_off() {
    return gForkedChild ? 1 : 0;
}

namespace {

TEST(Output, CaptureCollectsAndNests) {
    Host::OutputCapture outer;
    Host::WriteOutput("board\n");
    {
        Host::OutputCapture inner;
        Host::WriteOutput("inner");
        EXPECT_EQ(inner.Text(), "inner");
    }
    const std::string big(100 * 1024, 'x');  // larger than the buffer
    Host::WriteOutput(big);
    EXPECT_EQ(outer.Text(), "board\n" + big);
}

// Runs `end` in a child whose standard output is a pipe, after buffering `text`; returns what the
// child wrote and how it ended.
struct Ended {
    std::string text;
    int status = 0;
};

template <typename End>
Ended RunChild(const std::string& text, End end) {
    Host::FlushOutput();
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        gForkedChild = true;
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
        Host::FlushOutputOnFatalSignals();
        Host::WriteOutput(text);
        end();
        _exit(99);
    }
    close(fds[1]);
    Ended ended;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        ended.text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    waitpid(child, &ended.status, 0);
    return ended;
}

TEST(Output, BufferedTextSurvivesEveryWayOfEnding) {
    const std::string text = "Final standings\n1. Player 2\n";
    const Ended exited = RunChild(text, [] { std::exit(3); });
    EXPECT_EQ(exited.text, text);
    EXPECT_TRUE(WIFEXITED(exited.status) && WEXITSTATUS(exited.status) == 3);

    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) {
        const Ended raised = RunChild(text, [signal] { raise(signal); });
        EXPECT_EQ(raised.text, text) << "signal " << signal;
        EXPECT_TRUE(WIFSIGNALED(raised.status) && WTERMSIG(raised.status) == signal) << "signal " << signal;
    }

    const Ended panicked = RunChild(text, [] { OSPanic("game.cpp", 7, "stop"); });
    EXPECT_EQ(panicked.text, text);
    EXPECT_TRUE(WIFSIGNALED(panicked.status));
}

TEST(Output, DiagnosticsFollowTheOutputBeforeThem) {
    const Ended ended = RunChild("first\n", [] {
        const int stderrCopy = dup(STDERR_FILENO);
        dup2(STDOUT_FILENO, STDERR_FILENO);  // both streams into one pipe, to see their order
        OSReport("second\n");
        Host::WriteOutput("third\n");
        dup2(stderrCopy, STDERR_FILENO);  // the sanitizers' own words at exit stay out of the pipe
        std::exit(0);
    });
    EXPECT_EQ(ended.text, "first\nsecond\nthird\n");
}

}  // namespace
