/*
 * Drives the main loop one pass at a time on a simulated clock and checks what reaches the message
 * bus and the renderer. Test handlers append a word for each message to a log owned by the test,
 * the fake render services keep a log of their own, and the tests compare these logs or count
 * words in them. The fixture resets the clocks and the loop before opening it, so frame numbers
 * start again at 0. The heap report is tested apart from the fixture, once for its period in steps
 * and once for the parsing of its option.
 */
#include "framework/loop/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/loop/loop_messages.h"
#include "framework/tests/fake_render_services.h"
#include "platform/os/os_report.h"
#include "platform/os/os_time.h"

namespace {

using namespace ZTS;

// Turns the three step messages and the render message into words. The log is borrowed, so a test
// declares it before the recorder and it is destroyed after it.
class TickRecorder final : public CEventHandler {
public:
    explicit TickRecorder(std::vector<std::string>* log) : mLog(log) {
        // Priority 1 puts the recorder ahead of DeleteMe, which links to the tick at 0; that is
        // why "tick0" comes before "deleteme-tick" in the deletion test.
        LinkMsg(iMsgGSCRunningPreTick, nullptr, 1);
        LinkMsg(iMsgGSCRunningTick, nullptr, 1);
        LinkMsg(iMsgGSCRunningPostTick, nullptr, 1);
        LinkMsg(iMsgDoRender, nullptr, 1);
    }
    ~TickRecorder() override {
        UnLinkMsg(iMsgGSCRunningPreTick);
        UnLinkMsg(iMsgGSCRunningTick);
        UnLinkMsg(iMsgGSCRunningPostTick);
        UnLinkMsg(iMsgDoRender);
    }
    void HandleEvents(CMsg& msg) override {
        if (iMsgGSCRunningPreTick.Is(msg)) {
            mLog->push_back("pre");
        } else if (iMsgGSCRunningTick.Is(msg)) {
            // The tick carries the frame number as its payload: the first step logs "tick0", the
            // second "tick1".
            mLog->push_back("tick" + std::to_string(msg.Number()));
        } else if (iMsgGSCRunningPostTick.Is(msg)) {
            mLog->push_back("post");
        } else if (iMsgDoRender.Is(msg)) {
            mLog->push_back("render");
        }
    }

private:
    std::vector<std::string>* mLog;
};

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override {
        KRELL::Clocks::PreOpen();
        KRELL::Clocks::Time::Reset();
        MainLoop::Reset();
        MainLoop::Open(640, 448);
        // Opening already makes render calls of its own (a texture, a material and two frames), so
        // the log is emptied to leave just what the test's passes cause.
        fake.log.clear();
    }
    // One pass of the loop after the simulation period has gone by: one step and one render.
    void Pass() {
        Host::Clock::AdvanceMilliseconds(50);
        MainLoop::Poll();
    }
    // Members are built in this order and destroyed in reverse, so the simulated clock is there
    // before the fake and outlives it.
    Host::ScopedSimulatedClock clock;
    FakeRenderServices fake;
};

TEST_F(MainLoopTest, StepsSendTheGscTripleWithTheFrameNumber) {
    std::vector<std::string> log;
    TickRecorder recorder(&log);
    MainLoop::Poll();  // the first pass steps at once
    Pass();
    EXPECT_EQ(log, (std::vector<std::string>{"pre", "tick0", "post", "render", "pre", "tick1", "post", "render"}));
}

TEST_F(MainLoopTest, RunsExactlyNStepsAndNRendersWithoutSleeping) {
    std::vector<std::string> log;
    TickRecorder recorder(&log);
    MainLoop::Poll();
    // Starts at 1 because the Poll above took the first step: 1 + 39 passes make 40 steps,
    // numbered 0 to 39, and the frame number then stands at 40.
    for (int i = 1; i < 40; ++i) {
        Pass();
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "post"), 40);
    EXPECT_EQ(std::count(log.begin(), log.end(), "render"), 40);
    EXPECT_EQ(MainLoop::Logic::GetFrameNumber(), 40u);
}

// A window's loop passes many times between two steps (it waits a millisecond at a time for the next step
// or refresh); the report's period is in the game's frames, whatever the passes.
TEST(HeapReportPeriod, CountsSimulationStepsNotPasses) {
    Host::ScopedSimulatedClock clock;
    FakeRenderServices fake;
    const char* argv[] = {"vantor", "-heapreport=2"};
    // Parsed before Open, which takes up the option as it stands at that moment. The Clear and
    // second Open at the end undo it in the same way.
    KRELL::Framework::CommandLine::GetSingleton().Parse(2, const_cast<char**>(argv));
    KRELL::Clocks::PreOpen();
    KRELL::Clocks::Time::Reset();
    MainLoop::Reset();
    MainLoop::Open(640, 448);
    Host::ReportCapture capture;
    MainLoop::Poll();                        // the first step
    // 20 passes of 10 ms are 200 ms, so every fifth pass is due a step and the others find none.
    for (int pass = 0; pass < 20; ++pass) {  // four more steps, one each 50 ms
        Host::Clock::AdvanceMilliseconds(10);
        MainLoop::Poll();
    }
    const std::string text = capture.Text();
    std::size_t reports = 0;
    // The search resumes one character past the last hit, so each report is counted once.
    for (std::size_t at = text.find("game heap: "); at != std::string::npos; at = text.find("game heap: ", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(MainLoop::Logic::GetFrameNumber(), 5u);
    // A period of 2 gives two reports in five steps; counted in passes, the 21 calls of Poll would
    // give about ten.
    EXPECT_EQ(reports, 2u);
    KRELL::Framework::CommandLine::GetSingleton().Clear();
    MainLoop::Open(640, 448);  // the next test's loop reports nothing
}

// Asks for its own deletion by linking to the delete message as it is constructed. It must be made
// with new, since the loop deletes it, and its destructor logs the moment that happens.
class DeleteMe final : public CEventHandler {
public:
    explicit DeleteMe(std::vector<std::string>* log) : mLog(log) {
        LinkMsg(iMsgDeleteEntity, nullptr, 0);
        LinkMsg(iMsgGSCRunningTick, nullptr, 0);
    }
    ~DeleteMe() override {
        // Without this the tick message would keep a link to a destroyed object, and the next step
        // would call it.
        UnLinkMsg(iMsgGSCRunningTick);
        mLog->push_back("deleted");
    }
    void HandleEvents(CMsg&) override { mLog->push_back("deleteme-tick"); }

private:
    std::vector<std::string>* mLog;
};

TEST_F(MainLoopTest, HandlersAskingForDeletionGoAtTheEndOfTheStep) {
    std::vector<std::string> log;
    TickRecorder recorder(&log);
    new DeleteMe(&log);
    MainLoop::Poll();
    Pass();
    // The object still gets the tick of the step in which it is to go; it is deleted after "post"
    // and before the render, so the second step has no "deleteme-tick".
    EXPECT_EQ(log, (std::vector<std::string>{"pre", "tick0", "deleteme-tick", "post", "deleted", "render", "pre",
                                             "tick1", "post", "render"}));
    EXPECT_EQ(FirstLinkedHandler(iMsgDeleteEntity), nullptr);
}

TEST_F(MainLoopTest, AHandlerLinkedTwiceForDeletionIsDeletedOnce) {
    std::vector<std::string> log;
    auto* twice = new DeleteMe(&log);
    // Two links now name one object. Deleting once per link would destroy it twice, so the count
    // below has to be exactly 1.
    twice->LinkMsg(iMsgDeleteEntity, nullptr, 0);
    MainLoop::Poll();
    Pass();
    EXPECT_EQ(std::count(log.begin(), log.end(), "deleted"), 1);
    EXPECT_EQ(FirstLinkedHandler(iMsgDeleteEntity), nullptr);
}

// The resolve primitive goes to the active region: the full-screen region is made active first, or the
// first frame's resolve has no region and is dropped.
TEST_F(MainLoopTest, AntiAliasChangeWaitsDropsSurfacesAndUnbinds) {
    MainLoop::Poll();
    EXPECT_EQ(fake.log, (std::vector<std::string>{"Begin", "Region:fullscreen:2102:800x450", "Active", "Bind",
                                                  "Resolve", "End"}));
    fake.log.clear();
    fake.antiAlias = 0;
    Pass();
    // The wait comes before the surfaces are destroyed, so that rendering under way no longer uses
    // them. The new frame then has neither "Bind" nor "Resolve", as there is nothing left to
    // resolve.
    EXPECT_EQ(fake.log, (std::vector<std::string>{"WaitRender", "DestroySurfaces", "UnBind", "Begin",
                                                  "Region:fullscreen:54:800x450", "Active", "End"}));
}

TEST_F(MainLoopTest, TheFirstPassesRegisterTheResolveTarget) {
    // The fixture has opened the loop already, so it is reset and opened again with a new fake,
    // whose log holds the opening from its first call.
    MainLoop::Reset();
    FakeRenderServices fresh;
    MainLoop::Open(640, 448);
    ASSERT_GE(fresh.log.size(), 2u);
    EXPECT_EQ(fresh.log[0], "Texture:msaa");
    EXPECT_EQ(fresh.log[1], "Material:MSAA_DOWNSAMPLE");
    EXPECT_EQ(std::count(fresh.log.begin(), fresh.log.end(), "End"), 2);  // two frames before the modules run
}

TEST_F(MainLoopTest, ARefusedFrameSendsNoRenderMessages) {
    std::vector<std::string> log;
    TickRecorder recorder(&log);
    // A frame that does not begin must not be ended either, so both the render messages and "End"
    // are checked to be absent.
    fake.beginResult = false;
    MainLoop::Poll();
    EXPECT_EQ(std::count(log.begin(), log.end(), "render"), 0);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "End"), 0);
}

TEST_F(MainLoopTest, SwitchingRenderingOnSkipsFiveRenderCallbacks) {
    MainLoop::Poll();
    // Switching on holds back the next five passes and the sixth reaches "Begin". Switching off
    // has no such delay: the very next pass draws nothing.
    gLoopDispatch.SetDoRender(true);
    for (int i = 0; i < 5; ++i) {
        fake.log.clear();
        Pass();
        EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "Begin"), 0) << i;
    }
    fake.log.clear();
    Pass();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "Begin"), 1);
    gLoopDispatch.SetDoRender(false);
    fake.log.clear();
    Pass();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "Begin"), 0);
}

}  // namespace

namespace {

TEST(HeapReportOption, TheValueIsTheFramesBetweenReports) {
    struct Case {
        const char* value;
        bool taken;
        std::uint32_t frames;
    };
    // A null value stands for the option given without a number and yields the default. Zero,
    // negative numbers, trailing characters as in "12x" and values above 4294967295, the 32-bit
    // limit, are refused.
    for (const Case c : {Case{nullptr, true, ZTS::MainLoop::kHeapReportDefaultFrames}, Case{"1", true, 1},
                         Case{"300", true, 300}, Case{"0", false, 0}, Case{"-5", false, 0}, Case{"", false, 0},
                         Case{"12x", false, 0}, Case{"99999999999", false, 0}}) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(none)");
        std::uint32_t frames = 0;
        EXPECT_EQ(ZTS::MainLoop::ParseHeapReportFrames(c.value, frames), c.taken);
        // After a refusal the output is left unchecked, so callers should go by the returned flag.
        if (c.taken) {
            EXPECT_EQ(frames, c.frames);
        }
    }
}

}  // namespace
