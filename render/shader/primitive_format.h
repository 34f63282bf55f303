// The primitive: a 32-byte big-endian header beginning "PH", then a display list of the graphics chip.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace PrimFormat {
inline constexpr std::uint32_t kPosS16 = 0x1;
inline constexpr std::uint32_t kPosF32 = 0x2;
inline constexpr std::uint32_t kColour16 = 0x4;
inline constexpr std::uint32_t kColour32 = 0x8;
inline constexpr std::uint32_t kUv16Sets = 0xF0;    // 0x10 << set
inline constexpr std::uint32_t kUvF32Sets = 0xF00;  // 0x100 << set
inline constexpr std::uint32_t kNormalA = 0x2000;
inline constexpr std::uint32_t kNormalB = 0x4000;
inline constexpr std::uint32_t kIndexBits = 0x03FC0000;
inline constexpr std::uint32_t kBuilt = 0x4000000;
}  // namespace PrimFormat

// Display-list draw commands (vertex format 0).
enum PrimDrawCommand : std::uint8_t {
    PDC_QUADS = 0x80,
    PDC_TRIANGLES = 0x90,
    PDC_TRIANGLE_STRIP = 0x98,
    PDC_TRIANGLE_FAN = 0xA0,
    PDC_LINES = 0xA8,
    PDC_LINE_STRIP = 0xB0,
    PDC_POINTS = 0xB8,
};

struct PRIMITIVE_HEADER {
    std::uint8_t sentinel[2];        // 0x00 'P' 'H'
    Image::BeU16 vertex_count;       // 0x02
    Image::BeU16 prim_count;         // 0x04
    Image::BeU16 strip_count;        // 0x06
    Image::BeU32 prim_format;        // 0x08
    Image::BeU32 data_size;          // 0x0C
    Image::BeI32 patch_xyz_offset;   // 0x10
    Image::BeI32 patch_uv_offset;    // 0x14
    Image::BeI32 patch_nrm_offset;   // 0x18
    Image::BeI32 patch_rgba_offset;  // 0x1C
};
static_assert(sizeof(PRIMITIVE_HEADER) == 32 && alignof(PRIMITIVE_HEADER) == 1);
static_assert(offsetof(PRIMITIVE_HEADER, prim_format) == 0x08);
static_assert(offsetof(PRIMITIVE_HEADER, data_size) == 0x0C);
static_assert(offsetof(PRIMITIVE_HEADER, patch_rgba_offset) == 0x1C);

// Adds baseAddr - 0x80000000 (wrapping) to the four patch fields: a loaded primitive's patch offsets
// become console addresses.
void Primitive_Relocate(PRIMITIVE_HEADER* primitive, std::uint32_t baseAddr);
