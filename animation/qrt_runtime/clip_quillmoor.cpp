/*
 * Turns a bone's bytes into rotation and translation by decoding three consecutive channels at one
 * frame time. DecodeAt reads a header, sizes the payload from type and count, takes it whole
 * through the reader, then evaluates it; a chain of sub-curves recurses into the one covering the
 * frame. No table of channel positions exists here, so bones must be decoded or skipped in stored
 * order with one shared reader. A stopped reader makes later channels write nothing, which leaves
 * the caller's transform as it was.
 */
#include "animation/qrt_runtime/clip_quillmoor.h"

#include <algorithm>

namespace QV::QRT::Quillmoor {
namespace {

constexpr int kQuillmoorHeaderBytes = 3;
constexpr float kQuillmoorQuatScale = 1.0f / 32767.0f;

struct ChannelHeader {
    std::uint32_t type = 0;
    std::uint32_t count = 0;
};

// The type is byte 0 and the count a little-endian pair at bytes 1 and 2: 04 0A 00 reads as type
// 4, count 10.
bool ReadHeader(ClipReader& reader, ChannelHeader& header) {
    const std::uint8_t* at = reader.Take(kQuillmoorHeaderBytes);
    if (at == nullptr) {
        return false;
    }
    header.type = at[0];
    header.count = ClipLeU16(at + 1);
    return true;
}

// Payload bytes of a channel that is not a chain of sub-curves; -1 for an invalid type.
std::int64_t PayloadBytes(const ChannelHeader& h) {
    // The size must match what DecodeAt reads, because the payload is bounds-checked once, by this
    // number, and then read without further checks.
    const std::int64_t n = h.count;
    switch (h.type) {
        case 0: return 3;
        case 1: return 6;
        // Polynomials store one 3-byte coefficient more than their degree, so type 2 takes 9
        // bytes.
        case 2: return 9;
        case 3: return 12;
        case 4: return 4 * n;
        case 6: return 6 + n;
        case 7: return 6 + 2 * n;
        case 8: return 2;  // the left-open types are passed over alike whether decoded or stepped over
        case 9: return 1;
        case 10: case 11: case 12: case 13: case 22: case 31: return 0;
        case 14: return 12;
        case 15: return 24;
        case 16: return 36;
        case 17: return 48;
        case 18: return 12 * n;
        case 20: return 24 + 3 * n;
        case 21: return 24 + 6 * n;
        case 23: return 8;
        case 24: return 16;
        case 25: return 24;
        case 26: return 32;
        case 27: return 8 * n;
        case 29: return 16 + 4 * n;
        case 30: return 16 + 8 * n;
        // Type 5 lands here too, so callers must deal with a chain before asking for its size.
        default: return -1;  // 19, 28, 32 and above
    }
}

bool Skip(ClipReader& reader, int depth) {
    return SkipCurveChannel<ChannelHeader>(reader, depth, ReadHeader, PayloadBytes);
}

// t held at the channel's last frame.
float Clamped(float t, std::uint32_t count) {
    // Only a t of count or more is pulled back: with count 10, 10 becomes 9 while 9.5 passes
    // unchanged.
    return t >= static_cast<float>(count) ? static_cast<float>(count) - 1.0f : t;
}

void Vector(const std::uint8_t* at, float* v) {
    for (int i = 0; i < 3; ++i) {
        v[i] = ClipLeF32(at + 4 * i);
    }
}

// Component by component: out = terms[last] + t (terms[last - 1] + t (...)).
int VectorPolynomial(const std::uint8_t* at, int terms, int components, int stride, float scale, float t,
                     float* out) {
    // The component count also picks the encoding: 3 means 32-bit floats, for which scale is
    // ignored, and anything else means scaled 16-bit values.
    for (int c = 0; c < components; ++c) {
        const auto term = [&](int k) {
            const std::uint8_t* value = at + k * stride;
            return components == 3 ? ClipLeF32(value + 4 * c) : static_cast<float>(ClipLeU16(value + 2 * c)) * scale;
        };
        float v = term(0);
        for (int k = 1; k < terms; ++k) {
            v = term(k) + t * v;
        }
        out[c] = v;
    }
    return components;
}

// Types 6 and 7 share a minimum and a slope: minimum 1.0, slope 0.5 and raw 4 give 3.0. The
// channel must hold at least one sample, since k is not checked here.
float ScalarSample(const ChannelHeader& h, const std::uint8_t* at, std::uint32_t k) {
    if (h.type == 4) {
        return ClipLeF32(at + 4 * k);
    }
    const float min = ClipPackedFloat(at);
    const float slope = ClipPackedFloat(at + 3);
    const std::uint32_t raw = h.type == 6 ? at[6 + k] : ClipLeU16(at + 6 + 2 * k);
    return min + slope * static_cast<float>(raw);
}

void VectorSample(const ChannelHeader& h, const std::uint8_t* at, std::uint32_t k, float* v) {
    if (h.type == 18) {
        Vector(at + 12 * k, v);
        return;
    }
    float min[3];
    float slope[3];
    Vector(at, min);
    Vector(at + 12, slope);
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t raw = h.type == 20 ? at[24 + 3 * k + c] : ClipLeU16(at + 24 + 6 * k + 2 * c);
        v[c] = min[c] + slope[c] * static_cast<float>(raw);
    }
}

// Returns the number of components written, 0 on most faults. out needs room for four floats,
// whatever the caller expects, because the stored type decides the width.
int DecodeAt(ClipReader& reader, float t, float* out, bool isVector, int depth) {
    const std::uint8_t* start = reader.p;
    ChannelHeader h;
    if (!ReadHeader(reader, h)) {
        return 0;
    }
    if (h.type == 5) {
        if (depth >= kClipMaxSubCurveDepth) {
            reader.StopAt(start);
            return 0;
        }
        float local = t;
        for (std::uint32_t k = 0; k < h.count; ++k) {
            // The copy reads the sub-curve's header without moving the real reader, since DecodeAt
            // or Skip reads that header again.
            ClipReader peek = reader;
            ChannelHeader sub;
            if (!ReadHeader(peek, sub)) {
                reader.StopAt(start);
                return 0;
            }
            // Neighbouring sub-curves share their boundary frame, so each spans count - 1. With
            // counts 11 and 6, frame 13 passes the first span of 10 and becomes frame 3 of the
            // second.
            const auto span = static_cast<float>(static_cast<std::int32_t>(sub.count) - 1);
            if (local <= span) {
                const int written = DecodeAt(reader, local, out, isVector, depth + 1);
                // The sub-curves after the chosen one still have to be passed, or the next channel
                // would be read from the middle of this chain.
                for (std::uint32_t rest = k + 1; rest < h.count && reader.Ok(); ++rest) {
                    Skip(reader, depth + 1);
                }
                // A fault in the chosen or a later sub-curve discards the result, even though out
                // may already hold values.
                return reader.Ok() ? written : 0;
            }
            local -= span;
            if (!Skip(reader, depth + 1)) {
                return 0;
            }
        }
        // The frame lies beyond the chain, or the chain is empty. Nothing is written, but the
        // reader already stands after the chain.
        return 0;
    }
    const std::int64_t bytes = PayloadBytes(h);
    if (bytes < 0) {
        reader.StopAt(start);
        // Outside a chain an invalid type still yields one zero component, unlike a truncated
        // payload, which yields none.
        out[0] = 0.0f;
        return 1;
    }
    const std::uint8_t* at = reader.Take(static_cast<std::uint64_t>(bytes));
    if (at == nullptr) {
        return 0;
    }
    switch (h.type) {
        case 0: out[0] = ClipPackedFloat(at); return 1;
        case 1: case 2: case 3: {
            const float c = Clamped(t, h.count);
            float v = ClipPackedFloat(at);
            // Horner's rule from the highest power down: type 2 with coefficients 2, 3, 1 at frame
            // 4 gives (2 * 4 + 3) * 4 + 1 = 45.
            for (std::uint32_t k = 1; k <= h.type; ++k) {
                v = v * c + ClipPackedFloat(at + 3 * k);
            }
            out[0] = v;
            return 1;
        }
        case 4: case 6: case 7: {
            const ClipSampleAt s = ClipSample(Clamped(t, h.count), h.count);
            // An empty channel has no sample 0 to read, so this must come before ScalarSample.
            if (h.count == 0) {
                out[0] = 0.0f;
                return 1;
            }
            const float vi = ScalarSample(h, at, s.i);
            const float vn = ScalarSample(h, at, s.next);
            // The two blends are equal in algebra but round differently, so merging them can
            // change the last bits of a result.
            out[0] = s.alone ? vi : h.type == 4 ? vi + s.f * (vn - vi) : vi * (1.0f - s.f) + vn * s.f;
            return 1;
        }
        case 13: out[0] = 1.0f; return 1;
        case 14: Vector(at, out); return 3;
        // Type minus 13 is the number of terms, from 2 for a line to 4 for a cubic.
        case 15: case 16: case 17: return VectorPolynomial(at, static_cast<int>(h.type) - 13, 3, 12, 1.0f, t, out);
        case 18: case 20: case 21: {
            if (h.count == 0) {
                out[0] = out[1] = out[2] = 0.0f;
                return 3;
            }
            const ClipSampleAt s = ClipSample(Clamped(t, h.count), h.count);
            float vi[3];
            float vn[3];
            VectorSample(h, at, s.i, vi);
            VectorSample(h, at, s.next, vn);
            for (int c = 0; c < 3; ++c) {
                out[c] = s.alone ? vi[c] : vi[c] + s.f * (vn[c] - vi[c]);
            }
            return 3;
        }
        case 22: out[0] = out[1] = out[2] = 0.0f; return 3;
        case 23: case 24: case 25: case 26:
            return VectorPolynomial(at, static_cast<int>(h.type) - 22, 4, 8, kQuillmoorQuatScale, t, out);
        case 27: {
            if (h.count == 0) {
                out[0] = out[1] = out[2] = 0.0f;
                // An empty quaternion channel gives the identity rather than a zero quaternion.
                out[3] = 1.0f;
                return 4;
            }
            const ClipSampleAt s = ClipSample(Clamped(t, h.count), h.count);
            for (int c = 0; c < 4; ++c) {
                const float vi = static_cast<float>(ClipLeU16(at + 8 * s.i + 2 * c)) * kQuillmoorQuatScale;
                const float vn = static_cast<float>(ClipLeU16(at + 8 * s.next + 2 * c)) * kQuillmoorQuatScale;
                // Components are blended separately and the result is not normalised here.
                out[c] = s.alone ? vi : vi + s.f * (vn - vi);
            }
            return 4;
        }
        // These types write nothing, yet their payload has been taken, so the following channel is
        // still found.
        case 29: case 30: case 31: return 0;
        default: out[0] = 0.0f; return 1;  // 8 to 12
    }
}

}  // namespace

int Decode(ClipReader& reader, float frameNum, float* out, bool isVector) {
    return DecodeAt(reader, frameNum, out, isVector, 0);
}

bool SkipChannel(ClipReader& reader) { return Skip(reader, 0); }

}  // namespace QV::QRT::Quillmoor

namespace QV::QRT {
namespace {

// Writes what a channel gives, up to the room left at the destination.
void QuillmoorDecodeInto(ClipReader& reader, float frameNum, float* to, int room, bool isVector) {
    // Sized for the widest channel, because decoding may write four components even where the
    // destination has room for one.
    float value[Quillmoor::kMaxComponents] = {};
    const int written = Quillmoor::Decode(reader, frameNum, value, isVector);
    // The limit keeps a four-component channel from overwriting translation w. A narrower channel
    // leaves the remaining destination components alone.
    std::copy_n(value, std::min(written, room), to);
}

}  // namespace

void QuillmoorDecodeNextBone(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum) {
    QuillmoorDecodeInto(reader, frameNum, transform.rotation, 4, true);
    // Comes after the vector channel, so it replaces any w a four-component channel put there.
    QuillmoorDecodeInto(reader, frameNum, transform.rotation + 3, 1, false);
    QuillmoorDecodeInto(reader, frameNum, transform.translation, 3, true);
}

void QuillmoorDecodeNextBoneWithoutScale(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum) {
    QuillmoorDecodeNextBone(transform, reader, frameNum);
}

bool QuillmoorSkipNextBone(ClipReader& reader) {
    // Must pass as many channels as QuillmoorDecodeNextBone reads, or later bones would start at
    // the wrong channel.
    for (int i = 0; i < 3; ++i) {
        if (!Quillmoor::SkipChannel(reader)) {
            return false;
        }
    }
    return true;
}

bool QuillmoorSkipNextBoneWithoutScale(ClipReader& reader) { return QuillmoorSkipNextBone(reader); }

}  // namespace QV::QRT
