/*
 * While a tap exists, each command is repacked into one reused call and run by the tap's own
 * rasteriser; a display copy then hands the finished picture to the sink.
 */
#include "platform/gx/display_tap.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/os/host_allocator.h"

namespace Host {
namespace {

struct Tap {
    DisplaySink sink = nullptr;
    GXRasteriser rasteriser;
    GXCall call{GXOp::DrawDone, {}};  // reused, so a command costs no allocation once the largest has been seen
};

std::unique_ptr<Tap> gTap;

}  // namespace

void SetDisplaySink(DisplaySink sink) {
    if (sink == nullptr) {
        gTap.reset();
        return;
    }
    // Swapping one sink for another keeps the tap, so the state its rasteriser has gathered
    // carries over.
    if (gTap == nullptr) {
        const HostMemoryScope hostMemory;
        gTap = std::make_unique<Tap>();
        gTap->rasteriser.LimitMemory(GXRasteriser::ConsoleMemory());
    }
    gTap->sink = sink;
}

bool HasDisplaySink() {
    return gTap != nullptr;
}

void TapCommand(GXOp op, const std::uint8_t* args, std::uint32_t count) {
    if (gTap == nullptr) {
        return;
    }
    GXCall& call = gTap->call;
    call.op = op;
    call.args.resize(count);
    // The count is in 32-bit words, so 3 arguments copy 12 bytes.
    if (count != 0) {
        std::memcpy(call.args.data(), args, static_cast<std::size_t>(count) * 4);
    }
    static_cast<void>(gTap->rasteriser.Run(call));
    if (op == GXOp::CopyDisp) {
        gTap->sink(gTap->rasteriser.Display());
    }
}

}  // namespace Host
