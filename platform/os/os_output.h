// The program's standard output: what a program exists to show (a transcript, a board, a report), as
// against the console output of os_report.h, which carries traces and diagnostics to standard error.
// Output is collected in a buffer and written in large pieces; the buffer is flushed when it fills, at
// exit, when the process ends through the platform (power off, restart, panic) and, once
// FlushOutputOnFatalSignals has run, on the signals that end a process.
#pragma once
#include <string>
#include <string_view>

namespace Host {

// Appends finished text to standard output (or to the sink a test has put in place).
void WriteOutput(std::string_view text);

// Writes what is buffered to standard output now.
void FlushOutput();

// Flushes the buffered output before SIGINT, SIGTERM, SIGHUP or SIGABRT ends the process the default
// way. A program that listens for signals itself (ListenForSignals) flushes through the platform's
// end of process instead.
void FlushOutputOnFatalSignals();

// Receives every piece of standard output in place of the stream.
using OutputSink = void (*)(void* context, std::string_view text);
void SetOutputSink(OutputSink sink, void* context);

// Collects standard output for the life of the object (tests); nests, restoring the previous sink.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    [[nodiscard]] std::string Text() const;
    void Clear();

private:
    static void Receive(void* context, std::string_view text);
    OutputSink mPreviousSink;
    void* mPreviousContext;
    std::string mText;
};

}  // namespace Host
