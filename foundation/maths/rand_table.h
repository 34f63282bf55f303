// The shared table of random fractions: independent of the game's seeded random channels, read at a
// running position that every reader advances.
#pragma once
#include <array>
#include <cstdint>

inline constexpr std::uint32_t RandTableMask = 1023;
// 1024 fractions in [0, 1], both ends included.
extern const std::array<float, RandTableMask + 1> Rand01Table;
extern std::uint32_t RandTablePos;

// The entry at the running position; the position then moves on by one.
[[nodiscard]] inline float NextRand01() {
    return Rand01Table[RandTablePos++ & RandTableMask];
}
