/*
 * Saturates each signed channel to 0..255 before packing or multiplying it, so an out-of-range sum
 * cannot spill into its neighbour.
 */
#include "frontend/engine/feng/fe_color.h"

namespace {
[[nodiscard]] std::uint32_t Clamp255(const std::int32_t v) {
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
}  // namespace

std::uint32_t FEColor::Packed() const {
    return Clamp255(a) << 24 | Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b);
}

std::int32_t FEColor::Modulate(const std::int32_t x, const std::int32_t y) {
    // With 128 and 128: 16384 / 255 gives 64.
    return static_cast<std::int32_t>(Clamp255(x) * Clamp255(y) / 255u);
}

FEColor FEColor::Modulate(const FEColor& o) const {
    return {Modulate(b, o.b), Modulate(g, o.g), Modulate(r, o.r), Modulate(a, o.a)};
}
