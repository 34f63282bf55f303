// The sound pack's recipes, made from the game's one table of sound definitions: every sound a category
// serves gets a sample of its own, two tones that no other sound of the pack shares, so that a listener
// (or a test) can tell which sound played. Categories with recipes of ours keep their sounds; the events
// they lack are added to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/hash/fnv.h"

namespace Tools {

struct PackSound {
    std::string category;
    std::string event;
};

// The two tones (Hz) of the pack's n-th sound; distinct for every n below kPackSounds. Tones 40 Hz apart
// below and 80 Hz apart above, each clear of its neighbours in a tenth of a second.
struct TonePair {
    double low = 0.0;
    double high = 0.0;
};
inline constexpr std::size_t kPackSounds = 400;
[[nodiscard]] constexpr TonePair PackTonePair(std::size_t n) {
    return {1300.0 + 40.0 * static_cast<double>(n % 20), 2300.0 + 80.0 * static_cast<double>(n / 20)};
}

// The number of a sound in the pack: sounds are numbered in the order first met, names folding to the same
// hashes being one sound, whether a recipe of ours serves it or not; -1 for one not in `sounds`.
template <class Sounds, class Names>
[[nodiscard]] std::int64_t PackSoundNumber(const Sounds& sounds, Names names, const char* category, const char* event) {
    const std::pair<std::uint32_t, std::uint32_t> wanted{Hash::Fnv1Folded(category), Hash::Fnv1Folded(event)};
    std::set<std::pair<std::uint32_t, std::uint32_t>> met;
    for (const auto& sound : sounds) {
        const auto [c, e] = names(sound);
        const std::pair<std::uint32_t, std::uint32_t> key{Hash::Fnv1Folded(c), Hash::Fnv1Folded(e)};
        if (key == wanted) {
            return static_cast<std::int64_t>(met.size());
        }
        met.insert(key);
    }
    return -1;
}
// The name of the pack's n-th sample in its bank.
[[nodiscard]] std::string PackSampleName(std::size_t n);

// A category's recipe text, and a sample bank's (the categories sharing it name it `bankFolder`/`name`).
struct PackCategory {
    std::string name;
    std::string category;
};
struct PackBank {
    std::string name;
    std::string recipe;
};
struct HandMadeCategory {
    std::string recipe;    // it names its samples ("names" line)
    std::string category;  // its first line names its bank
};

// One category for each distinct category name (in the order first met) but those left out (which keep
// their numbers); each sound numbered as PackSoundNumber says. A hand-made category keeps its bank, named
// as the category, which gains the samples of the events it lacks; the others share banks (the runtime has
// few bank slots), `bankOf` naming each one's. False, with the reason, for more sounds than tone pairs or a
// hand-made recipe that does not name its samples.
[[nodiscard]] bool MakeSoundPack(const std::vector<PackSound>& sounds, const std::set<std::string>& leftOut,
                                 const std::map<std::string, HandMadeCategory>& handMade,
                                 const std::string& bankFolder, std::string (*bankOf)(const std::string& category),
                                 std::vector<PackCategory>& categories, std::vector<PackBank>& banks,
                                 std::string& error);

}  // namespace Tools
