// The effects runtime's paged small-block allocator. Header-only, so that the value channels of the
// render framework, which sits below the effects runtime, can take their records from it.
//
// Blocks come in classes of 8-byte steps; each class grows by one page at a time from the page
// allocator (the game heap unless one is set). Pages are never returned: blocks go back to their
// class's free list. Main thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"
#include "foundation/memory/global_allocator.h"

class PyraSmallAlloc {
public:
    static constexpr std::size_t kPageSize = 4096;
    static constexpr std::size_t kMaxBlock = 256;    // largest request Alloc serves
    static constexpr std::size_t kMaxAligned = 255;  // AlignedAlloc refuses size + alignment at or above

    // Null for a size of 0, above kMaxBlock, or when no page can be had.
    [[nodiscard]] static void* Alloc(unsigned long size) {
        if (size == 0 || size > kMaxBlock) {
            return nullptr;
        }
        const std::size_t cls = (size + kStep - 1) / kStep - 1;
        State& s = Get();
        if (s.mFree[cls] == nullptr && !Grow(s, cls)) {
            return nullptr;
        }
        FreeBlock* block = s.mFree[cls];
        s.mFree[cls] = block->mpNext;
        ++s.mUsed;
        return block;
    }

    // Null is ignored.
    static void DeAlloc(void* block) {
        if (block == nullptr) {
            return;
        }
        State& s = Get();
        const std::size_t cls = *(static_cast<const std::uint8_t*>(block) - kHeader);
        auto* free = static_cast<FreeBlock*>(block);
        free->mpNext = s.mFree[cls];
        s.mFree[cls] = free;
        --s.mUsed;
    }

    // Null when size plus alignment is kMaxAligned or more, or memory is out. The byte before the
    // block says how far it lies from the raw block.
    [[nodiscard]] static void* AlignedAlloc(unsigned long size, unsigned long alignment) {
        if (alignment == 0) {
            alignment = 1;
        }
        if (size + alignment >= kMaxAligned || (alignment & (alignment - 1)) != 0) {
            return nullptr;
        }
        auto* raw = static_cast<std::uint8_t*>(Alloc(size + alignment));
        if (raw == nullptr) {
            return nullptr;
        }
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + alignment) & ~(alignment - 1);
        auto* block = reinterpret_cast<std::uint8_t*>(at);
        block[-1] = static_cast<std::uint8_t>(block - raw);
        return block;
    }

    static void AlignedDeAlloc(void* block) {
        if (block != nullptr) {
            auto* aligned = static_cast<std::uint8_t*>(block);
            DeAlloc(aligned - aligned[-1]);
        }
    }

    // Where new pages come from; null restores the game heap. Blocks already handed out stay valid.
    static void SetPageAllocator(QV::Allocator::ICoreAllocator* allocator) { Get().mpPages = allocator; }
    // Blocks handed out and not yet returned.
    [[nodiscard]] static std::uint32_t UsedCount() { return Get().mUsed; }

private:
    static constexpr std::size_t kStep = 8;
    static constexpr std::size_t kHeader = 8;  // holds the class; keeps blocks 8-byte aligned
    static constexpr std::size_t kClasses = kMaxBlock / kStep;

    struct FreeBlock {
        FreeBlock* mpNext;
    };
    struct Page {
        Page* mpNext;
    };
    struct State {
        std::array<FreeBlock*, kClasses> mFree{};
        Page* mpPageList = nullptr;  // every page taken, so that none is lost to a leak check
        QV::Allocator::ICoreAllocator* mpPages = nullptr;
        std::uint32_t mUsed = 0;
    };

    static State& Get() {
        static State state;
        return state;
    }

    static bool Grow(State& s, std::size_t cls) {
        QV::Allocator::ICoreAllocator* pages =
            s.mpPages != nullptr ? s.mpPages
                                 : static_cast<QV::Allocator::ICoreAllocator*>(KRELL::GlobalAllocator::GetSingleton());
        auto* page = static_cast<std::uint8_t*>(pages->Alloc(kPageSize, "PyraSmallAlloc::Page", 0, 16, 0));
        if (page == nullptr) {
            return false;
        }
        auto* link = reinterpret_cast<Page*>(page);
        link->mpNext = s.mpPageList;
        s.mpPageList = link;
        const std::size_t stride = kHeader + (cls + 1) * kStep;
        for (std::size_t at = 16; at + stride <= kPageSize; at += stride) {
            page[at] = static_cast<std::uint8_t>(cls);
            auto* block = reinterpret_cast<FreeBlock*>(page + at + kHeader);
            block->mpNext = s.mFree[cls];
            s.mFree[cls] = block;
        }
        return true;
    }
};
