/*
 * Turns recipe text into filter graphs and a graph set into preset bytes. The parser keeps a
 * current configuration from line to line: module lines append to it, and link lines refer to its
 * modules by position, so a link must follow both modules it joins. kKinds maps recipe words to
 * record types and says where each value goes; the writer then emits those values big-endian, with
 * record sizes taken from the engine.
 */
#include "tools/sound/sound_fx_preset_writer.h"

#include <cmath>

#include "audio/engine/mixer/snd_mixfx.h"
#include "tools/sound/sound_recipe_words.h"

namespace Tools {

namespace {

// A parameter: its key, the byte of the record it sits at, and how a recipe's value becomes the field.
enum class Unit { kWhole, kTimes256, kTimes254 };
struct Parameter {
    const char* key;
    int offset;
    Unit unit;
};
// Parameter slots a kind does not use keep a null key, which the lookup skips.
struct ModuleKind {
    const char* name;
    std::uint8_t type;
    std::array<Parameter, 3> parameters;
};

// Offsets count from the start of the record, whose bytes 0 and 1 hold type and routing. A field
// without a key here, such as byte 2 of rclowpass, is written as zero.
constexpr ModuleKind kKinds[] = {
    {"source", kFxSource, {}},
    {"rclowpass", kFxLowPassRc, {{{"value", 4, Unit::kWhole}, {"gain", 6, Unit::kTimes256}}}},
    {"lowpass", kFxLowPassFir, {{{"hz", 2, Unit::kWhole}}}},
    {"highpass", kFxHighPassFir, {{{"hz", 2, Unit::kWhole}}}},
    {"bandpass", kFxBandPassFir, {{{"low", 4, Unit::kWhole}, {"high", 6, Unit::kWhole}}}},
    {"resonator",
     kFxResonator,
     {{{"centre", 2, Unit::kWhole}, {"bandwidth", 4, Unit::kWhole}, {"gain", 6, Unit::kTimes256}}}},
    {"amplifier", kFxAmplifier, {{{"gain", 2, Unit::kTimes256}}}},
    {"echo", kFxEcho, {{{"feedback", 2, Unit::kTimes254}, {"delay", 4, Unit::kWhole}}}},
    {"mixer", kFxMixer, {}},
    {"splitter", kFxSplitter, {}},
};

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<std::uint8_t>(v >> s));
    }
}

void ModuleLine(Words& w, const ModuleKind& kind, int configuration, FxPresetLayout::Configuration& c) {
    FxModule m;
    m.type = kind.type;
    w.Pairs([&](const std::string& key, const std::string& value) {
        if (key == "out") {
            const std::size_t comma = value.find(',');
            if (kind.type == kFxSplitter && comma != std::string::npos) {
                // A splitter packs two outputs into one byte, the first in the low four bits:
                // out=1,2 gives 0x21. Neither may exceed the configuration's channel count.
                m.routing = static_cast<std::uint8_t>(w.Whole(key, value.substr(0, comma), 0, configuration) |
                                                      (w.Whole(key, value.substr(comma + 1), 0, configuration) << 4));
            } else {
                m.routing = static_cast<std::uint8_t>(w.Whole(key, value, 0, configuration));
            }
            return;
        }
        for (const Parameter& p : kind.parameters) {
            // The null test must come first, since comparing a string with a null pointer is
            // undefined.
            if (p.key == nullptr || key != p.key) {
                continue;
            }
            std::int64_t field = 0;
            if (p.unit == Unit::kWhole) {
                field = w.Whole(key, value, 0, 65535);
            } else if (p.unit == Unit::kTimes256) {
                // Fixed point with 8 fraction bits: 1.5 becomes 384. The limit of 255 gives 65280,
                // which still fits the 16-bit field.
                field = std::lround(w.Real(key, value, 0.0f, 255.0f) * 256.0f);
            } else {
                // Scales 0..1 to 0..254, so 0.45 becomes 114.
                field = std::lround(w.Real(key, value, 0.0f, 1.0f) * 254.0f);
            }
            // Byte offsets 2, 4 and 6 become indices 0, 1 and 2.
            m.parameters[static_cast<std::size_t>(p.offset / 2 - 1)] = static_cast<std::uint16_t>(field);
            return;
        }
        w.Unknown(key);
    });
    c.modules.push_back(m);
}

void LinkLine(Words& w, FxPresetLayout::Configuration& c) {
    // The count includes the word "link" itself, hence three.
    if (w.Count() < 3) {
        w.Fail("link needs two module numbers");
        return;
    }
    FxLink link;
    // The upper bound is the last module read so far, so a link cannot name a later one.
    const auto modules = static_cast<std::int64_t>(c.modules.size());
    link.from = static_cast<std::uint32_t>(w.Whole("from", w.At(1), 0, modules - 1));
    link.to = static_cast<std::uint32_t>(w.Whole("to", w.At(2), 0, modules - 1));
    for (std::size_t i = 3; i < w.Count() && w.Ok(); ++i) {
        const std::string& word = w.At(i);
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq);
        // A word without "=" serves whole as the key and has an empty value.
        const std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
        if (key == "output") {
            link.output = static_cast<std::uint8_t>(w.Whole(key, value, 1, 2));
        } else if (key == "input") {
            link.input = static_cast<std::uint8_t>(w.Whole(key, value, 1, 2));
        } else {
            w.Unknown(key);
        }
    }
    c.links.push_back(link);
}

}  // namespace

bool ParseFxPresetRecipe(const std::string& text, const std::string& name, FxPresetLayout& layout, std::string& error) {
    // Clears what the caller passed in. After a failure the layout may hold the lines read before
    // it.
    layout = FxPresetLayout{};
    int configuration = 0;
    std::array<bool, 6> seen = {};
    return ForEachLine(text, name, error, [&](Words& w) {
        const std::string& kind = w.Kind();
        if (kind == "configuration") {
            // A wrong word count gives 0, which the next test rejects.
            configuration = w.Count() == 2 ? static_cast<int>(w.Whole(kind, w.At(1), 1, 6)) : 0;
            // Testing Ok first leaves an error from the number itself in place and keeps the index
            // within the six entries.
            if (w.Ok() && (configuration == 0 || seen[static_cast<std::size_t>(configuration - 1)])) {
                w.Fail("configuration needs a number from 1 to 6 not given before");
            }
            if (w.Ok()) {
                seen[static_cast<std::size_t>(configuration - 1)] = true;
            }
            return;
        }
        if (configuration == 0) {
            w.Fail("modules and links follow a configuration");
            return;
        }
        FxPresetLayout::Configuration& c = layout.configurations[static_cast<std::size_t>(configuration - 1)];
        if (kind == "link") {
            LinkLine(w, c);
            return;
        }
        for (const ModuleKind& k : kKinds) {
            if (kind == k.name) {
                ModuleLine(w, k, configuration, c);
                return;
            }
        }
        w.Fail("unknown module " + kind);
    });
}

// After the 8 header bytes come six module counts and six link counts, so the records start at
// byte 56. Each configuration's modules are followed directly by its links.
std::vector<std::uint8_t> WriteFxPreset(const FxPresetLayout& layout) {
    std::vector<std::uint8_t> b(8, 0);  // the header: the engine copies it and reads none of it
    for (const auto& c : layout.configurations) {
        Put32(b, static_cast<std::uint32_t>(c.modules.size()));
    }
    for (const auto& c : layout.configurations) {
        Put32(b, static_cast<std::uint32_t>(c.links.size()));
    }
    for (const auto& c : layout.configurations) {
        for (const FxModule& m : c.modules) {
            const int size = MIXFX_modulesize(m.type);
            b.push_back(m.type);
            b.push_back(m.routing);
            // The two bytes above are the record's start; the rest is 16-bit parameters up to the
            // size for this type, so an 8-byte record takes all three.
            for (int at = 2; at < size; at += 2) {
                const std::uint16_t v = m.parameters[static_cast<std::size_t>(at / 2 - 1)];
                b.push_back(static_cast<std::uint8_t>(v >> 8));
                b.push_back(static_cast<std::uint8_t>(v));
            }
        }
        for (const FxLink& l : c.links) {
            Put32(b, l.from);
            Put32(b, l.to);
            // Two padding bytes bring the link record to 12 bytes.
            b.insert(b.end(), {l.output, l.input, 0, 0});
        }
    }
    return b;
}

}  // namespace Tools
