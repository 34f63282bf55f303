#include "game/rules/random/vant_print.h"

#include <cstdarg>

#include "framework/text/wide_format.h"
#include "platform/os/os_report.h"

namespace {
constexpr std::size_t kVantPrintBytes = 512;
}

void VantPrint(const char16_t* format, ...) {
    char16_t wide[kVantPrintBytes];
    std::va_list args;
    va_start(args, format);
    KRELL::Text::VFormat(wide, kVantPrintBytes, format, args);
    va_end(args);
    char text[kVantPrintBytes];
    KRELL::Text::ToUtf8(text, sizeof text, wide);
    OSReport("%s", text);
}
