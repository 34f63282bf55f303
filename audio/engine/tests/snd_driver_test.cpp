#include "audio/engine/platform/snd_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/engine/tests/pcm16.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_thread.h"

namespace {

std::atomic<int> gServerRuns{0};

void CountRun() {
    ++gServerRuns;
}

class SndDriverTest : public testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override { engine_start::Stop(); }
    static void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            Host::Ax::RunFrame();
            Host::SettleThreads();
        }
    }
};

TEST_F(SndDriverTest, TheEngineStartsWithTheGamesValuesInFourChannels) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    EXPECT_EQ(opts.set.banks, 32);
    EXPECT_EQ(opts.set.streams, 16);
    EXPECT_EQ(opts.set.voices[Snd::kDeviceMainCpu], 8);
    EXPECT_EQ(opts.set.voices[Snd::kDeviceDsp], 48);
    EXPECT_EQ(opts.set.stealEqualPriority, 0);
    EXPECT_EQ(opts.set.outputChannels, 4);
    EXPECT_EQ(Snd::gTotalOutputChannels, 4);
    EXPECT_EQ(AXGetMode(), AX_MODE_DPL2);
    EXPECT_TRUE(SndDriver::IsThreadRunning());
    int first = 0;
    int end = 0;
    SNDPLATFORM_getvoicerange(0x200, &first, &end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 48);
    SNDPLATFORM_getvoicerange(0x004, &first, &end);
    EXPECT_EQ(first, 48);
    EXPECT_EQ(end, 56);
    // Once started, options set are put back.
    opts.set.banks = 3;
    opts.set.voices[Snd::kDeviceDsp] = 10;
    SNDSYS_setopts(&opts);
    SNDSYS_getopts(&opts);
    EXPECT_EQ(opts.set.banks, 32);
    EXPECT_EQ(opts.set.voices[Snd::kDeviceDsp], 48);
    EXPECT_EQ(Snd::System::SetVoices(Snd::kDeviceDsp, 12), 0);
    SNDSYS_getopts(&opts);
    EXPECT_EQ(opts.set.voices[Snd::kDeviceDsp], 48);
    EXPECT_EQ(SNDPROFILE_outputlatency(), -15);
}

// The thread runs the 100 Hz server every third frame, at 111 calls a second.
TEST_F(SndDriverTest, TheSoundThreadFollowsTheAudioFrames) {
    gServerRuns = 0;
    SNDSYS_add100hzclient(&CountRun);
    const std::uint64_t counted = SndDriver::FramesCounted();
    RunFrames(333);
    EXPECT_EQ(SndDriver::FramesCounted() - counted, 333u);
    EXPECT_EQ(gServerRuns.load(), 101);  // one at the first service, then 100 per 111
    SNDSYS_remove100hzclient(&CountRun);
    RunFrames(3);
    EXPECT_EQ(gServerRuns.load(), 101);
}

// The tables hold 6 server clients, 6 service clients and 4 user-data clients: more are refused.
TEST_F(SndDriverTest, ClientsBeyondTheirTablesAreRefused) {
    static int runs[8] = {};
    static int served[8] = {};
    static int told[8] = {};
    std::fill(std::begin(runs), std::end(runs), 0);
    std::fill(std::begin(served), std::end(served), 0);
    std::fill(std::begin(told), std::end(told), 0);
    const SNDCLIENT hundred[] = {[] { ++runs[0]; }, [] { ++runs[1]; }, [] { ++runs[2]; }, [] { ++runs[3]; },
                                 [] { ++runs[4]; }, [] { ++runs[5]; }, [] { ++runs[6]; }};
    const SNDCLIENT service[] = {[] { ++served[0]; }, [] { ++served[1]; }, [] { ++served[2]; }, [] { ++served[3]; },
                                 [] { ++served[4]; }, [] { ++served[5]; }, [] { ++served[6]; }};
    const SNDUSERDATACLIENT user[] = {[](SNDUSERDATACBINFO*) { ++told[0]; }, [](SNDUSERDATACBINFO*) { ++told[1]; },
                                      [](SNDUSERDATACBINFO*) { ++told[2]; }, [](SNDUSERDATACBINFO*) { ++told[3]; },
                                      [](SNDUSERDATACBINFO*) { ++told[4]; }};
    for (const SNDCLIENT c : hundred) {
        SNDSYS_add100hzclient(c);
    }
    for (const SNDCLIENT c : service) {
        iSNDserveraddclient(c);
    }
    for (const SNDUSERDATACLIENT c : user) {
        SNDSYS_adduserdataclient(c);
    }
    SNDSYS_entercritical();
    SNDSYSI_100hzserver();
    SNDSYS_leavecritical();
    SNDSYS_service();
    SNDUSERDATACBINFO info{};
    SNDSYSI_userdata(&info);
    EXPECT_EQ(runs[5], 1);
    EXPECT_EQ(runs[6], 0);
    EXPECT_EQ(served[5], 1);
    EXPECT_EQ(served[6], 0);
    EXPECT_EQ(told[3], 1);
    EXPECT_EQ(told[4], 0);
    for (const SNDCLIENT c : hundred) {
        SNDSYS_remove100hzclient(c);
    }
    for (const SNDCLIENT c : service) {
        iSNDserverremoveclient(c);
    }
    for (const SNDUSERDATACLIENT c : user) {
        SNDSYS_removeuserdataclient(c);
    }
}

// At host sizes the game's 0x37000 bytes take the voice table, the sends and the speaker tables with room
// to spare for banks and streams.
TEST_F(SndDriverTest, TheGamesHeapHoldsTheStartUpTablesWithRoom) {
    EXPECT_LE(SNDMEM_gethighwater(), 10);
    EXPECT_NE(SNDMEMI_allocz(0x37000 * 8 / 10), nullptr);
}

// Shut-down leaves the section however deep the caller held it, stops the thread and waits for it.
TEST_F(SndDriverTest, ShutDownUnwindsTheLockAndStopsTheThread) {
    SNDSYS_entercritical();
    SNDSYS_entercritical();
    Host::Ax::RunFrame();  // the thread now waits for the section
    EXPECT_GE(Snd::System::Restore(), 0);
    EXPECT_FALSE(SndDriver::IsThreadRunning());
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(SNDSYSI_criticaldepth(), 0);
    EXPECT_EQ(SNDSYS_restore(), -14);
    AXAuxCallback callback = nullptr;
    AXGetAuxACallback(&callback, nullptr);
    EXPECT_EQ(callback, nullptr);
    SetUp();  // started again for the fixture's end
}

// Main-thread calls against the sound thread, as the audio library's frames come on their own thread.
TEST_F(SndDriverTest, MainThreadCallsAndTheSoundThreadTakeTurns) {
    std::atomic<bool> done{false};
    std::thread frames([&done] {
        // Frames come on a timer, not back to back: a loop that takes the interrupt lock again at once
        // could keep the sound thread from it for as long as the loop runs.
        while (!done) {
            Host::Ax::RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        SNDSYS_add100hzclient(&CountRun);
        SNDSYS_entercritical();
        SNDPROFVOICES voices;
        static_cast<void>(SNDPROFILE_voices(&voices));
        SNDSYS_leavecritical();
        SNDSYS_remove100hzclient(&CountRun);
    }
    done = true;
    frames.join();
    Host::SettleThreads();
    EXPECT_GT(SndDriver::Passes(), 0u);
}

namespace dsp_play {

constexpr Host::ConsoleAddress kSampleAt = Host::kMem2Base + Host::kMem2Size - 0x80000;

// A one-channel DSP ADPCM timbre of `frames` samples in console memory: zero predictor, scale 2^11.
struct Timbre {
    SNDIPATCHHEADER header{};
    std::uint8_t block[SND_ADPCM_BLOCK_BYTES] = {};
    explicit Timbre(int frames, int rate) {
        auto* data = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kSampleAt));
        const int adpcmFrames = (frames + 13) / 14;
        for (int f = 0; f < adpcmFrames; ++f) {
            data[f * 8] = 0x0B;
            for (int b = 1; b < 8; ++b) {
                data[f * 8 + b] = 0x11;
            }
        }
        block[32] = 0x0B;
        header.codec = SNDCODEC_DSPADPCM;
        header.channels = 1;
        header.sampleRate = rate;
        header.frames = frames;
        header.loopStart = -1;
        header.loopEnd = -1;
        header.adpcm[0] = block;
        header.renderMode = SNDRENDER_DSP;
    }
};

int StartDspVoice(int priority, Timbre& timbre) {
    int handle = -1;
    const int voice = SNDVOICEI_alloc(1, priority, &handle, 0, 48);
    if (voice < 0) {
        return voice;
    }
    CHANPUB& v = SNDVOICEI_voice(voice);
    v.renderFlags = SNDRENDER_DSP;
    engine_start::AtFullLevel(v);
    SNDSYS_entercritical();
    const int played =
        SNDPLATFORM_playtimbre(&timbre.header, Host::AddressSpace::ToHost(kSampleAt), voice, 0x1000, 0, 0);
    SNDSYS_leavecritical();
    return played < 0 ? played : handle;
}

}  // namespace dsp_play

// 56.25 source samples a frame: after one frame the voice is 64 nibbles (four ADPCM frames) in.
TEST_F(SndDriverTest, ADspVoicePlaysAtItsHardwarePriorityAndReportsItsFrame) {
    dsp_play::Timbre timbre(14 * 40, 18750);
    const int handle = dsp_play::StartDspVoice(120, timbre);
    ASSERT_GE(handle, 0);
    _AXVPB* ax = SNDDRV_axvoice(handle & 0xFF);
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(ax->priority, 31u);
    EXPECT_EQ(ax->pb.remote, 0);
    RunFrames(1);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDPLATFORM_getcurframe(handle & 0xFF), 56);
    SNDSYS_leavecritical();
    EXPECT_EQ(SNDstop(handle), handle & 0xFF);
    EXPECT_EQ(SNDover(handle), 1);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
}

TEST_F(SndDriverTest, ADspVoiceThatEndsIsFreedWithinThreeFrames) {
    dsp_play::Timbre timbre(140, 32000);
    const int handle = dsp_play::StartDspVoice(40, timbre);
    ASSERT_GE(handle, 0);
    _AXVPB* ax = SNDDRV_axvoice(handle & 0xFF);
    int frames = 0;
    while (ax->pb.state == AX_PB_STATE_RUN && frames < 10) {
        RunFrames(1);
        ++frames;
    }
    ASSERT_EQ(ax->pb.state, AX_PB_STATE_STOP);
    int after = 0;
    while (SNDover(handle) == 0 && after < 10) {
        RunFrames(1);
        ++after;
    }
    EXPECT_LE(after, 3);
    EXPECT_EQ(SNDover(handle), 1);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
}

// A sound the library takes away for a higher priority releases its whole key, and its handle goes stale.
TEST_F(SndDriverTest, AVoiceTheLibraryDropsEndsItsSound) {
    Host::Ax::SetVoiceLimit(1);
    dsp_play::Timbre timbre(14 * 400, 32000);
    const int low = dsp_play::StartDspVoice(10, timbre);
    ASSERT_GE(low, 0);
    _AXVPB* taken = AXAcquireVoice(31, nullptr, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(SNDover(low), 1);
    EXPECT_EQ(dsp_play::StartDspVoice(10, timbre), -9);  // no hardware voice left for it
    Host::Ax::SetVoiceLimit(Host::Ax::kVoices);
}

// Frames that come in a burst before the sound thread can run (a late alarm, a step of the simulated
// clock) each get a slice of their own, in order: a rising ramp on a main-processor voice comes out
// whole, with no slice repeated and none lost.
TEST_F(SndDriverTest, FramesInABurstEachGetTheirOwnSliceOfTheMix) {
    std::vector<std::int16_t> heard;
    engine_start::HearFrontLeft(&heard);
    constexpr int kFrames = 960;
    std::vector<int> ramp;
    for (int i = 0; i < kFrames; ++i) {
        ramp.push_back(100 + 10 * i);
    }
    const auto data = pcm16::BigEndian(ramp);
    const int handle = engine_start::PlayPcmOnMainCpu(data, kFrames);
    ASSERT_GE(handle, 0);
    RunFrames(3);
    SNDSYS_entercritical();  // the thread waits while five frames pass
    for (int f = 0; f < 5; ++f) {
        Host::Ax::RunFrame();
    }
    SNDSYS_leavecritical();
    Host::SettleThreads();
    RunFrames(12);
    Host::Ax::SetFrameSink(nullptr, nullptr);
    std::vector<std::int16_t> sound;
    std::copy_if(heard.begin(), heard.end(), std::back_inserter(sound), [](const std::int16_t s) { return s != 0; });
    ASSERT_GE(sound.size(), static_cast<std::size_t>(kFrames - 1));   // the gain ramp may start at 0
    EXPECT_LE(sound.size(), static_cast<std::size_t>(kFrames + 17));  // and the end may fade
    EXPECT_TRUE(std::is_sorted(sound.begin(), sound.begin() + kFrames - 32));
}

// A main-processor voice placed to the right is heard from the front right speaker, to the left from the front
// left, behind from the rear pair: the mixer's outputs (right, rear right, rear left, left, as its pan gains
// run) reach the speakers the hardware's buffers stand for.
TEST_F(SndDriverTest, AMainProcessorVoiceIsHeardFromTheSpeakersItsAzimuthPointsTo) {
    struct Heard {
        std::array<double, 4> energy{};  // front left, front right, rear left, rear right
    };
    Heard heard;
    Host::Ax::SetFrameSink(
        [](const std::int16_t* samples, void* context) {
            auto* h = static_cast<Heard*>(context);
            for (int i = 0; i < AX_SAMPLES_PER_FRAME; ++i) {
                for (int c = 0; c < 4; ++c) {
                    h->energy[static_cast<std::size_t>(c)] +=
                        static_cast<double>(samples[4 * i + c]) * samples[4 * i + c];
                }
            }
        },
        &heard);
    constexpr int kFrames = 9600;
    const auto data = pcm16::BigEndian(std::vector<int>(kFrames, 8000));
    const struct {
        unsigned azimuth;
        int loudest;
        int quiet;
    } cases[] = {{0x4000, 1, 0}, {0xC000, 0, 1}, {0x8000, 2, 0}, {0x8000, 3, 1}, {0x0000, 0, 2}, {0x0000, 1, 3}};
    for (const auto& c : cases) {
        heard = Heard{};
        const int handle = engine_start::PlayPcmOnMainCpu(data, kFrames);
        ASSERT_GE(handle, 0);
        SNDSYS_entercritical();
        SND3dpos(handle, c.azimuth, 0);
        SNDSYS_leavecritical();
        RunFrames(30);
        SNDSYS_entercritical();
        SNDstop(handle);
        SNDSYS_leavecritical();
        RunFrames(3);
        EXPECT_GT(heard.energy[static_cast<std::size_t>(c.loudest)], 0.0) << std::hex << c.azimuth;
        EXPECT_GT(heard.energy[static_cast<std::size_t>(c.loudest)],
                  10.0 * heard.energy[static_cast<std::size_t>(c.quiet)])
            << "azimuth " << std::hex << c.azimuth << ": speaker " << c.loudest << " over " << c.quiet;
    }
    Host::Ax::SetFrameSink(nullptr, nullptr);
}

namespace caller_filter {

struct Init {
    std::int32_t user;
    std::int32_t argument;
};
std::vector<Init> gInits;

void Record(SFILTERNODE*, std::int32_t user, std::int32_t argument) {
    gInits.push_back({user, argument});
}

// Pulls its input and turns it upside down.
int Negate(SFILTERNODE* node, int count, float* work, float* out, int) {
    const int got = node->input1 == nullptr ? count : node->input1->process(node->input1, count, out, work, 0);
    if (got <= 0) {
        return got;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = -work[i];
    }
    return count;
}

}  // namespace caller_filter

// A caller's filter reaches the mixer through the handle: its init learns the channel, and it sits
// nearest the output by its order key, so what is heard comes out negated.
TEST_F(SndDriverTest, ACallersFilterJoinsAMainProcessorVoicesChain) {
    caller_filter::gInits.clear();
    std::vector<std::int16_t> heard;
    engine_start::HearFrontLeft(&heard);
    constexpr int kFrames = 960;
    const auto data = pcm16::BigEndian(std::vector<int>(kFrames, 4000));
    const int handle = engine_start::PlayPcmOnMainCpu(data, kFrames);
    ASSERT_GE(handle, 0);
    const SNDFILTERDEF def{
        77,     static_cast<std::int32_t>(sizeof(SFILTERNODE)), 10, &caller_filter::Record, &caller_filter::Negate,
        nullptr};
    SNDSYS_entercritical();
    EXPECT_EQ(SNDCTRL_filteradd(handle, &def), handle & 0xFF);
    EXPECT_EQ(SNDCTRL_filteradd(handle + 256, &def), SNDERR_BADHANDLE);
    SNDSYS_leavecritical();
    ASSERT_EQ(caller_filter::gInits.size(), 1u);
    EXPECT_EQ(caller_filter::gInits[0].user, 77);
    EXPECT_EQ(caller_filter::gInits[0].argument, 0);
    RunFrames(6);
    Host::Ax::SetFrameSink(nullptr, nullptr);
    const auto loud = std::count_if(heard.begin(), heard.end(), [](const std::int16_t s) { return s < -1000; });
    EXPECT_GT(loud, 300);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::int16_t s) { return s > 0; }), 0);
    SNDstop(handle);
}

// The hardware voices have no chain to take a filter.
TEST_F(SndDriverTest, ADspVoiceRefusesACallersFilter) {
    dsp_play::Timbre timbre(14 * 40, 32000);
    const int handle = dsp_play::StartDspVoice(40, timbre);
    ASSERT_GE(handle, 0);
    const SNDFILTERDEF def{0,      static_cast<std::int32_t>(sizeof(SFILTERNODE)), 10, nullptr, &caller_filter::Negate,
                           nullptr};
    SNDSYS_entercritical();
    EXPECT_EQ(SNDPLATFORM_filteradd(handle & 0xFF, &def), SNDERR_NOTAVAIL);
    SNDSYS_leavecritical();
    SNDstop(handle);
}

}  // namespace
