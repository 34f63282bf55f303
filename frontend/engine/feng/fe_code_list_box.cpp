/*
 * Shows a window of visible cells onto a larger virtual table and asks for cell contents as the
 * window moves. Initialize builds the cells and AllocateStrings the pool their texts come from;
 * both are needed before a cell can hold text. The setters and ScrollSelection update a window
 * start and a target per axis, then FillCell has the callback or the renderer supply the data.
 * Table positions wrap around, and GetRealColumn and GetRealRow turn them into places in the cell
 * array, where the first place belongs to the window start.
 */
#include "frontend/engine/feng/fe_code_list_box.h"

#include <algorithm>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/interfaces/fe_game_interface.h"

namespace {

// The non-negative remainder; 0 for an empty axis.
std::uint32_t Wrap(const std::int64_t value, const std::uint32_t total) {
    // C++ keeps the sign of the dividend in a remainder, so the total is added once: -1 over 5
    // gives -1, then 4.
    if (total == 0) {
        return 0;
    }
    const std::int64_t t = total;
    return static_cast<std::uint32_t>(((value % t) + t) % t);
}

FEListBoxCell DefaultCell() {
    FEListBoxCell cell;
    cell.ulColor = 0xFFFFFFFFu;
    return cell;
}

// The size includes the terminator: with 4, "HELLO" becomes "HEL". A null source gives an empty
// text, and a size of 0 writes nothing.
void CopyText(char16_t* to, const char16_t* from, const std::uint32_t size) {
    std::uint32_t i = 0;
    for (; from != nullptr && i + 1 < size && from[i] != 0; ++i) {
        to[i] = from[i];
    }
    if (size != 0) {
        to[i] = 0;
    }
}

}  // namespace

FECodeListBox::FECodeListBox() {
    Type = FE_CodeList;
}

FECodeListBox::FECodeListBox(const FECodeListBox& other, const bool bReference)
    : FEObject(other, bReference),
      mpobRenderer(other.mpobRenderer),
      mulNumTotalColumns(other.mulNumTotalColumns),
      mulNumTotalRows(other.mulNumTotalRows),
      mstViewDimensions(other.mstViewDimensions),
      mpSelectionCallback(other.mpSelectionCallback),
      mpSetCellCallback(other.mpSetCellCallback),
      mpvCallbackData(other.mpvCallbackData) {
    CopyProperties(other);
}

// Cells only borrow their texts from the pool, so freeing the pool as a whole releases them all.
FECodeListBox::~FECodeListBox() {
    FEngFree(mpstCells);
    FreePool();
}

// CopyProperties gives the copy its own cells and pool, so its cells never point at the other
// list's texts.
FEObject* FECodeListBox::Clone(const bool bReference) {
    return new ("FECodeListBox") FECodeListBox(*this, bReference);
}

void FECodeListBox::CopyProperties(const FECodeListBox& other) {
    // Only these three flags are taken over; Initialize sets kAllocated itself.
    mulFlags |=
        other.mulFlags & (FECodeListFlags::kBounded | FECodeListFlags::kWindowMoves | FECodeListFlags::kCentred);
    mstViewDimensions = other.mstViewDimensions;
    mulNumTotalColumns = other.mulNumTotalColumns;
    mulNumTotalRows = other.mulNumTotalRows;
    // The grid has to exist before the pool, and the pool before the loop below asks it for
    // buffers. If either step fails, no cell is copied.
    if (!Initialize(other.mulNumVisibleColumns, other.mulNumVisibleRows) ||
        !AllocateStrings(other.mulNumStrings, other.mulStringSize)) {
        return;
    }
    for (std::uint32_t i = 0; i < VisibleCells() && other.mpstCells != nullptr; ++i) {
        const FEListBoxCell& from = other.mpstCells[i];
        FEListBoxCell& to = mpstCells[i];
        to.ulColor = from.ulColor;
        to.ulType = from.ulType;
        to.stScale = from.stScale;
        to.stResource = from.stResource;
        to.ulJustification = from.ulJustification;
        if (from.ulType == FECellString && from.psString != nullptr) {
            // The text goes into a buffer of this list's pool; copying the pointer would leave two
            // lists sharing one buffer. If the pool has run out, the cell stays without text.
            to.psString = AllocateString();
            if (to.psString != nullptr) {
                CopyText(to.psString, from.psString, mulStringSize);
            }
        }
        if (from.ulType == FECellRect) {
            to.rect = from.rect;
        }
    }
}

// Resizes the grid and keeps what still fits. The new array is allocated before the old one is
// touched, so a false return leaves the list as it was.
bool FECodeListBox::Initialize(const std::uint32_t columns, const std::uint32_t rows) {
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    const std::uint64_t cells = static_cast<std::uint64_t>(columns) * rows;
    if (cells > kMaxCells) {
        return false;
    }
    auto* fresh = cells != 0 ? FEngMallocArray<FEListBoxCell>(cells, "FECodeListBox::Cells") : nullptr;
    if (cells != 0 && fresh == nullptr) {
        return false;
    }
    for (std::uint64_t i = 0; i < cells; ++i) {
        new (&fresh[i]) FEListBoxCell(DefaultCell());
    }
    if (mpstCells != nullptr) {
        // Each kept row keeps the cells that still fit; the rest give their buffers back.
        for (std::uint32_t r = 0; r < mulNumVisibleRows; ++r) {
            for (std::uint32_t c = 0; c < mulNumVisibleColumns; ++c) {
                FEListBoxCell& old = mpstCells[r * mulNumVisibleColumns + c];
                if (r < rows && c < columns) {
                    // The index changes with the row length: going from 3 to 4 columns, row 1,
                    // column 2 moves from 5 to 6. The cell takes its text buffer along.
                    fresh[r * columns + c] = old;
                } else if (old.psString != nullptr) {
                    DeallocateString(old.psString);
                }
            }
        }
        FEngFree(mpstCells);
    }
    mpstCells = fresh;
    mulNumVisibleColumns = columns;
    mulNumVisibleRows = rows;
    // The totals fall back to the visible size, so a larger table has to be declared after this
    // call. The visible counts are set first because a centred window start is worked out from
    // them.
    SetTotalNumColumns(columns);
    SetTotalNumRows(rows);
    mulFlags |= FECodeListFlags::kAllocated;
    return true;
}

// Cells that still point into the pool are left dangling, so a caller that goes on using them must
// reset them, as AllocateStrings does.
void FECodeListBox::FreePool() {
    FEngFree(mpsStrings);
    FEngFree(mppsStringData);
    mpsStrings = nullptr;
    mppsStringData = nullptr;
    mulNumStrings = 0;
    mulStringSize = 0;
    mulCurrentString = 0;
}

// Accepts only the start of a pool buffer: with a size of 16, offset 32 is the third buffer and 33
// is refused. If the size is 0 the range test fails first, so the modulo never divides by zero.
bool FECodeListBox::OwnsBuffer(const char16_t* buffer) const {
    if (buffer == nullptr || mpsStrings == nullptr) {
        return false;
    }
    const std::uint64_t at = static_cast<std::uint64_t>(buffer - mpsStrings);
    return buffer >= mpsStrings && at < static_cast<std::uint64_t>(mulNumStrings) * mulStringSize &&
           at % mulStringSize == 0;
}

// Replaces the pool with count buffers of size characters each, terminator included, and moves the
// cells' texts across. Failing on the limit or on the saved copy changes nothing; failing later
// leaves the list with no pool and its cells without text.
bool FECodeListBox::AllocateStrings(const std::uint32_t count, const std::uint32_t size) {
    const std::uint64_t chars = static_cast<std::uint64_t>(count) * size;
    if (chars > kMaxPoolChars) {
        return false;
    }
    // The texts of the string cells, kept while the pool is replaced.
    const std::uint32_t cells = VisibleCells();
    char16_t* saved = nullptr;
    if (cells != 0 && mulStringSize != 0) {
        saved = FEngMallocArray<char16_t>(static_cast<std::size_t>(cells) * mulStringSize, "FECodeListBox::Saved");
        if (saved == nullptr) {
            return false;
        }
        for (std::uint32_t i = 0; i < cells; ++i) {
            CopyText(saved + static_cast<std::size_t>(i) * mulStringSize, mpstCells[i].psString, mulStringSize);
        }
    }
    // FreePool clears mulStringSize, yet the old size is still needed to find each text in the
    // saved block.
    const std::uint32_t oldSize = mulStringSize;
    FreePool();
    if (chars != 0) {
        mpsStrings = FEngMallocArray<char16_t>(chars, "FECodeListBox::Strings");
        mppsStringData = FEngMallocArray<char16_t*>(count, "FECodeListBox::StringStack");
        if (mpsStrings == nullptr || mppsStringData == nullptr) {
            FreePool();
        } else {
            std::fill(mpsStrings, mpsStrings + chars, u'\0');
            mulNumStrings = count;
            mulStringSize = size;
            for (std::uint32_t i = 0; i < count; ++i) {
                // With a size of 32 the stack holds the pool offsets 0, 32, 64 and so on, all of
                // them free.
                mppsStringData[i] = mpsStrings + static_cast<std::size_t>(i) * size;
            }
        }
    }
    for (std::uint32_t i = 0; i < cells; ++i) {
        FEListBoxCell& cell = mpstCells[i];
        const bool had = cell.psString != nullptr;
        cell.psString = nullptr;
        // Buffers go out in cell order, so when the new pool is smaller the later cells end up
        // with null. A shorter buffer cuts the text: from 32 to 8 characters, 7 are kept.
        if (had && (cell.psString = AllocateString()) != nullptr && saved != nullptr) {
            CopyText(cell.psString, saved + static_cast<std::size_t>(i) * oldSize, mulStringSize);
        }
    }
    FEngFree(saved);
    // An empty pool that was asked for counts as success.
    return chars == 0 || mpsStrings != nullptr;
}

// mppsStringData is a stack: entries from mulCurrentString on are free, those below it have been
// handed out. An exhausted pool gives null, which callers must expect.
char16_t* FECodeListBox::AllocateString() {
    if (mulCurrentString >= mulNumStrings || mppsStringData == nullptr) {
        return nullptr;
    }
    char16_t* buffer = mppsStringData[mulCurrentString++];
    buffer[0] = 0;
    return buffer;
}

void FECodeListBox::DeallocateString(char16_t* buffer) {
    // Only the pool's own buffers go back, and never more than were handed out.
    if (mulCurrentString == 0 || !OwnsBuffer(buffer)) {
        return;
    }
    // The returned buffer is the next one handed out. The caller must drop its pointer, since
    // giving the same buffer back twice could put it on the stack twice and let two cells share
    // it.
    mppsStringData[--mulCurrentString] = buffer;
}

// Works out the first visible position for a target, which is first limited to the last position.
// Normally the window starts at the target. A centred one starts half a window earlier, wrapping:
// with 10 in total, 5 visible and target 1, it starts at 1 - 2 = -1, which is 9.
std::uint32_t FECodeListBox::CalculateCurrentFromTarget(std::uint32_t target, const std::uint32_t total,
                                                        const std::uint32_t visible) const {
    if (target >= total) {
        target = total != 0 ? total - 1 : 0;
    }
    if ((mulFlags & FECodeListFlags::kCentred) != 0) {
        return Wrap(static_cast<std::int64_t>(target) - visible / 2, total);
    }
    return target;
}

// Moves the window start but does not refill, so cells keep their old contents until a call such
// as SetCurrent.
void FECodeListBox::SetTotalNumColumns(const std::uint32_t n) {
    mulNumTotalColumns = n;
    mulCurrentVirtualColumn = CalculateCurrentFromTarget(mulTargetColumn, n, mulNumVisibleColumns);
}

void FECodeListBox::SetTotalNumRows(const std::uint32_t n) {
    mulNumTotalRows = n;
    mulCurrentVirtualRow = CalculateCurrentFromTarget(mulTargetRow, n, mulNumVisibleRows);
}

// Setting both axes here fills the cells once, where SetCurrentColumn followed by SetCurrentRow
// fills them twice.
void FECodeListBox::SetCurrent(const std::uint32_t column, const std::uint32_t row) {
    mulTargetColumn = column;
    mulTargetRow = row;
    mulCurrentVirtualColumn = CalculateCurrentFromTarget(column, mulNumTotalColumns, mulNumVisibleColumns);
    mulCurrentVirtualRow = CalculateCurrentFromTarget(row, mulNumTotalRows, mulNumVisibleRows);
    FillAllCells();
}

void FECodeListBox::SetCurrentColumn(const std::uint32_t column) {
    mulTargetColumn = column;
    mulCurrentVirtualColumn = CalculateCurrentFromTarget(column, mulNumTotalColumns, mulNumVisibleColumns);
    FillAllCells();
}

void FECodeListBox::SetCurrentRow(const std::uint32_t row) {
    mulTargetRow = row;
    mulCurrentVirtualRow = CalculateCurrentFromTarget(row, mulNumTotalRows, mulNumVisibleRows);
    FillAllCells();
}

void FECodeListBox::Reset() {
    const bool centred = (mulFlags & FECodeListFlags::kCentred) != 0;
    // In a centred list the middle target puts the window start at 0: with 5 visible the target is
    // 2, and 2 - 2 = 0.
    SetCurrent(centred ? mulNumVisibleColumns / 2 : 0, centred ? mulNumVisibleRows / 2 : 0);
}

bool FECodeListBox::IsCurrent(const std::uint32_t column, const std::uint32_t row) const {
    return Wrap(column, mulNumTotalColumns) == mulTargetColumn && Wrap(row, mulNumTotalRows) == mulTargetRow;
}

// Measures how far the column lies after the window start, going round the end. With 10 in total,
// 4 visible and a start of 8, column 1 gives 1 - 8 + 10 = 3. A column outside the window still
// maps to some place, so the result does not tell whether it is visible. An empty axis gives -1.
std::int32_t FECodeListBox::GetRealColumn(const std::int64_t column) const {
    if (mulNumTotalColumns == 0 || mulNumVisibleColumns == 0) {
        return -1;
    }
    std::int64_t r = static_cast<std::int64_t>(Wrap(column, mulNumTotalColumns)) - mulCurrentVirtualColumn;
    if (r < 0) {
        r += mulNumTotalColumns;
    }
    return static_cast<std::int32_t>(r % mulNumVisibleColumns);
}

std::int32_t FECodeListBox::GetRealRow(const std::int64_t row) const {
    if (mulNumTotalRows == 0 || mulNumVisibleRows == 0) {
        return -1;
    }
    std::int64_t r = static_cast<std::int64_t>(Wrap(row, mulNumTotalRows)) - mulCurrentVirtualRow;
    if (r < 0) {
        r += mulNumTotalRows;
    }
    return static_cast<std::int32_t>(r % mulNumVisibleRows);
}

// Records the direction of a move in mulFlags and returns the wrapped position: 0 moved by -1 in a
// total of 6 gives 5. A move of 0 leaves both the flags and the value alone.
std::uint32_t FECodeListBox::GetNewVirtual(const std::int64_t move, const std::int64_t value, const std::int64_t total,
                                           const std::uint32_t directionFlags, const std::uint32_t setFlags) {
    if (move == 0) {
        return static_cast<std::uint32_t>(value);
    }
    if (move > 0) {
        mulFlags |= directionFlags;
    } else {
        mulFlags &= ~directionFlags;
    }
    mulFlags |= setFlags;
    return total > 0 ? Wrap(value + move, static_cast<std::uint32_t>(total)) : 0;
}

void FECodeListBox::Notify(const char* name) {
    if (mpobRenderer != nullptr) {
        mpobRenderer->NotificationMessage(FEHashUpper(name), this, 255, nullptr);
    }
}

// Decides whether a move may go ahead and notifies the renderer when an end stops it. A moving
// window that already shows the whole table is at both ends, so both messages go out.
bool FECodeListBox::CheckMovement(const std::int32_t move, const std::uint32_t current, const std::uint32_t target,
                                  const std::uint32_t total, const std::uint32_t visible) {
    const bool windowMoves = (mulFlags & FECodeListFlags::kWindowMoves) != 0;
    if (windowMoves && visible >= total) {
        Notify(FECodeListMsg::kAtMin);
        Notify(FECodeListMsg::kAtMax);
        return false;
    }
    if ((mulFlags & FECodeListFlags::kBounded) == 0) {
        // Unbounded lists may always move; MakeMove wraps the position.
        return true;
    }
    const std::int64_t from = windowMoves ? current : target;
    const std::int64_t limit = windowMoves ? static_cast<std::int64_t>(total) - visible : total;
    // Signed 64-bit values let a move below 0 show up as negative. When the target moves in a
    // table of 10, going from 0 to -1 reports kAtMin and going from 9 to 10 reports kAtMax.
    const std::int64_t to = from + move;
    if (to < 0) {
        Notify(FECodeListMsg::kAtMin);
        return false;
    }
    if (to < limit) {
        return true;
    }
    Notify(FECodeListMsg::kAtMax);
    return false;
}

// Updates the positions and returns true when the window moved, so that the cells must shift, or
// false when only the target moved inside it.
bool FECodeListBox::MakeMove(const std::int32_t move, std::uint32_t& current, std::uint32_t& target,
                             const std::uint32_t total, const std::uint32_t visible) const {
    if (total == 0) {
        return true;
    }
    if ((mulFlags & FECodeListFlags::kCentred) != 0) {
        // The window and target step together, which keeps the target in the middle.
        current = Wrap(static_cast<std::int64_t>(current) + move, total);
        target = Wrap(static_cast<std::int64_t>(target) + move, total);
        return true;
    }
    if ((mulFlags & FECodeListFlags::kWindowMoves) != 0 && (mulFlags & FECodeListFlags::kBounded) != 0) {
        current = Wrap(static_cast<std::int64_t>(current) + move, total);
        target = current;
        return true;
    }
    const std::uint32_t oldTarget = target;
    target = Wrap(static_cast<std::int64_t>(target) + move, total);
    if (move < 0) {
        // Moving back, the window stays put unless the target was on its first position; then it
        // follows the target.
        if (oldTarget != current) {
            return false;
        }
        current = target;
        return true;
    }
    // With 10 in total, 4 visible and a start of 0, a target going from 2 to 3 is at distance 3
    // and stays inside. From 3 to 4 the distance is 4, so the window start moves on to 1.
    if (oldTarget == current || Wrap(static_cast<std::int64_t>(target) - current, total) < visible) {
        return false;
    }
    current = Wrap(static_cast<std::int64_t>(current) + move, total);
    return true;
}

// Moves one axis and refreshes just the line that comes into view. current and target refer to the
// list's own fields and are already updated when the cells shift. The shift is one place whatever
// the size of move, so only steps of -1 and 1 keep the cells in line with the window.
bool FECodeListBox::ScrollAxis(const std::int32_t move, std::uint32_t& current, std::uint32_t& target,
                               const std::uint32_t total, const std::uint32_t visible, const bool columns) {
    if (move == 0 || !CheckMovement(move, current, target, total, visible) ||
        !MakeMove(move, current, target, total, visible)) {
        return false;
    }
    if (total == 0 || visible == 0 || mpstCells == nullptr) {
        return true;
    }
    // Each line across the axis shifts one place; the cell leaving at one end enters at the other.
    const std::uint32_t lines = columns ? mulNumVisibleRows : mulNumVisibleColumns;
    const std::uint32_t otherTotal = columns ? mulNumTotalRows : mulNumTotalColumns;
    const std::uint32_t otherCurrent = columns ? mulCurrentVirtualRow : mulCurrentVirtualColumn;
    // Moving forward, the new position is the last one in the window: start 1 with 4 visible
    // brings in 4. Moving back, it is the new start.
    const std::uint32_t virtualEntering =
        move > 0 ? Wrap(static_cast<std::int64_t>(current) + visible - 1, total) : current;
    for (std::uint32_t line = 0; line < lines; ++line) {
        // Picks the i-th cell along the scrolling axis: within a row when columns scroll, within a
        // column when rows do.
        const auto at = [&](const std::uint32_t i) -> FEListBoxCell& {
            return columns ? mpstCells[line * mulNumVisibleColumns + i] : mpstCells[i * mulNumVisibleColumns + line];
        };
        if (move > 0) {
            const FEListBoxCell first = at(0);
            for (std::uint32_t i = 0; i + 1 < visible; ++i) {
                at(i) = at(i + 1);
            }
            // The cell that left carries its text buffer to the freed place; otherwise one buffer
            // would be lost and another shared by two neighbours.
            at(visible - 1) = first;
        } else {
            const FEListBoxCell last = at(visible - 1);
            // Runs from the far end down, so that each cell is read before it is overwritten.
            for (std::uint32_t i = visible - 1; i > 0; --i) {
                at(i) = at(i - 1);
            }
            at(0) = last;
        }
        if (line < otherTotal) {
            const std::uint32_t otherVirtual = Wrap(static_cast<std::int64_t>(otherCurrent) + line, otherTotal);
            if (columns) {
                // Filling comes after the shift, so cell setters called from the callback reach
                // the entering cell through the new window start.
                FillCell(virtualEntering, otherVirtual);
            } else {
                FillCell(otherVirtual, virtualEntering);
            }
        }
    }
    return true;
}

bool FECodeListBox::ScrollSelection(const std::int32_t columns, const std::int32_t rows) {
    // Cells filled by the column step use the old row window; the row step then shifts them along
    // with the rest.
    ScrollAxis(columns, mulCurrentVirtualColumn, mulTargetColumn, mulNumTotalColumns, mulNumVisibleColumns, true);
    return ScrollAxis(rows, mulCurrentVirtualRow, mulTargetRow, mulNumTotalRows, mulNumVisibleRows, false);
}

// Takes table positions, not places in the cell array. The callback has priority over the
// renderer, and with neither the cell keeps its contents.
void FECodeListBox::FillCell(const std::uint32_t column, const std::uint32_t row) {
    if (mpSetCellCallback != nullptr) {
        mpSetCellCallback(mpvCallbackData, this, column, row);
    } else if (mpobRenderer != nullptr) {
        static_cast<void>(mpobRenderer->SetCellData(this, column, row));
    }
}

void FECodeListBox::FillAllCells() {
    if (mulNumTotalColumns == 0 || mulNumTotalRows == 0 || mulNumVisibleColumns == 0 || mulNumVisibleRows == 0) {
        return;
    }
    // Limiting to the totals keeps a table smaller than the window from being filled twice.
    const std::uint32_t rows = std::min(mulNumVisibleRows, mulNumTotalRows);
    const std::uint32_t columns = std::min(mulNumVisibleColumns, mulNumTotalColumns);
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t row = Wrap(static_cast<std::int64_t>(mulCurrentVirtualRow) + r, mulNumTotalRows);
        for (std::uint32_t c = 0; c < columns; ++c) {
            // The window may run past the end: with a start of 8 in 10 columns and 4 visible, it
            // asks for 8, 9, 0 and 1.
            FillCell(Wrap(static_cast<std::int64_t>(mulCurrentVirtualColumn) + c, mulNumTotalColumns), row);
        }
    }
}

// Null when an axis is empty or there are no cells. The pointer is good only until Initialize
// replaces the array.
FEListBoxCell* FECodeListBox::CellAt(const std::uint32_t column, const std::uint32_t row) {
    const std::int32_t c = GetRealColumn(column);
    const std::int32_t r = GetRealRow(row);
    if (c < 0 || r < 0 || mpstCells == nullptr) {
        return nullptr;
    }
    return &mpstCells[static_cast<std::uint32_t>(r) * mulNumVisibleColumns + static_cast<std::uint32_t>(c)];
}

// Applies f to a block of table positions. The block wraps at the end of the table: two columns
// from 9 in a table of 10 reach 9 and 0.
template <typename F>
void FECodeListBox::ForBlock(const std::uint32_t column, const std::uint32_t row, const std::uint32_t columns,
                             const std::uint32_t rows, F&& f) {
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            if (FEListBoxCell* cell = CellAt(column + c, row + r)) {
                f(*cell);
            }
        }
    }
}

// Visits the cell array directly, so it also reaches cells that show no table entry.
template <typename F>
void FECodeListBox::ForAll(F&& f) {
    for (std::uint32_t i = 0; mpstCells != nullptr && i < VisibleCells(); ++i) {
        f(mpstCells[i]);
    }
}

// Keeps text buffers with string cells only: leaving the string type returns the buffer, entering
// it takes one. Clearing the pointer stops a second return. With an empty pool the cell still
// becomes a string cell, but with null text.
void FECodeListBox::ChangeType(FEListBoxCell& cell, const std::uint32_t type) {
    if (type != FECellString && cell.psString != nullptr) {
        DeallocateString(cell.psString);
        cell.psString = nullptr;
    } else if (type == FECellString && cell.psString == nullptr) {
        cell.psString = AllocateString();
    }
    cell.ulType = type;
}

void FECodeListBox::SetCellColor(const std::uint32_t column, const std::uint32_t row, const std::uint32_t colour,
                                 const std::uint32_t columns, const std::uint32_t rows) {
    ForBlock(column, row, columns, rows, [&](FEListBoxCell& cell) { cell.ulColor = colour; });
}

void FECodeListBox::SetCellScale(const std::uint32_t column, const std::uint32_t row, const FEPoint& scale,
                                 const std::uint32_t columns, const std::uint32_t rows) {
    ForBlock(column, row, columns, rows, [&](FEListBoxCell& cell) { cell.stScale = scale; });
}

void FECodeListBox::SetCellResource(const std::uint32_t column, const std::uint32_t row, const std::uint32_t handle,
                                    const std::uint32_t userParam, const std::uint32_t resourceIndex,
                                    const std::uint32_t columns, const std::uint32_t rows) {
    ForBlock(column, row, columns, rows, [&](FEListBoxCell& cell) {
        cell.stResource = ListBoxResource{handle, userParam, resourceIndex};
    });
}

void FECodeListBox::SetCellJustification(const std::uint32_t column, const std::uint32_t row,
                                         const std::uint32_t justification, const std::uint32_t columns,
                                         const std::uint32_t rows) {
    ForBlock(column, row, columns, rows, [&](FEListBoxCell& cell) { cell.ulJustification = justification; });
}

// Turning a block into string cells takes one buffer for each cell that has none, so the pool must
// be large enough.
void FECodeListBox::SetCellType(const std::uint32_t column, const std::uint32_t row, const std::uint32_t type,
                                const std::uint32_t columns, const std::uint32_t rows) {
    ForBlock(column, row, columns, rows, [&](FEListBoxCell& cell) { ChangeType(cell, type); });
}

void FECodeListBox::SetAllColor(const std::uint32_t colour) {
    ForAll([&](FEListBoxCell& cell) { cell.ulColor = colour; });
}

void FECodeListBox::SetAllScale(const FEPoint& scale) {
    ForAll([&](FEListBoxCell& cell) { cell.stScale = scale; });
}

void FECodeListBox::SetAllJustication(const std::uint32_t justification) {
    ForAll([&](FEListBoxCell& cell) { cell.ulJustification = justification; });
}

void FECodeListBox::SetAllType(const std::uint32_t type) {
    ForAll([&](FEListBoxCell& cell) { ChangeType(cell, type); });
}

void FECodeListBox::SetAllTypeResource(const std::uint32_t type, const std::uint32_t handle,
                                       const std::uint32_t userParam, const std::uint32_t resourceIndex) {
    ForAll([&](FEListBoxCell& cell) {
        ChangeType(cell, type);
        cell.stResource = ListBoxResource{handle, userParam, resourceIndex};
    });
}

// Fills in the cell's rectangle, measured from the view's top left corner, and a copy of the cell.
// With a view 200 wide and 4 visible columns, place 2 runs from 100 to 150. The copied text
// pointer still belongs to the pool.
bool FECodeListBox::GetCellInfo(const std::uint32_t column, const std::uint32_t row, FERect& rect,
                                FEListBoxCell& cell) const {
    const std::int32_t c = GetRealColumn(column);
    const std::int32_t r = GetRealRow(row);
    if (c < 0 || r < 0 || mpstCells == nullptr) {
        return false;
    }
    const float w = mstViewDimensions.h / static_cast<float>(mulNumVisibleColumns);
    const float h = mstViewDimensions.v / static_cast<float>(mulNumVisibleRows);
    rect.left = w * static_cast<float>(c);
    rect.right = rect.left + w;
    rect.top = h * static_cast<float>(r);
    rect.bottom = rect.top + h;
    cell = mpstCells[static_cast<std::uint32_t>(r) * mulNumVisibleColumns + static_cast<std::uint32_t>(c)];
    // When all columns are visible each of them counts as selected, so with 3 of 3 columns and 8
    // of 20 rows showing, the whole target row takes the selection colour.
    const bool columnSelected =
        mulNumTotalColumns == mulNumVisibleColumns || Wrap(column, mulNumTotalColumns) == mulTargetColumn;
    const bool rowSelected = mulNumTotalRows == mulNumVisibleRows || Wrap(row, mulNumTotalRows) == mulTargetRow;
    const bool plain = (mulFlags & (FECodeListFlags::kWindowMoves | FECodeListFlags::kNoSelectionColour)) != 0;
    if (columnSelected && rowSelected && !plain) {
        // Only the copy is recoloured; the stored colour returns once the selection moves on.
        cell.ulColor = mstSelectionColor.Packed();
    }
    return true;
}

void FECodeListBox::Update(const float dt) {
    // The callback runs before the fade steps, so it sees the alpha left by the previous update.
    if (mpSelectionCallback != nullptr) {
        mpSelectionCallback(this);
    }
    mfCurrentAlpha += mfAlphaDelta * dt;
    if (mfCurrentAlpha < 0.0f) {
        // Alpha swings between 0 and 1. At 0.9 with a delta of 2 and a dt of 0.1 it reaches 1.1,
        // is set to 1 and the delta becomes -2. Without the clamp, a shorter next step could still
        // be outside and turn the delta round again.
        mfCurrentAlpha = 0.0f;
        mfAlphaDelta = -mfAlphaDelta;
    } else if (mfCurrentAlpha > 1.0f) {
        mfCurrentAlpha = 1.0f;
        mfAlphaDelta = -mfAlphaDelta;
    }
}

void FECodeListBox::DefaultSelectCallback(FECodeListBox* list) {
    if (list != nullptr) {
        // An alpha of 0.5 gives 127, as the cast drops the fraction. GetCellInfo then hands the
        // colour out with the selected cells.
        list->mstSelectionColor.a = static_cast<std::int32_t>(255.0f * list->mfCurrentAlpha);
    }
}
