#include "tools/sound/sound_stream_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_recipe.h"

namespace {

struct ChunkAt {
    std::string type;
    std::size_t at;
    std::size_t size;
};

std::vector<ChunkAt> Chunks(const std::vector<std::uint8_t>& bytes) {
    std::vector<ChunkAt> chunks;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::size_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (static_cast<std::size_t>(bytes[at + 7]) << 24);
        chunks.push_back({std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)), at, size});
        if (size < 8) {
            break;
        }
        at += size;
    }
    return chunks;
}

// A header chunk, data chunks of at most the asked frames with each channel's run behind its offset, and
// an end chunk; sizes count the whole chunk.
TEST(SoundStreamWriter, WritesHeaderDataAndEndChunks) {
    std::string error;
    const std::vector<std::int16_t> left = {1, 2, 3, 4, 5};
    const std::vector<std::int16_t> right = {-1, -2, -3, -4, -5};
    const auto bytes = Tools::WriteSoundStream({left, right}, 22050, 2, error);
    ASSERT_EQ(error, "");
    const auto chunks = Chunks(bytes);
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].type, "SCHl");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "GSTR");
    EXPECT_EQ(chunks[4].type, "SCEl");
    EXPECT_EQ(chunks[4].at + chunks[4].size, bytes.size());
    const ChunkAt& last = chunks[3];  // the fifth frame alone
    EXPECT_EQ(last.type, "SCDl");
    EXPECT_EQ(bytes[last.at + 11], 1);          // frames
    EXPECT_EQ(bytes[last.at + 19], 2);          // channel 1's run begins two bytes in
    EXPECT_EQ(bytes[last.at + 20 + 1], 5);      // left
    EXPECT_EQ(bytes[last.at + 22 + 1], 0xFB);   // right, -5
}

TEST(SoundStreamWriter, RefusesWhatAStreamCannotHold) {
    std::string error;
    const struct {
        std::vector<std::vector<std::int16_t>> channels;
        int rate;
        int perChunk;
        const char* says;
    } cases[] = {
        {{}, 32000, 10, "1 to 6 channels"},
        {{{1, 2}, {1}}, 32000, 10, "differ in length"},
        {{{1}}, 32000, 0, "does not fit"},
        {{{1}}, 32000, 1 << 23, "does not fit"},
        {{{1}}, 70000, 10, "sample rate"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Tools::WriteSoundStream(c.channels, c.rate, c.perChunk, error).empty());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A tune's notes follow one another; notes of different rates are refused.
TEST(SoundStreamWriter, ATuneIsItsNotesInTurn) {
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(Tools::ParseSoundRecipe("patch\ntimbre tone hz=440 ms=10\npatch\ntimbre note hz=660 ms=20\n", "tune", patches, error))
        << error;
    int rate = 0;
    const auto tune = Tools::SoundRecipeSequence(patches, rate, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(tune.size(), 960u);
    ASSERT_TRUE(Tools::ParseSoundRecipe("patch\ntimbre tone ms=10\npatch\ntimbre tone ms=10 rate=16000\n", "tune", patches, error));
    EXPECT_TRUE(Tools::SoundRecipeSequence(patches, rate, error).empty());
    EXPECT_NE(error.find("differ in rate"), std::string::npos) << error;
    EXPECT_TRUE(Tools::SoundRecipeSequence({}, rate, error).empty());
    EXPECT_NE(error.find("no notes"), std::string::npos) << error;
}

}  // namespace
