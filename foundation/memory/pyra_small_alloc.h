// The effects runtime's small-block allocator: blocks of up to 252 bytes carved as zones from a main page
// and growth pages, with free lists threaded through the free zones themselves. Header-only, so that the
// value channels and the model renderer, which sit below the effects runtime, can take their blocks from it.
//
// A zone is an even run of 8 to 254 bytes: byte 0 holds the size with bit 0 set while in use, bytes 2..5
// link a free zone into the list of its size (16-bit offsets from the page's data area), and the last byte
// repeats the size, so that a freed zone finds its neighbours on both sides. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/memory/allocator.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_report.h"

class PyraSmallAlloc {
public:
    static constexpr std::uint32_t kMainSize = 65536;   // the runtime's main page
    static constexpr std::uint32_t kGrowthSize = 4096;  // every page added when the others are full
    static constexpr std::uint32_t kHeaderSize = 1048;  // the page header before each data area
    static constexpr std::uint32_t kMinZone = 8;
    static constexpr std::uint32_t kMaxZone = 254;
    static constexpr std::uint32_t kMaxBlock = kMaxZone - 2;  // largest request served
    static constexpr std::uint32_t kMaxAligned = 255;         // AlignedAlloc refuses size + alignment from here

    // Frees whatever pages are held and starts afresh with a main page of mainSize bytes; growth pages will
    // have growthSize. False when a size cannot hold a page or the main page cannot be had. Pages whose
    // blocks are still in use (taken before the runtime started) are kept, never pulled from under them.
    static bool Init(QV::Allocator::ICoreAllocator* allocator, std::uint32_t mainSize, std::uint32_t growthSize) {
        State& s = Get();
        if (!PageSizeFits(mainSize) || !PageSizeFits(growthSize) || allocator == nullptr) {
            return false;
        }
        if (UsedCount() == 0) {
            DeInit();
        }
        s.mpAllocator = allocator;
        s.mMainSize = mainSize;
        s.mGrowthSize = growthSize;
        if (s.mpPages != nullptr) {
            return true;
        }
        s.mpPages = PageCreate(s, mainSize, true);
        return s.mpPages != nullptr;
    }

    // Frees every page, the main page included.
    static void DeInit() {
        State& s = Get();
        for (sLSAPage* page = s.mpPages; page != nullptr;) {
            sLSAPage* const next = page->mpNext;
            PageFree(page);
            page = next;
        }
        s.mpPages = nullptr;
    }

    // Null for a request above kMaxBlock (before any page is added for it) or when no page can be had.
    [[nodiscard]] static void* Alloc(unsigned long size) {
        if (size > kMaxBlock || !Started()) {
            return nullptr;
        }
        const std::uint32_t zone = ZoneSize(static_cast<std::uint32_t>(size));
        State& s = Get();
        sLSAPage* page = nullptr;
        std::uint8_t* z = TakeExact(s, zone, &page);
        if (z == nullptr) {
            z = TakeSplit(s.mpPages, zone, &page);
        }
        if (z == nullptr) {
            sLSAPage* const grown = PageCreate(s, s.mGrowthSize, false);
            if (grown == nullptr) {
                return nullptr;
            }
            sLSAPage** tail = &s.mpPages;
            while (*tail != nullptr) {
                tail = &(*tail)->mpNext;
            }
            *tail = grown;
            z = TakeSplit(grown, zone, &page);
            if (z == nullptr) {
                return nullptr;
            }
        }
        const std::uint32_t taken = z[0];
        MarkUsed(z, taken);
        ++page->mAllocCount;
        page->mAllocBytes += static_cast<std::int32_t>(taken);
        return z + 1;
    }

    // Null is ignored. A block whose zone is damaged, or that lies in no page, stops the program.
    static void DeAlloc(void* block) {
        if (block == nullptr) {
            return;
        }
        auto* const z = static_cast<std::uint8_t*>(block) - 1;
        sLSAPage* const page = PageOf(static_cast<std::uint8_t*>(block));
        if (page == nullptr) {
            OSPanic("PyraSmallAlloc", 0, "PyraSmallAlloc::DeAlloc: block %p lies in no page", block);
        }
        const std::uint32_t size = z[0] & ~1u;
        const bool fits = size >= kMinZone && z + size <= page->mpData + page->mPageSize;
        if ((z[0] & 1u) == 0 || !fits || z[size - 1] != size) {
            OSPanic("PyraSmallAlloc", 0, "PyraSmallAlloc::DeAlloc: damaged block %p", block);
        }
        z[0] = static_cast<std::uint8_t>(size);
        --page->mAllocCount;
        page->mAllocBytes -= static_cast<std::int32_t>(size);

        std::uint8_t* run = z;
        std::uint32_t length = size;
        // A full zone never merges with a run that is full already: nothing bigger could be made of it.
        for (;;) {
            std::uint8_t* const next = run + length;
            const std::uint32_t nextSize = next[0];
            if ((nextSize & 1u) != 0 || (nextSize == kMaxZone && length >= kMaxZone)) {
                break;
            }
            Unlink(page, next);
            length += nextSize;
        }
        for (;;) {
            const std::uint32_t prevSize = run[-1];
            std::uint8_t* const prev = run - prevSize;
            if ((prev[0] & 1u) != 0 || (prevSize == kMaxZone && length >= kMaxZone)) {
                break;
            }
            Unlink(page, prev);
            run = prev;
            length += prevSize;
        }
        BinsBuild(page, run, length);

        if (page->mAllocCount == 0 && page->mMainFlag == 0) {
            State& s = Get();
            for (sLSAPage** link = &s.mpPages; *link != nullptr; link = &(*link)->mpNext) {
                if (*link == page) {
                    *link = page->mpNext;
                    break;
                }
            }
            PageFree(page);
        }
    }

    // A block whose address is a multiple of alignment (a power of two; 0 counts as 1); the byte before it
    // holds its distance from the underlying block. Null when size plus alignment reaches kMaxAligned.
    [[nodiscard]] static void* AlignedAlloc(unsigned long size, unsigned long alignment) {
        if (alignment == 0) {
            alignment = 1;
        }
        if (size + alignment >= kMaxAligned || (alignment & (alignment - 1)) != 0) {
            return nullptr;
        }
        auto* const raw = static_cast<std::uint8_t*>(Alloc(size + alignment));
        if (raw == nullptr) {
            return nullptr;
        }
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + alignment) & ~(alignment - 1);
        auto* const block = raw + (at - reinterpret_cast<std::uintptr_t>(raw));
        block[-1] = static_cast<std::uint8_t>(block - raw);
        return block;
    }

    // Null is ignored.
    static void AlignedDeAlloc(void* block) {
        if (block != nullptr) {
            auto* const aligned = static_cast<std::uint8_t*>(block);
            DeAlloc(aligned - aligned[-1]);
        }
    }

    // Where pages come from when the allocator starts itself on a first request (null: the game heap), and
    // where later growth pages come from. Every page goes back to the allocator that gave it.
    static void SetPageAllocator(QV::Allocator::ICoreAllocator* allocator) { Get().mpAllocator = allocator; }

    // Blocks handed out and not yet returned.
    [[nodiscard]] static std::uint32_t UsedCount() {
        std::uint32_t used = 0;
        for (const sLSAPage* page = Get().mpPages; page != nullptr; page = page->mpNext) {
            used += static_cast<std::uint32_t>(page->mAllocCount);
        }
        return used;
    }
    // Pages held, the main page first.
    [[nodiscard]] static std::uint32_t PageCount() {
        std::uint32_t count = 0;
        for (const sLSAPage* page = Get().mpPages; page != nullptr; page = page->mpNext) {
            ++count;
        }
        return count;
    }
    // Free zones of one size on the page of that index (0 = the main page).
    [[nodiscard]] static std::uint32_t FreeZoneCount(std::uint32_t pageIndex, std::uint32_t zoneSize) {
        const sLSAPage* page = Get().mpPages;
        for (; page != nullptr && pageIndex > 0; --pageIndex) {
            page = page->mpNext;
        }
        if (page == nullptr || zoneSize > kMaxZone) {
            return 0;
        }
        std::uint32_t count = 0;
        for (std::uint16_t at = page->mpFreeBins[zoneSize]; at != 0; at = Link(page->mpData + at, kNextLink)) {
            ++count;
        }
        return count;
    }
    // The size of the zone that holds a block Alloc returned.
    [[nodiscard]] static std::uint32_t ZoneOf(const void* block) {
        return static_cast<const std::uint8_t*>(block)[-1] & ~1u;
    }

private:
    static constexpr std::size_t kPrevLink = 2;
    static constexpr std::size_t kNextLink = 4;
    static constexpr std::uint32_t kEdgeZone = 8;  // the permanent zones at both ends of a data area

    struct sLSAPage {
        std::uint16_t mpFreeBins[255];  // head of each size's free list, as offsets from mpData; 0 = empty
        std::int32_t mFreeBinCount;
        std::int32_t mAllocCount;
        std::int32_t mAllocBytes;
        std::int32_t mPageSize;
        std::uint32_t mMainFlag;
        std::uint8_t* mpData;
        sLSAPage* mpNext;
        QV::Allocator::ICoreAllocator* mpSource;  // where the page goes back
    };
    static_assert(sizeof(sLSAPage) <= kHeaderSize, "the page header fits before the data area");

    struct State {
        QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
        sLSAPage* mpPages = nullptr;
        std::uint32_t mMainSize = kMainSize;
        std::uint32_t mGrowthSize = kGrowthSize;
    };

    static State& Get() {
        static State state;
        return state;
    }

    // Zone offsets are 16-bit and the data area needs room for its two edge zones and one zone between.
    static constexpr bool PageSizeFits(std::uint32_t size) {
        return size % 2 == 0 && size >= kHeaderSize + 2 * kEdgeZone + kMinZone && size - kHeaderSize <= 0x10000;
    }

    static constexpr std::uint32_t ZoneSize(std::uint32_t size) {
        const std::uint32_t zone = (size + 2 + 1) & ~1u;
        return zone < kMinZone ? kMinZone : zone;
    }

    // Before Init, the first request starts the allocator on the page allocator with the runtime's sizes.
    static bool Started() {
        State& s = Get();
        if (s.mpPages != nullptr) {
            return true;
        }
        QV::Allocator::ICoreAllocator* const allocator =
            s.mpAllocator != nullptr
                ? s.mpAllocator
                : static_cast<QV::Allocator::ICoreAllocator*>(KRELL::GlobalAllocator::GetSingleton());
        s.mpPages = PageCreate(s, s.mMainSize, true, allocator);
        return s.mpPages != nullptr;
    }

    static std::uint16_t Link(const std::uint8_t* z, std::size_t which) {
        std::uint16_t value = 0;
        std::memcpy(&value, z + which, sizeof value);
        return value;
    }
    static void SetLink(std::uint8_t* z, std::size_t which, std::uint16_t value) {
        std::memcpy(z + which, &value, sizeof value);
    }
    static std::uint16_t OffsetOf(const sLSAPage* page, const std::uint8_t* z) {
        return static_cast<std::uint16_t>(z - page->mpData);
    }

    static void MarkUsed(std::uint8_t* z, std::uint32_t size) {
        if ((size & 1u) != 0) {
            OSPanic("PyraSmallAlloc", 0, "PyraSmallAlloc: zone of odd size %u", size);
        }
        z[0] = static_cast<std::uint8_t>(size | 1u);
        z[size - 1] = static_cast<std::uint8_t>(size);
    }

    // Writes a free zone and pushes it at the head of its size's list.
    static void Push(sLSAPage* page, std::uint8_t* z, std::uint32_t size) {
        z[0] = static_cast<std::uint8_t>(size);
        z[size - 1] = static_cast<std::uint8_t>(size);
        const std::uint16_t head = page->mpFreeBins[size];
        SetLink(z, kPrevLink, 0);
        SetLink(z, kNextLink, head);
        if (head != 0) {
            SetLink(page->mpData + head, kPrevLink, OffsetOf(page, z));
        } else {
            ++page->mFreeBinCount;
        }
        page->mpFreeBins[size] = OffsetOf(page, z);
    }

    static void Unlink(sLSAPage* page, std::uint8_t* z) {
        const std::uint32_t size = z[0] & ~1u;
        const std::uint16_t prev = Link(z, kPrevLink);
        const std::uint16_t next = Link(z, kNextLink);
        if (prev != 0) {
            SetLink(page->mpData + prev, kNextLink, next);
        } else {
            page->mpFreeBins[size] = next;
            if (next == 0) {
                --page->mFreeBinCount;
            }
        }
        if (next != 0) {
            SetLink(page->mpData + next, kPrevLink, prev);
        }
    }

    // Turns a run of free bytes into free zones: full zones while more than 262 bytes remain, then one zone,
    // or two when 256 to 262 bytes remain, so that neither is under 8 nor over 254.
    static void BinsBuild(sLSAPage* page, std::uint8_t* at, std::uint32_t length) {
        while (length > kMaxZone + kMinZone) {
            Push(page, at, kMaxZone);
            at += kMaxZone;
            length -= kMaxZone;
        }
        if (length <= kMaxZone) {
            Push(page, at, length);
            return;
        }
        const std::uint32_t half = length / 2;
        const std::uint32_t first = (half + 1) & ~1u;
        Push(page, at, first);
        Push(page, at + first, length - first);
    }

    static sLSAPage* PageCreate(State& s, std::uint32_t size, bool main,
                                QV::Allocator::ICoreAllocator* allocator = nullptr) {
        if (allocator == nullptr) {
            allocator = s.mpAllocator != nullptr
                            ? s.mpAllocator
                            : static_cast<QV::Allocator::ICoreAllocator*>(KRELL::GlobalAllocator::GetSingleton());
        }
        void* const memory = allocator->Alloc(size, "PyraSmallAlloc::PageCreate::", 0, 16, 0);
        if (memory == nullptr) {
            return nullptr;
        }
        auto* const page = new (memory) sLSAPage{};
        page->mpData = static_cast<std::uint8_t*>(memory) + kHeaderSize;
        page->mPageSize = static_cast<std::int32_t>(size - kHeaderSize);
        page->mMainFlag = main ? 1u : 0u;
        page->mpSource = allocator;
        MarkUsed(page->mpData, kEdgeZone);
        MarkUsed(page->mpData + page->mPageSize - kEdgeZone, kEdgeZone);
        BinsBuild(page, page->mpData + kEdgeZone, static_cast<std::uint32_t>(page->mPageSize) - 2 * kEdgeZone);
        return page;
    }

    static void PageFree(sLSAPage* page) {
        QV::Allocator::ICoreAllocator* const source = page->mpSource;
        page->~sLSAPage();
        source->Free(page, 0);
    }

    static sLSAPage* PageOf(const std::uint8_t* block) {
        for (sLSAPage* page = Get().mpPages; page != nullptr; page = page->mpNext) {
            if (block > page->mpData && block < page->mpData + page->mPageSize) {
                return page;
            }
        }
        return nullptr;
    }

    // Best fit: the head of the list of exactly that size on the first page that has one.
    static std::uint8_t* TakeExact(State& s, std::uint32_t zone, sLSAPage** owner) {
        for (sLSAPage* page = s.mpPages; page != nullptr; page = page->mpNext) {
            if (page->mFreeBinCount > 0 && page->mpFreeBins[zone] != 0) {
                std::uint8_t* const z = page->mpData + page->mpFreeBins[zone];
                Unlink(page, z);
                *owner = page;
                return z;
            }
        }
        return nullptr;
    }

    // The smallest larger zone from the first page onward that has one; the block is carved from its back
    // and the front goes back on a list when it can still be a zone.
    static std::uint8_t* TakeSplit(sLSAPage* first, std::uint32_t zone, sLSAPage** owner) {
        for (sLSAPage* page = first; page != nullptr; page = page->mpNext) {
            for (std::uint32_t g = zone; g <= kMaxZone; g += 2) {
                if (page->mpFreeBins[g] == 0) {
                    continue;
                }
                std::uint8_t* const z = page->mpData + page->mpFreeBins[g];
                Unlink(page, z);
                *owner = page;
                if (g - zone < kMinZone) {
                    return z;
                }
                Push(page, z, g - zone);
                std::uint8_t* const back = z + (g - zone);
                back[0] = static_cast<std::uint8_t>(zone);
                return back;
            }
        }
        return nullptr;
    }
};
