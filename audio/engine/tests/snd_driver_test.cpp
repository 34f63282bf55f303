#include "audio/engine/platform/snd_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/engine/core/snd_system.h"
#include "platform/ax/ax.h"
#include "platform/os/os_thread.h"

namespace {

std::atomic<int> gServerRuns{0};

void CountRun() {
    ++gServerRuns;
}

class SndDriverTest : public testing::Test {
protected:
    void SetUp() override {
        Host::Ax::Reset();
        // The game's start values.
        Snd::System::SetMaxBanks(32);
        Snd::System::SetMaxStreams(16);
        Snd::System::SetVoices(Snd::kDeviceMainCpu, 8);
        Snd::System::SetVoices(Snd::kDeviceDsp, 48);
        Snd::System::SetStealEqualPriorityVoices(false);
        Snd::Memory::SetHeap(Snd::kDeviceMainCpu, heap, sizeof(heap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        ASSERT_TRUE(Snd::System::IsInited());
    }
    void TearDown() override {
        Snd::System::Restore();
        Host::Ax::Reset();
    }
    static void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            Host::Ax::RunFrame();
            Host::SettleThreads();
        }
    }
    alignas(16) static inline std::uint8_t heap[0x37000];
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
        while (!done) {
            Host::Ax::RunFrame();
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

}  // namespace
