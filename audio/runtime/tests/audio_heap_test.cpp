/*
 * Checks the audio heap's arithmetic and placement on a 1024-byte block, where exact addresses can
 * be predicted. Of any block, 80 bytes go to the heap itself, and each allocation costs a 16-byte
 * header plus its size rounded up to 16. The cases cover both ends of the heap, reuse and merging,
 * refusals, unaligned memory, a damaged list and memory the heap owns.
 */
#include "audio/runtime/brisel/audio_heap.h"

#include <gtest/gtest.h>

#include "audio/runtime/tests/trace_capture.h"

namespace audio_heap_test {

using audio::BriselRT::CAudioHeap;

class AudioHeap : public ::testing::Test {
protected:
    void SetUp() override { mHeap.Init(mMemory, sizeof mMemory); }

    // Aligned to 16 so that no leading bytes are lost and the offsets below hold.
    alignas(16) unsigned char mMemory[1024] = {};
    CAudioHeap mHeap;
};

TEST_F(AudioHeap, OffersItsBlockLessEightyBytesAndRoundsEachRequestWithItsHeader) {
    EXPECT_EQ(mHeap.GetTotalAvailable(), 944u);
    struct Case {
        unsigned int mSize;
        unsigned int mTaken;
    };
    // A request of 17 rounds up to 32 and takes 48 with its header; a request of 0 still takes the
    // 16-byte header.
    for (const Case c : {Case{1, 32}, Case{16, 32}, Case{17, 48}, Case{0, 16}}) {
        const unsigned int before = mHeap.GetAvailable();
        void* p = mHeap.Alloc(c.mSize, false);
        ASSERT_NE(p, nullptr) << c.mSize;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(before - mHeap.GetAvailable(), c.mTaken) << c.mSize;
    }
    // The total counts the bytes asked for, 34; the maximum counts what the blocks occupy, 128.
    EXPECT_EQ(mHeap.GetTotalAllocation(), 1u + 16 + 17 + 0);
    EXPECT_EQ(mHeap.GetMaxAllocation(), 32u + 32 + 48 + 16);
}

TEST_F(AudioHeap, BottomAndTopStayApartAndAFreedMiddleBlockIsReused) {
    auto* low1 = static_cast<unsigned char*>(mHeap.Alloc(40, false));
    auto* low2 = static_cast<unsigned char*>(mHeap.Alloc(40, false));
    auto* high = static_cast<unsigned char*>(mHeap.Alloc(40, true));
    ASSERT_TRUE(low1 && low2 && high);
    EXPECT_EQ(low2 - low1, 64);
    // 40 rounds up to 48, so the block with its header spans 928 to 992 and its data starts at
    // 944.
    EXPECT_EQ(high, mMemory + 1024 - 16 - 16 - 48);  // right under the tail sentinel (block end 992)
    mHeap.Free(low2);
    EXPECT_EQ(mHeap.Alloc(40, false), low2);
    // Four calls have been made by now; the count does not go down on a free.
    EXPECT_EQ(mHeap.GetAllocationCount(), 4u);
    EXPECT_EQ(mHeap.GetDeallocationCount(), 1u);
}

TEST_F(AudioHeap, FreedNeighboursMergeIntoOneBlock) {
    void* a = mHeap.Alloc(100, false);
    void* b = mHeap.Alloc(100, false);
    void* c = mHeap.Alloc(100, false);
    // Three blocks of 128 leave 560 of the 944 bytes. Asking for 544 needs no rounding and fills
    // the gap with its header.
    void* rest = mHeap.Alloc(mHeap.GetAvailable() - 16, false);  // takes the rest exactly
    ASSERT_TRUE(a && b && c && rest);
    EXPECT_EQ(mHeap.GetAvailable(), 0u);
    EXPECT_EQ(mHeap.Alloc(1, false), nullptr);
    mHeap.Free(a);
    mHeap.Free(c);
    mHeap.Free(b);  // joins both neighbours
    EXPECT_EQ(mHeap.GetAvailable(), 3u * 128);
    // One request for 368 bytes plus its header fits only if the three freed blocks became a
    // single one of 384.
    EXPECT_EQ(mHeap.Alloc(3 * 128 - 16, false), a);
}

TEST_F(AudioHeap, BestFitTakesTheSmallestBlockThatHolds) {
    void* a = mHeap.Alloc(200, false);
    // The small blocks kept in use stop the two holes, of 224 and 64 bytes, from merging with
    // their neighbours.
    void* keep1 = mHeap.Alloc(16, false);
    void* b = mHeap.Alloc(40, false);
    void* keep2 = mHeap.Alloc(16, false);
    ASSERT_TRUE(a && keep1 && b && keep2);
    mHeap.Free(a);
    mHeap.Free(b);
    EXPECT_EQ(mHeap.Alloc(40, false), b);
    // From the top the walk stops at the highest bottom block: the hole below it is not considered.
    EXPECT_EQ(mHeap.Alloc(40, true), mMemory + 992 - 64 + 16);
}

TEST_F(AudioHeap, NoMemoryOrTooLargeRequestsGiveNull) {
    CAudioHeap none;
    EXPECT_EQ(none.Alloc(1, false), nullptr);
    none.Free(mMemory);  // nothing happens
    // 945 rounds up to 960 and needs 976 with its header, more than the 944 available.
    EXPECT_EQ(mHeap.Alloc(945, false), nullptr);
    // Rounding this size up in 32 bits would wrap round to a small number, so it must be refused
    // too.
    EXPECT_EQ(mHeap.Alloc(0xFFFFFFFFu, true), nullptr);
    // 64 bytes cannot even cover the 80 the heap keeps for itself.
    unsigned char small[64];
    none.Init(small, sizeof small);
    EXPECT_FALSE(none.HasMemory());
}

TEST_F(AudioHeap, UnalignedMemoryLosesItsLeadingBytes) {
    CAudioHeap heap;
    // Twelve bytes are skipped to reach the next multiple of 16, which leaves 1008.
    heap.Init(mMemory + 4, 1020);
    EXPECT_EQ(heap.GetTotalAvailable(), 1008u - 80);
    // 900 rounds up to 912 and with its header takes all 928 available bytes, so an end reckoned
    // too far would show below.
    void* p = heap.Alloc(900, true);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(static_cast<unsigned char*>(p) + 900, mMemory + 1024);
}

TEST_F(AudioHeap, ADamagedUsedListIsReportedAndTheFreeGoesOn) {
    const audio_runtime_test::TraceCapture capture;
    void* p = mHeap.Alloc(10, false);
    // The only allocation is at the head of the used list, so this damages the very block about to
    // be freed.
    mHeap.UsedListHead()->mSentinel = 0;
    mHeap.Free(p);
    EXPECT_NE(capture.Text().find("Heap(518) : "), std::string::npos);
    EXPECT_EQ(capture.Breaks(), 1);
    EXPECT_EQ(mHeap.GetAvailable(), 944u);
}

TEST(AudioHeapOwned, CloseGivesTheMemoryBack) {
    CAudioHeap heap;
    heap.InitOwned(4096);
    EXPECT_EQ(heap.GetTotalAvailable(), 4096u - 80);
    EXPECT_NE(heap.Alloc(1000, true), nullptr);
    heap.Close();
    EXPECT_FALSE(heap.HasMemory());
    EXPECT_EQ(heap.Alloc(1, false), nullptr);
}

}  // namespace audio_heap_test
