/*
 * Compresses samples block by block with an exhaustive search: each block is coded with all 52
 * pairs of filter and shift, and the pair with the smallest squared error is kept. The decoded
 * values at the end of the winner carry over as the history of the next block, so blocks must be
 * coded in order.
 */
#include "tools/sound/sound_xa_encoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/engine/codecs/snd_xa.h"

namespace Tools {

std::vector<std::uint8_t> EncodeXaBlocks(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    float s1 = 0.0f;
    float s2 = 0.0f;
    for (std::size_t at = 0; at < samples.size(); at += Snd::kXaBlockSamples) {
        // Starts as zeros, so a short last block is filled up with silence.
        float x[Snd::kXaBlockSamples] = {};
        for (int i = 0; i < Snd::kXaBlockSamples && at + static_cast<std::size_t>(i) < samples.size(); ++i) {
            x[i] = samples[at + static_cast<std::size_t>(i)];
        }
        double best = std::numeric_limits<double>::infinity();
        std::uint8_t bestBlock[Snd::kXaBlockBytes] = {};
        float bestS1 = 0.0f;
        float bestS2 = 0.0f;
        for (int filter = 0; filter < 4; ++filter) {
            for (int shift = 0; shift <= 12; ++shift) {
                const float k1 = Snd::kXaK1[filter];
                const float k2 = Snd::kXaK2[filter];
                const float step = static_cast<float>(1 << (12 - shift));
                // The first byte holds the filter in its high half and the shift in its low half:
                // filter 2 with shift 5 gives 25 in hex.
                std::uint8_t block[Snd::kXaBlockBytes] = {static_cast<std::uint8_t>((filter << 4) | shift)};
                float p1 = s1;
                float p2 = s2;
                double error = 0;
                bool clips = false;
                for (int i = 0; i < Snd::kXaBlockSamples; ++i) {
                    const float predicted = p1 * k1 + p2 * k2;
                    // Rounds the residual to whole steps and limits it to four signed bits. At
                    // shift 4 the step is 256, so a residual of 700 becomes 3, while 3000 is held
                    // at 7.
                    const int code = std::clamp(static_cast<int>(std::lround((x[i] - predicted) / step)), -8, 7);
                    // The order of the float additions matters, as another grouping can round
                    // differently and let the history drift from the decoder's.
                    const float v = (p1 * k1 + Snd::XaCodeValue(shift, code & 15)) + p2 * k2;
                    clips = clips || std::abs(v) > 32767.0f;
                    error += static_cast<double>(x[i] - v) * static_cast<double>(x[i] - v);
                    // Even samples take the high half of a byte and odd ones the low half.
                    block[1 + i / 2] = static_cast<std::uint8_t>(block[1 + i / 2] | ((code & 15) << ((i & 1) != 0 ? 0 : 4)));
                    // Predicts from decoded values, not from the input, because those are all a
                    // decoder has.
                    p2 = p1;
                    p1 = v;
                }
                if (!clips && error < best) {
                    best = error;
                    std::copy(block, block + Snd::kXaBlockBytes, bestBlock);
                    bestS1 = p1;
                    bestS2 = p2;
                }
            }
        }
        out.insert(out.end(), bestBlock, bestBlock + Snd::kXaBlockBytes);
        s1 = bestS1;
        s2 = bestS2;
    }
    return out;
}

}  // namespace Tools
