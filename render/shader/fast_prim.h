// Display-list writers for single draw commands: each writes big-endian at the pointer and advances it.
// The caller has made room for what it writes.
#pragma once
#include <bit>
#include <cstdint>

#include "platform/gx/gx_draw.h"

namespace FastPrim {
inline void Put16(std::uint8_t*& p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
    p += 2;
}
inline void Put32(std::uint8_t*& p, std::uint32_t v) {
    Put16(p, static_cast<std::uint16_t>(v >> 16));
    Put16(p, static_cast<std::uint16_t>(v));
}
}  // namespace FastPrim

inline void FGDBegin(std::uint8_t*& p, GXPrimitive type, GXVtxFmt format, std::uint16_t count) {
    *p++ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(type) | static_cast<std::uint8_t>(format));
    FastPrim::Put16(p, count);
}
inline void FGDPosition3f32(std::uint8_t*& p, float x, float y, float z) {
    FastPrim::Put32(p, std::bit_cast<std::uint32_t>(x));
    FastPrim::Put32(p, std::bit_cast<std::uint32_t>(y));
    FastPrim::Put32(p, std::bit_cast<std::uint32_t>(z));
}
inline void FGDColor1u32(std::uint8_t*& p, std::uint32_t rgba) {
    FastPrim::Put32(p, rgba);
}
inline void FGDTexCoord2u16(std::uint8_t*& p, std::uint16_t s, std::uint16_t t) {
    FastPrim::Put16(p, s);
    FastPrim::Put16(p, t);
}
inline void FGDEnd(std::uint8_t*&) {}
