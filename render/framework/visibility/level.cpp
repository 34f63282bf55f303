// Checking and preparing a level image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/os_report.h"
#include "render/framework/visibility/level_format.h"

namespace Visibility {

namespace {

// Checks a big-endian level image in place and then reorders its portal vertices, so that later
// reads can follow offsets without testing them. Level::Load builds a Checker over the block, and
// Validate walks from the header to zones, cells and their arrays, testing each array before
// reading inside it. The Checker records the extents it accepts, and MovedVerticesApart compares
// them with the vertex arrays that are about to change. Only when both pass does ArrangeVertices
// write to the image, so a rejected image is left unchanged.
struct Vec {
    float x, y, z;
};

// Converts to native floats and drops w, which the scoring does not use.
[[nodiscard]] Vec Load3(const BeVector& v) {
    return {v.x, v.y, v.z};
}

// Its tests report the first problem and return false, so callers can chain them with || and stop
// there. The record lists fill up as the tests pass, which is why MovedVerticesApart must come
// last.
class Checker {
public:
    Checker(std::uint8_t* data, std::uint32_t size, const char* name) : mData(data), mSize(size), mName(name) {}

    // An array of count records of recordSize bytes at offset: inside the image and 4-byte aligned. An
    // empty array may have any offset (it is never read).
    [[nodiscard]] bool Array(std::uint32_t offset, std::uint32_t count, std::uint32_t recordSize, const char* what,
                             std::uint32_t at) {
        if (!Inside(offset, count, recordSize, what, at)) {
            return false;
        }
        // The product cannot overflow here: Inside has compared it in 64 bits with the room left
        // in the image.
        Keep(mRecords, offset, count * recordSize, what, at);
        return true;
    }
    // A portal's vertices: an array as above. Those that loading rearranges are kept apart, to be checked
    // against every other record; vertices may share bytes with other vertices.
    [[nodiscard]] bool Vertices(std::uint32_t offset, std::uint32_t count, std::uint32_t at) {
        if (!Inside(offset, count, sizeof(BeVector), "vertex array", at)) {
            return false;
        }
        // Must agree with the condition in Load: with 3 vertices or fewer ArrangeVertices changes
        // nothing, so such arrays need no comparison.
        if (count > 3) {
            Keep(mMoved, offset, count * static_cast<std::uint32_t>(sizeof(BeVector)), "vertex array", at);
        }
        return true;
    }
    // A name: 0 for none, else a terminated string inside the image.
    [[nodiscard]] bool Name(std::uint32_t offset, std::uint32_t at) {
        if (offset == 0) {
            return true;
        }
        // Testing the offset first keeps mSize - offset from wrapping, and the search for the
        // terminator stops at the image's end.
        const void* const end = offset < mSize ? std::memchr(mData + offset, 0, mSize - offset) : nullptr;
        if (end == nullptr) {
            return Fail("name", at, offset);
        }
        // The terminator belongs to the extent: "ab" at 100 ends at 102 and takes 102 + 1 - 100 =
        // 3 bytes.
        Keep(mRecords, offset, OffsetOf(end) + 1 - offset, "name", at);
        return true;
    }
    // No rearranged vertex array lies over another record (vertices of other portals aside): moving its
    // vertices would change fields that have been checked.
    [[nodiscard]] bool MovedVerticesApart() {
        // No offset leads to the header, so it is added by hand, before the sort.
        Keep(mRecords, 0, sizeof(Level), "level header", 0);
        std::sort(mRecords.begin(), mRecords.end(),
                  [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
        // With the records sorted by begin, one look at the running maximum tells whether any of
        // the first i + 1 reaches past a given point, even when a long early record covers later
        // short ones.
        std::vector<std::uint32_t> reach(mRecords.size());  // the furthest end of records 0..i
        std::uint32_t furthest = 0;
        for (std::size_t i = 0; i < mRecords.size(); ++i) {
            furthest = std::max(furthest, mRecords[i].end);
            reach[i] = furthest;
        }
        // Only records that begin before the array's end can overlap it. For an array at 100..164
        // with records at 20..100 and 120..140, both are candidates and their furthest end is 140,
        // past 100, so there is an overlap. Extents that merely touch are allowed.
        for (const Extent& moved : mMoved) {
            const auto after = std::lower_bound(mRecords.begin(), mRecords.end(), moved.end,
                                                [](const Extent& e, std::uint32_t end) { return e.begin < end; });
            const auto before = static_cast<std::size_t>(after - mRecords.begin());
            if (before == 0 || reach[before - 1] <= moved.begin) {
                continue;
            }
            // The maximum has already proved an overlap; this slower scan finds the record to
            // name, here 120..140, since 20..100 ends where the array begins.
            for (std::size_t i = 0; i < before; ++i) {
                if (mRecords[i].end > moved.begin) {
                    OSReport("Visibility::Level::Load - %s: vertex array at offset 0x%X (0x%X) lies over the %s at "
                             "offset 0x%X (0x%X)\n",
                             mName, moved.at, moved.begin, mRecords[i].what, mRecords[i].at, mRecords[i].begin);
                    return false;
                }
            }
        }
        return true;
    }
    // An offset that must be exactly one of count records of recordSize bytes starting at first.
    [[nodiscard]] bool RecordOf(std::uint32_t offset, std::uint32_t first, std::uint32_t count,
                                std::uint32_t recordSize, const char* what, std::uint32_t at) {
        // The first comparison must come first, or the subtraction would wrap. With 3 zones of 24
        // bytes at 20, the offsets 20, 44 and 68 pass; 56 falls inside a record and 92 would be a
        // fourth.
        if (offset < first || (offset - first) % recordSize != 0 || (offset - first) / recordSize >= count) {
            return Fail(what, at, offset);
        }
        return true;
    }
    // The constant false lets a test report and fail in one return statement.
    bool Fail(const char* what, std::uint32_t at, std::uint32_t value) {
        OSReport("Visibility::Level::Load - %s: bad %s at offset 0x%X (0x%X)\n", mName, what, at, value);
        return false;
    }
    // Does no checking, so the offset must already have passed one of the tests above.
    template <class T>
    [[nodiscard]] T* At(std::uint32_t offset) {
        return reinterpret_cast<T*>(mData + offset);
    }
    // The pointer must lie within the image.
    [[nodiscard]] std::uint32_t OffsetOf(const void* p) const {
        return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(p) - mData);
    }

private:
    // Bytes begin..end of the image, held by the record named what whose link is at offset at.
    struct Extent {
        // Half-open: end is the first byte after the record.
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t at;
        const char* what;
    };

    [[nodiscard]] bool Inside(std::uint32_t offset, std::uint32_t count, std::uint32_t recordSize, const char* what,
                              std::uint32_t at) {
        // An empty array passes with its offset untested, so that offset must not be followed.
        if (count == 0) {
            return true;
        }
        // Offset 0 means none, so it is refused when the count is not 0. The test against mSize
        // protects the subtraction after it, and the 64-bit product catches huge counts:
        // 0x10000000 records of 32 bytes would wrap to 0 in 32 bits.
        if (offset == 0 || offset % 4 != 0 || offset > mSize ||
            static_cast<std::uint64_t>(count) * recordSize > mSize - offset) {
            return Fail(what, at, offset);
        }
        return true;
    }
    // Called only once the extent is known to lie inside the image.
    static void Keep(std::vector<Extent>& list, std::uint32_t offset, std::uint32_t bytes, const char* what,
                     std::uint32_t at) {
        // Empty arrays are left out because their offsets are unchecked and could show overlaps
        // that do not exist.
        if (bytes != 0) {
            list.push_back({offset, offset + bytes, at, what});
        }
    }

    std::uint8_t* mData;
    std::uint32_t mSize;
    const char* mName;
    std::vector<Extent> mRecords;  // every checked record but the vertex arrays
    std::vector<Extent> mMoved;    // vertex arrays of portals with more than 3 vertices
};

// Puts a portal's vertices in fan order: for each i, the vertex that best continues edge i is moved to
// i + 2.
void ArrangeVertices(BeVector* v, std::uint32_t n) {
    // Written as i + 3 < n because n - 3 would wrap for small n. Vertices 0 and 1 stay where they
    // are, and the last slot takes whatever remains.
    for (std::uint32_t i = 0; i + 3 < n; ++i) {
        const Vec a = Load3(v[i]);
        const Vec b = Load3(v[i + 1]);
        const Vec e{b.x - a.x, b.y - a.y, b.z - a.z};
        // The lowest finite float, so that any ordinary score replaces it.
        float best = -3.4028235e38f;
        std::uint32_t bestIndex = i + 2;
        for (std::uint32_t j = i + 1; j + 2 < n; ++j) {
            const Vec vj = Load3(v[j]);
            // Each candidate k is scored from the one or two vertices before it, by how far that
            // step runs along edge i. For (0,0), (1,0), (0,1), (1,1) the edge is (1,0); vertex 2
            // scores -1 and vertex 3 scores 0, so 3 is chosen and the outline becomes (0,0),
            // (1,0), (1,1), (0,1).
            for (std::uint32_t k : {j + 1, j + 2}) {
                const Vec vk = Load3(v[k]);
                const float score = e.x * (vk.x - vj.x) + e.y * (vk.y - vj.y) + e.z * (vk.z - vj.z);
                // The strict comparison keeps the earlier candidate on a tie, so vertices already
                // in order are not swapped needlessly.
                if (score > best) {
                    best = score;
                    bestIndex = k;
                }
            }
        }
        // A swap rather than an insertion: the displaced vertex takes the chosen one's slot and is
        // considered again for later edges. All four components move, w included.
        if (bestIndex != i + 2) {
            const BeVector keep = v[i + 2];
            v[i + 2] = v[bestIndex];
            v[bestIndex] = keep;
        }
    }
}

}  // namespace

namespace {

// Every offset, count and extent of the image lies inside it and lands on its records.
[[nodiscard]] bool Validate(Checker& check, Level* level) {
    // Counts and offsets are converted from big-endian on reading; the image keeps its own byte
    // order.
    const std::uint32_t numCells = level->mNumCells;
    const std::uint32_t numZones = level->mNumZones;
    if (numCells > Level::kMaxCells) {
        check.Fail("cell count", offsetof(Level, mNumCells), numCells);
        return false;
    }
    if (numZones > Level::kMaxZones) {
        check.Fail("zone count", offsetof(Level, mNumZones), numZones);
        return false;
    }
    // The order matters: the loops below read zones and cells through At, which relies on these
    // tests.
    if (!check.Name(level->mName, offsetof(Level, mName)) ||
        !check.Array(level->mZones, numZones, sizeof(Zone), "zone array", offsetof(Level, mZones)) ||
        !check.Array(level->mCells, numCells, sizeof(Cell), "cell array", offsetof(Level, mCells))) {
        return false;
    }
    const std::uint32_t zonesAt = level->mZones;
    const std::uint32_t cellsAt = level->mCells;
    for (std::uint32_t z = 0; z < numZones; ++z) {
        const std::uint32_t at = zonesAt + z * static_cast<std::uint32_t>(sizeof(Zone));
        const Zone& zone = *check.At<Zone>(at);
        // The two link arrays must pass before their entries are read below.
        if (!check.Name(zone.mName, at + offsetof(Zone, mName)) ||
            !check.Array(zone.mNeighbours, zone.mNumNeighbours, 4, "neighbour array",
                         at + offsetof(Zone, mNeighbours)) ||
            !check.Array(zone.mCells, zone.mNumCells, 4, "zone cell array", at + offsetof(Zone, mCells))) {
            return false;
        }
        for (std::uint32_t i = 0; i < zone.mNumNeighbours; ++i) {
            const std::uint32_t entryAt = zone.mNeighbours + 4 * i;
            const std::uint32_t entry = *check.At<BeU32>(entryAt);
            // A 0 entry is accepted as an empty slot, for which GetNeighbour returns null. Any
            // other must be the exact start of a zone, as GetIndex subtracts pointers and counts
            // on whole records.
            if (entry != 0 && !check.RecordOf(entry, zonesAt, numZones, sizeof(Zone), "neighbour", entryAt)) {
                return false;
            }
        }
        for (std::uint32_t i = 0; i < zone.mNumCells; ++i) {
            const std::uint32_t entryAt = zone.mCells + 4 * i;
            const std::uint32_t entry = *check.At<BeU32>(entryAt);
            // The same rule for cells. With no cells in the level, only 0 entries pass.
            if (entry != 0 && !check.RecordOf(entry, cellsAt, numCells, sizeof(Cell), "zone cell", entryAt)) {
                return false;
            }
        }
    }
    for (std::uint32_t c = 0; c < numCells; ++c) {
        const std::uint32_t at = cellsAt + c * static_cast<std::uint32_t>(sizeof(Cell));
        const Cell& cell = *check.At<Cell>(at);
        // As with zones, each array is tested before the loops below read its records.
        if (!check.Name(cell.mName, at + offsetof(Cell, mName)) ||
            !check.Array(cell.mVolumes, cell.mNumVolumes, sizeof(Volume), "volume array",
                         at + offsetof(Cell, mVolumes)) ||
            !check.Array(cell.mPortals, cell.mNumPortals, sizeof(Portal), "portal array",
                         at + offsetof(Cell, mPortals)) ||
            !check.Array(cell.mOccluders, cell.mNumOccluders, sizeof(Occluder), "occluder array",
                         at + offsetof(Cell, mOccluders))) {
            return false;
        }
        for (std::uint32_t i = 0; i < cell.mNumVolumes; ++i) {
            const std::uint32_t vAt = cell.mVolumes + i * static_cast<std::uint32_t>(sizeof(Volume));
            const Volume& v = *check.At<Volume>(vAt);
            if (!check.Array(v.mPlanes, v.mNumPlanes, sizeof(BeVector), "plane array",
                             vAt + offsetof(Volume, mPlanes))) {
                return false;
            }
        }
        for (std::uint32_t i = 0; i < cell.mNumPortals; ++i) {
            const std::uint32_t pAt = cell.mPortals + i * static_cast<std::uint32_t>(sizeof(Portal));
            const Portal& p = *check.At<Portal>(pAt);
            // A connected cell of 0 means none, and GetConnectedCell then returns null.
            if (!check.Vertices(p.mVertices, p.mNumVertices, pAt + offsetof(Portal, mVertices)) ||
                (p.mConnectedCell != 0 && !check.RecordOf(p.mConnectedCell, cellsAt, numCells, sizeof(Cell),
                                                          "connected cell", pAt + offsetof(Portal, mConnectedCell)))) {
                return false;
            }
        }
        for (std::uint32_t i = 0; i < cell.mNumOccluders; ++i) {
            const std::uint32_t oAt = cell.mOccluders + i * static_cast<std::uint32_t>(sizeof(Occluder));
            const Occluder& o = *check.At<Occluder>(oAt);
            if (!check.Array(o.mEdgePlanes, o.mNumPlanes, sizeof(BeVector), "edge plane array",
                             oAt + offsetof(Occluder, mEdgePlanes))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// On success the result is the caller's own block, not a copy, so that block must outlive the
// level.
Level* Level::Load(void* data, std::uint32_t size, const char* imageName) {
    const char* name = imageName != nullptr ? imageName : "level";
    // The size comes first because Validate reads the header without testing it again.
    if (data == nullptr || size < sizeof(Level)) {
        OSReport("Visibility::Level::Load - %s: %u bytes is too short for a level\n", name, size);
        return nullptr;
    }
    Checker check(static_cast<std::uint8_t*>(data), size, name);
    auto* level = static_cast<Level*>(data);
    // Validate must run first: it fills the lists that MovedVerticesApart compares.
    if (!Validate(check, level) || !check.MovedVerticesApart()) {
        return nullptr;
    }
    // Everything is inside and apart: now the vertices may be rearranged.
    const std::uint32_t cellsAt = level->mCells;
    for (std::uint32_t c = 0; c < level->mNumCells; ++c) {
        const Cell& cell = *check.At<Cell>(cellsAt + c * static_cast<std::uint32_t>(sizeof(Cell)));
        for (std::uint32_t i = 0; i < cell.mNumPortals; ++i) {
            const Portal& p = *check.At<Portal>(cell.mPortals + i * static_cast<std::uint32_t>(sizeof(Portal)));
            // The same limit as in Checker::Vertices, so only arrays shown to lie apart from other
            // records are changed.
            if (p.mNumVertices > 3) {
                ArrangeVertices(check.At<BeVector>(p.mVertices), p.mNumVertices);
            }
        }
    }
    return level;
}

// Null has two sources: an index past the count, or an entry of 0. Below the count the array's own
// offset cannot be 0, since Load refuses that for a count above 0.
const Zone* Level::GetNeighbour(const Zone& zone, std::uint32_t i) const {
    return i < zone.mNumNeighbours ? At<Zone>(At<BeU32>(zone.mNeighbours)[i]) : nullptr;
}

// Follows the same path through the zone's cell list, so callers must expect null for an empty
// slot as well as past the end.
const Cell* Level::GetZoneCell(const Zone& zone, std::uint32_t i) const {
    return i < zone.mNumCells ? At<Cell>(At<BeU32>(zone.mCells)[i]) : nullptr;
}

}  // namespace Visibility
