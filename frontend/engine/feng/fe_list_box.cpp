/*
 * Keeps a grid of cells with column widths and row heights, and scrolls a view across it with
 * optional wrap-around. Resize swaps in arrays of a new size, and the setters then fill the cell,
 * column or row at the current position. ScrollSelection moves that same position and sets a
 * target location, Update advances the view towards it, and CompleteScroll lands on it and frees
 * the axes for the next scroll. The visibility queries and GetCellInfo read the location through
 * shared helpers, which rely on the cumulative starts and the per-axis wrapped flags.
 */
#include "frontend/engine/feng/fe_list_box.h"

#include "frontend/engine/feng/fe_memory.h"

namespace {

FEListBoxCell DefaultCell() {
    FEListBoxCell cell;
    cell.ulColor = 0xFFFFFFFFu;
    return cell;
}

// The text must not be null; the copy includes the terminator. Null means that the allocation
// failed.
char16_t* CopyText(const char16_t* text) {
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    char16_t* copy = FEngMallocArray<char16_t>(length + 1, "FEListBoxCell::String");
    if (copy != nullptr) {
        for (std::size_t i = 0; i <= length; ++i) {
            copy[i] = text[i];
        }
    }
    return copy;
}

// The cells own their strings, so these go before the array that points to them.
void FreeCells(FEListBoxCell* cells, std::uint32_t count) {
    for (std::uint32_t i = 0; cells != nullptr && i < count; ++i) {
        FEngFree(cells[i].psString);
    }
    FEngFree(cells);
}

// Entries that exist in both sizes are kept and the rest start at their defaults. The old array is
// left alone, so a null result costs the caller nothing.
FEListEntryData* ResizeEntries(const FEListEntryData* old, std::uint32_t oldCount, std::uint32_t n) {
    auto* entries = FEngMallocArray<FEListEntryData>(n, "FEListBox::Entries");
    for (std::uint32_t i = 0; entries != nullptr && i < n; ++i) {
        entries[i] = i < oldCount ? old[i] : FEListEntryData{};
    }
    return entries;
}

// Widths (heights) summed from index from up to, not including, to, wrapping past the last entry.
float SumWrapped(const FEListEntryData* entries, std::uint32_t n, std::uint32_t from, std::uint32_t to) {
    float sum = 0.0f;
    // With four entries, from 3 to 1 adds entries 3 and 0. Equal ends give zero, not a full turn.
    for (std::uint32_t i = from % n, steps = 0; i != to % n && steps < n; i = (i + 1) % n, ++steps) {
        sum += entries[i].fValue;
    }
    return sum;
}

// One axis of ScrollSelection; location and target are that axis's coordinates.
void ScrollAxis(const FEListEntryData* entries, std::uint32_t n, std::int32_t step, bool clamped, float view,
                std::uint32_t& current, float& location, float& target, std::uint32_t& flags, std::uint32_t wrapFlag) {
    // Signed 64-bit, so that a negative step from a low index goes below zero instead of wrapping
    // around.
    const std::int64_t k = static_cast<std::int64_t>(current) + step;
    if (clamped) {
        current = static_cast<std::uint32_t>(k < 0 ? 0 : (k >= n ? n - 1 : k));
        target = entries[current].fCummulativeValue;
    } else if (k < 0) {
        // The view first jumps to the equivalent place one turn later, so that it can run
        // backwards across the seam. With five entries of 10, stepping -2 from entry 1 gives j =
        // 4, target 40 and location 40 + 20 = 60, from where it scrolls down to 40.
        const auto j = static_cast<std::uint32_t>(((k % n) + n) % n);
        target = entries[j].fCummulativeValue;
        location = entries[j].fCummulativeValue + SumWrapped(entries, n, j, current);
        current = j;
        flags |= wrapFlag;
    } else if (k >= n) {
        // The target may lie past the total extent, which keeps the movement forward. With five
        // entries of 10, stepping 3 from entry 3 at location 30 adds entries 3, 4 and 0, giving
        // target 60 and current entry 1.
        float sum = 0.0f;
        for (std::int64_t i = current; i < k; ++i) {
            sum += entries[i % n].fValue;
        }
        target = location + sum;
        current = static_cast<std::uint32_t>(k % n);
        flags |= wrapFlag;
    } else {
        current = static_cast<std::uint32_t>(k);
        target = entries[current].fCummulativeValue;
    }
    float rest = 0.0f;
    for (std::uint32_t i = current; i < n; ++i) {
        rest += entries[i].fValue;
    }
    // Too little remains after the current entry to fill the view. Clamped, with five entries of
    // 10, a view of 30 and entry 4 current, the target drops from 40 to 20 while the selection
    // stays on 4. Otherwise the first entries follow the last, which the flag tells the visibility
    // helpers.
    if (rest < view) {
        if (clamped) {
            target -= view - rest;  // the last page stays filled
        } else {
            flags |= wrapFlag;
        }
    }
}

// Finds the entry whose successor is the first to start beyond location, or the last entry if none
// does. With entries of 10, location 25 gives entry 2. A wrapped location before that entry's
// start is reached by walking backwards, at most once around.
std::uint32_t FirstVisible(const FEListEntryData* entries, std::uint32_t n, float location, bool wrapped) {
    if (n == 0) {
        return 0;
    }
    std::uint32_t first = n - 1;
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        if (entries[i + 1].fCummulativeValue > location) {
            first = i;
            break;
        }
    }
    if (wrapped && location < entries[first].fCummulativeValue) {
        float start = entries[first].fCummulativeValue;
        std::uint32_t i = first;
        for (std::uint32_t visited = 0; visited < n; ++visited) {
            i = (i == 0) ? n - 1 : i - 1;
            start -= entries[i].fValue;
            if (start <= location) {
                return i;
            }
        }
        return 0;
    }
    return first;
}

// Returns one past the last visible entry. When wrapped, the result can exceed n and needs a
// modulo: with five entries of 10, location 25 and a view of 30, the result is 6, where index 5
// stands for entry 0. Unwrapped, it stops at 5.
std::uint32_t LastVisible(const FEListEntryData* entries, std::uint32_t n, float location, float view, bool wrapped) {
    if (n == 0) {
        return 0;
    }
    std::uint32_t i = FirstVisible(entries, n, location, wrapped);
    float edge = entries[i].fCummulativeValue + entries[i].fValue - location;
    for (std::uint32_t steps = 0; edge < view; ++steps) {
        if (!wrapped && i + 1 >= n) {
            return n;
        }
        if (wrapped && steps + 1 >= n) {
            break;  // once around at most
        }
        ++i;
        edge += entries[i % n].fValue;
    }
    return i + 1;
}

// The extent of entry index along one axis, relative to the view.
void Extent(const FEListEntryData* entries, std::uint32_t n, std::uint32_t index, float location, bool wrapped,
            float& start, float& end) {
    if (!wrapped) {
        start = entries[index].fCummulativeValue - location;
    } else {
        // Positions are counted onwards from the first visible entry, so entries ahead of it in
        // the array land after the end. With five entries of 10 at location 45, entry 4 starts at
        // -5 and entry 1 at 15.
        std::uint32_t i = FirstVisible(entries, n, location, true);
        start = entries[i].fCummulativeValue - location;
        for (std::uint32_t steps = 0; i % n != index && steps < n; ++i, ++steps) {
            start += entries[i % n].fValue;
        }
    }
    end = start + entries[index].fValue;
}

}  // namespace

FEListBox::FEListBox() {
    Type = FE_List;
}

FEListBox::FEListBox(const FEListBox& other, const bool bReference) : FEObject(other, bReference) {
    // Only the wrap setting is taken over. Copying kAllocated would make Initialize treat this new
    // box as already set up, and the scroll flags belong to a movement the copy does not share.
    mulFlags = other.mulFlags & FEListFlags::kNoWrap;
    if (!Initialize(other.mulNumColumns, other.mulNumRows)) {
        return;
    }
    mstViewDimensions = other.mstViewDimensions;
    mstSelectionSpeed = other.mstSelectionSpeed;
    for (std::uint32_t i = 0; i < mulNumColumns; ++i) {
        mpstColumnData[i] = other.mpstColumnData[i];
    }
    for (std::uint32_t i = 0; i < mulNumRows; ++i) {
        mpstRowData[i] = other.mpstRowData[i];
    }
    for (std::uint32_t i = 0; i < mulNumColumns * mulNumRows; ++i) {
        // Copied field by field because each box frees its own strings; a shared psString would be
        // freed twice. If a text copy fails, that cell is left without a string.
        const FEListBoxCell& from = other.mpstCells[i];
        FEListBoxCell& to = mpstCells[i];
        to.ulColor = from.ulColor;
        to.ulType = from.ulType;
        to.stScale = from.stScale;
        to.stResource = from.stResource;
        to.rect = from.rect;
        to.ulLabelHash = from.ulLabelHash;
        to.psString = from.psString != nullptr ? CopyText(from.psString) : nullptr;
    }
}

FEListBox::~FEListBox() {
    Terminate();
}

FEObject* FEListBox::Clone(const bool bReference) {
    return new ("FEListBox") FEListBox(*this, bReference);
}

// On a box already set up this resizes columns first, then rows, so a false result can leave the
// new column count in place.
bool FEListBox::Initialize(const std::uint32_t columns, const std::uint32_t rows) {
    if ((mulFlags & FEListFlags::kAllocated) != 0) {
        return SetNumColumns(columns) && SetNumRows(rows);
    }
    if (!Resize(columns, rows)) {
        return false;
    }
    mulFlags |= FEListFlags::kAllocated;
    return true;
}

// The counts must stay intact until FreeCells has used them to find the strings. Clearing
// kAllocated lets Initialize set the box up again.
void FEListBox::Terminate() {
    FreeCells(mpstCells, mulNumColumns * mulNumRows);
    FEngFree(mpstColumnData);
    FEngFree(mpstRowData);
    mpstCells = nullptr;
    mpstColumnData = nullptr;
    mpstRowData = nullptr;
    mulNumColumns = 0;
    mulNumRows = 0;
    mulFlags &= ~FEListFlags::kAllocated;
}

bool FEListBox::Resize(const std::uint32_t columns, const std::uint32_t rows) {
    // The 64-bit product cannot wrap below the limit, and the separate checks catch a huge count
    // paired with zero, whose product is 0.
    if (static_cast<std::uint64_t>(columns) * rows > kMaxCells || columns > kMaxCells || rows > kMaxCells) {
        return false;
    }
    FEListEntryData* columnData = columns != 0 ? ResizeEntries(mpstColumnData, mulNumColumns, columns) : nullptr;
    FEListEntryData* rowData = rows != 0 ? ResizeEntries(mpstRowData, mulNumRows, rows) : nullptr;
    const std::uint32_t count = columns * rows;
    FEListBoxCell* cells = count != 0 ? FEngMallocArray<FEListBoxCell>(count, "FEListBox::Cells") : nullptr;
    // Nothing of the old grid has been touched yet, so a failure only drops the new arrays and
    // leaves the box as it was.
    if ((columns != 0 && columnData == nullptr) || (rows != 0 && rowData == nullptr) ||
        (count != 0 && cells == nullptr)) {
        FEngFree(columnData);
        FEngFree(rowData);
        FEngFree(cells);
        return false;
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            FEListBoxCell& cell = cells[c + r * columns];
            // Cells keep their column and row, but their index changes with the row length: going
            // from 2 to 3 columns, cell (1,1) moves from index 3 to 4. Clearing the old pointer
            // leaves FreeCells only the strings of cells that fell outside the new size.
            if (c < mulNumColumns && r < mulNumRows) {
                cell = mpstCells[c + r * mulNumColumns];
                mpstCells[c + r * mulNumColumns].psString = nullptr;  // moved
            } else {
                cell = DefaultCell();
            }
        }
    }
    FreeCells(mpstCells, mulNumColumns * mulNumRows);
    FEngFree(mpstColumnData);
    FEngFree(mpstRowData);
    mpstCells = cells;
    mpstColumnData = columnData;
    mpstRowData = rowData;
    mulNumColumns = columns;
    mulNumRows = rows;
    if (mulCurrentColumn >= columns) {
        mulCurrentColumn = 0;
    }
    if (mulCurrentRow >= rows) {
        mulCurrentRow = 0;
    }
    return true;
}

bool FEListBox::SetNumColumns(const std::uint32_t n) {
    return Resize(n, mulNumRows);
}

bool FEListBox::SetNumRows(const std::uint32_t n) {
    return Resize(mulNumColumns, n);
}

// Acts on the current column, which the cell increments and ScrollSelection also move.
void FEListBox::SetColumnWidth(const float width) {
    if (mulCurrentColumn < mulNumColumns) {
        mpstColumnData[mulCurrentColumn].fValue = width;
        RecalculateCummulative();
    }
}

void FEListBox::SetRowHeight(const float height) {
    if (mulCurrentRow < mulNumRows) {
        mpstRowData[mulCurrentRow].fValue = height;
        RecalculateCummulative();
    }
}

// Each start is the sum of the sizes before it, so widths 10, 20, 30 give 0, 10, 30. It has to
// follow a change to any fValue, since scrolling and visibility read these starts.
void FEListBox::RecalculateCummulative() {
    for (std::uint32_t i = 0; i < mulNumColumns; ++i) {
        mpstColumnData[i].fCummulativeValue =
            i == 0 ? 0.0f : mpstColumnData[i - 1].fCummulativeValue + mpstColumnData[i - 1].fValue;
    }
    for (std::uint32_t i = 0; i < mulNumRows; ++i) {
        mpstRowData[i].fCummulativeValue =
            i == 0 ? 0.0f : mpstRowData[i - 1].fCummulativeValue + mpstRowData[i - 1].fValue;
    }
}

FEListBoxCell* FEListBox::GetCurrentCell() const {
    if (mpstCells == nullptr || mulCurrentColumn >= mulNumColumns || mulCurrentRow >= mulNumRows) {
        return nullptr;
    }
    return &mpstCells[mulCurrentColumn + mulCurrentRow * mulNumColumns];
}

// Text is released only when the type changes away from FECellString, so setting the same type
// again keeps it.
void FEListBox::SetCellType(const std::uint32_t type) {
    if (FEListBoxCell* cell = GetCurrentCell()) {
        if (cell->ulType == FECellString && type != FECellString) {
            FEngFree(cell->psString);
            cell->psString = nullptr;
        }
        cell->ulType = type;
    }
}

// Leaves the cell type unchanged. Null text clears the string and counts as success; after a
// failed copy the cell has no string, as the old one is already gone.
bool FEListBox::SetCellString(const char16_t* text) {
    FEListBoxCell* cell = GetCurrentCell();
    if (cell == nullptr) {
        return false;
    }
    FEngFree(cell->psString);
    cell->psString = text != nullptr ? CopyText(text) : nullptr;
    return text == nullptr || cell->psString != nullptr;
}

// Walks down a column, then on to the top of the next: with 2 columns and 3 rows, (0,2) leads to
// (1,0), and the last cell leads back to (0,0).
void FEListBox::IncrementCellByRow() {
    if (mulNumColumns == 0 || mulNumRows == 0) {
        return;
    }
    if (++mulCurrentRow >= mulNumRows) {
        mulCurrentRow = 0;
        mulCurrentColumn = (mulCurrentColumn + 1) % mulNumColumns;
    }
}

void FEListBox::IncrementCellByColumn() {
    if (mulNumColumns == 0 || mulNumRows == 0) {
        return;
    }
    if (++mulCurrentColumn >= mulNumColumns) {
        mulCurrentColumn = 0;
        mulCurrentRow = (mulCurrentRow + 1) % mulNumRows;
    }
}

void FEListBox::SetAutoWrap(const bool wrap) {
    mulFlags = wrap ? (mulFlags & ~FEListFlags::kNoWrap) : (mulFlags | FEListFlags::kNoWrap);
}

void FEListBox::ScrollSelection(std::int32_t columns, std::int32_t rows) {
    using namespace FEListFlags;
    // An axis in motion refuses new steps until CompleteScroll, but the other may still start, so
    // a call is dropped whole only when both are busy.
    if ((mulFlags & kColumnScroll) != 0 && (mulFlags & kRowScroll) != 0) {
        return;
    }
    // An empty axis is zeroed too, because ScrollAxis divides by the entry count.
    columns = (mulFlags & kColumnScroll) != 0 || mulNumColumns == 0 ? 0 : columns;
    rows = (mulFlags & kRowScroll) != 0 || mulNumRows == 0 ? 0 : rows;
    if (columns == 0 && rows == 0) {
        return;
    }
    const bool clamped = (mulFlags & kNoWrap) != 0;
    if (columns != 0) {
        ScrollAxis(mpstColumnData, mulNumColumns, columns, clamped, mstViewDimensions.h, mulCurrentColumn,
                   mstCurrentLocation.h, mstTargetLocation.h, mulFlags, kColumnsWrapped);
        mulFlags |= kColumnScroll;
    }
    if (rows != 0) {
        ScrollAxis(mpstRowData, mulNumRows, rows, clamped, mstViewDimensions.v, mulCurrentRow, mstCurrentLocation.v,
                   mstTargetLocation.v, mulFlags, kRowsWrapped);
        mulFlags |= kRowScroll;
    }
    mulFlags |= kScrolling;
    // Taken after ScrollAxis, which may have moved the current location as well. Both axes count,
    // so an axis already under way is steered anew together with the one just started.
    mstDirection = {mstTargetLocation.h - mstCurrentLocation.h, mstTargetLocation.v - mstCurrentLocation.v};
    const float length = FEngSqrt(mstDirection.h * mstDirection.h + mstDirection.v * mstDirection.v);
    // Such a short way is finished at once, which also avoids dividing by a length near zero.
    if (length < 0.1f) {
        CompleteScroll();
        return;
    }
    mstDirection = {mstDirection.h / length, mstDirection.v / length};
}

void FEListBox::Update(const float dt) {
    // The alpha swings between 0 and 1, turning at each end: 0.9 with a delta of 2 and dt 0.1
    // reaches 1.1, is held at 1, and the delta becomes -2.
    mfCurrentAlpha += mfAlphaDelta * dt;
    if (mfCurrentAlpha < 0.0f) {
        mfCurrentAlpha = 0.0f;
        mfAlphaDelta = -mfAlphaDelta;
    } else if (mfCurrentAlpha > 1.0f) {
        mfCurrentAlpha = 1.0f;
        mfAlphaDelta = -mfAlphaDelta;
    }
    if ((mulFlags & FEListFlags::kScrolling) == 0) {
        return;
    }
    // The direction has length 1, so a purely horizontal scroll runs at the horizontal speed; the
    // absolute value keeps leftward and upward movement from reversing.
    const float speed = FEngAbs(mstDirection.h * mstSelectionSpeed.h + mstDirection.v * mstSelectionSpeed.v);
    mstCurrentLocation.h += mstDirection.h * speed * dt;
    mstCurrentLocation.v += mstDirection.v * speed * dt;
    // The distance left, measured along the direction. Moving from 38 to 43 with target 40 gives
    // -3, so the view has overshot and snaps to 40.
    const float ahead = (mstDirection.h * mstTargetLocation.h + mstDirection.v * mstTargetLocation.v) -
                        (mstDirection.h * mstCurrentLocation.h + mstDirection.v * mstCurrentLocation.v);
    if (ahead < 0.0f) {
        CompleteScroll();
    }
}

void FEListBox::CompleteScroll() {
    using namespace FEListFlags;
    mstCurrentLocation = mstTargetLocation;
    mulFlags &= ~(kScrolling | kColumnScroll | kRowScroll);
    // At entry 0 the location restarts from zero. After a forward wrap over five entries of 10 it
    // would be 50, which shows the same picture. On other entries the wrapped flag stays, as the
    // view may still cross the seam.
    if (mulCurrentColumn == 0) {
        mulFlags &= ~kColumnsWrapped;
        mstCurrentLocation.h = 0.0f;
    }
    if (mulCurrentRow == 0) {
        mulFlags &= ~kRowsWrapped;
        mstCurrentLocation.v = 0.0f;
    }
}

std::uint32_t FEListBox::GetFirstVisibleColumn() const {
    return FirstVisible(mpstColumnData, mulNumColumns, mstCurrentLocation.h,
                        (mulFlags & FEListFlags::kColumnsWrapped) != 0);
}

std::uint32_t FEListBox::GetLastVisibleColumn() const {
    return LastVisible(mpstColumnData, mulNumColumns, mstCurrentLocation.h, mstViewDimensions.h,
                       (mulFlags & FEListFlags::kColumnsWrapped) != 0);
}

std::uint32_t FEListBox::GetFirstVisibleRow() const {
    return FirstVisible(mpstRowData, mulNumRows, mstCurrentLocation.v, (mulFlags & FEListFlags::kRowsWrapped) != 0);
}

std::uint32_t FEListBox::GetLastVisibleRow() const {
    return LastVisible(mpstRowData, mulNumRows, mstCurrentLocation.v, mstViewDimensions.v,
                       (mulFlags & FEListFlags::kRowsWrapped) != 0);
}

// Indices are reduced modulo the counts, so the running indices of a wrapped visible range can be
// passed directly. cellRect is relative to the view and not clipped. On false, cell is not written
// and clipRect is empty.
bool FEListBox::GetCellInfo(std::uint32_t column, std::uint32_t row, FERect& cellRect, FERect& clipRect,
                            FEListBoxCell& cell, std::uint32_t& justification) const {
    justification = 0;
    clipRect = {};
    if (mulNumColumns == 0 || mulNumRows == 0) {
        return false;
    }
    column %= mulNumColumns;
    row %= mulNumRows;
    Extent(mpstColumnData, mulNumColumns, column, mstCurrentLocation.h, (mulFlags & FEListFlags::kColumnsWrapped) != 0,
           cellRect.left, cellRect.right);
    Extent(mpstRowData, mulNumRows, row, mstCurrentLocation.v, (mulFlags & FEListFlags::kRowsWrapped) != 0,
           cellRect.top, cellRect.bottom);
    justification = mpstColumnData[column].ulJustification | mpstRowData[row].ulJustification;
    if (cellRect.left >= mstViewDimensions.h || cellRect.top >= mstViewDimensions.v || cellRect.right <= 0.0f ||
        cellRect.bottom <= 0.0f) {
        return false;
    }
    // Limits the rectangle to the view: a cell from -5 to 5 is clipped to 0 to 5.
    clipRect = {cellRect.left < 0.0f ? 0.0f : cellRect.left, cellRect.top < 0.0f ? 0.0f : cellRect.top,
                cellRect.right > mstViewDimensions.h ? mstViewDimensions.h : cellRect.right,
                cellRect.bottom > mstViewDimensions.v ? mstViewDimensions.v : cellRect.bottom};
    cell = mpstCells[column + row * mulNumColumns];
    return true;
}
