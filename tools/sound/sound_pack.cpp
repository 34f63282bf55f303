/*
 * Builds the text of category recipes and bank recipes from a list of sounds. One pass numbers the
 * sounds, opens a category and its bank when first met, and appends an event to the one and a
 * sample name and patch to the other. The number ties these together, as both the sample name and
 * its tone pair come from it. Only after that pass are the banks put together, because their names
 * line must list samples gathered from all the categories sharing them.
 */
#include "tools/sound/sound_pack.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <utility>

#include "foundation/hash/fnv.h"
#include "tools/sound/sound_audio_recipe.h"

namespace Tools {

namespace {

std::uint32_t Folded(const std::string& name) { return Hash::Fnv1Folded(name.c_str()); }

// The "names" line of a hand-made recipe, with the pack's sample names added.
bool AddNames(const std::string& recipe, const std::string& added, std::string& merged) {
    std::istringstream lines(recipe);
    std::ostringstream out;
    bool named = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first;
        if (!named && (words >> first) && first == "names") {
            named = true;
            // The trailing comment is dropped, or the added names would land inside it: "names a #
            // old" with " pack_3" becomes "names a  pack_3".
            line = line.substr(0, line.find('#')) + added;
        }
        out << line << '\n';
    }
    merged = out.str();
    return named;
}

std::string Quoted(const std::string& name) {
    return name.find(' ') == std::string::npos ? name : '"' + name + '"';
}

}  // namespace

std::string PackSampleName(std::size_t n) { return "pack_" + std::to_string(n); }

bool MakeSoundPack(const std::vector<PackSound>& sounds, const std::set<std::string>& leftOut,
                   const std::map<std::string, HandMadeCategory>& handMade, const std::string& bankFolder,
                   std::string (*bankOf)(const std::string& category), std::vector<PackCategory>& categories,
                   std::vector<PackBank>& banks, std::string& error) {
    categories.clear();
    banks.clear();
    error.clear();
    struct Building {
        std::string name;
        std::set<std::uint32_t> events;  // folded names already served
        std::string category;
        std::string bank;
    };
    struct Bank {
        std::string name;
        std::string names, patches;
    };
    std::vector<Building> building;
    std::vector<Bank> bankList;
    std::map<std::uint32_t, std::size_t> byCategory;
    std::map<std::string, std::size_t> byBank;
    std::set<std::pair<std::uint32_t, std::uint32_t>> numbered;
    for (const PackSound& sound : sounds) {
        // The count before insertion is this sound's number. Insertion must come before the
        // leftOut test so that left-out sounds still use up numbers: if the first sound is left
        // out, the second is still pack_1, in step with PackSoundNumber.
        const std::size_t n = numbered.size();
        if (!numbered.emplace(Folded(sound.category), Folded(sound.event)).second || leftOut.contains(sound.category)) {
            continue;
        }
        auto [at, added] = byCategory.try_emplace(Folded(sound.category), building.size());
        if (added) {
            Building& b = building.emplace_back();
            b.name = sound.category;
            if (const auto hand = handMade.find(sound.category); hand != handMade.end()) {
                CategoryLayout layout;
                if (!ParseCategoryRecipe(hand->second.category, sound.category + ".category", layout, error)) {
                    return false;
                }
                // Marking the recipe's own events as served keeps the loop from adding them a
                // second time.
                for (const CategoryEvent& event : layout.events) {
                    b.events.insert(event.eventId);
                }
                b.category = hand->second.category;
                // Without a final newline the first appended event would run on from the recipe's
                // last line.
                if (!b.category.empty() && b.category.back() != '\n') {
                    b.category += '\n';
                }
                b.bank = sound.category;
            } else {
                b.bank = bankOf(sound.category);
                b.category = "bank " + bankFolder + "/" + b.bank + "\n";
            }
            // Several categories can get the same bank name; only the first one creates the entry,
            // and the rest add to it.
            if (byBank.try_emplace(b.bank, bankList.size()).second) {
                bankList.push_back({b.bank, {}, {}});
            }
        }
        Building& b = building[at->second];
        if (!b.events.insert(Folded(sound.event)).second) {
            continue;  // served by a recipe of ours
        }
        // Checked after the skips, so a number of 400 or more fails only when the sound needs
        // tones of its own.
        if (n >= kPackSounds) {
            error = "more sounds than the pack's " + std::to_string(kPackSounds) + " tone pairs";
            return false;
        }
        const std::string sample = PackSampleName(n);
        // For n = 27 the pair is 1300 + 40 * 7 = 1580 Hz and 2300 + 80 * 1 = 2380 Hz.
        const TonePair tones = PackTonePair(n);
        std::ostringstream patch;
        patch << "patch\n";
        for (const double hz : {tones.low, tones.high}) {
            patch << "timbre tone hz=" << hz << " ms=150 rate=12000 codec=adpcm level=0.06\n";
        }
        Bank& bank = bankList[byBank.at(b.bank)];
        // Names and patches grow in step, which keeps both lists in the same order.
        bank.names += " " + sample;
        bank.patches += patch.str();
        b.category += "event " + Quoted(sound.event) + " flags=0x200\n  sound volume=100-100\n    sample " + sample +
                      "\n";
    }
    for (Building& b : building) {
        categories.push_back({b.name, b.category});
    }
    for (Bank& bank : bankList) {
        PackBank& made = banks.emplace_back();
        made.name = bank.name;
        if (const auto hand = handMade.find(bank.name); hand != handMade.end()) {
            // A hand-made recipe needs its names line even when no sample is added. AddNames ends
            // each line with a newline, so the patches appended below start on a line of their
            // own.
            if (!AddNames(hand->second.recipe, bank.names, made.recipe)) {
                error = bank.name + ".recipe: its samples are not named";
                return false;
            }
            made.recipe += bank.patches;
        } else {
            made.recipe = "names" + bank.names + "\n" + bank.patches;
        }
    }
    return true;
}

}  // namespace Tools
