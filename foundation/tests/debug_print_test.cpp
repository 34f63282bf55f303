/*
 * Checks which print channels reach the console, where long text is cut, and what the abort calls
 * write before the process dies. Printed text is caught by a capture object while it is in scope;
 * the abort cases run in a child process whose standard error is matched. The device table is
 * global, so the test that adds entries must clear them again.
 */
#include "foundation/debug/abort.h"
#include "foundation/debug/print_channel.h"
#include "platform/os/os_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace debug_print_test {

TEST(PrintChannels, OnlyEnabledChannelsReachTheConsole) {
    struct Case {
        int channel;
        bool printed;
    };
    // 64 and -1 lie just beyond the channels 0 to 63 and must be dropped as quietly as a disabled
    // channel.
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {14, false}, {63, false}, {64, false}, {-1, false}};
    for (const Case& c : cases) {
        Host::ReportCapture capture;
        PRINT_string(static_cast<PRINTCHANNEL>(c.channel), "line %d", c.channel);
        EXPECT_EQ(capture.Text(), c.printed ? "line " + std::to_string(c.channel) : "") << "channel " << c.channel;
    }
}

TEST(PrintChannels, LongOutputIsCutTo199Characters) {
    Host::ReportCapture capture;
    PRINT_string(PRINT_CH_ALL, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(capture.Text(), std::string(199, 'x'));
}

// Lets a plain function pointer reach the running test's local vector; it must be set before the
// device is enabled.
std::vector<std::string>* gSecondDeviceLines = nullptr;

void SecondDevice(PRINTCHANNEL channel, const char* text) {
    gSecondDeviceLines->push_back(std::to_string(channel) + ":" + text);
}

TEST(PrintChannels, EveryEnabledDeviceGetsTheTextInTableOrder) {
    std::vector<std::string> lines;
    gSecondDeviceLines = &lines;
    PRINTdevicelist[1] = {"second", &SecondDevice, 1};
    // Uses the same function as the entry before it, so a call despite the 0 flag would show as a
    // second line.
    PRINTdevicelist[2] = {"switched off", &SecondDevice, 0};
    {
        Host::ReportCapture capture;
        PRINT_string(PRINT_CH_ALERT, "alert");
        EXPECT_EQ(capture.Text(), "alert");
    }
    PRINTdevicelist[1] = {};
    PRINTdevicelist[2] = {};
    EXPECT_EQ(lines, std::vector<std::string>{"2:alert"});
}

using DebugAbortDeathTest = ::testing::Test;

// "ERROR: " takes 7 of the 199 characters, which leaves the 192 x's expected below.
TEST_F(DebugAbortDeathTest, AbortPrintsOnTheAlertChannelAndHalts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without a format the message is empty, which leaves two spaces after the colon.
    const char* const noFormat = nullptr;
    EXPECT_DEATH(ORVIK_abortmessage(noFormat), "^ERROR:  in \"\" on line 0\\.");
    EXPECT_DEATH(ORVIK_abortmessage("frame %d of %s", 7, "intro"), "^ERROR: frame 7 of intro in \"\" on line 0\\.");
    // The message is cut to 199 characters, and the alert line again to 199 with its prefix.
    EXPECT_DEATH(ORVIK_abortmessage("%s", std::string(300, 'x').c_str()), "^ERROR: x{192} in \"\"");
    EXPECT_DEATH(DEBUG_break(), "^ in \"\" on line 0\\.");
}

}  // namespace debug_print_test
