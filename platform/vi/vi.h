// Video interface stand-in. It has no picture yet: it records what the game asked of it.
#pragma once
#include <cstdint>

void VIInit();
void VISetBlack(bool black);
void VIFlush();
void VIWaitForRetrace();
[[nodiscard]] std::uint32_t VIGetRetraceCount();

namespace Host {

struct VideoState {
    bool initialised = false;
    bool black = false;         // as last flushed
    bool blackPending = false;  // as last set
    std::uint32_t flushes = 0;
    std::uint32_t retraces = 0;
};

[[nodiscard]] VideoState GetVideoState();
void ResetVideo();

}  // namespace Host
