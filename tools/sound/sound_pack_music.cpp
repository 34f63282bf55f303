/*
 * Fills the gaps in a hand-made music project: an event of the wanted category that the project
 * does not serve gets a one-bar tune and the lines that play it. The project is parsed first,
 * because its samples, nodes, event ids and tracks decide the numbers used in the added lines.
 * Those lines are gathered apart and joined to the hand-made text at the very end, so `project`
 * stays empty on failure.
 */
#include "tools/sound/sound_pack_music.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>

#include "foundation/hash/fnv.h"
#include "tools/sound/sound_music_map_writer.h"

namespace Tools {

namespace {

// A bar at the project's 120 beats a minute: the two tones twice, a crotchet each.
constexpr int kNoteMs = 500;
constexpr const char* kTuneLevel = "0.1";  // under the board's sounds

std::string Hex(const std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Each beat is a patch of its own with one timbre: low, high, low, high. Four beats of 500 ms make
// a bar of 2 seconds.
std::string TuneRecipe(const TonePair& tones) {
    std::ostringstream recipe;
    recipe << "# The pack's music: its two tones in turn, a crotchet each, for one bar.\n";
    for (int beat = 0; beat < 4; ++beat) {
        recipe << "patch\ntimbre tone hz=" << (beat % 2 == 0 ? tones.low : tones.high) << " ms=" << kNoteMs
               << " level=" << kTuneLevel << "\n";
    }
    return recipe.str();
}

}  // namespace

std::string PackTuneName(const std::size_t n) { return PackSampleName(n) + ".recipe"; }

bool MakePackMusic(const std::vector<PackSound>& sounds, const std::string& category, const std::string& handMade,
                   std::string& project, std::vector<PackTune>& tunes, std::string& error) {
    project.clear();
    tunes.clear();
    MusicProjectLayout layout;
    if (!ParseMusicRecipe(handMade, category + ".music", layout, error)) {
        return false;
    }
    if (layout.tracks.empty()) {
        error = category + ".music: no track plays the tunes";
        return false;
    }
    std::set<std::uint32_t> served;
    int nextId = 0;
    for (const MusicEvent& event : layout.events) {
        served.insert(Hash::Fnv1Folded(event.name.c_str()));
        // One past the highest id so far, so that added events clash with none.
        nextId = std::max(nextId, event.id + 1);
    }
    // Action targets are masks of the project's tracks: the first plays the tunes, the rest stop.
    const std::uint32_t all = (1U << layout.tracks.size()) - 1U;
    const std::uint32_t tuneTrack = 1U;
    // With three tracks `all` is 7 and `others` 6; with one track `others` is 0 and no stop action
    // is written.
    const std::uint32_t others = all & ~tuneTrack;
    std::size_t sample = layout.samples.size();
    std::size_t node = layout.nodes.size();
    std::ostringstream added;
    added << "# The table's music that the events above lack, made by the sound pack: each loops its own bar.\n";
    std::set<std::pair<std::uint32_t, std::uint32_t>> numbered;
    const std::uint32_t wanted = Hash::Fnv1Folded(category.c_str());
    for (const PackSound& sound : sounds) {
        const std::size_t n = numbered.size();
        const std::uint32_t c = Hash::Fnv1Folded(sound.category.c_str());
        const std::uint32_t e = Hash::Fnv1Folded(sound.event.c_str());
        // The pair is numbered before the other tests, so sounds of other categories and events
        // already served still use up a number, while a repeat does not. `served` is touched only
        // for the wanted category.
        if (!numbered.emplace(c, e).second || c != wanted || !served.insert(e).second) {
            continue;
        }
        if (n >= kPackSounds) {
            error = "more sounds than the pack's " + std::to_string(kPackSounds) + " tone pairs";
            return false;
        }
        tunes.push_back({PackTuneName(n), TuneRecipe(PackTonePair(n))});
        // The sample and node indices carry on from the project's own counts. The node fills the
        // upper half of the last word: node 5 gives 0x0005FF80.
        added << "sample tune=" << tunes.back().name << "\n"
              << "node audio sample=" << sample << " section=0 beats=4 bars=1 note=4\n"
              << "branch 0-127 " << node << "\n"
              << "event " << sound.event << " id=" << nextId << "\n"
              << "action " << all << " 0x000A0000 0x7F020000\n"
              << "action " << tuneTrack << " 0x00240000 0x40000000\n"  // its own speed, after an end's stretch
              << "action " << tuneTrack << " 0x00080000 " << Hex((static_cast<std::uint32_t>(node) << 16) | 0xFF80U)
              << "\n";
        if (others != 0) {
            added << "action " << others << " 0x00080000 0xFFFFFF80\n";
        }
        ++sample;
        ++node;
        ++nextId;
    }
    project = handMade;
    // Without this line break the added comment would run on from the last hand-made line.
    if (!project.empty() && project.back() != '\n') {
        project += '\n';
    }
    project += added.str();
    return true;
}

}  // namespace Tools
