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

// Whether the frame's drawing can be left out when its display copies are not looked at: what it leaves in
// the frame buffer is not read (its last display copy clears the frame buffer, or the next frame first
// overwrites all it drew: nextOverwrites), and each texture it copies to is, in the next frame, copied to
// again before any texture is loaded from it. Without a next frame (empty), only a frame without texture
// copies.
[[nodiscard]] bool DrawingUnread(std::span<const std::uint32_t> frame, std::span<const std::uint32_t> next,
                                 bool nextOverwrites = false);

// Follows the GPU's state as its commands come, telling for each frame (up to a display copy) where its
// draws could write and what its first touch of the frame buffer overwrote whole, if it was a draw.
class GXFrameReach {
public:
    struct Frame {
        GXArea drawn;        // holds every pixel the frame's draws could write
        GXArea overwritten;  // written whole before anything in the frame read the frame buffer
    };
    // One command as the GPU runs it.
    void See(GXOp op, std::span<const std::uint32_t> args);
    // The frame's reach; the next frame starts.
    Frame EndFrame();

private:
    GXRasteriser mState;                   // given state only: never draws, copies or reads memory
    std::array<bool, 256> mUnknownMtx{};   // position matrices loaded from memory, not followed
    std::uint32_t mCurrentMtx = 0;
    GXCall mCall{GXOp::DrawDone, {}};
    Frame mFrame;
    bool mTouched = false;  // the frame buffer was drawn or copied in this frame
    bool mCollecting = false;
    std::uint32_t mPrimitive = 0;
    std::vector<std::array<float, 3>> mPositions;
};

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
