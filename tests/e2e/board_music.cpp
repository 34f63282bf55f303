/*
 * Measures a recorded mix by the strength of chosen frequencies: the onset searches give frame
 * positions, from which the other functions read levels in steps of a tenth of a second. Nothing
 * is kept between calls, so they may run in any order.
 */
#include "tests/e2e/board_music.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace board_music {

namespace {
constexpr double kBirdsLow = 4300.0;
constexpr double kBirdsHigh = 6400.0;
constexpr double kBirdHeard = 200.0;  // a chirp reaches 300 to 1200; the room's and the music's tenths about 20
}  // namespace

std::int64_t Start(const wav::Sound& mix) {
    return wav::HeldToneOnset(mix, kBass[0], kLevel, 25, 300);
}

std::int64_t MarketStart(const wav::Sound& mix) {
    return wav::HeldToneOnset(mix, kMarketBass[0], kLevel, 25, 300);
}

double Level(const wav::Sound& mix, const std::int64_t at) {
    // The division comes first and drops the remainder: at 44100 a tenth is 4400 frames, not 4410.
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    std::array<double, 5> tenths{};
    for (std::size_t i = 0; i < tenths.size(); ++i) {
        for (const double hz : kBass) {
            tenths[i] = std::max(tenths[i], wav::ToneLevelAt(mix, hz, at + static_cast<std::int64_t>(i) * tenth));
        }
    }
    // Only the middle element need be in place: tenths of 2400, 300, 2500, 2400 and 6000 give
    // 2400, so neither the dip nor the peak counts.
    std::nth_element(tenths.begin(), tenths.begin() + 2, tenths.end());
    return tenths[2];
}

double BirdsLevel(const wav::Sound& mix, const std::int64_t at) {
    const std::vector<std::int16_t> stretch = mix.Channel(0, at, at + 100 * (mix.rate / 1000));
    double energy = 0.0;
    for (double hz = kBirdsLow; hz <= kBirdsHigh; hz += 50.0) {
        const double level = wav::ToneLevel(stretch, mix.rate, hz);
        energy += level * level;
    }
    // Root of the summed squares over 43 probes: levels of 120 and 160 alone give 200, just enough
    // for kBirdHeard.
    return std::sqrt(energy);
}

int BirdTenths(const wav::Sound& mix, const std::int64_t from, const std::int64_t to) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    int calls = 0;
    // Only whole tenths count, so a shorter remainder is left out and an empty or reversed range
    // gives 0.
    for (std::int64_t at = from; at + tenth <= to; at += tenth) {
        calls += BirdsLevel(mix, at) >= kBirdHeard ? 1 : 0;
    }
    return calls;
}

double VoiceBandLevel(const wav::Sound& mix, const std::int64_t from, const std::int64_t to) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    double sum = 0.0;
    int count = 0;
    for (std::int64_t at = from; at + tenth <= to; at += tenth) {
        const std::vector<std::int16_t> stretch = mix.Channel(0, at, at + tenth);
        double energy = 0.0;
        for (double hz = 460.0; hz <= 1200.0; hz += 20.0) {
            const double level = wav::ToneLevel(stretch, mix.rate, hz);
            energy += level * level;
        }
        sum += std::sqrt(energy);
        ++count;
    }
    // A range shorter than a tenth has no mean and gives 0.
    return count == 0 ? 0.0 : sum / count;
}

}  // namespace board_music
