/*
 * Raises reset, power, shutdown and launch requests and checks what each leads to: a callback, a
 * log line or the end of the process with status 0. The calls that end the process run inside
 * EXPECT_EXIT, so a child process ends in the test's place. Callbacks installed in the test
 * process itself and the launch settings outlive a test, so the tests that change them put them
 * back.
 */
#include "platform/os/os_reset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/os_report.h"

namespace {

// The callbacks capture nothing, so they count their calls here; a test zeroes its counter before
// it raises a request.
int gResets = 0;
int gPowers = 0;

TEST(Reset, AResetRequestIsOnePressAndRelease) {
    gResets = 0;
    OSResetCallback previous = OSSetResetCallback([] { ++gResets; });
    EXPECT_FALSE(OSGetResetButtonState());
    Host::RaiseResetRequest();
    EXPECT_EQ(gResets, 1);
    EXPECT_TRUE(OSGetResetButtonState());   // seen down once
    EXPECT_FALSE(OSGetResetButtonState());  // then up
    EXPECT_FALSE(OSGetResetButtonState());
    OSSetResetCallback(previous);
}

// In a process of its own: a power request stays pending for the rest of the process, and a second one
// (another test's, in a run of every test in one process) would power off at once.
TEST(ResetDeathTest, APowerRequestCallsThePowerCallback) {
    // The child's gPowers is a copy the parent can't see, so the exit status carries the verdict:
    // 0 when the callback ran exactly once.
    EXPECT_EXIT(
        {
            gPowers = 0;
            OSSetPowerCallback([] { ++gPowers; });
            Host::RaisePowerRequest();
            std::_Exit(gPowers == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Each installed callback gets its own first request; a second to the same one powers off at once.
TEST(ResetDeathTest, ASecondPowerRequestToTheSameCallbackPowersOff) {
    gPowers = 0;
    OSPowerCallback previous = OSSetPowerCallback([] { ++gPowers; });
    Host::RaisePowerRequest();
    // The body is the same, but each lambda is a function of its own, so this counts as a new
    // callback with its first request still to come.
    OSSetPowerCallback([] { ++gPowers; });
    Host::RaisePowerRequest();
    EXPECT_EQ(gPowers, 2);
    EXPECT_EXIT(Host::RaisePowerRequest(), testing::ExitedWithCode(0), "OSShutdownSystem");
    OSSetPowerCallback(previous);
}

TEST(ResetDeathTest, ShutdownEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(OSShutdownSystem(), testing::ExitedWithCode(0), "OSShutdownSystem");
}

TEST(ResetDeathTest, APowerRequestWithoutCallbackPowersOff) {
    EXPECT_EXIT(
        {
            OSSetPowerCallback(nullptr);
            Host::RaisePowerRequest();
        },
        testing::ExitedWithCode(0), "");
}

TEST(ResetDeathTest, AHeadlessLaunchIsLoggedAndEndsTheRunWithStatusZero) {
    EXPECT_EXIT(OSExecl("/edition.dol", nullptr), testing::ExitedWithCode(0), "OSExecl\\(/edition.dol\\)");
}

// A replaced option goes away and its new form is added at the end. Names compare whole, up to any
// "=", and without regard to case: "-Edition=richest" gives way to "-edition=tellus", while
// "-remotes=a" survives "-remotesat=90".
TEST(Reset, ALaunchReplacesTheOptionsOfItsArgumentsNames) {
    using Words = std::vector<std::string>;
    const struct {
        Words words;
        Words replacing;
        Words expected;
    } cases[] = {
        {{"vantor", "-NoFMV"}, {"-edition=tellus"}, {"vantor", "-NoFMV", "-edition=tellus"}},
        {{"vantor", "-Edition=richest", "-NoFMV"}, {"-edition=tellus"}, {"vantor", "-NoFMV", "-edition=tellus"}},
        {{"vantor", "-remotesat=10", "-remotes=a"}, {"-remotesat=90"}, {"vantor", "-remotes=a", "-remotesat=90"}},
        {{"-edition=x"}, {"-edition=y"}, {"-edition=x", "-edition=y"}},  // the program's path stays
        {{"vantor", "-editions"}, {"-edition=y"}, {"vantor", "-editions", "-edition=y"}},
        {{"vantor"}, {}, {"vantor"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Host::ReplaceOptions(c.words, c.replacing), c.expected) << c.words.back();
    }
}

TEST(Reset, ALaunchInPlayOfAnythingButThisProgramReturns) {
    Host::SetLaunchReplacesProgram(true);
    Host::SetOwnExecutable("/vantor.dol");
    {
        Host::ReportCapture capture;
        OSExecl("/other.dol", nullptr);
        // A null path has to return as well, or the third call would not be reached.
        OSExecl(nullptr, nullptr);
        OSExecl("/other.dol", "-edition=tellus");
        EXPECT_NE(capture.Text().find("OSExecl(/other.dol) - nothing on this host runs it"), std::string::npos);
        EXPECT_NE(capture.Text().find("OSExecl(/other.dol, -edition=tellus) - nothing"), std::string::npos);
    }
    Host::SetLaunchReplacesProgram(false);
    Host::SetOwnExecutable(nullptr);
}

}  // namespace
