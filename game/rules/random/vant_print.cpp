#include "game/rules/random/vant_print.h"

#include <atomic>
#include <cstdarg>

#include "framework/text/wide_format.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

namespace {

constexpr std::size_t kVantPrintBytes = 512;

std::atomic<eVantPrintTarget> gVantPrintTarget{eVantPrintTarget::Report};

bool HasConversion(const char16_t* format) {
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p == u'%') {
            return true;
        }
    }
    return false;
}

}  // namespace

void VantPrint(const char16_t* format, ...) {
    if (format == nullptr) {
        return;
    }
    char text[kVantPrintBytes];
    std::size_t length = 0;
    if (!HasConversion(format)) {
        // Nothing to format: the cut to 511 bytes of whole characters is the same without the wide copy.
        length = KRELL::Text::ToUtf8(text, sizeof text, format);
    } else {
        char16_t wide[kVantPrintBytes];
        std::va_list args;
        va_start(args, format);
        KRELL::Text::VFormat(wide, kVantPrintBytes, format, args);
        va_end(args);
        length = KRELL::Text::ToUtf8(text, sizeof text, wide);
    }
    VantPrintText(std::string_view(text, length));
}

void VantPrintText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (gVantPrintTarget.load(std::memory_order_relaxed) == eVantPrintTarget::Output) {
        Host::WriteOutput(text);
    } else {
        OSReport("%.*s", static_cast<int>(text.size()), text.data());
    }
}

eVantPrintTarget SetVantPrintTarget(eVantPrintTarget target) {
    return gVantPrintTarget.exchange(target);
}
