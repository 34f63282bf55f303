/*
 * Turns the float into an 8-bit integer weight, then scales each byte separately and drops the
 * fraction, so no channel carries into its neighbour.
 */
#include "foundation/maths/colour8.h"

#include <algorithm>

#include "foundation/maths/float_convert.h"

namespace {

// The mask wraps instead of clamping: a factor of 2 gives 510, which becomes 254.
std::uint32_t Colour8Factor(float f) { return static_cast<std::uint32_t>(TruncateToInt32(255.0f * f)) & 0xFFu; }

std::uint32_t Colour8Channel(std::uint32_t word, int index) { return (word >> (8 * index)) & 0xFFu; }

}  // namespace

cColour8 cColour8::operator*(float f) const {
    const std::uint32_t k = Colour8Factor(f);
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t c = std::min<std::uint32_t>((Colour8Channel(m_RGBA, i) * k) >> 8, 255u);
        out |= c << (8 * i);
    }
    return cColour8(out);
}

cColour8 cColour8::Lerp(const cColour8& a, const cColour8& b, float t) {
    const std::uint32_t k = Colour8Factor(t);
    // The weights sum to 255 while the shift divides by 256, so blending 255 with 255 at t = 0
    // gives 254.
    const std::uint32_t ka = (255u - k) & 0xFFu;
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t fromA = std::min<std::uint32_t>((Colour8Channel(a.m_RGBA, i) * ka) >> 8, 255u);
        const std::uint32_t fromB = std::min<std::uint32_t>((Colour8Channel(b.m_RGBA, i) * k) >> 8, 255u);
        out |= std::min<std::uint32_t>(fromA + fromB, 255u) << (8 * i);
    }
    return cColour8(out);
}
