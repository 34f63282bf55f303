// Measures of a 16-bit PCM WAV file, for tests of what a program played: its length, the level and
// pitch of a stretch of one channel, where sounds start (onsets) and the silences between them (gaps).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wav {

struct Sound {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;  // interleaved

    [[nodiscard]] std::int64_t Frames() const {
        return channels == 0 ? 0 : static_cast<std::int64_t>(samples.size()) / channels;
    }
    [[nodiscard]] double Seconds() const { return rate == 0 ? 0.0 : static_cast<double>(Frames()) / rate; }
    // One channel's samples from frame `from` up to `to` (clamped; to < 0: the end).
    [[nodiscard]] std::vector<std::int16_t> Channel(int channel, std::int64_t from = 0, std::int64_t to = -1) const;
};

// Reads a RIFF WAV file of 16-bit PCM; false, with the reason, for anything else.
bool Read(const std::string& path, Sound& sound, std::string* error);

// Root mean square, 0 to 32768.
[[nodiscard]] double Rms(const std::vector<std::int16_t>& samples);
[[nodiscard]] int Peak(const std::vector<std::int16_t>& samples);
// The frequency of the strongest period (autocorrelation) between minHz and maxHz; 0 when the
// stretch is silent or has no clear period.
[[nodiscard]] double PitchHz(const std::vector<std::int16_t>& samples, int rate, double minHz = 50.0,
                             double maxHz = 4000.0);

// The amplitude (0 to 32768) of the sine at `hz` in the stretch, Hann-windowed: a tone found beside others,
// such as a sound effect under music.
[[nodiscard]] double ToneLevel(const std::vector<std::int16_t>& samples, int rate, double hz);
// The level of the tone at `hz` in the front left channel over the 100 ms from frame `from`.
[[nodiscard]] double ToneLevelAt(const Sound& mix, double hz, std::int64_t from);
// The level of the tone at `hz` over the 100 ms from frame `from` in all the speakers together (the root of
// the sum of each channel's level squared): the same wherever the mix places it, its panning keeping the
// power it gives the speakers.
[[nodiscard]] double SpeakersToneLevelAt(const Sound& mix, double hz, std::int64_t from);
// Where the tone at `hz` first reaches `level` in the front left channel and holds it for `holdMs` (each
// tenth of a second measured), looked for every `stepMs`; -1 when it never does. A hold longer than a tenth
// passes over a click that reaches every tone for a moment.
[[nodiscard]] std::int64_t HeldToneOnset(const Sound& mix, double hz, double level, int stepMs, int holdMs = 100);

// Stretches of `window` samples whose level (RMS) is at least `threshold`: loud, or not.
struct Run {
    std::int64_t from = 0;  // sample index, a multiple of the window
    std::int64_t to = 0;
};
// Where the level rises to the threshold after a quiet window (or at the start).
[[nodiscard]] std::vector<std::int64_t> Onsets(const std::vector<std::int16_t>& samples, double threshold,
                                               int window);
// Quiet runs of at least `minimum` samples, between or around the loud ones.
[[nodiscard]] std::vector<Run> Gaps(const std::vector<std::int16_t>& samples, double threshold, int window,
                                    std::int64_t minimum);

}  // namespace wav
