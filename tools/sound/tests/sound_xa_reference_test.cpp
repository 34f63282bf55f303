// Our XA encoder beside libavcodec: the blocks it writes for our tune decode, in our decoder, close to
// the tune, and, laid out as CD-XA sound groups, decode in libavcodec within 32 of ours at 16-bit scale,
// RMS 6 (measured: 16 and 3.7). libavcodec rounds each prediction to a whole sample and keeps its
// history in integers; ours is unrounded single precision; filter 2's predictor has a gain of 64 at low
// frequencies, which carries those roundings of at most 1/2 on. The encoder keeps every block clear of
// clipping, so the difference is that rounding alone, as the last check shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/engine/codecs/snd_xa.h"
#include "tools/sound/sound_xa_encoder.h"
#include "tools/sound/tests/layer3_references.h"


namespace {

TEST(XaReferenceTest, OurBlocksDecodeNearTheTuneAndNearLibavcodec) {
    const std::vector<std::int16_t> tune = layer3_references::Tune("title_loop", 32000);
    ASSERT_FALSE(tune.empty());
    const std::vector<std::uint8_t> blocks = Tools::EncodeXaBlocks(tune);
    ASSERT_EQ(blocks.size(), (tune.size() + 27) / 28 * Snd::kXaBlockBytes);

    Snd::CQVXABLKDecf decoder;
    ASSERT_EQ(decoder.Feed(blocks.data(), static_cast<int>(blocks.size()), static_cast<int>(tune.size())), 0);
    std::vector<float> ours(tune.size());
    std::size_t got = 0;
    for (int n = decoder.Decode(ours.data(), 1000); n > 0; n = decoder.Decode(ours.data() + got, 1000)) {
        got += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(got, tune.size());
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        signal += static_cast<double>(tune[i]) * tune[i];
        noise += (ours[i] - tune[i]) * (ours[i] - tune[i]);
    }
    EXPECT_GT(10.0 * std::log10(signal / noise), 30.0);  // dB

    const std::vector<float> reference = layer3_references::DecodeAvcodecXa(layer3_references::XaSoundGroups(blocks));
    ASSERT_GE(reference.size(), tune.size());
    float worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        worst = std::max(worst, std::abs(ours[i] - reference[i]));
        sum += (ours[i] - reference[i]) * (ours[i] - reference[i]);
    }
    EXPECT_LE(worst, 32.0f);
    EXPECT_LE(std::sqrt(sum / static_cast<double>(tune.size())), 6.0);
    // The whole difference is that rounding: our blocks with the prediction rounded and the history held
    // to whole 16-bit samples decode exactly as libavcodec decodes the groups.
    int p1 = 0;
    int p2 = 0;
    static constexpr int kK1[4] = {0, 60, 115, 98};
    static constexpr int kK2[4] = {0, 0, -52, -55};
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const std::uint8_t* block = blocks.data() + i / 28 * Snd::kXaBlockBytes;
        const int k = static_cast<int>(i % 28);
        const int filter = block[0] >> 4;
        const int v = static_cast<int>(Snd::XaCodeValue(block[0] & 15, block[1 + k / 2] >> ((k & 1) != 0 ? 0 : 4))) +
                      ((p1 * kK1[filter] + p2 * kK2[filter] + 32) >> 6);
        p2 = p1;
        p1 = std::clamp(v, -32768, 32767);
        ASSERT_EQ(static_cast<float>(p1), reference[i]) << i;
    }
}

}  // namespace
