#include "tools/sound/sound_recipe.h"

#include "foundation/hash/fnv.h"
#include "tools/sound/sound_bath_table.h"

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
    if (error != std::errc{} || end != text.data() + text.size() || !(value >= low && value <= high)) {
        line.Fail(key + "=" + text + " is not a number from " + Shown(low) + " to " + Shown(high));
        return low;
    }
    return value;
}

int Whole(const Line& line, const std::string& key, const std::string& text, int low, int high) {
    const double value = Number(line, key, text, low, high);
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
    int channels = 1;
    std::uint32_t seed = 1;
};

std::vector<std::int16_t> Make(const Synth& s, int rate) {
    const auto count = static_cast<std::size_t>(std::lround(s.ms * rate / 1000.0));
    std::vector<std::int16_t> out(count + static_cast<std::size_t>(std::lround(s.gapMs * rate / 1000.0)));
    std::uint32_t noise = s.seed;
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double w = 2.0 * std::numbers::pi * s.hz * t;
        double v = 0.0;
        if (s.kind == "tone") {
            v = std::sin(w);
        } else if (s.kind == "note") {
            const double decay = std::exp(-4.0 * static_cast<double>(n) / static_cast<double>(count));
            v = (std::sin(w) + 0.4 * std::sin(2 * w) + 0.2 * std::sin(3 * w)) / 1.6 * decay;
        } else {
            noise = noise * 1664525u + 1013904223u;
            v = static_cast<double>(static_cast<std::int32_t>(noise)) / 2147483648.0;
        }
        out[n] = static_cast<std::int16_t>(std::lround(v * s.level * 32767.0));
    }
    return out;
}

Tools::SoundTimbre Timbre(const Line& line, std::istringstream& words) {
    Tools::SoundTimbre t;
    Synth s;
    if (!(words >> s.kind) || (s.kind != "tone" && s.kind != "note" && s.kind != "noise")) {
        line.Fail("a timbre is a tone, a note or noise");
        return t;
    }
    std::string word;
    while (line.Ok() && words >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) {
            line.Fail("\"" + word + "\" is not key=value");
            break;
        }
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        if (key == "hz") {
            s.hz = Number(line, key, value, 1, 20000);
        } else if (key == "ms") {
            s.ms = Number(line, key, value, 1, 60000);
        } else if (key == "level") {
            s.level = Number(line, key, value, 0, 1);
        } else if (key == "gap") {
            s.gapMs = Number(line, key, value, 0, 60000);
        } else if (key == "rate") {
            t.sampleRate = Whole(line, key, value, 4000, 48000);
        } else if (key == "channels") {
            s.channels = Whole(line, key, value, 1, 6);
        } else if (key == "seed") {
            s.seed = static_cast<std::uint32_t>(Whole(line, key, value, 0, 1 << 30));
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
    if (t.releaseSegment >= static_cast<int>(std::max<std::size_t>(t.envelope.size(), 1))) {
        line.Fail("release=" + std::to_string(t.releaseSegment) + " is past the envelope");
    }
    const std::vector<std::int16_t> samples = Make(s, t.sampleRate);
    if (t.loopStart >= static_cast<int>(samples.size())) {
        line.Fail("loop=" + std::to_string(t.loopStart) + " is past the " + std::to_string(samples.size()) +
                  " samples");
        return t;
    }
    t.channels.assign(static_cast<std::size_t>(s.channels), samples);
    return t;
}

}  // namespace

namespace Tools {

bool ParseSoundRecipe(const std::string& text, const std::string& name, std::vector<SoundPatch>& patches,
                      std::string& error) {
    patches.clear();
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
        if (hashes.size() != patches.size()) {
            error = name + ": " + std::to_string(hashes.size()) + " names for " + std::to_string(patches.size()) +
                    " patches";
            return false;
        }
        patches.insert(patches.begin(), BathPatch(hashes));
    }
    return true;
}

bool ReadSoundRecipeFile(const std::string& path, std::vector<SoundPatch>& patches, std::string& error) {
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
