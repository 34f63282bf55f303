/*
 * Checks that console tracing and wide-to-UTF-8 formatting cut long output at fixed limits and
 * stay inside the caller's buffer.
 */
#include "render/shader/platform_trace.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/os_report.h"

namespace platform_trace_test {

// Puts eight guard bytes of '#' after the stated capacity and checks the first, so a write one
// byte too far is noticed. The result is read up to its terminator.
std::string Convert(std::size_t capacity, const char16_t* format, ...) {
    std::string out(capacity + 8, '#');
    va_list args;
    va_start(args, format);
    vswprintftombs(out.data(), capacity, format, args);
    va_end(args);
    EXPECT_EQ(out[capacity], '#') << "written past the capacity";
    return out.c_str();
}

TEST(PlatformTrace, PrintsThroughTheConsoleAndCutsLongMessages) {
    Host::ReportCapture capture;
    PlatformTrace("FONT::Load() WARNING - failed to load resource %d!\n", 3);
    EXPECT_EQ(capture.Text(), "FONT::Load() WARNING - failed to load resource 3!\n");

    capture.Clear();
    const std::string longText(5000, 'x');
    PlatformTrace("%s\n", longText.c_str());
    // Only 2047 characters survive, so the newline at the end of the format is cut off as well.
    EXPECT_EQ(capture.Text(), std::string(2047, 'x'));
}

TEST(PlatformTrace, WideFormattingIsBoundedByTheCallersBuffer) {
    EXPECT_EQ(Convert(64, u"%ls is Bankrupt!\n", u"Zo\u00EB"), "Zo\xC3\xAB is Bankrupt!\n");
    // One of the six bytes is for the terminator, which leaves room for five digits of "12345678".
    EXPECT_EQ(Convert(6, u"%d%d", 1234, 5678), "12345");
    EXPECT_EQ(Convert(4, u"a\u00E9\u00E9"), "a\xC3\xA9");  // no half character

    // More than 2047 wide characters: the first 2047, converted.
    const std::u16string longText(3000, u'y');
    EXPECT_EQ(Convert(4096, u"%ls", longText.c_str()), std::string(2047, 'y'));
}

}  // namespace platform_trace_test
