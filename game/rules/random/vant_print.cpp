/*
 * Turns wide printf-style text into UTF-8 and writes it to the program's output or to the
 * diagnostics. The formatted calls pass their arguments to VantWriteFormatted, which fills stack
 * buffers and hands the result to VantWrite; finished text goes to VantWrite directly. The two
 * atomics are the only shared state, and each call settles its target before it formats.
 */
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

// A doubled percent sign counts too, so such text still goes through VFormat.
bool HasConversion(const char16_t* format) {
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p == u'%') {
            return true;
        }
    }
    return false;
}

void VantWrite(std::string_view text, eVantPrintTarget target) {
    if (text.empty()) {
        return;
    }
    if (target == eVantPrintTarget::Output) {
        Host::WriteOutput(text);
    } else {
        // The precision bounds the read, as a view need not end in a zero, and percent signs in
        // the text stay plain characters.
        OSReport("%.*s", static_cast<int>(text.size()), text.data());
    }
}

// Formats the text, cut to 511 bytes of whole characters, and writes it to the target.
void VantWriteFormatted(eVantPrintTarget target, const char16_t* format, std::va_list args) {
    if (format == nullptr) {
        return;
    }
    char text[kVantPrintBytes];
    std::size_t length = 0;
    if (!HasConversion(format)) {
        // Nothing to format: the cut is the same without the wide copy.
        length = KRELL::Text::ToUtf8(text, sizeof text, format);
    } else {
        // Counts UTF-16 units, not bytes: 300 characters of three bytes each fit here, but the
        // UTF-8 step keeps 170 of them (510 bytes).
        char16_t wide[kVantPrintBytes];
        KRELL::Text::VFormat(wide, kVantPrintBytes, format, args);
        // A name kept whole on a screen's line ("Player 2") reads in the trace as it was typed.
        for (char16_t* c = wide; *c != 0; ++c) {
            *c = *c == u'\u00A0' ? u' ' : *c;
        }
        length = KRELL::Text::ToUtf8(text, sizeof text, wide);
    }
    VantWrite(std::string_view(text, length), target);
}

// The report flag wins over the print target; while it is clear, the trace follows later changes
// of that target.
eVantPrintTarget VantTraceTarget() {
    return gVantTraceToReport.load(std::memory_order_relaxed) ? eVantPrintTarget::Report
                                                              : gVantPrintTarget.load(std::memory_order_relaxed);
}

}  // namespace

void VantPrint(const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    VantWriteFormatted(gVantPrintTarget.load(std::memory_order_relaxed), format, args);
    va_end(args);
}

void VantPrintText(std::string_view text) {
    VantWrite(text, gVantPrintTarget.load(std::memory_order_relaxed));
}

void VantTrace(const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    VantWriteFormatted(VantTraceTarget(), format, args);
    va_end(args);
}

void SetVantTraceToReport(bool report) {
    gVantTraceToReport.store(report);
}

void VantReport(const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    VantWriteFormatted(eVantPrintTarget::Report, format, args);
    va_end(args);
}

void VantReportText(std::string_view text) {
    VantWrite(text, eVantPrintTarget::Report);
}

// The exchange swaps and reads in one step, so a caller can restore exactly the target it
// replaced.
eVantPrintTarget SetVantPrintTarget(eVantPrintTarget target) {
    return gVantPrintTarget.exchange(target);
}
