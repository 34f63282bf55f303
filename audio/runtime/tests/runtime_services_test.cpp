/*
 * Exercises the audio runtime's allocator, main guard, reference counting and trace output through
 * their public calls. The fixture tests run over a fresh 1 MiB heap with the main guard already
 * taken, because the default allocator reports an unguarded entry. A test that needs the guard
 * free leaves it and must take it again before TearDown leaves it. The heap, the allocation
 * counters, the failure hook and the trace channels are shared by the whole process, so SetUp and
 * TearDown put them back between tests. Reports are checked through a capture object that gathers
 * trace text and counts breaks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/ref_release.h"
#include "audio/runtime/brisel/sound_semaphore.h"
#include "audio/runtime/tests/trace_capture.h"

namespace runtime_services_test {

namespace rt = audio::BriselRT;

// The runtime heap over a fresh block, entered as the runtime's entry points enter it.
class RuntimeMemory : public ::testing::Test {
protected:
    void SetUp() override {
        rt::gHeap.InitOwned(0x100000);
        // Starts the totals afresh, so a test can expect exact counts whatever ran before it.
        rt::gAllocInfo = {};
        ASSERT_TRUE(rt::TbAudioSemaphore.EnterMain());
    }
    void TearDown() override {
        rt::TbAudioSemaphore.LeaveMain();
        rt::gHeap.Close();
        // The debug object outlives the test; a channel left on would add text to a later test
        // that expects none.
        rt::gAudioDebug->EnableTrace(rt::kTraceMemory, false);
        // A test may have put its own function in this hook.
        rt::AudioFail = rt::DefaultAudioFail;
    }
    // Lives from before SetUp until after TearDown, so reports made in either are gathered too.
    audio_runtime_test::TraceCapture mCapture;
};

TEST_F(RuntimeMemory, BlocksCarryTheirSizeAndANameCutAt127) {
    struct Case {
        std::string mName;
        std::string mStored;
    };
    const std::string longName(200, 'n');
    for (const Case& c :
         {Case{"mpProcessedBanks", "mpProcessedBanks"}, Case{longName, longName.substr(0, 127)}, Case{"", ""}}) {
        // The empty case passes null, which shows that a block without a name reads back as an
        // empty string.
        void* p = rt::DefaultAudioAlloc(24, c.mName.empty() ? nullptr : c.mName.c_str(), false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(rt::AudioBlockSize(p), 24u);
        EXPECT_EQ(std::string(rt::AudioBlockName(p)), c.mStored);
        // The request and its 144-byte block header make 168 bytes, the heap's own 16 make 184,
        // and 8 more reach the next multiple of 16.
        EXPECT_EQ(rt::gHeap.GetUsed(), 24u + 144 + 16 + 8);  // 192 rounded up to 16 with the heap's header
        rt::DefaultAudioFree(p);
        EXPECT_EQ(rt::gHeap.GetUsed(), 0u);
    }
    EXPECT_EQ(rt::gAllocInfo.mTotalAllocs, 3u);
    EXPECT_EQ(rt::gAllocInfo.mTotalFrees, 3u);
    // The peak is one block's 192 bytes and not 576, since each block is freed before the next is
    // taken.
    EXPECT_EQ(rt::AudioGetMaxMemory(), 192u);
    EXPECT_EQ(mCapture.Breaks(), 0);
    EXPECT_EQ(mCapture.Text(), "");  // channel 2 is off
}

TEST_F(RuntimeMemory, TracesWarningsAndFailures) {
    rt::gAudioDebug->EnableTrace(rt::kTraceMemory, true);
    // This fits the 1 MiB heap, so its size earns a warning in the trace but no break.
    void* big = rt::DefaultAudioAlloc(600000, "Stream", true);
    EXPECT_NE(big, nullptr);
    EXPECT_NE(
        mCapture.Text().find("BriselRT: WARNING - single allocation of 600000 bytes for Stream - is this intended?\n"),
        std::string::npos);
    EXPECT_NE(mCapture.Text().find("AudioAlloc()\t:  600000 bytes at "), std::string::npos);
    EXPECT_NE(mCapture.Text().find("+Stream(1)\n"), std::string::npos);
    rt::DefaultAudioFree(big);
    EXPECT_NE(mCapture.Text().find("AudioFree() \t: -600000 bytes at "), std::string::npos);
    EXPECT_EQ(mCapture.Breaks(), 0);

    // Static, so that the lambda below can reach it without a capture and still convert to a plain
    // function pointer. It is cleared because it keeps its text when the test is repeated.
    static std::string failed;
    failed.clear();
    rt::AudioFail = [](const char* name, unsigned int size) {
        failed = std::string(name) + ":" + std::to_string(size);
    };
    rt::gAllocInfo.mSafeAlloc = true;
    // 0x200000 is twice the heap. The trace gives the size with the block header, 2097152 + 144 =
    // 2097296, while the failure hook gets the size that was asked for.
    EXPECT_EQ(rt::DefaultAudioAlloc(0x200000, "Huge", false), nullptr);
    EXPECT_NE(mCapture.Text().find("AudioAlloc() : ERROR Couldnt allocate 2097296 bytes for \"Huge\"\n"),
              std::string::npos);
    EXPECT_NE(mCapture.Text().find("MemAlloc(0) : "), std::string::npos);
    EXPECT_EQ(mCapture.Breaks(), 1);
    EXPECT_EQ(failed, "Huge:2097152");
    EXPECT_FALSE(rt::gAllocInfo.mSafeAlloc);
    EXPECT_FALSE(rt::AudioAllocMTCheck.mMTCheck);
    // The failed call above cleared the flag, so it covers one allocation and has to be set again
    // for the next.
    rt::gAllocInfo.mSafeAlloc = true;
    // In 32 bits 0xFFFFFFF0 + 144 would wrap to 128, and a tiny block would be handed out for a
    // huge request.
    EXPECT_EQ(rt::DefaultAudioAlloc(0xFFFFFFF0u, "Wrap", false), nullptr);  // no wrap past 32 bits
}

TEST_F(RuntimeMemory, AnUnguardedAllocationIsReportedAndStillServed) {
    rt::TbAudioSemaphore.LeaveMain();
    void* p = rt::DefaultAudioAlloc(8, "x", false);
    EXPECT_NE(p, nullptr);
    EXPECT_NE(mCapture.Text().find("Unguarded entry into re-entrant function."), std::string::npos);
    EXPECT_EQ(mCapture.Breaks(), 1);
    rt::AudioFreeMTSafe(p);  // takes the guard for the call
    EXPECT_EQ(mCapture.Breaks(), 1);
    EXPECT_FALSE(rt::TbAudioSemaphore.IsMainLocked());
    // TearDown leaves the guard, so the test must hold it again by then.
    ASSERT_TRUE(rt::TbAudioSemaphore.EnterMain());
}

TEST_F(RuntimeMemory, ArraysKeepTheirCountInFront) {
    std::uint32_t* values = nullptr;
    ASSERT_NE(rt::AudioArrayNewX(values, 5, "table", false, rt::AudioAlloc), nullptr);
    // The block begins 16 bytes before the first element, and the count sits at its start. Five
    // 4-byte elements therefore make a block of 20 + 16 = 36 bytes.
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(values) - 16), 5u);
    EXPECT_EQ(values[4], 0u);
    EXPECT_EQ(rt::AudioBlockSize(reinterpret_cast<unsigned char*>(values) - 16), 5u * 4 + 16);
    EXPECT_EQ(rt::gAllocInfo.mTotalArrayNews, 1u);
    rt::AudioArrayDeleteX(values, rt::AudioFree);
    EXPECT_EQ(rt::gHeap.GetUsed(), 0u);
    // 0x40000000 elements of 4 bytes are 2^32 bytes, which is 0 in 32 bits. The call must fail and
    // leave the caller's pointer null.
    EXPECT_EQ(rt::AudioArrayNewX(values, 0x40000000u, "too many", false, rt::AudioAlloc), nullptr);
    EXPECT_EQ(values, nullptr);
}

TEST_F(RuntimeMemory, TheAdapterAllocatesFromTheTopUnlessTold) {
    QV::Allocator::IAllocator* adapter = rt::GetBriselAllocator();
    EXPECT_EQ(adapter, rt::GetBriselAllocator());
    rt::TbAudioSemaphore.LeaveMain();  // the adapter guards itself
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>("path"), nullptr};
    void* top = adapter->Alloc(64, &name);
    // Tags form a list through their last member. This flags tag of 0 leads on to the name and
    // moves the block to the low end; the list without a flags tag gives the high end.
    const QV::TagValuePair bottom{QV::TagValuePair::kFlags, 0, &name};
    void* low = adapter->Alloc(64, &bottom);
    ASSERT_TRUE(top && low);
    EXPECT_GT(top, low);
    EXPECT_STREQ(rt::AudioBlockName(top), "path");
    adapter->Free(top, 64);
    adapter->Free(low, 64);
    EXPECT_EQ(rt::gHeap.GetUsed(), 0u);
    EXPECT_EQ(mCapture.Breaks(), 0);
    ASSERT_TRUE(rt::TbAudioSemaphore.EnterMain());
}

TEST_F(RuntimeMemory, HeapStatusListsEachBlockWithARunningTotal) {
    struct View final : rt::IMemoryView {
        void Line(const char* text) override { mLines.emplace_back(text); }
        std::vector<std::string> mLines;
    } view;
    void* a = rt::DefaultAudioAlloc(16, "first", false);
    void* b = rt::DefaultAudioAlloc(16, "second", false);
    rt::AudioAllocSetMemoryView(&view);
    rt::AudioAllocGetHeapStatus();
    // The view is a local object, so the runtime must let go of it before the test returns.
    rt::AudioAllocSetMemoryView(nullptr);
    ASSERT_EQ(view.mLines.size(), 6u);
    EXPECT_EQ(view.mLines[0], "Address\tBlock size\tReq Size\tTotal\n");
    // A 16-byte request takes 16 + 144 + 16 = 176 bytes. The first block lies at 16, so the second
    // lies at 16 + 176 = 192, and the last column adds the sizes up: 176, then 352.
    EXPECT_EQ(view.mLines[1], "192\t176\t16\t176\t'second'\n");  // newest first, from the free list's head
    EXPECT_EQ(view.mLines[2], "16\t176\t16\t352\t'first'\n");
    EXPECT_EQ(view.mLines[3], "\n\nBrisel heap total\t\t\t" + std::to_string(0x100000 - 80) + "\n");
    EXPECT_EQ(view.mLines[4], "Brisel heap used\t\t\t352\n");
    rt::DefaultAudioFree(a);
    rt::DefaultAudioFree(b);
}

// Counts its destruction in the caller's variable, which can still be read once the object's
// memory is gone.
struct Counted final : rt::TbRefRelease {
    explicit Counted(int* destroyed) : mDestroyed(destroyed) {}
    ~Counted() override { ++*mDestroyed; }
    int* mDestroyed;
};

TEST_F(RuntimeMemory, TheLastReleaseDestroysAndFrees) {
    int destroyed = 0;
    // The object starts with one reference, so the first AddRef gives 2. Its memory comes from the
    // runtime's allocator because the last Release returns it there.
    auto* object = new (rt::AudioAlloc(sizeof(Counted), "Counted", false)) Counted(&destroyed);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(rt::gHeap.GetUsed(), 0u);
}

TEST(RuntimeGuard, EnterMainTwiceKeepsTheGuardAndOnlyItsTakerLeaves) {
    ASSERT_TRUE(rt::TbAudioSemaphore.EnterMain());
    // A second entry is refused but does not disturb the first, so a single LeaveMain is enough
    // afterwards.
    EXPECT_FALSE(rt::TbAudioSemaphore.EnterMain());
    EXPECT_TRUE(rt::TbAudioSemaphore.IsMainLocked());
    rt::TbAudioSemaphore.LeaveMain();
    {
        // The inner lock finds the guard taken and so does not own it; its destructor must leave
        // the guard to the outer lock.
        const rt::CMTLockMain outer("test", 1);
        { const rt::CMTLockMain inner("test", 2); }
        EXPECT_TRUE(rt::TbAudioSemaphore.IsMainLocked());
    }
    EXPECT_FALSE(rt::TbAudioSemaphore.IsMainLocked());
}

TEST(RuntimeDebug, ChannelsAndAssertionReport) {
    const audio_runtime_test::TraceCapture capture;
    // Channel numbers out of range must be ignored and turn on none of the real channels.
    rt::gAudioDebug->EnableTrace(9, true);
    rt::gAudioDebug->EnableTrace(-1, true);
    for (int channel = 0; channel < rt::kTraceChannels; ++channel) {
        EXPECT_FALSE(rt::gAudioDebug->IsTraceOn(channel));
    }
    rt::AudioAssert("CBank", 42, "bank %d", 7);
    EXPECT_EQ(capture.Text(), "\n\n\nAUDIO ASSERT !!! ... \nCBank(42) : bank 7\n");
    EXPECT_EQ(capture.Breaks(), 1);
    // With breaks off, the break function writes that the program goes on.
    rt::gAudioDebug->SetDebugBreakActive(false);
    rt::DefaultAudiobreakFn("gone");
    EXPECT_NE(capture.Text().find("- Continuing program\n\n\n"), std::string::npos);
}

}  // namespace runtime_services_test
