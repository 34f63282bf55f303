/*
 * Runs an ErrorHandler on the test thread with no real drive behind it. A test fills a list of
 * drive states, calls Pass, and checks the screen lines, the flags and a log of stops and resumes.
 * One Pass may read several states, and the handler stays in error between passes, so the order of
 * states and passes decides what each check sees. The script and the logs are globals because the
 * hooks are plain functions with no object to reach them through.
 */
#include "assets/stream/error_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/reset/reset_button.h"
#include "framework/tests/fake_render_services.h"
#include "platform/os/os_reset.h"
#include "platform/pad/pad.h"

namespace stream_error_handler_test {

using SOV::ErrorHandler;

// The drive states the handler reads, in order; afterwards the drive is fine.
std::vector<std::int32_t> gStates;
std::size_t gNext = 0;
std::vector<std::string> gGame;  // stop and resume of the game

std::int32_t ScriptedStatus() {
    // Past the end of the script this returns 0 without moving gNext on, so a handler that polls
    // more often than the test foresaw sees a fine drive and cannot read out of range.
    return gNext < gStates.size() ? gStates[gNext++] : 0;
}
void NoSleep(int) {}
void Stop() {
    gGame.push_back("stop");
}
void Resume() {
    gGame.push_back("resume");
}

class ErrorHandlerTest : public testing::Test {
protected:
    // The script, the log and the reset button's flags outlive a test, while mHandler is built
    // anew for each one; without this reset a state left by one test would steer the next.
    void SetUp() override {
        gStates.clear();
        gNext = 0;
        gGame.clear();
        mHandler.SetHooks({&ScriptedStatus, &NoSleep, &Stop, &Resume});
        NGCResetButton::ms_bInhibitReset = false;
        NGCResetButton::ms_bDVDCoverOpen = false;
    }
    // A fatal error leaves this flag raised, and it would stay so for whatever test runs next in
    // the same program.
    void TearDown() override { NGCResetButton::ms_bInhibitReset = false; }

    // Joins wording and height as "text@y", so one vector comparison checks the lines, their order
    // and their positions.
    [[nodiscard]] std::vector<std::string> ScreenText() const {
        std::vector<std::string> lines;
        for (const SOV::DiscMessageLine& line : mHandler.Screen()) {
            lines.push_back(line.text + "@" + std::to_string(line.y));
        }
        return lines;
    }

    ErrorHandler mHandler;
};

TEST_F(ErrorHandlerTest, CoverOpenStopsTheGameUntilTheCoverCloses) {
    gStates = {ErrorHandler::kCoverOpen, ErrorHandler::kCoverOpen, ErrorHandler::kWaiting, 0};
    // A single pass sits through the open cover and returns with the game still stopped and muted;
    // resuming is left to the next pass.
    mHandler.Pass();
    EXPECT_EQ(gGame, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(ScreenText(),
              (std::vector<std::string>{"The Disc Cover is open.@256", "If you want to continue the game,@274",
                                        "please close the Disc Cover.@292"}));
    EXPECT_TRUE(mHandler.InError());
    EXPECT_TRUE(mHandler.AudioMuted());
    EXPECT_FALSE(NGCResetButton::ms_bDVDCoverOpen);
    mHandler.Pass();  // the drive is fine: the game resumes, no reading message
    EXPECT_EQ(gGame, (std::vector<std::string>{"stop", "resume"}));
    EXPECT_FALSE(mHandler.InError());
    EXPECT_TRUE(mHandler.Screen().empty());
}

TEST_F(ErrorHandlerTest, NoDiscShowsTheMessageThenReadsWithAMovingDot) {
    gStates = {ErrorHandler::kNoDisc, ErrorHandler::kNoDisc};
    // Twelve busy readings pass the tenth call but not the twentieth, so the dot has moved once
    // and stands in the second of its ten columns.
    for (int i = 0; i < 12; ++i) {
        gStates.push_back(ErrorHandler::kBusy);
    }
    gStates.push_back(0);
    mHandler.Pass();
    ASSERT_EQ(mHandler.Screen().size(), 2u);
    EXPECT_EQ(mHandler.Screen()[0].text, "Reading the Game Disc... ");
    EXPECT_EQ(mHandler.Screen()[0].y, 274);
    EXPECT_EQ(mHandler.Screen()[1].y, 230);
    EXPECT_EQ(mHandler.Screen()[1].text, " .        ") << "every tenth call moves the dot on";
    EXPECT_EQ(ErrorHandler::m_flagAudioDisc, 1);
    mHandler.Pass();
    EXPECT_EQ(gGame, (std::vector<std::string>{"stop", "resume"}));
    EXPECT_EQ(ErrorHandler::m_flagAudioDisc, 0);
}

TEST_F(ErrorHandlerTest, ASecondErrorWhileStoppedShowsItsMessageWithoutStoppingAgain) {
    gStates = {ErrorHandler::kWrongDisc, 0, ErrorHandler::kRetry, 0};
    // The first pass ends when the wrong disc is gone but the game stays stopped until a pass finds the
    // drive fine; here the next pass already meets the retry state.
    mHandler.Pass();
    EXPECT_EQ(ScreenText()[0], "Please insert the @266");
    // Puts the script on kRetry however many states the first pass read, so the second pass meets
    // an error before any 0 could let the game resume.
    gNext = 2;
    mHandler.Pass();
    EXPECT_EQ(ScreenText(), (std::vector<std::string>{"The disc could not be read.@256",
                                                      "Refer to the Wii Operations @274", "Manual for details.@292"}));
    EXPECT_EQ(gGame, (std::vector<std::string>{"stop"}));
}

TEST_F(ErrorHandlerTest, FatalErrorNeverResumes) {
    // The zeros after kFatal would let any lesser error in these tests resume, so a log holding
    // only "stop" shows that the fatal state holds.
    gStates = {ErrorHandler::kFatal, 0, 0};
    mHandler.Pass();
    EXPECT_TRUE(mHandler.InFatalError());
    EXPECT_TRUE(NGCResetButton::ms_bInhibitReset);
    // Lowered by hand, so the flag left by the first pass cannot be what keeps the game stopped in
    // the next two.
    NGCResetButton::ms_bInhibitReset = false;
    mHandler.Pass();
    mHandler.Pass();
    EXPECT_EQ(gGame, (std::vector<std::string>{"stop"}));
    ASSERT_EQ(mHandler.Screen().size(), 3u);
    EXPECT_EQ(mHandler.Screen()[2].text, "Please read the Wii Operations Manual for further instructions.");
}

// A chapter that did not read stops the game under the unreadable-disc message for good, whatever the
// drive says; in play the power button still ends the run, headless the run ends at once naming the file.
TEST_F(ErrorHandlerTest, AnUnreadableFileStopsTheGameUnderTheUnreadableDiscMessage) {
    // The script is empty here and the drive reads 0 throughout, so the stop comes from the
    // reported file alone.
    Host::SetLaunchReplacesProgram(true);
    EXPECT_FALSE(mHandler.HasUnreadableFile());
    mHandler.ReportUnreadableFile("Chapters/Frontend.rpk");
    mHandler.ReportUnreadableFile("Chapters/Standard.rpk");  // the first is kept
    EXPECT_STREQ(mHandler.UnreadableFile(), "Chapters/Frontend.rpk");
    mHandler.Pass();
    mHandler.Pass();
    EXPECT_EQ(gGame, (std::vector<std::string>{"stop"}));
    EXPECT_TRUE(mHandler.InError());
    EXPECT_EQ(ScreenText(), (std::vector<std::string>{"The disc could not be read.@256",
                                                      "Refer to the Wii Operations @274", "Manual for details.@292"}));
    NGCResetButton::ms_bPowerPressed = true;
    // EXPECT_EXIT runs the pass in a child process, so this process and its handler go on to the
    // headless case below; the power flag must be raised before it and lowered after.
    EXPECT_EXIT(mHandler.Pass(), testing::ExitedWithCode(0), "OSShutdownSystem");
    NGCResetButton::ms_bPowerPressed = false;

    Host::SetLaunchReplacesProgram(false);
    EXPECT_EXIT(mHandler.Pass(), testing::ExitedWithCode(1),
                "the disc could not be read: Chapters/Frontend.rpk is missing or damaged");
}

FakeRenderServices* gRender = nullptr;
// Sleeps go into the same log as the render calls, which makes their order relative to each other
// checkable. gRender must be set before a pass uses this hook.
void LoggedSleep(int milliseconds) {
    gRender->log.push_back("sleep " + std::to_string(milliseconds));
}

TEST_F(ErrorHandlerTest, StoppingDrainsRenderingAndStopsThePadsAndResumingDrawsAgain) {
    FakeRenderServices render;
    render.sceneInitialised = true;
    gRender = &render;
    Host::ResetPadMotors();
    // Pad 2 is left rumbling, so finding a stop command there afterwards means the handler sent
    // it.
    PADControlMotor(2, PAD_MOTOR_RUMBLE);
    mHandler.SetHooks({&ScriptedStatus, &LoggedSleep, nullptr, nullptr});  // the game's own stop and resume
    gStates = {ErrorHandler::kCoverOpen, 0};
    mHandler.Pass();
    const std::vector<std::string> stopped = {"RenderingOff", "sleep 120", "WaitRender",
                                              "WaitRender",   "sleep 120", "sleep 50"};
    // Only the first six entries are compared, since more may follow while the cover is open; the
    // size check keeps begin() + 6 within the log.
    ASSERT_GE(render.log.size(), stopped.size());
    EXPECT_EQ(std::vector<std::string>(render.log.begin(), render.log.begin() + 6), stopped);
    for (std::int32_t chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
        EXPECT_EQ(Host::PadMotor(chan).lastCommand, PAD_MOTOR_STOP) << chan;
    }
    render.log.clear();
    mHandler.Pass();
    EXPECT_EQ(render.log, (std::vector<std::string>{"RenderingOn", "sleep 10"}));
    EXPECT_FALSE(mHandler.InError());
    // The handler outlives the local render object, so the pointer is dropped before it would
    // dangle.
    gRender = nullptr;
}

TEST(ErrorHandlerLanguage, CodesAndConsoleSettingsPickTheMessageLanguage) {
    // The region counts as well as the language: ES-ES gives 5 and ES-MX gives 6. PT-PT has no
    // index of its own here and gets 0, as English does.
    const std::pair<const char*, int> codes[] = {{"EN-GB", 0},  {"FR-FR", 2}, {"DE-DE", 3}, {"IT-IT", 4},
                                                 {"ES-ES", 5},  {"ES-MX", 6}, {"SV-SE", 9}, {"NL-NL", 11},
                                                 {"JA-JP", 12}, {"EN-US", 0}, {"PT-PT", 0}};
    for (const auto& [code, index] : codes) {
        EXPECT_EQ(ErrorHandler::GetLanguage(code), index) << code;
    }
    // The position is the console setting and the value is the message index: setting 2 gives 3,
    // the index of DE-DE above, and settings 7 to 10 give 0.
    const int console[] = {12, 0, 3, 2, 5, 4, 11, 0, 0, 0, 0};
    for (std::uint8_t setting = 0; setting < std::size(console); ++setting) {
        EXPECT_EQ(ErrorHandler::GetConsoleLanguage(setting), console[setting]) << int{setting};
    }
}

}  // namespace stream_error_handler_test
