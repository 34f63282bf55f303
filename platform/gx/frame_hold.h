// A frame the capture holds past its display copy (frame_capture.cpp) is drawn after the engine has gone on
// to the next frame, which writes its own display lists, matrices and lights over the ones this frame read.
// So the bytes a held frame reads through its commands are copied while they are still the frame's, and its
// commands are pointed at the copies.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"

namespace Host {

// Where the array commands point, as they stand: what a frame's loads by index read.
class GXArrayBases {
public:
    // One command as the GPU runs it: only GXSetArray's change anything.
    void See(GXOp op, std::span<const std::uint32_t> args);

private:
    friend void HoldFrame(std::span<const std::uint32_t>, GXArrayBases&, const std::vector<GXRasteriser::MemoryRange>&,
                          std::vector<std::uint32_t>&, std::vector<std::uint8_t>&);
    struct Base {
        std::uint32_t low = 0, high = 0, stride = 0;
    };
    std::array<Base, 26> mBases{};
};

// Writes into `held` the frame's commands (command words, as frame_skip.h holds them) with each display
// list, and each matrix and light loaded by index, read from a copy made now into `copies`; a read that does
// not lie inside `memory` is left as it is, for the rasteriser to refuse. `arrays` are the bases at the
// frame's start, and on return at its end. The commands point into `copies` until it next changes.
void HoldFrame(std::span<const std::uint32_t> frame, GXArrayBases& arrays,
               const std::vector<GXRasteriser::MemoryRange>& memory, std::vector<std::uint32_t>& held,
               std::vector<std::uint8_t>& copies);

}  // namespace Host
