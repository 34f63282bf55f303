// Which frames a picture writer may leave undrawn: a frame whose display copy nobody looks at still has
// to be drawn when what it leaves behind is read later, through a texture copy a later frame samples or
// through the embedded frame buffer the next frame draws over. Frames are held as command words, each
// command its header word (opcode << 16 | argument count) and its arguments (gx_stream.h).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"

namespace Host {

// Commands that only draw into the embedded frame buffer (vertices and display lists); leaving them out
// keeps every piece of state and every copy.
[[nodiscard]] bool IsDrawingCommand(GXOp op);

// Appends one command to a frame's words.
void AppendCommand(std::vector<std::uint32_t>& frame, GXOp op, const std::uint8_t* args, std::uint32_t count);

// Follows the GPU's state as its commands come, telling for each frame (up to a display copy) where its
// draws could write, what its first touch of the frame buffer overwrote whole (if it was a draw), and in
// order the textures it copied to and the textures its draws sampled.
class GXFrameReach {
public:
    struct Range {
        std::uintptr_t begin = 0, end = 0;
    };
    struct Use {
        bool copy = false;  // a copy to the range, else a draw sampling it
        Range bytes;
    };
    struct Frame {
        GXArea drawn;         // holds every pixel the frame's draws could write
        GXArea overwritten;   // written whole before anything in the frame read the frame buffer
        bool clears = false;  // its last display copy clears the frame buffer
        std::vector<Use> textures;
    };
    // Every address a command reads must lie inside these ranges (the matrices loaded from memory).
    void LimitMemory(std::vector<GXRasteriser::MemoryRange> ranges) { mState.LimitMemory(std::move(ranges)); }
    // One command as the GPU runs it.
    void See(GXOp op, std::span<const std::uint32_t> args);
    // The frame's reach; the next frame starts.
    Frame EndFrame();

private:
    void Draws();

    GXRasteriser mState;  // given state only: never draws or copies
    GXCall mCall{GXOp::DrawDone, {}};
    Frame mFrame;
    bool mTouched = false;  // the frame buffer was drawn or copied in this frame
    bool mCollecting = false;
    std::uint32_t mPrimitive = 0;
    std::vector<std::array<float, 3>> mPositions;
};

// Whether a frame's drawing can be left out when its display copies are not looked at, given the next
// frame: what it leaves in the frame buffer is not read (its last display copy clears the frame buffer, or
// the next frame first overwrites all it drew), and each texture it copied to is copied to again in the next
// frame before any draw samples it.
[[nodiscard]] bool DrawingUnread(const GXFrameReach::Frame& frame, const GXFrameReach::Frame& next);

// Calls visit(op, args) for each whole command of the frame; a command cut short ends the walk.
template <class Visit>
void ForEachCommand(std::span<const std::uint32_t> frame, Visit&& visit) {
    std::size_t at = 0;
    while (at < frame.size()) {
        const std::uint32_t count = frame[at] & 0xFFFFu;
        if (frame.size() - at - 1 < count) {
            return;
        }
        visit(static_cast<GXOp>(frame[at] >> 16), frame.subspan(at + 1, count));
        at += 1 + count;
    }
}

}  // namespace Host
