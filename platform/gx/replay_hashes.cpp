/*
 * Feeds a recording's steps in order to the rasteriser, copying fills into the replay's memory and
 * running the calls, and turns each copy command into a line of text. The hashing runs as a
 * callback inside the replay, so it sees the copied bytes and the frame buffer before a later step
 * can change them. A texture copy's size and format come from the last TexCopyDst, which the
 * callback keeps between calls.
 */
#include "platform/gx/replay_hashes.h"

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Host {

namespace {

std::uint64_t Hash(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 0xCBF29CE484222325u;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ bytes[i]) * 0x100000001B3u;
    }
    return h;
}

}  // namespace

void ReplayGX(GXReplay& replay, GXRasteriser& rasteriser, const std::function<bool(const GXCall&)>& seen) {
    for (const GXReplay::Step& step : replay.steps) {
        if (step.fill) {
            // A fill is not reported to seen, so it cannot end the replay.
            std::memcpy(replay.Memory() + step.offset, step.bytes.data(), step.bytes.size());
            continue;
        }
        static_cast<void>(rasteriser.Run(step.call));
        if (seen && !seen(step.call)) {
            return;
        }
    }
}

std::string GXCopyHashes(GXReplay& replay, GXRasteriser& rasteriser, const std::string& label) {
    std::string lines;
    std::array<std::uint32_t, 3> destination{};  // the texture copy's width, height and format
    ReplayGX(replay, rasteriser, [&](const GXCall& call) {
        const auto& a = call.args;
        std::uint64_t written = 0;
        if (call.op == GXOp::TexCopyDst) {
            destination = {a[0], a[1], a[2]};
            return true;
        }
        if (call.op == GXOp::CopyTex) {
            // The address comes in two halves, low word first: a[0] = 0x1000 and a[1] = 0x7F make
            // 0x7F00001000.
            const auto* at =
                reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(std::uint64_t{a[1]} << 32 | a[0]));
            written = Hash(at, GXTextureBytes(destination[2], destination[0], destination[1], 1));
        } else if (call.op == GXOp::CopyDisp) {
            written = Hash(rasteriser.Display().rgba.data(), rasteriser.Display().rgba.size());
        } else {
            return true;
        }
        const std::vector<std::uint8_t>& frame = rasteriser.FrameBuffer().rgba;
        char line[160];
        std::snprintf(line, sizeof line, "%s %s %016" PRIx64 " frame buffer %016" PRIx64 "\n", label.c_str(),
                      call.op == GXOp::CopyTex ? "texture" : "display", written, Hash(frame.data(), frame.size()));
        lines += line;
        return true;
    });
    return lines;
}

}  // namespace Host
