/*
 * Evaluates scalar curve channels straight from a clip's bytes, each a two-byte header and the
 * payload its type and count call for. DirazeDecode computes one channel and DirazeSkip steps over
 * one; both size payloads with DirazePayloadBytes, so they leave the reader at the same next
 * channel. The bone and blend-shape functions are fixed runs of these calls, and the reader's
 * position is the only state, so calls must follow stream order. A stopped reader shows in Ok(),
 * not in the value, since 0 is also a legal result.
 */
#include "animation/qrt_runtime/clip_diraze.h"

#include <algorithm>

namespace QV::QRT {
namespace {

constexpr int kDirazeHeaderBytes = 2;
constexpr int kDirazeChannelsWithScale = 10;
constexpr int kDirazeChannelsWithoutScale = 7;

struct DirazeHeader {
    std::uint32_t type = 0;
    std::uint32_t count = 0;
};

bool DirazeReadHeader(ClipReader& reader, DirazeHeader& header) {
    const std::uint8_t* at = reader.Take(kDirazeHeaderBytes);
    if (at == nullptr) {
        return false;
    }
    // The type is the low nibble of the first byte and the count the other 12 bits, 0 to 4095.
    // Bytes 0x34 0x02 give type 4 and count 3 + 32 = 35, so 4 * 35 = 140 payload bytes follow.
    header.type = at[0] & 0xFu;
    header.count = static_cast<std::uint32_t>(at[0] >> 4) | static_cast<std::uint32_t>(at[1]) << 4;
    return true;
}

// Payload bytes of a channel that is not a chain of sub-curves; -1 for an invalid type.
std::int64_t DirazePayloadBytes(const DirazeHeader& header) {
    // Type 5, the chain, falls to the default: its length is known only by walking its sub-curves,
    // so DirazeDecode handles it before asking here.
    switch (header.type) {
        case 0:
            return 3;
        case 1:
            return 6;
        case 2:
            return 9;
        case 3:
            return 12;
        case 4:
            return 4ll * header.count;
        case 6:
            return 6ll + header.count;
        case 7:
            return 6ll + 2ll * header.count;
        case 8:
            return 2;  // left open: passed over alike whether decoded or stepped over
        case 9:
            return 1;
        case 10:
        case 11:
        case 12:
        case 13:
            return 0;
        default:
            return -1;
    }
}

bool DirazeSkip(ClipReader& reader, int depth) {
    return SkipCurveChannel<DirazeHeader>(reader, depth, DirazeReadHeader, DirazePayloadBytes);
}

float DirazeSampled(const std::uint8_t* samples, const DirazeHeader& header, float t) {
    const ClipSampleAt at = ClipSample(t, header.count);
    // Must precede the table reads: with count 0 a type 4 channel has no payload at all, while
    // types 6 and 7 still have their six bytes of minimum and slope.
    if (header.count == 0) {
        // No sample to read: a float channel holds 0, a packed one its minimum.
        return header.type == 4 ? 0.0f : ClipPackedFloat(samples);
    }
    if (header.type == 4) {
        const float vi = ClipLeF32(samples + 4 * at.i);
        return at.alone ? vi : vi + at.f * (ClipLeF32(samples + 4 * at.next) - vi);
    }
    // Samples are scaled before they are blended. With minimum 1, slope 0.5, raw samples 2 and 4
    // and f = 0.25, the ends are 2 and 3 and the result is 2 * 0.75 + 3 * 0.25 = 2.25.
    const float min = ClipPackedFloat(samples);
    const float slope = ClipPackedFloat(samples + 3);
    const std::uint8_t* table = samples + 6;
    const auto value = [&](std::uint32_t k) {
        const std::uint32_t raw = header.type == 6 ? table[k] : ClipLeU16(table + 2 * k);
        return min + slope * static_cast<float>(raw);
    };
    const float vi = value(at.i);
    return at.alone ? vi : vi * (1.0f - at.f) + value(at.next) * at.f;
}

float DirazeDecode(ClipReader& reader, float t, int depth) {
    const std::uint8_t* start = reader.p;
    DirazeHeader header;
    if (!DirazeReadHeader(reader, header)) {
        return 0.0f;
    }
    if (header.type == 5) {
        // A chain may hold further chains, each costing a recursive call, so the cap bounds the
        // stack a malformed clip can use.
        if (depth >= kClipMaxSubCurveDepth) {
            reader.StopAt(start);
            return 0.0f;
        }
        // A sub-curve of count n spans n - 1 frames, and local is the frame within the current
        // one. With counts 11 and 21 and t = 14, the first spans 10, local drops to 4 and the
        // second is read at 4; t = 10 still belongs to the first.
        float local = t;
        for (std::uint32_t k = 0; k < header.count; ++k) {
            // The header is read from a copy because the decode or skip below reads it again. A
            // failure in the copy does not stop the real reader, hence the explicit StopAt.
            ClipReader peek = reader;
            DirazeHeader sub;
            if (!DirazeReadHeader(peek, sub)) {
                reader.StopAt(start);
                return 0.0f;
            }
            const auto span = static_cast<float>(static_cast<std::int32_t>(sub.count) - 1);
            if (local <= span) {
                const float value = DirazeDecode(reader, local, depth + 1);
                // The rest of the chain is stepped over so that the reader ends at the next
                // channel; a fault there voids the value already found.
                for (std::uint32_t rest = k + 1; rest < header.count && reader.Ok(); ++rest) {
                    DirazeSkip(reader, depth + 1);
                }
                return reader.Ok() ? value : 0.0f;
            }
            local -= span;
            if (!DirazeSkip(reader, depth + 1)) {
                return 0.0f;
            }
        }
        // A frame past the last span gives 0, with the whole chain stepped over.
        return 0.0f;
    }
    const std::int64_t bytes = DirazePayloadBytes(header);
    if (bytes < 0) {
        reader.StopAt(start);
        return 0.0f;
    }
    const std::uint8_t* at = reader.Take(static_cast<std::uint64_t>(bytes));
    if (at == nullptr) {
        return 0.0f;
    }
    // Polynomial coefficients come highest power first: for type 2, coefficients 2, 3, 1 at t = 2
    // give (2 * 2 + 3) * 2 + 1 = 15. Inside a chain t counts from the sub-curve's start.
    switch (header.type) {
        case 0:
            return ClipPackedFloat(at);
        case 1:
            return ClipPackedFloat(at) * t + ClipPackedFloat(at + 3);
        case 2:
            return (ClipPackedFloat(at) * t + ClipPackedFloat(at + 3)) * t + ClipPackedFloat(at + 6);
        case 3:
            return ((ClipPackedFloat(at) * t + ClipPackedFloat(at + 3)) * t + ClipPackedFloat(at + 6)) * t +
                   ClipPackedFloat(at + 9);
        case 4:
        case 6:
        case 7:
            return DirazeSampled(at, header, t);
        case 13:
            return 1.0f;
        default:
            return 0.0f;
    }
}

void DirazeDecodeBone(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum, int skipped) {
    for (int i = 0; i < 4; ++i) {
        transform.rotation[i] = TrickyDecode(reader, frameNum);
    }
    for (int i = 0; i < 3; ++i) {
        transform.translation[i] = TrickyDecode(reader, frameNum);
    }
    TrickySkipChannels(reader, static_cast<std::uint32_t>(skipped));
}

}  // namespace

float TrickyDecode(ClipReader& reader, float frameNum) {
    return DirazeDecode(reader, frameNum, 0);
}

bool TrickySkipChannel(ClipReader& reader) {
    return DirazeSkip(reader, 0);
}

bool TrickySkipChannels(ClipReader& reader, std::uint32_t channelCount) {
    for (std::uint32_t i = 0; i < channelCount; ++i) {
        if (!DirazeSkip(reader, 0)) {
            return false;
        }
    }
    // Returns Ok() and not true, so a count of 0 still reports a reader that was stopped earlier.
    return reader.Ok();
}

void TrickyDecodeNextBone(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum) {
    DirazeDecodeBone(transform, reader, frameNum, kDirazeChannelsWithScale - kDirazeChannelsWithoutScale);
}

void TrickyDecodeNextBoneWithoutScale(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum) {
    DirazeDecodeBone(transform, reader, frameNum, 0);
}

bool TrickySkipNextBone(ClipReader& reader) {
    return TrickySkipChannels(reader, kDirazeChannelsWithScale);
}

bool TrickySkipNextBoneWithoutScale(ClipReader& reader) {
    return TrickySkipChannels(reader, kDirazeChannelsWithoutScale);
}

void TrickyDecodeBlendShapes(ChrCntl_PackedFrameHeader& frame, ClipReader& reader, float frameNum,
                             std::int32_t numBlendShapes) {
    // The cap bounds the writes to blendShapeWeight; channels beyond it stay unread.
    for (std::int32_t i = 0; i < std::min(numBlendShapes, kChrCntlMaxBlendShapes); ++i) {
        frame.blendShapeWeight[i] = TrickyDecode(reader, frameNum);
    }
}

}  // namespace QV::QRT
