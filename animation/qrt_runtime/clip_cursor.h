// Reads shared by the cursors of both SKA layouts (each has anim->data, anim->size, fault and faultAt):
// bounded bytes, the codes of a mask and translations of a float base plus 8- or 16-bit deltas.
#pragma once
#include <algorithm>
#include <cstdint>

#include "animation/qrt_runtime/clip_reader.h"

namespace QV::QRT {

template <class Cursor>
const std::uint8_t* ClipCursorAt(Cursor& c, std::uint32_t offset, std::uint32_t count) {
    return ClipBytesAt(c.anim->data, c.anim->size, offset, count, c.fault, c.faultAt);
}

// The k-th code of a mask of 2- or 4-bit codes (big-endian 32-bit words, least significant bits first).
template <class Cursor>
std::uint32_t ClipMaskCode(Cursor& c, std::uint32_t mask, std::int32_t k, std::uint32_t bits) {
    const std::uint32_t perWord = 32 / bits;
    const auto index = static_cast<std::uint32_t>(std::max(k, 0));
    const std::uint32_t word = ClipBeU32(ClipCursorAt(c, mask + 4 * (index / perWord), 4));
    return word >> (bits * (index % perWord)) & ((1u << bits) - 1);
}

// Three base floats plus unsigned deltas of width bytes / 1024 on the axes the bone's 2-bit code names
// (1 x, 2 y, 3 z, 0 all three); the streams move past what was read.
template <class Cursor>
void ClipDeltaTranslation(Cursor& c, std::uint32_t& deltas, std::uint32_t& bases, std::uint32_t mask,
                          std::int32_t& index, std::uint32_t width, float* t) {
    constexpr float kDeltaScale = 1.0f / 1024.0f;
    const std::uint32_t axis = ClipMaskCode(c, mask, index, 2);
    for (std::uint32_t i = 0; i < 3; ++i) {
        t[i] = ClipBeF32(ClipCursorAt(c, bases + 4 * i, 4));
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (axis == 0 || axis == i + 1) {
            const std::uint8_t* d = ClipCursorAt(c, deltas, width);
            t[i] += static_cast<float>(width == 1 ? d[0] : ClipBeU16(d)) * kDeltaScale;
            ClipAdvance(deltas, width);
        }
    }
    ClipAdvance(bases, 12);
    ++index;
}

// Three floats; the stream moves past them.
template <class Cursor>
void ClipFloats(Cursor& c, std::uint32_t& at, std::int32_t& index, float* t) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        t[i] = ClipBeF32(ClipCursorAt(c, at + 4 * i, 4));
    }
    ClipAdvance(at, 12);
    ++index;
}

}  // namespace QV::QRT
