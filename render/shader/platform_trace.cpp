/*
 * Formats messages into fixed stack buffers; one path prints through OSReport, the other converts
 * wide text to UTF-8 for its caller.
 */
#include "render/shader/platform_trace.h"

#include <cstdio>

#include "framework/text/wide_format.h"
#include "platform/os/os_report.h"

namespace {
constexpr std::size_t kTraceCharacters = 2048;
}

void PlatformTrace(const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    char text[kTraceCharacters];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text goes as an argument, so a percent sign in it is not formatted again.
    OSReport("%s", text);
}

void vswprintftombs(char* dst, std::size_t capacity, const char16_t* format, std::va_list args) {
    char16_t wide[kTraceCharacters];
    KRELL::Text::VFormat(wide, kTraceCharacters, format, args);
    KRELL::Text::ToUtf8(dst, capacity, wide);
}
