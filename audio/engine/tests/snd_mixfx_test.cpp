#include "audio/engine/mixer/snd_mixfx.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/engine/core/snd_util.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/platform/snd_globalfx.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/os/os_report.h"

namespace {

// Effect presets assembled byte by byte: the counts for each configuration, then the records.
struct PresetBytes {
    struct Config {
        std::vector<std::vector<std::uint8_t>> modules;
        std::vector<std::array<std::uint32_t, 4>> links;  // from, to, output, input
    };
    std::array<Config, 6> configs;

    static void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) {
            b.push_back(static_cast<std::uint8_t>(v >> s));
        }
    }
    [[nodiscard]] std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> b = {1, 2, 3, 4, 5, 6, 7, 8};
        for (const Config& c : configs) {
            Put32(b, static_cast<std::uint32_t>(c.modules.size()));
        }
        for (const Config& c : configs) {
            Put32(b, static_cast<std::uint32_t>(c.links.size()));
        }
        for (const Config& c : configs) {
            for (const auto& m : c.modules) {
                b.insert(b.end(), m.begin(), m.end());
            }
            for (const auto& l : c.links) {
                Put32(b, l[0]);
                Put32(b, l[1]);
                b.push_back(static_cast<std::uint8_t>(l[2]));
                b.push_back(static_cast<std::uint8_t>(l[3]));
                b.push_back(0);
                b.push_back(0);
            }
        }
        return b;
    }
};

std::vector<std::uint8_t> Amp(int gain256, int output) {
    return {kFxAmplifier, static_cast<std::uint8_t>(output), static_cast<std::uint8_t>(gain256 >> 8),
            static_cast<std::uint8_t>(gain256)};
}
const std::vector<std::uint8_t> kSource = {kFxSource, 0, 0, 0};

// Configuration 2 only: the source is split between an amplifier at 1.0 on output 1 and one at 0.5 on
// output 2.
PresetBytes TwoOutputs() {
    PresetBytes p;
    p.configs[1].modules = {kSource, Amp(256, 1), Amp(128, 2), {kFxSplitter, 0, 0, 0}};
    p.configs[1].links = {{{0, 3, 1, 1}}, {{3, 1, 1, 1}}, {{3, 2, 2, 1}}};
    return p;
}

// The engine as the game starts it, with the mixer made again on `channels` channels; the tests render
// slices themselves and write the bus's wet buffer as the voices' sends would.
class MixFxTest : public testing::Test {
protected:
    void SetUp() override {
        engine_start::Start();
        SNDSYS_entercritical();
    }
    void TearDown() override {
        SNDSYS_leavecritical();
        engine_start::Stop();
    }
    void Remake(int channels) {
        MIXOPTS opts = {};
        opts.outputRate = 32000;
        opts.voices = 8;
        opts.channels = static_cast<std::uint8_t>(channels);
        MIX_create(&opts);
        ASSERT_EQ(SndMix::Channels(), channels);
    }
    std::array<std::array<std::int32_t, MIX_SLICE>, 6> out{};
    void Slice() {
        std::int32_t* outputs[] = {out[0].data(), out[1].data(), out[2].data(),
                                   out[3].data(), out[4].data(), out[5].data()};
        MIX_audioslice(outputs, MIX_SLICE);
    }
    static void Send(float value) {
        float* const wet = MIX_getwetbuffer(0);
        ASSERT_NE(wet, nullptr);
        std::fill(wet, wet + MIX_SLICE, value);
    }
};

TEST_F(MixFxTest, APresetBuildsTheHighestConfigurationThatFitsTheChannels) {
    PresetBytes p;
    p.configs[0].modules = {kSource};
    p.configs[1].modules = {kSource};
    p.configs[3].modules = {kSource};
    const auto bytes = p.Bytes();
    const int size = static_cast<int>(bytes.size());
    const std::array<int, 7> expected = {0, 1, 2, 2, 4, 4, 4};  // by channel count
    for (int n = 0; n <= 6; ++n) {
        EXPECT_EQ(MIXFX_configuration(bytes.data(), size, n), expected[static_cast<std::size_t>(n)]) << n;
    }
    EXPECT_EQ(MIXFX_configuration(PresetBytes{}.Bytes().data(), MIXFX_HEADER, 6), 0);
    EXPECT_EQ(MIXFX_configuration(bytes.data(), MIXFX_HEADER - 1, 6), 0);
}

// Configuration 2 on six channels: outputs 1 and 2 on channels 0 and 3, channel 0 copied to 1 and 2,
// channel 3 to 4; the wet buffer is cleared for the next slice's sends.
TEST_F(MixFxTest, ConfigurationTwoOnSixChannelsRoutesAndCopiesItsOutputs) {
    Remake(6);
    const auto bytes = TwoOutputs().Bytes();
    BUSNODE_INSTANCE* const node = MIX_initreverb(32000, 0, bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->configuration, 2);
    EXPECT_EQ(SndMix::BusStates()[0], 1);
    Send(1000.0f);
    Slice();
    const std::array<int, 6> heard = {1000, 1000, 1000, 500, 500, 0};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(out[static_cast<std::size_t>(c)][50], heard[static_cast<std::size_t>(c)]) << c;
    }
    EXPECT_EQ(MIX_getwetbuffer(0)[0], 0.0f);
    Slice();
    EXPECT_EQ(out[0][50], 0);

    // Without the splitter the second branch pulls the source again: silence, not what lies past the
    // wet buffer.
    PresetBytes direct;
    direct.configs[1].modules = {kSource, Amp(256, 1), Amp(128, 2)};
    direct.configs[1].links = {{{0, 1, 1, 1}}, {{0, 2, 2, 1}}};
    const auto directBytes = direct.Bytes();
    ASSERT_EQ(MIX_restorereverb(0, node), 0);
    ASSERT_NE(MIX_initreverb(32000, 0, directBytes.data(), static_cast<int>(directBytes.size())), nullptr);
    Send(1000.0f);
    Slice();
    EXPECT_EQ(out[0][50], 1000);
    EXPECT_EQ(out[3][50], 0);
}

// A channel's new level ramps over the next slice's first 16 samples, and its copies follow its gains.
TEST_F(MixFxTest, AnOutputLevelRampsOverSixteenSamplesAndItsCopiesFollow) {
    Remake(6);
    const auto bytes = TwoOutputs().Bytes();
    BUSNODE_INSTANCE* const node = MIX_initreverb(32000, 0, bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_NE(node, nullptr);
    MIX_setFxOutputLevel(0, node, 0.5f);
    Send(1000.0f);
    Slice();
    for (int k = 0; k < MIX_RAMP; ++k) {
        const int ramped = static_cast<int>(1000.0f * (1.0f - 0.5f * static_cast<float>(k + 1) / 17.0f));
        EXPECT_EQ(out[0][static_cast<std::size_t>(k)], ramped) << k;
        EXPECT_EQ(out[2][static_cast<std::size_t>(k)], ramped) << k;
    }
    EXPECT_EQ(out[1][MIX_RAMP], 500);
    EXPECT_EQ(out[3][0], 500);  // channel 3 keeps its gain
    Send(1000.0f);
    Slice();
    EXPECT_EQ(out[0][0], 500);  // the ramp is spent
}

// Effects stack newest first; removing the last frees the wet buffer and the bus, and the voices' sends stop.
TEST_F(MixFxTest, RemovingTheLastEffectFreesTheBus) {
    const auto bytes = TwoOutputs().Bytes();
    const int size = static_cast<int>(bytes.size());
    BUSNODE_INSTANCE* const first = MIX_initreverb(32000, 0, bytes.data(), size);
    BUSNODE_INSTANCE* const second = MIX_initreverb(32000, 0, bytes.data(), size);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*MIXI_fxlist(0), second);
    EXPECT_EQ(second->next, first);
    Send(100.0f);
    Slice();
    EXPECT_EQ(out[0][50], 200);  // both effects on the same wet signal, on four channels: outputs 0 and 2
    EXPECT_EQ(out[2][50], 100);
    EXPECT_EQ(MIX_restorereverb(0, first), 0);
    EXPECT_NE(MIX_getwetbuffer(0), nullptr);
    EXPECT_EQ(MIX_restorereverb(0, first), 0);  // no longer listed: nothing
    EXPECT_EQ(MIX_restorereverb(0, second), 0);
    EXPECT_EQ(MIX_getwetbuffer(0), nullptr);
    EXPECT_EQ(SndMix::BusStates()[0], 0);
    EXPECT_EQ(MIX_initreverb(32000, 1, bytes.data(), size), nullptr);  // one bus
}

// A remote-speaker effect leaves as any effect does, but keeps the wet signal the other effects still run on.
TEST_F(MixFxTest, ARemoteSpeakerEffectLeavesTheWetSignal) {
    const auto bytes = TwoOutputs().Bytes();
    const int size = static_cast<int>(bytes.size());
    BUSNODE_INSTANCE* const first = MIX_initreverb(32000, 0, bytes.data(), size);
    BUSNODE_INSTANCE* const speaker = MIX_initreverb(32000, 0, bytes.data(), size);
    ASSERT_NE(speaker, nullptr);
    MIX_getwetbuffer(0)[3] = 5.0f;
    EXPECT_EQ(MIX_restorermtspeakerfx(0, speaker), 0);
    EXPECT_EQ(*MIXI_fxlist(0), first);
    EXPECT_EQ(MIX_getwetbuffer(0)[3], 5.0f);
    EXPECT_EQ(MIX_restorermtspeakerfx(0, speaker), 0);  // no longer listed: nothing
    EXPECT_EQ(MIX_restorermtspeakerfx(0, first), 0);
    EXPECT_EQ(MIX_getwetbuffer(0), nullptr);
    EXPECT_EQ(SndMix::BusStates()[0], 0);
}

// An impulse through an echo comes back as its taps: -g at once, then (1 - g^2) g^(k-1) every line length.
TEST_F(MixFxTest, AnImpulseThroughAnEchoGivesItsTaps) {
    PresetBytes p;
    for (auto& c : p.configs) {
        c.modules.clear();
    }
    const int feedback = 127;  // x 254: g = 63/127
    const int ms = 40;
    p.configs[0].modules = {kSource, {kFxEcho, 1, 0, feedback, 0, ms, 0, 0}};
    p.configs[0].links = {{{0, 1, 1, 1}}};
    const auto bytes = p.Bytes();
    ASSERT_NE(MIX_initreverb(32000, 0, bytes.data(), static_cast<int>(bytes.size())), nullptr);
    const int line = SNDI_findmult16(32000, ms);
    const float g = static_cast<float>(feedback / 2) / 127.0f;
    std::vector<float> heard;
    for (int s = 0; s * MIX_SLICE < 4 * line; ++s) {
        Send(0.0f);
        if (s == 0) {
            MIX_getwetbuffer(0)[0] = 10000.0f;
        }
        Slice();
        heard.insert(heard.end(), out[0].begin(), out[0].end());
    }
    EXPECT_EQ(heard[0], std::trunc(-10000.0f * g));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(heard[static_cast<std::size_t>(k * line)], 10000.0f * (1 - g * g) * std::pow(g, k - 1), 1.0f) << k;
        EXPECT_EQ(heard[static_cast<std::size_t>(k * line - 1)], 0.0f) << k;
    }
    EXPECT_EQ(out[1][0], 0);  // configuration 1 on four channels copies channel 0 to the others
    EXPECT_EQ(heard[1], 0.0f);
}

TEST_F(MixFxTest, APresetThatDoesNotHoldTogetherIsRefusedAndTheBusStaysFree) {
    struct Case {
        const char* what;
        PresetBytes preset;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* what, auto change) {
        PresetBytes p = TwoOutputs();
        change(p.configs[1]);
        cases.push_back({what, p});
    };
    add("unknown type", [](auto& c) { c.modules[1][0] = kFxModuleTypes; });
    add("output past the configuration", [](auto& c) { c.modules[1][1] = 3; });
    add("splitter output past the configuration", [](auto& c) { c.modules[1] = {kFxSplitter, 0x31, 0, 0}; });
    add("link from no module", [](auto& c) { c.links[0][0] = 4; });
    add("link to no module", [](auto& c) { c.links[0][1] = 0xFFFFFFFF; });
    add("output 3", [](auto& c) { c.links[0][2] = 3; });
    add("input 0", [](auto& c) { c.links[0][3] = 0; });
    add("loop", [](auto& c) { c.links.push_back({2, 1, 1, 2}), c.links.push_back({1, 3, 1, 2}); });
    add("self", [](auto& c) { c.links.push_back({1, 1, 1, 2}); });
    Host::ReportCapture report;
    for (const Case& c : cases) {
        const auto bytes = c.preset.Bytes();
        report.Clear();
        EXPECT_EQ(MIX_initreverb(32000, 0, bytes.data(), static_cast<int>(bytes.size())), nullptr) << c.what;
        EXPECT_EQ(SndMix::BusStates()[0], 0) << c.what;
        EXPECT_NE(report.Text().find("preset offset 0x"), std::string::npos) << c.what;
    }
    auto counts = TwoOutputs().Bytes();
    counts[8 + 4 + 0] = 0x7F;  // configuration 2's module count far past the preset
    EXPECT_EQ(MIX_initreverb(32000, 0, counts.data(), static_cast<int>(counts.size())), nullptr);

    // Every prefix of a good preset is refused; the whole is taken.
    const auto good = TwoOutputs().Bytes();
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(MIX_initreverb(32000, 0, cut.data(), static_cast<int>(n)), nullptr) << n;
    }
    EXPECT_NE(MIX_initreverb(32000, 0, good.data(), static_cast<int>(good.size())), nullptr);
}

using GlobalFxTest = MixFxTest;

TEST_F(GlobalFxTest, LevelsAreHeldToUnityAndReachTheMixerOnlyForTheMainDevice) {
    const auto bytes = TwoOutputs().Bytes();
    Snd::GlobalFxProcessor* main = nullptr;
    Snd::GlobalFxProcessor* other = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceMainCpu, 0, &main), 0);
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(static_cast<Snd::Device>(1), 0, &other), 0);
    EXPECT_TRUE(main->IsReset());
    EXPECT_EQ(main->Level(Snd::kChannelLeft), 1.0f);
    EXPECT_EQ(main->SetCustom(bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(other->SetCustom(bytes.data(), static_cast<int>(bytes.size())), 0);
    ASSERT_NE(other->Instance(), nullptr);  // installed on the mixer's bus all the same
    struct Case {
        float level, stored;
    };
    for (const Case c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}}) {
        EXPECT_EQ(main->SetOutputLevel(c.level), 0);
        EXPECT_EQ(other->SetOutputLevel(c.level), 0);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(main->Level(static_cast<Snd::Channel>(k)), c.stored) << c.level;
            EXPECT_EQ(other->Level(static_cast<Snd::Channel>(k)), c.stored) << c.level;
            EXPECT_EQ(main->Instance()->newGain[k], c.stored) << c.level;
            EXPECT_EQ(other->Instance()->newGain[k], 1.0f) << c.level;
        }
    }
    EXPECT_EQ(main->Release(), 0);
    EXPECT_EQ(other->Release(), 0);
    EXPECT_EQ(SndMix::BusStates()[0], 0);
}

TEST_F(GlobalFxTest, PresetsAreNotOfferedAndANewEffectReplacesTheOld) {
    Host::ReportCapture report;
    const auto bytes = TwoOutputs().Bytes();
    Snd::GlobalFxProcessor* fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceMainCpu, 0, &fx), 0);
    ASSERT_EQ(fx->SetCustom(bytes.data(), static_cast<int>(bytes.size())), 0);
    BUSNODE_INSTANCE* const first = fx->Instance();
    ASSERT_EQ(fx->SetCustom(bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_NE(fx->Instance(), nullptr);
    EXPECT_EQ(*MIXI_fxlist(0), fx->Instance());
    EXPECT_EQ(fx->Instance()->next, nullptr);  // the first was removed before the second went in
    static_cast<void>(first);
    EXPECT_EQ(fx->SetPreset(Snd::FxPreset{3}), -9);
    EXPECT_TRUE(fx->IsReset());
    EXPECT_EQ(SndMix::BusStates()[0], 0);
    // A preset the mixer cannot build still counts as installed, with no instance.
    EXPECT_EQ(fx->SetCustom(bytes.data(), 10), 0);
    EXPECT_FALSE(fx->IsReset());
    EXPECT_EQ(fx->Instance(), nullptr);
    EXPECT_EQ(fx->Reset(), 0);
    EXPECT_EQ(fx->Release(), 0);
}

TEST_F(GlobalFxTest, ChannelsMapOntoTheOutputPositionsOfTheOutputCount) {
    const std::uint8_t saved = Snd::gTotalOutputChannels;
    struct Case {
        int outputs;
        Snd::Channel channel;
        int position;
    };
    for (const Case c :
         {Case{4, Snd::kChannelSurroundLeft, 2}, Case{2, Snd::kChannelSurroundLeft, 6}, Case{2, Snd::kChannelRight, 0},
          Case{6, Snd::kChannelLowFrequency, 5}, Case{1, Snd::kChannelCentre, 6}, Case{0, Snd::kChannelCentre, 6}}) {
        Snd::gTotalOutputChannels = static_cast<std::uint8_t>(c.outputs);
        EXPECT_EQ(Snd::mapChannelToOutput(c.channel), c.position) << c.outputs << " " << c.channel;
    }
    Snd::gTotalOutputChannels = saved;
}

}  // namespace
