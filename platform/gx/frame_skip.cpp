#include "platform/gx/frame_skip.h"

#include <bit>
#include <cstring>

namespace Host {
namespace {

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    [[nodiscard]] bool Overlaps(const Range& other) const { return begin < other.end && other.begin < end; }
};

std::uintptr_t Address(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::uintptr_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Four bytes a texel bounds every format, and twice the base level bounds a chain of mip-maps.
Range TextureBytes(std::uintptr_t at, std::uint32_t width, std::uint32_t height) {
    return {at, at + static_cast<std::uintptr_t>(width) * height * 8};
}

// The texture copies of a frame, in order.
std::vector<Range> TextureCopies(std::span<const std::uint32_t> frame) {
    std::vector<Range> copies;
    std::uint32_t width = 0, height = 0;
    ForEachCommand(frame, [&](GXOp op, std::span<const std::uint32_t> a) {
        if (op == GXOp::TexCopyDst && a.size() >= 2) {
            width = a[0];
            height = a[1];
        } else if (op == GXOp::CopyTex && a.size() >= 2) {
            copies.push_back(TextureBytes(Address(a[0], a[1]), width, height));
        }
    });
    return copies;
}

}  // namespace

bool IsDrawingCommand(GXOp op) {
    switch (op) {
        case GXOp::Begin:
        case GXOp::Position:
        case GXOp::Colour:
        case GXOp::TexCoord:
        case GXOp::End:
        case GXOp::CallDisplayList:
            return true;
        default:
            return false;
    }
}

void AppendCommand(std::vector<std::uint32_t>& frame, GXOp op, const std::uint8_t* args, std::uint32_t count) {
    count &= 0xFFFFu;
    const std::size_t at = frame.size();
    frame.push_back(static_cast<std::uint32_t>(op) << 16 | count);
    frame.resize(at + 1 + count);
    if (count != 0) {
        std::memcpy(frame.data() + at + 1, args, static_cast<std::size_t>(count) * 4);
    }
}

bool DrawingUnread(std::span<const std::uint32_t> frame, std::span<const std::uint32_t> next, bool nextOverwrites) {
    bool cleared = false;
    ForEachCommand(frame, [&cleared](GXOp op, std::span<const std::uint32_t> a) {
        if (op == GXOp::CopyDisp) {
            cleared = a.size() >= 3 && a[2] != 0;
        }
    });
    if (!cleared && !nextOverwrites) {
        return false;  // the next frame draws over what this one leaves
    }
    std::vector<Range> pending = TextureCopies(frame);
    bool read = false;
    std::uint32_t width = 0, height = 0;
    ForEachCommand(next, [&](GXOp op, std::span<const std::uint32_t> a) {
        if (read || pending.empty()) {
            return;
        }
        if (op == GXOp::TexCopyDst && a.size() >= 2) {
            width = a[0];
            height = a[1];
        } else if (op == GXOp::CopyTex && a.size() >= 2) {
            const Range copy = TextureBytes(Address(a[0], a[1]), width, height);
            std::erase_if(pending, [&copy](const Range& r) { return copy.begin <= r.begin && r.end <= copy.end; });
        } else if (op == GXOp::LoadTexObj && a.size() >= 5) {
            const Range texture = TextureBytes(Address(a[1], a[2]), a[3], a[4]);
            for (const Range& r : pending) {
                read = read || r.Overlaps(texture);
            }
        }
    });
    return !read && pending.empty();
}

void GXFrameReach::See(GXOp op, std::span<const std::uint32_t> args) {
    const auto word = [&args](std::size_t i) { return i < args.size() ? args[i] : 0u; };
    switch (op) {
        case GXOp::PosMtx:
            mUnknownMtx[word(12) & 0xFFu] = false;
            break;
        case GXOp::PosMtxIndx:
            mUnknownMtx[word(1) & 0xFFu] = true;
            return;
        case GXOp::CurrentMtx:
            mCurrentMtx = word(0) & 0xFFu;
            break;
        case GXOp::Viewport:
        case GXOp::Scissor:
        case GXOp::Projection:
        case GXOp::ZMode:
        case GXOp::BlendMode:
        case GXOp::AlphaCompare:
        case GXOp::ColorUpdate:
        case GXOp::AlphaUpdate:
            break;
        case GXOp::Begin:
            mFrame.drawn = mFrame.drawn.Joined(mState.DrawableArea());
            mCollecting = !mTouched;
            mTouched = true;
            mPrimitive = word(0);
            mPositions.clear();
            return;
        case GXOp::Position:
            if (mCollecting) {
                mPositions.push_back({std::bit_cast<float>(word(0)), std::bit_cast<float>(word(1)),
                                      std::bit_cast<float>(word(2))});
            }
            return;
        case GXOp::End:
            if (mCollecting && !mUnknownMtx[mCurrentMtx]) {
                mFrame.overwritten = mState.OverwrittenBy(mPrimitive, mPositions);
            }
            mCollecting = false;
            return;
        case GXOp::CallDisplayList:
            mFrame.drawn = mFrame.drawn.Joined(mState.DrawableArea());
            mTouched = true;
            return;
        case GXOp::CopyTex:
        case GXOp::CopyDisp:
            mTouched = true;
            return;
        default:
            return;
    }
    mCall.op = op;
    mCall.args.assign(args.begin(), args.end());
    static_cast<void>(mState.Run(mCall));
}

GXFrameReach::Frame GXFrameReach::EndFrame() {
    const Frame frame = mFrame;
    mFrame = Frame{};
    mTouched = false;
    mCollecting = false;
    return frame;
}

}  // namespace Host
