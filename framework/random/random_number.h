// Seeded random numbers: one generator state, and the game service with a reproducible critical
// stream and a clock-started cosmetic one.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"

// The minimal standard generator of Park and Miller (multiplier 16807, modulus 2^31 - 1, Schrage's
// decomposition) with its stored state masked by 0x075BD924 before and after every step.
class RandomNumber {
public:
    static constexpr std::int32_t kMask = 0x075BD924;
    static constexpr std::int32_t kModulus = 0x7FFFFFFF;

    // The value is taken as a stored (masked) state, unchanged.
    void SetSeed(std::int32_t seed) { m_Seed = seed; }
    [[nodiscard]] std::int32_t GetSeed() const { return m_Seed; }

    // The next value in [0, 1).
    float FRand();

private:
    std::int32_t m_Seed = 1;
};

class RandomNumberManager : public BasicSingleton<RandomNumberManager> {
public:
    RandomNumberManager();

    // The critical stream starts from a fixed value, the non-critical one from the real clock.
    void Initialise();

    float FRand() { return m_CriticalRand.FRand(); }
    float FRand(float min, float max) { return min + (max - min) * m_CriticalRand.FRand(); }
    float NonCriticalFRand(float min, float max) { return min + (max - min) * m_NonCriticalRand.FRand(); }
    // In [min, max - 1] for min below max.
    std::int32_t NonCriticalRand(std::int32_t min, std::int32_t max);

    RandomNumber m_CriticalRand;
    RandomNumber m_NonCriticalRand;
};
