#include "audio/runtime/brisel/packet_stream_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/snd_callback.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/trace_capture.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/timer.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "tools/sound/sound_bath_table.h"

namespace packet_stream_player_test {

namespace rt = audio::BriselRT;
using Info = rt::TbSoundSampleInfo;

Tools::SoundPatch Tone(int rate, int frames) {
    Tools::SoundTimbre timbre;
    timbre.sampleRate = rate;
    timbre.channels = {std::vector<std::int16_t>(static_cast<std::size_t>(frames), 1000)};
    return Tools::SoundPatch{{timbre}};
}

std::vector<std::uint8_t> Bank() {
    std::string error;
    // Samples 2 and 3: 2000 ms and 500 ms at 8000 Hz.
    std::vector<std::uint8_t> bytes =
        Tools::WriteSoundBank({Tools::BathPatch({1, 2}), Tone(8000, 16000), Tone(8000, 4000)}, error);
    EXPECT_EQ(error, "");
    return bytes;
}

// A stitched instance: the samples it hands out next, and what it was told.
class Instance final : public rt::ISndCallback {
public:
    void StartedCallback(int result) override { mStarted.push_back(result); }
    void SoundCallback(rt::Bank::CBank*& bank, int& number) override {
        ++mAsked;
        bank = mBank;
        number = mNumber;
    }
    void OnSoundFinishedPlaying() override { ++mFinished; }
    rt::Bank::CBank* mBank = nullptr;
    int mNumber = -1;
    int mAsked = 0;
    int mFinished = 0;
    std::vector<int> mStarted;
};

// The back end over the engine with one memory bank registered.
class BankBackEnd : public ::testing::Test {
protected:
    BankBackEnd(const char* name, const std::vector<std::uint8_t>& bytes) : mName(name), mImage(name, bytes) {}
    void SetUp() override {
        engine_start::Start();
        rt::gHeap.InitOwned(0x100000);
        mBank.Init(reinterpret_cast<char*>(mImage.Data()), static_cast<unsigned>(mImage.Bytes().size()), mName, 1);
        ASSERT_TRUE(mBank.RegisterData(mName, reinterpret_cast<char*>(mImage.Data())));
    }
    void TearDown() override {
        mBackEnd.reset();
        mBank.DeInit();
        rt::gHeap.Close();
        engine_start::Stop();
    }

    // A back-to-back request for sample 2 whose instance hands out the next samples.
    Info Stitched(Instance& instance, int pitch = 0) {
        Info info;
        info.mpBank = &mBank;
        info.mNumber = 2;
        info.mFlags = Info::kFlag2D;
        info.mMask = Info::kMaskBackToBack | Info::kMaskPitch;
        info.mPitch = pitch;
        info.mCallback = &instance;
        instance.mBank = &mBank;
        return info;
    }

    const char* mName;
    audio_runtime_test::TraceCapture mCapture;
    audio_runtime_test::ConsoleImage mImage;
    rt::Bank::CBankData mBank;
    std::unique_ptr<rt::TbOrvik> mBackEnd = std::make_unique<rt::TbOrvik>();
};

// Timed streams run on the runtime's clock: the system timer over the simulated time base.
class PacketStreams : public BankBackEnd {
protected:
    PacketStreams() : BankBackEnd("steps.sdt", Bank()) {}
    void SetUp() override {
        THREAD_init();
        ASSERT_EQ(TIMER_init(0), 100);
        Host::SettleThreads();
        BankBackEnd::SetUp();
    }

    // Steps the clock and the back end in 100 ms strides.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 100) {
            Host::AdvanceTimeMilliseconds(100);
            Host::SettleThreads();
            mBackEnd->Process();
        }
    }

    Host::ScopedSimulatedClock mClock;
};

TEST_F(PacketStreams, ATimedStreamAtDoublePitchAsksForItsNextSampleHalfWayThrough) {
    Instance instance;
    instance.mNumber = 3;
    Info info = Stitched(instance, 95);  // 95 ninety-sixths up: twice the rate
    const int handle = mBackEnd->PlaySample(info);
    ASSERT_EQ(handle, 0x20000001);
    const rt::PacketStream* stream = mBackEnd->GetPacketStreamPlayer().Find(handle);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsNonPacket());
    EXPECT_FLOAT_EQ(stream->mCurrPitchFactor, 2.0f);
    EXPECT_EQ(stream->GetNextSubmitPosition(), 2000 * 100);
    ASSERT_EQ(instance.mStarted.size(), 1u);
    EXPECT_GE(instance.mStarted[0], 0);
    EXPECT_NE(mBackEnd->GetPacketStreamPlayer().GetControlHandle(handle), 0);
    Run(900);
    EXPECT_EQ(instance.mAsked, 0);
    Run(100);
    EXPECT_EQ(instance.mAsked, 1);
    EXPECT_EQ(stream->GetPatchNumber(), 3);
    EXPECT_EQ(instance.mStarted.size(), 2u);
    EXPECT_EQ(instance.mFinished, 1);  // told that the next sample starts
    EXPECT_TRUE(mBackEnd->StopChannel(handle));
    EXPECT_EQ(mBackEnd->GetPacketStreamPlayer().Find(handle), nullptr);
    EXPECT_FALSE(mBackEnd->StopChannel(handle));
}

TEST_F(PacketStreams, AStreamWithNoNextSampleEndsOneSecondAfterAsking) {
    Instance instance;
    Info info = Stitched(instance);
    const int handle = mBackEnd->PlaySample(info);
    ASSERT_GT(handle, 0);
    Run(2000);
    EXPECT_EQ(instance.mAsked, 1);  // answered -1
    Run(1000);
    EXPECT_NE(mBackEnd->GetPacketStreamPlayer().Find(handle), nullptr);
    EXPECT_EQ(instance.mFinished, 0);
    Run(100);
    EXPECT_EQ(mBackEnd->GetPacketStreamPlayer().Find(handle), nullptr);
    EXPECT_EQ(instance.mFinished, 1);
}

TEST_F(PacketStreams, TenStreamsPlayAtOnceAndHandlesCountOn) {
    std::vector<Instance> instances(11);
    std::vector<int> handles;
    for (int i = 0; i < 10; ++i) {
        Info info = Stitched(instances[static_cast<std::size_t>(i)]);
        handles.push_back(mBackEnd->PlaySample(info));
        EXPECT_EQ(handles.back(), 0x20000001 + i);
    }
    Info eleventh = Stitched(instances[10]);
    EXPECT_EQ(mBackEnd->PlaySample(eleventh), -1);
    EXPECT_FALSE(mBackEnd->GetPacketStreamPlayer().Stop(0x20000FFF));
    EXPECT_TRUE(mBackEnd->StopChannel(handles[4]));
    Info again = Stitched(instances[10]);
    EXPECT_EQ(mBackEnd->PlaySample(again), 0x2000000B);

    // Without an allocator, or for a sample the bank cannot describe, nothing starts.
    rt::PacketStreamPlayer bare;
    Info info = Stitched(instances[0]);
    EXPECT_EQ(bare.Play(info, nullptr), -1);
    info.mNumber = 9;
    EXPECT_EQ(mBackEnd->PlaySample(info), -1);
    mBackEnd->Close();
}

// One-channel XA samples play as packets: the next is fetched half-way through the one playing and
// follows it without a gap.
class XaPacketStreams : public BankBackEnd {
protected:
    static Tools::SoundPatch XaSine(int frames) {
        Tools::SoundTimbre timbre;
        timbre.sampleRate = 32000;
        timbre.xa = true;
        std::vector<std::int16_t> sine(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            sine[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(8000.0 * std::sin(6.2831853 * i / 64.0));
        }
        timbre.channels = {sine};
        return Tools::SoundPatch{{timbre}};
    }
    static std::vector<std::uint8_t> XaBank() {
        std::string error;
        std::vector<std::uint8_t> bytes =
            Tools::WriteSoundBank({Tools::BathPatch({1, 2}), XaSine(28000), XaSine(28000)}, error);
        EXPECT_EQ(error, "");
        return bytes;
    }
    explicit XaPacketStreams(const char* name = "xa.sdt", const std::vector<std::uint8_t>& bytes = XaBank())
        : BankBackEnd(name, bytes) {}
    // One mixer slice as the sound thread runs it; the front left kept.
    void Slice() {
        std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
        engine_start::MixSlice(out);
        mHeard.insert(mHeard.end(), out[0].begin(), out[0].end());
    }

    std::vector<std::int32_t> mHeard;
};

TEST_F(XaPacketStreams, TheNextSampleIsFetchedHalfWayAndFollowsWithoutAGap) {
    Instance instance;
    instance.mNumber = 3;
    Info info = Stitched(instance);
    const int handle = mBackEnd->PlaySample(info);
    ASSERT_EQ(handle, 0x20000001);
    const rt::PacketStream* stream = mBackEnd->GetPacketStreamPlayer().Find(handle);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->IsNonPacket());
    EXPECT_EQ(stream->GetNextSubmitPosition(), 14000);
    int askedAt = -1;
    for (int slice = 0; slice < 700; ++slice) {
        Slice();
        if (instance.mAsked == 1 && askedAt < 0) {
            askedAt = (slice + 1) * MIX_SLICE;
            instance.mNumber = -1;  // the second sample is the last
        }
    }
    EXPECT_GE(askedAt, 14000);
    EXPECT_LT(askedAt, 14000 + 3 * MIX_SLICE);
    EXPECT_EQ(instance.mAsked, 2);
    // Both samples sound back to back: no silence from the first sample's start to the second's end.
    const auto start = std::find_if(mHeard.begin(), mHeard.end(), [](std::int32_t v) { return std::abs(v) > 1000; });
    ASSERT_NE(start, mHeard.end());
    const std::size_t first = static_cast<std::size_t>(start - mHeard.begin());
    ASSERT_GT(mHeard.size(), first + 56000);
    int quiet = 0, longestQuiet = 0;
    for (std::size_t i = first; i < first + 55900; ++i) {
        quiet = std::abs(mHeard[i]) < 200 ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 8);
    EXPECT_GT(std::abs(mHeard[first + 28000 + 16]), 1000);  // the second sample's first peak
    // Once both have played the stream ends a second after its last request.
    EXPECT_NE(mBackEnd->GetPacketStreamPlayer().Find(handle), nullptr);
    EXPECT_TRUE(mBackEnd->StopChannel(handle));
    EXPECT_EQ(mCapture.Breaks(), 0);
}

// A stream whose last sample was XA takes a 16-bit sample next as what it is: timed, one bank voice after
// another (the bank gives 16-bit PCM no format of its own, so the stream must not keep the last one's).
class MixedPacketStreams : public XaPacketStreams {
protected:
    static std::vector<std::uint8_t> MixedBank() {
        std::string error;
        std::vector<std::uint8_t> bytes =
            Tools::WriteSoundBank({Tools::BathPatch({1, 2}), XaSine(28000), Tone(8000, 4000)}, error);
        EXPECT_EQ(error, "");
        return bytes;
    }
    MixedPacketStreams() : XaPacketStreams("mixed.sdt", MixedBank()) {}
};

TEST_F(MixedPacketStreams, ASixteenBitSampleAfterAnXaOnePlaysTimed) {
    Instance xa;
    Info played = Stitched(xa);
    const int first = mBackEnd->PlaySample(played);
    ASSERT_GT(first, 0);
    ASSERT_FALSE(mBackEnd->GetPacketStreamPlayer().Find(first)->IsNonPacket());
    EXPECT_TRUE(mBackEnd->StopChannel(first));
    Instance pcm;
    Info info = Stitched(pcm);
    info.mNumber = 3;
    const int second = mBackEnd->PlaySample(info);
    ASSERT_GT(second, 0);
    const rt::PacketStream* stream = mBackEnd->GetPacketStreamPlayer().Find(second);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsNonPacket());
    ASSERT_EQ(pcm.mStarted.size(), 1u);  // a timed stream tells its instance the voice it started
    EXPECT_GE(pcm.mStarted[0], 0);
    EXPECT_TRUE(mBackEnd->StopChannel(second));
}

// The sound thread mixes and runs the packet callbacks while the main thread starts, updates and stops
// streams: stopping a stream whose packets are playing is safe.
TEST_F(XaPacketStreams, StoppingWhilePacketsPlayIsSafe) {
    std::atomic<bool> mixing{true};
    std::thread sound([&] {
        while (mixing.load()) {
            std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
            engine_start::MixSlice(out);
        }
    });
    std::vector<Instance> instances(4);
    for (int round = 0; round < 40; ++round) {
        Instance& instance = instances[static_cast<std::size_t>(round % 4)];
        instance.mNumber = 3;
        Info info = Stitched(instance);
        const int handle = mBackEnd->PlaySample(info);
        ASSERT_GT(handle, 0) << round;
        for (int update = 0; update < 20; ++update) {
            mBackEnd->Process();
        }
        EXPECT_TRUE(mBackEnd->StopChannel(handle)) << round;
    }
    mixing.store(false);
    sound.join();
    EXPECT_EQ(mCapture.Breaks(), 0);
}

}  // namespace packet_stream_player_test
