// Graphics-library calls that set up the display: the render mode, the start-up FIFO, the viewport and
// the copy to the external frame buffer. The host keeps what they set, for tests to read.
#pragma once
#include <cstdint>

#include "platform/gx/gx.h"
#include "platform/gx/gx_draw.h"

// The render mode: the video mode and the sizes and filters of the frame buffers.
struct GXRenderModeObj {
    std::uint32_t viTVmode;
    std::uint16_t fbWidth;
    std::uint16_t efbHeight;
    std::uint16_t xfbHeight;
    std::uint16_t viXOrigin;
    std::uint16_t viYOrigin;
    std::uint16_t viWidth;
    std::uint16_t viHeight;
    std::uint32_t xFBmode;
    std::uint8_t field_rendering;
    std::uint8_t aa;
    std::uint8_t sample_pattern[12][2];
    std::uint8_t vfilter[7];
};

inline constexpr std::uint32_t GX_PF_RGB8_Z24 = 0;
inline constexpr std::uint32_t GX_PF_RGBA6_Z24 = 1;
inline constexpr std::uint32_t GX_ZC_LINEAR = 0;
inline constexpr std::uint32_t GX_GM_1_0 = 0;

// Starts the library over a FIFO of the given memory, which becomes the CPU and the GPU FIFO.
GXFifoObj* GXInit(void* base, std::uint32_t size);
void GXSetDispCopyDst(std::uint16_t width, std::uint16_t height);
// The lines the copy writes for the scale.
std::uint32_t GXSetDispCopyYScale(float scale);
void GXSetCopyFilter(bool aa, const std::uint8_t samplePattern[12][2], bool verticalFilter,
                     const std::uint8_t vfilter[7]);
void GXSetPixelFmt(std::uint32_t pixelFormat, std::uint32_t depthFormat);
void GXSetDispCopyGamma(std::uint32_t gamma);
void GXDisableBreakPt();
// Waits until the GPU has run everything written so far.
void GXDrawDone();

namespace Host {

struct DisplayCopyState {
    float viewport[6] = {};
    std::uint32_t scissor[4] = {};
    std::uint16_t copySrc[4] = {};
    std::uint16_t copyDst[2] = {};
    float yScale = 0.0f;
    bool copyFilterAa = false;
    std::uint8_t vfilter[7] = {};
    std::uint32_t pixelFormat = 0;
    GXColor clearColour{};
    std::uint32_t clearDepth = 0;
    void* lastCopy = nullptr;
    std::uint32_t copies = 0;
    std::uint32_t gamma = 0;
    bool breakPtDisabled = false;
};
// What the viewport, scissor, clear and display-copy calls last set (they also go into the command
// stream, for the rasteriser); the display copies are counted.
[[nodiscard]] DisplayCopyState GetDisplayCopyState();
// The record those calls write.
[[nodiscard]] DisplayCopyState& DisplayCopyStateForCalls();
void ResetDisplayCopy();

}  // namespace Host
