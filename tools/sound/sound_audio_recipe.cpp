/*
 * Reads recipe text line by line into a category or mixer layout. Each parse function clears its
 * layout and gives ForEachLine a handler, which acts on the line's kind and adds to the layout.
 * Lines build on earlier ones: a sound joins the latest event, a sample the latest sound, and a
 * fader's parent must already be declared. The mixer handler also keeps the plain names in a
 * MixerState, because the layout holds hashes; the fader tree and the optional strings are made
 * from it after the last line.
 */
#include "tools/sound/sound_audio_recipe.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "foundation/hash/fnv.h"
#include "tools/sound/sound_recipe_words.h"

namespace Tools {

namespace {

// The mixer layout stores hashes as signed values and the category layout as unsigned ones; the
// casts between them keep the same 32 bits.
std::int32_t NameHash(const std::string& name) {
    return static_cast<std::int32_t>(Hash::Fnv1Folded(name.c_str()));
}

constexpr std::size_t kMaxSounds = 10;  // the runtime's instance state holds no more
constexpr std::size_t kMaxSamples = 10;

// Handles one line of a category recipe. `bankSeen` belongs to the caller and carries over from
// line to line, which is how the bank is held to the first place and to a single line.
void CategoryLine(Words& w, CategoryLayout& layout, bool& bankSeen) {
    const std::string& kind = w.Kind();
    if (!bankSeen && kind != "bank") {
        w.Fail("a category recipe starts with its bank");
        return;
    }
    if (kind == "bank") {
        if (bankSeen) {
            w.Fail("a second bank");
        }
        bankSeen = true;
        layout.bankName = w.Name();
        if (layout.bankName.size() > 200) {
            w.Fail("bank name longer than 200 characters");
        }
        // Pairs hands over the line's key and value words one by one. The bounds given to Whole
        // here and below fit the field that the cast narrows to.
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "flags") {
                layout.bankFlags = static_cast<std::uint8_t>(w.Whole(key, value, 0, 255));
            } else if (key == "class") {
                layout.categoryClass = static_cast<std::uint32_t>(w.Whole(key, value, 0, UINT32_MAX));
            } else {
                w.Unknown(key);
            }
        });
    } else if (kind == "event") {
        // The new event becomes the one that the following sound lines join. The reference is good
        // for this line, as events does not grow again before the next event line.
        CategoryEvent& event = layout.events.emplace_back();
        event.eventId = static_cast<std::uint32_t>(NameHash(w.Name()));
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "priority") {
                event.priority = static_cast<std::uint32_t>(w.Whole(key, value, 0, 255));
            } else if (key == "flags") {
                event.flags = static_cast<std::uint16_t>(w.Whole(key, value, 0, 0xFFFF));
            } else if (key == "limit") {
                event.instanceLimit = static_cast<std::uint8_t>(w.Whole(key, value, 0, 255));
            } else if (key == "retrigger") {
                event.minRetriggerTime = static_cast<std::uint32_t>(w.Whole(key, value, 0, 600000));
            } else if (key == "fadein") {
                event.loopFadeinTime = static_cast<std::uint32_t>(w.Whole(key, value, 0, 600000));
            } else if (key == "fadeout") {
                event.loopFadeoutTime = static_cast<std::uint32_t>(w.Whole(key, value, 0, 600000));
            } else if (key == "mindist") {
                event.minDistance = static_cast<std::uint8_t>(w.Whole(key, value, 0, 255));
            } else if (key == "maxdist") {
                event.maxDistance = static_cast<std::uint8_t>(w.Whole(key, value, 0, 255));
            } else if (key == "maxgain") {
                event.maxDistanceGain = static_cast<std::uint8_t>(w.Whole(key, value, 0, 127));
            } else if (key == "duck") {
                event.offScreenDuckingVol = static_cast<std::uint8_t>(w.Whole(key, value, 0, 127));
            } else if (key == "reverb") {
                // A range fills two fields at once: `reverb=0-127` sets minReverb to 0 and
                // maxReverb to 127.
                const auto [low, high] = w.Range(key, value, 0, 127);
                event.minReverb = static_cast<std::uint8_t>(low);
                event.maxReverb = static_cast<std::uint8_t>(high);
            } else {
                w.Unknown(key);
            }
        });
    } else if (kind == "sound") {
        if (layout.events.empty()) {
            w.Fail("a sound before its event");
            return;
        }
        std::vector<CategorySound>& sounds = layout.events.back().sounds;
        // Tested before the sound is added, so an eleventh one is refused and the event keeps its
        // ten.
        if (sounds.size() == kMaxSounds) {
            w.Fail("more than 10 sounds in one event");
            return;
        }
        CategorySound& sound = sounds.emplace_back();
        w.Pairs([&](const std::string& key, const std::string& value) {
            // Flags belong to the sound itself. Returning here keeps a sound that gives nothing
            // but flags free of a variation.
            if (key == "flags") {
                sound.flags = static_cast<std::uint16_t>(w.Whole(key, value, 0, 0xFFFF));
                return;
            }
            // The first key other than flags creates the variation and later keys of the line fill
            // the same one; fields not named keep the defaults of CategoryVariation.
            CategoryVariation& v = sound.variation ? *sound.variation : sound.variation.emplace();
            if (key == "weight") {
                v.weight = static_cast<std::uint32_t>(w.Whole(key, value, 0, UINT32_MAX));
            } else if (key == "time") {
                const auto [low, high] = w.Range(key, value, 0, 0xFFFF);
                v.minTime = static_cast<std::uint16_t>(low);
                v.maxTime = static_cast<std::uint16_t>(high);
            } else if (key == "volume") {
                const auto [low, high] = w.Range(key, value, 0, 100);
                v.minVolume = static_cast<std::uint8_t>(low);
                v.maxVolume = static_cast<std::uint8_t>(high);
            } else if (key == "pan") {
                const auto [low, high] = w.Range(key, value, 0, 100);
                v.minPan = static_cast<std::uint8_t>(low);
                v.maxPan = static_cast<std::uint8_t>(high);
            } else if (key == "pitch") {
                // Pitch is signed, and its bounds are those of the 8-bit field.
                const auto [low, high] = w.Range(key, value, -128, 127);
                v.minPitch = static_cast<std::int8_t>(low);
                v.maxPitch = static_cast<std::int8_t>(high);
            } else {
                w.Unknown(key);
            }
        });
    } else if (kind == "sample") {
        // The order of the tests matters: back() may be called only once events is known not to be
        // empty. A new event has no sounds yet, so a sample straight after an event line is
        // refused too.
        if (layout.events.empty() || layout.events.back().sounds.empty()) {
            w.Fail("a sample before its sound");
            return;
        }
        std::vector<CategorySample>& samples = layout.events.back().sounds.back().samples;
        if (samples.size() == kMaxSamples) {
            w.Fail("more than 10 samples in one sound");
            return;
        }
        CategorySample& sample = samples.emplace_back();
        sample.nameHash = static_cast<std::uint32_t>(NameHash(w.Name()));
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "index") {
                // The bound stops one short of the 16-bit maximum, so a recipe cannot give 0xFFFF
                // as an index.
                sample.sampleIndex = static_cast<std::uint16_t>(w.Whole(key, value, 0, 0xFFFE));
            } else if (key == "weight") {
                sample.weight = static_cast<std::uint32_t>(w.Whole(key, value, 0, UINT32_MAX));
            } else if (key == "flags") {
                sample.flags = static_cast<std::uint32_t>(w.Whole(key, value, 0, UINT32_MAX));
            } else {
                w.Unknown(key);
            }
        });
    } else {
        w.Fail("unknown line " + kind);
    }
}

// Finds or makes the leaf of a route's next condition.
MixerLeafLayout& RouteLeaf(std::vector<MixerBranchLayout>& branches, std::int32_t condition, std::int32_t value,
                           std::int32_t fader) {
    // A branch stands for a condition, such as `category`, and its leaves for the values tested. A
    // branch is added only when its condition is not in the list yet, so at most one can match and
    // the loop need not stop early.
    MixerBranchLayout* branch = nullptr;
    for (MixerBranchLayout& b : branches) {
        branch = b.nameHash == condition ? &b : branch;
    }
    if (branch == nullptr) {
        branch = &branches.emplace_back(MixerBranchLayout{condition, {}});
    }
    for (MixerLeafLayout& leaf : branch->leaves) {
        if (leaf.nameHash == value) {
            return leaf;
        }
    }
    // A new leaf starts with the fader the caller passes, the mix's default. `route dice
    // category=dice event=roll` thus leaves the `category=dice` leaf on the default until a route
    // that ends there sets it.
    return branch->leaves.emplace_back(MixerLeafLayout{value, fader, {}});
}

// What the mixer lines share beyond the layout. The map answers whether a fader is declared and
// who its parent is, but sorts by name, so `order` keeps the sequence of the recipe.
struct MixerState {
    std::map<std::string, std::string> nodes;  // every declared fader and its parent ("" at the top)
    std::vector<std::string> order;            // faders in the order declared
    // The names to offer for the strings, repeats included; ParseMixerRecipe drops those when it
    // fills the layout.
    std::vector<std::string> names;
};

// The children of a fader ("" for the root), in the order declared.
MixerTreeLayout BuildTree(const MixerState& state, const std::string& parent) {
    // The root has no name and gets the hash 0. The recursion ends because a parent must be
    // declared before its child and no fader twice, so the links cannot form a ring. With `sfx
    // parent=master` the result is root, master, sfx.
    MixerTreeLayout node{parent.empty() ? 0 : NameHash(parent), {}};
    for (const std::string& name : state.order) {
        if (state.nodes.at(name) == parent) {
            node.children.push_back(BuildTree(state, name));
        }
    }
    return node;
}

// Handles one line of a mixer recipe, with the head line checked as CategoryLine checks the bank.
// Names are added to `state.names` as they are hashed, so that the strings can list them.
void MixerLine(Words& w, MixerLayout& layout, MixerState& state, bool& headSeen) {
    const std::string& kind = w.Kind();
    if (!headSeen && kind != "mixer") {
        w.Fail("a mixer recipe starts with its mixer line");
        return;
    }
    // Looks a fader up among those declared so far, so routes and presets must come after the
    // faders they name. The hash is returned even when the name is unknown; the failure is noted
    // on the line.
    const auto fader = [&](const std::string& name) -> std::int32_t {
        if (state.nodes.count(name) == 0) {
            w.Fail("unknown fader " + name);
        }
        return NameHash(name);
    };
    if (kind == "mixer") {
        if (headSeen) {
            w.Fail("a second mixer line");
        }
        headSeen = true;
        const std::string name = w.Name();
        layout.nameHash = NameHash(name);
        state.names.push_back(name);
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "default") {
                layout.defaultFaderNameHash = NameHash(value);  // may name a fader declared later
                state.names.push_back(value);
            } else if (key == "value") {
                layout.defaultValue = w.Real(key, value, 0.0f, 1.0f);
            } else {
                w.Unknown(key);
            }
        });
    } else if (kind == "fader") {
        const std::string name = w.Name();
        // Without a readable name there is nothing to declare, so the line ends before anything is
        // stored.
        if (!w.Ok()) {
            return;
        }
        if (state.nodes.count(name) != 0) {
            w.Fail("fader " + name + " declared twice");
            return;
        }
        // The record stays local until the parent has been checked; a refused line leaves neither
        // a node nor a fader behind.
        MixerFaderLayout record{NameHash(name), 1.0f, false};
        std::string parent;
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "parent") {
                parent = value;
            } else if (key == "value") {
                // `muted` is a bare word: with a value, as in `muted=1`, it counts as an unknown
                // key.
                record.value = w.Real(key, value, 0.0f, 1.0f);
            } else if (key == "muted" && value.empty()) {
                record.muted = true;
            } else {
                w.Unknown(key);
            }
        });
        if (!parent.empty() && state.nodes.count(parent) == 0) {
            w.Fail("parent " + parent + " is not declared before " + name);
            return;
        }
        // The map, the order and the layout's list grow together; BuildTree relies on it when it
        // looks up each name of `order` with at().
        state.nodes[name] = parent;
        state.order.push_back(name);
        layout.faders.push_back(record);
        state.names.push_back(name);
    } else if (kind == "route") {
        const std::string target = w.Name();
        // The target is looked up only if a name was read, so a missing one is not also reported
        // as an unknown fader.
        const std::int32_t to = w.Ok() ? fader(target) : 0;
        // `branches` is the list the next condition is looked up in. It starts at the top of the
        // decision tree and moves one level down with each pair.
        std::vector<MixerBranchLayout>* branches = &layout.decisions;
        MixerLeafLayout* leaf = nullptr;
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (value.empty()) {
                w.Fail("route condition " + key + " needs a value");
                return;
            }
            // For `category=dice event=roll` the first pair finds or makes the dice leaf at the
            // top, and the second the roll leaf below it. The pointers stay good within the line,
            // since later pairs add only to lists beneath the leaf just reached.
            leaf = &RouteLeaf(*branches, NameHash(key), NameHash(value), layout.defaultFaderNameHash);
            branches = &leaf->branches;
            state.names.push_back(key);
            state.names.push_back(value);
        });
        if (leaf == nullptr) {
            w.Fail("a route needs a condition");
            return;
        }
        // Only the leaf of the last condition takes the fader. A later route with the same
        // conditions in the same order reaches the same leaf and replaces it.
        leaf->faderNameHash = to;
    } else if (kind == "preset") {
        const std::string name = w.Name();
        MixerPresetLayout& preset = layout.presets.emplace_back(MixerPresetLayout{NameHash(name), {}});
        state.names.push_back(name);
        w.Pairs([&](const std::string& key, const std::string& value) {
            // The mark is cut off before the number is read: `0.3!` gives muted and 0.3. The value
            // test keeps back() from an empty string.
            const bool muted = !value.empty() && value.back() == '!';
            const std::string number = muted ? value.substr(0, value.size() - 1) : value;
            preset.faders.push_back({fader(key), w.Real(key, number, 0.0f, 1.0f), muted});
        });
    } else if (kind == "strings") {
        // Just a flag here; the strings are gathered after the last line, so this line may stand
        // anywhere below the mixer line and still cover later names.
        layout.withStrings = true;
    } else {
        w.Fail("unknown line " + kind);
    }
}

}  // namespace

bool ParseCategoryRecipe(const std::string& text, const std::string& name, CategoryLayout& layout, std::string& error) {
    // Clears what an earlier recipe left, since the line handler only adds to the lists.
    layout = {};
    bool bankSeen = false;
    ForEachLine(text, name, error, [&](Words& w) { CategoryLine(w, layout, bankSeen); });
    // A recipe with no lines to handle never reaches the check in CategoryLine, so the missing
    // bank is caught here. An error already set is kept, as it names the line.
    if (error.empty() && !bankSeen) {
        error = name + ": no bank line";
    }
    return error.empty();
}

bool ParseMixerRecipe(const std::string& text, const std::string& name, MixerLayout& layout, std::string& error) {
    layout = {};
    MixerState state;
    bool headSeen = false;
    ForEachLine(text, name, error, [&](Words& w) { MixerLine(w, layout, state, headSeen); });
    if (error.empty() && !headSeen) {
        error = name + ": no mixer line";
    }
    // The tree waits for the last line because a fader may gain children anywhere below its own
    // declaration.
    if (error.empty()) {
        layout.tree = BuildTree(state, "");
    }
    if (error.empty() && layout.withStrings) {
        for (const std::string& known : state.names) {
            bool seen = false;
            for (const auto& [hash, text] : layout.strings) {
                // Compared by hash, not by spelling: a condition used in several routes is stored
                // once, and of names with equal hashes the first one stays.
                seen = seen || hash == NameHash(known);
            }
            if (!seen) {
                layout.strings.emplace_back(NameHash(known), known);
            }
        }
    }
    return error.empty();
}

}  // namespace Tools
