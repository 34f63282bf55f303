/*
 * Routes trace text and assertion reports through two replaceable function pointers, one for
 * tracing and one for breaking. Switching an output off installs a silent or returning function in
 * place of the usual one, so callers call the hooks without testing a flag. The channel list only
 * decides which function ChannelTrace hands out; assertion reports ignore it.
 */
#include "audio/runtime/brisel/audio_debug.h"

#include <cstdarg>
#include <cstdio>

#include "platform/os/os_report.h"

namespace audio::BriselRT {

int HostAudioTraceFn(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    OSVReport(format, args);
    va_end(args);
    return 0;
}

int NullAudioTraceFn(const char*, ...) {
    return 0;
}

void DefaultDebugBreakFn(const char*, ...) {
    OSPanic("TbDebug", 0, "%s", "");
}

void NullDebugBreakFn(const char*, ...) {
    // Goes through the installed trace hook, so this line is silent too while tracing is switched
    // off.
    DefaultAudioTraceFn("- Continuing program\n\n\n");
}

AudioTraceFn DefaultAudioTraceFn = HostAudioTraceFn;
AudioTraceFn NULLAudioTraceFn = NullAudioTraceFn;
AudioBreakFn DefaultAudiobreakFn = DefaultDebugBreakFn;

namespace {
CAudioDebug gAudioDebugObject;
}

CAudioDebug* gAudioDebug = &gAudioDebugObject;

void CAudioDebug::EnableTrace(const int channel, const bool on) {
    if (channel >= 0 && channel < kTraceChannels) {
        mList[static_cast<std::size_t>(channel)] = on;
    }
}

bool CAudioDebug::IsTraceOn(const int channel) const {
    return channel >= 0 && channel < kTraceChannels && mList[static_cast<std::size_t>(channel)];
}

void CAudioDebug::SetDebugTraceActive(const bool on) {
    // Replaces whatever SetDebugTraceFunction installed; switching on again gives the host
    // function, not the earlier one.
    DefaultAudioTraceFn = on ? HostAudioTraceFn : NullAudioTraceFn;
}

void CAudioDebug::SetDebugBreakActive(const bool on) {
    DefaultAudiobreakFn = on ? DefaultDebugBreakFn : NullDebugBreakFn;
}

void CAudioDebug::SetDebugTraceFunction(const AudioTraceFn fn) {
    DefaultAudioTraceFn = fn;
}

void CAudioDebug::SetDebugBreakFunction(const AudioBreakFn fn) {
    DefaultAudiobreakFn = fn;
}

AudioTraceFn ChannelTrace(const int channel) {
    // The answer is the hook of this moment: a pointer the caller keeps does not follow later
    // changes.
    return gAudioDebug->IsTraceOn(channel) ? DefaultAudioTraceFn : NULLAudioTraceFn;
}

void AudioAssert(const char* file, const int line, const char* format, ...) {
    // The hooks take a format of their own, so the message is formatted once and passed as text.
    char message[512];
    std::va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut, still with its ending null.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    DefaultAudioTraceFn("\n\n\nAUDIO ASSERT !!! ... \n");
    DefaultAudioTraceFn("%s(%d) : ", file, line);
    DefaultAudioTraceFn("%s", message);
    DefaultAudioTraceFn("\n");
    DefaultAudiobreakFn("%s", message);
}

}  // namespace audio::BriselRT
