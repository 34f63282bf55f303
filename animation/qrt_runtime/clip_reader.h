// Bounded reads of a clip's bytes. A clip's data runs from its record to the end of its image; every read
// is checked against that end, and a reader that met a fault stops (its position becomes null) so that
// what follows decodes as the identity instead of reading on from a misread.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace QV::QRT {

struct ClipReader {
    const std::uint8_t* begin = nullptr;  // the clip's first byte, for offsets in diagnostics
    const std::uint8_t* p = nullptr;      // null once stopped
    const std::uint8_t* end = nullptr;
    std::uint32_t faultAt = 0;            // offset of the read that stopped the reader

    ClipReader() = default;
    ClipReader(const std::uint8_t* data, std::uint32_t size) : begin(data), p(data), end(data + size) {}

    [[nodiscard]] bool Ok() const { return p != nullptr; }
    [[nodiscard]] std::uint32_t Offset() const { return p != nullptr ? static_cast<std::uint32_t>(p - begin) : faultAt; }
    void Stop() {
        if (p != nullptr) {
            faultAt = static_cast<std::uint32_t>(p - begin);
            p = nullptr;
        }
    }
    // Stopped, with the fault named at a position already read (a channel's header).
    void StopAt(const std::uint8_t* at) {
        if (p != nullptr) {
            faultAt = static_cast<std::uint32_t>(at - begin);
            p = nullptr;
        }
    }
    // The next n bytes, moving past them; null (and stopped) when they leave the clip.
    const std::uint8_t* Take(std::uint64_t n) {
        if (p == nullptr || n > static_cast<std::uint64_t>(end - p)) {
            Stop();
            return nullptr;
        }
        const std::uint8_t* at = p;
        p += n;
        return at;
    }
};

// A float with its low 8 mantissa bits dropped, stored low byte first in 3 bytes.
[[nodiscard]] inline float ClipPackedFloat(const std::uint8_t* b) {
    return std::bit_cast<float>(std::uint32_t{b[2]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[0]} << 8);
}
[[nodiscard]] inline std::uint16_t ClipLeU16(const std::uint8_t* b) {
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
[[nodiscard]] inline std::uint32_t ClipLeU32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}
[[nodiscard]] inline float ClipLeF32(const std::uint8_t* b) { return std::bit_cast<float>(ClipLeU32(b)); }
[[nodiscard]] inline std::uint16_t ClipBeU16(const std::uint8_t* b) {
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}
[[nodiscard]] inline std::uint32_t ClipBeU32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]};
}
[[nodiscard]] inline float ClipBeF32(const std::uint8_t* b) { return std::bit_cast<float>(ClipBeU32(b)); }

// The sample a frame reads and its fraction: a frame past the last sample holds the last, a negative frame
// reads the first. Fractions under 0.01 take the sample alone.
struct ClipSampleAt {
    std::uint32_t i = 0;
    std::uint32_t next = 0;
    float f = 0.0f;
    bool alone = true;
};
[[nodiscard]] inline ClipSampleAt ClipSample(float t, std::uint32_t count) {
    constexpr float kAlone = std::bit_cast<float>(0x3C23D70Au);  // 0.01
    ClipSampleAt at;
    if (count == 0 || !(t > 0.0f)) {
        return at;
    }
    if (t >= static_cast<float>(count - 1)) {
        at.i = count - 1;
        at.next = count - 1;
        return at;
    }
    at.i = static_cast<std::uint32_t>(t);
    at.next = at.i + 1;
    at.f = t - static_cast<float>(at.i);
    at.alone = at.f < kAlone;
    return at;
}

// count bytes at an offset of a clip of size bytes, or zeros when they leave it (fault set, faultAt the
// first such offset). kClipNoBlock names a block the clip does not have.
inline constexpr std::uint32_t kClipNoBlock = 0xFFFFFFFFu;
[[nodiscard]] inline const std::uint8_t* ClipBytesAt(const std::uint8_t* data, std::uint32_t size,
                                                     std::uint32_t offset, std::uint32_t count, bool& fault,
                                                     std::uint32_t& faultAt) {
    static constexpr std::uint8_t kZeros[16] = {};
    if (offset == kClipNoBlock || count > sizeof(kZeros) || std::uint64_t{offset} + count > size) {
        if (!fault) {
            fault = true;
            faultAt = offset == kClipNoBlock ? size : offset;
        }
        return kZeros;
    }
    return data + offset;
}
// A block offset moved on; a missing block stays missing.
inline void ClipAdvance(std::uint32_t& offset, std::uint32_t bytes) {
    if (offset != kClipNoBlock) {
        offset += bytes;
    }
}

// Sub-curves nest at most this deep; a deeper nest stops the reader as an invalid type does.
inline constexpr int kClipMaxSubCurveDepth = 8;

// Steps over one channel of a curve encoding whose type 5 holds `count` sub-curves: readHeader(reader,
// header) reads a channel's header, payloadBytes(header) the bytes after it (negative for an invalid
// type). False, with the reader stopped at the channel, on a fault or a nest too deep.
template <typename Header, typename ReadHeader, typename PayloadBytes>
bool SkipCurveChannel(ClipReader& reader, int depth, ReadHeader readHeader, PayloadBytes payloadBytes) {
    const std::uint8_t* start = reader.p;
    Header header;
    if (!readHeader(reader, header)) {
        return false;
    }
    if (header.type == 5) {
        if (depth >= kClipMaxSubCurveDepth) {
            reader.StopAt(start);
            return false;
        }
        for (std::uint32_t k = 0; k < header.count; ++k) {
            if (!SkipCurveChannel<Header>(reader, depth + 1, readHeader, payloadBytes)) {
                return false;
            }
        }
        return true;
    }
    const std::int64_t bytes = payloadBytes(header);
    if (bytes < 0) {
        reader.StopAt(start);
        return false;
    }
    return reader.Take(static_cast<std::uint64_t>(bytes)) != nullptr;
}

}  // namespace QV::QRT
