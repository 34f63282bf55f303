// A pool of equal-sized items taken in one piece from an allocator, with one bit per item (1 = in use).
// Header-only: the post office and the effects runtime each keep pools of their own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

class cPyraBlockAlloc {
public:
    cPyraBlockAlloc() = default;
    ~cPyraBlockAlloc() { DeInit(); }
    cPyraBlockAlloc(const cPyraBlockAlloc&) = delete;
    cPyraBlockAlloc& operator=(const cPyraBlockAlloc&) = delete;

    // Takes the bitmap and the items from the allocator, then empties the pool; false (and no items) when it
    // cannot.
    bool Init(QV::Allocator::ICoreAllocator* allocator, std::uint32_t itemSize, std::uint32_t itemCount) {
        DeInit();
        if (allocator == nullptr || itemSize == 0 || itemCount == 0) {
            return false;
        }
        // Items keep the alignment of the largest scalar, whatever size the caller's records have.
        const std::size_t size = (itemSize + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        const std::uint32_t words = (itemCount + 31) / 32;
        auto* bits = static_cast<std::uint32_t*>(
            allocator->Alloc(words * sizeof(std::uint32_t), "cPyraBlockAlloc::bits::", 0));
        auto* data = static_cast<std::uint8_t*>(
            allocator->Alloc(size * itemCount, "cPyraBlockAlloc::data::", 0, alignof(std::max_align_t), 0));
        if (bits == nullptr || data == nullptr) {
            if (bits != nullptr) {
                allocator->Free(bits, 0);
            }
            if (data != nullptr) {
                allocator->Free(data, 0);
            }
            return false;
        }
        mpAllocator = allocator;
        mpBits = bits;
        mpData = data;
        mItemSize = size;
        mItemCount = itemCount;
        mBitBlockCount = words;
        Flush();
        return true;
    }

    void DeInit() {
        if (mpAllocator != nullptr) {
            mpAllocator->Free(mpBits, 0);
            mpAllocator->Free(mpData, 0);
        }
        mpAllocator = nullptr;
        mpBits = nullptr;
        mpData = nullptr;
        mItemCount = 0;
        mBitBlockCount = 0;
        mAllocCount = 0;
        mIndexLast = 0;
    }

    // Every item free again. The spare bits of a last word that is not full stay set, so that Alloc never
    // hands out an item past the end.
    void Flush() {
        for (std::uint32_t w = 0; w < mBitBlockCount; ++w) {
            mpBits[w] = 0;
        }
        const std::uint32_t spare = mItemCount % 32;
        if (spare != 0) {
            mpBits[mBitBlockCount - 1] = ~((1u << spare) - 1);
        }
        mAllocCount = 0;
        mIndexLast = 0;
    }

    // The lowest free item of the first word that has one, searching from the word of the last success and
    // wrapping; null when every item is in use.
    [[nodiscard]] void* Alloc() {
        for (std::uint32_t n = 0; n < mBitBlockCount; ++n) {
            const std::uint32_t w = (mIndexLast + n) % mBitBlockCount;
            const std::uint32_t word = mpBits[w];
            if (word != 0xFFFFFFFFu) {
                const auto b = static_cast<std::uint32_t>(__builtin_ctz(~word));
                mpBits[w] = word | (1u << b);
                mIndexLast = w;
                ++mAllocCount;
                return mpData + mItemSize * (32 * w + b);
            }
        }
        return nullptr;
    }

    // Null, foreign, not an item's start, and already free are all ignored, so the count stays true. The
    // search start stays where the last allocation succeeded.
    void DeAlloc(void* item) {
        const auto* p = static_cast<const std::uint8_t*>(item);
        if (p == nullptr || mpData == nullptr || p < mpData || p >= mpData + mItemSize * mItemCount) {
            return;
        }
        const auto offset = static_cast<std::size_t>(p - mpData);
        if (offset % mItemSize != 0) {
            return;
        }
        const std::size_t i = offset / mItemSize;
        const std::uint32_t bit = 1u << (i % 32);
        if ((mpBits[i / 32] & bit) != 0) {
            mpBits[i / 32] &= ~bit;
            --mAllocCount;
        }
    }

    [[nodiscard]] std::uint32_t UsedCount() const { return mAllocCount; }
    [[nodiscard]] std::uint32_t BlockCount() const { return mItemCount; }
    // The item of that index (a query for the pool's owners, which walk their items).
    [[nodiscard]] void* Item(std::uint32_t index) const { return index < mItemCount ? mpData + mItemSize * index : nullptr; }
    [[nodiscard]] bool IsUsed(std::uint32_t index) const {
        return index < mItemCount && (mpBits[index / 32] & (1u << (index % 32))) != 0;
    }

private:
    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    std::uint32_t* mpBits = nullptr;
    std::uint8_t* mpData = nullptr;
    std::size_t mItemSize = 0;
    std::uint32_t mItemCount = 0;
    std::uint32_t mAllocCount = 0;
    std::uint32_t mIndexLast = 0;
    std::uint32_t mBitBlockCount = 0;
};
