// Which frames a picture writer may leave undrawn: a frame whose display copy nobody looks at still has
// to be drawn when what it leaves behind is read later, through a texture copy a later frame samples or
// through the embedded frame buffer the next frame draws over. Frames are held as command words, each
// command its header word (opcode << 16 | argument count) and its arguments (gx_stream.h).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gx/gx_stream.h"

namespace Host {

// Commands that only draw into the embedded frame buffer (vertices and display lists); leaving them out
// keeps every piece of state and every copy.
[[nodiscard]] bool IsDrawingCommand(GXOp op);

// Appends one command to a frame's words.
void AppendCommand(std::vector<std::uint32_t>& frame, GXOp op, const std::uint8_t* args, std::uint32_t count);

// Whether the frame copies the frame buffer into a texture.
[[nodiscard]] bool CopiesToTexture(std::span<const std::uint32_t> frame);

// Whether the frame's drawing can be left out when its display copies are not looked at: its last display
// copy clears the frame buffer, and each texture it copies to is, in the next frame, copied to again
// before any texture is loaded from it. Without a next frame (empty), only a frame without texture copies.
[[nodiscard]] bool DrawingUnread(std::span<const std::uint32_t> frame, std::span<const std::uint32_t> next);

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
