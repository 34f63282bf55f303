/*
 * Checks the list box twice over: on grids built directly in memory, and as the reader fills it
 * from a package. The first group sets up a grid, starts a scroll with ScrollSelection, steps
 * Update until the scrolling flag drops, and then compares locations, flags and cell rectangles.
 * The second group writes variations of one package text to bytes and loads them through the
 * engine. Within a test the same list carries its selection, location and flags from step to step,
 * so the steps can't be reordered.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_list_box.h"
#include "frontend/engine/tests/fe_engine_fixture.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

class FEListBoxTest : public FEHeapTest {
protected:
    // columns of width 10, rows of height 5, a view of width view.
    static void Grid(FEListBox& list, std::uint32_t columns, std::uint32_t rows, float view, bool wrap) {
        // A failed ASSERT returns from this helper only, not from the calling test, and it needs
        // the helper to return void.
        ASSERT_TRUE(list.Initialize(columns, rows));
        list.SetAutoWrap(wrap);
        for (std::uint32_t i = 0; i < columns; ++i) {
            list.mpstColumnData[i].fValue = 10.0f;
        }
        for (std::uint32_t i = 0; i < rows; ++i) {
            list.mpstRowData[i].fValue = 5.0f;
        }
        // The sizes above are written straight into the arrays, so the start offsets must be
        // recomputed before any scroll or cell lookup. Widths of 10 put the columns at 0, 10, 20
        // and so on.
        list.RecalculateCummulative();
        list.mstViewDimensions = {view, 5.0f};
    }
    static void Settle(FEListBox& list) {
        // The limit of 1000 updates keeps a scroll that never ends from hanging the test; the
        // location checks after the call would then fail instead.
        for (int i = 0; i < 1000 && (list.mulFlags & FEListFlags::kScrolling) != 0; ++i) {
            list.Update(1.0f);
        }
    }
};

TEST(FEListBoxHashes, ScrollMessagesAreTheHashesOfTheirNames) {
    EXPECT_EQ(FEHashUpper("Scroll Left"), FEListMsg::kScrollLeft);
    EXPECT_EQ(FEHashUpper("Scroll Right"), FEListMsg::kScrollRight);
    EXPECT_EQ(FEHashUpper("Scroll Up"), FEListMsg::kScrollUp);
    EXPECT_EQ(FEHashUpper("Scroll Down"), FEListMsg::kScrollDown);
}

TEST_F(FEListBoxTest, WrappingScrollsCrossTheEndBothWays) {
    FEListBox list;
    Grid(list, 5, 1, 20.0f, true);
    list.ScrollSelection(-1, 0);
    EXPECT_EQ(list.mulCurrentColumn, 4u);
    EXPECT_NE(list.mulFlags & FEListFlags::kColumnsWrapped, 0u);
    // Five columns of 10 span 50, so locations 0 and 50 show the same column. Starting from 50
    // makes the scroll 10 units back to column 4 at 40, not 40 units forwards.
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 50.0f);  // scrolls backwards across the wrap
    EXPECT_FLOAT_EQ(list.mstTargetLocation.h, 40.0f);
    list.ScrollSelection(1, 0);  // dropped: the column scroll still runs
    EXPECT_EQ(list.mulCurrentColumn, 4u);
    Settle(list);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 40.0f);
    // Columns 4 and 0 fill the view.
    EXPECT_EQ(list.GetFirstVisibleColumn(), 4u);
    // The result is one past the last column with a part in view, here column 1. The remainder
    // lets the check hold whether or not the index runs on past the column count.
    EXPECT_EQ(list.GetLastVisibleColumn() % 5, 1u);
    FERect cell;
    FERect clip;
    FEListBoxCell copy;
    std::uint32_t just = 0;
    ASSERT_TRUE(list.GetCellInfo(0, 0, cell, clip, copy, just));
    // With the location at 40, column 0 is seen on its second pass, at 50, so its left edge in the
    // view is 50 - 40 = 10.
    EXPECT_FLOAT_EQ(cell.left, 10.0f);

    list.ScrollSelection(1, 0);
    EXPECT_EQ(list.mulCurrentColumn, 0u);
    Settle(list);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 0.0f);  // back at the first column: the wrap is undone
    EXPECT_EQ(list.mulFlags & FEListFlags::kColumnsWrapped, 0u);
}

TEST_F(FEListBoxTest, ClampedScrollsStopAtTheEndsAndKeepTheLastPageFull) {
    FEListBox list;
    Grid(list, 5, 1, 25.0f, false);
    list.ScrollSelection(-1, 0);
    EXPECT_EQ(list.mulCurrentColumn, 0u);
    EXPECT_EQ(list.mulFlags & FEListFlags::kScrolling, 0u);  // nothing to move: done at once

    list.ScrollSelection(4, 0);
    EXPECT_EQ(list.mulCurrentColumn, 4u);
    // Column 4 starts at 40, but the target is held to the total width less the view: 50 - 25 =
    // 25.
    EXPECT_FLOAT_EQ(list.mstTargetLocation.h, 25.0f);  // the last column ends at the view's right edge
    Settle(list);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 25.0f);
    list.ScrollSelection(3, 0);
    EXPECT_EQ(list.mulCurrentColumn, 4u);
}

TEST_F(FEListBoxTest, ScrollingMovesAtTheSelectionSpeedAndThePulseSwingsBetweenZeroAndOne) {
    FEListBox list;
    Grid(list, 5, 1, 10.0f, false);
    list.mstSelectionSpeed = {2.0f, 2.0f};
    list.ScrollSelection(1, 0);
    list.Update(3.0f);
    // Speed 2 over 3 time units moves 6. The next step would reach 12, beyond the target of 10
    // where column 1 starts.
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 6.0f);
    list.Update(3.0f);
    EXPECT_FLOAT_EQ(list.mstCurrentLocation.h, 10.0f);  // passed the target: completed on it
    EXPECT_EQ(list.mulFlags & (FEListFlags::kScrolling | FEListFlags::kColumnScroll), 0u);

    FEListBox pulse;
    pulse.Update(800.0f);
    EXPECT_FLOAT_EQ(pulse.mfCurrentAlpha, 0.0f);
    pulse.Update(360.0f);
    // Going from 0 to 0.5 in 360 units is a rate of 1/720. A further 720 would give 1.5, but the
    // value stops at 1, the excess is dropped, and the delta turns negative for the way down.
    EXPECT_NEAR(pulse.mfCurrentAlpha, 0.5f, 1e-5f);
    pulse.Update(720.0f);
    EXPECT_FLOAT_EQ(pulse.mfCurrentAlpha, 1.0f);
    EXPECT_LT(pulse.mfAlphaDelta, 0.0f);
}

TEST_F(FEListBoxTest, ResizingKeepsCellsInPlaceAndCellsOwnOnlyTheirText) {
    FEListBox list;
    ASSERT_TRUE(list.Initialize(2, 2));
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The steps go along a row and then on to the next. After the fourth the current cell is
        // the first one again, which is why the text set below is found in cell 0.
        list.GetCurrentCell()->ulColor = i;
        list.IncrementCellByColumn();
    }
    list.SetCellType(FECellString);
    ASSERT_TRUE(list.SetCellString(u"ab"));
    ASSERT_TRUE(list.SetNumColumns(3));
    // Cells are stored row by row, so a third column moves the second row's start from index 2 to
    // 3. The new cells, at 2 and 5, hold the colour 0xFFFFFFFF.
    const std::uint32_t colors[] = {0, 1, 0xFFFFFFFF, 2, 3, 0xFFFFFFFF};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list.mpstCells[i].ulColor, colors[i]) << i;
    }
    EXPECT_EQ(std::u16string(list.mpstCells[0].psString), u"ab");

    FEObject* clone = list.Clone(false);
    ASSERT_NE(clone, nullptr);
    // The clone must hold its own copy of the text, or deleting it would free the string that the
    // list still uses.
    EXPECT_NE(static_cast<FEListBox*>(clone)->mpstCells[0].psString, list.mpstCells[0].psString);
    delete clone;

    // A rectangle cell given text keeps its rectangle; leaving the string type frees the text.
    list.mulCurrentColumn = 1;
    list.SetCellType(FECellRect);
    list.GetCurrentCell()->rect = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(list.SetCellString(u"x"));
    EXPECT_FLOAT_EQ(list.GetCurrentCell()->rect.top, 0.5f);
    ASSERT_TRUE(list.SetCellString(nullptr));
    EXPECT_EQ(list.GetCurrentCell()->psString, nullptr);
    list.mulCurrentColumn = 0;
    list.SetCellType(FECellNone);
    EXPECT_EQ(list.GetCurrentCell()->psString, nullptr);
    // By now text has been released in three ways: by deleting the clone, by setting a null string
    // and by changing the cell type. None may leave an allocation behind.
    EXPECT_EQ(heap.LiveWithTag("FEListBoxCell::String"), 0);
}

TEST_F(FEListBoxTest, CellsOutsideTheViewAreHiddenAndStraddlingOnesClipped) {
    FEListBox list;
    Grid(list, 4, 1, 25.0f, false);
    list.mpstColumnData[2].ulJustification = 4;
    FERect cell;
    FERect clip;
    FEListBoxCell copy;
    std::uint32_t just = 0;
    ASSERT_TRUE(list.GetCellInfo(2, 0, cell, clip, copy, just));
    // Column 2 spans 20 to 30 in a view 25 wide. The cell rectangle keeps its full extent, and
    // only the clip rectangle is cut at the view's edge.
    EXPECT_FLOAT_EQ(cell.right, 30.0f);
    EXPECT_FLOAT_EQ(clip.right, 25.0f);
    EXPECT_EQ(just, 4u);
    list.mstViewDimensions.h = 19.0f;
    EXPECT_FALSE(list.GetCellInfo(2, 0, cell, clip, copy, just));  // starts one unit right of the view
    EXPECT_EQ(list.GetFirstVisibleColumn(), 0u);
    // Column 1, from 10 to 20, is the last with a part in a view of 19. The answer is again the
    // column after it.
    EXPECT_EQ(list.GetLastVisibleColumn(), 2u);
}

// A package with one list box of 2 x 2 cells; the cell and grid tags are the ones the cases change.
std::string ListPackage(const std::string& grid = "tag Ld u32 2 u32 2", const std::string& cells = "") {
    // The fixed tags already give two column entries, one row entry and two cells. A case
    // therefore needs three more Cc tags to reach a fifth cell, or two more Lr tags to reach a
    // third row.
    return FEPackageText(
        "Lists",
        "chunk FOb\\xEA {\n chunk ObjD {\n tag Ot u32 4\n tag OP u32 1 u32 0 u32 0 u32 0xFFFF\n " + grid +
            "\n tag Lw u32 1\n tag Lv f32 30 f32 12\n tag Lc f32 20 u32 1\n tag Lc f32 25 "
            "u32 2\n tag Lr f32 6 u32 0\n tag Cc u32 0x80FF0000\n tag CT u32 2\n tag Cr u32 0xFFFFFFFF\n tag Ct "
            "wstr \"Go\"\n tag Cc u32 0x8000FF00\n tag Cr u32 0\n tag Ci f32 0 f32 0 f32 "
            "0.5 f32 1\n" +
            cells + " }\n }\n");
}

class FEListBoxReaderTest : public FEEngineTest {};

TEST_F(FEListBoxReaderTest, ReadsTheGridCellsAndTheirResources) {
    // The second cell's Cr tag holds index 0, so the package needs one resource request, and a
    // name for it, to connect to. The first cell's 0xFFFFFFFF refers to none, and its handle stays
    // 0.
    const std::string withRequest =
        FEReplace(ListPackage(), "chunk RsRq { u32 0 }", "chunk RsRq { u32 1 u32 9 u32 0 u32 1 u32 0 u32 0 u32 0 }");
    const std::vector<std::uint8_t> file =
        FEWrite(FEReplace(withRequest, "chunk RsNm { }", "chunk RsNm { str \"t\" }"));
    FEPackage* p = engine->LoadPackage(file.data(), file.size(), false);
    ASSERT_NE(p, nullptr);
    auto* list = static_cast<FEListBox*>(p->FindObjectByGUID(1));
    ASSERT_EQ(list->Type, FE_List);
    EXPECT_EQ(list->mulNumColumns, 2u);
    EXPECT_EQ(list->mulFlags & FEListFlags::kNoWrap, 0u);
    EXPECT_FLOAT_EQ(list->mpstColumnData[1].fCummulativeValue, 20.0f);
    EXPECT_EQ(list->mpstColumnData[1].ulJustification, 2u);
    EXPECT_EQ(list->mpstCells[0].ulColor, 0x80FF0000u);
    EXPECT_EQ(std::u16string(list->mpstCells[0].psString), u"Go");
    EXPECT_FLOAT_EQ(list->mpstCells[1].rect.right, 0.5f);
    EXPECT_EQ(list->mpstCells[1].stResource.Handle, 0x100u);  // connected to the platform's handle
    EXPECT_EQ(list->mpstCells[0].stResource.Handle, 0u);
    // No cell tag reaches the third cell, so it keeps the default colour.
    EXPECT_EQ(list->mpstCells[2].ulColor, 0xFFFFFFFFu);
    delete p;
}

TEST_F(FEListBoxReaderTest, RefusesCellsColumnsAndRowsOutsideTheGrid) {
    const std::string extraCells = "tag Cc u32 1\n tag Cc u32 2\n tag Cc u32 3\n";
    // Each entry breaks one limit of the grid or its text. The 100000 by 100000 grid asks for
    // 10,000,000,000 cells, a count that would wrap to 1,410,065,408 in 32 bits and so must not be
    // computed there unchecked.
    const std::vector<std::string> bad = {
        ListPackage("tag Ld u32 2 u32 2", extraCells),                                   // a fifth cell
        ListPackage("tag Ld u32 1 u32 2"),                                               // a second column entry
        ListPackage("tag Ld u32 2 u32 2", "tag Lr f32 1 u32 0\n tag Lr f32 1 u32 0\n"),  // a third row
        ListPackage("tag Ld u32 0 u32 0"),                                               // cells of an empty grid
        ListPackage("tag Ld u32 100000 u32 100000"),                                     // a grid too big to hold
        ListPackage("tag Ld u32 2 u32 2", "tag Ct bytes \"4100\"\n"),                    // unterminated text
    };
    for (const std::string& text : bad) {
        const std::vector<std::uint8_t> file = FEWrite(text);
        EXPECT_EQ(engine->LoadPackage(file.data(), file.size(), false), nullptr) << text;
    }
    const std::vector<std::uint8_t> good = FEWrite(ListPackage());
    // Cuts the good file at every length short of the whole, so that the data ends once inside or
    // between each of its parts. Every cut must be refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(engine->LoadPackage(good.data(), n, false), nullptr) << n;
    }
    // Refused loads may fail after the package object exists, so this checks that none of them
    // left one allocated.
    EXPECT_EQ(FEPackage::NumAllocated, 0);
}

}  // namespace
