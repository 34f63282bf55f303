/*
 * Loads a 16-bit PCM WAV into interleaved samples and measures level, pitch, single tones, onsets
 * and quiet gaps. Read fills a Sound; Sound::Channel copies one channel out for the measures that
 * take a plain vector, while those that take a Sound read a channel where it lies, by a stride.
 * Both ways clamp their frames with ClampFrames. Onsets and Gaps share LoudWindows, so the same
 * threshold and window give them matching edges.
 */
#include "tests/support/wav_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wav {

namespace {

// Puts a little-endian number together: 0x44 0xAC gives 68 + 172 * 256 = 44100. The caller makes
// sure that at + bytes lies within b, and that bytes is at most 4, the width of the result.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    return v;
}

bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// Frames [from, to) of the sound, to < 0 meaning its end, clamped to the frames it has.
void ClampFrames(const Sound& sound, std::int64_t& from, std::int64_t& to) {
    const std::int64_t frames = sound.Frames();
    // The end is settled first because the start is clamped against it, so the length is never
    // negative: in 1,000 frames, 1200 to 1500 becomes 1000 to 1000, which is empty.
    to = to < 0 ? frames : std::min(to, frames);
    from = std::clamp<std::int64_t>(from, 0, to);
}

// One entry for each whole window, the rest left out: 1,050 samples in windows of 100 give 10. The
// window must be above 0, or the loop would not move on.
std::vector<bool> LoudWindows(const std::vector<std::int16_t>& samples, double threshold, int window) {
    std::vector<bool> loud;
    for (std::size_t at = 0; at + static_cast<std::size_t>(window) <= samples.size();
         at += static_cast<std::size_t>(window)) {
        const std::vector<std::int16_t> part(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                             samples.begin() + static_cast<std::ptrdiff_t>(at) + window);
        loud.push_back(Rms(part) >= threshold);
    }
    return loud;
}

}  // namespace

std::vector<std::int16_t> Sound::Channel(int channel, std::int64_t from, std::int64_t to) const {
    ClampFrames(*this, from, to);
    std::vector<std::int16_t> out(static_cast<std::size_t>(to - from));
    if (out.empty()) {
        return out;
    }
    // Frame f of a channel lies at f * channels + channel: frame 3 of a stereo sound's second
    // channel is sample 7. The channel is not clamped and must be one the sound has.
    const std::int16_t* in = samples.data() + from * channels + channel;
    for (std::int16_t& sample : out) {
        sample = *in;
        in += channels;
    }
    return out;
}

// Walks the chunks after the 12-byte header up to the first data chunk. A file that does not open
// or has the wrong header leaves the caller's sound as it was; a later failure leaves it reset,
// perhaps with its format filled in.
bool Read(const std::string& path, Sound& sound, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(error, "cannot open " + path);
    }
    // Read in one go: a run's sound is tens of megabytes, slow to read a byte at a time under the sanitizers.
    in.seekg(0, std::ios::end);
    std::vector<std::uint8_t> b(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return Fail(error, path + " is not a RIFF WAVE file");
    }
    sound = Sound{};
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // Compared with what is left rather than by adding, so a huge size cannot wrap; the loop's
        // condition keeps body within the buffer.
        if (size > b.size() - body) {
            return Fail(error, path + ": a chunk at " + std::to_string(at) + " runs past the end");
        }
        // The sample width is read at offset 14, hence the 16 bytes. A shorter format chunk is
        // skipped like an unknown one, and data after it is refused.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (Le(b, body, 2) != 1 || Le(b, body + 14, 2) != 16) {
                return Fail(error, path + " is not 16-bit PCM");
            }
            sound.channels = static_cast<int>(Le(b, body + 2, 2));
            sound.rate = static_cast<int>(Le(b, body + 4, 4));
            format = sound.channels > 0;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!format) {
                return Fail(error, path + ": data before the format");
            }
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                sound.samples.push_back(static_cast<std::int16_t>(Le(b, body + i, 2)));
            }
            return true;
        }
        // RIFF pads a chunk to an even length without counting the pad: a body of 5 bytes takes 6.
        at = body + size + (size & 1);
    }
    return Fail(error, path + " has no data");
}

double Rms(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const std::int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

int Peak(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (const std::int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

namespace {

// The tone's level over n samples a stride apart (one channel of an interleaved mix, read where it lies).
double ToneLevelOf(const std::int16_t* samples, const std::size_t n, const std::ptrdiff_t stride, const int rate,
                   const double hz) {
    if (n < 2 || rate <= 0) {
        return 0.0;
    }
    constexpr double kTwoPi = 6.283185307179586;
    // The window's and the tone's angles grow by a fixed step a sample, so each is turned by one multiply of
    // its step rather than by the library's cos and sin each sample (the sound tests measure millions of
    // samples), and set afresh from the angle every 1,024 samples so that rounding does not build up.
    struct Turn {
        double c, s;
        void By(const Turn& step) {
            // The sum of two angles; the new cosine waits in nc because the sine still needs the
            // old one.
            const double nc = c * step.c - s * step.s;
            s = c * step.s + s * step.c;
            c = nc;
        }
    };
    const auto at = [](double angle) { return Turn{std::cos(angle), std::sin(angle)}; };
    const double windowAngle = kTwoPi / static_cast<double>(n - 1);
    const double toneAngle = kTwoPi * hz / rate;
    const Turn windowStep = at(windowAngle), toneStep = at(toneAngle);
    Turn window{1.0, 0.0}, tone{1.0, 0.0};
    double re = 0.0;
    double im = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 1024 == 0) {
            window = at(windowAngle * static_cast<double>(i));
            tone = at(toneAngle * static_cast<double>(i));
        }
        // The Hann weight, 0 at both ends and 1 in the middle (for n = 5: 0, 0.5, 1, 0.5, 0),
        // keeps the cut ends from spreading other tones into this one.
        const double w = 0.5 - 0.5 * window.c;
        const double sample = samples[static_cast<std::ptrdiff_t>(i) * stride];
        re += w * sample * tone.c;
        im -= w * sample * tone.s;
        weights += w;
        window.By(windowStep);
        tone.By(toneStep);
    }
    // A sine of amplitude A leaves about A / 2 in the weighted mean, whatever its phase, since re
    // and im are joined; the 2 brings back A.
    return 2.0 * std::hypot(re, im) / weights;
}

// The 100 ms of one channel of the mix from frame `from`, clamped as Sound::Channel clamps.
double ChannelToneLevelAt(const Sound& mix, const int channel, const double hz, std::int64_t from) {
    // Whole frames in a millisecond: 44100 Hz gives 44, so 4,400 frames rather than 4,410.
    std::int64_t to = from + 100 * (mix.rate / 1000);
    ClampFrames(mix, from, to);
    if (to - from < 2 || channel < 0 || channel >= mix.channels) {
        return 0.0;
    }
    return ToneLevelOf(mix.samples.data() + from * mix.channels + channel, static_cast<std::size_t>(to - from),
                       mix.channels, mix.rate, hz);
}

}  // namespace

double ToneLevel(const std::vector<std::int16_t>& samples, const int rate, const double hz) {
    return ToneLevelOf(samples.data(), samples.size(), 1, rate, hz);
}

// Scores each lag by how well the samples match themselves moved along by it, then turns a lag
// into a frequency. At 44100 Hz, 50 to 4000 Hz means lags of 882 down to 11.
double PitchHz(const std::vector<std::int16_t>& samples, int rate, double minHz, double maxHz) {
    const auto n = static_cast<std::int64_t>(samples.size());
    const auto shortest = static_cast<std::int64_t>(rate / maxHz);
    const auto longest = std::min<std::int64_t>(static_cast<std::int64_t>(rate / minHz), n / 2);
    double energy = 0.0;
    for (const std::int16_t s : samples) {
        energy += static_cast<double>(s) * s;
    }
    if (energy == 0.0 || longest <= shortest) {
        return 0.0;
    }
    std::vector<double> score(static_cast<std::size_t>(longest + 2), 0.0);
    for (std::int64_t lag = std::max<std::int64_t>(shortest, 1); lag <= longest + 1; ++lag) {
        double sum = 0.0;
        for (std::int64_t i = 0; i + lag < n; ++i) {
            sum +=
                static_cast<double>(samples[static_cast<std::size_t>(i)]) * samples[static_cast<std::size_t>(i + lag)];
        }
        // A mean, not a sum: a longer lag has fewer pairs and would otherwise score lower for that
        // alone.
        score[static_cast<std::size_t>(lag)] = sum / static_cast<double>(n - lag);
    }
    // Past the first dip below zero, the first peak that comes near the best: the period, not a multiple.
    std::int64_t first = std::max<std::int64_t>(shortest, 1);
    while (first <= longest && score[static_cast<std::size_t>(first)] > 0.0) {
        ++first;
    }
    if (first > longest) {
        return 0.0;
    }
    const double best = *std::max_element(score.begin() + first, score.end());
    if (best <= 0.0) {
        return 0.0;
    }
    for (std::int64_t lag = std::max<std::int64_t>(first, 1); lag <= longest; ++lag) {
        const double s = score[static_cast<std::size_t>(lag)];
        // Lags of two or three periods score about as high as one, so the first peak near the best
        // wins: 441 Hz at 44100 peaks at 100 and 200, and 200 would read as 220.5 Hz.
        if (s >= 0.9 * best && s >= score[static_cast<std::size_t>(lag - 1)] &&
            s >= score[static_cast<std::size_t>(lag + 1)]) {
            // A parabola through the peak and its neighbours places it between samples.
            const double a = score[static_cast<std::size_t>(lag - 1)];
            const double c = score[static_cast<std::size_t>(lag + 1)];
            const double bend = a - 2 * s + c;
            // Moves toward the higher neighbour: a = 80, s = 100, c = 90 gives bend -30 and shift
            // about 0.17.
            const double shift = bend == 0.0 ? 0.0 : 0.5 * (a - c) / bend;
            return rate / (static_cast<double>(lag) + shift);
        }
    }
    return 0.0;
}

std::vector<std::int64_t> Onsets(const std::vector<std::int16_t>& samples, double threshold, int window) {
    const std::vector<bool> loud = LoudWindows(samples, threshold, window);
    std::vector<std::int64_t> onsets;
    for (std::size_t w = 0; w < loud.size(); ++w) {
        // Quiet, loud, loud, quiet, loud in windows of 100 gives onsets at 100 and 400.
        if (loud[w] && (w == 0 || !loud[w - 1])) {
            onsets.push_back(static_cast<std::int64_t>(w) * window);
        }
    }
    return onsets;
}

std::vector<Run> Gaps(const std::vector<std::int16_t>& samples, double threshold, int window, std::int64_t minimum) {
    const std::vector<bool> loud = LoudWindows(samples, threshold, window);
    std::vector<Run> gaps;
    std::size_t w = 0;
    while (w < loud.size()) {
        if (loud[w]) {
            ++w;
            continue;
        }
        const std::size_t start = w;
        while (w < loud.size() && !loud[w]) {
            ++w;
        }
        const Run run{static_cast<std::int64_t>(start) * window, static_cast<std::int64_t>(w) * window};
        if (run.to - run.from >= minimum) {
            gaps.push_back(run);
        }
    }
    return gaps;
}

double ToneLevelAt(const Sound& mix, const double hz, const std::int64_t from) {
    return ChannelToneLevelAt(mix, 0, hz, from);
}

double SpeakersToneLevelAt(const Sound& mix, const double hz, const std::int64_t from) {
    double energy = 0.0;
    for (int c = 0; c < mix.channels; ++c) {
        const double level = ChannelToneLevelAt(mix, c, hz, from);
        // Levels add as power: 300 and 400 in two channels give 500.
        energy += level * level;
    }
    return std::sqrt(energy);
}

std::int64_t HeldToneOnset(const Sound& mix, const double hz, const double level, const int stepMs, const int holdMs) {
    const std::int64_t ms = mix.rate / 1000;
    const auto holds = [&](const std::int64_t at) {
        // Only whole tenths are measured: a hold of 250 ms tests the stretches at 0 and 100.
        for (std::int64_t tenth = 0; tenth + 100 <= holdMs; tenth += 100) {
            if (ToneLevelAt(mix, hz, at + tenth * ms) < level) {
                return false;
            }
        }
        return true;
    };
    // Stops where the hold would run past the end, so the clamp cuts no stretch short. Steps of 10
    // ms at 48000 Hz find multiples of 480.
    for (std::int64_t at = 0; at + std::max(holdMs, 100) * ms <= mix.Frames(); at += stepMs * ms) {
        if (holds(at)) {
            return at;
        }
    }
    return -1;
}

}  // namespace wav
