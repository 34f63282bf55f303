/*
 * Encodes the tunes that a layout's samples name and packs them into one file. A first pass over
 * the samples makes one stream for each distinct pair of tune name and stretch flag; packing then
 * yields a position per stream, and a second pass copies position and length back to the samples.
 * The layout is therefore complete only after a successful call, and on failure its samples are
 * untouched.
 */
#include "tools/sound/sound_music_tunes.h"

#include <map>
#include <utility>

#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"

namespace {

constexpr int kPacketsPerChunk = 8;

struct Tune {
    std::vector<std::uint8_t> stream;
    std::uint32_t ms = 0;
};

// Expects `error` to be empty on entry, as the steps after reading report failure through its text
// alone.
bool MakeTune(const std::string& path, const int kbps, const bool stretch, Tune& tune, std::string& error) {
    std::vector<Tools::SoundPatch> patches;
    if (!Tools::ReadSoundRecipeFile(path, patches, error)) {
        return false;
    }
    int rate = 0;
    const std::vector<std::int16_t> run = Tools::SoundRecipeSequence(patches, rate, error);
    if (error.empty()) {
        tune.stream = Tools::WriteLayer3TuneStream(run, rate, kbps, kPacketsPerChunk, error, stretch);
    }
    if (!error.empty()) {
        error = path + ": " + error;
        return false;
    }
    // Rounds to the nearest millisecond: 100 samples at 44100 Hz give (100000 + 22050) / 44100 =
    // 2. The product needs 64 bits, since 32 would overflow after about 4.29 million samples.
    tune.ms = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(run.size()) * 1000 + static_cast<std::uint64_t>(rate) / 2) /
        static_cast<std::uint64_t>(rate));
    return true;
}

}  // namespace

namespace Tools {

std::vector<std::uint8_t> PackMusicTunes(MusicProjectLayout& layout, const std::string& dir, const int kbps,
                                         std::string& error) {
    error.clear();
    // A tune with its analysis and one without are two streams.
    std::map<std::pair<std::string, bool>, std::size_t> index;  // tune name, analysis -> stream number
    std::vector<Tune> tunes;
    // The stretch list may be shorter than the tune list; a sample beyond its end counts as
    // unstretched.
    auto keyOf = [&layout](std::size_t s) {
        return std::make_pair(layout.sampleTunes[s], s < layout.sampleStretch.size() && layout.sampleStretch[s]);
    };
    for (std::size_t s = 0; s < layout.sampleTunes.size(); ++s) {
        const auto key = keyOf(s);
        const std::string& name = key.first;
        if (name.empty() || index.count(key) != 0) {
            continue;
        }
        Tune tune;
        if (!MakeTune(dir.empty() ? name : dir + "/" + name, kbps, key.second, tune, error)) {
            return {};
        }
        // Taken before the push, the size is the index the new tune is about to get.
        index[key] = tunes.size();
        tunes.push_back(std::move(tune));
    }
    if (tunes.empty()) {
        error = "no sample names a tune";
        return {};
    }
    std::vector<std::vector<std::uint8_t>> streams;
    for (const Tune& tune : tunes) {
        streams.push_back(tune.stream);
    }
    std::vector<std::uint32_t> positions;
    std::vector<std::uint8_t> packed = PackSoundStreams(streams, positions);
    for (std::size_t s = 0; s < layout.samples.size() && s < layout.sampleTunes.size(); ++s) {
        // A sample without a tune has no entry here and keeps the position and duration it already
        // had.
        const auto found = index.find(keyOf(s));
        if (found != index.end()) {
            layout.samples[s] = {positions[found->second], tunes[found->second].ms};
        }
    }
    return packed;
}

}  // namespace Tools
