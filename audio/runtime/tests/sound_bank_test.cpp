/*
 * Builds sound banks in memory and checks how the runtime registers them, turns name hashes into
 * sample numbers and reports lengths and formats. A resident bank is registered with the engine,
 * and its first patch carries the table of hashes as user data, so its named sounds start at patch
 * 2. A streamed bank registers only a table of offsets, lengths and hashes, numbered from 1, while
 * its samples stay in a file. For both kinds Init comes first, then registration, then lookups. A
 * hash that is not found gives kNoSample.
 */
#include "audio/runtime/brisel/sound_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/trace_capture.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"
#include "tools/sound/sound_bath_table.h"

namespace sound_bank_test {

namespace bank = audio::BriselRT::Bank;
using audio_runtime_test::ConsoleImage;

// Each hash repeats one byte, so it reads the same in either byte order.
constexpr std::uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0, kC = 0xC0C0C0C0;

// Makes a patch with one timbre whose samples are all 1000. Only the rate, frame count and channel
// count matter to these tests.
Tools::SoundPatch Tone(int rate, int frames, int channels = 1) {
    Tools::SoundTimbre timbre;
    timbre.sampleRate = rate;
    timbre.channels.assign(static_cast<std::size_t>(channels),
                           std::vector<std::int16_t>(static_cast<std::size_t>(frames), 1000));
    return Tools::SoundPatch{{timbre}};
}

std::vector<std::uint8_t> Bank(const std::vector<Tools::SoundPatch>& patches) {
    std::string error;
    std::vector<std::uint8_t> bytes = Tools::WriteSoundBank(patches, error);
    // This check does not stop the test, so a writer error is shown here and the bytes are
    // returned all the same.
    EXPECT_EQ(error, "");
    return bytes;
}

class SoundBank : public ::testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override {
        // Banks take slots in an engine shared by all tests, and one test fills every slot, so the
        // engine and the host's audio are put back each time.
        Snd::System::Restore();
        Host::Ax::Reset();
    }
    audio_runtime_test::TraceCapture mCapture;
};

TEST_F(SoundBank, TheBathTableNamesEachPatchAfterTheFirst) {
    ConsoleImage image("dice.sdt",
                       Bank({Tools::BathPatch({kA, kB, kC}), Tone(32000, 3200), Tone(300, 300), Tone(44100, 4410, 2)}));
    bank::CBankData memory;
    memory.Init(reinterpret_cast<char*>(image.Data()), static_cast<unsigned>(image.Bytes().size()), "dice.sdt", 1);
    ASSERT_TRUE(memory.RegisterData("dice.sdt", reinterpret_cast<char*>(image.Data())));
    EXPECT_TRUE(memory.IsLoaded());
    // The table is patch 1, so its first hash names patch 2, its second patch 3 and its third
    // patch 4.
    EXPECT_EQ(memory.ResolveSample(kA), 2);
    EXPECT_EQ(memory.ResolveSample(kB), 3);
    EXPECT_EQ(memory.ResolveSample(kC), 4);
    EXPECT_EQ(mCapture.Breaks(), 0);
    EXPECT_EQ(memory.ResolveSample(0x1234), bank::kNoSample);
    EXPECT_NE(mCapture.Text().find("couldn't find sample in bank"), std::string::npos);

    // The length is frames over rate: 3200 / 32000 is 100 ms. The stereo patch has 4410 / 44100,
    // also 100 ms, which its two channels halve to 50.
    EXPECT_EQ(memory.GetPatchLengthms(2), 100);
    EXPECT_EQ(memory.GetPatchLengthms(4), 50);  // frames over both channels
    EXPECT_EQ(memory.GetPatchLengthms(0), 0);
    EXPECT_TRUE(memory.IsPatchValid(2));
    EXPECT_FALSE(memory.IsPatchValid(9));

    bank::CSampleFormat format;
    // Preset to a value the patch does not have, to show that GetFormat leaves the field alone
    // when it has no entry for the patch's codec.
    format.mFormat = bank::eXma;
    ASSERT_TRUE(memory.GetFormat(3, format));
    EXPECT_EQ(format.mRate, 500);  // 300 Hz clamped
    EXPECT_EQ(format.mChannels, bank::eMono);
    EXPECT_EQ(format.mFormat, bank::eXma);  // 16-bit PCM of this platform is not in the codec table
    ASSERT_TRUE(memory.GetFormat(4, format));
    EXPECT_EQ(format.mChannels, bank::eStereo);
    EXPECT_EQ(format.mRate, 44100);
    EXPECT_FALSE(memory.GetFormat(9, format));
    EXPECT_EQ((bank::CSampleFormat{0, bank::ePcm}.GetSNDSampleRep()), 8);
    EXPECT_EQ((bank::CSampleFormat{0, bank::eQvlayer3}.GetSNDSampleRep()), 23);

    // Read before DeInit, because the engine is asked about this handle afterwards; a negative
    // answer means that the bank is no longer registered.
    const int handle = memory.GetHandle();
    memory.DeInit();
    EXPECT_FALSE(memory.IsLoaded());
    EXPECT_LT(SNDBANKI_valid(handle), 0);
}

TEST_F(SoundBank, ABadOrMissingTableResolvesNothing) {
    struct Case {
        const char* mWhat;
        std::string mUserData;
        // Breaks expected from one failed lookup.
        int mReports;
    };
    std::string longer = Tools::BathTable({kA, kB});
    // The count follows the 4-byte magic with its high byte first, so byte 7 is its lowest byte
    // and turns 2 into 3.
    longer[7] = 3;  // three hashes claimed, two present
    std::string negative = Tools::BathTable({kA});
    // Byte 4 is the count's highest byte, and 0x80 there sets the sign bit.
    negative[4] = '\x80';
    for (const Case& c :
         {Case{"no user data", "", 2}, Case{"no magic", "BAT", 2}, Case{"wrong magic", "HTAB\0\0\0\0", 2},
          Case{"count past the data", longer, 2}, Case{"negative count", negative, 2}}) {
        Tools::SoundPatch holder = Tools::BathPatch({});
        // BathPatch gives a well-formed patch, so the user data is the only thing wrong with the
        // bank.
        holder.timbres[0].userData = c.mUserData;
        ConsoleImage image("bad.sdt", Bank({holder, Tone(32000, 320), Tone(32000, 320)}));
        bank::CBankData memory;
        memory.Init(reinterpret_cast<char*>(image.Data()), static_cast<unsigned>(image.Bytes().size()), "bad.sdt", 1);
        // Registration does not look into the table; a bad one shows only when a sample is looked
        // up.
        ASSERT_TRUE(memory.RegisterData("bad.sdt", reinterpret_cast<char*>(image.Data()))) << c.mWhat;
        // The capture adds up over all cases, so each case counts from here.
        const int before = mCapture.Breaks();
        EXPECT_EQ(memory.ResolveSample(kA), bank::kNoSample) << c.mWhat;
        EXPECT_EQ(mCapture.Breaks() - before, c.mReports) << c.mWhat;
    }
}

TEST_F(SoundBank, RegistrationFailsWhenTheEngineRefusesOrHasNoSlot) {
    bank::CBankData none;
    EXPECT_FALSE(none.RegisterData("none", nullptr));
    std::vector<std::uint8_t> bytes = Bank({Tools::BathPatch({kA}), Tone(32000, 320)});
    ConsoleImage image("full.sdt", bytes);
    auto* data = reinterpret_cast<char*>(image.Data());
    // One more than the engine's 32 bank slots. The banks stay registered while the vector lives,
    // so the last one finds no slot even though all share the same data.
    std::vector<bank::CBankData> banks(33);
    for (std::size_t i = 0; i < 32; ++i) {
        banks[i].Init(data, static_cast<unsigned>(bytes.size()), "full.sdt", 1);
        ASSERT_TRUE(banks[i].RegisterData("full.sdt", data)) << i;
    }
    // With every engine slot taken the bank must not count as loaded with silent sounds.
    banks[32].Init(data, static_cast<unsigned>(bytes.size()), "full.sdt", 1);
    EXPECT_FALSE(banks[32].RegisterData("full.sdt", data));
    EXPECT_FALSE(banks[32].IsLoaded());
    EXPECT_NE(mCapture.Text().find("CBankData::RegisterData - (full.sdt) failed to register \n"), std::string::npos);
    for (std::size_t size : {std::size_t{0}, bytes.size() / 2}) {
        bank::CBankData cut;
        cut.Init(data, static_cast<unsigned>(size), "cut.sdt", 1);
        EXPECT_FALSE(cut.RegisterData("cut.sdt", data)) << size;
    }
}

TEST_F(SoundBank, StreamedBanksReadTheirHeaderTable) {
    // Numbers are stored high byte first: a 4-byte count, then 12 bytes for each record. The
    // lengths are 0x3E8 = 1000, 0x1F4 = 500 and 0x64 = 100 milliseconds.
    std::vector<std::uint8_t> data = {0, 0, 0,    3,  // three records: offset, length, hash
                                      0, 0, 0,    0, 0, 0, 0x03, 0xE8, 0xA0, 0xA0, 0xA0, 0xA0,
                                      0, 0, 0x10, 0, 0, 0, 0x01, 0xF4, 0xB0, 0xB0, 0xB0, 0xB0,
                                      0, 0, 0x20, 0, 0, 0, 0x00, 0x64, 0xC0, 0xC0, 0xC0, 0xC0};
    auto* bytes = reinterpret_cast<char*>(data.data());
    bank::CSRMBank streamed;
    streamed.Init("speech", 0);
    // ProcessLoad returns 0 and the bank still counts as not loaded; its table comes through
    // RegisterHeaderData.
    EXPECT_EQ(streamed.ProcessLoad("speech", 0, 0), 0);
    EXPECT_FALSE(streamed.IsLoaded());
    ASSERT_TRUE(streamed.RegisterHeaderData("speech", bytes, static_cast<std::uint32_t>(data.size())));
    EXPECT_EQ(streamed.ResolveSample(kB), 2);
    EXPECT_EQ(streamed.ResolveSample(0x1234), bank::kNoSample);
    EXPECT_EQ(streamed.GetPatchLengthms(2), 500);
    const int before = mCapture.Breaks();
    // Sample 0 falls back to the first record, 1000 ms, and is reported once.
    EXPECT_EQ(streamed.GetPatchLengthms(0), 1000);
    EXPECT_EQ(mCapture.Breaks(), before + 1);
    EXPECT_FALSE(streamed.IsPatchValid(1));
    EXPECT_EQ(streamed.GetHeader(3)->mOffs.Get(), 0x2000);

    std::vector<std::uint8_t> other = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
    // A second registration succeeds without taking the new table, so a bank needs DeInit before
    // it can change tables.
    EXPECT_TRUE(streamed.RegisterHeaderData("speech", reinterpret_cast<char*>(other.data()), 16));
    EXPECT_EQ(streamed.GetSampleCount(), 3);  // the first table stays

    // The whole table is 4 + 3 * 12 = 40 bytes. 0 and 3 do not reach past the count, 15 is short
    // of one record, and 39 lacks only the last byte.
    for (const std::uint32_t size : {0u, 3u, 15u, 39u}) {  // truncated tables
        bank::CSRMBank cut;
        cut.Init("cut", 0);
        EXPECT_FALSE(cut.RegisterHeaderData("cut", bytes, size)) << size;
    }
    std::vector<std::uint8_t> empty = {0, 0, 0, 0};
    bank::CSRMBank none;
    // A table that counts no samples is refused, as is having no table.
    EXPECT_FALSE(none.RegisterHeaderData("none", reinterpret_cast<char*>(empty.data()), 4));
    EXPECT_FALSE(none.RegisterHeaderData("none", nullptr, 0));
}

// A streamed bank whose file is shorter than its samples' starts (a file cut short) is refused and named
// once; the whole file's bank registers, and a missing file's is named.
class StreamedBankFile : public file_test::StartedDiscFixture {
protected:
    // Sample 2 starts at 0x2000, byte 8192, and the sizes of the test's files are chosen around
    // that offset.
    std::vector<std::uint8_t> mTable = {0, 0, 0,    2,  // two records: offset, length, hash
                                        0, 0, 0,    0, 0, 0, 0x03, 0xE8, 0xA0, 0xA0, 0xA0, 0xA0,
                                        0, 0, 0x20, 0, 0, 0, 0x01, 0xF4, 0xB0, 0xB0, 0xB0, 0xB0};
};

TEST_F(StreamedBankFile, AFileCutBeforeASamplesStartIsRefusedAndAMissingOneNamed) {
    Host::ForgetReports();  // the damaged file is named again, however often the test runs
    Host::ReportCapture capture;
    auto* table = reinterpret_cast<char*>(mTable.data());
    // One byte past the start of sample 2 is enough for the bank to register. A file of exactly
    // 0x2000 bytes ends where that sample should begin and is refused.
    Write("Banks/whole.sdt", std::vector<std::uint8_t>(0x2001, 1));
    Write("Banks/cut-before-sample.sdt", std::vector<std::uint8_t>(0x2000, 1));
    bank::CSRMBank whole;
    whole.Init("Banks/whole.sdt", 0);
    EXPECT_TRUE(whole.RegisterHeaderData("Banks/whole.sdt", table, static_cast<std::uint32_t>(mTable.size())));
    // The second attempt uses a new bank on the same file: it must be refused again, but without a
    // second report.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bank::CSRMBank cut;
        cut.Init("Banks/cut-before-sample.sdt", 0);
        EXPECT_FALSE(
            cut.RegisterHeaderData("Banks/cut-before-sample.sdt", table, static_cast<std::uint32_t>(mTable.size())));
        EXPECT_EQ(cut.GetSampleCount(), 0);
    }
    const std::string text = capture.Text();
    const std::string named =
        "audio: the stream file Banks/cut-before-sample.sdt cannot be played (it is cut short: "
        "8192 bytes, its sample 2 starts at byte 8192); its sounds are left out\n";
    ASSERT_NE(text.find(named), std::string::npos) << text;
    // Searches again from one character past the first match, so a repeated report would be found.
    EXPECT_EQ(text.find(named, text.find(named) + 1), std::string::npos) << text;
    EXPECT_EQ(text.find("whole.sdt"), std::string::npos) << text;

    // A missing file is named when its bank registers, though none of its sounds may be asked for.
    bank::CSRMBank gone;
    gone.Init("Banks/gone.sdt", 0);
    // Unlike a file that is cut short, a file that cannot be opened does not stop the bank from
    // registering.
    EXPECT_TRUE(gone.RegisterHeaderData("Banks/gone.sdt", table, static_cast<std::uint32_t>(mTable.size())));
    EXPECT_NE(capture.Text().find("audio: the stream file Banks/gone.sdt cannot be played (it cannot be opened); its "
                                  "sounds are left out\n"),
              std::string::npos)
        << capture.Text();
}

}  // namespace sound_bank_test

#include "foundation/hash/fnv.h"
#include "tools/sound/sound_recipe.h"

namespace sound_bank_test {

TEST_F(SoundBank, RecipesNameTheirPatchesForTheRuntime) {
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseSoundRecipe("names dice_1 Dice_2\npatch\ntimbre tone hz=440 ms=50\npatch\n"
                                "timbre noise ms=50\n",
                                "dice.recipe", patches, error))
        << error;
    ConsoleImage image("dice.sdt", Bank(patches));
    bank::CBankData memory;
    memory.Init(reinterpret_cast<char*>(image.Data()), static_cast<unsigned>(image.Bytes().size()), "dice.sdt", 1);
    ASSERT_TRUE(memory.RegisterData("dice.sdt", reinterpret_cast<char*>(image.Data())));
    // The bank writer puts the hash table in patch 1, so dice_1 is patch 2 and Dice_2 is patch 3.
    // The hash ignores case, which is why the lower-case name finds it.
    EXPECT_EQ(memory.ResolveSample(Hash::Fnv1Folded("dice_2")), 3);
    EXPECT_EQ(memory.GetPatchLengthms(3), 50);
    struct Case {
        const char* mText;
        const char* mError;
    };
    // A wrong number of names is reported against the recipe as a whole, while a misplaced names
    // line is reported with its line number.
    for (const Case& c :
         {Case{"names a b\npatch\ntimbre tone\n", "r: 2 names for 1 patches"},
          Case{"patch\ntimbre tone\nnames a\n", "r line 3: names come once, before the patches"},
          Case{"names a\nnames b\npatch\ntimbre tone\n", "r line 2: names come once, before the patches"}}) {
        EXPECT_FALSE(Tools::ParseSoundRecipe(c.mText, "r", patches, error)) << c.mText;
        EXPECT_EQ(error, c.mError);
    }
}

}  // namespace sound_bank_test
