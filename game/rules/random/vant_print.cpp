#include "game/rules/random/vant_print.h"

#include <atomic>
#include <cstdarg>

#include "framework/text/wide_format.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

namespace {

constexpr std::size_t kVantPrintBytes = 512;

std::atomic<eVantPrintTarget> gVantPrintTarget{eVantPrintTarget::Report};
std::atomic<bool> gVantTraceToReport{false};

bool HasConversion(const char16_t* format) {
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p == u'%') {
            return true;
        }
    }
    return false;
}

// The formatted text, cut to 511 bytes of whole characters.
std::size_t VantFormat(char (&text)[kVantPrintBytes], const char16_t* format, std::va_list args) {
    if (!HasConversion(format)) {
        // Nothing to format: the cut is the same without the wide copy.
        return KRELL::Text::ToUtf8(text, sizeof text, format);
    }
    char16_t wide[kVantPrintBytes];
    KRELL::Text::VFormat(wide, kVantPrintBytes, format, args);
    return KRELL::Text::ToUtf8(text, sizeof text, wide);
}

void VantWrite(std::string_view text, eVantPrintTarget target) {
    if (text.empty()) {
        return;
    }
    if (target == eVantPrintTarget::Output) {
        Host::WriteOutput(text);
    } else {
        OSReport("%.*s", static_cast<int>(text.size()), text.data());
    }
}

}  // namespace

void VantPrint(const char16_t* format, ...) {
    if (format == nullptr) {
        return;
    }
    char text[kVantPrintBytes];
    std::va_list args;
    va_start(args, format);
    const std::size_t length = VantFormat(text, format, args);
    va_end(args);
    VantPrintText(std::string_view(text, length));
}

void VantPrintText(std::string_view text) {
    VantWrite(text, gVantPrintTarget.load(std::memory_order_relaxed));
}

void VantTrace(const char16_t* format, ...) {
    if (format == nullptr) {
        return;
    }
    char text[kVantPrintBytes];
    std::va_list args;
    va_start(args, format);
    const std::size_t length = VantFormat(text, format, args);
    va_end(args);
    VantWrite(std::string_view(text, length), gVantTraceToReport.load(std::memory_order_relaxed)
                                                  ? eVantPrintTarget::Report
                                                  : gVantPrintTarget.load(std::memory_order_relaxed));
}

void SetVantTraceToReport(bool report) {
    gVantTraceToReport.store(report);
}

void VantReport(const char16_t* format, ...) {
    if (format == nullptr) {
        return;
    }
    char text[kVantPrintBytes];
    std::va_list args;
    va_start(args, format);
    const std::size_t length = VantFormat(text, format, args);
    va_end(args);
    VantWrite(std::string_view(text, length), eVantPrintTarget::Report);
}

void VantReportText(std::string_view text) {
    VantWrite(text, eVantPrintTarget::Report);
}

eVantPrintTarget SetVantPrintTarget(eVantPrintTarget target) {
    return gVantPrintTarget.exchange(target);
}
