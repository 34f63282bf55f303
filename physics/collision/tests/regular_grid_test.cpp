// The broad-phase grid: cell numbers, lists, clamped iterators and the walk along a thick segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "physics/collision/regular_grid.h"

namespace regular_grid_test {

using zt::collision::AABBox;
using zt::collision::RegularGrid;
using Vec3 = zt::math::fpu::Vector3Template<float>;

// A 50 x 1 x 50 grid over 100 x 10 x 100: cells 2 x 10 x 2.
class GridFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t kEntries = 16;

    void SetUp() override {
        const AABBox extent(Vec3(0, 0, 0), Vec3(100, 10, 100));
        const zt::ResourceDescriptor descriptor = RegularGrid::GetResourceDescriptor(kEntries, 50, 1, 50, extent);
        ASSERT_EQ(descriptor.Alignment(), 4u);
        memory.assign(descriptor.Size() / 4 + 1, 0xCDCDCDCDu);
        grid = RegularGrid::Initialize(zt::Resource(memory.data()), kEntries, 50, 1, 50, extent);
        ASSERT_NE(grid, nullptr);
    }

    std::vector<std::uint32_t> List(std::uint32_t cell) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t e = grid->m_cells[cell].m_entry; e != RegularGrid::kEnd; e = grid->m_entries[e].m_next) {
            out.push_back(e);
        }
        return out;
    }

    // Every entry a walk returns, in order.
    std::vector<std::uint32_t> Walk(const Vec3& from, const Vec3& to, float fatness) const {
        RegularGrid::LineQuery query(*grid, from, to, fatness);
        std::vector<std::uint32_t> out;
        std::uint32_t entry = 0;
        while (query.GetNextEntry(entry) == 1 && out.size() < 100) {
            out.push_back(entry);
        }
        return out;
    }

    void Place(std::uint32_t entry, const AABBox& box) {
        grid->m_bboxes[entry] = box;
        grid->AddEntryToCell(entry, grid->GetCellIndex(box));
    }

    std::vector<std::uint32_t> memory;
    RegularGrid* grid = nullptr;
};

TEST_F(GridFixture, LaysOutEmptyCellsBehindTheHeader) {
    EXPECT_EQ(grid->m_cellSize[0], 2.0f);
    EXPECT_EQ(grid->m_cellSize[1], 10.0f);
    EXPECT_EQ(grid->m_recipCellSize[2], 0.5f);
    const auto* base = reinterpret_cast<const unsigned char*>(grid);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(grid->m_bboxes), base + ((sizeof(RegularGrid) + 3) & ~3u));
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(grid->m_entries),
              reinterpret_cast<const unsigned char*>(grid->m_bboxes + kEntries));
    for (std::uint32_t cell = 0; cell <= 2500; ++cell) {
        ASSERT_EQ(grid->m_cells[cell].m_entry, RegularGrid::kEnd) << cell;
    }
    EXPECT_EQ(RegularGrid::Initialize(zt::Resource(), kEntries, 50, 1, 50, grid->m_extent), nullptr);
}

TEST_F(GridFixture, BoxesGoToTheCellOfTheirMinimumCornerOrToCellZero) {
    const struct {
        const char* name;
        AABBox box;
        std::uint32_t cell;
    } cases[] = {
        {"first cell", AABBox(Vec3(0, 0, 0), Vec3(1, 1, 1)), 1},
        {"cell (3, 0, 7)", AABBox(Vec3(6.5f, 2, 14.5f), Vec3(7.5f, 3, 15.5f)), 1 + 3 + 50 * 7},
        {"last cell", AABBox(Vec3(99, 9, 99), Vec3(100.5f, 9.5f, 100.5f)), 2500},
        {"corner on the far edge", AABBox(Vec3(100, 1, 5), Vec3(100.5f, 2, 6)), 0},
        {"corner below the grid", AABBox(Vec3(-0.1f, 1, 5), Vec3(0.5f, 2, 6)), 0},
        {"one cell wide", AABBox(Vec3(4, 1, 4), Vec3(6, 2, 5)), 0},
        {"just under a cell wide", AABBox(Vec3(4, 1, 4), Vec3(5.99f, 2, 5)), 1 + 2 + 50 * 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid->GetCellIndex(c.box), c.cell) << c.name;
    }
}

TEST_F(GridFixture, ListsAreFirstInLineAndUnlinkAnywhere) {
    grid->AddEntryToCell(4, 9);
    grid->m_entries[7].m_group = 5;
    grid->AddEntryToCell(7, 9);
    grid->AddEntryToCell(2, 9);
    EXPECT_EQ(List(9), (std::vector<std::uint32_t>{2, 7, 4}));
    EXPECT_EQ(grid->m_entries[7].m_group, 0);
    EXPECT_EQ(grid->m_entries[7].GetCellIndex(), 9u);

    grid->RemovedEntryFromCell(7);
    EXPECT_EQ(List(9), (std::vector<std::uint32_t>{2, 4}));
    grid->RemovedEntryFromCell(2);
    EXPECT_EQ(List(9), (std::vector<std::uint32_t>{4}));
    grid->m_entries[3].m_cell = 9;  // claims a list it is not in
    grid->m_entries[3].m_next = RegularGrid::kEnd;
    grid->RemovedEntryFromCell(3);
    EXPECT_EQ(List(9), (std::vector<std::uint32_t>{4}));
    grid->RemovedEntryFromCell(4);
    EXPECT_TRUE(List(9).empty());
}

TEST_F(GridFixture, IteratorsAreClampedToTheGrid) {
    const auto cells = [&](std::int32_t xMin, std::int32_t xMax, std::int32_t zMin, std::int32_t zMax) {
        RegularGrid::GridIterator it{};
        grid->InitializeGridIterator(it, xMin, xMax, -1, 3, zMin, zMax);
        std::vector<std::uint32_t> out;
        std::int32_t i = 0;
        std::int32_t j = 0;
        std::int32_t k = 0;
        while (it.Step(i, j, k)) {
            out.push_back(grid->CellNumber(i, j, k));
        }
        EXPECT_FALSE(it.Step(i, j, k));  // stays finished
        return out;
    };
    EXPECT_EQ(cells(-3, 2, 0, 0), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(cells(48, 70, 48, 60),
              (std::vector<std::uint32_t>{1 + 48 + 2400, 1 + 49 + 2400, 1 + 48 + 2450, 1 + 49 + 2450}));
    EXPECT_TRUE(cells(60, 70, 0, 0).empty());
    EXPECT_TRUE(cells(0, 2, -5, -1).empty());
}

TEST_F(GridFixture, LineWalkReturnsCellZeroFirstThenTheSweptCells) {
    Place(1, AABBox(Vec3(20.5f, 1, 50.5f), Vec3(21, 2, 51)));  // on the path
    Place(2, AABBox(Vec3(-5, 0, 0), Vec3(200, 10, 200)));      // overflow
    Place(3, AABBox(Vec3(20.5f, 1, 80.5f), Vec3(21, 2, 81)));  // on the path, farther
    Place(4, AABBox(Vec3(30.5f, 1, 50.5f), Vec3(31, 2, 51)));  // beside it
    Place(5, AABBox(Vec3(20.5f, 1, 95.5f), Vec3(21, 2, 96)));  // past the segment's end
    Place(6, AABBox(Vec3(24.5f, 1, 47.5f), Vec3(25, 2, 48)));  // on the diagonal below

    // Along z only: the walk stays in the footprint's columns and ends at the segment's end.
    const std::vector<std::uint32_t> along = Walk(Vec3(21, 5, 40), Vec3(21, 5, 90), 0.5f);
    ASSERT_FALSE(along.empty());
    EXPECT_EQ(along.front(), 2u);
    EXPECT_EQ(std::count(along.begin(), along.end(), 1u), 1);
    EXPECT_EQ(std::count(along.begin(), along.end(), 3u), 1);
    EXPECT_EQ(std::count(along.begin(), along.end(), 4u), 0);
    EXPECT_EQ(std::count(along.begin(), along.end(), 5u), 0);
    EXPECT_LT(std::find(along.begin(), along.end(), 1u), std::find(along.begin(), along.end(), 3u));

    // Backwards and diagonally across x and z: the entries at the start and midway, not the one beside.
    const std::vector<std::uint32_t> back = Walk(Vec3(31, 5, 51), Vec3(19, 5, 45), 0.0f);
    EXPECT_EQ(back.front(), 2u);
    EXPECT_EQ(std::count(back.begin(), back.end(), 4u), 1);
    EXPECT_EQ(std::count(back.begin(), back.end(), 6u), 1);
    EXPECT_EQ(std::count(back.begin(), back.end(), 1u), 0);
    EXPECT_EQ(std::count(back.begin(), back.end(), 3u), 0);

    // A point: its own neighbourhood and nothing more.
    const std::vector<std::uint32_t> point = Walk(Vec3(21, 5, 51), Vec3(21, 5, 51), 0.0f);
    EXPECT_EQ(point, (std::vector<std::uint32_t>{2, 1}));
}

// A segment with a far end walks only the layers near the grid, so it ends as fast as a short one; one with
// an end that is not a finite number returns nothing, not even the overflow list.
TEST_F(GridFixture, FarEndsWalkOnlyNearTheGridAndNonFiniteOnesNothing) {
    Place(1, AABBox(Vec3(20.5f, 1, 50.5f), Vec3(21, 2, 51)));  // on the line z = 51
    Place(2, AABBox(Vec3(-5, 0, 0), Vec3(200, 10, 200)));      // overflow
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::uint32_t> both = {2, 1};
    const std::vector<std::uint32_t> overflow = {2};
    const std::vector<std::uint32_t> none;
    const struct {
        const char* what;
        Vec3 from, to;
        float fatness;
        const std::vector<std::uint32_t>& expected;
    } cases[] = {
        {"out to x = 1e11", Vec3(21, 5, 51), Vec3(1e11f, 5, 51), 0.0f, both},
        {"in from x = -1e11", Vec3(-1e11f, 5, 51), Vec3(21, 5, 51), 0.0f, both},
        {"from x = -1e11 to x = 1e11", Vec3(-1e11f, 5, 51), Vec3(1e11f, 5, 51), 0.5f, both},
        {"diagonally from far below", Vec3(-1e11f, -1e11f, -1e11f), Vec3(21, 1.5f, 51), 0.0f, both},
        {"past the grid, far off", Vec3(21, 5, 1e6f), Vec3(-3e9f, 5, 1e6f), 0.0f, overflow},
        {"to infinity", Vec3(21, 5, 51), Vec3(inf, 5, 51), 0.0f, none},
        {"from minus infinity", Vec3(21, -inf, 51), Vec3(21, 5, 51), 0.0f, none},
        {"through a NaN", Vec3(21, 5, nan), Vec3(21, 5, 51), 0.0f, none},
        {"with an infinite fatness", Vec3(21, 5, 51), Vec3(22, 5, 51), inf, none},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> found = Walk(c.from, c.to, c.fatness);
        std::sort(found.begin() + (found.empty() ? 0 : 1), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        EXPECT_EQ(found, c.expected) << c.what;
    }
    // Indices of far points stay far outside the grid on their side; a NaN counts as below it.
    std::int32_t i = 0;
    std::int32_t j = 0;
    std::int32_t k = 0;
    grid->GetCellIndices(Vec3(1e30f, -1e30f, nan), i, j, k);
    EXPECT_GT(i, 1 << 20);
    EXPECT_LT(j, -(1 << 20));
    EXPECT_LT(k, -(1 << 20));
}

// On a grid of three cells a side over 100, a corner just below the far edge computes index 3; it stays in
// the last cell rather than numbering a cell past the array.
TEST(GridRounding, ACornerJustBelowTheFarEdgeStaysInTheLastCell) {
    const AABBox extent(Vec3(0, 0, 0), Vec3(100, 100, 100));
    std::vector<std::uint32_t> memory(RegularGrid::GetResourceDescriptor(2, 3, 3, 3, extent).Size() / 4 + 1);
    RegularGrid* grid = RegularGrid::Initialize(zt::Resource(memory.data()), 2, 3, 3, 3, extent);
    const float below = 99.9999924f;
    std::int32_t i = 0;
    std::int32_t j = 0;
    std::int32_t k = 0;
    grid->GetCellIndices(Vec3(below, below, below), i, j, k);
    ASSERT_EQ(i, 3);  // the unclamped index the rounding gives
    EXPECT_EQ(grid->GetCellIndex(AABBox(Vec3(below, below, below), Vec3(100, 100, 100))), 27u);
    EXPECT_EQ(grid->GetCellIndex(AABBox(Vec3(below, 0, 0), Vec3(100, 1, 1))), 3u);
}

}  // namespace regular_grid_test
