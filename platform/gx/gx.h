// Graphics-library stand-in. Commands go into the current CPU FIFO in our own encoding (gx_stream.h
// decodes them); the host GPU reads the GP FIFO only when it is run (Host::GXRunGpu), on the calling
// thread, raising the draw-sync and draw-done callbacks in stream order.
#pragma once
#include <cstdint>

enum GXMiscToken : std::uint32_t {
    GX_MT_NULL = 0,
    GX_MT_XF_FLUSH = 1,
    GX_MT_DL_SAVE_CONTEXT = 2,
    GX_MT_ABORT_WAIT_COPYOUT = 3,
};

void GXSetMisc(std::uint32_t token, std::uint32_t value);

// A command FIFO: memory the CPU writes and the GPU reads. Offsets are from base.
struct GXFifoObj {
    std::uint8_t* base = nullptr;
    std::uint32_t size = 0;
    std::uint32_t hiWatermark = 0;
    std::uint32_t loWatermark = 0;
    std::uint32_t write = 0;    // next byte the CPU writes
    std::uint32_t flushed = 0;  // what the GPU may read (advanced by GXFlush)
    std::uint32_t read = 0;     // next byte the GPU reads
};

struct GXColor {
    std::uint8_t r, g, b, a;
};

// A light object as the GPU reads it from memory: 64 bytes.
struct GXLightObj {
    std::uint8_t bytes[64];
};

using GXDrawSyncCallback = void (*)(std::uint16_t token);
using GXDrawDoneCallback = void (*)();
using GXBreakPtCallback = void (*)();

void GXInitFifoBase(GXFifoObj* fifo, void* base, std::uint32_t size);
void GXInitFifoLimits(GXFifoObj* fifo, std::uint32_t hiWatermark, std::uint32_t loWatermark);
void GXSetCPUFifo(GXFifoObj* fifo);
[[nodiscard]] GXFifoObj* GXGetCPUFifo();
void GXGetFifoPtrs(const GXFifoObj* fifo, void** readPtr, void** writePtr);
void GXSetGPFifo(GXFifoObj* fifo);
// Copies the GPU's read state of its current FIFO into fifo.
void GXGetGPFifo(GXFifoObj* fifo);

void GXSetDrawSync(std::uint16_t token);
void GXSetDrawDone();
void GXFlush();
// The last draw-sync token the GPU passed.
[[nodiscard]] std::uint16_t GXReadDrawSync();
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback);
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback callback);
GXBreakPtCallback GXSetBreakPtCallback(GXBreakPtCallback callback);
// Stops the GPU's command processing: it drops its FIFO.
void GXAbortFrame();
// Commands dropped because the CPU FIFO had no room for them.
[[nodiscard]] std::uint32_t GXGetOverflowCount();
std::uint32_t GXResetOverflowCount();
void GXClearGPMetric();
void GXSetGPMetric(std::uint32_t perf0, std::uint32_t perf1);
inline constexpr std::uint32_t GX_PERF0_NONE = 0x23;
inline constexpr std::uint32_t GX_PERF1_NONE = 0x16;

inline constexpr std::uint32_t GX_TF_RGBA8 = 6;
// Bytes of a texture of the given size and format; only RGBA8 (4 x 4 texel tiles of 64 bytes) is
// provided: other formats give 0.
[[nodiscard]] std::uint32_t GXGetTexBufferSize(std::uint16_t width, std::uint16_t height, std::uint32_t format,
                                               bool mipmap, std::uint8_t maxLod);

void GXInitLightColor(GXLightObj* light, GXColor colour);
// The position goes at 0x28 as three host floats.
void GXInitLightPos(GXLightObj* light, float x, float y, float z);

namespace Host {
[[nodiscard]] std::uint32_t GetGXFlushSize();
// Runs the GPU over everything flushed into its FIFO, following FIFO switches made by the callbacks.
// Returns the number of commands executed.
std::uint32_t GXRunGpu();
// Aborts counted since the last reset; resets the whole stand-in.
[[nodiscard]] std::uint32_t GXAbortCount();
void ResetGX();
}  // namespace Host
