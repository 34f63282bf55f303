/*
 * Writes sound streams from small inputs and checks the bytes that come back. One helper splits a
 * stream into its chunks, and the PCM and Layer III tests then read payload bytes relative to the
 * offsets it found. The recipe test joins parsed notes into one run of samples. The Layer III test
 * goes through encoder, packer and stream writer in that order, then packs the result among other
 * streams. A refused input shows as an empty result.
 */
#include "tools/sound/sound_stream_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/engine/codecs/snd_layer3.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_layer3_encoder.h"
#include "tools/sound/sound_layer3_packer.h"
#include "tools/sound/sound_recipe.h"

namespace {

// at counts from the stream's first byte and points at the type, so payload starts at at + 8 and
// the next chunk at at + size.
struct ChunkAt {
    std::string type;
    std::size_t at;
    std::size_t size;
};

// Follows the sizes from chunk to chunk and stops when fewer than 8 bytes are left. A chunk's size
// is not compared with the bytes remaining, so callers check where the last one ends.
std::vector<ChunkAt> Chunks(const std::vector<std::uint8_t>& bytes) {
    std::vector<ChunkAt> chunks;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        // The size is little-endian, unlike the frame counts, offsets and samples in the payload,
        // which the tests read as big-endian.
        const std::size_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) |
                                 (static_cast<std::size_t>(bytes[at + 7]) << 24);
        chunks.push_back({std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)),
                          at, size});
        // A size below the 8-byte header cannot lead to a next chunk, and zero would loop for
        // ever. The chunk is already listed by then, so a test still sees it.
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
    // Five frames at two a chunk give data chunks of 2, 2 and 1, between the header and the end
    // chunk.
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].type, "SCHl");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "GSTR");
    EXPECT_EQ(chunks[4].type, "SCEl");
    EXPECT_EQ(chunks[4].at + chunks[4].size, bytes.size());
    const ChunkAt& last = chunks[3];  // the fifth frame alone
    EXPECT_EQ(last.type, "SCDl");
    // The frame count fills bytes 8 to 11, the two channel offsets 12 to 19, and the runs start at
    // 20. One 16-bit left sample takes 20 and 21, so the right one is at 22; -5 is 0xFFFB, low
    // byte last.
    EXPECT_EQ(bytes[last.at + 11], 1);         // frames
    EXPECT_EQ(bytes[last.at + 19], 2);         // channel 1's run begins two bytes in
    EXPECT_EQ(bytes[last.at + 20 + 1], 5);     // left
    EXPECT_EQ(bytes[last.at + 22 + 1], 0xFB);  // right, -5
}

TEST(SoundStreamWriter, RefusesWhatAStreamCannotHold) {
    std::string error;
    const struct {
        std::vector<std::vector<std::int16_t>> channels;
        int rate;
        int perChunk;
        const char* says;
    } cases[] = {
        {{}, 32000, 10, "1 to 6 channels"}, {{{1, 2}, {1}}, 32000, 10, "differ in length"},
        {{{1}}, 32000, 0, "does not fit"},  {{{1}}, 32000, 1 << 23, "does not fit"},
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
    ASSERT_TRUE(Tools::ParseSoundRecipe("patch\ntimbre tone hz=440 ms=10\npatch\ntimbre note hz=660 ms=20\n", "tune",
                                        patches, error))
        << error;
    int rate = 0;
    const auto tune = Tools::SoundRecipeSequence(patches, rate, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(rate, 32000);
    // At 32000 Hz, 10 ms is 320 samples and 20 ms is 640.
    EXPECT_EQ(tune.size(), 960u);
    ASSERT_TRUE(Tools::ParseSoundRecipe("patch\ntimbre tone ms=10\npatch\ntimbre tone ms=10 rate=16000\n", "tune",
                                        patches, error));
    EXPECT_TRUE(Tools::SoundRecipeSequence(patches, rate, error).empty());
    EXPECT_NE(error.find("differ in rate"), std::string::npos) << error;
    EXPECT_TRUE(Tools::SoundRecipeSequence({}, rate, error).empty());
    EXPECT_NE(error.find("no notes"), std::string::npos) << error;
}

// A Layer III stream's chunks count what the decoder gives of them, the first less the lead-in, and all of
// them together the tune's own length, not the encoder's padded last frame: tunes queued one after another
// keep their time. Streams pack on 128-byte boundaries.
TEST(SoundStreamWriter, ALayer3StreamLastsAsLongAsItsTune) {
    const std::vector<std::int16_t> tune(32000 + 123, 1000);
    std::string error;
    Tools::Layer3Segment segment;
    ASSERT_TRUE(Tools::PackLayer3(Tools::EncodeLayer3({tune}, 32000, 96), segment, error)) << error;
    // Without padding to cut off, the total checked below would match even if the writer ignored
    // the tune's length.
    ASSERT_GT(segment.Samples(), static_cast<int>(tune.size())) << "the encoder pads its last frame";
    const auto bytes = Tools::WriteLayer3SoundStream(segment, 4, static_cast<int>(tune.size()), error);
    ASSERT_EQ(error, "");
    std::int64_t total = 0;
    std::vector<std::int64_t> frames;
    for (const ChunkAt& c : Chunks(bytes)) {
        if (c.type == "SCDl") {
            frames.push_back((bytes[c.at + 8] << 24) | (bytes[c.at + 9] << 16) | (bytes[c.at + 10] << 8) |
                             bytes[c.at + 11]);
            total += frames.back();
            EXPECT_EQ(bytes[c.at + 16], 0) << "a chunk's packets start at a separator";
        }
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], 4 * Snd::kLayer3GranuleSamples - Snd::kLayer3LeadIn);
    EXPECT_EQ(frames[1], 4 * Snd::kLayer3GranuleSamples);
    EXPECT_EQ(total, static_cast<std::int64_t>(tune.size()));

    // The second call asks for one sample more than the segment decodes to.
    EXPECT_TRUE(Tools::WriteLayer3SoundStream(segment, 1, 100, error).empty());
    EXPECT_TRUE(Tools::WriteLayer3SoundStream(segment, 4, segment.Samples() + 1, error).empty());
    std::vector<std::uint32_t> positions;
    const auto packed = Tools::PackSoundStreams({{1, 2, 3}, bytes, {4}}, positions);
    // Positions count 128-byte units: the 3-byte stream fills unit 0, and the next takes its size
    // rounded up, so 300 bytes would take 3 units.
    EXPECT_EQ(positions,
              (std::vector<std::uint32_t>{0, 1, 1 + (static_cast<std::uint32_t>(bytes.size()) + 127) / 128}));
    EXPECT_EQ(packed[128], 'S');
    // The last stream is not padded, so its single byte ends the pack.
    EXPECT_EQ(packed.back(), 4);
}

}  // namespace
