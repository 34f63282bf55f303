// Video interface stand-in. It has no picture yet: it records what the game asked of it.
#pragma once
#include <cstdint>

void VIInit();
void VISetBlack(bool black);
void VIFlush();
// One retrace passes: the pre-retrace callback, the count, then the post-retrace callback, all on
// the calling thread.
void VIWaitForRetrace();
using VIRetraceCallback = void (*)(std::uint32_t retraceCount);
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);
// The external frame buffer shown from the next VIFlush on.
void VISetNextFrameBuffer(void* frameBuffer);
[[nodiscard]] std::uint32_t VIGetRetraceCount();

// The television format: VI_NTSC unless a test or an option sets another.
inline constexpr std::uint32_t VI_NTSC = 0;
inline constexpr std::uint32_t VI_PAL = 1;
inline constexpr std::uint32_t VI_MPAL = 2;
inline constexpr std::uint32_t VI_EURGB60 = 5;
[[nodiscard]] std::uint32_t VIGetTvFormat();

namespace Host {

struct VideoState {
    bool initialised = false;
    bool black = false;         // as last flushed
    bool blackPending = false;  // as last set
    std::uint32_t flushes = 0;
    std::uint32_t retraces = 0;
    void* nextFrameBuffer = nullptr;       // as last set
    void* frameBuffer = nullptr;           // as last flushed
    std::uint32_t frameBufferFlushes = 0;  // flushes that changed the frame buffer
};

[[nodiscard]] VideoState GetVideoState();
void ResetVideo();
void SetTvFormat(std::uint32_t format);

}  // namespace Host
