// What the zone manager reads of the render framework's visibility module: the current level, its
// zones (names, neighbours, cells, overrides) and the cells seen in the current render. The render
// framework installs its implementation; with none installed no level has zones and nothing is seen.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/vector.h"

namespace Visibility {
struct Level;
struct Zone;
}  // namespace Visibility

namespace SOV {

// 128 zones or cells as two 64-bit words; bit i of the first word is index i, of the second index i + 64.
struct IndexMask128 {
    std::uint64_t mWords[2] = {0, 0};

    void Set(int index) {
        if (index >= 0 && index < 128) {
            mWords[index >> 6] |= std::uint64_t{1} << (index & 63);
        }
    }
    void Clear(int index) {
        if (index >= 0 && index < 128) {
            mWords[index >> 6] &= ~(std::uint64_t{1} << (index & 63));
        }
    }
    [[nodiscard]] bool Test(int index) const {
        return index >= 0 && index < 128 && (mWords[index >> 6] >> (index & 63) & 1) != 0;
    }
    [[nodiscard]] bool Any() const { return (mWords[0] | mWords[1]) != 0; }
    void Reset() { mWords[0] = mWords[1] = 0; }
    [[nodiscard]] IndexMask128 operator&(const IndexMask128& other) const {
        return IndexMask128{{mWords[0] & other.mWords[0], mWords[1] & other.mWords[1]}};
    }
    IndexMask128& operator&=(const IndexMask128& other) {
        mWords[0] &= other.mWords[0];
        mWords[1] &= other.mWords[1];
        return *this;
    }
    [[nodiscard]] IndexMask128 operator~() const { return IndexMask128{{~mWords[0], ~mWords[1]}}; }
    friend bool operator==(const IndexMask128&, const IndexMask128&) = default;
};

using ZoneMask = IndexMask128;
using CellMask = IndexMask128;

inline constexpr int kNoZoneOverride = 0xFF;

class iZoneVisibility {
public:
    virtual ~iZoneVisibility() = default;

    // The visibility module's current level (null while none is set).
    [[nodiscard]] virtual const Visibility::Level* GetCurrentLevel() const = 0;
    virtual void SetCurrentLevel(const Visibility::Level* level) = 0;
    // Visibility::Level::Load: prepares a level asset's bytes in place; null when they are refused.
    [[nodiscard]] virtual const Visibility::Level* LoadLevel(void* data, std::uint32_t size) = 0;

    // Of the current level: the zone containing a point (-1 for none), a zone by name (ignoring case),
    // by index, and a zone's index.
    [[nodiscard]] virtual int ZoneFromPoint(const cVector& point) const = 0;
    [[nodiscard]] virtual const Visibility::Zone* FindZone(const char* name) const = 0;
    [[nodiscard]] virtual const Visibility::Zone* ZoneAt(int index) const = 0;
    [[nodiscard]] virtual int ZoneIndex(const Visibility::Zone* zone) const = 0;

    [[nodiscard]] virtual const char* ZoneName(const Visibility::Zone* zone) const = 0;
    [[nodiscard]] virtual int NeighbourCount(const Visibility::Zone* zone) const = 0;
    [[nodiscard]] virtual const Visibility::Zone* Neighbour(const Visibility::Zone* zone, int index) const = 0;
    // The indices of a zone's cells in the level's cell array.
    [[nodiscard]] virtual CellMask Cells(const Visibility::Zone* zone) const = 0;
    // One of the four override zone indices (kNoZoneOverride for none).
    [[nodiscard]] virtual int Override(const Visibility::Zone* zone, int which) const = 0;

    // Visibility::CVisibilityCull: whether cells are culled, and the cells seen in the current render.
    [[nodiscard]] virtual bool CullEnabled() const = 0;
    [[nodiscard]] virtual CellMask VisibleCells() const = 0;
};

}  // namespace SOV
