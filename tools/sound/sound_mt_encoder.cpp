#include "tools/sound/sound_mt_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "audio/engine/codecs/snd_mt.h"

namespace Tools {

namespace {

constexpr int kFrame = Snd::kMtFrameSamples;
constexpr int kSub = Snd::kMtSubframeSamples;
constexpr int kHistory = Snd::kMtHistorySamples;
constexpr int kOrder = 12;
constexpr int kMaxLag = 255;
constexpr int kWindow = kFrame + kFrame / 2;  // the analysis reaches a little past the frame on each side
// Gains from 8 upwards by 10.3% a step: 8 to about 3860, the whole range of speech's excitation at 16 bits.
constexpr int kGainC = 0;
constexpr int kGainD = 63;
// The excitation is coded in steps of this fraction of its own level: the decoded speech then sits some
// 17 dB above its rounding noise in the excitation, more over the whole sound.
constexpr double kFullStep = 0.5;
constexpr double kSimpleStep = 0.6;  // simple mode's +-2 steps reach 1.2 times the level
constexpr int kMaxValue = 40;        // a longer escape costs more bits than the rounding it saves
// A frame is coded in simple mode (its first coefficient at or above the threshold) only when its spectrum
// leans well toward the highs, as a hiss does; any other frame's first coefficient is kept below the
// threshold, which costs its residual a little energy and keeps full mode's finer steps.
constexpr double kSimpleAbove = 0.5;
// The analysis's autocorrelation is narrowed a little (a Gaussian lag window of about 0.55% of the rate), so
// that a held pitch's harmonics give no needle-sharp formant that the coarse tables cannot follow.
constexpr double kLagWindow = 2.0 * std::numbers::pi * 0.0055;

// The coefficients of one frame's analysis window, order 12 (Levinson), as reflection coefficients in the
// decoder's sign (its filter is y = x - sum a y).
std::array<double, kOrder> Reflections(const std::vector<double>& signal, int centre) {
    std::array<double, kOrder + 1> r{};
    const int from = centre - kWindow / 2;
    std::vector<double> w(kWindow);
    for (int n = 0; n < kWindow; ++n) {
        const int at = from + n;
        const double x = at >= 0 && at < static_cast<int>(signal.size()) ? signal[static_cast<std::size_t>(at)] : 0.0;
        w[static_cast<std::size_t>(n)] = x * (0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * n / (kWindow - 1)));
    }
    for (int lag = 0; lag <= kOrder; ++lag) {
        double sum = 0.0;
        for (int n = lag; n < kWindow; ++n) {
            sum += w[static_cast<std::size_t>(n)] * w[static_cast<std::size_t>(n - lag)];
        }
        r[static_cast<std::size_t>(lag)] = sum;
    }
    std::array<double, kOrder> k{};
    if (r[0] <= 1e-3) {
        return k;
    }
    r[0] *= 1.0001;  // a touch of white noise keeps the analysis of a pure tone well conditioned
    for (int lag = 1; lag <= kOrder; ++lag) {
        r[static_cast<std::size_t>(lag)] *= std::exp(-0.5 * std::pow(kLagWindow * lag, 2.0));
    }
    std::array<double, kOrder + 1> a{};
    a[0] = 1.0;
    double error = r[0];
    for (int m = 1; m <= kOrder; ++m) {
        double acc = r[static_cast<std::size_t>(m)];
        for (int j = 1; j < m; ++j) {
            acc += a[static_cast<std::size_t>(j)] * r[static_cast<std::size_t>(m - j)];
        }
        const double km = -acc / error;
        std::array<double, kOrder + 1> previous = a;
        a[static_cast<std::size_t>(m)] = km;
        for (int j = 1; j < m; ++j) {
            a[static_cast<std::size_t>(j)] =
                previous[static_cast<std::size_t>(j)] + km * previous[static_cast<std::size_t>(m - j)];
        }
        error *= 1.0 - km * km;
        k[static_cast<std::size_t>(m - 1)] = km;
        if (error <= 0.0) {
            break;
        }
    }
    return k;
}

// The table index nearest k among those a coefficient may take: 0..63 for k1..k4, 16..47 for the rest.
int Quantise(const double k, const int i) {
    const int low = i < 4 ? 1 : 16;
    const int high = i < 4 ? 63 : 47;
    int best = 32;
    double bestError = std::abs(k);
    for (int index = low; index <= high; ++index) {
        const double e = std::abs(static_cast<double>(Snd::MtReflection(index)) - k);
        if (e < bestError) {
            best = index;
            bestError = e;
        }
    }
    return best;
}

// The direct-form coefficients of the decoder's step-up, in its float arithmetic.
void StepUp(const float (&k)[kOrder], float (&a)[kOrder + 1]) {
    std::fill(std::begin(a), std::end(a), 0.0f);
    for (int m = 1; m <= kOrder; ++m) {
        float previous[kOrder + 1];
        std::copy(std::begin(a), std::end(a), previous);
        a[m] = k[m - 1];
        for (int j = 1; j < m; ++j) {
            a[j] = previous[j] + k[m - 1] * previous[m - j];
        }
    }
}

// The nearest excitation value of the frame's mode.
int Value(const double wanted, const bool full) {
    if (!full) {
        return wanted >= 1.0 ? 2 : wanted <= -1.0 ? -2 : 0;
    }
    return static_cast<int>(
        std::clamp(std::lround(wanted), -static_cast<long>(kMaxValue), static_cast<long>(kMaxValue)));
}

// What the decoder holds between frames, mirrored in its own float arithmetic.
struct DecoderState {
    float gains[64] = {};
    float reflection[kOrder] = {};
    float memory[kOrder] = {};
    float sequence[kHistory + kFrame] = {};
};

}  // namespace

MtEncoding EncodeMtSpeech(const std::vector<std::int16_t>& samples) {
    MtEncoding out;
    out.header.halfRate = 0;
    out.header.b = 0;  // full mode for every frame whose first coefficient is below 0: voiced speech
    out.header.c = kGainC;
    out.header.d = kGainD;
    const int threshold = 32 - out.header.b;

    const int frames = std::max(1, static_cast<int>((samples.size() + kFrame - 1) / kFrame));
    std::vector<double> signal(samples.begin(), samples.end());
    signal.resize(static_cast<std::size_t>(frames) * kFrame, 0.0);

    DecoderState d;
    d.gains[0] = 8.0f * static_cast<float>(kGainC + 1);
    const float growth = 1.04f + 0.001f * static_cast<float>(kGainD);
    for (int i = 1; i < 64; ++i) {
        d.gains[i] = d.gains[i - 1] * growth;
    }

    for (int f = 0; f < frames; ++f) {
        MtFrame& frame = out.frames.emplace_back();
        const int start = f * kFrame;
        const std::array<double, kOrder> k = Reflections(signal, start + kFrame / 2 + 18);
        float target[kOrder];
        float step[kOrder];
        for (int i = 0; i < kOrder; ++i) {
            frame.reflection[i] = Quantise(k[static_cast<std::size_t>(i)], i);
            if (i == 0 && frame.reflection[0] >= threshold && k[0] < kSimpleAbove) {
                frame.reflection[0] = threshold - 1;
            }
            target[i] = Snd::MtReflection(frame.reflection[i]);
            step[i] = (target[i] - d.reflection[i]) / 4.0f;
        }
        const bool full = frame.reflection[0] < threshold;
        // The synthesis coefficients of each stretch of the frame, as the decoder steps them.
        float a[4][kOrder + 1];
        float k4[kOrder];
        std::copy(std::begin(d.reflection), std::end(d.reflection), k4);
        for (int pass = 0; pass < 4; ++pass) {
            for (int i = 0; i < kOrder; ++i) {
                k4[i] += step[i];
            }
            StepUp(k4, a[pass]);
        }
        auto passOf = [](int t) { return t < 12 ? 0 : t < 24 ? 1 : t < 36 ? 2 : 3; };

        float* const excitation = d.sequence + kHistory;
        for (int s = 0; s < 4; ++s) {
            MtSubframe& sub = frame.subframes[s];
            const int first = s * kSub;
            // The open-loop residual of the source over the subframe, for the choice of lag and gains.
            double residual[kSub];
            for (int n = 0; n < kSub; ++n) {
                const int t = first + n;
                const float* an = a[passOf(t)];
                double e = signal[static_cast<std::size_t>(start + t)];
                for (int i = 1; i <= kOrder; ++i) {
                    const int back = start + t - i;
                    e += an[i] * (back >= 0 ? signal[static_cast<std::size_t>(back)] : 0.0);
                }
                residual[n] = e;
            }
            // The lag whose past excitation best predicts the residual.
            const int here = kHistory + first;
            int bestLag = 0;
            double bestGain = 0.0;
            double bestScore = 0.0;
            for (int lag = 0; lag <= kMaxLag; ++lag) {
                const int delay = kSub + lag;
                double cross = 0.0;
                double energy = 0.0;
                for (int n = 0; n < kSub; ++n) {
                    const int from = here + n - delay;
                    const double past = from >= 0 ? d.sequence[from] : 0.0;
                    cross += residual[n] * past;
                    energy += past * past;
                }
                if (energy > 1e-6 && cross > 0.0 && cross * cross / energy > bestScore) {
                    bestScore = cross * cross / energy;
                    bestLag = lag;
                    bestGain = cross / energy;
                }
            }
            sub.lag = bestLag;
            sub.pitchGain = static_cast<int>(std::clamp(std::lround(bestGain * 15.0), 0L, 15L));
            const float p = static_cast<float>(sub.pitchGain) / 15.0f;
            const int delay = kSub + sub.lag;
            double left = 0.0;
            for (int n = 0; n < kSub; ++n) {
                const int from = here + n - delay;
                const double u = residual[n] - p * (from >= 0 ? d.sequence[from] : 0.0f);
                left += u * u;
            }
            const double level = std::sqrt(left / kSub) * (full ? kFullStep : kSimpleStep);
            sub.gainIndex = 0;
            for (int i = 1; i < 64; ++i) {
                if (std::abs(std::log(d.gains[i] / level)) < std::abs(std::log(d.gains[sub.gainIndex] / level))) {
                    sub.gainIndex = i;
                }
            }
            const float g = d.gains[sub.gainIndex];
            // Each value is found against the decoder's own output so far, so that its rounding is the only error
            // it leaves (in simple mode, with only three values, that rounding is coarse: a hiss needs no more).
            sub.excitation.assign(kSub, 0);
            for (int n = 0; n < kSub; ++n) {
                const int t = first + n;
                const float* an = a[passOf(t)];
                const int from = here + n - delay;
                const float predicted = p * (from >= 0 ? d.sequence[from] : 0.0f);
                float y = 0.0f;  // the decoder's filter output with no excitation
                for (int i = 1; i <= kOrder; ++i) {
                    y -= an[i] * d.memory[i - 1];
                }
                const double wanted = (signal[static_cast<std::size_t>(start + t)] - y - predicted) / g;
                const int v = Value(wanted, full);
                sub.excitation[static_cast<std::size_t>(n)] = v;
                const float e = predicted + g * static_cast<float>(v);
                excitation[t] = e;
                float out = e;
                for (int i = 1; i <= kOrder; ++i) {
                    out -= an[i] * d.memory[i - 1];
                }
                std::memmove(d.memory + 1, d.memory, sizeof(float) * (kOrder - 1));
                d.memory[0] = out;
            }
        }
        std::memmove(d.sequence, excitation + kFrame - kHistory, sizeof(float) * kHistory);
        std::copy(std::begin(target), std::end(target), d.reflection);
    }
    return out;
}

}  // namespace Tools
