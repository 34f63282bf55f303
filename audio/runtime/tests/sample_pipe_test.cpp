/*
 * Builds chains of sound pipe stages over in-memory sources and checks what comes out at the top.
 * A reader calls GetDataChunk on the top stage, which pulls from the stage attached below it, down
 * to a codec that holds the data. A parent owns what is attached to it, so releasing the top stage
 * normally frees the chain. TearDown compares the heap's allocation and deallocation counts, so a
 * test that leaves a stage behind fails there.
 */
#include "audio/runtime/brisel/sample_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/brisel/snd_callback.h"
#include "audio/runtime/tests/trace_capture.h"

namespace sample_pipe_test {

namespace rt = audio::BriselRT;

// A source over bytes that ends with its data; counts its restarts.
class ByteSource final : public rt::TbSoundSampleCodec {
public:
    ByteSource(const char* data, unsigned int size, int* restarts)
        : TbSoundSampleCodec(data, size, 0), mRestarts(restarts) {}
    int GetDataChunk(void* buffer, int size, int& got, bool) override {
        // Hands out no more than is left: a request for 250 bytes from a fresh 100-byte source
        // gives 100.
        got = static_cast<int>(std::min<unsigned int>(static_cast<unsigned int>(size), mDataSize - mDataPosition));
        std::memcpy(buffer, mDataStart + mDataPosition, static_cast<std::size_t>(got));
        mDataPosition += static_cast<unsigned int>(got);
        // The end is reported together with the last bytes, not on the call after them. A source
        // of size 0 reports it at once with nothing read.
        return mDataPosition == mDataSize ? 1 : 0;
    }
    void Restart() override {
        // Counts the restart, then leaves the rewinding to the base class.
        ++*mRestarts;
        TbSoundSampleCodec::Restart();
    }
    // Points at the test's own counter, which stays readable after the chain has freed the source.
    int* mRestarts;
};

class Completion final : public rt::ISndCallback {
public:
    void CompletedCallback(void* handle, void* user, bool aborted) override {
        ++mCalls;
        mHandle = handle;
        mUser = user;
        mAborted = aborted;
    }
    int mCalls = 0;
    void* mHandle = nullptr;
    void* mUser = nullptr;
    // Starts as true, so that a false seen later must have come from the callback.
    bool mAborted = true;
};

class SamplePipes : public ::testing::Test {
protected:
    void SetUp() override { rt::gHeap.InitOwned(0x10000); }
    void TearDown() override {
        EXPECT_EQ(rt::gHeap.GetAllocationCount(), rt::gHeap.GetDeallocationCount());  // every stage freed
        rt::gHeap.Close();
    }
    // The sources read from these bytes without owning them, so the vector has to outlive every
    // chain.
    std::vector<char> mData = std::vector<char>(100);
    audio_runtime_test::TraceCapture mCapture;
};

TEST_F(SamplePipes, ALoopRestartsItsSourceAndNeverEnds) {
    for (std::size_t i = 0; i < mData.size(); ++i) {
        mData[i] = static_cast<char>(i);
    }
    int restarts = 0;
    auto* loop = rt::AudioNew<rt::TbSoundCodecLoop>("loop", false);
    loop->Attatch(rt::AudioNew<ByteSource>("source", false, mData.data(), 100u, &restarts));
    std::vector<char> out(250);
    int got = 0;
    // The source reports its end twice during this call, yet the loop returns 0 because it always
    // has more to give.
    EXPECT_EQ(loop->GetDataChunk(out.data(), 250, got, false), 0);
    EXPECT_EQ(got, 250);  // 100, 100, 50
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(out[99], 99);
    EXPECT_EQ(out[100], 0);
    // The third pass begins at byte 200 of the output, so byte 249 holds source byte 49.
    EXPECT_EQ(out[249], 49);
    // A source with nothing in it is not looped for ever.
    auto* empty = rt::AudioNew<rt::TbSoundCodecLoop>("loop", false);
    empty->Attatch(rt::AudioNew<ByteSource>("source", false, mData.data(), 0u, &restarts));
    // A pass over this source yields no bytes, so the loop has to give up instead of restarting
    // until the buffer is full.
    EXPECT_EQ(empty->GetDataChunk(out.data(), 10, got, false), 0);
    EXPECT_EQ(got, 0);
    empty->Release();
    loop->Release();
    EXPECT_EQ(mCapture.Breaks(), 0);
}

TEST_F(SamplePipes, AChannelWhoseSourceEndsZeroFillsCompletesOnceAndFreesTheChain) {
    std::fill(mData.begin(), mData.end(), 7);
    int restarts = 0;
    Completion completion;
    auto* channel = rt::AudioNew<rt::TbSoundPipeChannel>("channel", false);
    auto* callback = rt::AudioNew<rt::TbSoundSampleCompletedCallback>("callback", false);
    // The counter is shared by all channels, so the test compares with its value at this point and
    // not with zero.
    const std::int32_t before = rt::CChannelState::mChannelState.load();
    channel->Attatch(callback);
    EXPECT_EQ(rt::CChannelState::mChannelState.load(), before + 1);
    callback->Attatch(rt::AudioNew<ByteSource>("source", false, mData.data(), 30u, &restarts));
    // The handle is only an address to recognise; the callback must receive the same one.
    callback->SetHandle(&completion);
    rt::TbSoundSampleInfo info;
    info.mFlags = rt::TbSoundSampleInfo::kFlagStarted | rt::TbSoundSampleInfo::kFlagUserData;
    info.mMask = rt::TbSoundSampleInfo::kMaskPriority;
    info.mPriority = 9;
    info.mCompletedCallback = &completion;
    info.mUserData = &restarts;
    // The mask selects the priority for the channel itself. The callback and the user data travel
    // in the same call and come back when the sound completes.
    EXPECT_TRUE(channel->SetInfo(info));
    EXPECT_EQ(channel->mSamplePriority, 9);
    rt::TbSoundSampleInfo query;
    query.mStateMask = rt::TbSoundSampleInfo::kMaskUserData;
    EXPECT_TRUE(channel->GetInfo(query));
    EXPECT_EQ(query.mUserData, &restarts);

    // Filled with a non-zero value, so that zeros after the data prove that the channel wrote
    // them.
    std::vector<char> out(64, 0x55);
    int got = 0;
    // Of the 64 bytes asked for, the source has 30. The channel clears the other 34 but counts
    // only the 30 in `got`, and in the same call it completes the sound and drops its chain.
    EXPECT_EQ(channel->GetDataChunk(out.data(), 64, got, false), 1);
    EXPECT_EQ(got, 30);
    EXPECT_EQ(out[29], 7);
    EXPECT_TRUE(std::all_of(out.begin() + 30, out.end(), [](char c) { return c == 0; }));
    EXPECT_EQ(completion.mCalls, 1);
    EXPECT_FALSE(completion.mAborted);
    EXPECT_EQ(completion.mHandle, &completion);
    EXPECT_EQ(completion.mUser, &restarts);
    EXPECT_EQ(channel->GetNext(), nullptr);
    EXPECT_EQ(channel->mSamplePriority, 0);
    EXPECT_EQ(rt::CChannelState::mChannelState.load(), before);
    EXPECT_FALSE(channel->ReleasePipe(true));
    EXPECT_EQ(channel->GetDataChunk(out.data(), 8, got, false), 0);  // silence from an empty channel
    EXPECT_EQ(got, 0);
    callback->Completed(false);  // a second completion has no callback left: reported
    EXPECT_EQ(completion.mCalls, 1);
    EXPECT_EQ(mCapture.Breaks(), 1);
    // Without this the stage would stay allocated and the counts in TearDown would differ.
    rt::AudioDelete(callback);  // its Release keeps the stage itself
    channel->Release();
}

TEST_F(SamplePipes, ChainsAreSearchedAndCutByStage) {
    int restarts = 0;
    // Only the addresses of these are used, as three distinct handles.
    int a = 0, b = 0, c = 0;
    auto* top = rt::AudioNew<rt::TbSoundUserCallback>("top", false);
    auto* loop = rt::AudioNew<rt::TbSoundCodecLoop>("loop", false);
    auto* source = rt::AudioNew<ByteSource>("source", false, mData.data(), 100u, &restarts);
    top->SetHandle(&a);
    loop->SetHandle(&b);
    source->SetHandle(&c);
    // Attatch returns the stage just attached, so the calls build top, loop, source in that order.
    top->Attatch(loop)->Attatch(source);
    // The search goes down from the top and compares handles; an unknown handle gives null.
    EXPECT_EQ(top->FindPipe(&c), source);
    EXPECT_EQ(top->FindPipe(&restarts), nullptr);
    // Taking the loop out hands its source up.
    loop->Detatch();
    // The loop is not released by the test, so the counts in TearDown also show that detaching it
    // freed it.
    EXPECT_EQ(top->GetNext(), source);
    EXPECT_EQ(source->GetParent(), top);
    // Attaching over a stage reports and releases the old one.
    top->Attatch(rt::AudioNew<rt::TbSoundSampleEmpty>("empty", false, mData.data(), 40u, std::uint16_t{0}));
    EXPECT_EQ(mCapture.Breaks(), 1);
    int got = 0;
    std::vector<char> out(64);
    // The empty stage has 40 bytes to give, so a request for 64 stops at 40 and the call still
    // returns 0.
    EXPECT_EQ(top->GetDataChunk(out.data(), 64, got, false), 0);
    EXPECT_EQ(got, 40);
    top->Release();
}

TEST_F(SamplePipes, ATimerSourceLastsAsLongAsItsSampleAndTwoHundredMilliseconds) {
    auto* timer = rt::AudioNew<rt::TbTimerCodec>(
        "timer", false, mData.data(), 0u,
        std::uint16_t{rt::TbSoundSampleCodec::kFormat16Bit | rt::TbSoundSampleCodec::kFormat44100});
    const std::uint32_t now = rt::RuntimeNowMs();
    EXPECT_FALSE(timer->SetTime(true, 44100));
    // 44100 bytes of 16-bit samples are 22050 frames, which last 500 ms at 44100 Hz; the timer
    // adds 200 ms.
    EXPECT_TRUE(timer->SetTime(false, 44100));
    // One clock reading is taken before SetTime and one after it, so the two bounds hold however
    // long the call takes.
    EXPECT_GE(timer->GetTime(), now + 500 + 200);
    EXPECT_LE(timer->GetTime(), rt::RuntimeNowMs() + 500 + 200);
    std::vector<char> out(16, 1);
    int got = 0;
    // A timer source fills the whole request with silence. The buffer starts as ones to show that
    // the zeros were written.
    EXPECT_EQ(timer->GetDataChunk(out.data(), 16, got, false), 0);
    EXPECT_EQ(got, 16);
    EXPECT_EQ(out[15], 0);
    EXPECT_EQ(timer->GetSampleRate(), 44100);
    timer->Release();
}

}  // namespace sample_pipe_test
