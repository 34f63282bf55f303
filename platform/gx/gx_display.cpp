/*
 * Sets up the start-up FIFO and the display copy's settings. The setters store their values in one
 * shared record, and those the GPU needs also go into the command stream, so the record changes at
 * once and the GPU only when it runs.
 */
#include "platform/gx/gx_display.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gx/gx_stream.h"

namespace {
Host::DisplayCopyState gDisplay;
GXFifoObj gDefaultFifo;
}  // namespace

GXFifoObj* GXInit(void* base, std::uint32_t size) {
    GXInitFifoBase(&gDefaultFifo, base, size);
    GXSetCPUFifo(&gDefaultFifo);
    GXSetGPFifo(&gDefaultFifo);
    return &gDefaultFifo;
}

void GXSetDispCopyDst(std::uint16_t width, std::uint16_t height) {
    gDisplay.copyDst[0] = width;
    gDisplay.copyDst[1] = height;
}

std::uint32_t GXSetDispCopyYScale(float scale) {
    gDisplay.yScale = scale;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(scale);
    Host::GXWrite(Host::GXOp::DispCopyYScale, &bits, 1);
    // The source height must be set first by GXSetDispCopySrc: 240 lines at scale 2 give 480. A
    // result outside 0 to 1024, or NaN, falls back to the source height.
    const float lines = std::floor(static_cast<float>(gDisplay.copySrc[3]) * scale);
    return lines >= 0.0f && lines <= 1024.0f ? static_cast<std::uint32_t>(lines) : gDisplay.copySrc[3];
}

void GXSetCopyFilter(bool aa, const std::uint8_t (*)[2], bool verticalFilter, const std::uint8_t vfilter[7]) {
    gDisplay.copyFilterAa = aa;
    std::memcpy(gDisplay.vfilter, vfilter, sizeof gDisplay.vfilter);
    std::uint32_t args[9] = {aa ? 1u : 0u, verticalFilter ? 1u : 0u};
    for (int i = 0; i < 7; ++i) {
        args[2 + i] = vfilter[i];
    }
    Host::GXWrite(Host::GXOp::CopyFilter, args, 9);
}

void GXSetPixelFmt(std::uint32_t pixelFormat, std::uint32_t) {
    gDisplay.pixelFormat = pixelFormat;
}

void GXSetDispCopyGamma(std::uint32_t gamma) {
    gDisplay.gamma = gamma;
    Host::GXWrite(Host::GXOp::DispCopyGamma, &gamma, 1);
}

void GXDisableBreakPt() {
    gDisplay.breakPtDisabled = true;
}

void GXDrawDone() {
    // The order matters: the draw-done command must be written before the flush, or this run would
    // not reach it.
    GXSetDrawDone();
    GXFlush();
    Host::GXRunGpu();
}

namespace Host {

DisplayCopyState& DisplayCopyStateForCalls() {
    return gDisplay;
}

DisplayCopyState GetDisplayCopyState() {
    return gDisplay;
}

void ResetDisplayCopy() {
    gDisplay = DisplayCopyState{};
}

}  // namespace Host
