// A list box: a grid of cells with per-column widths and per-row heights, one current cell, and a view that
// scrolls smoothly (optionally wrapping around) to bring the current cell into view.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/feng/fe_object.h"

struct FEListEntryData {
    float fValue = 0.0f;             // width or height
    float fCummulativeValue = 0.0f;  // offset of its start from the first
    std::uint32_t ulJustification = 0;
};

struct ListBoxResource {
    std::uint32_t Handle = 0;
    std::uint32_t UserParam = 0;
    std::uint32_t ResourceIndex = 0;
};

enum FEListBoxCellType : std::uint32_t { FECellNone = 0, FECellRect = 1, FECellString = 2 };

// The rectangle and the string are kept apart: a cell's text is owned and freed whatever its type says.
struct FEListBoxCell {
    std::uint32_t ulColor = 0;
    FEPoint stScale{1.0f, 1.0f};
    ListBoxResource stResource;
    std::uint32_t ulType = FECellNone;
    std::uint32_t ulJustification = 0;
    FERect rect{0.0f, 0.0f, 1.0f, 1.0f};
    char16_t* psString = nullptr;
    std::uint32_t ulLabelHash = 0xFFFFFFFFu;
};

namespace FEListFlags {
inline constexpr std::uint32_t kAllocated = 0x01;
inline constexpr std::uint32_t kScrolling = 0x02;
inline constexpr std::uint32_t kNoWrap = 0x04;
inline constexpr std::uint32_t kColumnsWrapped = 0x08;
inline constexpr std::uint32_t kRowsWrapped = 0x10;
inline constexpr std::uint32_t kColumnScroll = 0x20;
inline constexpr std::uint32_t kRowScroll = 0x40;
}  // namespace FEListFlags

// The scroll messages list boxes answer themselves.
namespace FEListMsg {
inline constexpr std::uint32_t kScrollLeft = 0xE10C4AF9u;
inline constexpr std::uint32_t kScrollRight = 0x030471ACu;
inline constexpr std::uint32_t kScrollUp = 0xFB814F13u;
inline constexpr std::uint32_t kScrollDown = 0xE10814A6u;
}  // namespace FEListMsg

class FEListBox : public FEObject {
public:
    // Grids beyond this are refused: a file's counts are checked before anything is allocated.
    static constexpr std::uint32_t kMaxCells = 1u << 16;

    FEListBox();
    FEListBox(const FEListBox& other, bool bReference);
    ~FEListBox() override;
    [[nodiscard]] FEObject* Clone(bool bReference) override;

    bool Initialize(std::uint32_t columns, std::uint32_t rows);  // false when no memory or too many cells
    void Terminate();
    bool SetNumColumns(std::uint32_t n);
    bool SetNumRows(std::uint32_t n);
    void SetColumnWidth(float width);
    void SetRowHeight(float height);
    void RecalculateCummulative();

    [[nodiscard]] FEListBoxCell* GetCurrentCell() const;
    void SetCellType(std::uint32_t type);
    bool SetCellString(const char16_t* text);  // false when no memory (the cell then has none)
    void IncrementCellByRow();
    void IncrementCellByColumn();
    void SetAutoWrap(bool wrap);

    void ScrollSelection(std::int32_t columns, std::int32_t rows);
    void Update(float dt);
    void CompleteScroll();

    [[nodiscard]] std::uint32_t GetFirstVisibleColumn() const;
    [[nodiscard]] std::uint32_t GetLastVisibleColumn() const;
    [[nodiscard]] std::uint32_t GetFirstVisibleRow() const;
    [[nodiscard]] std::uint32_t GetLastVisibleRow() const;
    // The cell's rectangle in view coordinates and its part inside the view; false when it is outside. The
    // cell copy shares the list box's string.
    bool GetCellInfo(std::uint32_t column, std::uint32_t row, FERect& cellRect, FERect& clipRect, FEListBoxCell& cell,
                     std::uint32_t& justification) const;

    std::uint32_t mulFlags = FEListFlags::kNoWrap;
    std::uint32_t mulNumColumns = 0;
    std::uint32_t mulNumRows = 0;
    FEPoint mstViewDimensions;
    FEPoint mstCurrentLocation;
    FEListEntryData* mpstColumnData = nullptr;
    FEListEntryData* mpstRowData = nullptr;
    FEPoint mstSelectionSpeed{1.0f, 1.0f};
    std::uint32_t mulCurrentColumn = 0;
    std::uint32_t mulCurrentRow = 0;
    FEListBoxCell* mpstCells = nullptr;
    FEPoint mstTargetLocation;
    FEPoint mstDirection;
    float mfCurrentAlpha = 1.0f;
    float mfAlphaDelta = -1.0f / 720.0f;

private:
    bool Resize(std::uint32_t columns, std::uint32_t rows);
};
