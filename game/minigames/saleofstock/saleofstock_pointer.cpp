/*
 * Turns the height of a player's pointer into a call of up or down. Init finds the player's arrow
 * and starts it pointing up. Each Render then compares the pointer's height with mrChangeUpDownY
 * and flips the arrow and mbUp together, so the picture and the call read from mbUp agree.
 */
#include "game/minigames/saleofstock/saleofstock_pointer.h"

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"

namespace SaleOfStock {
namespace {

// The names count from 1 but the index from 0, so player 0 has PointerArrow1.
constexpr std::uint32_t kauPlayerArrowHashes[4] = {FEHashUpper("PointerArrow1"), FEHashUpper("PointerArrow2"),
                                                   FEHashUpper("PointerArrow3"), FEHashUpper("PointerArrow4")};

// Swapping both texture corners turns the picture by half a turn, so one image serves both
// directions.
void PointArrow(const cFEngImage& arrow, const bool up) {
    FEObject* object = arrow.GetObject();
    if (object == nullptr) {
        return;
    }
    object->SetUpperLeftUV(up ? FEVector2{0.0f, 0.0f} : FEVector2{1.0f, 1.0f});
    object->SetLowerRightUV(up ? FEVector2{1.0f, 1.0f} : FEVector2{0.0f, 0.0f});
}

}  // namespace
}  // namespace SaleOfStock

void cMGComponentSaleOfStockPointer::Create(const char* package, const std::uint8_t flags) {
    cMGComponentPointer::Create(package, flags);
    mbUp = true;
}

void cMGComponentSaleOfStockPointer::Init(const std::uint32_t player, cSelectableObject* objects,
                                          const std::uint32_t stride, const std::uint32_t count,
                                          const ESelectionType selectionType, const char* streamName) {
    cMGComponentPointer::Init(player, objects, stride, count, selectionType, streamName);
    mArrow.Init(mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(SaleOfStock::kauPlayerArrowHashes[player & 3])
                                       : nullptr);
    mbUp = true;
    SaleOfStock::PointArrow(mArrow, true);
}

void cMGComponentSaleOfStockPointer::Deinit() {
    mArrow.Deinit();
    cMGComponentPointer::Deinit();
}

void cMGComponentSaleOfStockPointer::SetArrowOpen(const bool open) {
    if (FEObject* object = mArrow.GetObject()) {
        // Changes the colour only; mbUp goes on following the pointer while calls are closed.
        object->SetColor(open ? FEColor(255, 255, 255, 255) : FEColor(128, 128, 128, 128), false);
    }
}

void cMGComponentSaleOfStockPointer::Render() {
    cMGComponentPointer::Render();
    const FEObject* root = mRootGroupWrapper.GetObject();
    if (root == nullptr) {
        return;
    }
    const float y = root->GetPosition().y;
    // Smaller y is higher on the screen. Both comparisons are strict, so a pointer exactly on the
    // level keeps its side: with the level at -44, moving from -50 to -44 stays up, and -40 turns
    // it down.
    if (y < mrChangeUpDownY && !mbUp) {
        SaleOfStock::PointArrow(mArrow, true);
        mbUp = true;
    } else if (y > mrChangeUpDownY && mbUp) {
        SaleOfStock::PointArrow(mArrow, false);
        mbUp = false;
    }
}
