// Time-stretch analysis data for a run of samples: frames of L = 2 x half samples, each with one byte
// giving the overlap shift d = half + byte (at most L) at which the signal best matches itself, so that a
// frame repeated or dropped there joins without a seam.
//   byte 0: 0; byte 1: half; bytes 2-5: the samples covered (big-endian); then one byte a frame
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

inline constexpr int kStretchHalfFrame = 100;  // L = 200: 6 ms at 32000 Hz

// The analysis, or nothing with the error (a half frame outside 1..255).
[[nodiscard]] std::vector<std::uint8_t> WriteStretchAnalysis(const std::vector<std::int16_t>& samples, int half,
                                                             std::string& error);

}  // namespace Tools
