// Creation records. A seed chain is one hybrid seed, then one plug-in seed for every plug-in the class
// embeds (in offset-table order), then an end header; each record is a multiple of 16 bytes and the next
// one starts mSize bytes after it. Seeds are native structures: the loader converts level data into them.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"

enum eHybridSeedType : std::uint32_t {
    kHybridSeedHybrid = 0,
    kHybridSeedPlugin = 1,
    kHybridSeedEnd = 2,
};

struct HybridSeedHeader {
    std::uint32_t mType;   // eHybridSeedType
    std::uint32_t mID;     // hybrid: registry index; plug-in: enumeration value
    std::uint32_t mIndex;  // plug-in: which of the class's plug-ins of that value (0 first)
    std::uint32_t mSize;   // bytes of this record, a multiple of 16

    [[nodiscard]] HybridSeedHeader* Next() {
        return reinterpret_cast<HybridSeedHeader*>(reinterpret_cast<std::uint8_t*>(this) + mSize);
    }
    [[nodiscard]] const HybridSeedHeader* Next() const {
        return reinterpret_cast<const HybridSeedHeader*>(reinterpret_cast<const std::uint8_t*>(this) + mSize);
    }
};
static_assert(sizeof(HybridSeedHeader) == 16);

struct alignas(16) HybridSeed : HybridSeedHeader {
    const char* mpEntityName;
    std::uint32_t mFlags;
    cMatrix mPosition;
};

struct alignas(16) HybridPluginSeed : HybridSeedHeader {};

// An attribute that refers to a run of records in the level data: a count and where they are. A run of
// reference records becomes a run of live references (HybridRef); any other run stays level-data bytes.
// Runs that stay bytes also carry their asset, so that a class can check a run, and the offsets inside
// it, against the asset's end.
struct HybridArrayRef {
    std::uint32_t mCount;
    const void* mpData;
    const std::uint8_t* mpAsset = nullptr;
    std::uint32_t mAssetSize = 0;
};

[[nodiscard]] constexpr std::uint32_t RoundUp16(std::uint32_t size) {
    return (size + 15u) & ~15u;
}

// Zeroes everything after the header up to mSize, sets the matrix to identity, clears name and flags.
void HybridSeed_Init(HybridSeed* seed);
// Zeroes everything after the header up to mSize.
void HybridPluginSeed_Init(HybridPluginSeed* seed);
