/*
 * Works out from the command stream what a frame's drawing reaches, so the caller can tell whether
 * that drawing may be left out. GXFrameReach::See runs state commands on its own rasteriser and,
 * at draws and copies, notes the area and memory that state implies, so commands must come in
 * stream order. EndFrame hands over the record and starts a new one, while the GPU state carries
 * on. DrawingUnread then compares two consecutive records.
 */
#include "platform/gx/frame_skip.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Host {
namespace {

GXFrameReach::Range ByteRange(std::uintptr_t at, std::size_t count) {
    return {at, at + count};
}

// Ranges are half open, so neighbours do not overlap: 0x1000 to 0x1020 and 0x1020 to 0x1040 share
// no byte.
bool Overlap(const GXFrameReach::Range& a, const GXFrameReach::Range& b) {
    return a.begin < b.end && b.begin < a.end;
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
    // A larger count would spill into the opcode in the header's high half.
    count &= 0xFFFFu;
    const std::size_t at = frame.size();
    frame.push_back(static_cast<std::uint32_t>(op) << 16 | count);
    frame.resize(at + 1 + count);
    if (count != 0) {
        std::memcpy(frame.data() + at + 1, args, static_cast<std::size_t>(count) * 4);
    }
}

bool DrawingUnread(const GXFrameReach::Frame& frame, const GXFrameReach::Frame& next) {
    if (!frame.clears && !next.overwritten.Holds(frame.drawn)) {
        return false;  // the next frame draws over what this one leaves
    }
    std::vector<GXFrameReach::Range> pending;
    for (const GXFrameReach::Use& use : frame.textures) {
        if (use.copy) {
            pending.push_back(use.bytes);
        }
    }
    // Order decides: a copy over a pending range before the first sample frees it, but a sample
    // that comes first needs this frame's pixels.
    for (const GXFrameReach::Use& use : next.textures) {
        if (pending.empty()) {
            break;
        }
        if (use.copy) {
            // One copy must cover the whole range; two halves copied separately leave it pending.
            std::erase_if(pending, [&use](const GXFrameReach::Range& r) {
                return use.bytes.begin <= r.begin && r.end <= use.bytes.end;
            });
        } else if (std::any_of(pending.begin(), pending.end(),
                               [&use](const GXFrameReach::Range& r) { return Overlap(r, use.bytes); })) {
            return false;
        }
    }
    return pending.empty();
}

void GXFrameReach::Draws() {
    mFrame.drawn = mFrame.drawn.Joined(mState.DrawableArea());
    for (const GXRasteriser::SampledImage& image : mState.SampledImages()) {
        mFrame.textures.push_back({false, ByteRange(reinterpret_cast<std::uintptr_t>(image.image), image.bytes)});
    }
}

void GXFrameReach::See(GXOp op, std::span<const std::uint32_t> args) {
    const auto word = [&args](std::size_t i) { return i < args.size() ? args[i] : 0u; };
    switch (op) {
        case GXOp::Begin:
            Draws();
            // Vertices are gathered for the frame's first touch alone, since a later draw may
            // follow something that already read the frame buffer.
            mCollecting = !mTouched;
            mTouched = true;
            mPrimitive = word(0);
            mPositions.clear();
            return;
        case GXOp::Position:
            if (mCollecting) {
                mPositions.push_back(
                    {std::bit_cast<float>(word(0)), std::bit_cast<float>(word(1)), std::bit_cast<float>(word(2))});
            }
            return;
        case GXOp::End:
            if (mCollecting) {
                mFrame.overwritten = mState.OverwrittenBy(mPrimitive, mPositions);
            }
            mCollecting = false;
            return;
        case GXOp::CallDisplayList:
            Draws();
            mTouched = true;
            return;
        case GXOp::CopyTex:
            mFrame.textures.push_back({true, ByteRange(GXArgAddress(word(0), word(1)), mState.TexCopyBytes())});
            mTouched = true;
            return;
        case GXOp::CopyDisp:
            // Assigned rather than accumulated, so the last display copy decides.
            mFrame.clears = word(2) != 0;
            mTouched = true;
            return;
        case GXOp::Colour:
        case GXOp::TexCoord:
        case GXOp::DispCopySrc:
        case GXOp::LoadTlut:
        case GXOp::InvalidateTexAll:
            return;
        default:
            break;  // state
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
