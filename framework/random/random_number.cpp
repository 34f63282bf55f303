#include "framework/random/random_number.h"

#include "framework/clocks/clocks.h"

float RandomNumber::FRand() {
    for (;;) {
        std::int32_t x = m_Seed ^ kMask;
        // A masked state that is a multiple of the modulus (stored seeds 0x075BD924, its XOR with
        // 0x7FFFFFFF, and its XOR with 0x80000001) is a fixed point of the step: every later draw
        // would be 0. Such a state restarts where a stored seed of 0 starts.
        if (x % kModulus == 0) {
            x = kMask;
        }
        const std::int32_t k = x / 127773;
        x = 16807 * (x - k * 127773) - 2836 * k;
        if (x < 0) {
            x += kModulus;
        }
        m_Seed = x ^ kMask;
        // 0x1p-31f is the single-precision constant 4.656613e-10 (bits 0x30000000).
        const float value = static_cast<float>(x) * 0x1p-31f;
        if (value != 1.0f) {  // rounding to single precision can reach 1.0; draw again
            return value;
        }
    }
}

RandomNumberManager::RandomNumberManager() {
    m_CriticalRand.SetSeed(0);
    m_NonCriticalRand.SetSeed(0);
    SetInstance(this);
}

void RandomNumberManager::Initialise() {
    m_CriticalRand.SetSeed(static_cast<std::int32_t>(0xFEEEFEEEu));
    m_NonCriticalRand.SetSeed(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL].mTicks / 3);
}

std::int32_t RandomNumberManager::NonCriticalRand(std::int32_t min, std::int32_t max) {
    // The span is taken as a float from its exact 64-bit value, so wide ranges do not overflow.
    const std::int64_t span = std::int64_t{max} - min;
    std::int64_t offset = static_cast<std::int64_t>(m_NonCriticalRand.FRand() * static_cast<float>(span));
    // Rounding the product to single precision can reach the span itself; max stays excluded.
    if (span > 0 && offset >= span) {
        offset = span - 1;
    } else if (span < 0 && offset <= span) {
        offset = span + 1;
    }
    return static_cast<std::int32_t>(min + offset);
}
