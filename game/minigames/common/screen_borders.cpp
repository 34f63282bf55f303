/*
 * Sizes and places up to four border images along the edges of a screen 720 units high and as wide
 * as the mini-game screen. Coordinates start at the screen's centre with y growing downwards, so
 * the top edge is at -360.
 */
#include "game/minigames/common/screen_borders.h"

#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/fe/selectable_object.h"

namespace {

constexpr float kHeight = 720.0f;
constexpr float kDepth = 1.0f;

void Place(cMiniGameComponentFEPackage& package, const char* name, const std::uint32_t thickness, const FEVector3& size,
           const FEVector3& position) {
    if (thickness == 0) {
        return;
    }
    cFEngObject border;
    // The wrapper is a local, but the size and position are set on the package's own object and
    // outlast it.
    border.Init(package.GetFEngObject(FEHashUpper(name)));
    border.GetObject()->SetSize(size, false);
    border.GetObject()->SetPosition(position, false);
}

}  // namespace

void cMGComponentScreenBorders::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
}

void cMGComponentScreenBorders::Init(const std::uint32_t top, const std::uint32_t bottom, const std::uint32_t left,
                                     const std::uint32_t right) {
    cMiniGameComponentFEPackage::Init();
    const float w = GetMiniGameScreenWidth();
    const auto t = [](const std::uint32_t thickness) { return static_cast<float>(thickness); };
    // The division is in whole numbers, so a thickness of 5 gives a half of 2.
    const auto half = [](const std::uint32_t thickness) { return static_cast<float>(thickness / 2); };
    // Positions are image centres: a top of 80 gives y = 40 - 360 = -320, covering -360 to -280.
    Place(*this, "Top", top, {w, t(top), 0.0f}, {0.0f, half(top) - kHeight / 2.0f, kDepth});
    Place(*this, "Bottom", bottom, {w, t(bottom), 0.0f}, {0.0f, kHeight / 2.0f - half(bottom), kDepth});
    Place(*this, "Left", left, {t(left), kHeight, 0.0f}, {half(left) - w / 2.0f, 0.0f, kDepth});
    Place(*this, "Right", right, {t(right), kHeight, 0.0f}, {w / 2.0f - half(right), 0.0f, kDepth});
}
