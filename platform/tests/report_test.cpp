/*
 * Checks what becomes of the text given to OSReport, read back through a scoped capture and
 * through an installed watch, and the message a panic dies with.
 */
#include "platform/os/os_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Report, CaptureCollectsAndNests) {
    Host::ReportCapture outer;
    OSReport("a=%d\n", 1);
    {
        // While both captures live, the newer one takes the text: the last check finds no "inner"
        // in outer.
        Host::ReportCapture inner;
        OSReport("%s", "inner");
        EXPECT_EQ(inner.Text(), "inner");
    }
    OSReport("%s\n", std::string(600, 'x').c_str());  // longer than the fast buffer
    EXPECT_EQ(outer.Text(), "a=1\n" + std::string(600, 'x') + "\n");
}

// A watch sees what the captures swallow, and nothing once it is taken away.
TEST(Report, WatchSeesOutputWhateverTheSink) {
    std::string watched;
    Host::SetReportWatch([](void* seen, const char* text) { *static_cast<std::string*>(seen) += text; }, &watched);
    {
        const Host::ReportCapture capture;
        OSReport("captured\n");
    }
    OSReport("%s", "");
    // Clearing the watch also drops the pointer to watched, a local that dies with this test.
    Host::SetReportWatch(nullptr, nullptr);
    {
        const Host::ReportCapture capture;
        OSReport("after\n");
    }
    EXPECT_EQ(watched, "captured\n");
}

TEST(ReportDeathTest, PanicNamesTheFileAndLine) {
    EXPECT_DEATH(OSPanic("heap.cpp", 42, "out of %s", "memory"), "out of memory in \"heap.cpp\" on line 42");
}

}  // namespace
