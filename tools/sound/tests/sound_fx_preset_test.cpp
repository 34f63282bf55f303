// Bus-effect presets and time-stretch analysis from our recipes, as vantor-sound writes them and the
// sound engine plays them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/engine/core/snd_util.h"
#include "audio/engine/filters/snd_timestretch.h"
#include "audio/engine/mixer/snd_mixfx.h"
#include "audio/engine/platform/snd_globalfx.h"
#include "audio/engine/tests/engine_start.h"
#include "tools/sound/sound_fx_preset_writer.h"
#include "tools/sound/sound_stretch_analysis.h"

namespace {

// A file that cannot be opened reads as empty.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs vantor-sound on a recipe and reads what it wrote; empty when it failed.
std::vector<std::uint8_t> RunTool(const char* mode, const std::filesystem::path& recipe) {
    // The mode and process id keep the output apart from that of other modes and of tests running
    // at the same time.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("vantor-sound-" + std::string(mode) + std::to_string(::getpid()));
    const std::string command =
        std::string(VANTOR_SOUND_TOOL) + " " + mode + " " + recipe.string() + " " + out.string() + " 2>/dev/null";
    // A failed run is an expected outcome for some recipes, so the tool's messages are dropped and
    // the empty result is what the tests look at.
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::vector<std::uint8_t> bytes = ReadAll(out);
    std::filesystem::remove(out);
    return bytes;
}

// An all-pass echo in double precision: w[n] = x[n] + g w[n - D], y[n] = w[n - D] - g w[n].
std::vector<double> AllPass(const std::vector<double>& x, double g, int line) {
    // For an impulse of 10000 with g = 0.5, w[0] = 10000 gives y[0] = -5000; at D, w = 5000 and y
    // = 7500; at 2D, w = 2500 and y = 3750. Later taps halve each time.
    std::vector<double> w(x.size());
    std::vector<double> y(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double delayed = n >= static_cast<std::size_t>(line) ? w[n - static_cast<std::size_t>(line)] : 0.0;
        w[n] = x[n] + g * delayed;
        y[n] = delayed - g * w[n];
    }
    return y;
}

// Integer halving puts the feedback on a step of 1/127: 0.5 becomes 127, then 63, so about 0.496;
// 0.4 becomes 102, then 51, about 0.402. With a plain 0.5 the first sample of the reference would
// be off by 39, far past the tolerance of 1.
double EchoGain(double feedback) {
    return static_cast<double>(std::lround(feedback * 254.0) / 2) / 127.0;
}

// Starts the engine for each test and keeps its output rate, from which the tests work out the
// echo delays in samples.
class FxPresetHeard : public testing::Test {
protected:
    void SetUp() override {
        engine_start::Start();
        SNDSYSOPTS opts = {};
        static_cast<void>(SNDSYS_getopts(&opts));
        rate = opts.set.outputRate;
    }
    void TearDown() override { engine_start::Stop(); }

    // An impulse of 10000 on the bus, then `samples` of each of the four channels.
    std::array<std::vector<double>, 4> Impulse(int samples) {
        std::array<std::vector<double>, 4> heard;
        std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
        // Whole slices are mixed, so the result can be longer than asked for; the caller sizes its
        // reference by it.
        for (int s = 0; s * MIX_SLICE < samples; ++s) {
            // The impulse goes into the first slice alone, written just before that slice is
            // mixed.
            if (s == 0) {
                MIX_getwetbuffer(0)[0] = 10000.0f;
            }
            engine_start::MixSlice(out);
            for (std::size_t c = 0; c < 4; ++c) {
                heard[c].insert(heard[c].end(), out[c].begin(), out[c].end());
            }
        }
        return heard;
    }
    int rate = 0;
};

// Our hall on the game's four channels builds its two-channel graph: each side its own all-pass echo,
// copied to the channel beside it.
TEST_F(FxPresetHeard, AnImpulseThroughOurHallGivesItsTaps) {
    const std::vector<std::uint8_t> preset = RunTool("fxpreset", VANTOR_DEMO_DIR_PATH "/sounds/hall.fxpreset");
    ASSERT_FALSE(preset.empty());
    Snd::GlobalFxProcessor* fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceMainCpu, 0, &fx), 0);
    ASSERT_EQ(fx->SetCustom(preset.data(), static_cast<int>(preset.size())), 0);
    ASSERT_NE(fx->Instance(), nullptr);
    EXPECT_EQ(fx->Instance()->configuration, 2);
    // At an output level of 1 the bus can be held against the bare echoes, with no gain in the
    // reference.
    ASSERT_EQ(fx->SetOutputLevel(1.0f), 0);

    const int left = SNDI_findmult16(rate, 37);
    const int right = SNDI_findmult16(rate, 43);
    // Three times the longer delay covers its first three echoes, with a slice to spare.
    const int samples = 3 * right + MIX_SLICE;
    const auto heard = Impulse(samples);
    std::vector<double> impulse(heard[0].size(), 0.0);
    impulse[0] = 10000.0;
    const std::vector<double> a = AllPass(impulse, EchoGain(0.5), left);
    const std::vector<double> b = AllPass(impulse, EchoGain(0.5), right);
    for (std::size_t n = 0; n < impulse.size(); ++n) {
        // The mixer gives whole numbers and the reference fractions, such as -4960.6 for the first
        // sample, hence the tolerance of 1.
        ASSERT_NEAR(heard[0][n], a[n], 1.0) << n;
        ASSERT_NEAR(heard[2][n], b[n], 1.0) << n;
    }
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_EQ(heard[3], heard[2]);
    // The second echo is about 3740 in the reference, so the match above was not one of silence.
    EXPECT_NE(heard[0][static_cast<std::size_t>(2 * left)], 0.0);  // the taps are really there
    EXPECT_EQ(fx->Release(), 0);
}

// On one channel the hall is its first graph: two echoes in a row, then the amplifier.
TEST_F(FxPresetHeard, OnOneChannelTheHallChainsItsEchoes) {
    const std::vector<std::uint8_t> preset = RunTool("fxpreset", VANTOR_DEMO_DIR_PATH "/sounds/hall.fxpreset");
    ASSERT_FALSE(preset.empty());
    // The mixer is shared with the running engine, so building it anew and attaching the reverb
    // stay in one critical section, as does each mixed slice later.
    SNDSYS_entercritical();
    MIXOPTS opts = {};
    opts.outputRate = rate;
    opts.voices = 8;
    opts.channels = 1;
    MIX_create(&opts);
    BUSNODE_INSTANCE* const node = MIX_initreverb(rate, 0, preset.data(), static_cast<int>(preset.size()));
    SNDSYS_leavecritical();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->configuration, 1);
    const int first = SNDI_findmult16(rate, 37);
    const int second = SNDI_findmult16(rate, 53);
    std::vector<double> heard;
    std::array<std::int32_t, MIX_SLICE> out{};
    std::int32_t* outputs[] = {out.data()};
    // The first sound through both delay lines arrives at first + second; twice that reaches the
    // second echo of both.
    for (int s = 0; s * MIX_SLICE < 2 * (first + second); ++s) {
        SNDSYS_entercritical();
        if (s == 0) {
            MIX_getwetbuffer(0)[0] = 10000.0f;
        }
        MIX_audioslice(outputs, MIX_SLICE);
        SNDSYS_leavecritical();
        heard.insert(heard.end(), out.begin(), out.end());
    }
    std::vector<double> expected(heard.size(), 0.0);
    expected[0] = 10000.0;
    expected = AllPass(AllPass(expected, EchoGain(0.5), first), EchoGain(0.4), second);
    // 0.7 becomes 179/256, about 0.6992, a gain in steps of 1/256.
    const double gain = static_cast<double>(std::lround(0.7 * 256.0)) / 256.0;
    for (std::size_t n = 0; n < heard.size(); ++n) {
        ASSERT_NEAR(heard[n], gain * expected[n], 1.0) << n;
    }
}

TEST(FxPresetRecipe, BadRecipesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"source\n", "line 1: modules and links follow a configuration"},
        {"configuration 7\n", "line 1: configuration=7"},
        {"configuration 1\nconfiguration 1\n", "line 2: configuration needs"},
        {"configuration 1\nreverb\n", "line 2: unknown module reverb"},
        {"configuration 1\nsource out=2\n", "line 2: out=2"},
        {"configuration 2\nsplitter out=1,3\n", "line 2: out=3"},
        {"configuration 1\necho feedback=1.5\n", "line 2: feedback=1.5"},
        {"configuration 1\namplifier volume=1\n", "line 2: unknown key volume"},
        {"configuration 1\nsource\nlink 0 1\n", "line 3: to=1"},
        {"configuration 1\nsource\nlink 0\n", "line 3: link needs two module numbers"},
        {"configuration 1\nsource\nsource\nlink 0 1 input=3\n", "line 4: input=3"},
    };
    // Each error must name the line at fault. Modules are numbered from 0, so with a single
    // source, link 0 1 points at a module that does not exist.
    for (const Case& c : cases) {
        Tools::FxPresetLayout layout;
        std::string error;
        EXPECT_FALSE(Tools::ParseFxPresetRecipe(c.text, "r", layout, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A signal of period 150 matches itself at a shift of 150 in every frame of 200: byte 50; and the
// stretch at twice the length with that analysis keeps the period across every added piece.
TEST(StretchAnalysis, EachFrameShiftsByTheSignalsPeriod) {
    std::vector<std::int16_t> wave(4000);
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double phase = 2.0 * M_PI * static_cast<double>(n) / 150.0;
        // The third harmonic repeats every 50 samples, so the sum still repeats at 150, and its
        // peak stays under 11000, well inside 16 bits.
        wave[n] = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(phase) + 3000.0 * std::sin(3.0 * phase)));
    }
    std::string error;
    const std::vector<std::uint8_t> analysis = Tools::WriteStretchAnalysis(wave, 100, error);
    ASSERT_TRUE(error.empty()) << error;
    // Six header bytes, then one byte for each frame of 200 samples: 26 in all.
    ASSERT_EQ(analysis.size(), 6u + 4000 / 200);
    EXPECT_EQ(analysis[1], 100);
    EXPECT_EQ((analysis[4] << 8) | analysis[5], 4000);
    for (std::size_t f = 6; f + 1 < analysis.size(); ++f) {  // the last frame has no room to look ahead
        EXPECT_EQ(analysis[f], 50) << f;
    }

    std::vector<float> signal(wave.begin(), wave.end());
    SRCSTATE source{};
    SFILTER_createSOURCE(&source);
    SFILTER_initSOURCE(&source, signal.data());
    TIMESTRETCHSTATE stretch{};
    SFILTER_timestretchinit(&stretch.node, analysis.data(), -1);
    SFILTER_timestretchsetratio(&stretch.node, 8192);
    // The source has to be joined before the first request pulls samples through the stretch.
    stretch.node.input1 = &source.node;
    std::vector<float> work(2048);
    // 7200 is 75 requests of 96, so the last one ends with the buffer, and at twice the length it
    // needs about 3600 of the 4000 source samples.
    std::vector<float> out(7200);
    for (std::size_t at = 0; at < out.size(); at += 96) {
        ASSERT_EQ(SFILTER_timestretch(&stretch.node, 96, work.data() + 8, out.data() + at, 0), 96);
    }
    for (std::size_t n = 150; n < 7000; ++n) {  // still the same wave, period 150
        ASSERT_NEAR(out[n], out[n - 150], 2.0f) << n;
    }
    SFILTER_timestretchrestore(&stretch.node);

    // A half frame of 0 and one of 256, which byte 1 could not hold, are both refused with an
    // empty result.
    EXPECT_TRUE(Tools::WriteStretchAnalysis(wave, 0, error).empty());
    EXPECT_NE(error.find("half frame 0"), std::string::npos);
    EXPECT_TRUE(Tools::WriteStretchAnalysis(wave, 256, error).empty());
}

// vantor-sound analyses a recipe's run of samples; a recipe it cannot read writes nothing.
TEST(StretchAnalysis, VantorSoundAnalysesARecipe) {
    const std::vector<std::uint8_t> analysis = RunTool("stretch", VANTOR_DEMO_DIR_PATH "/sounds/title_loop.recipe");
    ASSERT_GT(analysis.size(), 6u);
    EXPECT_EQ(analysis[1], Tools::kStretchHalfFrame);
    // The cast comes before the shift by 24, since a byte promoted to int could reach the sign bit
    // there.
    const std::uint32_t count =
        (static_cast<std::uint32_t>(analysis[2]) << 24) | (analysis[3] << 16) | (analysis[4] << 8) | analysis[5];
    // The division is in whole numbers: a part frame at the end gets no byte.
    EXPECT_EQ(analysis.size(), 6u + count / (2 * Tools::kStretchHalfFrame));
    EXPECT_TRUE(RunTool("stretch", VANTOR_DEMO_DIR_PATH "/sounds/missing.recipe").empty());
}

}  // namespace
