// On-disc records of the "TTF" bitmap font file (big-endian, offsets from the file start) and the part
// of the texture shape the fonts read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace KRELL::alt {

inline constexpr std::uint32_t kFontWideRecords = 0x00040000;  // 16-byte character records

struct FILEHEADER {
    Image::BeI32 signature;  // 0x00
    Image::BeU32 size;       // 0x04
    Image::BeU16 version;    // 0x08
    Image::BeU16 num;        // 0x0A
    Image::BeU32 flags;      // 0x0C
    Image::BeI8 centerx;     // 0x10
    Image::BeI8 centery;     // 0x11
    Image::BeI8 ascent;      // 0x12
    Image::BeI8 descent;     // 0x13
    Image::BeU32 chartbl;    // 0x14
    Image::BeU32 kerntbl;    // 0x18
    Image::BeU32 shape;      // 0x1C
};
static_assert(sizeof(FILEHEADER) == 32 && alignof(FILEHEADER) == 1);
static_assert(offsetof(FILEHEADER, chartbl) == 0x14 && offsetof(FILEHEADER, shape) == 0x1C);

// The 16-byte form; 12-byte records end after numkern.
struct CHARACTER {
    Image::BeU16 code;       // 0x00
    Image::BeU8 width;       // 0x02
    Image::BeU8 height;      // 0x03
    Image::BeU16 u;          // 0x04
    Image::BeU16 v;          // 0x06
    Image::BeI8 advancey;    // 0x08: the horizontal advance in 12-byte records
    Image::BeI8 xoffset;     // 0x09
    Image::BeI8 yoffset;     // 0x0A
    Image::BeU8 numkern;     // 0x0B
    Image::BeU16 kernindex;  // 0x0C
    Image::BeI16 advancex;   // 0x0E
};
static_assert(sizeof(CHARACTER) == 16 && alignof(CHARACTER) == 1);
static_assert(offsetof(CHARACTER, advancey) == 8 && offsetof(CHARACTER, advancex) == 14);

// sSHAPE_TAG as far as the fonts read it.
struct ShapeHeader {
    Image::BeU32 format;  // 0x00: top byte the pixel format code, low 24 bits the signed palette offset
    Image::BeU16 width;   // 0x04
    Image::BeU16 height;  // 0x06
    Image::BeU32 unused;  // 0x08
    Image::BeU32 flags;   // 0x0C
};
static_assert(sizeof(ShapeHeader) == 16);

inline constexpr std::uint32_t kShapeFlagFontPrepared = 0x20000000;
inline constexpr std::uint32_t kPaletteEntriesOffset = 16;
inline constexpr std::uint32_t kFontRampEntries = 16;

}  // namespace KRELL::alt
