// The event runtime's random numbers for pan, reverb, volume, pitch and delays of playing instances: a
// seeded generator of the C library's shape (0 to 0x7FFF), so that a run replays from its seed.
#pragma once
#include <cstdint>

namespace audio::BriselRT {

inline constexpr std::uint32_t kRuntimeRandDefaultSeed = 1;

void SeedRuntimeRand(std::uint32_t seed);
[[nodiscard]] int RuntimeRand();

}  // namespace audio::BriselRT
