/*
 * Turns the line-based text source of a curve animation into an AnimSource, and an AnimSource into
 * bytes. ParseAnimText gathers channels and keys first, noting which keys gave their own tangents.
 * FillAnimTangents works out the rest only after the last line, since a smooth or linear tangent
 * needs the key that follows. Straight-line tangents come from LinearAnimChannel, which callers
 * can also use alone. WriteAnim does no checking of its own: it reserves a table entry for each
 * channel, then patches the entries as names and curves are appended behind them.
 */
#include "tools/formats/anim_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <set>
#include <span>

#include "foundation/hash/elf_hash.h"
#include "foundation/strings/text_lines.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/rcb_writer_text.h"

namespace Tools {

namespace {
// Five 4-byte fields, the last being the channel count, so the channel table starts at byte 20.
constexpr std::size_t kAnimHeaderSize = 20;
// Three 4-byte fields: the name's offset, the name's hash and the curve's offset, with offsets
// counted from the start of the output.
constexpr std::size_t kAnimChannelSize = 12;
// What precedes a curve's keys: 16 bytes that WriteAnim fills in, then 44 zero bytes.
constexpr std::size_t kAnimCurveHeadSize = 60;
constexpr std::size_t kAnimKeySize = 24;

// Infinity rules by their codes.
constexpr std::array<std::string_view, 5> kAnimInfinityNames = {"constant", "linear", "cycle", "cycle_offset",
                                                                 "oscillate"};

enum class AnimTangents : std::uint8_t { Smooth, Linear, Flat };

// A channel while its text is still being read. explicitTangents runs parallel to channel.keys, so
// a flag must be pushed with each key.
struct AnimTextChannel {
    AnimChannelSource channel;
    AnimTangents tangents = AnimTangents::Smooth;
    std::vector<bool> explicitTangents;  // a key with its own tangents keeps them
};

// Leaves code untouched when the word is no rule, so a failed match keeps the channel's earlier
// setting.
bool AnimInfinityOf(std::string_view word, std::uint8_t& code) {
    for (std::size_t i = 0; i < kAnimInfinityNames.size(); ++i) {
        if (word == kAnimInfinityNames[i]) {
            // The position in the table is the stored code ("cycle" gives 2), so reordering the
            // names would change the written files.
            code = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// The tangents of keys that gave none, as the channel asks.
void FillAnimTangents(AnimTextChannel& text) {
    std::vector<AnimKeySource>& keys = text.channel.keys;
    std::vector<std::pair<float, float>> points;
    for (const AnimKeySource& key : keys) {
        points.emplace_back(key.time, key.value);
    }
    // Built from all the keys, even those with their own tangents, so that linear.keys[i] lines up
    // with keys[i]. The linear case can then copy the whole key, as its time and value are the
    // same.
    const AnimChannelSource linear = LinearAnimChannel(text.channel.name, points);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (text.explicitTangents[i]) {
            continue;
        }
        AnimKeySource& key = keys[i];
        float slope = 0.0f;
        if (text.tangents == AnimTangents::Linear) {
            key = linear.keys[i];
            continue;
        }
        // The slope runs from neighbour to neighbour and ignores the key's own value: keys (0, 0),
        // (1, 5) and (4, 8) give the middle one 8 / 4 = 2. The first and last keys lack a
        // neighbour and stay at slope 0. The divisor is above zero because ParseAnimText accepts
        // only increasing times.
        if (text.tangents == AnimTangents::Smooth && i > 0 && i + 1 < keys.size()) {
            slope = (keys[i + 1].value - keys[i - 1].value) / (keys[i + 1].time - keys[i - 1].time);
        }
        // One unit of time along, so the Y component is the slope itself, and the curve enters and
        // leaves the key in the same direction.
        key.inTanX = key.outTanX = 1.0f;
        key.inTanY = key.outTanY = slope;
    }
}

}  // namespace

// Channels move into source only after every check has passed, so a false return leaves source
// without channels, though an 'anim' line may already have set its times.
bool ParseAnimText(std::string_view text, AnimSource& source, std::string& error) {
    source = AnimSource{};
    std::vector<AnimTextChannel> channels;
    std::set<std::string, std::less<>> names;
    bool haveRange = false;
    std::size_t lastLine = 0;
    bool ok = true;
    // Returns false so that a line's handler can end with it; ok carries the failure past the line
    // walk, whose own result is not used.
    const auto fail = [&](std::size_t number, const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        ok = false;
        return false;
    };
    // Writes one float for each word and knows nothing of the size of out, so callers must test
    // the word count first.
    const auto numbers = [](std::span<const std::string_view> words, float* out) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!rcb_text::ParseFloat(words[i], out[i])) {
                return false;
            }
        }
        return true;
    };
    KRELL::ForEachTableLine(text, [&](std::string_view line, std::size_t number) {
        lastLine = number;
        const std::vector<std::string_view> words = KRELL::SplitWords(line);
        if (words.empty()) {
            return true;
        }
        if (words[0] == "anim") {
            float range[2];
            // The word count is tested before numbers() runs, which keeps it from writing more
            // than the two floats of range.
            if (haveRange || !channels.empty() || words.size() != 3 || !numbers(std::span(words).subspan(1), range)) {
                return fail(number, "'anim' takes a start and an end time, once, before the channels");
            }
            source.startTime = range[0];
            source.endTime = range[1];
            haveRange = true;
        } else if (words[0] == "channel") {
            // A channel's keys end where the next 'channel' line starts, so an empty one shows
            // only here, and the error carries the new line's number.
            if (!channels.empty() && channels.back().channel.keys.empty()) {
                return fail(number, "channel '" + channels.back().channel.name + "' has no keys");
            }
            if (words.size() < 2 || words[1].find('.') == std::string_view::npos || words[1].front() == '.') {
                return fail(number, "'channel' takes a name NODE.ATTRIBUTE");
            }
            if (!names.emplace(words[1]).second) {
                return fail(number, "channel '" + std::string(words[1]) + "' named twice");
            }
            AnimTextChannel channel;
            channel.channel.name = std::string(words[1]);
            for (std::size_t i = 2; i < words.size(); ++i) {
                const std::string_view option = words[i];
                const bool hasValue = i + 1 < words.size();
                if (option == "weighted") {
                    channel.channel.weighted = true;
                } else if (option == "static") {
                    channel.channel.isStatic = true;
                } else if ((option == "pre" || option == "post") && hasValue &&
                           AnimInfinityOf(words[i + 1],
                                          option == "pre" ? channel.channel.preInfinity : channel.channel.postInfinity)) {
                    // The condition has already stored the rule's code, so only its word is left
                    // to skip. An unknown rule makes the condition false and ends below as an
                    // unknown option.
                    ++i;
                } else if (option == "tangents" && hasValue &&
                           (words[i + 1] == "smooth" || words[i + 1] == "linear" || words[i + 1] == "flat")) {
                    ++i;
                    channel.tangents = words[i] == "smooth"   ? AnimTangents::Smooth
                                       : words[i] == "linear" ? AnimTangents::Linear
                                                              : AnimTangents::Flat;
                } else {
                    return fail(number, "unknown channel option '" + std::string(option) + "'");
                }
            }
            channels.push_back(std::move(channel));
        } else if (words[0] == "key") {
            if (channels.empty()) {
                return fail(number, "a key before any channel");
            }
            // A key without tangents holds zeros here until FillAnimTangents replaces them.
            float values[6] = {};
            if ((words.size() != 3 && words.size() != 7) || !numbers(std::span(words).subspan(1), values)) {
                return fail(number, "'key' takes a time and a value, and may add four finite tangent components");
            }
            AnimTextChannel& channel = channels.back();
            // Equal times are refused too, since smooth slopes divide by a difference of key
            // times.
            if (!channel.channel.keys.empty() && !(values[0] > channel.channel.keys.back().time)) {
                return fail(number, "key times must increase");
            }
            channel.channel.keys.push_back(AnimKeySource{values[0], values[1], values[2], values[3], values[4], values[5]});
            channel.explicitTangents.push_back(words.size() == 7);
        } else {
            return fail(number, "unknown word '" + std::string(words[0]) + "'");
        }
        return true;
    });
    if (!ok) {
        return false;
    }
    if (channels.empty()) {
        error = "no channels";
        return false;
    }
    // No further 'channel' line follows to catch an empty last channel. This must come before the
    // code below, which calls front() and back() on each channel's keys.
    if (channels.back().channel.keys.empty()) {
        error = "line " + std::to_string(lastLine) + ": channel '" + channels.back().channel.name + "' has no keys";
        return false;
    }
    // Keys ascend in time, so the front and back of each channel bound it: channels over 0 to 10
    // and 5 to 30 give the range 0 to 30.
    float first = channels.front().channel.keys.front().time;
    float last = channels.front().channel.keys.back().time;
    for (AnimTextChannel& channel : channels) {
        FillAnimTangents(channel);
        first = std::min(first, channel.channel.keys.front().time);
        last = std::max(last, channel.channel.keys.back().time);
        // The move empties the channel, so its tangents and times have to be dealt with before
        // this.
        source.channels.push_back(std::move(channel.channel));
    }
    if (!haveRange) {
        source.startTime = first;
        source.endTime = last;
    }
    return true;
}

// A tangent here is the whole step to the neighbour, not a unit vector: between keys (0, 0) and
// (2, 6) it is (2, 6).
AnimChannelSource LinearAnimChannel(const std::string& name,
                                    const std::vector<std::pair<float, float>>& timesAndValues) {
    AnimChannelSource channel;
    channel.name = name;
    for (std::size_t i = 0; i < timesAndValues.size(); ++i) {
        AnimKeySource key;
        key.time = timesAndValues[i].first;
        key.value = timesAndValues[i].second;
        if (i + 1 < timesAndValues.size()) {
            key.outTanX = timesAndValues[i + 1].first - key.time;
            key.outTanY = timesAndValues[i + 1].second - key.value;
        }
        if (i > 0) {
            key.inTanX = key.time - timesAndValues[i - 1].first;
            key.inTanY = key.value - timesAndValues[i - 1].second;
        } else {
            // The first key has nothing before it, so it takes the out-tangent set just above,
            // which is why that step comes first.
            key.inTanX = key.outTanX;
            key.inTanY = key.outTanY;
        }
        // The last key mirrors its in-tangent instead. A single key passes through both copies and
        // keeps zero tangents.
        if (i + 1 == timesAndValues.size()) {
            key.outTanX = key.inTanX;
            key.outTanY = key.inTanY;
        }
        channel.keys.push_back(key);
    }
    return channel;
}

std::vector<std::uint8_t> WriteAnim(const AnimSource& source) {
    std::vector<std::uint8_t> out;
    AppendBe(out, 0x414E494Du, 4);
    AppendFloatBe(out, 1.0f);
    AppendFloatBe(out, source.startTime);
    AppendFloatBe(out, source.endTime);
    AppendBe(out, source.channels.size(), 4);
    // The table is reserved zeroed because its offsets are unknown until each name and curve is
    // placed after it.
    out.resize(kAnimHeaderSize + kAnimChannelSize * source.channels.size(), 0);
    for (std::size_t i = 0; i < source.channels.size(); ++i) {
        const AnimChannelSource& channel = source.channels[i];
        const std::size_t entry = kAnimHeaderSize + kAnimChannelSize * i;
        // The current size is where the next byte lands, so it is the offset of the name about to
        // be appended.
        PatchBe(out, entry, static_cast<std::uint32_t>(out.size()), 4);
        PatchBe(out, entry + 4, ELFHASH::BuildHash(channel.name.c_str()), 4);
        out.insert(out.end(), channel.name.begin(), channel.name.end());
        out.push_back(0);
        // Pads the name and its NUL so that the curve starts on a multiple of four: a size of 37
        // becomes 40.
        out.resize((out.size() + 3) & ~std::size_t{3}, 0);
        PatchBe(out, entry + 8, static_cast<std::uint32_t>(out.size()), 4);
        AppendBe(out, channel.keys.size(), 4);
        out.push_back(channel.weighted ? 1 : 0);
        out.push_back(channel.isStatic ? 1 : 0);
        out.push_back(channel.preInfinity);
        out.push_back(channel.postInfinity);
        AppendBe(out, 0, 4);                                  // lastKey
        AppendBe(out, 0xFFFF, 2);                             // lastIndex -1
        AppendBe(out, 0xFFFF, 2);                             // lastInterval -1
        // Sixteen bytes of the head are already out, so taking them off and adding 60 leaves
        // exactly 44 zeros before the first key.
        out.resize(out.size() - 16 + kAnimCurveHeadSize, 0);  // the rest of the cache, cleared
        for (const AnimKeySource& key : channel.keys) {
            for (const float v : {key.time, key.value, key.inTanX, key.inTanY, key.outTanX, key.outTanY}) {
                AppendFloatBe(out, v);
            }
        }
        // Ties the size constant to the six floats written above; adding a field to the key must
        // change both.
        static_assert(kAnimKeySize == 6 * 4);
    }
    return out;
}

}  // namespace Tools
