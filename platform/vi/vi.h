// Video interface stand-in. It has no picture yet: it records what the game asked of it.
#pragma once
#include <cstdint>

void VIInit();
void VISetBlack(bool black);
void VIFlush();
void VIWaitForRetrace();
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
};

[[nodiscard]] VideoState GetVideoState();
void ResetVideo();
void SetTvFormat(std::uint32_t format);

}  // namespace Host
