// A pool of fixed-size blocks taken in one piece from an allocator, with a usage bitmap. Header-only,
// so that lower subsystems (the post office) can keep one without linking the effects library.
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

    // Takes the blocks and their bitmap from the allocator; false (and no blocks) when it cannot.
    bool Init(QV::Allocator::ICoreAllocator* allocator, std::uint32_t blockSize, std::uint32_t blockCount) {
        DeInit();
        if (allocator == nullptr || blockSize == 0 || blockCount == 0) {
            return false;
        }
        // Blocks keep the alignment of the largest scalar.
        const std::size_t size = (blockSize + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        const std::size_t words = (blockCount + 31) / 32;
        auto* blocks = static_cast<std::uint8_t*>(
            allocator->Alloc(size * blockCount, "cPyraBlockAlloc::Blocks", 0, alignof(std::max_align_t), 0));
        auto* used =
            static_cast<std::uint32_t*>(allocator->Alloc(words * sizeof(std::uint32_t), "cPyraBlockAlloc::Usage", 0));
        if (blocks == nullptr || used == nullptr) {
            if (blocks != nullptr) {
                allocator->Free(blocks, 0);
            }
            if (used != nullptr) {
                allocator->Free(used, 0);
            }
            return false;
        }
        for (std::size_t w = 0; w < words; ++w) {
            used[w] = 0;
        }
        mpAllocator = allocator;
        mpBlocks = blocks;
        mpUsed = used;
        mBlockSize = size;
        mBlockCount = blockCount;
        mUsedCount = 0;
        return true;
    }

    void DeInit() {
        if (mpAllocator != nullptr) {
            mpAllocator->Free(mpBlocks, 0);
            mpAllocator->Free(mpUsed, 0);
        }
        mpAllocator = nullptr;
        mpBlocks = nullptr;
        mpUsed = nullptr;
        mBlockCount = 0;
        mUsedCount = 0;
    }

    // A free block, or null when all are used.
    [[nodiscard]] void* Alloc() {
        for (std::uint32_t i = 0; i < mBlockCount; ++i) {
            const std::uint32_t bit = 1u << (i % 32);
            if ((mpUsed[i / 32] & bit) == 0) {
                mpUsed[i / 32] |= bit;
                ++mUsedCount;
                return mpBlocks + mBlockSize * i;
            }
        }
        return nullptr;
    }

    // Null, foreign and already free addresses are ignored.
    void DeAlloc(void* block) {
        const auto* p = static_cast<const std::uint8_t*>(block);
        if (p == nullptr || mpBlocks == nullptr || p < mpBlocks || p >= mpBlocks + mBlockSize * mBlockCount) {
            return;
        }
        const std::size_t offset = static_cast<std::size_t>(p - mpBlocks);
        if (offset % mBlockSize != 0) {
            return;
        }
        const std::size_t i = offset / mBlockSize;
        const std::uint32_t bit = 1u << (i % 32);
        if ((mpUsed[i / 32] & bit) != 0) {
            mpUsed[i / 32] &= ~bit;
            --mUsedCount;
        }
    }

    [[nodiscard]] std::uint32_t UsedCount() const { return mUsedCount; }
    [[nodiscard]] std::uint32_t BlockCount() const { return mBlockCount; }

private:
    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    std::uint8_t* mpBlocks = nullptr;
    std::uint32_t* mpUsed = nullptr;
    std::size_t mBlockSize = 0;
    std::uint32_t mBlockCount = 0;
    std::uint32_t mUsedCount = 0;
};
