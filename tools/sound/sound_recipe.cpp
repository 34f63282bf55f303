/*
 * Turns recipe text into sound patches, synthesising the PCM as it reads. ParseSoundRecipe goes
 * line by line and keeps what it is building at the back of `patches`, so a timbre joins the last
 * patch and a layer the last timbre. The readers of a line share one error string through Line:
 * one that fails records the reason and returns a fallback value, and the parse stops at the end
 * of that line. A timbre's samples are made only when its whole line is read, since its keys may
 * come in any order; layers are then mixed into the finished samples.
 */
#include "tools/sound/sound_recipe.h"

#include "foundation/hash/fnv.h"
#include "tools/sound/sound_bath_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

// One line being read; the first failure is kept, and later reads of the line are ignored.
struct Line {
    const std::string& recipe;
    int number;
    std::string& error;
    void Fail(const std::string& what) const {
        if (error.empty()) {
            error = recipe + " line " + std::to_string(number) + ": " + what;
        }
    }
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

std::string Shown(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

double Number(const Line& line, const std::string& key, const std::string& text, double low, double high) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so 12x is refused. The range test is negated because a NaN
    // fails both comparisons and would slip through `value < low || value > high`.
    if (error != std::errc{} || end != text.data() + text.size() || !(value >= low && value <= high)) {
        line.Fail(key + "=" + text + " is not a number from " + Shown(low) + " to " + Shown(high));
        return low;
    }
    return value;
}

int Whole(const Line& line, const std::string& key, const std::string& text, int low, int high) {
    const double value = Number(line, key, text, low, high);
    // The text has gone through Number, so 1e3 passes as 1000 and 5.0 as 5, while 5.5 is refused.
    if (value != std::floor(value)) {
        line.Fail(key + "=" + text + " is not a whole number");
        return low;
    }
    return static_cast<int>(value);
}

struct Synth {
    std::string kind;
    double hz = 440.0;
    double ms = 250.0;
    double level = 0.5;
    double gapMs = 0.0;  // silence after the sound, inside the sample (a looped sample then pulses)
    double atMs = 0.0;   // where a layer starts in its timbre
    double smooth = 0.0;  // noise: how much of each sample the last one keeps (a one-pole low-pass)
    int channels = 1;
    std::uint32_t seed = 1;
};

// Make renders a kind it has no branch for as noise, so a name added here needs a branch there as
// well.
constexpr const char* kKinds[] = {"tone", "note", "noise", "pad", "pluck", "birds"};

bool IsKind(const std::string& kind) {
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// The seeded generator of noise and birdsong: the same recipe makes the same samples.
struct Seeded {
    std::uint32_t state;
    double Next() {  // -1 to 1
        // The product wraps at 32 bits; read as signed and divided by 2^31 it gives -1 up to just
        // below 1. From seed 0 the first value is 1013904223 / 2147483648, about 0.472.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(static_cast<std::int32_t>(state)) / 2147483648.0;
    }
    double Between(const double low, const double high) { return low + (high - low) * (Next() + 1.0) / 2.0; }
};

// Rises over the first `edge` samples and falls over the last, so that a sound starts and stops without a
// click.
double Edges(const std::size_t n, const std::size_t count, const double edge) {
    // The first sample is 0. A sound shorter than two edges never reaches full loudness: 1000
    // samples with an edge of 640 peak at 500 / 640, about 0.78.
    const double from = static_cast<double>(n) / edge;
    const double to = static_cast<double>(count - n) / edge;
    return std::min({1.0, from, to});
}

// Distant birds: calls of two to five short chirps, each a sweep high above the room, a second or few apart.
constexpr double kBirdsLow = 4200.0;
constexpr double kBirdsHigh = 6500.0;
constexpr int kBirdsRate = 16000;  // room for their highest chirp
// Adds its calls to what `out` holds, so the buffer must come in zeroed. The order of the draws
// from `random` is part of the result: one more or one fewer shifts what every later step gets.
// The first call starts at least 0.3 s in, so a shorter buffer stays silent.
void Birds(std::vector<double>& out, const int rate, Seeded& random) {
    std::size_t at = static_cast<std::size_t>(random.Between(0.3, 1.5) * rate);
    while (at < out.size()) {
        const int chirps = static_cast<int>(random.Between(2.0, 5.99));
        double from = random.Between(4400.0, 5600.0);
        for (int c = 0; c < chirps && at < out.size(); ++c) {
            const double to = std::clamp(from + random.Between(-900.0, 900.0), kBirdsLow, kBirdsHigh);
            const auto length = static_cast<std::size_t>(random.Between(0.05, 0.11) * rate);
            const double loudness = random.Between(0.5, 1.0);
            double phase = 0.0;
            for (std::size_t n = 0; n < length && at + n < out.size(); ++n) {
                const double x = static_cast<double>(n) / static_cast<double>(length);
                // The phase is added up sample by sample because the pitch moves; multiplying the
                // current pitch by the time would sweep too far.
                phase += 2.0 * std::numbers::pi * (from + (to - from) * x) / rate;
                out[at + n] += loudness * std::sin(std::numbers::pi * x) * std::sin(phase);
            }
            at += length + static_cast<std::size_t>(random.Between(0.04, 0.09) * rate);
            from = to;
        }
        at += static_cast<std::size_t>(random.Between(1.5, 4.5) * rate);
    }
}

// Makes one mono sound with its level applied and the gap as zeros after it. 250 ms at a rate of
// 16000 gives 4000 samples, and gap=100 adds 1600 more. The generator starts anew from the seed on
// each call, so two noise layers with the same keys are identical.
std::vector<double> Make(const Synth& s, int rate) {
    const auto count = static_cast<std::size_t>(std::lround(s.ms * rate / 1000.0));
    std::vector<double> out(count + static_cast<std::size_t>(std::lround(s.gapMs * rate / 1000.0)));
    Seeded random{s.seed};
    if (s.kind == "birds") {
        // The gap is cut off while the calls are placed, as Birds fills the whole buffer and would
        // sing into the silence.
        out.resize(count);
        Birds(out, rate, random);
        for (double& v : out) {
            v *= s.level;
        }
        out.resize(out.size() + static_cast<std::size_t>(std::lround(s.gapMs * rate / 1000.0)), 0.0);
        return out;
    }
    double low = 0.0;
    double lower = 0.0;
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double w = 2.0 * std::numbers::pi * s.hz * t;
        double v = 0.0;
        if (s.kind == "tone") {
            v = std::sin(w);
        } else if (s.kind == "note") {
            // The decay follows the length: a note, long or short, ends near exp(-4), about 0.018.
            // Dividing by 1.6, the sum of the three weights, keeps the peak within 1.
            const double decay = std::exp(-4.0 * static_cast<double>(n) / static_cast<double>(count));
            v = (std::sin(w) + 0.4 * std::sin(2 * w) + 0.2 * std::sin(3 * w)) / 1.6 * decay;
        } else if (s.kind == "pad") {
            v = std::sin(w) * Edges(n, count, 0.04 * rate);
        } else if (s.kind == "pluck") {
            // Unlike a note's, this decay runs on time: after one second exp(-2), about 0.135, is
            // left, however long the pluck is.
            v = std::sin(w) * std::exp(-2.0 * t) * Edges(n, count, 0.01 * rate);
        } else {
            // Low-passed twice over, so that little of the noise reaches far above its corner.
            low = s.smooth * low + (1.0 - s.smooth) * random.Next();
            lower = s.smooth * lower + (1.0 - s.smooth) * low;
            // White noise takes a second draw here, after the one the filter has used, so it is
            // made of every other value of the generator. Dropping the spare draw would change the
            // samples of recipes with smooth=0.
            v = s.smooth > 0.0 ? lower : random.Next();
        }
        out[n] = v * s.level;
    }
    if (s.kind == "noise" && s.smooth > 0.0 && count > 0) {
        // Filtered noise keeps the loudness of white noise (a uniform level's root mean square, 1/sqrt(3)).
        double sum = 0.0;
        for (std::size_t n = 0; n < count; ++n) {
            sum += out[n] * out[n];
        }
        const double rms = std::sqrt(sum / static_cast<double>(count));
        // The level is already in the measured samples, so the lift sets the loudness outright:
        // level 0.5 aims at 0.289. At level 0 the root mean square is 0 and the division is
        // skipped. Single peaks may rise above the level.
        const double lift = rms > 0.0 ? s.level / std::sqrt(3.0) / rms : 0.0;
        for (std::size_t n = 0; n < count; ++n) {
            out[n] *= lift;
        }
    }
    return out;
}

std::int16_t Clamped(const double v) {
    // Cuts what passes full scale instead of letting it wrap round in 16 bits: 1.5 becomes 32767
    // and -1.5 becomes -32768.
    return static_cast<std::int16_t>(std::clamp(std::lround(v * 32767.0), -32768L, 32767L));
}

// Called once the line is read, since rate= may stand anywhere after the kind; a layer is held to
// its timbre's rate.
bool RateFits(const Line& line, const Synth& s, const int rate) {
    if (s.kind == "birds" && rate < kBirdsRate) {
        line.Fail("birds need rate=" + std::to_string(kBirdsRate) + " or more");
        return false;
    }
    return true;
}

// The keys every synthesised sound takes, a timbre's and a layer's; false for another key.
bool SynthKey(const Line& line, Synth& s, const std::string& key, const std::string& value) {
    // True means only that the key is known; a bad value shows in line.Ok().
    if (key == "hz") {
        s.hz = Number(line, key, value, 1, 20000);
    } else if (key == "ms") {
        s.ms = Number(line, key, value, 1, 60000);
    } else if (key == "level") {
        s.level = Number(line, key, value, 0, 1);
    } else if (key == "seed") {
        s.seed = static_cast<std::uint32_t>(Whole(line, key, value, 0, 1 << 30));
    } else if (key == "smooth") {
        s.smooth = Number(line, key, value, 0, 0.999);
    } else {
        return false;
    }
    return true;
}

bool ReadKind(const Line& line, std::istringstream& words, Synth& s) {
    if (!(words >> s.kind) || !IsKind(s.kind)) {
        line.Fail("a timbre is a tone, a note, noise, a pad, a pluck or birds");
        return false;
    }
    return true;
}

// Words that are not key=value fail the line; the pair otherwise.
bool KeyValue(const Line& line, const std::string& word, std::string& key, std::string& value) {
    const auto eq = word.find('=');
    if (eq == std::string::npos) {
        line.Fail("\"" + word + "\" is not key=value");
        return false;
    }
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

Tools::SoundTimbre Timbre(const Line& line, std::istringstream& words) {
    Tools::SoundTimbre t;
    Synth s;
    if (!ReadKind(line, words, s)) {
        return t;
    }
    std::string word;
    while (line.Ok() && words >> word) {
        std::string key;
        std::string value;
        if (!KeyValue(line, word, key, value)) {
            break;
        }
        if (SynthKey(line, s, key, value)) {
            continue;
        }
        if (key == "gap") {
            s.gapMs = Number(line, key, value, 0, 60000);
        } else if (key == "rate") {
            t.sampleRate = Whole(line, key, value, 4000, 48000);
        } else if (key == "channels") {
            s.channels = Whole(line, key, value, 1, 6);
        } else if (key == "codec") {
            if (value != "pcm16" && value != "adpcm" && value != "xa") {
                line.Fail("codec=" + value + " is not pcm16, adpcm or xa");
            }
            t.adpcm = value == "adpcm";
            t.xa = value == "xa";
        } else if (key == "keys") {
            const auto dash = value.find('-');
            if (dash == std::string::npos) {
                line.Fail("keys=" + value + " is not low-high");
                break;
            }
            t.keyLow = Whole(line, key, value.substr(0, dash), 0, 127);
            // The low key is the lower bound of the high one, so keys=60-48 fails.
            t.keyHigh = Whole(line, key, value.substr(dash + 1), t.keyLow, 127);
        } else if (key == "root") {
            t.rootKey = Whole(line, key, value, 0, 127);
        } else if (key == "priority") {
            t.priority = Whole(line, key, value, 0, 127);
        } else if (key == "volume") {
            t.volume = Whole(line, key, value, 0, 127);
        } else if (key == "pan") {
            t.pan = Whole(line, key, value, 0, 127);
        } else if (key == "loop") {
            t.loopStart = Whole(line, key, value, 0, 1 << 24);
        } else if (key == "release") {
            t.releaseSegment = Whole(line, key, value, 0, 126);
        } else if (key == "start") {
            t.envelopeStart = Whole(line, key, value, 0, 127);
        } else if (key == "user") {
            t.userData = value;
        } else if (key == "envelope") {
            // Segments are added in order, 5:127,20:0 giving (5, 127) and (20, 0); a second
            // envelope= on the line would append to the first.
            std::istringstream segments(value);
            std::string segment;
            while (std::getline(segments, segment, ',')) {
                const auto colon = segment.find(':');
                if (colon == std::string::npos) {
                    line.Fail("envelope segment \"" + segment + "\" is not ticks:level");
                    break;
                }
                t.envelope.emplace_back(Whole(line, key, segment.substr(0, colon), -1, 1 << 20),
                                        Whole(line, key, segment.substr(colon + 1), 0, 127));
            }
            if (t.envelope.empty() || t.envelope.size() > 127) {
                line.Fail("an envelope has 1 to 127 segments");
            }
        } else {
            line.Fail("unknown key \"" + key + "\"");
        }
    }
    if (!line.Ok()) {
        return t;
    }
    // Tested after the loop because release= may come before envelope=. Two segments allow release
    // 0 or 1; without an envelope 1 is refused.
    if (t.releaseSegment >= static_cast<int>(std::max<std::size_t>(t.envelope.size(), 1))) {
        line.Fail("release=" + std::to_string(t.releaseSegment) + " is past the envelope");
    }
    if (!RateFits(line, s, t.sampleRate)) {
        return t;
    }
    std::vector<std::int16_t> samples;
    for (const double v : Make(s, t.sampleRate)) {
        samples.push_back(Clamped(v));
    }
    // The gap counts among the samples, so a loop may start inside it. Of 4000 samples, 3999 is
    // the last start allowed.
    if (t.loopStart >= static_cast<int>(samples.size())) {
        line.Fail("loop=" + std::to_string(t.loopStart) + " is past the " + std::to_string(samples.size()) +
                  " samples");
        return t;
    }
    t.channels.assign(static_cast<std::size_t>(s.channels), samples);
    return t;
}

// A layer: a sound made at the timbre's rate and mixed into every channel of it from `at`, wholly inside it.
void Layer(const Line& line, std::istringstream& words, Tools::SoundTimbre& t) {
    Synth s;
    if (!ReadKind(line, words, s)) {
        return;
    }
    std::string word;
    while (line.Ok() && words >> word) {
        std::string key;
        std::string value;
        if (!KeyValue(line, word, key, value)) {
            return;
        }
        // `at` belongs to layers alone, so it is taken here before SynthKey can report it as
        // unknown.
        if (key == "at") {
            s.atMs = Number(line, key, value, 0, 60000);
        } else if (!SynthKey(line, s, key, value)) {
            line.Fail("unknown key \"" + key + "\" of a layer");
        }
    }
    if (!line.Ok() || t.channels.empty() || !RateFits(line, s, t.sampleRate)) {
        return;
    }
    const std::vector<double> sound = Make(s, t.sampleRate);
    const auto at = static_cast<std::size_t>(std::lround(s.atMs * t.sampleRate / 1000.0));
    // Tested before a sample is changed. A layer of 500 ms at=250 needs a timbre of 750 ms, whose
    // own gap counts towards that.
    if (at + sound.size() > t.channels[0].size()) {
        line.Fail("a layer past the end of its timbre");
        return;
    }
    for (std::vector<std::int16_t>& channel : t.channels) {
        for (std::size_t n = 0; n < sound.size(); ++n) {
            // The sum is clamped after each layer, so peaks cut off by one layer are not won back
            // by the next.
            channel[at + n] = Clamped(channel[at + n] / 32767.0 + sound[n]);
        }
    }
}

}  // namespace

namespace Tools {

bool ParseSoundRecipe(const std::string& text, const std::string& name, std::vector<SoundPatch>& patches,
                      std::string& error) {
    patches.clear();
    // Must be empty before the first line: Ok() takes any text left in it for a failure.
    error.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    bool emptyEntry = false;
    bool named = false;
    std::vector<std::uint32_t> hashes;
    while (std::getline(lines, raw)) {
        ++number;
        const Line line{name, number, error};
        // Everything from the first # on is dropped, wherever it stands in the line.
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string first;
        if (!(words >> first)) {
            continue;
        }
        if (first == "names") {
            if (named || !patches.empty()) {
                line.Fail("names come once, before the patches");
                return false;
            }
            named = true;
            for (std::string sample; words >> sample;) {
                hashes.push_back(Hash::Fnv1Folded(sample.c_str()));
            }
        } else if (first == "patch" || first == "empty") {
            patches.emplace_back();
            // Remembered so that a timbre after `empty` is refused; the entry itself still counts
            // as a patch and keeps its place.
            emptyEntry = first == "empty";
        } else if (first == "timbre") {
            if (patches.empty() || emptyEntry) {
                line.Fail("a timbre outside a patch");
                return false;
            }
            patches.back().timbres.push_back(Timbre(line, words));
            if (patches.back().timbres.size() > 12) {
                line.Fail("a patch of more than 12 timbres");
            }
        } else if (first == "layer") {
            if (patches.empty() || patches.back().timbres.empty()) {
                line.Fail("a layer before any timbre of its patch");
                return false;
            }
            Layer(line, words, patches.back().timbres.back());
        } else {
            line.Fail("unknown line \"" + first + "\"");
        }
        if (!line.Ok()) {
            return false;
        }
    }
    if (patches.empty()) {
        error = name + ": no patches";
        return false;
    }
    if (named) {
        // Counted before the table goes in, with empty entries included: patch, empty, patch needs
        // three names.
        if (hashes.size() != patches.size()) {
            error = name + ": " + std::to_string(hashes.size()) + " names for " + std::to_string(patches.size()) +
                    " patches";
            return false;
        }
        // The table takes entry 0, so the recipe's own patches each move up by one.
        patches.insert(patches.begin(), BathPatch(hashes));
    }
    return true;
}

bool ReadSoundRecipeFile(const std::string& path, std::vector<SoundPatch>& patches, std::string& error) {
    // Binary mode keeps any carriage returns, which the word reads skip as white space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSoundRecipe(text.str(), path, patches, error);
}

}  // namespace Tools
