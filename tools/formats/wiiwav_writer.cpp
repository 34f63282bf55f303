/*
 * Compresses 16-bit samples to 4-bit ADPCM in frames of 14 samples and puts a 96-byte big-endian
 * header before them. EncodeDspAdpcm tries every pair of coefficient set and shift on each frame
 * through TryFrame, keeps the one with the least squared error, and hands its decoded history to
 * the next frame, so frames must be coded in order. WriteWiiWav then fills in the header from the
 * result and the options.
 */
#include "tools/formats/wiiwav_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int kSamplesPerFrame = 14;
constexpr int kNibblesPerFrame = 16;
constexpr std::size_t kHeaderBytes = 96;

struct Decoded {
    std::int64_t error = std::numeric_limits<std::int64_t>::max();
    std::uint8_t header = 0;
    std::uint8_t nibbles[kSamplesPerFrame] = {};
    int hist1 = 0;
    int hist2 = 0;
};

// The sums carry 11 fraction bits and 1024 is the rounding half. With both coefficients 0, nibble
// 3 at scale 4 gives (12 << 11) + 1024 = 25600, which shifts down to 12.
std::int16_t DecodeOne(int nibble, int scale, int c1, int c2, int hist1, int hist2) {
    const int value = ((nibble * scale) << 11) + 1024 + c1 * hist1 + c2 * hist2;
    return static_cast<std::int16_t>(std::clamp(value >> 11, -32768, 32767));
}

Decoded TryFrame(const std::int16_t* in, int count, int index, int shift, int hist1, int hist2) {
    Decoded d;
    d.error = 0;
    // The set goes in the high nibble and the shift in the low: set 3 with shift 5 gives 0x35.
    d.header = static_cast<std::uint8_t>((index << 4) | shift);
    const int c1 = Tools::kWiiWavCoefficients[index * 2];
    const int c2 = Tools::kWiiWavCoefficients[index * 2 + 1];
    const int scale = 1 << shift;
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        const int target = i < count ? in[i] : 0;
        const int predicted = (c1 * hist1 + c2 * hist2 + 1024) >> 11;
        const double ideal = static_cast<double>(target - predicted) / scale;
        int best = 0;
        std::int64_t bestError = std::numeric_limits<std::int64_t>::max();
        // The rounded residual and its neighbours, so clamping in the decoder is accounted for.
        const int centre = static_cast<int>(ideal < 0 ? ideal - 0.5 : ideal + 0.5);
        for (int n = std::max(-8, centre - 1); n <= std::min(7, centre + 1); ++n) {
            const int out = DecodeOne(n, scale, c1, c2, hist1, hist2);
            const std::int64_t e = static_cast<std::int64_t>(out - target) * (out - target);
            if (e < bestError) {
                bestError = e;
                best = n;
            }
        }
        // Here the loop above had no candidate: a centre of 20 would run from 19 to 7. The nearest
        // end of the nibble range is taken instead, 7 in that case.
        if (centre < -9 || centre > 8) {
            const int n = std::clamp(centre, -8, 7);
            const int out = DecodeOne(n, scale, c1, c2, hist1, hist2);
            bestError = static_cast<std::int64_t>(out - target) * (out - target);
            best = n;
        }
        const int out = DecodeOne(best, scale, c1, c2, hist1, hist2);
        d.nibbles[i] = static_cast<std::uint8_t>(best & 0xF);
        // Samples past the end of the input are coded towards 0 but do not count in the choice of
        // header.
        d.error += i < count ? bestError : 0;
        hist2 = hist1;
        // The history is the decoded sample, not the source one, so prediction here matches what a
        // decoder will have and coding errors do not build up unseen.
        hist1 = out;
    }
    d.hist1 = hist1;
    d.hist2 = hist2;
    return d;
}

void Be16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}

void Be32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    Be16(out, at, static_cast<std::uint16_t>(v >> 16));
    Be16(out, at + 2, static_cast<std::uint16_t>(v));
}

// Addresses count nibbles, and each frame's first two are its header: sample 0 is at 2, sample 13
// at 15 and sample 14 at 18.
std::uint32_t NibbleAddress(std::uint32_t sample) {
    return (sample / kSamplesPerFrame) * kNibblesPerFrame + 2 + sample % kSamplesPerFrame;
}

}  // namespace

namespace Tools {

DspAdpcm EncodeDspAdpcm(const std::vector<std::int16_t>& pcm, std::uint32_t loopStartSample) {
    const auto samples = static_cast<std::uint32_t>(std::max<std::size_t>(pcm.size(), 1));
    const std::uint32_t frames = (samples + kSamplesPerFrame - 1) / kSamplesPerFrame;
    DspAdpcm out;
    out.frames.assign(frames * 8u, 0);
    int hist1 = 0;
    int hist2 = 0;
    const std::uint32_t loopFrame = loopStartSample / kSamplesPerFrame;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::uint32_t first = f * kSamplesPerFrame;
        // 20 samples make 2 frames with counts 14 and 6. Empty input still makes one frame, with
        // count 0; the inner min keeps the subtraction from wrapping.
        const int count = static_cast<int>(
            std::min<std::size_t>(kSamplesPerFrame, pcm.size() - std::min<std::size_t>(first, pcm.size())));
        Decoded best;
        for (int index = 0; index < 8; ++index) {
            for (int shift = 0; shift <= 12; ++shift) {
                Decoded d = TryFrame(pcm.data() + first, count, index, shift, hist1, hist2);
                // Ties keep the earlier candidate, so a frame of silence after zero history gets
                // header 0.
                if (d.error < best.error) {
                    best = d;
                }
            }
        }
        if (f == 0) {
            out.firstHeader = best.header;
        }
        // Taken before the history moves on, so it holds the two decoded samples just ahead of the
        // loop frame: for loop start 28 that is frame 2 and samples 27 and 26.
        if (f == loopFrame) {
            out.loopHeader = best.header;
            out.loopHist1 = static_cast<std::int16_t>(hist1);
            out.loopHist2 = static_cast<std::int16_t>(hist2);
        }
        std::uint8_t* frame = &out.frames[f * 8u];
        frame[0] = best.header;
        for (int i = 0; i < kSamplesPerFrame; i += 2) {
            // The earlier sample takes the high nibble: -1 is stored as 0xF, and followed by 3 it
            // gives 0xF3.
            frame[1 + i / 2] = static_cast<std::uint8_t>((best.nibbles[i] << 4) | best.nibbles[i + 1]);
        }
        hist1 = best.hist1;
        hist2 = best.hist2;
    }
    return out;
}

std::vector<std::uint8_t> WriteWiiWav(const std::vector<std::int16_t>& pcm, const WiiWavOptions& options) {
    const auto samples = static_cast<std::uint32_t>(std::max<std::size_t>(pcm.size(), 1));
    const std::uint32_t frames = (samples + kSamplesPerFrame - 1) / kSamplesPerFrame;
    const DspAdpcm encoded = EncodeDspAdpcm(pcm, options.loopStartSample);
    std::vector<std::uint8_t> out(kHeaderBytes, 0);
    out.insert(out.end(), encoded.frames.begin(), encoded.frames.end());
    const std::uint8_t firstHeader = encoded.firstHeader;
    const std::uint8_t loopHeader = encoded.loopHeader;
    const int loopHist1 = encoded.loopHist1;
    const int loopHist2 = encoded.loopHist2;
    // The true count, 0 for empty input, whereas the sizes and addresses below count at least one
    // sample.
    Be32(out, 0x00, static_cast<std::uint32_t>(pcm.size()));
    Be32(out, 0x04, frames * kNibblesPerFrame);
    Be32(out, 0x08, options.sampleRate);
    Be16(out, 0x0C, options.loop ? 1 : 0);
    Be16(out, 0x0E, 0);
    Be32(out, 0x10, options.loop ? NibbleAddress(options.loopStartSample) : 2);
    // The address of the last sample itself, not one past it: 20 samples give 16 + 2 + 5 = 23.
    Be32(out, 0x14, NibbleAddress(samples - 1));
    Be32(out, 0x18, 2);
    for (int i = 0; i < 16; ++i) {
        Be16(out, 0x1C + static_cast<std::size_t>(i) * 2, static_cast<std::uint16_t>(kWiiWavCoefficients[i]));
    }
    Be16(out, 0x3E, firstHeader);
    if (options.loop) {
        // A loop that starts inside a frame restarts with the history it had there; we loop on frames.
        Be16(out, 0x44, loopHeader);
        Be16(out, 0x46, static_cast<std::uint16_t>(loopHist1));
        Be16(out, 0x48, static_cast<std::uint16_t>(loopHist2));
    }
    return out;
}

}  // namespace Tools
