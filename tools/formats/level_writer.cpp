/*
 * Lays a level description out as one block of bytes in which links are offsets from its start.
 * The level record, zones and cells get their room first, so a zone or cell can be linked to
 * before it is written. Each record is then built in a local variable while its arrays and name
 * are appended, and copied into its reserved place once its links are known. The level record sits
 * at offset 0, which leaves 0 free to mean no link.
 */
#include "tools/formats/level_writer.h"

#include <cstring>

#include "render/framework/visibility/level_format.h"

namespace Tools {

namespace {

class Image {
public:
    // Room for count records of T, 4-byte aligned; returns its offset.
    template <class T>
    std::uint32_t Reserve(std::size_t count) {
        // Names end at any byte, so the padding brings the next record back into line: a size of
        // 69 grows to 72. The resize zeroes the new room and may move the buffer, which is why
        // callers hold offsets and not pointers.
        while (mBytes.size() % 4 != 0) {
            mBytes.push_back(0);
        }
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        mBytes.resize(mBytes.size() + sizeof(T) * count);
        return at;
    }
    template <class T>
    void Put(std::uint32_t at, const T& record) {
        // Overwrites room that Reserve has already made; it does not grow the buffer. The bytes go
        // in as the record holds them, so the byte order is up to the record's field types.
        std::memcpy(mBytes.data() + at, &record, sizeof(T));
    }
    std::uint32_t String(const std::string& s) {
        // No alignment is needed for characters. An empty name still takes its terminating zero
        // and gets a real offset, unlike an empty array, whose link is 0.
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        mBytes.insert(mBytes.end(), s.begin(), s.end());
        mBytes.push_back(0);
        return at;
    }
    std::uint32_t Vectors(const std::vector<Plane4>& vs) {
        if (vs.empty()) {
            return 0;
        }
        const std::uint32_t at = Reserve<Visibility::BeVector>(vs.size());
        for (std::size_t i = 0; i < vs.size(); ++i) {
            // The 16 is the size of one vector, four 4-byte floats, and has to match the BeVector
            // that Reserve counted with.
            Put(at + static_cast<std::uint32_t>(i * 16), Vector(vs[i]));
        }
        return at;
    }
    static Visibility::BeVector Vector(const Plane4& p) {
        Visibility::BeVector v;
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        v.w = p[3];
        return v;
    }
    std::vector<std::uint8_t> mBytes;
};

}  // namespace

std::vector<std::uint8_t> WriteLevel(const LevelDescription& level) {
    using namespace Visibility;
    Image image;
    const std::uint32_t levelAt = image.Reserve<Level>(1);
    const std::uint32_t zonesAt = level.zones.empty() ? 0 : image.Reserve<Zone>(level.zones.size());
    const std::uint32_t cellsAt = level.cells.empty() ? 0 : image.Reserve<Cell>(level.cells.size());
    // Index -1 gives the 0 of no link; index 2 gives cellsAt + 2 * sizeof(Cell). Other indices
    // have to be below the number of cells, and likewise for zones below.
    const auto cellOffset = [&](int i) {
        return i < 0 ? 0u : cellsAt + static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(sizeof(Cell));
    };
    const auto zoneOffset = [&](int i) {
        return i < 0 ? 0u : zonesAt + static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(sizeof(Zone));
    };

    for (std::size_t z = 0; z < level.zones.size(); ++z) {
        const LevelDescription::Zone& src = level.zones[z];
        Zone zone{};
        zone.mNumNeighbours = static_cast<std::uint32_t>(src.neighbours.size());
        zone.mNumCells = static_cast<std::uint32_t>(src.cells.size());
        zone.mOverrides = src.overrides;
        if (!src.neighbours.empty()) {
            zone.mNeighbours = image.Reserve<BeU32>(src.neighbours.size());
            for (std::size_t i = 0; i < src.neighbours.size(); ++i) {
                // Neighbours may be zones later in the list, as their offsets follow from the
                // index alone.
                image.Put(zone.mNeighbours + static_cast<std::uint32_t>(4 * i), BeU32(zoneOffset(src.neighbours[i])));
            }
        }
        if (!src.cells.empty()) {
            zone.mCells = image.Reserve<BeU32>(src.cells.size());
            for (std::size_t i = 0; i < src.cells.size(); ++i) {
                image.Put(zone.mCells + static_cast<std::uint32_t>(4 * i), BeU32(cellOffset(src.cells[i])));
            }
        }
        zone.mName = image.String(src.name);
        image.Put(zoneOffset(static_cast<int>(z)), zone);
    }

    for (std::size_t c = 0; c < level.cells.size(); ++c) {
        const LevelDescription::Cell& src = level.cells[c];
        Cell cell{};
        cell.mNumVolumes = static_cast<std::uint32_t>(src.volumes.size());
        cell.mNumPortals = static_cast<std::uint32_t>(src.portals.size());
        cell.mNumOccluders = static_cast<std::uint32_t>(src.occluders.size());
        if (!src.volumes.empty()) {
            // The volume records are reserved as one run before any planes are appended, so they
            // stay adjacent and the planes of each volume follow behind the run. Portals and
            // occluders below are laid out the same way.
            cell.mVolumes = image.Reserve<Volume>(src.volumes.size());
            for (std::size_t i = 0; i < src.volumes.size(); ++i) {
                Volume v{};
                v.mNumPlanes = static_cast<std::uint32_t>(src.volumes[i].planes.size());
                v.mPlanes = image.Vectors(src.volumes[i].planes);
                image.Put(cell.mVolumes + static_cast<std::uint32_t>(i * sizeof(Volume)), v);
            }
        }
        if (!src.portals.empty()) {
            cell.mPortals = image.Reserve<Portal>(src.portals.size());
            for (std::size_t i = 0; i < src.portals.size(); ++i) {
                const LevelDescription::Portal& sp = src.portals[i];
                Portal p{};
                p.mPlane = Image::Vector(sp.plane);
                p.mNumVertices = static_cast<std::uint32_t>(sp.vertices.size());
                p.mVertices = image.Vectors(sp.vertices);
                // A portal without a connected cell stores 0 here.
                p.mConnectedCell = cellOffset(sp.connectedCell);
                p.eFlags = sp.flags;
                image.Put(cell.mPortals + static_cast<std::uint32_t>(i * sizeof(Portal)), p);
            }
        }
        if (!src.occluders.empty()) {
            cell.mOccluders = image.Reserve<Occluder>(src.occluders.size());
            for (std::size_t i = 0; i < src.occluders.size(); ++i) {
                Occluder o{};
                o.mPlane = Image::Vector(src.occluders[i].plane);
                o.mNumPlanes = static_cast<std::uint32_t>(src.occluders[i].edgePlanes.size());
                o.mEdgePlanes = image.Vectors(src.occluders[i].edgePlanes);
                image.Put(cell.mOccluders + static_cast<std::uint32_t>(i * sizeof(Occluder)), o);
            }
        }
        cell.mName = image.String(src.name);
        image.Put(cellOffset(static_cast<int>(c)), cell);
    }

    // Written last because the level's name goes at the very end of the image and its offset is
    // known only now.
    Level header{};
    header.mName = image.String(level.name);
    header.mNumZones = static_cast<std::uint32_t>(level.zones.size());
    header.mZones = zonesAt;
    header.mNumCells = static_cast<std::uint32_t>(level.cells.size());
    header.mCells = cellsAt;
    image.Put(levelAt, header);
    return image.mBytes;
}

LevelDescription::Volume BoxVolume(const Plane4& min, const Plane4& max) {
    // The upper faces are negated to fit the same test: with x from 2 to 5, (1, 0, 0, 2) asks x >=
    // 2 and (-1, 0, 0, -5) asks -x >= -5, so x <= 5. Points on a face count as inside, and the
    // fourth numbers of `min` and `max` are not read.
    return {{{1, 0, 0, min[0]},
             {-1, 0, 0, -max[0]},
             {0, 1, 0, min[1]},
             {0, -1, 0, -max[1]},
             {0, 0, 1, min[2]},
             {0, 0, -1, -max[2]}}};
}

}  // namespace Tools
