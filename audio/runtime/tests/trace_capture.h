// Catches what the event runtime traces and reports, and lets assertions continue, for one test's scope.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "audio/runtime/brisel/audio_debug.h"

namespace audio_runtime_test {

// A static local of an inline function is one object for the whole program, so the plain handler
// functions and every TraceCapture share this text.
inline std::string& CapturedTrace() {
    static std::string text;
    return text;
}

inline int CaptureTrace(const char* format, ...) {
    // vsnprintf cuts a longer message to 1023 characters and still terminates it.
    char line[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CapturedTrace() += line;
    return 0;
}

inline int& BreakCount() {
    static int count = 0;
    return count;
}

inline void CountBreak(const char*, ...) {
    ++BreakCount();
}

class TraceCapture {
public:
    // gAudioDebug must already exist. The default handlers are kept for the destructor to install,
    // and the shared text and count start over, so an earlier test's breaks are not counted here.
    TraceCapture() : mTrace(audio::BriselRT::DefaultAudioTraceFn), mBreak(audio::BriselRT::DefaultAudiobreakFn) {
        CapturedTrace().clear();
        BreakCount() = 0;
        audio::BriselRT::gAudioDebug->SetDebugTraceFunction(CaptureTrace);
        audio::BriselRT::gAudioDebug->SetDebugBreakFunction(CountBreak);
    }
    ~TraceCapture() {
        audio::BriselRT::gAudioDebug->SetDebugTraceFunction(mTrace);
        audio::BriselRT::gAudioDebug->SetDebugBreakFunction(mBreak);
    }
    // A copy's destructor would install the default handlers while the first capture was still in
    // use.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    [[nodiscard]] const std::string& Text() const { return CapturedTrace(); }
    [[nodiscard]] int Breaks() const { return BreakCount(); }

private:
    audio::BriselRT::AudioTraceFn mTrace;
    audio::BriselRT::AudioBreakFn mBreak;
};

}  // namespace audio_runtime_test
