// The time-stretch filter: changes a voice's duration without changing its pitch, by repeating or
// dropping pieces of the signal at points chosen when the sound was built. Frames are L samples; each has
// one analysis byte giving its best overlap shift d = L/2 + byte.
//   analysis data: byte 0 (unused), byte 1 = L / 2, bytes 2-5 the input samples covered (big-endian),
//   then one byte a frame
#pragma once
#include <cstdint>

#include "audio/engine/filters/sfilter.h"

inline constexpr int TIMESTRETCH_MAX_FRAME = 510;

struct TIMESTRETCHSTATE {
    SFILTERNODE node;
    const std::uint8_t* cursor;
    std::int32_t packet;  // the voice's packet stream, or -1 for a sample in memory
    float ratio;          // output duration over input duration
    float error;          // samples output less the ratio times the samples consumed
    std::int32_t frame;   // L
    std::int32_t inputLeft;
    std::int32_t held;  // L while a frame is held
    float hold[TIMESTRETCH_MAX_FRAME];
    std::int32_t pending;
    std::int32_t readPosition;
    float output[2 * TIMESTRETCH_MAX_FRAME];
    float* input;  // the private input buffer
    std::int32_t capacity;
};

// A frame length below 2 leaves nothing to stretch: the filter then passes its input through. A voice
// number of 0 or more makes the filter wait for its packet stream to hold what it needs.
void SFILTER_timestretchinit(SFILTERNODE* state, const std::uint8_t* analysis, int voice);
// 4096 is 1.0; 8192 plays twice as long.
void SFILTER_timestretchsetratio(SFILTERNODE* state, int multiplier);
int SFILTER_timestretch(SFILTERNODE* state, int count, float* work, float* out, int channel);
void SFILTER_timestretchrestore(SFILTERNODE* state);

// The input samples the next count output samples will consume (for tests and the packet wait).
[[nodiscard]] int SFILTER_timestretchneeded(const TIMESTRETCHSTATE* s, int count);
