/*
 * Printf-style reports are formatted into one finished string, which goes to the watch if there is
 * one and then to the sink, or to standard error when no sink is set. One lock covers delivery and
 * every change of sink or watch, so pieces from different threads do not mix. A capture puts
 * itself in as the sink and puts the previous one back when it is destroyed, so nested captures
 * must end in the reverse order of their making.
 */
#include "platform/os/os_report.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/os/os_output.h"

namespace {

struct Output {
    // Recursive because Emit calls the watch and the sink with the lock held: one that reports in
    // turn enters Emit again on the same thread.
    std::recursive_mutex lock;
    Host::ReportSink sink = nullptr;
    void* context = nullptr;
    Host::ReportSink watch = nullptr;
    void* watchContext = nullptr;
};

Output& GetOutput() {
    static Output output;
    return output;
}

void Emit(const char* text) {
    Output& out = GetOutput();
    std::lock_guard guard(out.lock);
    if (out.watch != nullptr) {
        out.watch(out.watchContext, text);
    }
    if (out.sink != nullptr) {
        out.sink(out.context, text);
    } else {
        Host::FlushOutput();  // a diagnostic follows the output that came before it
        std::fputs(text, stderr);
    }
}

void EmitFormatted(const char* format, std::va_list args) {
    char small[512];
    std::va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        return;
    }
    // n leaves out the closing null: 511 characters fit in small, while 512 go to a vector of 513
    // bytes.
    if (static_cast<std::size_t>(n) < sizeof small) {
        Emit(small);
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    Emit(big.data());
}

}  // namespace

void OSVReport(const char* format, std::va_list args) {
    EmitFormatted(format, args);
}

void OSReport(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    EmitFormatted(format, args);
    va_end(args);
}

void OSPanic(const char* file, int line, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    EmitFormatted(format, args);
    va_end(args);
    OSReport(" in \"%s\" on line %d.\n", file, line);
    // abort runs no exit handlers, so both streams are flushed by hand first.
    Host::FlushOutput();
    std::fflush(stderr);
    std::abort();
}

namespace Host {

void SetReportSink(ReportSink sink, void* context) {
    Output& out = GetOutput();
    std::lock_guard guard(out.lock);
    out.sink = sink;
    out.context = context;
}

void SetReportWatch(ReportSink watch, void* context) {
    Output& out = GetOutput();
    std::lock_guard guard(out.lock);
    out.watch = watch;
    out.watchContext = context;
}

ReportCapture::ReportCapture() {
    Output& out = GetOutput();
    // Reading the old sink and setting the new one share one hold of the lock, so no other change
    // can fall between them.
    std::lock_guard guard(out.lock);
    mPreviousSink = out.sink;
    mPreviousContext = out.context;
    out.sink = &ReportCapture::Receive;
    out.context = this;
}

ReportCapture::~ReportCapture() {
    SetReportSink(mPreviousSink, mPreviousContext);
}

std::string ReportCapture::Text() const {
    std::lock_guard guard(GetOutput().lock);
    return mText;
}

void ReportCapture::Clear() {
    std::lock_guard guard(GetOutput().lock);
    mText.clear();
}

void ReportCapture::Receive(void* context, const char* text) {
    // Emit calls this with the lock held, the same lock Text and Clear take, so mText needs none
    // of its own.
    static_cast<ReportCapture*>(context)->mText += text;
}

}  // namespace Host
