// cColour8: four 8-bit channels packed in one 32-bit word. Scaling and blending treat the four bytes
// alike; which byte is which channel is up to the renderer that consumes the colour.
#pragma once
#include <cstdint>

class cColour8 {
public:
    cColour8() = default;  // deliberately uninitialised
    constexpr explicit cColour8(std::uint32_t rgba) : m_RGBA(rgba) {}

    // Each channel times k/256 with k = the low 8 bits of trunc(255 f): f = 1 maps 255 to 254.
    [[nodiscard]] cColour8 operator*(float f) const;

    // Per channel ((a (255 - k)) >> 8) + ((b k) >> 8), capped at 255, with k = the low 8 bits of trunc(255 t).
    [[nodiscard]] static cColour8 Lerp(const cColour8& a, const cColour8& b, float t);

    constexpr bool operator==(const cColour8&) const = default;

    std::uint32_t m_RGBA;
};
