/*
 * Checks the recipe reader and the bank writer by what comes out of them: bytes the engine must
 * register and play, samples whose loudness and tones are measured, and error texts. The bank test
 * copies the written bank into console memory, registers it and plays its patches on a started
 * engine. The recipe tests stop at the parsed patches and need no engine, and the last test reads
 * a lone sound header back through the engine's parser.
 */
#include "tools/sound/sound_bank_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_recipe.h"

namespace {

// Banks go into the last megabyte of this memory, so Register expects at most 0x100000 bytes.
constexpr Host::ConsoleAddress kBankAt = Host::kMem2Base + Host::kMem2Size - 0x100000;

class SoundBankWriterTest : public testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override {
        SNDbankremove(-1);
        engine_start::Stop();
    }
    // The bank in console memory, registered: its handle.
    static int Register(const std::vector<std::uint8_t>& bank) {
        EXPECT_LE(bank.size(), 0x100000u);
        std::memcpy(Host::AddressSpace::ToHost(kBankAt), bank.data(), bank.size());
        // Starting at -1 lets the caller's check for a handle of 0 or more fail when no handle was
        // set.
        int handle = -1;
        const Image::ImageView image("written.bnk", static_cast<std::byte*>(Host::AddressSpace::ToHost(kBankAt)),
                                     static_cast<std::uint32_t>(bank.size()), kBankAt);
        EXPECT_EQ(SNDbankadd(&handle, image), SNDBANK_ADDED) << SNDBANKI_refusal();
        return handle;
    }
};

// The demo disc's recipe makes a bank the engine takes whole and plays patch by patch: ADPCM and PCM,
// looped and one-shot, with envelopes, layers and user data.
TEST_F(SoundBankWriterTest, TheDemoRecipeMakesABankTheEnginePlays) {
    std::ifstream in("data/demo/sounds/chimes.recipe");
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(Tools::ParseSoundRecipe(text.str(), "chimes.recipe", patches, error)) << error;
    ASSERT_EQ(patches.size(), 5u);
    const auto written = Tools::WriteSoundBank(patches, error);
    ASSERT_TRUE(error.empty()) << error;
    const int bank = Register(written);
    ASSERT_GE(bank, 0);
    SNDSAMPLEFORMAT format;
    SNDSAMPLEATTR attr;
    SNDSAMPLEDESC desc;
    ASSERT_EQ(SNDBANK_patchinfo(bank, 0, &format, &attr, &desc), 0);
    EXPECT_EQ(format.samplerep, 18);
    EXPECT_EQ(format.samplerate, 32000);
    EXPECT_EQ(desc.totalframes, 12800);
    // Checked first, because the next line reads ten bytes, the length of chime-high, through this
    // pointer.
    ASSERT_NE(attr.puserdata[0], nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(attr.puserdata[0]), 10), "chime-high");
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    for (int patch = 0; patch < 5; ++patch) {
        opts.keynum = 72;
        const int handle = SNDBANK_play(bank, patch, &opts);
        EXPECT_GE(handle, 0) << patch;
        // Stopping each patch leaves the bell as the one sound playing when its voices are counted
        // below.
        SNDstop(handle);
    }
    opts.keynum = 76;
    const int bell = SNDBANK_play(bank, 4, &opts);  // both layers
    ASSERT_GE(bell, 0);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 2);
    SNDstop(bell);
    opts.keynum = 79;  // an octave above its root
    const int high = SNDBANK_play(bank, 1, &opts);
    ASSERT_GE(high, 0);
    // A pitch of 4096 stands for the root key, so an octave up is 8192; the low byte of the handle
    // serves as the voice's number.
    EXPECT_EQ(SNDVOICEI_voice(high & 0xFF).finalPitch, 2 * 4096);
}

TEST(SoundRecipe, BadRecipesAreRefusedNamingTheLine) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "no patches"},
        {"timbre tone", "line 1: a timbre outside a patch"},
        {"empty\ntimbre tone", "line 2: a timbre outside a patch"},
        {"patch\ntimbre chord", "a tone, a note, noise, a pad, a pluck or birds"},
        {"layer pad", "line 1: a layer before any timbre of its patch"},
        {"patch\ntimbre tone\npatch\nlayer pad", "line 4: a layer before any timbre"},
        {"patch\ntimbre tone ms=100\nlayer pad ms=60 at=50", "line 3: a layer past the end of its timbre"},
        {"patch\ntimbre tone\nlayer pad rate=8000", "unknown key \"rate\" of a layer"},
        {"patch\ntimbre tone\nlayer", "a tone, a note, noise"},
        {"patch\ntimbre birds rate=8000", "birds need rate=16000 or more"},
        {"patch\ntimbre tone rate=32000\nlayer birds rate=16000", "unknown key"},
        {"patch\ntimbre noise smooth=1", "smooth=1 is not a number"},
        {"patch\ntimbre tone hz=abc", "hz=abc is not a number"},
        {"patch\ntimbre tone hz=0", "hz=0 is not a number"},
        {"patch\ntimbre tone keys=70-60", "keys=60 is not a number from 70 to 127"},
        {"patch\ntimbre tone loop=99999", "past the"},
        {"patch\ntimbre tone envelope=1:127 release=1", "release=1 is past"},
        {"patch\ntimbre tone envelope=1", "not ticks:level"},
        {"patch\ntimbre tone codec=mp3", "is not pcm16, adpcm or xa"},
        {"patch\ntimbre tone colour=red", "unknown key"},
        {"patch\n\nbeep", "line 3: unknown line"},
    };
    for (const auto& c : cases) {
        std::vector<Tools::SoundPatch> patches;
        std::string error;
        EXPECT_FALSE(Tools::ParseSoundRecipe(c.text, "bad.recipe", patches, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("bad.recipe"), std::string::npos) << error;
    }
}

// A gap is silence after the sound, inside the sample: 100 ms of tone and 300 ms of nothing at 8 kHz.
TEST(SoundRecipe, AGapFollowsTheSoundInItsSample) {
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(Tools::ParseSoundRecipe("patch\ntimbre tone hz=250 ms=100 gap=300 rate=8000 level=0.5 loop=0",
                                        "pulse.recipe", patches, error))
        << error;
    const std::vector<std::int16_t>& sample = patches.at(0).timbres.at(0).channels.at(0);
    // 100 ms at 8000 samples a second are 800 samples of tone, and the gap adds 2400.
    ASSERT_EQ(sample.size(), 3200u);
    int loudest = 0;
    for (std::size_t n = 0; n < 800; ++n) {
        loudest = std::max(loudest, std::abs(static_cast<int>(sample[n])));
    }
    // Half of 32767 is about 16383, so the tone must come close to its full level.
    EXPECT_GT(loudest, 16000);
    for (std::size_t n = 800; n < sample.size(); ++n) {
        ASSERT_EQ(sample[n], 0) << n;
    }
}

// A layer is mixed into its timbre from its place on: a held note with a plucked one over its second half.
TEST(SoundRecipe, ALayerSoundsFromItsPlaceInItsTimbre) {
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseSoundRecipe("patch\ntimbre pad hz=130 ms=1000 level=0.3 channels=2\n"
                                "layer pluck hz=330 ms=500 at=500 level=0.3",
                                "layer.recipe", patches, error))
        << error;
    const Tools::SoundTimbre& timbre = patches.at(0).timbres.at(0);
    ASSERT_EQ(timbre.channels.size(), 2u);
    EXPECT_EQ(timbre.channels[0], timbre.channels[1]) << "the layer is in every channel";
    const std::vector<std::int16_t>& sample = timbre.channels[0];
    // The recipe names no rate: 1000 ms giving 32000 samples shows the rate used when none is
    // given.
    ASSERT_EQ(sample.size(), 32000u);
    // Measures a tenth of a second, 3200 samples, in which 130 Hz makes 13 whole cycles and 330 Hz
    // 33.
    const auto level = [&sample](const std::size_t from, const double hz) {
        return wav::ToneLevel({sample.begin() + static_cast<std::ptrdiff_t>(from),
                               sample.begin() + static_cast<std::ptrdiff_t>(from + 3200)},
                              32000, hz);
    };
    // The places lie on both sides of sample 16000, where the layer starts, so the pad must sound
    // on under the pluck. The limit is about 7370, against a level of 0.3 that is about 9830.
    for (const std::size_t at : {3200u, 12000u, 16000u, 25000u}) {
        EXPECT_GT(level(at, 130.0), 0.25 * 32767 * 0.9) << at;
    }
    // This window and the next end before sample 16000, the later one at 15200, so the pluck must
    // not be heard yet.
    EXPECT_LT(level(3200, 330.0), 50.0);
    EXPECT_LT(level(12000, 330.0), 50.0);
    EXPECT_GT(level(16000, 330.0), 0.25 * 32767 * 0.8) << "struck at its place";
    // Sample 25000 is about 0.28 s after the strike, by when more than 40% of the level must be
    // gone.
    EXPECT_LT(level(25000, 330.0), level(16000, 330.0) * 0.6) << "dying away";
    // Held sounds start and end without a click.
    EXPECT_LT(std::abs(sample.front()), 50);
    // The pluck also ends here, 500 ms from 500 ms on, so this limit holds for both sounds
    // together.
    EXPECT_LT(std::abs(sample.back()), 300);
}

// The room and the birds: seeded, so a recipe makes the same samples each time; low-passed noise keeps its
// loudness below the board's music and little above it; the birds sound only between 4.2 and 6.5 kHz.
TEST(SoundRecipe, RoomToneAndBirdsAreSeededAndStayInTheirBands) {
    const auto make = [](const char* text) {
        std::vector<Tools::SoundPatch> patches;
        std::string error;
        EXPECT_TRUE(Tools::ParseSoundRecipe(text, "room.recipe", patches, error)) << error;
        // An empty result instead of patches[0] keeps a refused recipe from reading outside the
        // vector.
        return patches.empty() ? std::vector<std::int16_t>{} : patches[0].timbres.at(0).channels.at(0);
    };
    const std::vector<std::int16_t> room = make("patch\ntimbre noise ms=2000 smooth=0.97 level=0.3 rate=16000");
    EXPECT_EQ(room, make("patch\ntimbre noise ms=2000 smooth=0.97 level=0.3 rate=16000"));
    // The first two recipes name no seed, so this also shows that the seed used then is not 2.
    EXPECT_NE(room, make("patch\ntimbre noise ms=2000 smooth=0.97 level=0.3 rate=16000 seed=2"));
    EXPECT_GT(wav::Rms(room), 0.3 * 32767 * 0.4);
    EXPECT_GT(wav::ToneLevel(room, 16000, 60.0), 8 * wav::ToneLevel(room, 16000, 2000.0));

    const std::vector<std::int16_t> birds = make("patch\ntimbre birds ms=12000 seed=5 level=0.5 rate=16000");
    ASSERT_EQ(birds.size(), 192000u);
    EXPECT_EQ(birds, make("patch\ntimbre birds ms=12000 seed=5 level=0.5 rate=16000"));
    double high = 0.0;
    double low = 0.0;
    int calling = 0;
    // Twelve seconds fall into 120 windows of 0.1 s. A window counts as calling when its loudest
    // tone in the band passes 1000, while low keeps the worst of the whole run.
    for (std::size_t at = 0; at + 1600 <= birds.size(); at += 1600) {
        const std::vector<std::int16_t> tenth(birds.begin() + static_cast<std::ptrdiff_t>(at),
                                              birds.begin() + static_cast<std::ptrdiff_t>(at + 1600));
        double tenthHigh = 0.0;
        for (double hz = 4200.0; hz <= 6500.0; hz += 50.0) {
            tenthHigh = std::max(tenthHigh, wav::ToneLevel(tenth, 16000, hz));
        }
        for (double hz = 100.0; hz <= 3900.0; hz += 50.0) {
            low = std::max(low, wav::ToneLevel(tenth, 16000, hz));
        }
        calling += tenthHigh > 1000.0 ? 1 : 0;
        high = std::max(high, tenthHigh);
    }
    EXPECT_GT(high, 3000.0);
    EXPECT_LT(low, high / 20) << "the birds reach below their band";
    // The two limits ask for 10 to 60 of the 120 windows, one to six seconds with calls in them.
    EXPECT_GE(calling, 10) << "a few calls in twelve seconds";
    EXPECT_LE(calling, 60) << "calls, not a constant song";
}

TEST(SoundBankWriter, GenericHeadersDescribeTheirStream) {
    const auto header = Tools::WriteGenericSoundHeader(2, 32000, 1000, 7);
    SNDSAMPLEFORMAT format;
    SNDSAMPLEATTR attr;
    SNDSAMPLEDESC desc;
    std::vector<std::uint8_t> bytes = header;
    // The header lies in host memory alone, so the view gets 0 for its console address.
    const Image::ImageView image("gstr", reinterpret_cast<std::byte*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), 0);
    // Starts at 0 so that the 1 expected below must come from the parser.
    std::uint8_t generic = 0;
    ASSERT_TRUE(SNDI_patchtohdr(image, 0, nullptr, &format, &attr, &desc, &generic)) << image.Error();
    EXPECT_EQ(generic, 1);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplerate, 32000);
    EXPECT_EQ(format.samplerep, 7);
    EXPECT_EQ(desc.totalframes, 1000);
}

}  // namespace
