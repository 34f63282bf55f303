// The event runtime's own heap: one block handed over at runtime start, a best-fit free list ordered by
// address, allocations from the bottom or from the top, and the statistics of leak and peak reports.
// Long-lived blocks come from the top so that they stay apart from the churn at the bottom; two
// watermarks bound the best-fit walk.
#pragma once
#include <cstdint>

namespace audio::BriselRT {

// In front of every block. Links are byte offsets from the heap's aligned base, so the header keeps its
// 16 bytes on a 64-bit host.
struct CMemHeader {
    static constexpr std::uint32_t kSentinel = 0x4D454D42;  // "MEMB"

    std::uint32_t mSentinel = kSentinel;
    std::uint32_t mSize = 0;  // bytes of the block, header included
    std::uint32_t mNext = 0;
    std::uint32_t mPrev = 0;
};
static_assert(sizeof(CMemHeader) == 16);

class CAudioHeap {
public:
    CAudioHeap() = default;
    ~CAudioHeap() { Close(); }
    CAudioHeap(const CAudioHeap&) = delete;
    CAudioHeap& operator=(const CAudioHeap&) = delete;

    // Lays out an empty heap over `memory` (the caller keeps it). Bytes lost to aligning the start are
    // taken off the size; fewer than the heap's own 80 bytes leave the heap without memory.
    void Init(void* memory, unsigned int size);
    // As Init over memory the heap allocates itself and frees in Close.
    void InitOwned(unsigned int size);
    // A 16-byte aligned block of `size` bytes, or null; `fromTop` takes it from the high end.
    [[nodiscard]] void* Alloc(unsigned int size, bool fromTop);
    void Free(void* p);
    // Frees owned memory; the heap then has none.
    void Close();

    [[nodiscard]] bool HasMemory() const { return mBase != nullptr; }
    [[nodiscard]] std::uint32_t GetAvailable() const { return mAvailable; }
    [[nodiscard]] std::uint32_t GetTotalAvailable() const { return mTotalAvailable; }
    [[nodiscard]] std::uint32_t GetUsed() const { return mTotalAvailable - mAvailable; }
    [[nodiscard]] std::uint32_t GetTotalAllocation() const { return mTotalAllocation; }
    [[nodiscard]] std::uint32_t GetAllocationCount() const { return mAllocationCount; }
    [[nodiscard]] std::uint32_t GetDeallocationCount() const { return mDeallocationCount; }
    [[nodiscard]] std::uint32_t GetMaxAllocation() const { return mMaxAllocation; }
    [[nodiscard]] static constexpr std::uint32_t HeaderSize() { return kHeaderSize; }

    // Used blocks, newest first: `visit(header, address of the block's header)`.
    template <class Visit>
    void ForEachUsed(Visit visit) const {
        if (mBase == nullptr) {
            return;
        }
        for (std::uint32_t at = Header(kUsedHead).mNext; at != kUsedTail; at = Header(at).mNext) {
            visit(Header(at), mBase + at);
        }
    }
    // The free list's head sentinel: heap reports give positions from it.
    [[nodiscard]] const unsigned char* FreeListBase() const { return mBase != nullptr ? mBase + kFreeHead : nullptr; }
    // The used list's head sentinel (tests damage its marker).
    [[nodiscard]] CMemHeader* UsedListHead() { return mBase != nullptr ? &Header(kUsedHead) : nullptr; }

private:
    static constexpr std::uint32_t kAlignment = 15;
    static constexpr std::uint32_t kHeaderSize = 16;
    static constexpr std::uint32_t kUsedHead = 0;
    static constexpr std::uint32_t kUsedTail = 16;
    static constexpr std::uint32_t kFreeHead = 32;
    static constexpr std::uint32_t kFirstBlock = 48;
    static constexpr std::uint32_t kOverhead = 80;  // four sentinels and the first block's header

    [[nodiscard]] CMemHeader& Header(std::uint32_t at) const;
    void Link(std::uint32_t at, std::uint32_t prev, std::uint32_t next);
    void Unlink(std::uint32_t at);
    [[nodiscard]] std::uint32_t BestFit(std::uint32_t need, bool fromTop) const;

    std::uint32_t mAvailable = 0;
    std::uint32_t mTotalAvailable = 0;
    std::uint32_t mTotalAllocation = 0;
    std::uint32_t mAllocationCount = 0;
    std::uint32_t mDeallocationCount = 0;
    std::uint32_t mMaxAllocation = 0;
    unsigned char* mOwned = nullptr;  // memory the heap allocated itself
    unsigned char* mBase = nullptr;   // the aligned start; null while the heap has no memory
    std::uint32_t mFreeTail = 0;
    std::uint32_t mHighestLowAlloc = 0;
    std::uint32_t mLowestHighAlloc = 0;
};

// The runtime's one heap.
extern CAudioHeap gHeap;

}  // namespace audio::BriselRT
