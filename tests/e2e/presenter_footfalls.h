// The presenter's footfalls as the end-to-end tests hear them with -sound: each time he sets a foot down he
// plays the footstep sound, whose two tones the mix shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/wav_measure.h"

namespace presenter_footfalls {

inline constexpr double kShortestStride = 0.2;  // seconds from one footfall to the next as he runs
inline constexpr double kLongestStride = 1.5;   // a longer pause, and he stood between the two

// Where his footfalls are heard in the mix.
[[nodiscard]] std::vector<std::int64_t> Footfalls(const wav::Sound& mix);
// Each footfall heard apart from the one before it: none closer than the shortest stride.
[[nodiscard]] bool EachApart(const std::vector<std::int64_t>& footfalls, int rate);
// His walks: the footfalls split wherever he stood between two of them.
[[nodiscard]] std::vector<std::vector<std::int64_t>> Walks(const std::vector<std::int64_t>& footfalls, int rate);
// The onsets in seconds, for a test's messages.
[[nodiscard]] std::string Seconds(const std::vector<std::int64_t>& onsets, int rate);

}  // namespace presenter_footfalls
