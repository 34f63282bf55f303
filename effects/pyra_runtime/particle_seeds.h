// Seeds that follow from a key (an effect's name, an emitter's place in its effect, a parent particle's
// seed) rather than from how many seeds were drawn before them, so that effects starting in another order,
// or after another load, draw alike.
#pragma once
#include <cstdint>

namespace ParticleSeeds {

// Keys that differ by one give unrelated seeds.
[[nodiscard]] constexpr std::uint32_t Spread(std::uint32_t key) {
    key ^= key >> 16;
    key *= 0x7FEB352Du;
    key ^= key >> 15;
    key *= 0x846CA68Bu;
    key ^= key >> 16;
    return key;
}

// The seed of the n-th (from 0) of several things keyed alike: 42 apart, as consecutive seeds are.
[[nodiscard]] constexpr std::uint32_t Keyed(std::uint32_t key, std::uint32_t n) {
    return Spread(key) + 42u * (n + 1u);
}

}  // namespace ParticleSeeds
