// The broad phase's spatial hash: a box of space cut into equal cells, each holding a singly linked list
// of entries, plus the overflow list, cell 0, for entries outside the grid or larger than a cell. An entry
// is listed in the cell of its box's minimum corner, so it can only overlap entries of its own cell and
// the neighbours towards +x, +y and +z. Links are 16 bits wide; the grid allocates nothing and lives in
// one block of caller memory.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"
#include "physics/collision/aa_line_clipper.h"
#include "physics/collision/volume.h"

namespace zt::collision {

template <class EntryIndex, class CellIndex>
class TRegularGrid {
public:
    using Vector3 = zt::math::fpu::Vector3Template<float>;
    static constexpr std::uint32_t kEnd = 0xFFFF;  // end of a list, and an empty cell

    struct Entry {
        [[nodiscard]] CellIndex GetCellIndex() const { return m_cell; }

        std::int32_t m_group;
        CellIndex m_cell;
        EntryIndex m_next;
    };

    struct Cell {
        EntryIndex m_entry;
    };

    struct LoopCounter {
        std::int32_t m_min;
        std::int32_t m_max;
        std::int32_t m_cur;
    };

    // Cells of a range, x fastest, then y, then z.
    struct GridIterator {
        // The next cell, false once the range is done.
        bool Step(std::int32_t& i, std::int32_t& j, std::int32_t& k);

        LoopCounter m_xAxisCounter;
        LoopCounter m_yAxisCounter;
        LoopCounter m_zAxisCounter;
    };

    // A walk of the cells a thick segment sweeps, slab by slab; the overflow list comes first. Each
    // returned entry still needs its box tested against m_aaLineClipper. Only the part of the segment
    // near the grid is walked, and a segment with a coordinate that is not finite returns nothing.
    class LineQuery {
    public:
        LineQuery(const TRegularGrid& grid, const Vector3& p1, const Vector3& p2, float fatness);
        // 1 and the next entry along the walk, 0 when the walk is over.
        std::uint32_t GetNextEntry(std::uint32_t& entry);

        AALineClipper m_aaLineClipper;
        float m_td[3];
        float m_tx;
        float m_ty;
        float m_tz;
        GridIterator m_gridIterator;
        std::uint32_t m_currentCell;
        std::uint32_t m_nextEntry;
        std::int32_t m_curCellX, m_curCellY, m_curCellZ;
        std::int32_t m_endCellX, m_endCellY, m_endCellZ;
        std::int32_t m_sizeCellX, m_sizeCellY, m_sizeCellZ;
        std::int32_t m_leadingEdgeCellX, m_leadingEdgeCellY, m_leadingEdgeCellZ;
        std::int8_t m_cellDisplacementX, m_cellDisplacementY, m_cellDisplacementZ;
        const TRegularGrid* m_regularGrid;
        bool m_refused;

    private:
        void Setup(const Vector3& p1, const Vector3& p2, float fatness);
    };

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxEntries, std::int32_t xCells, std::int32_t yCells,
                                                    std::int32_t zCells, const AABBox& bbox);
    // Null when the resource has no memory.
    static TRegularGrid* Initialize(const Resource& resource, std::uint32_t maxEntries, std::int32_t xCells,
                                    std::int32_t yCells, std::int32_t zCells, const AABBox& bbox);

    // Points outside the grid give indices outside it, held within 2^24 cells of it (not a number: below).
    void GetCellIndices(const Vector3& point, std::int32_t& i, std::int32_t& j, std::int32_t& k) const;
    [[nodiscard]] std::uint32_t CellNumber(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return static_cast<std::uint32_t>(1 + i + m_xCells * (k + m_zCells * j));
    }
    [[nodiscard]] std::uint32_t GetCellIndex(const AABBox& box) const;
    void AddEntryToCell(std::uint32_t entry, std::uint32_t cell);
    void RemovedEntryFromCell(std::uint32_t entry);
    // An iterator over the range clamped to the grid; one that yields nothing when the range misses it.
    void InitializeGridIterator(GridIterator& it, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                                std::int32_t yMax, std::int32_t zMin, std::int32_t zMax) const;

    AABBox m_extent;
    float m_cellSize[3];
    float m_recipCellSize[3];
    std::uint32_t m_maxEntries;
    std::int32_t m_xCells;
    std::int32_t m_yCells;
    std::int32_t m_zCells;
    AABBox* m_bboxes;
    Entry* m_entries;
    Cell* m_cells;
};

using RegularGrid = TRegularGrid<unsigned short, unsigned short>;

}  // namespace zt::collision
