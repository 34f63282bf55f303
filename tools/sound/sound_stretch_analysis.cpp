/*
 * Finds, for each whole frame of a sound, the distance at which the signal most resembles itself,
 * and packs these distances as bytes behind a six-byte head. The search compares a frame with
 * later stretches of the same length by normalised correlation, so loudness does not sway it.
 */
#include "tools/sound/sound_stretch_analysis.h"

#include <algorithm>
#include <cmath>

namespace Tools {

namespace {

// The shift whose lagged frame correlates best (normalised) with the frame at `at`.
int BestShift(const std::vector<std::int16_t>& x, std::size_t at, int half, int frame) {
    const int last = std::min(half + 255, frame);
    int best = half;
    // Below the lowest possible correlation of -1, so the first shift that fits is always taken.
    double bestScore = -2.0;
    double energy = 0.0;
    for (int k = 0; k < frame; ++k) {
        energy += static_cast<double>(x[at + static_cast<std::size_t>(k)]) * x[at + static_cast<std::size_t>(k)];
    }
    for (int d = half; d <= last; ++d) {
        // Larger shifts would read past the end too, so the search stops. If even the smallest
        // does not fit, the result stays at half and the stored byte is 0.
        if (at + static_cast<std::size_t>(d + frame) > x.size()) {
            break;
        }
        double cross = 0.0;
        double lagged = 0.0;
        for (int k = 0; k < frame; ++k) {
            const double a = x[at + static_cast<std::size_t>(k)];
            const double b = x[at + static_cast<std::size_t>(k + d)];
            cross += a * b;
            lagged += b * b;
        }
        const double norm = std::sqrt(energy * lagged);
        const double score = norm > 0.0 ? cross / norm : 0.0;
        // The small margin keeps rounding noise from deciding between equal scores, so the
        // shortest shift wins. In silence every score is 0 and the byte is 0.
        if (score > bestScore + 1e-9) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

}  // namespace

std::vector<std::uint8_t> WriteStretchAnalysis(const std::vector<std::int16_t>& samples, int half, std::string& error) {
    if (half < 1 || half > 255) {
        error = "the half frame " + std::to_string(half) + " is not from 1 to 255";
        return {};
    }
    const int frame = 2 * half;
    const auto count = static_cast<std::uint32_t>(samples.size());
    std::vector<std::uint8_t> out = {0,
                                     static_cast<std::uint8_t>(half),
                                     static_cast<std::uint8_t>(count >> 24),
                                     static_cast<std::uint8_t>(count >> 16),
                                     static_cast<std::uint8_t>(count >> 8),
                                     static_cast<std::uint8_t>(count)};
    // A tail shorter than a frame gets no byte, though the count in the head includes it: 1050
    // samples with a half of 100 give five bytes.
    for (std::size_t at = 0; at + static_cast<std::size_t>(frame) <= samples.size();
         at += static_cast<std::size_t>(frame)) {
        out.push_back(static_cast<std::uint8_t>(BestShift(samples, at, half, frame) - half));
    }
    return out;
}

}  // namespace Tools
