// vantor-sound-pack: the sound pack of the game's sound table, every category's bank and category data.
//   vantor-sound-pack <sounds> <out> <category or bank>...
// Reads the recipes of ours in <sounds> (<category>.recipe and <category>.category) and writes into <out>
// each category's recipe text and ".map" image and each bank's recipe text and ".sdt" image. The names
// given must be the table's categories and banks, so that the build's list of files never drifts. The music
// project of ours (<sounds>/vantor.music) is written into <out> with the table's music it lacks, beside
// every tune and percussion recipe it names, for vantor-sound to make; and each remote speaker sample the
// table names, as a "WiiWAV" file of that name, which the build's list must name too.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "audio/game/sound_tables.h"
#include "tools/sound/sound_audio_recipe.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_pack.h"
#include "tools/sound/sound_pack_music.h"
#include "tools/sound/sound_pack_speaker.h"
#include "tools/sound/sound_recipe.h"
#include "tools/formats/whole_file.h"

namespace {

namespace fs = std::filesystem;

// The music project's category: its events are the project's, not a bank's.
constexpr const char* kMusicCategory = "vantor";
// The folder the banks are keyed by (the runtime keys a bank from its "Chapters" folder on).
constexpr const char* kBankFolder = "Chapters/Standard";

// The shared banks: the mini-games' in their common stream, the rest in the game stream.
std::string BankOf(const std::string& category) {
    return category.starts_with("minigames_") ? "minigames_pack" : "game_pack";
}


bool WriteFile(const fs::path& path, const std::string& bytes) {
    if (!Tools::WriteWholeFile(path, bytes)) {
        std::cerr << "vantor-sound-pack: " << path.string() << ": cannot be written\n";
        return false;
    }
    return true;
}

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// The music project with the table's music, and beside it every recipe it names.
bool WriteMusic(const std::vector<Tools::PackSound>& table, const fs::path& sounds, const fs::path& out) {
    const std::string file = std::string(kMusicCategory) + ".music";
    std::string handMade;
    if (!Tools::ReadWholeFile(sounds / file, handMade)) {
        std::cerr << "vantor-sound-pack: " << (sounds / file).string() << ": cannot be read\n";
        return false;
    }
    std::string project, error;
    std::vector<Tools::PackTune> tunes;
    Tools::MusicProjectLayout layout;
    if (!Tools::MakePackMusic(table, kMusicCategory, handMade, project, tunes, error) ||
        !Tools::ParseMusicRecipe(handMade, file, layout, error)) {
        std::cerr << "vantor-sound-pack: " << error << "\n";
        return false;
    }
    std::set<std::string> ours(layout.sampleTunes.begin(), layout.sampleTunes.end());
    for (const Tools::MusicTrack& track : layout.tracks) {
        for (const Tools::MusicSubBank& bank : track.subBanks) {
            ours.insert(bank.bank);
        }
    }
    ours.erase("");
    for (const std::string& name : ours) {
        std::string recipe;
        if (!Tools::ReadWholeFile(sounds / name, recipe)) {
            std::cerr << "vantor-sound-pack: " << (sounds / name).string() << ": cannot be read\n";
            return false;
        }
        if (!WriteFile(out / name, recipe)) {
            return false;
        }
    }
    for (const Tools::PackTune& tune : tunes) {
        if (!WriteFile(out / tune.name, tune.recipe)) {
            return false;
        }
    }
    return WriteFile(out / file, project);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: vantor-sound-pack <sounds> <out> <category>...\n";
        return 2;
    }
    const fs::path sounds = argv[1];
    const fs::path out = argv[2];
    std::vector<Tools::PackSound> table;
    for (const Sounds::Def* def : Sounds::kAllDefinitions) {
        table.push_back({def->mCategory.mName, def->mEvent.mName});
    }
    std::map<std::string, Tools::HandMadeCategory> handMade;
    for (const Tools::PackSound& sound : table) {
        if (sound.category == kMusicCategory) {
            continue;
        }
        Tools::HandMadeCategory hand;
        if (!handMade.contains(sound.category) && Tools::ReadWholeFile(sounds / (sound.category + ".recipe"), hand.recipe) &&
            Tools::ReadWholeFile(sounds / (sound.category + ".category"), hand.category)) {
            handMade.emplace(sound.category, std::move(hand));
        }
    }
    std::vector<Tools::PackCategory> pack;
    std::vector<Tools::PackBank> banks;
    std::string error;
    if (!Tools::MakeSoundPack(table, {kMusicCategory}, handMade, kBankFolder, BankOf, pack, banks, error)) {
        std::cerr << "vantor-sound-pack: " << error << "\n";
        return 1;
    }
    // The speaker samples, numbered in the table's order, names met again being one sample.
    std::vector<std::string> speaker;
    for (const Sounds::Line* line : Sounds::kAllSpeakerSamples) {
        if (std::find(speaker.begin(), speaker.end(), line->mName) == speaker.end()) {
            speaker.emplace_back(line->mName);
        }
    }
    if (speaker.size() > Tools::kSpeakerSamples) {
        std::cerr << "vantor-sound-pack: more speaker samples than the pack's " << Tools::kSpeakerSamples
                  << " tone pairs\n";
        return 1;
    }
    const std::set<std::string> named(argv + 3, argv + argc);
    std::set<std::string> made(speaker.begin(), speaker.end());
    for (const Tools::PackCategory& category : pack) {
        made.insert(category.name);
    }
    for (const Tools::PackBank& bank : banks) {
        made.insert(bank.name);
    }
    if (named != made) {
        for (const std::string& name : made) {
            if (!named.contains(name)) {
                std::cerr << "vantor-sound-pack: the table's category, bank or speaker sample " << name
                          << " is not in the build's list\n";
            }
        }
        for (const std::string& name : named) {
            if (!made.contains(name)) {
                std::cerr << "vantor-sound-pack: " << name << " is not a category, bank or speaker sample of the table\n";
            }
        }
        return 1;
    }
    std::error_code made_dir;
    fs::create_directories(out, made_dir);
    if (!WriteMusic(table, sounds, out)) {
        return 1;
    }
    for (std::size_t n = 0; n < speaker.size(); ++n) {
        if (!WriteFile(out / speaker[n], Tools::MakeSpeakerSample(n))) {
            return 1;
        }
    }
    for (const Tools::PackCategory& category : pack) {
        Tools::CategoryLayout layout;
        const fs::path base = out / category.name;
        if (!Tools::ParseCategoryRecipe(category.category, category.name + ".category", layout, error)) {
            std::cerr << "vantor-sound-pack: " << error << "\n";
            return 1;
        }
        if (!WriteFile(fs::path(base).concat(".category"), category.category) ||
            !WriteFile(fs::path(base).concat(".map"), Tools::WriteCategoryImage(layout))) {
            return 1;
        }
    }
    for (const Tools::PackBank& bank : banks) {
        std::vector<Tools::SoundPatch> patches;
        const fs::path base = out / bank.name;
        if (!Tools::ParseSoundRecipe(bank.recipe, bank.name + ".recipe", patches, error)) {
            std::cerr << "vantor-sound-pack: " << error << "\n";
            return 1;
        }
        const std::vector<std::uint8_t> bytes = Tools::WriteSoundBank(patches, error);
        if (!error.empty()) {
            std::cerr << "vantor-sound-pack: " << bank.name << ": " << error << "\n";
            return 1;
        }
        if (!WriteFile(fs::path(base).concat(".recipe"), bank.recipe) ||
            !WriteFile(fs::path(base).concat(".sdt"), bytes)) {
            return 1;
        }
    }
    return 0;
}
