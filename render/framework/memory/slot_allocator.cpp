/*
 * Hands out runs of equal slots from one table, tracking them with one bit per slot and, at a
 * run's first slot, the run's length. The Alloc overloads all go to Take, which searches for free
 * slots and passes what it finds to Claim; Free reads the stored length back to clear the same
 * bits. A request that finds no room gets null or a block from the parent allocator, and Free
 * tells such blocks from slots by address alone. Without a successful Init, or after DeInit,
 * allocation returns null.
 */
#include "render/framework/memory/slot_allocator.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {
// The heap's plain form aligns to 8 only; our slot types (model instances, skins) hold 16-byte vectors.
constexpr unsigned int kSlotAlignment = alignof(std::max_align_t);
}  // namespace

cSlotAllocator::~cSlotAllocator() {
    DeInit();
}

bool cSlotAllocator::Init(unsigned long slotSize, unsigned long slotCount, void* memory,
                          QV::Allocator::ITaggedAllocator* parent, eSlotFullBehaviour behaviour) {
    // Drops any earlier table first, so refused arguments also leave the allocator empty.
    DeInit();
    // Runs are counted in 16 bits; a table larger than that could not record its blocks.
    if (parent == nullptr || slotSize == 0 || slotCount == 0 || slotCount > 0xFFFF ||
        slotSize > 0xFFFFFFFFul / slotCount) {
        return false;
    }
    // The checks above keep slotSize * slotCount within 32 bits, so neither cast loses anything.
    mSlotSize = static_cast<std::uint32_t>(slotSize);
    mSlotCount = static_cast<std::uint32_t>(slotCount);
    // Rounds up to whole 32-bit words: 40 slots need (40 + 31) / 32 = 2.
    mSlotChunks = (mSlotCount + 31) / 32;
    // Set before the allocations, because DeInit needs it to give back the tables already obtained
    // when a later one fails.
    mpAllocator = parent;
    mSlotFullBehaviour = behaviour;
    mpSlotBits = static_cast<std::uint32_t*>(parent->Alloc(mSlotChunks * 4u, "cSlotAllocator::Init", 0));
    mpSlotMultiCount = static_cast<std::uint16_t*>(parent->Alloc(mSlotCount * 2u, "cSlotAllocator::Init", 0));
    // Memory supplied by the caller is used but not freed by DeInit.
    mOwnsSlots = memory == nullptr;
    mpSlotBase =
        static_cast<std::uint8_t*>(memory != nullptr ? memory
                                                     : parent->Alloc(std::size_t{mSlotSize} * mSlotCount,
                                                                     "cSlotAllocator::Init", 0, kSlotAlignment, 0));
    if (mpSlotBits == nullptr || mpSlotMultiCount == nullptr || mpSlotBase == nullptr) {
        DeInit();
        return false;
    }
    std::memset(mpSlotBits, 0, mSlotChunks * 4u);
    std::memset(mpSlotMultiCount, 0, mSlotCount * 2u);
    mAllocCount = 0;
    mAllocHighTide = 0;
    mSlotsFull = false;
    return true;
}

void cSlotAllocator::DeInit() {
    if (mpAllocator != nullptr) {
        mpAllocator->Free(mpSlotBits, 0);
        mpAllocator->Free(mpSlotMultiCount, 0);
        if (mOwnsSlots) {
            mpAllocator->Free(mpSlotBase, 0);
        }
    }
    mpSlotBits = nullptr;
    mpSlotMultiCount = nullptr;
    mpSlotBase = nullptr;
    mpAllocator = nullptr;
    mSlotCount = 0;
    mSlotChunks = 0;
    mOwnsSlots = false;
}

// Slot 37 is bit 5 of word 1. The range test comes first, so an empty allocator answers false
// without touching the null bit table.
bool cSlotAllocator::IsSlotUsed(std::uint32_t slot) const {
    return slot < mSlotCount && (mpSlotBits[slot / 32] & (1u << (slot % 32))) != 0;
}

void* cSlotAllocator::SlotAddress(std::uint32_t slot) const {
    return slot < mSlotCount ? mpSlotBase + std::size_t{slot} * mSlotSize : nullptr;
}

void cSlotAllocator::Mark(std::uint32_t first, std::uint32_t count, bool used) {
    for (std::uint32_t s = first; s < first + count; ++s) {
        const std::uint32_t bit = 1u << (s % 32);
        mpSlotBits[s / 32] = used ? (mpSlotBits[s / 32] | bit) : (mpSlotBits[s / 32] & ~bit);
    }
}

void* cSlotAllocator::Claim(std::uint32_t first, std::uint32_t count) {
    Mark(first, count, true);
    mpSlotMultiCount[first] = static_cast<std::uint16_t>(count);
    // Only slots actually taken are counted: a request passed on or refused takes none.
    mAllocCount += static_cast<std::int32_t>(count);
    if (mAllocCount > mAllocHighTide) {
        mAllocHighTide = mAllocCount;
    }
    // The flag records that the latest search failed, not that the table is full now: taking the
    // last slot leaves it false, and Free does not change it.
    mSlotsFull = false;
    return mpSlotBase + std::size_t{first} * mSlotSize;
}

void* cSlotAllocator::Take(std::size_t size) {
    if (mpSlotBase == nullptr) {
        return nullptr;
    }
    // Rounds up without adding to size first, which could overflow: with 64-byte slots, 130 bytes
    // give 2 + 1 = 3. A size of zero still takes one slot, so it gets an address of its own.
    const std::size_t n = size / mSlotSize + (size % mSlotSize != 0 ? 1 : 0);
    const std::size_t want = n == 0 ? 1 : n;
    if (want == 1) {
        // Word by word, lowest free bit first.
        for (std::uint32_t w = 0; w < mSlotChunks; ++w) {
            // A full word inverts to 0, for which countr_zero gives 32, hence the test for 0. The
            // test against mSlotCount rejects the unused tail of the last word, whose bits are
            // clear and look free: with 40 slots, slot 40 would otherwise be handed out.
            const std::uint32_t free = ~mpSlotBits[w];
            const std::uint32_t slot = w * 32 + static_cast<std::uint32_t>(std::countr_zero(free));
            if (free != 0 && slot < mSlotCount) {
                return Claim(slot, 1);
            }
        }
    }
    // First fit over neighbouring free slots. With slots 0 and 2 used and two slots wanted, slot 1
    // starts a run that slot 2 resets, and slots 3 and 4 are claimed. A request larger than the
    // table skips the scan.
    std::uint32_t runStart = 0;
    std::uint32_t runLength = 0;
    for (std::uint32_t s = 0; s < mSlotCount && want <= mSlotCount; ++s) {
        if (IsSlotUsed(s)) {
            runLength = 0;
            continue;
        }
        if (runLength++ == 0) {
            runStart = s;
        }
        if (runLength == want) {
            return Claim(runStart, runLength);
        }
    }
    mSlotsFull = true;
    if (mSlotFullBehaviour == SFB_HEAPALLOC && mpAllocator != nullptr) {
        // A one-slot request gets a full slot's size from the parent too, while a larger one asks
        // for its exact size. These blocks are not counted in mAllocCount.
        return mpAllocator->Alloc(want == 1 ? mSlotSize : size, "cSlotAllocator::SlotAlloc", 0, kSlotAlignment, 0);
    }
    return nullptr;
}

void* cSlotAllocator::Alloc(std::size_t size, const char*, unsigned int) {
    return Take(size);
}

void* cSlotAllocator::Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) {
    return Take(size);
}

void* cSlotAllocator::Alloc(std::size_t size, const QV::TagValuePair*) {
    return Take(size);
}

void cSlotAllocator::Free(void* block, std::size_t) {
    if (block == nullptr) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto base = reinterpret_cast<std::uintptr_t>(mpSlotBase);
    // An address below the table wraps round to a huge unsigned offset, so the single comparison
    // with mSlotCount catches blocks on either side of it.
    const std::uintptr_t index = mSlotSize != 0 ? (address - base) / mSlotSize : mSlotCount;
    if (mpSlotBase == nullptr || index >= mSlotCount) {
        if (mpAllocator != nullptr) {
            mpAllocator->Free(block, 0);
        }
        return;
    }
    const auto slot = static_cast<std::uint32_t>(index);
    // The length is stored only at the first slot of a run, so block must be the pointer that
    // Alloc returned.
    const std::uint16_t run = mpSlotMultiCount[slot];
    if (run > 1) {
        Mark(slot, run, false);
        mAllocCount -= run;
    } else {
        Mark(slot, 1, false);
        mAllocCount -= 1;
    }
    mpSlotMultiCount[slot] = 0;
}
