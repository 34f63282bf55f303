// The level description image: one big-endian block of records whose pointer fields are offsets from
// the block's start (0 for none). The loader checks every offset and count and keeps the offsets; the
// level's start is the base they are read against.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace Visibility {

using Image::BeF32;
using Image::BeU32;

struct BeVector {  // x, y, z, w; a plane is normal xyz and distance w
    BeF32 x, y, z, w;
};
static_assert(sizeof(BeVector) == 16);

struct SBoundingBox {
    BeVector Min;  // 0x00
    BeVector Max;  // 0x10
};
static_assert(sizeof(SBoundingBox) == 32);

struct Volume {
    BeU32 mNumPlanes;  // 0x00
    BeU32 mPlanes;     // 0x04 BeVector[mNumPlanes]
};
static_assert(sizeof(Volume) == 8);

struct Portal {
    static constexpr std::uint32_t kClosed = 4;

    SBoundingBox mLocalBBox;  // 0x00
    BeVector mPlane;          // 0x20
    BeU32 mNumVertices;       // 0x30
    BeU32 mVertices;          // 0x34 BeVector[mNumVertices]
    BeU32 mConnectedCell;     // 0x38 Cell
    BeU32 eFlags;             // 0x3C
};
static_assert(sizeof(Portal) == 64 && offsetof(Portal, mNumVertices) == 0x30 && offsetof(Portal, eFlags) == 0x3C);

struct Occluder {
    BeVector mPlane;       // 0x00
    BeU32 mNumPlanes;      // 0x10
    BeU32 mEdgePlanes;     // 0x14 BeVector[mNumPlanes]
    std::uint8_t mPad[8];  // 0x18
};
static_assert(sizeof(Occluder) == 32);

struct Cell {
    BeU32 mName;          // 0x00 char
    BeU32 mNumVolumes;    // 0x04
    BeU32 mVolumes;       // 0x08 Volume[mNumVolumes]
    BeU32 mNumPortals;    // 0x0C
    BeU32 mPortals;       // 0x10 Portal[mNumPortals]
    BeU32 mNumOccluders;  // 0x14
    BeU32 mOccluders;     // 0x18 Occluder[mNumOccluders]
};
static_assert(sizeof(Cell) == 28);

struct Zone {
    BeU32 mName;           // 0x00 char
    BeU32 mNumNeighbours;  // 0x04
    BeU32 mNeighbours;     // 0x08 BeU32[mNumNeighbours], each a Zone
    BeU32 mNumCells;       // 0x0C
    BeU32 mCells;          // 0x10 BeU32[mNumCells], each a Cell
    BeU32 mOverrides;      // 0x14 four zone indices, one a byte
};
static_assert(sizeof(Zone) == 24);

struct Level {
    static constexpr std::uint32_t kMaxCells = 128;
    static constexpr std::uint32_t kMaxZones = 128;

    BeU32 mName;      // 0x00 char
    BeU32 mNumZones;  // 0x04
    BeU32 mZones;     // 0x08 Zone[mNumZones]
    BeU32 mNumCells;  // 0x0C
    BeU32 mCells;     // 0x10 Cell[mNumCells]

    // Checks the image and prepares it in place (the vertices of each portal are put in fan order).
    // Null, with a diagnostic naming the image and the offset, when anything lies outside the image, is
    // misaligned, points at something other than its record, or the level has more than 128 cells.
    [[nodiscard]] static Level* Load(void* data, std::uint32_t size, const char* imageName);

    // Of a loaded level. Offsets are resolved against the level's start.
    template <class T>
    [[nodiscard]] const T* At(std::uint32_t offset) const {
        return offset == 0 ? nullptr : reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(this) + offset);
    }
    [[nodiscard]] const char* Name(std::uint32_t offset) const { return offset != 0 ? At<char>(offset) : ""; }
    [[nodiscard]] const Cell* GetCell(std::uint32_t i) const { return i < mNumCells ? At<Cell>(mCells) + i : nullptr; }
    [[nodiscard]] const Zone* GetZone(std::uint32_t i) const { return i < mNumZones ? At<Zone>(mZones) + i : nullptr; }
    [[nodiscard]] std::int32_t GetIndex(const Cell* cell) const {
        return cell != nullptr ? static_cast<std::int32_t>(cell - At<Cell>(mCells)) : -1;
    }
    [[nodiscard]] std::int32_t GetIndex(const Zone* zone) const {
        return zone != nullptr ? static_cast<std::int32_t>(zone - At<Zone>(mZones)) : -1;
    }
    // Neighbour i of a zone, or null past the count.
    [[nodiscard]] const Zone* GetNeighbour(const Zone& zone, std::uint32_t i) const;
    [[nodiscard]] const Cell* GetZoneCell(const Zone& zone, std::uint32_t i) const;
    [[nodiscard]] const Cell* GetConnectedCell(const Portal& portal) const { return At<Cell>(portal.mConnectedCell); }
};
static_assert(sizeof(Level) == 20);

}  // namespace Visibility
