/*
 * Carries graphics commands from the game to the host GPU through FIFOs in memory. GXWrite appends
 * a command at the CPU FIFO's write offset, GXFlush makes it visible, and GXRunGpu steps through
 * the GP FIFO up to the flushed offset. Each step shows the command to the host's observers first
 * and then raises the game's callback, if the command has one. CPU and GP FIFO are separate
 * pointers in gGX, so a command runs only once its FIFO is flushed and set as the GP FIFO.
 */
#include "platform/gx/gx.h"

#include <atomic>
#include <cstring>

#include "platform/gx/display_tap.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/gx_recording.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/screen_picture.h"
#include "platform/os/host_allocator.h"

namespace {

// Everything but the flush size is used from the main thread only: the callbacks run there too.
struct GXState {
    GXFifoObj* cpu = nullptr;
    GXFifoObj* gp = nullptr;
    std::uint16_t lastToken = 0;
    GXDrawSyncCallback drawSync = nullptr;
    GXDrawDoneCallback drawDone = nullptr;
    GXBreakPtCallback breakPt = nullptr;
    std::uint32_t overflows = 0;
    std::uint32_t aborts = 0;
};

GXState gGX;
std::atomic<std::uint32_t> gXfFlush{0};

constexpr std::uint32_t kWord = 4;

// Copied bytewise, because a FIFO's base is a plain byte pointer with no promise of word
// alignment.
std::uint32_t LoadWord(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, kWord);
    return v;
}

// Executes one command at the GP FIFO's read offset; false when nothing readable is left.
bool Step() {
    GXFifoObj* fifo = gGX.gp;
    if (fifo == nullptr || fifo->read >= fifo->flushed) {
        return false;
    }
    const std::uint8_t* at = fifo->base + fifo->read;
    const std::uint32_t header = LoadWord(at);
    const std::uint32_t count = header & 0xFFFFu;
    // Counts whole words, header included: with 12 bytes flushed there are 3 words, so a command
    // with 2 arguments runs and one with 3 does not.
    if (static_cast<std::size_t>(fifo->flushed - fifo->read) / kWord < 1 + count) {
        fifo->read = fifo->flushed;  // a command cut by the flush point is not run
        return false;
    }
    // Moved on before any callback runs, so a callback that switches or drops the GP FIFO finds
    // this command already consumed. The local pointers keep referring to the old FIFO.
    fifo->read += kWord * (1 + count);
    {
        // What the host does with a command (records, draws, writes pictures) is the host's own memory;
        // the callbacks below run the game's code, which keeps the game heap.
        const Host::HostMemoryScope hostMemory;
        Host::RecordCommand(static_cast<Host::GXOp>(header >> 16), at + kWord, count);
        Host::CaptureCommand(static_cast<Host::GXOp>(header >> 16), at + kWord, count);
        Host::TapCommand(static_cast<Host::GXOp>(header >> 16), at + kWord, count);
        Host::KeepScreenCommand(static_cast<Host::GXOp>(header >> 16), at + kWord, count);
    }
    switch (static_cast<Host::GXOp>(header >> 16)) {
        case Host::GXOp::DrawSync:
            // Stored before the callback, so GXReadDrawSync called from inside it gives this
            // token.
            gGX.lastToken = static_cast<std::uint16_t>(LoadWord(at + kWord));
            if (gGX.drawSync != nullptr) {
                gGX.drawSync(gGX.lastToken);
            }
            break;
        case Host::GXOp::DrawDone:
            if (gGX.drawDone != nullptr) {
                gGX.drawDone();
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace

// Tokens other than the flush size are accepted and ignored.
void GXSetMisc(std::uint32_t token, std::uint32_t value) {
    if (token == GX_MT_XF_FLUSH) {
        gXfFlush = value;
    }
}

// Clearing the whole object puts the write, flushed and read offsets back to 0 and drops earlier
// watermarks.
void GXInitFifoBase(GXFifoObj* fifo, void* base, std::uint32_t size) {
    *fifo = GXFifoObj{};
    fifo->base = static_cast<std::uint8_t*>(base);
    fifo->size = size;
}

void GXInitFifoLimits(GXFifoObj* fifo, std::uint32_t hiWatermark, std::uint32_t loWatermark) {
    fifo->hiWatermark = hiWatermark;
    fifo->loWatermark = loWatermark;
}

void GXSetCPUFifo(GXFifoObj* fifo) {
    gGX.cpu = fifo;
}

GXFifoObj* GXGetCPUFifo() {
    return gGX.cpu;
}

void GXGetFifoPtrs(const GXFifoObj* fifo, void** readPtr, void** writePtr) {
    *readPtr = fifo->base + fifo->read;
    *writePtr = fifo->base + fifo->write;
}

// Reading starts again from the base, even when the same FIFO is set twice, so everything flushed
// in it runs again. Null detaches the GPU, and Step then finds nothing to run.
void GXSetGPFifo(GXFifoObj* fifo) {
    gGX.gp = fifo;
    if (fifo != nullptr) {
        fifo->read = 0;
    }
}

// Gives a snapshot that does not follow later reads. Without a GP FIFO the caller's object keeps
// its old contents.
void GXGetGPFifo(GXFifoObj* fifo) {
    if (fifo != nullptr && gGX.gp != nullptr && fifo != gGX.gp) {
        *fifo = *gGX.gp;
    }
}

// The token travels in the stream, so GXReadDrawSync changes only when the GPU reaches it, not at
// this call.
void GXSetDrawSync(std::uint16_t token) {
    const std::uint32_t arg = token;
    Host::GXWrite(Host::GXOp::DrawSync, &arg, 1);
}

void GXSetDrawDone() {
    Host::GXWrite(Host::GXOp::DrawDone, nullptr, 0);
}

// Step stops at the flushed offset, so commands written after the last flush stay invisible to the
// GPU.
void GXFlush() {
    if (gGX.cpu != nullptr) {
        gGX.cpu->flushed = gGX.cpu->write;
    }
}

std::uint16_t GXReadDrawSync() {
    return gGX.lastToken;
}

// Returns the callback it replaces, so a caller can put it back later.
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback) {
    const GXDrawSyncCallback old = gGX.drawSync;
    gGX.drawSync = callback;
    return old;
}

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback callback) {
    const GXDrawDoneCallback old = gGX.drawDone;
    gGX.drawDone = callback;
    return old;
}

GXBreakPtCallback GXSetBreakPtCallback(GXBreakPtCallback callback) {
    const GXBreakPtCallback old = gGX.breakPt;
    gGX.breakPt = callback;
    return old;
}

// May be called from a callback: the next Step sees a null FIFO and GXRunGpu returns. Nothing more
// runs until GXSetGPFifo gives the GPU a FIFO again.
void GXAbortFrame() {
    gGX.gp = nullptr;
    ++gGX.aborts;
}

std::uint32_t GXGetOverflowCount() {
    return gGX.overflows;
}

std::uint32_t GXResetOverflowCount() {
    const std::uint32_t old = gGX.overflows;
    gGX.overflows = 0;
    return old;
}

void GXClearGPMetric() {
    Host::GXWrite(Host::GXOp::ClearGPMetric, nullptr, 0);
}

void GXSetGPMetric(std::uint32_t perf0, std::uint32_t perf1) {
    const std::uint32_t args[] = {perf0, perf1};
    Host::GXWrite(Host::GXOp::SetGPMetric, args, 2);
}

void GXInitLightColor(GXLightObj* light, GXColor colour) {
    // The colour word sits at 0x0C, red in the high byte, as the GPU loads it.
    light->bytes[0x0C] = colour.r;
    light->bytes[0x0D] = colour.g;
    light->bytes[0x0E] = colour.b;
    light->bytes[0x0F] = colour.a;
}

std::uint32_t GXGetTexBufferSize(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool, std::uint8_t) {
    if (format != GX_TF_RGBA8) {
        return 0;
    }
    // Sides are rounded up to whole tiles: 5 x 4 texels take 2 x 1 tiles, 128 bytes.
    return ((width + 3u) / 4u) * ((height + 3u) / 4u) * 64u;
}

void GXInitLightPos(GXLightObj* light, float x, float y, float z) {
    const float position[3] = {x, y, z};
    std::memcpy(light->bytes + 0x28, position, sizeof position);
}

namespace Host {

std::uint32_t GetGXFlushSize() {
    return gXfFlush;
}

void GXWrite(GXOp op, const std::uint32_t* args, std::uint16_t count) {
    GXFifoObj* fifo = gGX.cpu;
    const std::uint32_t bytes = kWord * (1u + count);
    // The size is compared with the write offset first, because the unsigned subtraction would
    // wrap if the offset were past the end. With size 32 and write 24, one argument fits (8 bytes)
    // and two (12 bytes) do not.
    if (fifo == nullptr || fifo->size < fifo->write || fifo->size - fifo->write < bytes) {
        ++gGX.overflows;  // dropped whole: the stream stays decodable
        return;
    }
    std::uint8_t* at = fifo->base + fifo->write;
    const std::uint32_t header = (static_cast<std::uint32_t>(op) << 16) | count;
    std::memcpy(at, &header, kWord);
    if (count != 0) {
        std::memcpy(at + kWord, args, kWord * count);
    }
    fifo->write += bytes;
}

// Succeeds only if the bytes end exactly on a command boundary; empty input does. On failure, the
// commands decoded before the cut stay in `calls`, which is appended to and not cleared.
bool GXDecode(const std::uint8_t* begin, const std::uint8_t* end, std::vector<GXCall>& calls) {
    while (begin != end) {
        if (end - begin < static_cast<std::ptrdiff_t>(kWord)) {
            return false;
        }
        const std::uint32_t header = LoadWord(begin);
        const std::uint32_t count = header & 0xFFFFu;
        begin += kWord;
        if (static_cast<std::size_t>(end - begin) / kWord < count) {
            return false;
        }
        GXCall call{static_cast<GXOp>(header >> 16), {}};
        for (std::uint32_t i = 0; i < count; ++i, begin += kWord) {
            call.args.push_back(LoadWord(begin));
        }
        calls.push_back(std::move(call));
    }
    return true;
}

std::uint32_t GXRunGpu() {
    std::uint32_t executed = 0;
    // Step looks up the GP FIFO afresh each time, which is how a switch made by a callback takes
    // effect at the next command.
    while (Step()) {
        ++executed;
    }
    return executed;
}

std::uint32_t GXAbortCount() {
    return gGX.aborts;
}

void ResetGX() {
    gGX = GXState{};
    ResetScreenPicture();
}

}  // namespace Host
