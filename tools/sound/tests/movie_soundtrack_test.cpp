/*
 * Checks where the chunks of a sound stream go among a movie's pictures, and which streams are
 * refused. The first two tests call PlaceSoundtrack on streams made by Tune; the last writes such
 * a stream to a temporary folder, runs the packer on it through its command line parser, and reads
 * the chunk tags of the finished movie back in file order.
 */
#include "tools/formats/movie_soundtrack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/formats/pack_command.h"
#include "tools/sound/sound_stream_writer.h"

namespace {

// At 32000 samples a second a chunk of 1280 lasts 1/25 s, one picture at 25 a second, so the count
// divided by 1280 tells the number of data chunks.
std::vector<std::uint8_t> Tune(int frames) {
    std::string error;
    return Tools::WriteSoundStream({std::vector<std::int16_t>(static_cast<std::size_t>(frames), 100)}, 32000, 1280, error);
}

// Each data chunk of a 25th of a second goes five pictures ahead of its own; the header comes first and
// the end after the sound's last picture.
TEST(MovieSoundtrack, EachPieceOfSoundGoesAheadOfItsPicture) {
    std::vector<Tools::SoundtrackChunk> chunks;
    std::string error;
    ASSERT_TRUE(Tools::PlaceSoundtrack(Tune(1280 * 10), 25, chunks, error)) << error;
    ASSERT_EQ(chunks.size(), 12u);
    EXPECT_EQ(chunks[0].firstFrame, 0u);
    // Data chunk k goes with picture k - 5, held at 0 for the first ones: chunk 5 still at 0,
    // chunk 6 at 1, chunk 9 at 4.
    const std::uint32_t expected[] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(chunks[k + 1].firstFrame, expected[k]) << k;
    }
    EXPECT_EQ(chunks[11].firstFrame, 10u);
}

TEST(MovieSoundtrack, RefusesWhatIsNotASoundStream) {
    const auto good = Tune(100);
    auto shortSize = good;
    // Bytes 4-7 are the chunk's size, low byte first, counting the 8 bytes of tag and size
    // themselves, so 4 is less than a chunk can have.
    shortSize[4] = 4;
    shortSize[5] = shortSize[6] = shortSize[7] = 0;
    auto foreign = good;
    const std::size_t header = good[4] | (good[5] << 8);
    foreign[header] = 'M';
    foreign[header + 1] = 'V';
    const std::vector<std::uint8_t> dataFirst(good.begin() + static_cast<std::ptrdiff_t>(header), good.end());
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 3);
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {shortSize, "has a size of 4"},
        {foreign, "not a sound stream's"},
        {dataFirst, "not a sound header"},
        {cut, "cut short"},
        {{}, "empty"},
    };
    for (const auto& c : cases) {
        std::vector<Tools::SoundtrackChunk> chunks;
        std::string error;
        EXPECT_FALSE(Tools::PlaceSoundtrack(c.bytes, 25, chunks, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// vantor-pack's movie with a soundtrack: the header and the first sound before the first picture.
TEST(MovieSoundtrack, ThePackerPutsTheSoundAmongThePictures) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vantor-soundtrack-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto tune = Tune(1280 * 3);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // packer opens it.
    std::ofstream((dir / "tune.str").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(tune.data()), static_cast<std::streamsize>(tune.size()));
    const std::string out = (dir / "BG.vp6").string();
    const std::string track = (dir / "tune.str").string();
    // These views point into out and track, which therefore have to be named strings that outlive
    // the parse.
    const std::string_view args[] = {"movie", out, "--frames", "4", "--soundtrack", track};
    Tools::PackCommand command;
    std::string error;
    ASSERT_TRUE(Tools::ParsePackCommand(args, command, error)) << error;
    std::string report;
    ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;
    std::ifstream in(out, std::ios::binary);
    const std::vector<std::uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> types;
    for (std::size_t at = 0; at + 8 <= movie.size();) {
        types.emplace_back(movie.begin() + static_cast<std::ptrdiff_t>(at), movie.begin() + static_cast<std::ptrdiff_t>(at + 4));
        at += movie[at + 4] | (movie[at + 5] << 8) | (movie[at + 6] << 16);
    }
    // The three data chunks belong to pictures 0-2, so five ahead puts them before the first; the
    // end chunk follows the third picture, where the sound stops.
    const std::vector<std::string> expected = {"MVhd", "SCHl", "SCDl", "SCDl", "SCDl", "MV0K", "MV0K", "MV0K", "SCEl", "MV0K"};
    EXPECT_EQ(types, expected);
    const std::string none = (dir / "none.str").string();
    const std::string_view missing[] = {"movie", out, "--soundtrack", none};
    ASSERT_TRUE(Tools::ParsePackCommand(missing, command, error)) << error;
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("none.str"), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace
