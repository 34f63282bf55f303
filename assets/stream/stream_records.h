// The records of an uncompressed stream image: a sequence of chunks (magic, total size, payload), big-
// endian throughout. Containers hold chunk sequences; a group header names the type of the assets that
// follow it; each asset's resource header points into the image by offset until it is relocated.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/image/byte_order.h"
#include "foundation/image/ptr32.h"

namespace SOV {

[[nodiscard]] constexpr std::uint32_t ChunkMagic(const char (&text)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

enum class ChunkKind : std::uint8_t {
    Container,    // a chunk sequence, walked recursively
    GroupHeader,  // becomes the current group header
    Asset,        // one asset of the current group
    Skipped,      // asset bytes, filler or strings the headers point into
};

struct ChunkType {
    std::uint32_t magic;
    std::string_view name;
    ChunkKind kind;
};

inline constexpr std::uint32_t kChunkSTRM = ChunkMagic("STRM");  // the stream container
inline constexpr std::uint32_t kChunkAGRP = ChunkMagic("AGRP");  // an asset group
inline constexpr std::uint32_t kChunkGHDR = ChunkMagic("GHDR");
inline constexpr std::uint32_t kChunkASET = ChunkMagic("ASET");
inline constexpr std::uint32_t kChunkDATA = ChunkMagic("DATA");
inline constexpr std::uint32_t kChunkPADD = ChunkMagic("PADD");
inline constexpr std::uint32_t kChunkSTRS = ChunkMagic("STRS");

inline constexpr std::array<ChunkType, 7> kChunkTypes = {{
    {kChunkSTRM, "STRM", ChunkKind::Container},
    {kChunkAGRP, "AGRP", ChunkKind::Container},
    {kChunkGHDR, "GHDR", ChunkKind::GroupHeader},
    {kChunkASET, "ASET", ChunkKind::Asset},
    {kChunkDATA, "DATA", ChunkKind::Skipped},
    {kChunkPADD, "PADD", ChunkKind::Skipped},
    {kChunkSTRS, "STRS", ChunkKind::Skipped},
}};
static_assert(kChunkSTRM == 0x5354524D && kChunkAGRP == 0x41475250 && kChunkGHDR == 0x47484452 &&
              kChunkASET == 0x41534554 && kChunkDATA == 0x44415441 && kChunkPADD == 0x50414444 &&
              kChunkSTRS == 0x53545253);

// The type of a magic; null for one the format does not know.
[[nodiscard]] constexpr const ChunkType* FindChunkType(std::uint32_t magic) {
    for (const ChunkType& type : kChunkTypes) {
        if (type.magic == magic) {
            return &type;
        }
    }
    return nullptr;
}

// Image records are byte overlays: chunks follow each other at any byte position.
struct ChunkHeader {
    static constexpr std::uint32_t kAlignment = 1;
    Image::BeU32 mMagic;  // 0x00
    Image::BeU32 mSize;   // 0x04 the chunk's total size, this header included
};
static_assert(sizeof(ChunkHeader) == 8);

struct GroupHeader {
    static constexpr std::uint32_t kAlignment = 1;
    Image::BeU32 mAlignment;               // 0x00 the alignment the group's asset data was laid out with
    Image::Ptr32<const char> mTypename;    // 0x04 offset of the type name; a console address once loaded
};
static_assert(sizeof(GroupHeader) == 8);

struct ResourceHeader {
    static constexpr std::uint32_t kAlignment = 1;
    std::array<Image::BeU32, 4> mGuid;           // 0x00 name hash, type hash, two reserved words
    Image::Ptr32<std::byte> mpData;              // 0x10 the asset's bytes
    Image::BeU32 mDataSize;                      // 0x14
    Image::Ptr32<const char> mFilename;          // 0x18 NUL-terminated file name
    Image::Ptr32<std::byte> mExtraDataPtr;       // 0x1C 0 for none
};
static_assert(sizeof(ResourceHeader) == 32);
static_assert(offsetof(ResourceHeader, mpData) == 0x10 && offsetof(ResourceHeader, mDataSize) == 0x14 &&
              offsetof(ResourceHeader, mFilename) == 0x18 && offsetof(ResourceHeader, mExtraDataPtr) == 0x1C);

}  // namespace SOV
