#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/engine/feng/fe_code_list_box.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/tests/fe_engine_fixture.h"

namespace {

constexpr std::uint32_t kAtMin = FEHashUpper("CLB AT MIN");
constexpr std::uint32_t kAtMax = FEHashUpper("CLB AT MAX");

// A one-column list of `total` rows showing `visible`, whose cells the callback fills with their row number.
class FECodeListBoxTest : public FEEngineTest {
protected:
    void TearDown() override {
        owned.reset();
        FEEngineTest::TearDown();
    }
    void Make(std::uint32_t visible, std::uint32_t total, std::uint32_t flags) {
        owned.reset(new ("FECodeListBoxTest") FECodeListBox);
        FECodeListBox& list = *owned;
        list.mpobRenderer = &iface;
        ASSERT_TRUE(list.Initialize(1, visible));
        ASSERT_TRUE(list.AllocateStrings(visible, 8));
        list.SetAllType(FECellString);
        list.mulFlags = FECodeListFlags::kAllocated | flags;
        list.mpvCallbackData = this;
        list.mpSetCellCallback = [](void* data, FECodeListBox* l, std::uint32_t column, std::uint32_t row) {
            static_cast<FECodeListBoxTest*>(data)->fills.emplace_back(column, row);
            if (FEListBoxCell* cell = l->CellAt(column, row); cell != nullptr && cell->psString != nullptr) {
                cell->psString[0] = static_cast<char16_t>(u'0' + row);
                cell->psString[1] = 0;
            }
        };
        list.SetTotalNumRows(total);
        fills.clear();
    }
    // The texts of the visible cells from the top.
    [[nodiscard]] std::u16string Shown() const {
        const FECodeListBox& list = *owned;
        std::u16string s;
        for (std::uint32_t i = 0; i < list.mulNumVisibleRows; ++i) {
            s += list.mpstCells[i].psString != nullptr ? list.mpstCells[i].psString[0] : u'-';
        }
        return s;
    }
    [[nodiscard]] std::vector<std::uint32_t> Notes() const {
        std::vector<std::uint32_t> ids;
        for (const auto& n : iface.game) {
            ids.push_back(n.msg);
        }
        return ids;
    }

    std::unique_ptr<FECodeListBox> owned;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fills;
};

TEST_F(FECodeListBoxTest, BoundedSelectionMovesTheWindowAtItsEdgeAndStopsAtTheEnd) {
    Make(4, 10, FECodeListFlags::kBounded);
    owned->SetCurrent(0, 0);
    EXPECT_EQ(Shown(), u"0123");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(owned->ScrollSelection(0, 1));  // inside the window the selection moves alone
    }
    EXPECT_EQ(owned->mulTargetRow, 3u);
    fills.clear();
    EXPECT_TRUE(owned->ScrollSelection(0, 1));
    EXPECT_EQ(owned->mulTargetRow, 4u);
    EXPECT_EQ(owned->mulCurrentVirtualRow, 1u);
    EXPECT_EQ(fills, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 4}}));
    EXPECT_EQ(Shown(), u"1234");  // shifted one place, the entering cell filled

    // Back at the window's first cell the window follows.
    EXPECT_FALSE(owned->ScrollSelection(0, -1));
    EXPECT_FALSE(owned->ScrollSelection(0, -1));
    EXPECT_FALSE(owned->ScrollSelection(0, -1));
    EXPECT_EQ(owned->mulTargetRow, 1u);
    EXPECT_TRUE(owned->ScrollSelection(0, -1));
    EXPECT_EQ(Shown(), u"0123");

    owned->SetCurrent(0, 9);
    const std::uint32_t current = owned->mulCurrentVirtualRow;
    EXPECT_FALSE(owned->ScrollSelection(0, 1));
    EXPECT_EQ(owned->mulTargetRow, 9u);
    EXPECT_EQ(owned->mulCurrentVirtualRow, current);
    EXPECT_EQ(Notes(), std::vector<std::uint32_t>{kAtMax});
}

TEST_F(FECodeListBoxTest, PositionModes) {
    // Unbounded: up from row 0 wraps to row 9 and the window follows.
    Make(4, 10, 0);
    owned->SetCurrent(0, 0);
    EXPECT_TRUE(owned->ScrollSelection(0, -1));
    EXPECT_EQ(owned->mulTargetRow, 9u);
    EXPECT_EQ(owned->mulCurrentVirtualRow, 9u);
    EXPECT_EQ(Shown(), u"9012");
    EXPECT_TRUE(iface.game.empty());

    // Centred: the middle cell is selected and the window starts half a window before it.
    Make(5, 10, FECodeListFlags::kCentred);
    owned->Reset();
    EXPECT_EQ(owned->mulTargetRow, 2u);
    EXPECT_EQ(owned->mulCurrentVirtualRow, 0u);
    EXPECT_EQ(owned->GetRealRow(2), 2);
    EXPECT_EQ(owned->GetRealRow(-8), 2);  // virtual indices wrap
    EXPECT_TRUE(owned->IsCurrent(0, 12));

    // A moving window as large as its table refuses every move with both notifications.
    Make(4, 4, FECodeListFlags::kBounded | FECodeListFlags::kWindowMoves);
    EXPECT_FALSE(owned->ScrollSelection(0, 1));
    EXPECT_FALSE(owned->ScrollSelection(0, -1));
    EXPECT_EQ(Notes(), (std::vector<std::uint32_t>{kAtMin, kAtMax, kAtMin, kAtMax}));

    // An empty table maps to no cell.
    owned->SetTotalNumRows(0);
    FERect rect;
    FEListBoxCell cell;
    EXPECT_EQ(owned->GetRealRow(0), -1);
    EXPECT_FALSE(owned->GetCellInfo(0, 0, rect, cell));
}

TEST_F(FECodeListBoxTest, StringCellsTakeAndReturnPoolBuffers) {
    FECodeListBox box;
    ASSERT_TRUE(box.Initialize(2, 1));
    ASSERT_TRUE(box.AllocateStrings(1, 4));
    box.SetCellType(0, 0, FECellString);
    ASSERT_NE(box.CellAt(0, 0)->psString, nullptr);
    EXPECT_EQ(box.StringsOut(), 1u);
    box.SetCellType(1, 0, FECellString);  // the pool is out of buffers
    EXPECT_EQ(box.CellAt(1, 0)->psString, nullptr);
    box.SetCellType(0, 0, FECellRect);
    EXPECT_EQ(box.StringsOut(), 0u);
    EXPECT_EQ(box.CellAt(0, 0)->psString, nullptr);
    box.SetCellType(0, 0, FECellString);
    EXPECT_EQ(box.StringsOut(), 1u);

    // A new pool keeps the cells' texts, cut to the new size; a copy has a pool of its own.
    std::u16string text = u"ABC";
    std::copy(text.begin(), text.end() + 1, box.CellAt(0, 0)->psString);
    ASSERT_TRUE(box.AllocateStrings(2, 3));
    EXPECT_EQ(std::u16string(box.CellAt(0, 0)->psString), u"AB");
    std::unique_ptr<FEObject> copy(box.Clone(false));  // freed through the object's own delete
    auto* other = static_cast<FECodeListBox*>(copy.get());
    ASSERT_NE(other->CellAt(0, 0)->psString, box.CellAt(0, 0)->psString);
    EXPECT_EQ(std::u16string(other->CellAt(0, 0)->psString), u"AB");

    // Shrinking the window gives back the buffers of the cells that fall away.
    box.SetCellType(1, 0, FECellString);
    EXPECT_EQ(box.StringsOut(), 2u);
    ASSERT_TRUE(box.Initialize(1, 1));
    EXPECT_EQ(box.StringsOut(), 1u);
    EXPECT_FALSE(box.Initialize(1u << 16, 2));  // too many cells
    EXPECT_FALSE(box.AllocateStrings(1u << 16, 1u << 16));
}

TEST_F(FECodeListBoxTest, SelectedCellPulsesInTheSelectionColour) {
    Make(4, 10, FECodeListFlags::kBounded);
    owned->mstViewDimensions = FEPoint{100.0f, 80.0f};
    owned->SetAllColor(0xFF102030u);
    owned->SetCurrent(0, 2);
    FERect rect;
    FEListBoxCell cell;
    ASSERT_TRUE(owned->GetCellInfo(0, 2, rect, cell));  // the window starts at the selection
    EXPECT_FLOAT_EQ(rect.top, 0.0f);
    EXPECT_EQ(cell.ulColor, 0xFFFFFFFFu);
    ASSERT_TRUE(owned->GetCellInfo(0, 4, rect, cell));
    EXPECT_FLOAT_EQ(rect.top, 40.0f);
    EXPECT_FLOAT_EQ(rect.bottom, 60.0f);
    EXPECT_FLOAT_EQ(rect.right, 100.0f);
    EXPECT_EQ(cell.ulColor, 0xFF102030u);

    std::int32_t lowest = 255;
    std::int32_t highest = 0;
    for (int i = 0; i < 12; ++i) {
        owned->Update(180.0f);
        lowest = std::min(lowest, owned->mstSelectionColor.a);
        highest = std::max(highest, owned->mstSelectionColor.a);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 255);
    EXPECT_GE(owned->mfCurrentAlpha, 0.0f);
    EXPECT_LE(owned->mfCurrentAlpha, 1.0f);

    owned->mulFlags |= FECodeListFlags::kNoSelectionColour;
    ASSERT_TRUE(owned->GetCellInfo(0, 2, rect, cell));
    EXPECT_EQ(cell.ulColor, 0xFF102030u);
}

TEST_F(FECodeListBoxTest, PackagesCarryCodeListBoxesThatScrollOnTheirMessages) {
    const auto text = [](const std::string& tags) {
        return FEPackageText("P",
                             FEReplace(FEObjectText(6, 1, 0x1, 0), " u32 0xFFFF\n }", " u32 0xFFFF\n" + tags + " }"));
    };
    iface.Serve("P", text(" tag LD u32 1 u32 3\n tag Lv f32 50 f32 30\n tag SI u32 3 u32 6\n tag Lt u32 0x0A\n"
                          " tag Cc u32 0x80FF0000\n"));
    FEPackage* p = engine->PushPackage("P", 0, 1, false, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    auto* box = static_cast<FECodeListBox*>(p->FindObjectByGUID(1));
    ASSERT_EQ(box->Type, static_cast<std::uint32_t>(FE_CodeList));
    EXPECT_EQ(box->mulNumVisibleRows, 3u);
    EXPECT_EQ(box->mulNumStrings, 3u);
    EXPECT_EQ(box->mulFlags, FECodeListFlags::kAllocated | 0x0Au);
    EXPECT_FLOAT_EQ(box->mstViewDimensions.v, 30.0f);
    EXPECT_EQ(box->mpstCells[2].ulColor, 0x80FF0000u);
    EXPECT_EQ(box->mpobRenderer, &iface);

    box->mulFlags &= ~FECodeListFlags::kCentred;
    box->SetTotalNumRows(10);
    engine->QueueMessage(FEListMsg::kScrollDown, nullptr, p, box, 0, 0);
    engine->ProcessMessageQueue();
    EXPECT_EQ(box->mulTargetRow, 1u);
    EXPECT_TRUE(engine->UnloadPackage(p));

    // A window or pool too large for the file's claim is refused with the package.
    iface.Serve("Q", text(" tag LD u32 0x10000 u32 0x10000\n"));
    EXPECT_EQ(engine->PushPackage("Q", 0, 1, false, nullptr, nullptr), nullptr);
    iface.Serve("R", text(" tag LD u32 1 u32 1\n tag SI u32 0x100000 u32 0x100000\n"));
    EXPECT_EQ(engine->PushPackage("R", 0, 1, false, nullptr, nullptr), nullptr);
}

}  // namespace
