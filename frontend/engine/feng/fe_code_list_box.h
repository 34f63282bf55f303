// A code list box: a window of visible cells onto a larger virtual table whose cells the game fills on
// demand. Only the visible cells exist; moving the window shifts them by one place and fills the cells that
// come into view. String cells take their text buffers from a pool the list owns.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_list_box.h"

class FEGameInterface;
class FECodeListBox;

using FECodeListSelectCallback = void (*)(FECodeListBox* list);
using FECodeListSetCellCallback = void (*)(void* data, FECodeListBox* list, std::uint32_t column, std::uint32_t row);

namespace FECodeListFlags {
inline constexpr std::uint32_t kAllocated = 0x01;
inline constexpr std::uint32_t kBounded = 0x02;      // moves stop at the ends, with notifications
inline constexpr std::uint32_t kWindowMoves = 0x04;  // the selection is the window's first cell
inline constexpr std::uint32_t kCentred = 0x08;      // the selection stays in the window's middle
inline constexpr std::uint32_t kNoSelectionColour = 0x10;
}  // namespace FECodeListFlags

namespace FECodeListMsg {
inline constexpr const char* kAtMin = "CLB AT MIN";
inline constexpr const char* kAtMax = "CLB AT MAX";
}  // namespace FECodeListMsg

class FECodeListBox : public FEObject {
public:
    // Windows and pools beyond these are refused: a file's counts are checked before anything is allocated.
    static constexpr std::uint32_t kMaxCells = FEListBox::kMaxCells;
    static constexpr std::uint32_t kMaxPoolChars = 1u << 20;

    FECodeListBox();
    FECodeListBox(const FECodeListBox& other, bool bReference);
    ~FECodeListBox() override;
    [[nodiscard]] FEObject* Clone(bool bReference) override;
    void CopyProperties(const FECodeListBox& other);

    bool Initialize(std::uint32_t columns, std::uint32_t rows);  // false when refused or out of memory
    bool AllocateStrings(std::uint32_t count, std::uint32_t size);
    [[nodiscard]] char16_t* AllocateString();  // null when every buffer is out
    void DeallocateString(char16_t* buffer);
    [[nodiscard]] std::uint32_t StringsOut() const { return mulCurrentString; }

    void SetTotalNumColumns(std::uint32_t n);
    void SetTotalNumRows(std::uint32_t n);
    void SetCurrent(std::uint32_t column, std::uint32_t row);
    void SetCurrentColumn(std::uint32_t column);
    void SetCurrentRow(std::uint32_t row);
    void Reset();
    // Column axis, then row axis; the row axis's answer (whether the window moved).
    bool ScrollSelection(std::int32_t columns, std::int32_t rows);
    [[nodiscard]] bool IsCurrent(std::uint32_t column, std::uint32_t row) const;
    // The visible index showing a virtual index, -1 for an empty table.
    [[nodiscard]] std::int32_t GetRealColumn(std::int64_t column) const;
    [[nodiscard]] std::int32_t GetRealRow(std::int64_t row) const;
    [[nodiscard]] std::uint32_t GetNewVirtual(std::int64_t move, std::int64_t value, std::int64_t total,
                                              std::uint32_t directionFlags, std::uint32_t setFlags);

    // Cells by virtual position, over a block of columns × rows.
    void SetCellColor(std::uint32_t column, std::uint32_t row, std::uint32_t colour, std::uint32_t columns = 1,
                      std::uint32_t rows = 1);
    void SetCellScale(std::uint32_t column, std::uint32_t row, const FEPoint& scale, std::uint32_t columns = 1,
                      std::uint32_t rows = 1);
    void SetCellResource(std::uint32_t column, std::uint32_t row, std::uint32_t handle, std::uint32_t userParam,
                         std::uint32_t resourceIndex, std::uint32_t columns = 1, std::uint32_t rows = 1);
    void SetCellJustification(std::uint32_t column, std::uint32_t row, std::uint32_t justification,
                              std::uint32_t columns = 1, std::uint32_t rows = 1);
    void SetCellType(std::uint32_t column, std::uint32_t row, std::uint32_t type, std::uint32_t columns = 1,
                     std::uint32_t rows = 1);
    void SetAllColor(std::uint32_t colour);
    void SetAllScale(const FEPoint& scale);
    void SetAllJustication(std::uint32_t justification);
    void SetAllType(std::uint32_t type);
    void SetAllTypeResource(std::uint32_t type, std::uint32_t handle, std::uint32_t userParam,
                            std::uint32_t resourceIndex);
    // The visible cell at a virtual position, or null.
    [[nodiscard]] FEListBoxCell* CellAt(std::uint32_t column, std::uint32_t row);

    void FillAllCells();
    // The cell's rectangle in the view and a copy of it, in the selection colour when selected; false when
    // the position maps to no visible cell.
    bool GetCellInfo(std::uint32_t column, std::uint32_t row, FERect& rect, FEListBoxCell& cell) const;

    void Update(float dt);
    static void DefaultSelectCallback(FECodeListBox* list);
    static inline FECodeListSelectCallback mpDefaultCallback = &FECodeListBox::DefaultSelectCallback;

    FEGameInterface* mpobRenderer = nullptr;
    std::uint32_t mulNumVisibleColumns = 0;
    std::uint32_t mulNumVisibleRows = 0;
    std::uint32_t mulFlags = FECodeListFlags::kBounded;
    std::uint32_t mulNumTotalColumns = 0;
    std::uint32_t mulNumTotalRows = 0;
    std::uint32_t mulCurrentVirtualColumn = 0;
    std::uint32_t mulCurrentVirtualRow = 0;
    std::uint32_t mulTargetColumn = 0;
    std::uint32_t mulTargetRow = 0;
    FEPoint mstViewDimensions;
    FEListBoxCell* mpstCells = nullptr;
    std::uint32_t mulNumStrings = 0;
    std::uint32_t mulStringSize = 0;
    std::uint32_t mulCurrentString = 0;
    char16_t** mppsStringData = nullptr;
    char16_t* mpsStrings = nullptr;
    float mfCurrentAlpha = 1.0f;
    float mfAlphaDelta = -1.0f / 720.0f;
    FEColor mstSelectionColor{255, 255, 255, 255};
    FECodeListSelectCallback mpSelectionCallback = mpDefaultCallback;
    FECodeListSetCellCallback mpSetCellCallback = nullptr;
    void* mpvCallbackData = nullptr;

private:
    [[nodiscard]] std::uint32_t CalculateCurrentFromTarget(std::uint32_t target, std::uint32_t total,
                                                           std::uint32_t visible) const;
    [[nodiscard]] bool CheckMovement(std::int32_t move, std::uint32_t current, std::uint32_t target,
                                     std::uint32_t total, std::uint32_t visible);
    // Updates the positions; false when the window did not move (and true for an empty table).
    [[nodiscard]] bool MakeMove(std::int32_t move, std::uint32_t& current, std::uint32_t& target, std::uint32_t total,
                                std::uint32_t visible) const;
    bool ScrollAxis(std::int32_t move, std::uint32_t& current, std::uint32_t& target, std::uint32_t total,
                    std::uint32_t visible, bool columns);
    void FillCell(std::uint32_t column, std::uint32_t row);
    void Notify(const char* name);
    // Gives the cell a buffer when it becomes a string cell and takes it back when it stops being one.
    void ChangeType(FEListBoxCell& cell, std::uint32_t type);
    template <typename F>
    void ForBlock(std::uint32_t column, std::uint32_t row, std::uint32_t columns, std::uint32_t rows, F&& f);
    template <typename F>
    void ForAll(F&& f);
    [[nodiscard]] std::uint32_t VisibleCells() const { return mulNumVisibleColumns * mulNumVisibleRows; }
    void FreePool();
    [[nodiscard]] bool OwnsBuffer(const char16_t* buffer) const;
};
