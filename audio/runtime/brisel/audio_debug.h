// The event runtime's trace and break hooks and its assertion report. A report does not stop anything by
// itself: the break hook installed decides whether the program goes on.
#pragma once
#include <array>

namespace audio::BriselRT {

using AudioTraceFn = int (*)(const char* format, ...);
using AudioBreakFn = void (*)(const char* format, ...);

// Writes to the console (standard error).
int HostAudioTraceFn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints nothing; 0.
int NullAudioTraceFn(const char* format, ...);
// Stops the console with a panic naming "TbDebug".
[[noreturn]] void DefaultDebugBreakFn(const char* format, ...);
// Traces "- Continuing program" and returns.
void NullDebugBreakFn(const char* format, ...);

extern AudioTraceFn DefaultAudioTraceFn;  // the trace hook
extern AudioTraceFn NULLAudioTraceFn;     // always NullAudioTraceFn
extern AudioBreakFn DefaultAudiobreakFn;  // the break hook

// Trace channels; channel 2 gates the allocation, free and reverb-registration traces.
inline constexpr int kTraceChannels = 9;
inline constexpr int kTraceMemory = 2;

class CAudioDebug {
public:
    // Channels 0 to 8; other values change nothing.
    void EnableTrace(int channel, bool on);
    [[nodiscard]] bool IsTraceOn(int channel) const;
    void SetDebugTraceActive(bool on);
    void SetDebugBreakActive(bool on);
    void SetDebugTraceFunction(AudioTraceFn fn);
    void SetDebugBreakFunction(AudioBreakFn fn);

private:
    std::array<bool, kTraceChannels> mList{};
};

extern CAudioDebug* gAudioDebug;

// The trace hook for a channel: the installed one when the channel is on, else the silent one.
[[nodiscard]] AudioTraceFn ChannelTrace(int channel);

// The audio assertion report: banner, "file(line) : ", the message, a line break, then the break hook.
void AudioAssert(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace audio::BriselRT
