#include "platform/os/os_output.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kOutputBufferBytes = 64 * 1024;

struct OutputBuffer {
    std::mutex lock;
    Host::OutputSink sink = nullptr;
    void* context = nullptr;
    // The buffer's length is atomic and a flush in progress is flagged so that a signal handler, which
    // cannot take the lock, writes only whole pieces and never writes the same bytes twice.
    std::atomic<std::size_t> used{0};
    std::atomic<bool> writing{false};
    char buffer[kOutputBufferBytes];
};

void WriteAllToStdout(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // a closed or failing stream: the output is lost, the program goes on
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void FlushBufferLocked(OutputBuffer& out) {
    const std::size_t used = out.used.load(std::memory_order_relaxed);
    if (used == 0) {
        return;
    }
    out.writing.store(true, std::memory_order_release);
    WriteAllToStdout(out.buffer, used);
    out.used.store(0, std::memory_order_release);
    out.writing.store(false, std::memory_order_release);
}

void FlushAtExit();

// Never destroyed: the exit flush runs after static objects may be gone.
OutputBuffer& TheOutputBuffer() {
    static OutputBuffer* const output = [] {
        auto* made = new OutputBuffer;
        std::atexit(&FlushAtExit);
        return made;
    }();
    return *output;
}

void FlushAtExit() {
    Host::FlushOutput();
}

void FlushOnSignal(int signal) {
    OutputBuffer& out = TheOutputBuffer();
    if (!out.writing.load(std::memory_order_acquire)) {
        WriteAllToStdout(out.buffer, out.used.exchange(0, std::memory_order_acq_rel));
    }
    // The handler was reset to the default on entry: raised again, the signal ends the process as it
    // would have without us once the handler returns.
    raise(signal);
}

}  // namespace

namespace Host {

void WriteOutput(std::string_view text) {
    OutputBuffer& out = TheOutputBuffer();
    std::lock_guard guard(out.lock);
    if (out.sink != nullptr) {
        out.sink(out.context, text);
        return;
    }
    const std::size_t used = out.used.load(std::memory_order_relaxed);
    if (used + text.size() > kOutputBufferBytes) {
        FlushBufferLocked(out);
    }
    if (text.size() >= kOutputBufferBytes) {
        out.writing.store(true, std::memory_order_release);
        WriteAllToStdout(text.data(), text.size());
        out.writing.store(false, std::memory_order_release);
        return;
    }
    const std::size_t start = out.used.load(std::memory_order_relaxed);
    std::memcpy(out.buffer + start, text.data(), text.size());
    out.used.store(start + text.size(), std::memory_order_release);
}

void FlushOutput() {
    OutputBuffer& out = TheOutputBuffer();
    std::lock_guard guard(out.lock);
    FlushBufferLocked(out);
}

void FlushOutputOnFatalSignals() {
    (void)TheOutputBuffer();
    struct sigaction action {};
    action.sa_handler = &FlushOnSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) {
        sigaction(signal, &action, nullptr);
    }
}

void SetOutputSink(OutputSink sink, void* context) {
    OutputBuffer& out = TheOutputBuffer();
    std::lock_guard guard(out.lock);
    FlushBufferLocked(out);  // what went before the sink stays before it
    out.sink = sink;
    out.context = context;
}

OutputCapture::OutputCapture() {
    OutputBuffer& out = TheOutputBuffer();
    std::lock_guard guard(out.lock);
    FlushBufferLocked(out);
    mPreviousSink = out.sink;
    mPreviousContext = out.context;
    out.sink = &OutputCapture::Receive;
    out.context = this;
}

OutputCapture::~OutputCapture() {
    SetOutputSink(mPreviousSink, mPreviousContext);
}

std::string OutputCapture::Text() const {
    std::lock_guard guard(TheOutputBuffer().lock);
    return mText;
}

void OutputCapture::Clear() {
    std::lock_guard guard(TheOutputBuffer().lock);
    mText.clear();
}

void OutputCapture::Receive(void* context, std::string_view text) {
    static_cast<OutputCapture*>(context)->mText += text;
}

}  // namespace Host
