// Music path projects and maps from our recipes: the map a recipe writes is the one assembled byte by
// byte; the project carries it with its track and event tables; vantor-sound writes both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/engine/music/path_player.h"
#include "audio/engine/tests/path_map_fixture.h"
#include "platform/os/os_report.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_music_subbanks.h"
#include "tools/sound/sound_music_tunes.h"
#include "tools/sound/sound_recipe.h"

namespace {

// The recipe of the byte-by-byte fixture map.
constexpr const char* kSmallRecipe = R"(# the fixture map
project small
map id=1 compatibility=7
track music selector=0x01000001 first=0
subbank
sample position=0 ms=0
sample position=0 ms=0
sample position=0 ms=0
node section routing=1 beats=4 bars=2 note=4 sync=1
branch 0-127 1
node audio sample=0 beats=4 bars=1
branch 0-127 2
node audio sample=1 beats=4 bars=1
event start id=5
action 0 0 0
variable 0
variable 0
routing
route 1 2
)";

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(MusicMapWriter, TheRecipeWritesTheMapAssembledByHand) {
    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(kSmallRecipe, "small", layout, error)) << error;
    EXPECT_EQ(Tools::WriteMusicMap(layout), path_map_fixture::SmallMap());
}

// The project file: little-endian offsets to its name, the map (4-byte aligned), the track and event
// tables whose entries name each and carry the selector or the event reference.
TEST(MusicMapWriter, TheProjectCarriesItsMapTracksAndEvents) {
    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(kSmallRecipe, "small", layout, error)) << error;
    std::vector<std::uint8_t> project = Tools::WriteMusicProject(layout);
    ASSERT_GE(project.size(), 28u);
    EXPECT_STREQ(reinterpret_cast<const char*>(project.data() + Le32(project, 0)), "small");
    const std::uint32_t map = Le32(project, 4);
    EXPECT_EQ(map % 4, 0u);
    EXPECT_EQ(Le32(project, 8), 276u);
    EXPECT_EQ(std::vector<std::uint8_t>(project.begin() + map, project.begin() + map + 276),
              path_map_fixture::SmallMap());
    ASSERT_EQ(Le32(project, 12), 1u);
    const std::uint32_t track = Le32(project, 16);
    EXPECT_STREQ(reinterpret_cast<const char*>(project.data() + Le32(project, track)), "music");
    EXPECT_EQ(Le32(project, track + 8), 0x01000001u);
    ASSERT_EQ(Le32(project, 20), 1u);
    const std::uint32_t event = Le32(project, 24);
    EXPECT_STREQ(reinterpret_cast<const char*>(project.data() + Le32(project, event)), "start");
    EXPECT_EQ(Le32(project, event + 8), (1u << 25) | 5u);  // project id 1's bit, event 5

    // The map registers in place, as the player reads it.
    Host::ReportCapture report;
    std::vector<std::uint32_t> aligned(project.size() / 4 + 1);
    std::memcpy(aligned.data(), project.data(), project.size());
    EXPECT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(aligned.data()) + map, 276), 1);
    EXPECT_TRUE(PATH_shutdown());
}

TEST(MusicMapWriter, BadRecipesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"map id=1\n", "small: no project line"},
        {"project p\nmap id=4\n", "line 2: id=4"},
        {"project p\nnode chorus\n", "line 2: a node is audio"},
        {"project p\nnode audio beats=4\n", "line 2: an audio node needs sample="},
        {"project p\nnode section beats=16\n", "line 2: beats=16"},
        {"project p\nbranch 0-127 1\n", "line 2: a branch follows its node"},
        {"project p\nnode loop\nbranch 9-3 0\n", "line 3: branch=9-3 runs backwards"},
        {"project p\naction 0 0 0\n", "line 2: an action follows its event"},
        {"project p\nevent e\naction 0 0\n", "line 3: action takes 3 numbers"},
        {"project p\nroute 1 2\n", "line 2: a route follows its routing table"},
        {"project p\nsubbank\n", "line 2: a sub-bank follows its track"},
        {"project p\ntrack t purge=3\n", "line 2: purge=3"},
        {"project p\ntempo 120\n", "line 2: unknown line tempo"},
    };
    for (const Case& c : cases) {
        Tools::MusicProjectLayout layout;
        std::string error;
        EXPECT_FALSE(Tools::ParseMusicRecipe(c.text, "small", layout, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// vantor-sound writes the project from a recipe file.
TEST(MusicMapWriter, VantorSoundWritesTheProject) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantor-music-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "small.music") << kSmallRecipe;
    const std::string command = std::string(VANTOR_SOUND_TOOL) + " music " + (dir / "small.music").string() + " " +
                                (dir / "small.mpf").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "small.mpf", std::ios::binary);
    const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(kSmallRecipe, "small", layout, error));
    EXPECT_EQ(written, Tools::WriteMusicProject(layout));
}

// The tunes a project's samples name go, as Layer III streams, into its stream track's file beside the
// project, and the samples take their positions and lengths from it; a tune that cannot be read fails the
// whole run, naming it, and writes no project. A sample marked "stretch" gets a stream of its own whose header
// carries the tune's time-stretch analysis (channel 0's item: frames of 200 over all its samples).
TEST(MusicMapWriter, VantorSoundPacksTheTunesTheSamplesName) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantor-music-tunes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "low.recipe") << "patch\ntimbre note hz=220 ms=500 level=0.5\n";
    std::ofstream(dir / "high.recipe") << "patch\ntimbre note hz=880 ms=250 level=0.5\n";
    const std::string recipe =
        "project p\nmap id=0\ntrack theme selector=0x01000001\nsample tune=low.recipe\nsample tune=high.recipe\n"
        "sample tune=high.recipe stretch\n"
        "node audio sample=0 beats=4 bars=1\nnode audio sample=1 beats=2 bars=1\nevent go id=1\n";
    std::ofstream(dir / "p.music") << recipe;
    std::ofstream(dir / "bad.music") << "project p\ntrack theme\nsample tune=gone.recipe\n";
    const std::string tool = std::string(VANTOR_SOUND_TOOL) + " music ";
    const std::string good = tool + (dir / "p.music").string() + " " + (dir / "p.mpf").string();
    const std::string bad = tool + (dir / "bad.music").string() + " " + (dir / "bad.mpf").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(good.c_str()), 0) << good;
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.mpf"));
    auto read = [&dir](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<std::uint8_t> project = read("p.mpf");
    const std::vector<std::uint8_t> mus = read("theme.mus");

    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMusicRecipe(recipe, "p", layout, error)) << error;
    EXPECT_EQ(Tools::PackMusicTunes(layout, dir.string(), 96, error), mus);
    layout.sampleTunes[0] = "gone.recipe";
    Tools::MusicProjectLayout missing = layout;
    EXPECT_TRUE(Tools::PackMusicTunes(missing, dir.string(), 96, error).empty());
    EXPECT_NE(error.find("gone.recipe"), std::string::npos) << error;
    std::filesystem::remove_all(dir);

    EXPECT_EQ(project, Tools::WriteMusicProject(layout));
    ASSERT_EQ(layout.samples.size(), 3u);
    EXPECT_EQ(layout.samples[0], (std::array<std::uint32_t, 2>{0, 500}));
    EXPECT_EQ(layout.samples[1][1], 250u);
    EXPECT_EQ(layout.samples[2][1], 250u);
    EXPECT_NE(layout.samples[2][0], layout.samples[1][0]);
    // Channel 0's time-stretch item (0x98): its length, byte 0, the half frame 100, the samples covered (250 ms
    // at 32000 Hz, big-endian) and a byte for each whole frame of 200.
    const auto header = [&mus](std::size_t at) {
        const std::size_t size = mus[at + 4] | mus[at + 5] << 8 | mus[at + 6] << 16;
        return std::vector<std::uint8_t>(mus.begin() + static_cast<std::ptrdiff_t>(at),
                                         mus.begin() + static_cast<std::ptrdiff_t>(at + size));
    };
    const std::vector<std::uint8_t> analysed = {0x98, 6 + 8000 / 200, 0, 100, 0, 0, 8000 >> 8, 8000 & 0xFF};
    for (std::size_t s = 0; s < 3; ++s) {
        const std::size_t at = std::size_t{layout.samples[s][0]} * 128;
        ASSERT_LT(at + 8, mus.size());
        const std::vector<std::uint8_t> chunk = header(at);
        EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "SCHl");
        EXPECT_EQ(std::search(chunk.begin(), chunk.end(), analysed.begin(), analysed.end()) != chunk.end(), s == 2)
            << "sample " << s;
    }
    std::string refused;
    EXPECT_FALSE(Tools::ParseMusicRecipe("project p\ntrack theme\nsample position=0 stretch\n", "q", layout, refused));
    EXPECT_NE(refused.find("only a tune's sample carries time-stretch analysis"), std::string::npos) << refused;
}

// A sub-bank that names a sound recipe gets that recipe's sample bank, XA hits and all, as the file the player
// loads for it (the track's name and the sub-bank's number) beside the project, and its size in KB in the
// map; a recipe missing, bad or asking an XA hit to loop fails the run, naming it, and writes no project.
TEST(MusicMapWriter, VantorSoundWritesTheSubBanksSampleBanks) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantor-music-banks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string drums =
        "patch\ntimbre noise ms=60 level=0.8 codec=xa\npatch\ntimbre tone hz=110 ms=120 codec=xa\n";
    std::ofstream(dir / "drums.recipe") << drums;
    std::ofstream(dir / "codec.recipe") << "patch\ntimbre tone ms=50 codec=mp3\n";
    std::ofstream(dir / "looped.recipe") << "patch\ntimbre tone ms=50 codec=xa loop=0\n";
    const std::string recipe =
        "project p\nmap id=0\ntrack perc selector=0x11000002\nsubbank priority=1\n"
        "subbank bank=drums.recipe\nsample position=0x10001 ms=120\n"
        "node audio sample=0 beats=1 bars=1\n";
    std::ofstream(dir / "p.music") << recipe;
    std::ofstream(dir / "bad.music") << "project p\ntrack perc\nsubbank bank=looped.recipe\n";
    const std::string tool = std::string(VANTOR_SOUND_TOOL) + " music ";
    const std::string good = tool + (dir / "p.music").string() + " " + (dir / "p.mpf").string();
    const std::string bad = tool + (dir / "bad.music").string() + " " + (dir / "bad.mpf").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(good.c_str()), 0) << good;
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.mpf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "perc0.mus"));  // the first sub-bank names no recipe
    auto read = [&dir](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<std::uint8_t> project = read("p.mpf");
    const std::vector<std::uint8_t> bank = read("perc1.mus");

    std::string error;
    std::vector<Tools::SoundPatch> patches;
    ASSERT_TRUE(Tools::ParseSoundRecipe(drums, "drums", patches, error)) << error;
    EXPECT_EQ(bank, Tools::WriteSoundBank(patches, error));
    Tools::MusicProjectLayout layout;
    ASSERT_TRUE(Tools::ParseMusicRecipe(recipe, "p", layout, error)) << error;
    layout.tracks[0].subBanks[1].aram = static_cast<std::uint32_t>((bank.size() + 1023) / 1024);
    EXPECT_EQ(project, Tools::WriteMusicProject(layout));

    const struct {
        const char* recipe;
        const char* error;
    } refused[] = {
        {"gone.recipe", "gone.recipe: cannot be read"},
        {"codec.recipe", "codec=mp3"},
        {"looped.recipe", "an XA timbre does not loop"},
    };
    for (const auto& r : refused) {
        Tools::MusicProjectLayout bad;
        ASSERT_TRUE(Tools::ParseMusicRecipe(std::string("project p\ntrack perc\nsubbank bank=") + r.recipe + "\n", "p",
                                            bad, error));
        std::vector<Tools::MusicSubBankFile> files;
        EXPECT_FALSE(Tools::MakeMusicSubBanks(bad, dir.string(), files, error)) << r.recipe;
        EXPECT_NE(error.find(r.recipe), std::string::npos) << error;
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
