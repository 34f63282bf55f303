// The presenter's spoken lines: the text source and what it refuses, the WAV files espeak-ng writes, the
// cache that speaks a text once, and the streamed bank's sections with their subtitles and cut-scenes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/hash/fnv.h"
#include "tools/formats/byte_put.h"
#include "tools/sound/speech_bank_source.h"
#include "tools/sound/speech_bank_writer.h"
#include "tools/sound/speech_synth.h"

namespace {

TEST(SpokenLinesTest, ColumnsAreReadAndBadLinesRefusedNamingTheLine) {
    std::vector<Tools::SpokenLine> lines;
    std::string error;
    // A comment, a blank line, spaces around the columns and a missing cut-scene are all accepted
    // here. The column argument picks which of the two texts becomes the line's text.
    const std::string good = "# comment\n\n  A | Sold! | Adjugé ! \nB|Go|Partez|gavel.txt\n";
    ASSERT_TRUE(Tools::ParseSpokenLines(good, "t", 2, lines, error)) << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id, "A");
    EXPECT_EQ(lines[0].text, "Adjugé !");
    EXPECT_EQ(lines[0].cutscene, "");
    EXPECT_EQ(lines[1].text, "Partez");
    EXPECT_EQ(lines[1].cutscene, "gavel.txt");
    // The same vector is passed again and its first entry changes from the second text to the
    // first, so a parse replaces the old lines and does not append to them.
    ASSERT_TRUE(Tools::ParseSpokenLines(good, "t", 1, lines, error));
    EXPECT_EQ(lines[0].text, "Sold!");

    const struct {
        std::string text;
        int column;
        const char* error;
    } cases[] = {
        {"A | one | un\n", 3, "t: column 3 is neither 1 nor 2"},
        {"A | one\n", 1, "t:1: a line takes an id, two texts and maybe a cut-scene, split by '|'"},
        {"A | one | un | c | d\n", 1, "t:1: a line takes an id, two texts and maybe a cut-scene, split by '|'"},
        {"A | one | \n", 1, "t:1: an empty id, text or cut-scene"},
        {" | one | un\n", 1, "t:1: an empty id, text or cut-scene"},
        {"A | one | un |\n", 1, "t:1: an empty id, text or cut-scene"},
        {"A | one | un\n#\nA | two | deux\n", 1, "t:3: the id A is given twice"},
        {"A | one \xC3 | un\n", 1, "t:1: the text is not UTF-8"},
        {"A | " + std::string(301, 'x') + " | un\n", 1, "t:1: the text is longer than a subtitle (300 characters)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Tools::ParseSpokenLines(c.text, "t", c.column, lines, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // The vector still holds two lines from the parse above when the loop starts, so this also
        // proves that a refusal clears earlier results.
        EXPECT_TRUE(lines.empty());
    }
    // The longest subtitle still passes.
    EXPECT_TRUE(Tools::ParseSpokenLines("A | " + std::string(300, 'x') + " | un\n", "t", 1, lines, error));
}

// Cuts a file short at a chosen byte; size must not exceed the vector's own.
std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

// Builds a WAV file whose offsets the tests below rely on: the RIFF head fills bytes 0 to 11, the
// LIST chunk 12 to 23, the format chunk 24 to 47, the data chunk's head 48 to 55, and the samples
// follow. The default dataSize is a marker for "the true size", so 0xFFFFFFFF itself cannot be
// written as a size. The RIFF size stays 0, which the reader must accept.
std::vector<std::uint8_t> Wav(int channels, int bits, int rate, const std::vector<std::int16_t>& samples,
                              std::uint32_t dataSize = 0xFFFFFFFF) {
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0});  // an odd chunk, padded, skipped
    out.insert(out.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0});
    Tools::AppendLe(out, 1, 2);
    Tools::AppendLe(out, static_cast<std::uint64_t>(channels), 2);
    Tools::AppendLe(out, static_cast<std::uint64_t>(rate), 4);
    // Bytes a second, then bytes a frame: mono 16-bit at 22050 Hz gives 44100 and 2.
    Tools::AppendLe(out, static_cast<std::uint64_t>(rate * channels * bits / 8), 4);
    Tools::AppendLe(out, static_cast<std::uint64_t>(channels * bits / 8), 2);
    Tools::AppendLe(out, static_cast<std::uint64_t>(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Tools::AppendLe(out, dataSize != 0xFFFFFFFF ? dataSize : samples.size() * 2, 4);
    for (const std::int16_t s : samples) {
        // Negative samples go through their 16-bit pattern, so -2 is stored as FE FF.
        Tools::AppendLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

TEST(SpokenLinesTest, WavFilesAreReadWholeOrRefused) {
    Tools::SpokenSound sound;
    std::string error;
    ASSERT_TRUE(Tools::ReadMonoWav(Wav(1, 16, 22050, {1, -2, 300}), sound, error)) << error;
    EXPECT_EQ(sound.sampleRate, 22050);
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{1, -2, 300}));
    // A data size past the file (a stream's) reads what is there, in whole samples.
    std::vector<std::uint8_t> odd = Wav(1, 16, 22050, {5, 6}, 0x7FFFFFFF);
    // Five bytes now follow the data head: two samples and half of a third, which is dropped.
    odd.push_back(7);
    ASSERT_TRUE(Tools::ReadMonoWav(odd, sound, error));
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{5, 6}));

    std::vector<std::uint8_t> dataFirst = Wav(1, 16, 22050, {});
    dataFirst.erase(dataFirst.begin() + 24, dataFirst.begin() + 48);  // the format chunk goes
    // The prefixes cut at the builder's offsets: 11 is one byte short of the RIFF head, 38 leaves
    // 6 of the format chunk's 16 bytes, and 48 ends just before the data chunk. The other cases
    // have whole chunks with values that are refused.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {{}, "not a WAV file"},
        {Prefix(Wav(1, 16, 8000, {}), 11), "not a WAV file"},
        {Prefix(Wav(1, 16, 8000, {}), 38), "a WAV format chunk cut short"},
        {Wav(2, 16, 22050, {1, 2}), "not mono 16-bit PCM"},
        {Wav(1, 8, 22050, {1}), "not mono 16-bit PCM"},
        {Wav(1, 16, 0, {1}), "a sample rate of 0"},
        {Wav(1, 16, 70000, {1}), "a sample rate of 70000"},
        {dataFirst, "WAV data before its format"},
        {Prefix(Wav(1, 16, 8000, {}), 48), "a WAV file without data"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Tools::ReadMonoWav(c.bytes, sound, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SpokenLinesTest, SilenceIsTrimmedToShortMargins) {
    Tools::SpokenSound sound{std::vector<std::int16_t>(1000, 10), 1000};  // 20 ms and 100 ms are 20 and 100 samples
    sound.samples[300] = 500;
    sound.samples[400] = -500;
    Tools::TrimSilence(sound);
    // The loud samples at 300 and 400 are both kept, with 20 samples before and 100 after: 280 to
    // 500, or 221 in all. Sample 300 thus lands at 20 and sample 400 at 120. The negative one
    // counts as loud too, so the size of a sample matters and not its sign.
    ASSERT_EQ(sound.samples.size(), 20u + 101u + 100u);
    EXPECT_EQ(sound.samples[20], 500);
    EXPECT_EQ(sound.samples[120], -500);
    // Samples of 64 still count as silence, and a sound with nothing louder becomes empty instead
    // of keeping its margins.
    Tools::SpokenSound quiet{std::vector<std::int16_t>(50, 64), 1000};
    Tools::TrimSilence(quiet);
    EXPECT_TRUE(quiet.samples.empty());
}

TEST(SpokenLinesTest, HalvingTheRateKeepsLowSoundAndDropsTheHighest) {
    // The expected values are those of every second sample taken with weights 1/4, 1/2, 1/4 over
    // itself and its neighbours, with 0 beyond the ends. The first is (0 + 2 * 1000 + 1000) / 4 =
    // 750, and nine samples become five.
    Tools::SpokenSound steady{std::vector<std::int16_t>(9, 1000), 22050};
    Tools::HalveRate(steady);
    EXPECT_EQ(steady.sampleRate, 11025);
    EXPECT_EQ(steady.samples, (std::vector<std::int16_t>{750, 1000, 1000, 1000, 750}));  // the ends meet silence
    // Alternating signs are the highest sound the old rate can hold. Inside, the weights cancel
    // it: (-1000 + 2 * 1000 - 1000) / 4 = 0. Only the first sample, which has no left neighbour,
    // leaves 250.
    Tools::SpokenSound highest{{1000, -1000, 1000, -1000, 1000, -1000}, 22050};
    Tools::HalveRate(highest);
    EXPECT_EQ(highest.samples, (std::vector<std::int16_t>{250, 0, 0}));
    // An empty sound keeps its rate; halving 1 as an integer would give 0.
    Tools::SpokenSound none{{}, 1};
    Tools::HalveRate(none);
    EXPECT_TRUE(none.samples.empty());
    EXPECT_EQ(none.sampleRate, 1);
}

// Gives each test a cache path of its own process and removes it before and after. The folder is
// not created here, so SpeakLines has to make it.
class SpeakTest : public testing::Test {
protected:
    void SetUp() override {
        mCache = std::filesystem::temp_directory_path() / ("vantor-speak-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mCache);
    }
    // Runs after a failed ASSERT as well, so a broken test does not leave its cache behind.
    void TearDown() override { std::filesystem::remove_all(mCache); }

    std::filesystem::path mCache;
};

TEST_F(SpeakTest, EachTextIsSpokenOnceAndThenTakenFromTheCache) {
    // A and C share a text and B differs, so three sounds must come from two cached files.
    const std::vector<Tools::SpokenLine> lines{{"A", "Go!", ""}, {"B", "Sold!", ""}, {"C", "Go!", ""}};
    std::vector<Tools::SpokenSound> sounds;
    std::string error;
    ASSERT_TRUE(Tools::SpeakLines(lines, "en-gb", mCache.string(), sounds, error)) << error;
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].sampleRate, 11025);  // half espeak-ng's rate
    // More than 1102 samples, a tenth of a second, so an empty or nearly empty sound fails.
    EXPECT_GT(sounds[0].samples.size(), 11025u / 10);
    EXPECT_EQ(sounds[0].samples, sounds[2].samples);
    EXPECT_NE(sounds[0].samples, sounds[1].samples);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mCache), std::filesystem::directory_iterator()), 2);

    // A cached text is read, not spoken again; another voice is another sound.
    const std::vector<std::uint8_t> mark = Wav(1, 16, 16000, {0, 0, 9000, 9000, 0});
    std::ofstream(mCache / Tools::SpokenCacheName("en-gb", "Sold!"), std::ios::binary)
        .write(reinterpret_cast<const char*>(mark.data()), static_cast<std::streamsize>(mark.size()));
    ASSERT_TRUE(Tools::SpeakLines(lines, "en-gb", mCache.string(), sounds, error)) << error;
    EXPECT_EQ(sounds[1].sampleRate, 8000);
    EXPECT_EQ(sounds[1].samples, (std::vector<std::int16_t>{0, 6750, 2250}));
    EXPECT_NE(Tools::SpokenCacheName("en-gb", "Sold!"), Tools::SpokenCacheName("fr-fr", "Sold!"));
    // Both pairs join to "abc", so the name must also depend on where the voice ends and the text
    // begins.
    EXPECT_NE(Tools::SpokenCacheName("a", "bc"), Tools::SpokenCacheName("ab", "c"));

    // A voice is a plain name, never an option; no shell reads the folder, so any name serves; a cache that
    // cannot be a folder is named.
    for (const char* voice : {"en;true", "-w/tmp/x", ""}) {
        EXPECT_FALSE(Tools::SpeakLines(lines, voice, mCache.string(), sounds, error)) << voice;
        EXPECT_EQ(error, "a voice is a name of letters, digits and -+_./, not starting with -") << voice;
    }
    // This folder is new and lies inside the cache, so its texts are spoken afresh and TearDown
    // removes it with the rest.
    EXPECT_TRUE(Tools::SpeakLines(lines, "en-gb", (mCache / "it's $(odd)").string(), sounds, error)) << error;
    EXPECT_EQ(sounds[0].samples, sounds[2].samples);
    // The first call left a regular file at this path, so no folder can be made there. The search
    // from position 0 checks that the message starts with the path, whatever reason follows.
    const std::string file = (mCache / Tools::SpokenCacheName("en-gb", "Go!")).string();
    EXPECT_FALSE(Tools::SpeakLines(lines, "en-gb", file, sounds, error));
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
}

// Big-endian, as the header and the records are; at + 3 must be inside the vector.
std::uint32_t Be(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

TEST(SpeechBankTest, EachLineIsASectionNamedByItsIdWithItsSubtitleAndCutscene) {
    const std::vector<std::uint8_t> cutscene{0, 0, 0, 7, 1, 2, 3};
    // 11025 samples at 22050 Hz last 500 ms, the figure expected in both the header and the
    // subtitle. Only the first line has a cut-scene, so the two sections differ in their number of
    // records.
    const std::vector<Tools::SpeechBankLine> lines{
        {"Classic-Auction-Sold", "Adjugé", {std::vector<std::int16_t>(11025, 100), 22050}, cutscene},
        {"Classic-Menu-Good", "Hi", {std::vector<std::int16_t>(2205, 100), 22050}, {}},
    };
    Tools::StreamedBank bank;
    std::string error;
    ASSERT_TRUE(Tools::WriteSpeechBank(lines, 1280, bank, error)) << error;
    ASSERT_EQ(Be(bank.header, 0), 2u);
    EXPECT_EQ(Be(bank.header, 4 + 4), 500u);  // ms
    EXPECT_EQ(Be(bank.header, 4 + 8), Hash::Fnv1Folded("Classic-Auction-Sold"));
    // The id was given with capitals and is looked up in lower case: the hash folds case, so ids
    // that differ only in case would collide.
    EXPECT_EQ(Be(bank.header, 16 + 8), Hash::Fnv1Folded("classic-menu-good"));

    // "ADAT", format 2, length, then the records: the subtitle over the whole line, then the cut-scene.
    const std::vector<std::uint8_t>& d = bank.data;
    const std::size_t at = Be(bank.header, 4);
    ASSERT_EQ(Be(d, at), 0x41444154u);
    EXPECT_EQ(Be(d, at + 4), 2u);
    EXPECT_EQ(Be(d, at + 12), 2u);
    EXPECT_EQ(Be(d, at + 16), 0x53554233u);
    // A count of 4 bytes, 16 bytes of fields for the one line, and six characters of 2 bytes: 32
    // in all. The next record therefore starts at sub + 32.
    EXPECT_EQ(Be(d, at + 20), 4u + 16u + 12u);
    const std::size_t sub = at + 24;
    EXPECT_EQ(Be(d, sub), 1u);        // one line
    EXPECT_EQ(Be(d, sub + 4), 0u);    // from the start
    EXPECT_EQ(Be(d, sub + 8), 500u);  // to the end of its sound
    EXPECT_EQ(Be(d, sub + 16), 6u);   // characters, é among them as one
    // The text starts at sub + 20 with the high byte first, so the low byte of the sixth character
    // is at 20 + 2 * 5 + 1. It holds 0xE9, the code of é, and not the two bytes é takes in UTF-8.
    EXPECT_EQ(d[sub + 20 + 2 * 5 + 1], 0xE9);
    const std::size_t crv = sub + 32;
    EXPECT_EQ(Be(d, crv), 0x43525631u);
    EXPECT_EQ(Be(d, crv + 4), cutscene.size());
    EXPECT_EQ(std::vector<std::uint8_t>(d.begin() + static_cast<std::ptrdiff_t>(crv + 8),
                                        d.begin() + static_cast<std::ptrdiff_t>(crv + 8 + cutscene.size())),
              cutscene);
    EXPECT_EQ(Be(d, Be(bank.header, 16) + 12), 1u);  // the second line: its subtitle only

    EXPECT_TRUE(Tools::SpeechCutsceneOfSequence({1, 2, 3}).empty()) << "a binary too short to hold its name";

    std::vector<Tools::SpeechBankLine> bad = lines;
    // One byte over the limit of 2052. The message names the line by its id, since the writer gets
    // no source line numbers.
    bad[1].cutscene.assign(4 + 2049, 0);
    EXPECT_FALSE(Tools::WriteSpeechBank(bad, 1280, bank, error));
    EXPECT_EQ(error, "Classic-Menu-Good: a cut-scene of 2053 bytes, over 2052");
    // Takes the first fault away, so the next refusal can only come from the text; the byte 0xFF
    // never occurs in UTF-8.
    bad[1].cutscene.clear();
    bad[1].text = "\xFF";
    EXPECT_FALSE(Tools::WriteSpeechBank(bad, 1280, bank, error));
    EXPECT_EQ(error, "Classic-Menu-Good: the text is not UTF-8");
}

}  // namespace
