// What the engine plays of our recipes, as it comes out of the audio library: pitch by key and detune,
// envelope levels, the title's tune through a stream on the software mixer, and speech coded in MT blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/mixer/snd_unpackl3.h"
#include "audio/engine/streams/snd_stream.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_thread.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_music_tunes.h"
#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"
#include "tools/sound/speech_synth.h"

namespace {

constexpr Host::ConsoleAddress kHeardBankAt = Host::kMem2Base + Host::kMem2Size - 0x100000;
constexpr int kRate = AX_SAMPLE_RATE;

std::vector<Tools::SoundPatch> Recipe(const std::string& text) {
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    EXPECT_TRUE(Tools::ParseSoundRecipe(text, "heard.recipe", patches, error)) << error;
    return patches;
}

class SoundHeardTest : public testing::Test {
protected:
    void SetUp() override {
        engine_start::Start();
        engine_start::HearFrontLeft(&heard);
    }
    void TearDown() override {
        SNDbankremove(-1);
        engine_start::Stop();
    }

    int Register(const std::vector<Tools::SoundPatch>& patches) {
        std::string error;
        const auto bank = Tools::WriteSoundBank(patches, error);
        EXPECT_EQ(error, "");
        std::memcpy(Host::AddressSpace::ToHost(kHeardBankAt), bank.data(), bank.size());
        const Image::ImageView image("heard.bnk", static_cast<std::byte*>(Host::AddressSpace::ToHost(kHeardBankAt)),
                                     static_cast<std::uint32_t>(bank.size()), kHeardBankAt);
        int handle = -1;
        EXPECT_EQ(SNDbankadd(&handle, image), SNDBANK_ADDED) << SNDBANKI_refusal();
        return handle;
    }
    // Audio frames as the hardware runs them, the engine's service on the main thread between them.
    void Play(int milliseconds) {
        for (int f = 0; f < milliseconds / 3; ++f) {
            SNDSYS_service();
            Host::Ax::RunFrame();
            Host::SettleThreads();
        }
    }
    // A stream of the bytes played from its start on the mixer for the milliseconds (`timemult` its time
    // multiplier), heard from the start of `heard`.
    void PlayStream(const std::uint8_t* bytes, std::size_t size, int milliseconds, int timemult = 4096) {
        alignas(16) static std::array<std::uint8_t, 128 * 1024> memory;
        SNDPLAYOPTS opts;
        SNDplaysetdef(&opts);
        const int s = SNDSTRM_create(&opts, 2, 16, memory.data(), static_cast<int>(memory.size()));
        ASSERT_GE(s, 0);
        ASSERT_GE(SNDSTRM_timemult(s, timemult), 0);
        ASSERT_GE(SNDSTRM_queuemem(s, 0, bytes, static_cast<int>(size)), 0);
        heard.clear();
        Play(milliseconds);
        SNDSTRM_destroy(s);
    }
    std::vector<std::int16_t> Stretch(double fromSeconds, double toSeconds) const {
        const auto from = static_cast<std::size_t>(fromSeconds * kRate);
        const auto to = std::min(heard.size(), static_cast<std::size_t>(toSeconds * kRate));
        return from < to ? std::vector<std::int16_t>(heard.begin() + static_cast<std::ptrdiff_t>(from),
                                                     heard.begin() + static_cast<std::ptrdiff_t>(to))
                         : std::vector<std::int16_t>{};
    }

    std::vector<std::int16_t> heard;
};

// A 440 Hz tone at its root key sounds at 440 Hz, twelve keys up at 880, and 1200 cents of pitch
// multiplier up again at 1760.
TEST_F(SoundHeardTest, KeysAndPitchSoundAtTheirFrequencies) {
    const int bank = Register(Recipe("patch\ntimbre tone hz=440 ms=400 codec=pcm16 root=60 level=0.5\n"));
    const struct {
        int key;
        int pitchmult;
        double hz;
    } cases[] = {{60, 0x1000, 440.0}, {72, 0x1000, 880.0}, {72, 0x2000, 1760.0}};
    for (const auto& c : cases) {
        heard.clear();
        SNDPLAYOPTS opts;
        SNDplaysetdef(&opts);
        opts.keynum = static_cast<std::int8_t>(c.key);
        opts.pitchmult = static_cast<std::uint16_t>(c.pitchmult);
        const int handle = SNDBANK_play(bank, 0, &opts);
        ASSERT_GE(handle, 0);
        Play(90);
        EXPECT_NEAR(wav::PitchHz(Stretch(0.02, 0.08), kRate), c.hz, c.hz * 0.02) << c.key << " " << c.pitchmult;
        SNDSYS_entercritical();
        SNDstop(handle);
        SNDSYS_leavecritical();
        Play(9);
    }
}

// An envelope that holds full for 100 ms, falls to 40 over 200 ms and holds there until the release, which
// falls to nothing over 200 ms, shows in the level heard.
TEST_F(SoundHeardTest, AnEnvelopeShapesTheLevel) {
    const int bank = Register(Recipe(
        "patch\ntimbre tone hz=300 ms=400 codec=pcm16 loop=0 level=0.5 envelope=10:127,20:40,-1:40,20:0 release=3\n"));
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    const int handle = SNDBANK_play(bank, 0, &opts);
    ASSERT_GE(handle, 0);
    Play(400);
    SNDSYS_entercritical();
    SNDrelease(handle);
    SNDSYS_leavecritical();
    Play(300);
    const double full = wav::Rms(Stretch(0.02, 0.08));
    const double falling = wav::Rms(Stretch(0.18, 0.22));
    const double low = wav::Rms(Stretch(0.32, 0.38));
    const double after = wav::Rms(Stretch(0.65, 0.69));
    EXPECT_GT(full, 3000.0);
    EXPECT_NEAR(low / full, 40.0 / 127.0, 0.05);
    EXPECT_LT(falling, full * 0.9);
    EXPECT_GT(falling, low * 1.1);
    EXPECT_LT(after, 50.0);
    EXPECT_EQ(SNDover(handle), 1);
}

// An envelope rises from its start level: from nothing, the first 20 ms of a 200 ms attack are far below
// the level it holds; without a start level it begins at full.
TEST_F(SoundHeardTest, AnEnvelopeBeginsAtItsStartLevel) {
    const struct {
        const char* start;
        double lowest;
        double highest;
    } cases[] = {{" start=0", 0.0, 0.2}, {"", 0.9, 1.1}};
    for (const auto& c : cases) {
        heard.clear();
        const int bank = Register(Recipe(std::string("patch\ntimbre tone hz=300 ms=400 codec=pcm16 loop=0 level=0.5 "
                                                     "envelope=20:127,-1:127") +
                                         c.start + "\n"));
        SNDPLAYOPTS opts;
        SNDplaysetdef(&opts);
        const int handle = SNDBANK_play(bank, 0, &opts);
        ASSERT_GE(handle, 0);
        Play(300);
        const double ratio = wav::Rms(Stretch(0.0, 0.02)) / wav::Rms(Stretch(0.25, 0.29));
        EXPECT_GE(ratio, c.lowest) << c.start;
        EXPECT_LE(ratio, c.highest) << c.start;
        SNDSYS_entercritical();
        SNDstop(handle);
        SNDSYS_leavecritical();
        Play(9);
        SNDbankremove(bank);
    }
}

// The title's loop played as a stream on the mixer: its notes at their pitches, one after another.
TEST_F(SoundHeardTest, TheTitlesTuneSoundsNoteByNote) {
    std::ifstream in("data/demo/sounds/title_loop.recipe");
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    int rate = 0;
    std::string error;
    const auto tune = Tools::SoundRecipeSequence(Recipe(text.str()), rate, error);
    ASSERT_EQ(error, "");
    const auto stream = Tools::WriteSoundStream({tune}, rate, 1280, error);
    PlayStream(stream.data(), stream.size(), 2100);
    const double notes[] = {440.0, 659.25, 554.37, 440.0};
    // The stream starts a few frames in: each note is measured in the middle of its half second.
    for (int n = 0; n < 4; ++n) {
        const double at = 0.5 * n + 0.15;
        EXPECT_NEAR(wav::PitchHz(Stretch(at, at + 0.2), kRate), notes[n], notes[n] * 0.02) << n;
    }
    EXPECT_GT(wav::Rms(Stretch(0.1, 0.4)), 1000.0);
}

// A spoken line as a stream on the mixer, in MT blocks and in 16-bit samples: the two are heard alike, their
// levels 20 ms by 20 ms following each other, the MT stream no louder nor quieter than the plain one.
TEST_F(SoundHeardTest, AnMtStreamOfSpeechSoundsAsItsSixteenBitSamplesDo) {
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("vantor-heard-mt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache);
    std::vector<Tools::SpokenSound> sounds;
    std::string error;
    ASSERT_TRUE(Tools::SpeakLines({{"A", "Three! Two! One! Go!", ""}}, "en-gb", cache.string(), sounds, error))
        << error;
    std::filesystem::remove_all(cache);
    const Tools::SpokenSound& line = sounds[0];
    const double seconds = static_cast<double>(line.samples.size()) / line.sampleRate;
    std::vector<std::vector<std::int16_t>> heardAs;
    for (const bool mt : {false, true}) {
        const auto stream = mt ? Tools::WriteMtSoundStream(line.samples, line.sampleRate, 1280, error)
                               : Tools::WriteSoundStream({line.samples}, line.sampleRate, 1280, error);
        ASSERT_EQ(error, "");
        PlayStream(stream.data(), stream.size(), static_cast<int>(seconds * 1000.0) + 300);
        heardAs.push_back(heard);
    }
    const std::size_t window = kRate / 50;
    const std::size_t windows = std::min(heardAs[0].size(), heardAs[1].size()) / window;
    ASSERT_GT(windows, 40u);
    double plain = 0.0;
    double coded = 0.0;
    double cross = 0.0;
    for (std::size_t w = 0; w < windows; ++w) {
        const auto part = [&](const std::vector<std::int16_t>& h) {
            return wav::Rms(std::vector<std::int16_t>(h.begin() + static_cast<std::ptrdiff_t>(w * window),
                                                      h.begin() + static_cast<std::ptrdiff_t>((w + 1) * window)));
        };
        const double a = part(heardAs[0]);
        const double b = part(heardAs[1]);
        plain += a * a;
        coded += b * b;
        cross += a * b;
    }
    EXPECT_GT(plain, 0.0);
    EXPECT_NEAR(std::sqrt(coded / plain), 1.0, 0.1) << "as loud";
    EXPECT_GT(cross / std::sqrt(plain * coded), 0.98) << "the same words";
}

// A tune streamed in Layer III with its time-stretch analysis in its header: at a time multiplier of 1.5 it
// lasts half as long again, at its own pitch; at 1.0 it lasts its own second. The analysis copies the
// stream makes go back to the sound heap with the stream.
TEST_F(SoundHeardTest, AStreamWithTimeStretchAnalysisPlaysLongerAtItsOwnPitch) {
    SNDSYS_linkqvlayer3();
    int rate = 0;
    std::string error;
    const auto tune = Tools::SoundRecipeSequence(Recipe("patch\ntimbre tone hz=440 ms=1000 level=0.5\n"), rate, error);
    ASSERT_EQ(error, "");
    const auto stream = Tools::WriteLayer3TuneStream(tune, rate, 96, 8, error, true);
    ASSERT_EQ(error, "");
    const double seconds[] = {1.0, 1.5};
    for (const int mult : {4096, 6144}) {
        std::array<char, 4096> before{};
        std::array<char, 4096> after{};
        static_cast<void>(SNDMEM_report(before.data(), static_cast<int>(before.size())));
        PlayStream(stream.data(), stream.size(), 2200, mult);
        static_cast<void>(SNDMEM_report(after.data(), static_cast<int>(after.size())));
        EXPECT_STREQ(after.data(), before.data()) << "the sound heap after the stream at " << mult;
        const std::size_t window = kRate / 100;
        std::size_t begin = heard.size();
        std::size_t end = 0;
        for (std::size_t at = 0; at + window <= heard.size(); at += window) {
            const double level =
                wav::Rms(Stretch(static_cast<double>(at) / kRate, static_cast<double>(at + window) / kRate));
            if (level > 1000.0) {
                begin = std::min(begin, at);
                end = at + window;
            }
        }
        ASSERT_LT(begin, end) << mult;
        const double lasts = static_cast<double>(end - begin) / kRate;
        EXPECT_NEAR(lasts, seconds[mult == 4096 ? 0 : 1], 0.05) << mult;
        const double middle = (static_cast<double>(begin + end) / 2.0) / kRate;
        EXPECT_NEAR(wav::PitchHz(Stretch(middle - 0.05, middle + 0.05), kRate), 440.0, 440.0 * 0.02) << mult;
    }
}

// The title's opening and loop packed into one music file as Layer III streams: the loop, queued from the
// position its sample was given, sounds note by note, and its last note ends where the tune does.
TEST_F(SoundHeardTest, ATunePackedInLayerIIISoundsFromItsPosition) {
    SNDSYS_linkqvlayer3();
    Tools::MusicProjectLayout layout;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseMusicRecipe("project p\ntrack music\nsample tune=title_intro.recipe\n"
                                "sample tune=title_loop.recipe\nsample tune=title_intro.recipe\n",
                                "p", layout, error))
        << error;
    alignas(16) static std::array<std::uint8_t, 64 * 1024> packed;
    const std::vector<std::uint8_t> bytes = Tools::PackMusicTunes(layout, "data/demo/sounds", 96, error);
    ASSERT_EQ(error, "");
    ASSERT_LE(bytes.size(), packed.size());
    std::memcpy(packed.data(), bytes.data(), bytes.size());
    EXPECT_EQ(layout.samples[0], layout.samples[2]) << "one stream for a tune named twice";
    EXPECT_EQ(layout.samples[0][0], 0u);
    EXPECT_EQ(layout.samples[0][1], 1000u);
    EXPECT_EQ(layout.samples[1][1], 2000u);
    const std::uint32_t loopAt = layout.samples[1][0] * 128;
    ASSERT_GT(loopAt, 0u);
    ASSERT_LT(loopAt, bytes.size());

    PlayStream(packed.data() + loopAt, packed.size() - loopAt, 2400);
    // Where the stream's sound begins: the first sample of the first note.
    std::size_t start = 0;
    while (start < heard.size() && std::abs(heard[start]) < 500) {
        ++start;
    }
    ASSERT_LT(start, static_cast<std::size_t>(0.2 * kRate));
    const double begins = static_cast<double>(start) / kRate;
    const double notes[] = {440.0, 659.25, 554.37, 440.0};
    const double level = wav::Rms(Stretch(begins + 0.15, begins + 0.35));
    EXPECT_GT(level, 500.0);
    for (int n = 0; n < 4; ++n) {
        const double at = begins + 0.5 * n + 0.15;
        EXPECT_NEAR(wav::PitchHz(Stretch(at, at + 0.2), kRate), notes[n], notes[n] * 0.02) << n;
        EXPECT_NEAR(wav::Rms(Stretch(at, at + 0.2)), level, level * 0.1) << "no note drops out: " << n;
    }
    EXPECT_LT(wav::Rms(Stretch(begins + 2.05, begins + 2.3)), 100.0) << "silent once the tune is over";
}

}  // namespace
