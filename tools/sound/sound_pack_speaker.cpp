/*
 * Synthesises a remote speaker sample as 16-bit PCM, the sum of two sines, and has WriteWiiWav
 * encode it at 8000 Hz.
 */
#include "tools/sound/sound_pack_speaker.h"

#include <cmath>
#include <numbers>

#include "tools/formats/wiiwav_writer.h"

namespace Tools {

std::vector<std::uint8_t> MakeSpeakerSample(const std::size_t n) {
    // Two peaks of a quarter scale add up to half scale at most, about 16384, so the cast cannot
    // overflow.
    constexpr double kLevel = 0.25 * 32767.0;  // each tone's peak
    const TonePair tones = SpeakerTonePair(n);
    std::vector<std::int16_t> pcm(kSpeakerSampleRate * kSpeakerSampleMs / 1000);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / kSpeakerSampleRate;
        const double both = std::sin(2.0 * std::numbers::pi * tones.low * t) +
                            std::sin(2.0 * std::numbers::pi * tones.high * t);
        pcm[i] = static_cast<std::int16_t>(std::lround(kLevel * both));
    }
    WiiWavOptions options;
    options.sampleRate = kSpeakerSampleRate;
    return WriteWiiWav(pcm, options);
}

}  // namespace Tools
