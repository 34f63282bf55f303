/*
 * Each draw advances one shared 32-bit state, so the sequence depends on the seed and the order of
 * calls.
 */
#include "audio/runtime/brisel/runtime_rand.h"

namespace audio::BriselRT {

namespace {
std::uint32_t gRuntimeRandState = kRuntimeRandDefaultSeed;
}  // namespace

void SeedRuntimeRand(const std::uint32_t seed) {
    gRuntimeRandState = seed;
}

int RuntimeRand() {
    gRuntimeRandState = gRuntimeRandState * 1103515245u + 12345u;
    // From seed 1 the state becomes 1103527590, which gives 16838.
    return static_cast<int>((gRuntimeRandState >> 16) & 0x7FFFu);
}

}  // namespace audio::BriselRT
