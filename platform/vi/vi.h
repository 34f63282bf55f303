// Video interface stand-in. Headless, it records what the game asked of it; a live display
// (live_video.h) hooks its retraces to pace them and show pictures.
#pragma once
#include <cstdint>

#include "platform/gx/gx_display.h"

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

// Video modes: the format times 4 plus the scan (0 interlaced, 1 double-strike, 2 progressive).
inline constexpr std::uint32_t VI_TVMODE_NTSC_INT = 0;
inline constexpr std::uint32_t VI_TVMODE_NTSC_PROG = 2;
inline constexpr std::uint32_t VI_TVMODE_PAL_INT = 4;
inline constexpr std::uint32_t VI_TVMODE_EURGB60_INT = 20;
inline constexpr std::uint32_t VI_TVMODE_EURGB60_PROG = 22;
inline constexpr std::uint32_t VI_XFBMODE_SF = 0;
inline constexpr std::uint32_t VI_XFBMODE_DF = 1;
inline constexpr std::uint32_t VI_INTERLACE = 0;
inline constexpr std::uint32_t VI_NON_INTERLACE = 1;
inline constexpr std::uint32_t VI_PROGRESSIVE = 2;

// Takes the render mode's video mode and sizes; the scan mode follows it.
void VIConfigure(const GXRenderModeObj* mode);
[[nodiscard]] std::uint32_t VIGetScanMode();
// Non-zero when a cable that carries progressive scan is connected.
[[nodiscard]] std::uint32_t VIGetDTVStatus();
void VIEnableDimming(bool enable);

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
    GXRenderModeObj mode{};                // as last configured
    std::uint32_t configures = 0;
    bool dimming = false;
};

[[nodiscard]] VideoState GetVideoState();
void ResetVideo();
void SetTvFormat(std::uint32_t format);
// No progressive cable until a test sets one.
void SetDTVStatus(std::uint32_t status);
// A live display paces the retraces and shows its pictures from here: the hook runs at the start of
// every VIWaitForRetrace, on the waiting thread, before the callbacks. Null (headless) by default.
using RetraceHook = void (*)();
void SetRetraceHook(RetraceHook hook);

}  // namespace Host
