/*
 * Finds the footstep sound's onsets in a mix and measures the gaps between neighbours in seconds,
 * which needs rising onsets and the mix's own rate.
 */
#include "tests/e2e/presenter_footfalls.h"

#include "audio/game/sound_tables.h"
#include "tests/e2e/pack_tones.h"

namespace presenter_footfalls {

namespace {

double Apart(const std::int64_t from, const std::int64_t to, const int rate) {
    return static_cast<double>(to - from) / rate;
}

}  // namespace

std::vector<std::int64_t> Footfalls(const wav::Sound& mix) {
    return pack_tones::Onsets(mix, Sounds::SFX::Footsteps::g_Step);
}

bool EachApart(const std::vector<std::int64_t>& footfalls, const int rate) {
    // An empty list or a lone footfall passes, having no gap to measure.
    for (std::size_t i = 1; i < footfalls.size(); ++i) {
        if (Apart(footfalls[i - 1], footfalls[i], rate) < kShortestStride) {
            return false;
        }
    }
    return true;
}

std::vector<std::vector<std::int64_t>> Walks(const std::vector<std::int64_t>& footfalls, const int rate) {
    std::vector<std::vector<std::int64_t>> walks;
    for (std::size_t i = 0; i < footfalls.size(); ++i) {
        // The first footfall opens a walk, so back() has one to add to; at rate 48000 a gap of
        // 96000 is 2.0 s and opens another.
        if (i == 0 || Apart(footfalls[i - 1], footfalls[i], rate) > kLongestStride) {
            walks.emplace_back();
        }
        walks.back().push_back(footfalls[i]);
    }
    return walks;
}

std::string Seconds(const std::vector<std::int64_t>& onsets, const int rate) {
    std::string text;
    for (const std::int64_t at : onsets) {
        // The leading space lets the text follow a label directly.
        text += " " + std::to_string(static_cast<double>(at) / rate);
    }
    return text;
}

}  // namespace presenter_footfalls
