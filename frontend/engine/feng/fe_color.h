// The front end's colour (four signed 32-bit channels, b, g, r, a) and the four-word value of a key.
#pragma once
#include <cstdint>

struct FEColor {
    std::int32_t b = 0;
    std::int32_t g = 0;
    std::int32_t r = 0;
    std::int32_t a = 0;

    FEColor() = default;
    FEColor(std::int32_t b_, std::int32_t g_, std::int32_t r_, std::int32_t a_) : b(b_), g(g_), r(r_), a(a_) {}
    explicit FEColor(std::uint32_t argb)
        : b(static_cast<std::int32_t>(argb & 0xFF)),
          g(static_cast<std::int32_t>((argb >> 8) & 0xFF)),
          r(static_cast<std::int32_t>((argb >> 16) & 0xFF)),
          a(static_cast<std::int32_t>(argb >> 24)) {}

    // Each channel clamped to 0..255, packed as 0xAARRGGBB.
    [[nodiscard]] std::uint32_t Packed() const;
    explicit operator std::uint32_t() const { return Packed(); }

    FEColor& operator+=(const FEColor& o) {
        b += o.b;
        g += o.g;
        r += o.r;
        a += o.a;
        return *this;
    }
    [[nodiscard]] FEColor operator-(const FEColor& o) const { return {b - o.b, g - o.g, r - o.r, a - o.a}; }
    [[nodiscard]] bool operator==(const FEColor&) const = default;

    // Both clamped to 0..255, then x × y / 255 rounded toward zero.
    [[nodiscard]] static std::int32_t Modulate(std::int32_t x, std::int32_t y);
    [[nodiscard]] FEColor Modulate(const FEColor& other) const;
};

// One key value: four words, read by the track's parameter type.
struct FEGenericVal {
    std::uint32_t Data[4] = {};
};
