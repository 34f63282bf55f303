/*
 * Plays samples through the remote speaker path and checks what comes out. A typical test builds a
 * .wiiwav in memory, registers it by name through the asset handler, plugs in a remote and
 * requests the sample by name hash. UpdateSim then gives the waiting voice a platform voice, audio
 * frames mix it, and the result is read back from the remote's output. A sample has to be
 * registered before it is played, and a voice starts only once its remote's speaker is Ready. The
 * speaker and the audio layer are global, so the fixture resets both before and after a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/memory/global_allocator.h"
#include "input/speaker/wiimote_asset_handler.h"
#include "input/speaker/wiimote_speaker.h"
#include "input/speaker/wiiwav_header.h"
#include "input/tests/input_test_support.h"
#include "platform/ax/ax.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_report.h"
#include "tools/formats/wiiwav_writer.h"

namespace {

constexpr float kPi = 3.14159265f;

// The length is truncated to whole samples: 0.5 s at 32000 gives 16000. Amplitude has to stay
// within the 16-bit range, since the cast does not clamp.
std::vector<std::int16_t> Tone(float hz, float seconds, int rate, float amplitude) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(amplitude * std::sin(2.0f * kPi * hz * static_cast<float>(i) / rate));
    }
    return pcm;
}

// A sample in the game heap, where voices can address it.
class Asset {
public:
    explicit Asset(const std::vector<std::uint8_t>& bytes) : mSize(static_cast<std::uint32_t>(bytes.size())) {
        mData = KRELL::GlobalAllocator::GetSingleton()->Alloc(bytes.size(), "SpeakerTest", 0, 32, 0);
        std::memcpy(mData, bytes.data(), bytes.size());
    }
    ~Asset() { KRELL::GlobalAllocator::GetSingleton()->Free(mData, 0); }
    // The destructor frees the block, so a copy would free it twice. An Asset declared in a test
    // body is released when the body ends, which is before TearDown runs.
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    [[nodiscard]] void* Data() const { return mData; }
    [[nodiscard]] std::uint32_t Size() const { return mSize; }

private:
    void* mData;
    std::uint32_t mSize;
};

class SpeakerTest : public InputTest {
protected:
    // The order matters: the audio layer and the speaker start from a clean state, and
    // InitForConnections comes before a test plugs in a remote, because connecting is what
    // switches the speaker on. TearDown undoes this in reverse.
    void SetUp() override {
        InputTest::SetUp();
        Host::Ax::Reset();
        speaker.ResetForTests();
        WiimoteSpeaker::InitForConnections();
    }
    void TearDown() override {
        speaker.ResetForTests();
        Host::Ax::Reset();
        InputTest::TearDown();
    }
    // Goes through the asset handler as a loaded file would, with the path carried only by the
    // identifier, so that the header check and the reduction to a base name are exercised too.
    static bool Register(const char* path, const Asset& asset) {
        cVoskFileIdentifier id;
        id.mpFileName = path;
        return g_WiimoteAssetHandler.Init(asset.Data(), asset.Size(), &id);
    }
    static bool Unregister(const char* path, const Asset& asset) {
        cVoskFileIdentifier id;
        id.mpFileName = path;
        return g_WiimoteAssetHandler.DeInit(asset.Data(), asset.Size(), &id);
    }
    // The library's 3 ms audio frames, with a simulation step every frame.
    void Run(int ms) {
        // Time moves in whole 3 ms frames, so ms is rounded up: Run(10) does four frames, 12 ms.
        // Callbacks go first so that UpdateSim sees the completed speaker commands, and UpdateSim
        // precedes RunFrame so that a voice it starts can be mixed in the same frame.
        for (int t = 0; t < ms; t += 3) {
            Host::Wpad::RunCallbacks();
            speaker.UpdateSim();
            Host::Ax::RunFrame();
            Host::AdvanceTimeMilliseconds(3);
        }
    }
    // Counts voice slots that still refer to a sample, whether they are playing or waiting. It
    // does not use m_NumActiveVoices, so comparing the two reveals a counter that has drifted.
    [[nodiscard]] int VoicesHolding(int c) const {
        int n = 0;
        for (const VoiceInfo& v : speaker.m_ChannelManager[c].m_Voices) {
            n += v.m_pSampleInfo != nullptr ? 1 : 0;
        }
        return n;
    }

    // This is the global object itself, not a copy, so state left in it would carry over to the
    // next test.
    WiimoteSpeaker& speaker = gWiimoteSpeaker;
    Host::ReportCapture mReport;
};

TEST_F(SpeakerTest, AToneOnRemoteZeroComesOutOfItsSpeakerAtItsFrequency) {
    const Asset tone(Tools::WriteWiiWav(Tone(500.0f, 0.5f, 32000, 16000.0f), {}));
    ASSERT_TRUE(Register("sounds/DiceRattle.wiiwav", tone));
    Plug(0, WPAD_DEV_CORE);
    EXPECT_EQ(speaker.m_ChannelManager[0].m_State, kSpeakerState_Ready);  // switched on, then into play mode
    // The name differs in case from the registered one and lacks its directory, yet has to find
    // the same sample.
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("DICERATTLE.WIIWAV"), 0, 1.0f, 0);
    Run(900);

    const std::vector<std::int16_t> out = Host::Wpad::SpeakerOutput(0);
    std::size_t first = out.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // 2000 is an eighth of the tone's peak of 16000. The first and last samples above it mark
        // where the tone begins and ends, leaving out the silence around it.
        if (std::abs(out[i]) > 2000) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, last);
    const double seconds = static_cast<double>(last - first) / Host::Wpad::kSpeakerRate;
    EXPECT_NEAR(seconds, 0.5, 0.02);
    int crossings = 0;
    double power = 0.0;
    for (std::size_t i = first + 1; i <= last; ++i) {
        // A sine changes sign twice per period, so half the crossings divided by the duration is
        // the frequency: 500 crossings in 0.5 s make 500 Hz.
        crossings += (out[i - 1] < 0) != (out[i] < 0) ? 1 : 0;
        power += static_cast<double>(out[i]) * out[i];
    }
    EXPECT_NEAR(crossings / 2.0 / seconds, 500.0, 15.0);
    // The root mean square of a sine is its peak over the square root of two, here about 11314;
    // the tolerance of 1700 is some 15 percent of that.
    EXPECT_NEAR(std::sqrt(power / static_cast<double>(last - first)), 16000.0 / std::sqrt(2.0), 1700.0);

    // The sample ended: its voice is freed, the speaker is back to Ready and streaming stops.
    EXPECT_EQ(speaker.m_ChannelManager[0].m_State, kSpeakerState_Ready);
    EXPECT_EQ(VoicesHolding(0), 0);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
    // With no voice left, a further 50 ms must not add a single packet.
    const std::uint32_t packets = Host::Wpad::SpeakerPacketCount(0);
    Run(50);
    EXPECT_EQ(Host::Wpad::SpeakerPacketCount(0), packets);
    EXPECT_TRUE(Host::Wpad::SpeakerOutput(1).empty());

    const std::string path =
        std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/speaker_remote0.wav";
    ASSERT_TRUE(Host::Wpad::WriteSpeakerWav(0, path.c_str()));
    std::FILE* wav = std::fopen(path.c_str(), "rb");
    ASSERT_NE(wav, nullptr);
    std::uint8_t header[44] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof(header), wav), sizeof(header));
    std::fclose(wav);
    std::remove(path.c_str());
    EXPECT_EQ(std::memcmp(header, "RIFF", 4), 0);
    // WAV fields are little-endian: the sample rate starts at byte 24, and the size of the data in
    // bytes at 40, two for each 16-bit sample.
    EXPECT_EQ(header[24] | header[25] << 8, Host::Wpad::kSpeakerRate);
    EXPECT_EQ(header[40] | header[41] << 8 | header[42] << 16 | header[43] << 24, static_cast<int>(out.size() * 2));
}

TEST_F(SpeakerTest, ATonePlayedAfterALongQuietIsHeardWhole) {
    // The remote mix runs all along; what it held before the voice started must not be streamed in its place.
    const Asset tone(Tools::WriteWiiWav(Tone(500.0f, 0.3f, 8000, 16000.0f), {.sampleRate = 8000}));
    ASSERT_TRUE(Register("Prompt.wiiwav", tone));
    Plug(0, WPAD_DEV_CORE);
    Run(3000);
    // Output from the quiet stretch is left out by counting only from here.
    const std::size_t before = Host::Wpad::SpeakerOutput(0).size();
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("Prompt.wiiwav"), 0, 1.0f, 0);
    Run(600);

    const std::vector<std::int16_t> out = Host::Wpad::SpeakerOutput(0);
    std::size_t loud = 0;
    for (std::size_t i = before; i < out.size(); ++i) {
        loud += std::abs(out[i]) > 2000 ? 1 : 0;
    }
    // About two thirds of a sine's samples lie above an eighth of its peak.
    EXPECT_GT(static_cast<double>(loud) / Host::Wpad::kSpeakerRate, 0.3 * 0.6);
    // Together the bounds hold the tone in place: at least 0.18 s of the 0.3 s must be loud, and
    // no more than 0.35 s may be streamed, so neither a missing tone nor a long run of old mix
    // data passes.
    EXPECT_LT(out.size() - before, static_cast<std::size_t>(0.35 * Host::Wpad::kSpeakerRate));
}

TEST_F(SpeakerTest, VoicesWaitForTheSpeakerAndAreNeitherRepeatedNorOverfilled) {
    const Asset tone(Tools::WriteWiiWav(Tone(440.0f, 2.0f, 16000, 8000.0f), {.sampleRate = 16000}));
    ASSERT_TRUE(Register("a.wiiwav", tone));
    ASSERT_TRUE(Register("b.wiiwav", tone));
    ASSERT_TRUE(Register("c.wiiwav", tone));
    ASSERT_TRUE(Register("d.wiiwav", tone));
    ASSERT_TRUE(Register("e.wiiwav", tone));
    // Connect is used without running the callbacks, unlike the tests that call Plug and find the
    // speaker Ready, so that the voice has to wait.
    Host::Wpad::Connect(1, WPAD_DEV_CORE);  // switching on: the commands have not completed yet
    ChannelManager& cm = speaker.m_ChannelManager[1];
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("a.wiiwav"), 1, 0.5f, 0);
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("a.wiiwav"), 1, 1.0f, 0);  // already waiting: unchanged
    EXPECT_EQ(cm.m_NumActiveVoices, 1);
    // 16384 is 0.5 of 32768, the volume of the first call; the second call's 1.0 was ignored
    // because the same sample already holds a voice. A waiting voice already counts in
    // m_NumActiveVoices.
    EXPECT_EQ(cm.m_Voices[0].m_TargetVol, 16384);
    Host::Clock::AdvanceMilliseconds(5);
    speaker.UpdateSim();
    EXPECT_EQ(cm.m_Voices[0].m_pVoice, nullptr);  // still waiting for Ready
    // Two rounds take the speaker to Ready: it is switched on first and then put into play mode.
    Host::Wpad::RunCallbacks();
    Host::Wpad::RunCallbacks();
    EXPECT_EQ(cm.m_State, kSpeakerState_Ready);
    speaker.UpdateSim();
    ASSERT_NE(cm.m_Voices[0].m_pVoice, nullptr);
    EXPECT_EQ(cm.m_State, kSpeakerState_Playing);
    EXPECT_EQ(cm.m_Voices[0].m_VolumeEnvelope.currentVolume, 16384);  // no fade in
    EXPECT_EQ(cm.m_Voices[0].m_pVoice->pb.rmtMix.vMain1, 16384);

    // The first sample still holds one of the remote's four voices, so b, c and d fill the rest
    // and e finds none free.
    for (const char* name : {"b.wiiwav", "c.wiiwav", "d.wiiwav", "e.wiiwav"}) {
        speaker.PlaySampleUnique(WiimoteSpeaker::HashName(name), 1, 1.0f, 0);
    }
    EXPECT_EQ(VoicesHolding(1), 4);  // the fifth was dropped
    EXPECT_EQ(cm.m_NumActiveVoices, 4);
    cm.m_bFirst = false;
    Run(10);
    EXPECT_TRUE(cm.m_bFirst || Host::Wpad::SpeakerPacketCount(1) > 0);

    // A disconnected remote's voices keep their samples through StopAllSounds.
    Host::Wpad::Disconnect(1);
    // On a disconnected remote the stop leaves all four slots holding their samples; the same call
    // after the remote is plugged in again releases them and brings the state back to Ready.
    speaker.StopAllSounds();
    Run(10);
    EXPECT_EQ(VoicesHolding(1), 4);
    Plug(1, WPAD_DEV_CORE);
    speaker.StopAllSounds();
    Run(10);
    EXPECT_EQ(VoicesHolding(1), 0);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
    EXPECT_EQ(cm.m_State, kSpeakerState_Ready);
}

TEST_F(SpeakerTest, WithoutAPlatformVoiceTheVoiceWaitsAndIsTriedAgain) {
    const Asset tone(Tools::WriteWiiWav(Tone(440.0f, 0.2f, 32000, 8000.0f), {}));
    ASSERT_TRUE(Register("Beep.wiiwav", tone));
    Plug(0, WPAD_DEV_CORE);
    // With a limit of zero no platform voice can be had. The failure is reported, but the slot
    // keeps its sample and the state stays Ready, so a later UpdateSim tries again and succeeds
    // once the limit is raised.
    Host::Ax::SetVoiceLimit(0);
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("Beep.wiiwav"), 0, 1.0f, 0);
    Run(20);
    EXPECT_NE(mReport.Text().find("WARNING! Voice Acquisition failed!\n"), std::string::npos);
    EXPECT_NE(mReport.Text().find("AquireVoiceADPCM failed.\n"), std::string::npos);
    EXPECT_EQ(VoicesHolding(0), 1);
    EXPECT_EQ(speaker.m_ChannelManager[0].m_State, kSpeakerState_Ready);
    Host::Ax::SetVoiceLimit(Host::Ax::kVoices);
    Run(10);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 1);
    EXPECT_EQ(speaker.m_ChannelManager[0].m_State, kSpeakerState_Playing);
}

TEST_F(SpeakerTest, NamesHashWithoutCaseAndRegisterUnderTheirBaseName) {
    EXPECT_EQ(WiimoteSpeaker::HashName(""), 0x811C9DC5u);
    // A null name is accepted and gives 0, which differs from the hash of an empty name.
    EXPECT_EQ(WiimoteSpeaker::HashName(nullptr), 0u);
    EXPECT_EQ(WiimoteSpeaker::HashName("Coin.WIIWAV"), WiimoteSpeaker::HashName("coin.wiiwav"));

    const Asset tone(Tools::WriteWiiWav(Tone(300.0f, 0.1f, 32000, 8000.0f), {}));
    // Same contents at another address, so that comparing m_pData tells which of the two is
    // registered.
    const Asset other(Tools::WriteWiiWav(Tone(300.0f, 0.1f, 32000, 8000.0f), {}));
    // Both kinds of slash separate directories here; only what follows the last one becomes the
    // name.
    ASSERT_TRUE(Register("disc\\fx/Coins.wiiwav", tone));
    SampleInfo* coins = speaker.FindByHash(WiimoteSpeaker::HashName("Coins.wiiwav"));
    ASSERT_NE(coins, nullptr);
    EXPECT_STREQ(coins->m_Name, "Coins.wiiwav");
    ASSERT_TRUE(Register("Coins.wiiwav", other));  // again: only the data moves
    EXPECT_EQ(coins->m_pData, other.Data());
    // A shorter name contained in a registered one finds that entry and is not registered...
    ASSERT_TRUE(Register("oins.wiiwav", tone));
    EXPECT_EQ(speaker.FindByHash(WiimoteSpeaker::HashName("oins.wiiwav")), nullptr);
    // ...while the other order registers both.
    ASSERT_TRUE(Register("Bell.wiiwav", tone));
    ASSERT_TRUE(Register("Bells.wiiwav", tone));
    EXPECT_NE(speaker.FindByHash(WiimoteSpeaker::HashName("Bells.wiiwav")), nullptr);

    // Unregistering a name that was not registered reports false.
    EXPECT_FALSE(Unregister("Never.wiiwav", tone));
    EXPECT_TRUE(Unregister("Coins.wiiwav", other));
    EXPECT_EQ(speaker.FindByHash(WiimoteSpeaker::HashName("Coins.wiiwav")), nullptr);
    ASSERT_TRUE(Register("Horn.wiiwav", tone));  // the freed entry is reused
    // The pointer taken earlier still refers to the same table entry, which now describes another
    // sample. A SampleInfo pointer therefore must not be kept past unregistering.
    EXPECT_STREQ(coins->m_Name, "Horn.wiiwav");
}

TEST_F(SpeakerTest, SamplesWhoseHeadersLeaveTheirDataAreRefused) {
    const std::vector<std::uint8_t> good = Tools::WriteWiiWav(Tone(300.0f, 0.05f, 32000, 8000.0f), {});
    EXPECT_TRUE(CheckWiiWav(good.data(), static_cast<std::uint32_t>(good.size()), nullptr));
    // Every prefix that cuts the data short of the end address is refused; the last frame's unused
    // nibbles may go.
    const std::size_t needed = 96 + (std::size_t{good[0x16]} << 8 | good[0x17]) / 2 + 1;
    // Addresses count nibbles, two to a byte, so an end address of 15 needs 15 / 2 + 1 = 8 bytes
    // after the 96-byte header. Shorter prefixes, down to an empty one, must be refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(CheckWiiWav(good.data(), static_cast<std::uint32_t>(n), nullptr), n >= needed) << n;
    }
    // Hand-assembled: one frame, a 32 kHz one-shot of samples 2 to 15.
    std::vector<std::uint8_t> bytes(96 + 8, 0);
    // The fields are big-endian: 14 samples, 16 nibbles, then rate 0x7D00 = 32000. The loop start
    // at 0x10 and the start at 0x18 are both 2, because nibbles 0 and 1 of a frame hold its
    // predictor and scale; the end at 0x14 is 15.
    const std::uint8_t head[] = {0, 0, 0, 14, 0, 0, 0, 16, 0, 0,  0x7D, 0x00, 0, 0,
                                 0, 0, 0, 0,  0, 2, 0, 0,  0, 15, 0,    0,    0, 2};
    std::memcpy(bytes.data(), head, sizeof(head));
    EXPECT_TRUE(CheckWiiWav(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
    // Each case spoils one field of the valid header. Nibble 16 lies in byte 8, one past the eight
    // bytes of data; a start of 16 is beyond the end at 15; and clearing the rate gives 0.
    const struct {
        std::size_t at;
        std::uint8_t value;
        const char* why;
    } faults[] = {
        {0x17, 16, "end address past the data"},
        {0x1B, 15 + 1, "start address past the end"},
        {0x0A, 0, "sample rate out of range"},
    };
    for (const auto& fault : faults) {
        std::vector<std::uint8_t> bad = bytes;
        bad[fault.at] = fault.value;
        if (fault.at == 0x0A) {
            bad[0x0B] = 0;
        }
        const char* why = nullptr;
        EXPECT_FALSE(CheckWiiWav(bad.data(), static_cast<std::uint32_t>(bad.size()), &why));
        EXPECT_STREQ(why, fault.why);
    }
    std::vector<std::uint8_t> loop = bytes;
    // This sets the loop flag, so that the loop start of 17 counts against the end at 15.
    loop[0x0D] = 1;
    loop[0x13] = 17;  // loop start past the end
    EXPECT_FALSE(CheckWiiWav(loop.data(), static_cast<std::uint32_t>(loop.size()), nullptr));

    const Asset bad([&] {
        std::vector<std::uint8_t> b = good;
        // This is the top byte of the big-endian end address. Registering the sample shows that
        // the asset handler applies the header check as well and leaves no entry behind.
        b[0x14] = 0x7F;  // end address far past the data
        return b;
    }());
    EXPECT_FALSE(Register("Broken.wiiwav", bad));
    EXPECT_EQ(speaker.FindByHash(WiimoteSpeaker::HashName("Broken.wiiwav")), nullptr);
}

TEST_F(SpeakerTest, ADecodedStreamReachesTheRemoteOutputExactly) {
    // Hand-assembled: predictor 0 (no history), scale 2^11, every nibble 1: every sample is 2048.
    std::vector<std::uint8_t> bytes(96 + 8 * 64, 0x11);
    std::memset(bytes.data(), 0, 96);
    // 64 frames of 14 samples make 0x0380 = 896 samples, and at 16 nibbles a frame 0x0400 = 1024
    // nibbles, so the last address is 0x03FF.
    const std::uint8_t head[] = {0, 0, 0x03, 0x80, 0, 0, 0x04, 0x00, 0,    0,    0x7D, 0x00, 0, 0,
                                 0, 0, 0,    0,    0, 2, 0,    0,    0x03, 0xFF, 0,    0,    0, 2};
    std::memcpy(bytes.data(), head, sizeof(head));
    bytes[0x3F] = 0x0B;
    for (int f = 0; f < 64; ++f) {
        // The first byte of a frame holds the predictor in its high nibble and the scale exponent
        // in its low one. 0x0B is predictor 0 and exponent 11, so a nibble of 1 decodes to 1 x
        // 2048.
        bytes[96 + f * 8] = 0x0B;
    }
    const Asset flat(bytes);
    ASSERT_TRUE(Register("Flat.wiiwav", flat));
    Plug(2, WPAD_DEV_CORE);
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("Flat.wiiwav"), 2, 1.0f, 0);
    Host::Clock::AdvanceMilliseconds(5);
    speaker.UpdateSim();
    for (int i = 0; i < 10; ++i) {
        Host::Ax::RunFrame();
    }
    std::int16_t out[40] = {};
    // Only the number of samples is checked here; their values may still belong to the start of
    // the voice.
    ASSERT_EQ(AXRmtGetSamples(2, out, 40), 40);
    // The first frames start and run the voice; later samples carry the decoded value untouched.
    std::int16_t later[40] = {};
    // Moves the read position past the start, so that the second read can be compared sample by
    // sample. Full volume must leave 2048 as it is.
    AXRmtAdvancePtr(100);
    ASSERT_EQ(AXRmtGetSamples(2, later, 40), 40);
    for (const std::int16_t s : later) {
        EXPECT_EQ(s, 2048);
    }
}

TEST_F(SpeakerTest, UnloadingASampleStopsItsVoicesFirst) {
    const Asset tone(Tools::WriteWiiWav(Tone(440.0f, 1.0f, 32000, 8000.0f), {}));
    ASSERT_TRUE(Register("Long.wiiwav", tone));
    Plug(0, WPAD_DEV_CORE);
    Plug(3, WPAD_DEV_CORE);
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("Long.wiiwav"), 0, 1.0f, 0);
    Run(50);
    // The long delay keeps this voice without a platform voice, which is why only one is active.
    // Unloading thus has to clear both a playing and a pending user of the sample.
    speaker.PlaySampleUnique(WiimoteSpeaker::HashName("Long.wiiwav"), 3, 1.0f, 10000);  // still pending
    ASSERT_EQ(Host::Ax::ActiveVoiceCount(), 1);
    EXPECT_TRUE(Unregister("Long.wiiwav", tone));
    // No frame runs between Unregister and these checks: the voices must be gone when it returns,
    // because the caller may free the sample's memory right after.
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
    EXPECT_EQ(VoicesHolding(0), 0);
    EXPECT_EQ(VoicesHolding(3), 0);
    EXPECT_EQ(speaker.m_ChannelManager[0].m_NumActiveVoices, 0);
    EXPECT_EQ(speaker.m_ChannelManager[3].m_NumActiveVoices, 0);
    EXPECT_EQ(speaker.m_ChannelManager[0].m_State, kSpeakerState_Ready);
    Run(20);  // nothing left to touch the memory
}

TEST_F(SpeakerTest, TheAudioSideFreesVoicesWhileTheMainThreadStopsThem) {
    const Asset tone(Tools::WriteWiiWav(Tone(440.0f, 0.2f, 32000, 8000.0f), {}));
    ASSERT_TRUE(Register("Chime.wiiwav", tone));
    ASSERT_TRUE(Register("Gong.wiiwav", tone));
    Plug(0, WPAD_DEV_CORE);
    std::atomic<bool> done{false};
    // Plays the part of the audio side: it mixes frames and, on every third, takes the platform
    // voices away while the main thread starts and stops sounds. The captures are references to
    // locals, so the thread has to be joined before the test ends.
    std::thread audio([&] {
        int frame = 0;
        while (!done) {
            Host::Ax::RunFrame();
            if (++frame % 3 == 0) {
                // The null check and the take belong in one section with interrupts off; otherwise
                // the main thread could release the voice between them. The previous level is
                // restored rather than simply enabling interrupts.
                const bool level = OSDisableInterrupts();
                for (VoiceInfo& v : speaker.m_ChannelManager[0].m_Voices) {
                    if (v.m_pVoice != nullptr) {
                        Host::Ax::TakeVoice(v.m_pVoice);
                    }
                }
                OSRestoreInterrupts(level);
            }
        }
    });
    for (int i = 0; i < 400; ++i) {
        // Two names alternate because a sample that already holds a voice is not started again;
        // this keeps new requests coming between the stops on every fifth round.
        speaker.PlaySampleUnique(WiimoteSpeaker::HashName(i % 2 != 0 ? "Chime.wiiwav" : "Gong.wiiwav"), 0, 1.0f, 0);
        Host::Clock::AdvanceMilliseconds(1);
        speaker.UpdateSim();
        if (i % 5 == 0) {
            speaker.StopAllSounds();
        }
    }
    done = true;
    // After the join only this thread touches the voices, so the final stop and the checks below
    // run without competition.
    audio.join();
    speaker.StopAllSounds();
    // A few more frames let the audio side finish with voices that were just stopped.
    for (int i = 0; i < 3; ++i) {
        Host::Ax::RunFrame();
    }
    const ChannelManager& cm = speaker.m_ChannelManager[0];
    // A voice freed by both sides would be counted down twice, so the counter is compared with the
    // slots themselves before both are required to be zero.
    EXPECT_EQ(cm.m_NumActiveVoices, VoicesHolding(0));
    EXPECT_EQ(VoicesHolding(0), 0);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
}

}  // namespace
