/*
 * Stores boxes in a uniform grid held in one caller-supplied memory block, and walks the cells
 * near a fattened line segment. Each cell heads a linked list of entry indices; cell 0 is the
 * overflow list for boxes that GetCellIndex cannot place. A box is filed only under the cell of
 * its minimum corner and must be smaller than a cell, so LineQuery looks one cell further on the
 * low side. The query gives the overflow list first, then the footprint around the segment's
 * start, then one new layer of cells for each step along the segment.
 */
#include "physics/collision/regular_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace zt::collision {

namespace {

// Rounds up to a multiple of 4: 13 becomes 16 and 16 stays 16.
constexpr std::uint32_t GridRoundUp4(std::uint32_t size) {
    return (size + 3u) & ~3u;
}

// Byte offsets from the start of the block, where the grid object itself sits, and the total size.
// GetResourceDescriptor and Initialize both use it, so the memory asked for and the pointers set
// cannot drift apart.
struct GridLayout {
    std::uint32_t boxes;
    std::uint32_t entries;
    std::uint32_t cells;
    std::uint32_t size;
};

template <class Grid>
GridLayout GridLayoutOf(std::uint32_t maxEntries, std::int32_t xCells, std::int32_t yCells, std::int32_t zCells) {
    GridLayout layout{};
    layout.boxes = GridRoundUp4(sizeof(Grid));
    layout.entries = GridRoundUp4(layout.boxes + maxEntries * static_cast<std::uint32_t>(sizeof(AABBox)));
    layout.cells = GridRoundUp4(layout.entries + maxEntries * static_cast<std::uint32_t>(sizeof(typename Grid::Entry)));
    // One cell is added for the overflow list. The product is formed in signed 32-bit arithmetic,
    // so the three counts must be small enough for it.
    const auto cellCount = static_cast<std::uint32_t>(xCells * yCells * zCells + 1);
    layout.size = layout.cells + cellCount * static_cast<std::uint32_t>(sizeof(typename Grid::Cell));
    return layout;
}

float GridAxis(const zt::math::fpu::Vector3Template<float>& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Cells this far out stand for any point beyond them: indices stay far from the 32-bit limits, and a
// point that is not a number counts as far below the grid.
constexpr float kFarCell = 16777216.0f;

std::int32_t GridCell(float offset, float recip) {
    // Floor is used, not truncation, so that positions just below the grid get a negative index:
    // an offset of -0.25 with recip 2 gives -1, not 0. The range limits come before the cast
    // because converting a float that does not fit the integer is undefined.
    const float cell = std::floor(offset * recip);
    if (!(cell >= -kFarCell)) {
        return -static_cast<std::int32_t>(kFarCell);
    }
    return static_cast<std::int32_t>(cell < kFarCell ? cell : kFarCell);
}

bool Finite(const zt::math::fpu::Vector3Template<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Cuts the segment to the part whose footprint (the cells from p - (cell + fatness) to p + fatness) can
// reach the grid, with a cell to spare on each side; false when no part can. Worked in double so that a
// far end does not move the cut point by whole cells.
template <class Grid>
bool GridClipToReach(const Grid& grid, float fatness, zt::math::fpu::Vector3Template<float>& from,
                     zt::math::fpu::Vector3Template<float>& to) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double a[3] = {from.x, from.y, from.z};
    const double d[3] = {static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y,
                         static_cast<double>(to.z) - from.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The footprint reaches a cell plus fatness to the low side; the second cell is the spare
        // one, which absorbs rounding.
        const double reach = 2.0 * grid.m_cellSize[axis] + static_cast<double>(fatness);
        const double lo = GridAxis(grid.m_extent.m_min, axis) - reach;
        const double hi = GridAxis(grid.m_extent.m_max, axis) + reach;
        // Without movement along this axis there is no crossing to compute, and dividing would
        // give infinities or NaN. The segment is either within the slab all the way or never.
        if (d[axis] == 0.0) {
            if (a[axis] < lo || a[axis] > hi) {
                return false;
            }
            continue;
        }
        // Usual slab clipping on the segment's 0 to 1 parameter. With unit cells, a grid from 0 to
        // 10 and no fatness, a segment from -98 to 102 has lo = -2 and hi = 12, so enter is 96 /
        // 200 = 0.48 and leave is 110 / 200 = 0.55.
        double enter = (lo - a[axis]) / d[axis];
        double leave = (hi - a[axis]) / d[axis];
        if (enter > leave) {
            std::swap(enter, leave);
        }
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) {
            return false;
        }
    }
    const auto at = [&](double t) {
        return zt::math::fpu::Vector3Template<float>(static_cast<float>(a[0] + t * d[0]),
                                                     static_cast<float>(a[1] + t * d[1]),
                                                     static_cast<float>(a[2] + t * d[2]));
    };
    const auto start = at(t0);
    // An end that was not cut keeps its exact original value and is not recomputed with rounding.
    if (t1 < 1.0) {
        to = at(t1);
    }
    if (t0 > 0.0) {
        from = start;
    }
    return true;
}

// Moves the footprint one layer along an axis; false once that axis has reached the end cell.
bool GridStepAxis(std::int32_t& cur, std::int32_t end, float& t, float td, std::int32_t& leading,
                  std::int8_t displacement) {
    if (cur == end) {
        return false;
    }
    t += td;
    leading += displacement;
    cur += displacement;
    return true;
}

}  // namespace

template <class E, class C>
bool TRegularGrid<E, C>::GridIterator::Step(std::int32_t& i, std::int32_t& j, std::int32_t& k) {
    // A finished range stays finished however often it is asked.
    if (m_zAxisCounter.m_cur > m_zAxisCounter.m_max) {
        return false;
    }
    // The counters advance before they are read, x fastest and z slowest, which is why
    // InitializeGridIterator starts x one below its minimum.
    if (++m_xAxisCounter.m_cur > m_xAxisCounter.m_max) {
        m_xAxisCounter.m_cur = m_xAxisCounter.m_min;
        if (++m_yAxisCounter.m_cur > m_yAxisCounter.m_max) {
            m_yAxisCounter.m_cur = m_yAxisCounter.m_min;
            if (++m_zAxisCounter.m_cur > m_zAxisCounter.m_max) {
                return false;
            }
        }
    }
    i = m_xAxisCounter.m_cur;
    j = m_yAxisCounter.m_cur;
    k = m_zAxisCounter.m_cur;
    return true;
}

template <class E, class C>
ResourceDescriptor TRegularGrid<E, C>::GetResourceDescriptor(std::uint32_t maxEntries, std::int32_t xCells,
                                                             std::int32_t yCells, std::int32_t zCells,
                                                             const AABBox& /*bbox*/) {
    return ResourceDescriptor(GridLayoutOf<TRegularGrid>(maxEntries, xCells, yCells, zCells).size, 4);
}

// The counts must be the same as those given to GetResourceDescriptor, or the arrays run past the
// block. Each count must be positive and the box must have some length on each axis, because the
// cell size is inverted. Null memory gives a null grid.
template <class E, class C>
TRegularGrid<E, C>* TRegularGrid<E, C>::Initialize(const Resource& resource, std::uint32_t maxEntries,
                                                   std::int32_t xCells, std::int32_t yCells, std::int32_t zCells,
                                                   const AABBox& bbox) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* base = static_cast<unsigned char*>(resource.GetMemory());
    const GridLayout layout = GridLayoutOf<TRegularGrid>(maxEntries, xCells, yCells, zCells);
    auto* grid = new (base) TRegularGrid();
    grid->m_extent = bbox;
    const std::int32_t counts[3] = {xCells, yCells, zCells};
    for (int axis = 0; axis < 3; ++axis) {
        grid->m_cellSize[axis] =
            (GridAxis(bbox.m_max, axis) - GridAxis(bbox.m_min, axis)) / static_cast<float>(counts[axis]);
        grid->m_recipCellSize[axis] = 1.0f / grid->m_cellSize[axis];
    }
    grid->m_maxEntries = maxEntries;
    grid->m_xCells = xCells;
    grid->m_yCells = yCells;
    grid->m_zCells = zCells;
    grid->m_bboxes = reinterpret_cast<AABBox*>(base + layout.boxes);
    grid->m_entries = reinterpret_cast<Entry*>(base + layout.entries);
    grid->m_cells = reinterpret_cast<Cell*>(base + layout.cells);
    const std::int32_t cellCount = xCells * yCells * zCells + 1;
    std::uninitialized_default_construct_n(grid->m_bboxes, maxEntries);
    std::uninitialized_default_construct_n(grid->m_entries, maxEntries);
    std::uninitialized_default_construct_n(grid->m_cells, cellCount);
    // Every list head, the overflow list's included, must hold kEnd before the first insertion or
    // query, as that value is what ends a list.
    for (std::int32_t cell = 0; cell < cellCount; ++cell) {
        grid->m_cells[cell].m_entry = static_cast<E>(kEnd);
    }
    return grid;
}

// The indices are not limited to the grid: a point outside gives negative or too large values.
// GetCellIndex and InitializeGridIterator do their own limiting.
template <class E, class C>
void TRegularGrid<E, C>::GetCellIndices(const Vector3& point, std::int32_t& i, std::int32_t& j, std::int32_t& k) const {
    i = GridCell(point.x - m_extent.m_min.x, m_recipCellSize[0]);
    j = GridCell(point.y - m_extent.m_min.y, m_recipCellSize[1]);
    k = GridCell(point.z - m_extent.m_min.z, m_recipCellSize[2]);
}

// Returns 0, the overflow list, unless the minimum corner lies inside the extent and the box is
// strictly smaller than a cell on each axis. With unit cells from 0, a box from 0.5 to 1.25 goes
// into the first cell although it reaches into the second; one from 0.5 to 1.5 goes to the
// overflow list. The line query's one-cell margin depends on this size limit.
template <class E, class C>
std::uint32_t TRegularGrid<E, C>::GetCellIndex(const AABBox& box) const {
    for (int axis = 0; axis < 3; ++axis) {
        const float low = GridAxis(box.m_min, axis);
        if (low < GridAxis(m_extent.m_min, axis) || low >= GridAxis(m_extent.m_max, axis)) {
            return 0;
        }
        // Written as a negation so that a NaN corner also ends up in the overflow list.
        if (!(m_cellSize[axis] > GridAxis(box.m_max, axis) - low)) {
            return 0;
        }
    }
    std::int32_t i = 0;
    std::int32_t j = 0;
    std::int32_t k = 0;
    GetCellIndices(box.m_min, i, j, k);
    // A corner just below the far edge can round onto the cell past it: keep it in the last one.
    i = i < m_xCells ? i : m_xCells - 1;
    j = j < m_yCells ? j : m_yCells - 1;
    k = k < m_zCells ? k : m_zCells - 1;
    return CellNumber(i, j, k);
}

// Puts the entry at the head of the cell's list, so the latest one added is met first. The entry
// must not be in a list already: overwriting m_next would cut off the rest of that list.
template <class E, class C>
void TRegularGrid<E, C>::AddEntryToCell(std::uint32_t entry, std::uint32_t cell) {
    Entry& e = m_entries[entry];
    e.m_group = 0;
    e.m_cell = static_cast<C>(cell);
    e.m_next = m_cells[cell].m_entry;
    m_cells[cell].m_entry = static_cast<E>(entry);
}

template <class E, class C>
void TRegularGrid<E, C>::RemovedEntryFromCell(std::uint32_t entry) {
    Entry& e = m_entries[entry];
    // Holding a pointer to the link, not to the entry, lets the head and the later entries share
    // one case. Removing 4 from 7, 4, 2 writes 2 into the m_next of entry 7.
    E* link = &m_cells[e.m_cell].m_entry;
    // Stops at the list's end, so an entry missing from its list changes nothing.
    while (*link != kEnd) {
        if (*link == entry) {
            *link = e.m_next;
            return;
        }
        link = &m_entries[*link].m_next;
    }
}

template <class E, class C>
void TRegularGrid<E, C>::InitializeGridIterator(GridIterator& it, std::int32_t xMin, std::int32_t xMax,
                                                std::int32_t yMin, std::int32_t yMax, std::int32_t zMin,
                                                std::int32_t zMax) const {
    xMin = xMin > 0 ? xMin : 0;
    yMin = yMin > 0 ? yMin : 0;
    zMin = zMin > 0 ? zMin : 0;
    xMax = xMax < m_xCells - 1 ? xMax : m_xCells - 1;
    yMax = yMax < m_yCells - 1 ? yMax : m_yCells - 1;
    zMax = zMax < m_zCells - 1 ? zMax : m_zCells - 1;
    // A range wholly outside the grid becomes an empty one: z already stands past its maximum, so
    // Step returns false at once. The line walk relies on this for layers that lie off the grid.
    if (xMin > xMax || yMin > yMax || zMin > zMax) {
        it.m_xAxisCounter = {1, 0, 0};
        it.m_yAxisCounter = {1, 0, 1};
        it.m_zAxisCounter = {1, 0, 1};
        return;
    }
    it.m_xAxisCounter = {xMin, xMax, xMin - 1};
    it.m_yAxisCounter = {yMin, yMax, yMin};
    it.m_zAxisCounter = {zMin, zMax, zMin};
}

// The clipper gets the whole segment, while the cell walk gets only the part near the grid.
template <class E, class C>
TRegularGrid<E, C>::LineQuery::LineQuery(const TRegularGrid& grid, const Vector3& p1, const Vector3& p2, float fatness)
    : m_aaLineClipper(p1, p2, Vector3(fatness, fatness, fatness), grid.m_extent), m_regularGrid(&grid) {
    // Cell 0 with no current entry makes the first GetNextEntry call start on the overflow list.
    m_currentCell = 0;
    m_nextEntry = kEnd;
    m_refused = !Finite(p1) || !Finite(p2) || !std::isfinite(fatness);
    // The walk runs over the part of the segment near the grid only: a far end would otherwise step
    // through billions of empty layers.
    Vector3 from = p1;
    Vector3 to = p2;
    if (m_refused || !GridClipToReach(grid, fatness, from, to)) {
        grid.InitializeGridIterator(m_gridIterator, 0, -1, 0, -1, 0, -1);
        // These values make the walk end as soon as the overflow list is used up: the iterator is
        // empty, the equal times select x, and x already stands at its end cell.
        m_td[0] = m_td[1] = m_td[2] = 0.0f;
        m_tx = m_ty = m_tz = FLT_MAX;
        m_curCellX = m_curCellY = m_curCellZ = 0;
        m_endCellX = m_endCellY = m_endCellZ = 0;
        m_sizeCellX = m_sizeCellY = m_sizeCellZ = 0;
        m_leadingEdgeCellX = m_leadingEdgeCellY = m_leadingEdgeCellZ = -1;
        m_cellDisplacementX = m_cellDisplacementY = m_cellDisplacementZ = 0;
        return;  // only the overflow list, or nothing for a segment that is not a number
    }
    Setup(from, to, fatness);
}

// Prepares the first block of cells and the stepping state. The block runs from p1 - (cell +
// fatness) to p1 + fatness. With unit cells from 0, p1.x = 2.5 and fatness 0.25, it covers 1.25 to
// 2.75, cells 1 and 2, so m_sizeCellX is 1. That width stays fixed for the whole walk.
template <class E, class C>
void TRegularGrid<E, C>::LineQuery::Setup(const Vector3& p1, const Vector3& p2, float fatness) {
    const TRegularGrid& grid = *m_regularGrid;
    const Vector3 cell(grid.m_cellSize[0], grid.m_cellSize[1], grid.m_cellSize[2]);
    const Vector3 reach = cell + fatness;
    std::int32_t hiX = 0;
    std::int32_t hiY = 0;
    std::int32_t hiZ = 0;
    grid.GetCellIndices(p1 - reach, m_curCellX, m_curCellY, m_curCellZ);
    grid.GetCellIndices(p1 + fatness, hiX, hiY, hiZ);
    grid.InitializeGridIterator(m_gridIterator, m_curCellX, hiX, m_curCellY, hiY, m_curCellZ, hiZ);
    m_sizeCellX = hiX - m_curCellX;
    m_sizeCellY = hiY - m_curCellY;
    m_sizeCellZ = hiZ - m_curCellZ;
    // The end is measured at the low corner because m_curCell tracks the footprint's low corner.
    grid.GetCellIndices(p2 - reach, m_endCellX, m_endCellY, m_endCellZ);

    const float from[3] = {p1.x, p1.y, p1.z};
    const float to[3] = {p2.x, p2.y, p2.z};
    const float lows[3] = {grid.m_extent.m_min.x, grid.m_extent.m_min.y, grid.m_extent.m_min.z};
    const std::int32_t curs[3] = {m_curCellX, m_curCellY, m_curCellZ};
    const std::int32_t his[3] = {hiX, hiY, hiZ};
    float next[3];
    std::int32_t leading[3];
    std::int8_t displacement[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float c = grid.m_cellSize[axis];
        const float length = std::fabs(to[axis] - from[axis]);
        // An axis the segment does not move along never steps, so its step is never read.
        const float recip = length > 0.0f ? 1.0f / length : FLT_MAX;
        // Times are fractions of the segment, which makes the axes comparable. Going from 2.5 to
        // 5.5 with unit cells, the step is 1/3 and the first crossing, at 3, comes at 0.5 / 3 =
        // 0.167; the next ones are at 0.5 and 0.833.
        m_td[axis] = c * recip;
        const float base = lows[axis] + std::floor((from[axis] - lows[axis]) * grid.m_recipCellSize[axis]) * c;
        if (from[axis] < to[axis]) {
            displacement[axis] = 1;
            // The leading layer is the side facing the movement: the high side when going up, the
            // low side when going down.
            leading[axis] = his[axis];
            next[axis] = ((base + c) - from[axis]) * recip;
        } else if (from[axis] > to[axis]) {
            displacement[axis] = -1;
            leading[axis] = curs[axis];
            next[axis] = (from[axis] - base) * recip;
        } else {
            displacement[axis] = 0;
            leading[axis] = -1;
            next[axis] = FLT_MAX;
        }
    }
    m_tx = next[0];
    m_ty = next[1];
    m_tz = next[2];
    m_leadingEdgeCellX = leading[0];
    m_leadingEdgeCellY = leading[1];
    m_leadingEdgeCellZ = leading[2];
    m_cellDisplacementX = displacement[0];
    m_cellDisplacementY = displacement[1];
    m_cellDisplacementZ = displacement[2];
}

// Gives one entry per call and 1, or 0 at the end. Entries are candidates by cell only; their
// boxes are not tested here.
template <class E, class C>
std::uint32_t TRegularGrid<E, C>::LineQuery::GetNextEntry(std::uint32_t& entry) {
    if (m_refused) {
        return 0;
    }
    const TRegularGrid& grid = *m_regularGrid;
    // Continues from the entry given last, so its m_next must still be valid between calls.
    m_nextEntry = m_nextEntry == kEnd ? grid.m_cells[m_currentCell].m_entry : grid.m_entries[m_nextEntry].m_next;
    while (m_nextEntry == kEnd) {
        std::int32_t i = 0;
        std::int32_t j = 0;
        std::int32_t k = 0;
        if (m_gridIterator.Step(i, j, k)) {
            m_currentCell = grid.CellNumber(i, j, k);
            m_nextEntry = grid.m_cells[m_currentCell].m_entry;
            continue;
        }
        // Move the footprint one layer along the axis whose next boundary is nearest, x before y before z.
        if (m_tx <= m_ty && m_tx <= m_tz) {
            if (!GridStepAxis(m_curCellX, m_endCellX, m_tx, m_td[0], m_leadingEdgeCellX, m_cellDisplacementX)) {
                return 0;
            }
            // Only the new leading layer is scanned, across the full footprint of the other two
            // axes. Since each axis moves in one direction only, that layer has not been visited
            // before, and no cell is given twice.
            grid.InitializeGridIterator(m_gridIterator, m_leadingEdgeCellX, m_leadingEdgeCellX, m_curCellY,
                                        m_curCellY + m_sizeCellY, m_curCellZ, m_curCellZ + m_sizeCellZ);
        } else if (m_ty <= m_tx && m_ty <= m_tz) {
            if (!GridStepAxis(m_curCellY, m_endCellY, m_ty, m_td[1], m_leadingEdgeCellY, m_cellDisplacementY)) {
                return 0;
            }
            grid.InitializeGridIterator(m_gridIterator, m_curCellX, m_curCellX + m_sizeCellX, m_leadingEdgeCellY,
                                        m_leadingEdgeCellY, m_curCellZ, m_curCellZ + m_sizeCellZ);
        } else {
            if (!GridStepAxis(m_curCellZ, m_endCellZ, m_tz, m_td[2], m_leadingEdgeCellZ, m_cellDisplacementZ)) {
                return 0;
            }
            grid.InitializeGridIterator(m_gridIterator, m_curCellX, m_curCellX + m_sizeCellX, m_curCellY,
                                        m_curCellY + m_sizeCellY, m_leadingEdgeCellZ, m_leadingEdgeCellZ);
        }
    }
    entry = m_nextEntry;
    return 1;
}

// The member definitions are in this source file, so another pair of index types needs its own
// line here to link. With 16-bit types, cell numbers and entry indices must fit in 16 bits, and no
// entry may use the value kEnd.
template class TRegularGrid<unsigned short, unsigned short>;

}  // namespace zt::collision
