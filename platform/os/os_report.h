// Console output and panic. Output goes to standard error unless a test has put a sink in place.
#pragma once
#include <cstdarg>
#include <string>

void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OSVReport(const char* format, std::va_list args);
[[noreturn]] void OSPanic(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

namespace Host {

// Receives every finished piece of console output.
using ReportSink = void (*)(void* context, const char* text);
void SetReportSink(ReportSink sink, void* context);
// Also receives every finished piece of console output, whatever the sink: a test that watches a whole
// run's diagnostics while its own captures come and go. Null stops it.
void SetReportWatch(ReportSink watch, void* context);

// Collects console output for the life of the object (tests); nests, restoring the previous sink.
class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    [[nodiscard]] std::string Text() const;
    void Clear();

private:
    static void Receive(void* context, const char* text);
    ReportSink mPreviousSink;
    void* mPreviousContext;
    std::string mText;
};

}  // namespace Host
