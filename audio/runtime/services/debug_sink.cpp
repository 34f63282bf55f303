/*
 * Prints debug text on the console and keeps a table of named logging channels. Trace and Assert
 * format through one helper into a fixed stack buffer; a failed assertion then adds the break
 * lines and returns to its caller. The channel functions share one global table, searched by name
 * hash, in which hash 0 marks a free record.
 */
#include "audio/runtime/services/debug_sink.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/hash/fnv.h"
#include "platform/os/os_report.h"

namespace audio {

namespace {

constexpr std::size_t kDebugMessageBytes = 256;

// The message is printed as text, never again as a format: a percent sign in it stays.
void PrintFormatted(const char* format, std::va_list args) {
    char text[kDebugMessageBytes];
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
    OSReport("%s", text);
}

// A null name gives 0, which the lookups below refuse to match, so such a channel reads as off.
std::uint32_t ChannelHash(const char* name) {
    return name != nullptr ? Hash::Fnv1Folded(name) : 0;
}

}  // namespace

void DefaultDebug::Trace(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    PrintFormatted(format, args);
    va_end(args);
}

void DefaultDebug::Assert(const bool condition, const char* format, ...) {
    if (condition) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    PrintFormatted(format, args);
    va_end(args);
    Break();
}

void DefaultDebug::Break() {
    OSReport("Audio Debug Break - Halting program\n\n\n");
    OSReport("Audio Debug Break - platform not supported\n");
}

namespace loggy {

std::array<Channel, kChannels> gChannels{};
int gLogLevel = 0;

void SetChannelState(const char* name, const bool on) {
    const std::uint32_t hash = ChannelHash(name);
    for (Channel& channel : gChannels) {
        if (channel.mHash == hash && hash != 0) {
            channel.mOn = on;
            return;
        }
    }
    // No record matched, so a free one is taken. Switching a channel off keeps its record, so the
    // table fills up with the number of different names, not of calls.
    for (Channel& channel : gChannels) {
        if (channel.mHash == 0) {
            channel = {on, hash};
            return;
        }
    }
}

bool IsChannelOn(const char* name) {
    const std::uint32_t hash = ChannelHash(name);
    for (const Channel& channel : gChannels) {
        if (channel.mHash == hash && hash != 0) {
            return channel.mOn;
        }
    }
    return false;
}

}  // namespace loggy

}  // namespace audio
