// A chapter stream read on the file system's worker while the disc-error thread polls the drive: a chapter
// cut short reaches that thread as a disc that cannot be read, and the game stops under its message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "assets/stream/error_handler.h"
#include "assets/stream/slot.h"
#include "assets/tests/stream_test_fixture.h"
#include "framework/reset/reset_button.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"

namespace stream_disc_error_test {

using namespace SOV;

std::atomic<int> gStops{0};
void CountStop() {
    gStops.fetch_add(1);
}
void NoResume() {}
void Yield(int) {
    std::this_thread::yield();
}

class StreamDiscErrorTest : public stream_test::StreamFixture {};

TEST_F(StreamDiscErrorTest, AChapterCutShortStopsTheGameUnderTheUnreadableDiscMessage) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX", 16), "menu.tx", std::vector<std::uint8_t>(6000, 'm'));
    std::vector<std::uint8_t> file = Pack(writer);
    file.resize(file.size() / 2);
    Write("chapters/frontend.rpk", file);

    Host::SetLaunchReplacesProgram(true);  // in play: the message waits for a button
    NGCResetButton::ms_bInhibitReset = false;
    ErrorHandler& handler = *SOV_geterrorhandler();
    handler.SetHooks({nullptr, &Yield, &CountStop, &NoResume});  // the drive as the host reports it
    std::atomic<bool> done{false};
    std::thread errorThread([&] {
        while (!done) {
            handler.Pass();
        }
    });
    Host::ReportCapture capture;
    stream_test::RecordingCallbacks callbacks(mLog);
    (void)SlotLoad(SOV_SLOT_CHAPTER, "Chapters/Frontend.str", nullptr, &callbacks);
    ASSERT_TRUE(Settle());
    for (int wait = 0; wait < 5000 && !handler.InError(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    errorThread.join();
    Host::SetLaunchReplacesProgram(false);

    EXPECT_TRUE(handler.InError());
    EXPECT_EQ(gStops.load(), 1);
    EXPECT_EQ(std::string(handler.UnreadableFile()), "chapters/frontend.rpk");
    ASSERT_FALSE(handler.Screen().empty());
    EXPECT_EQ(handler.Screen()[0].text, "The disc could not be read.");
    EXPECT_NE(capture.Text().find("chapters/frontend.rpk could not be read"), std::string::npos) << capture.Text();
}

}  // namespace stream_disc_error_test
