// The sound pack made from the game's sound table: every definition the game plays resolves, through its
// category and bank as vantor-sound-pack writes them for the disc, to a sample carrying two tones no other
// sound has; the recipes of ours keep their sounds; bad input is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/game/sound_tables.h"
#include "foundation/hash/fnv.h"
#include "tests/support/wav_measure.h"
#include "tools/formats/wiiwav_writer.h"
#include "tools/sound/sound_audio_recipe.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_pack.h"
#include "tools/sound/sound_pack_music.h"
#include "tools/sound/sound_pack_speaker.h"
#include "tools/sound/sound_recipe.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::pair<const char*, const char*> Names(const Sounds::Def* def) {
    return {def->mCategory.mName, def->mEvent.mName};
}

bool IsMusic(const Sounds::Def* def) { return std::string(def->mCategory.mName) == "vantor"; }

// The sample names of a recipe's "names" line, in patch order.
std::vector<std::uint32_t> SampleNames(const std::string& recipe) {
    std::istringstream lines(recipe);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first;
        if ((words >> first) && first == "names") {
            std::vector<std::uint32_t> names;
            for (std::string name; words >> name;) {
                names.push_back(Hash::Fnv1Folded(name.c_str()));
            }
            return names;
        }
    }
    return {};
}

bool PackSample(std::uint32_t name) {
    for (std::size_t n = 0; n < Tools::kPackSounds; ++n) {
        if (Hash::Fnv1Folded(Tools::PackSampleName(n).c_str()) == name) {
            return true;
        }
    }
    return false;
}

// The build's list as the table has it: its categories but the music's, the shared bank, the speaker samples.
std::vector<std::string> TablesList() {
    std::vector<std::string> listed;
    for (const Sounds::Def* def : Sounds::kAllDefinitions) {
        if (!IsMusic(def) && std::find(listed.begin(), listed.end(), def->mCategory.mName) == listed.end()) {
            listed.emplace_back(def->mCategory.mName);
        }
    }
    listed.emplace_back("game_pack");  // every mini-game's category has recipes of ours
    for (const Sounds::Line* line : Sounds::kAllSpeakerSamples) {
        if (std::find(listed.begin(), listed.end(), line->mName) == listed.end()) {
            listed.emplace_back(line->mName);
        }
    }
    return listed;
}

// The 16-bit samples of a "WiiWAV" file: its 96-byte big-endian header, then 8-byte ADPCM frames of a
// predictor-and-scale byte and 14 nibbles, decoded with the predictor pairs every sample of ours carries.
std::vector<std::int16_t> DecodeWiiWav(const std::string& bytes, int& rate) {
    const auto be32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
               static_cast<std::uint8_t>(bytes[at + 3]);
    };
    if (bytes.size() < 96) {
        return {};
    }
    const std::uint32_t count = be32(0);
    rate = static_cast<int>(be32(8));
    std::vector<std::int16_t> out;
    int hist1 = 0, hist2 = 0;
    for (std::size_t frame = 96; frame + 8 <= bytes.size() && out.size() < count; frame += 8) {
        const auto header = static_cast<std::uint8_t>(bytes[frame]);
        const int c1 = Tools::kWiiWavCoefficients[2 * (header >> 4)];
        const int c2 = Tools::kWiiWavCoefficients[2 * (header >> 4) + 1];
        for (int i = 0; i < 14 && out.size() < count; ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes[frame + 1 + i / 2]);
            int nibble = i % 2 == 0 ? byte >> 4 : byte & 0xF;
            nibble = nibble >= 8 ? nibble - 16 : nibble;
            const int value = std::clamp(
                ((nibble * (1 << (header & 0xF))) * 2048 + c1 * hist1 + c2 * hist2 + 1024) >> 11, -32768, 32767);
            out.push_back(static_cast<std::int16_t>(value));
            hist2 = hist1;
            hist1 = value;
        }
    }
    return out;
}

class SoundPackTest : public testing::Test {
protected:
    void SetUp() override {
        mOwn = fs::temp_directory_path() / ("vantor-sound-pack-" + std::to_string(::getpid()));
        fs::remove_all(mOwn);
        mOut = mOwn;
    }
    void TearDown() override { fs::remove_all(mOwn); }
    static void TearDownTestSuite() {
        if (sWholeStatus) {
            fs::remove_all(sWhole);
            fs::remove(sWhole.string() + ".err");
            sWholeStatus.reset();
        }
    }

    // The pack of the table's whole list, written once for the tests that only read it (a run of the tool
    // takes seconds under the sanitizers); the test's output folder is then that pack's. The tool's status.
    int WholePack() {
        if (!sWholeStatus) {
            sWhole = fs::temp_directory_path() / ("vantor-sound-pack-whole-" + std::to_string(::getpid()));
            fs::remove_all(sWhole);
            mOut = sWhole;
            sWholeStatus = RunPack(TablesList());
        }
        mOut = sWhole;
        return *sWholeStatus;
    }

    int RunPack(const std::vector<std::string>& categories) const {
        std::string command = std::string(VANTOR_SOUND_PACK_TOOL) + " " + VANTOR_DEMO_DIR_PATH "/sounds " +
                              mOut.string();
        for (const std::string& category : categories) {
            command += " " + category;
        }
        return std::system((command + " 2>" + (mOut.string() + ".err")).c_str());
    }

    fs::path mOut;
    fs::path mOwn;
    static inline fs::path sWhole;
    static inline std::optional<int> sWholeStatus;
};

TEST_F(SoundPackTest, EveryDefinitionResolvesToASampleWithItsOwnTonePair) {
    ASSERT_EQ(WholePack(), 0) << ReadText(mOut.string() + ".err");

    struct Category {
        Tools::CategoryLayout layout;
        std::vector<std::uint32_t> names;
        std::vector<Tools::SoundPatch> patches;
    };
    std::map<std::string, Category> categories;  // as read back
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> samples;  // by folded names
    std::set<std::uint32_t> distinct;
    for (const Sounds::Def* def : Sounds::kAllDefinitions) {
        if (IsMusic(def)) {
            continue;
        }
        const std::string name = std::string(def->mCategory.mName) + "/" + def->mEvent.mName;
        auto [read, unread] = categories.try_emplace(def->mCategory.mName);
        Category& category = read->second;
        if (unread) {
            const fs::path base = mOut / def->mCategory.mName;
            EXPECT_GT(fs::file_size(fs::path(base).concat(".map")), 0u) << name;
            std::string error;
            ASSERT_TRUE(Tools::ParseCategoryRecipe(ReadText(fs::path(base).concat(".category")), name,
                                                   category.layout, error))
                << error;
            // Its bank, named in the pack's folder.
            const std::string bankName = fs::path(category.layout.bankName).filename().string();
            ASSERT_EQ(category.layout.bankName, "Chapters/Standard/" + bankName) << name;
            EXPECT_GT(fs::file_size(mOut / (bankName + ".sdt")), 0u) << name;
            const std::string recipe = ReadText(mOut / (bankName + ".recipe"));
            category.names = SampleNames(recipe);
            ASSERT_TRUE(Tools::ParseSoundRecipe(recipe, name, category.patches, error)) << error;
        }
        const auto event = std::find_if(category.layout.events.begin(), category.layout.events.end(),
                                        [def](const auto& e) { return e.eventId == def->mEvent.mHash; });
        ASSERT_NE(event, category.layout.events.end()) << name << " has no event";
        ASSERT_FALSE(event->sounds.empty() || event->sounds[0].samples.empty()) << name;
        const std::vector<std::uint32_t>& names = category.names;
        const auto sample = std::find(names.begin(), names.end(), event->sounds[0].samples[0].nameHash);
        ASSERT_NE(sample, names.end()) << name << "'s sample is not in its bank";
        const auto n = static_cast<std::size_t>(sample - names.begin());
        ASSERT_LT(n + 1, category.patches.size());  // the names' table comes first
        const Tools::SoundPatch& patch = category.patches[n + 1];
        if (!PackSample(*sample)) {  // a sound of our own recipes, heard by the program tests
            EXPECT_TRUE(fs::exists(fs::path(VANTOR_DEMO_DIR_PATH "/sounds") / (def->mCategory.mName + std::string(
                                                                                   ".recipe"))))
                << name;
            continue;
        }
        ASSERT_EQ(patch.timbres.size(), 2u) << name;
        // The pack's: its number's two tones, and neither of its neighbours' in the pack.
        const std::int64_t number = Tools::PackSoundNumber(Sounds::kAllDefinitions, Names, def->mCategory.mName,
                                                           def->mEvent.mName);
        ASSERT_GE(number, 0) << name;
        EXPECT_EQ(*sample, Hash::Fnv1Folded(Tools::PackSampleName(static_cast<std::size_t>(number)).c_str())) << name;
        const Tools::TonePair tones = Tools::PackTonePair(static_cast<std::size_t>(number));
        const int rate = patch.timbres[0].sampleRate;
        const struct {
            const std::vector<std::int16_t>& samples;
            double hz, step;
        } heard[] = {{patch.timbres[0].channels[0], tones.low, 40.0}, {patch.timbres[1].channels[0], tones.high, 80.0}};
        for (const auto& tone : heard) {
            const double level = wav::ToneLevel(tone.samples, rate, tone.hz);
            EXPECT_GT(level, 1000.0) << name << " at " << tone.hz << " Hz";
            EXPECT_LT(wav::ToneLevel(tone.samples, rate, tone.hz - tone.step), level / 10) << name;
            EXPECT_LT(wav::ToneLevel(tone.samples, rate, tone.hz + tone.step), level / 10) << name;
        }
        // Equal names are one sound of their category; other sounds have samples of their own.
        const auto key = std::make_pair(def->mCategory.mHash, def->mEvent.mHash);
        const auto [seen, first] = samples.try_emplace(key, *sample);
        EXPECT_EQ(seen->second, *sample) << name;
        if (first) {
            EXPECT_TRUE(distinct.insert(*sample).second) << name << " shares its sample";
        }
    }
}

// Every music event of the table is an event of the project the pack writes: ours keep their tunes; the rest
// go at once to an audio node of the tune track that loops a bar alternating its number's two tones, and the
// project is one vantor-sound makes.
TEST_F(SoundPackTest, EveryMusicEventPlaysItsOwnTonePairOrATuneOfOurs) {
    ASSERT_EQ(WholePack(), 0) << ReadText(mOut.string() + ".err");
    Tools::MusicProjectLayout project;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(ReadText(mOut / "vantor.music"), "vantor.music", project, error)) << error;
    const std::string made = (mOut / "made.mpf").string();
    EXPECT_EQ(std::system((std::string(VANTOR_SOUND_TOOL) + " music " + (mOut / "vantor.music").string() + " " +
                           made + " 2>" + mOut.string() + ".err")
                              .c_str()),
              0)
        << ReadText(mOut.string() + ".err");
    std::map<std::string, std::uint32_t> tunes;  // the event each pack tune serves
    std::set<std::string> ours;                   // the table's music played by tunes of ours
    for (const Sounds::Def* def : Sounds::kAllDefinitions) {
        if (!IsMusic(def)) {
            continue;
        }
        const std::string name = def->mEvent.mName;
        const auto event = std::find_if(project.events.begin(), project.events.end(), [def](const auto& e) {
            return Hash::Fnv1Folded(e.name.c_str()) == def->mEvent.mHash;
        });
        ASSERT_NE(event, project.events.end()) << name << " is not in the project";
        const std::int64_t number =
            Tools::PackSoundNumber(Sounds::kAllDefinitions, Names, def->mCategory.mName, def->mEvent.mName);
        const std::string packTune = Tools::PackTuneName(static_cast<std::size_t>(number));
        // The go-to of the tune track (mask 1), stopping what it played.
        const auto goTo = std::find_if(event->actions.begin(), event->actions.end(), [](const auto& a) {
            return a[0] == 1u && a[1] == 0x00080000u && (a[2] & 0xFFFFu) == 0xFF80u;
        });
        if (goTo == event->actions.end() || (*goTo)[2] >> 16 >= project.nodes.size()) {
            continue;  // ours, which the mini-games' program tests hear
        }
        const Tools::MusicNode& node = project.nodes[(*goTo)[2] >> 16];
        ASSERT_GT(node.type, 0) << name;
        const auto sample = static_cast<std::size_t>(node.type - 1);
        ASSERT_LT(sample, project.sampleTunes.size()) << name;
        if (project.sampleTunes[sample] != packTune) {
            EXPECT_TRUE(fs::exists(fs::path(VANTOR_DEMO_DIR_PATH "/sounds") / project.sampleTunes[sample])) << name;
            ours.insert(name);
            continue;
        }
        // Equal names (the two games' bankrupt music) are one sound; others have tunes of their own.
        EXPECT_EQ(tunes.try_emplace(packTune, def->mEvent.mHash).first->second, def->mEvent.mHash)
            << name << " shares its tune";
        ASSERT_EQ(node.branches.size(), 1u) << name;
        EXPECT_EQ(static_cast<std::size_t>(node.branches[0].target), static_cast<std::size_t>((*goTo)[2] >> 16))
            << name << " does not loop";
        std::vector<Tools::SoundPatch> patches;
        ASSERT_TRUE(Tools::ReadSoundRecipeFile((mOut / packTune).string(), patches, error)) << error;
        ASSERT_EQ(patches.size(), 4u) << name;
        const Tools::TonePair tones = Tools::PackTonePair(static_cast<std::size_t>(number));
        for (std::size_t beat = 0; beat < patches.size(); ++beat) {
            const Tools::SoundTimbre& timbre = patches[beat].timbres.at(0);
            const double hz = beat % 2 == 0 ? tones.low : tones.high;
            const double level = wav::ToneLevel(timbre.channels[0], timbre.sampleRate, hz);
            EXPECT_GT(level, 1000.0) << name << " beat " << beat;
            EXPECT_LT(wav::ToneLevel(timbre.channels[0], timbre.sampleRate, beat % 2 == 0 ? tones.high : tones.low),
                      level / 10)
                << name << " beat " << beat;
        }
    }
    // The themes' main music, their win, bankrupt and end-of-round, and the front end's: all but the Tellus
    // board's and Market Town's main music, tunes of ours.
    EXPECT_TRUE(ours.contains("main_tellus"));
    EXPECT_TRUE(ours.contains("main_classic"));
    EXPECT_GE(tunes.size(), 9u * 4u + 2u - 2u);
}

// Every speaker sample the table names is a "WiiWAV" file of that name, played once, whose samples hold its
// number's two tones together and neither of its neighbours'; names met again are one sample.
TEST_F(SoundPackTest, EverySpeakerSampleHoldsItsOwnTonePair) {
    ASSERT_EQ(WholePack(), 0) << ReadText(mOut.string() + ".err");
    std::vector<std::string> numbered;
    for (const Sounds::Line* line : Sounds::kAllSpeakerSamples) {
        const std::string name = line->mName;
        const auto met = std::find(numbered.begin(), numbered.end(), name);
        const auto n = static_cast<std::size_t>(met - numbered.begin());
        if (met == numbered.end()) {
            numbered.push_back(name);
        }
        int rate = 0;
        const std::vector<std::int16_t> pcm = DecodeWiiWav(ReadText(mOut / name), rate);
        ASSERT_EQ(rate, static_cast<int>(Tools::kSpeakerSampleRate)) << name;
        ASSERT_EQ(pcm.size(), Tools::kSpeakerSampleRate * Tools::kSpeakerSampleMs / 1000) << name;
        const Tools::TonePair tones = Tools::SpeakerTonePair(n);
        const struct {
            double hz, step;
        } heard[] = {{tones.low, 40.0}, {tones.high, 60.0}};
        for (const auto& tone : heard) {
            const double level = wav::ToneLevel(pcm, rate, tone.hz);
            EXPECT_GT(level, 4000.0) << name << " at " << tone.hz << " Hz";
            EXPECT_LT(wav::ToneLevel(pcm, rate, tone.hz - tone.step), level / 10) << name;
            EXPECT_LT(wav::ToneLevel(pcm, rate, tone.hz + tone.step), level / 10) << name;
        }
    }
    EXPECT_EQ(numbered.size(), 15u);  // the piece prompts past the sixth are the player prompt again
}

// Our collision table, as vantor-sound writes it for the disc: every record is a collision type the game
// looks for and names a definition of the table, which the pack serves (see above) with tones no other
// record's sound has.
TEST_F(SoundPackTest, EveryCollisionRecordNamesATableSoundOfItsOwn) {
    const std::string made = mOut.string() + ".cad";
    ASSERT_EQ(std::system((std::string(VANTOR_SOUND_TOOL) + " cad " VANTOR_DEMO_DIR_PATH "/sounds/collision.cad " +
                           made + " 2>" + mOut.string() + ".err")
                              .c_str()),
              0)
        << ReadText(mOut.string() + ".err");
    const std::string table = ReadText(made);
    fs::remove(made);
    ASSERT_GE(table.size(), 4u + 36u);
    const auto be32 = [&table](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(table[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(table[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(table[at + 2])) << 8 |
               static_cast<std::uint8_t>(table[at + 3]);
    };
    ASSERT_EQ(table.size(), 4u + 36u * be32(0));
    const std::set<std::uint32_t> types = {Hash::Fnv1Folded("impact"), Hash::Fnv1Folded("move"),
                                           Hash::Fnv1Folded("scrape")};
    std::set<std::int64_t> numbers;
    for (std::size_t record = 4; record < table.size(); record += 36) {
        EXPECT_TRUE(types.contains(be32(record + 8))) << "record " << record / 36;
        const auto def = std::find_if(Sounds::kAllDefinitions.begin(), Sounds::kAllDefinitions.end(),
                                      [&](const Sounds::Def* d) {
                                          return d->mCategory.mHash == be32(record) && d->mEvent.mHash == be32(record + 4);
                                      });
        ASSERT_NE(def, Sounds::kAllDefinitions.end()) << "record " << record / 36 << " names no sound of the table";
        EXPECT_FALSE(IsMusic(*def));
        EXPECT_TRUE(numbers.insert(Tools::PackSoundNumber(Sounds::kAllDefinitions, Names, (*def)->mCategory.mName,
                                                          (*def)->mEvent.mName))
                        .second)
            << (*def)->mEvent.mName << " is another record's sound";
    }
}

TEST_F(SoundPackTest, TheBuildsListMustBeTheTablesCategoriesAndBanks) {
    EXPECT_NE(RunPack({"GUI", "common"}), 0);
    EXPECT_NE(ReadText(mOut.string() + ".err")
                  .find("the table's category, bank or speaker sample themed_sfx is not in the build's list"),
              std::string::npos);
    std::vector<std::string> extra = {"nonesuch"};
    EXPECT_NE(RunPack(extra), 0);
    EXPECT_NE(ReadText(mOut.string() + ".err").find("nonesuch is not a category, bank or speaker sample of the table"),
              std::string::npos);
    fs::remove(mOut.string() + ".err");
}

std::string SharedBank(const std::string& category) { return category == "third" ? "own" : "shared"; }

// Our own recipe's sounds stay; the events it lacks get the pack's samples after its own in its bank; names
// folding to the same hash are one sound, numbered once; a category left out keeps its numbers but is not
// made; the others' samples go into the banks they share.
TEST(SoundPackMakeTest, HandMadeCategoriesKeepTheirSoundsAndTheRestShareBanks) {
    const std::map<std::string, Tools::HandMadeCategory> hand = {
        {"mine", {"# ours\nnames horn\npatch\ntimbre tone hz=300 ms=100\n",
                  "bank Chapters/Standard/mine\nevent Horn\n  sound\n    sample horn"}}};
    const std::vector<Tools::PackSound> sounds = {{"mine", "Horn"},   {"music", "main"},   {"mine", "bell"},
                                                  {"other", "Select"}, {"other", "select"}, {"mine", "horn"},
                                                  {"third", "a"},      {"fourth", "b"}};
    std::vector<Tools::PackCategory> pack;
    std::vector<Tools::PackBank> banks;
    std::string error;
    ASSERT_TRUE(Tools::MakeSoundPack(sounds, {"music"}, hand, "Chapters/Standard", SharedBank, pack, banks, error))
        << error;
    ASSERT_EQ(pack.size(), 4u);
    EXPECT_EQ(pack[0].name, "mine");
    EXPECT_EQ(pack[0].category, "bank Chapters/Standard/mine\nevent Horn\n  sound\n    sample horn\n"
                                "event bell flags=0x200\n  sound volume=100-100\n    sample pack_2\n");
    EXPECT_EQ(pack[1].category, "bank Chapters/Standard/shared\nevent Select flags=0x200\n  sound volume=100-100\n"
                                "    sample pack_3\n");
    EXPECT_EQ(pack[2].category, "bank Chapters/Standard/own\nevent a flags=0x200\n  sound volume=100-100\n"
                                "    sample pack_4\n");
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks[0].name, "mine");
    EXPECT_EQ(banks[0].recipe, "# ours\nnames horn pack_2\npatch\ntimbre tone hz=300 ms=100\npatch\n"
                               "timbre tone hz=1380 ms=150 rate=12000 codec=adpcm level=0.06\n"
                               "timbre tone hz=2300 ms=150 rate=12000 codec=adpcm level=0.06\n");
    EXPECT_EQ(banks[1].name, "shared");
    EXPECT_EQ(banks[1].recipe.substr(0, banks[1].recipe.find('\n')), "names pack_3 pack_5");
    EXPECT_EQ(banks[2].name, "own");
    const auto names = [](const Tools::PackSound& s) { return std::make_pair(s.category.c_str(), s.event.c_str()); };
    EXPECT_EQ(Tools::PackSoundNumber(sounds, names, "OTHER", "SELECT"), 3);
    EXPECT_EQ(Tools::PackSoundNumber(sounds, names, "other", "none"), -1);
    std::vector<Tools::SoundPatch> patches;
    for (const Tools::PackBank& bank : banks) {
        EXPECT_TRUE(Tools::ParseSoundRecipe(bank.recipe, bank.name, patches, error)) << error;
    }
}

TEST(SoundPackMakeTest, UnnamedHandMadeSamplesAndTooManySoundsAreRefused) {
    std::vector<Tools::PackCategory> pack;
    std::vector<Tools::PackBank> banks;
    std::string error;
    const std::map<std::string, Tools::HandMadeCategory> unnamed = {
        {"mine", {"patch\ntimbre tone hz=300 ms=100\n", "bank Chapters/Standard/mine\n"}}};
    EXPECT_FALSE(Tools::MakeSoundPack({{"mine", "bell"}}, {}, unnamed, "Chapters/Standard", SharedBank, pack, banks, error));
    EXPECT_EQ(error, "mine.recipe: its samples are not named");
    std::vector<Tools::PackSound> many;
    for (std::size_t i = 0; i <= Tools::kPackSounds; ++i) {
        many.push_back({"c", "e" + std::to_string(i)});
    }
    EXPECT_FALSE(Tools::MakeSoundPack(many, {}, {}, "Chapters/Standard", SharedBank, pack, banks, error));
    EXPECT_EQ(error, "more sounds than the pack's 400 tone pairs");
}

// The pack's music follows our project's samples, nodes and event ids; an event of ours (names folding
// alike) and a sound of another category get nothing; a project we cannot read is refused.
TEST(SoundPackMakeTest, MusicTheProjectLacksLoopsItsOwnBar) {
    const std::string ours =
        "project tunes\ntrack music selector=1 first=0\ntrack perc selector=2 first=0\nsample tune=a.recipe\n"
        "node section beats=4 bars=1 note=4\nnode audio sample=0 section=0 beats=4 bars=1 note=4\nevent Intro id=4\n";
    const std::vector<Tools::PackSound> sounds = {
        {"gui", "click"}, {"tunes", "intro"}, {"tunes", "Theme"}, {"tunes", "theme"}, {"tunes", "win"}};
    std::string project, error;
    std::vector<Tools::PackTune> tunes;
    ASSERT_TRUE(Tools::MakePackMusic(sounds, "tunes", ours, project, tunes, error)) << error;
    ASSERT_EQ(tunes.size(), 2u);
    EXPECT_EQ(tunes[0].name, "pack_2.recipe");
    EXPECT_EQ(tunes[1].name, "pack_3.recipe");
    EXPECT_EQ(project.substr(0, ours.size()), ours);
    EXPECT_NE(project.find("sample tune=pack_2.recipe\nnode audio sample=1 section=0 beats=4 bars=1 note=4\n"
                           "branch 0-127 2\nevent Theme id=5\naction 3 0x000A0000 0x7F020000\n"
                           "action 1 0x00240000 0x40000000\n"
                           "action 1 0x00080000 0x0002FF80\naction 2 0x00080000 0xFFFFFF80\n"
                           "sample tune=pack_3.recipe\nnode audio sample=2 section=0 beats=4 bars=1 note=4\n"
                           "branch 0-127 3\nevent win id=6\n"),
              std::string::npos)
        << project;
    Tools::MusicProjectLayout layout;
    EXPECT_TRUE(Tools::ParseMusicRecipe(project, "made", layout, error)) << error;
    EXPECT_NE(tunes[1].recipe.find("hz=1420 ms=500"), std::string::npos) << tunes[1].recipe;
    EXPECT_NE(tunes[1].recipe.find("hz=2300 ms=500"), std::string::npos) << tunes[1].recipe;

    EXPECT_FALSE(Tools::MakePackMusic(sounds, "tunes", "project tunes\n", project, tunes, error));
    EXPECT_EQ(error, "tunes.music: no track plays the tunes");
    EXPECT_FALSE(Tools::MakePackMusic(sounds, "tunes", "project tunes\nnonesuch\n", project, tunes, error));
}

}  // namespace
