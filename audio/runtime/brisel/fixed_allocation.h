// Class-level pools of the audio service objects: each class draws its objects from pages of N, taken
// from the allocator the audio services set, and gives back whole pages that hold no live object.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace audio {

inline constexpr const char* kPoolPageName = "Audio::CPagedBlockAllocator::AddPage::PageBlock";

// The pool of one class: a free list threaded through the free objects' first word and a list of pages,
// each one link word followed by N objects.
template <class T, std::size_t N>
class CPagedBlockAllocator {
public:
    static_assert(N > 0);

    CPagedBlockAllocator() = default;
    ~CPagedBlockAllocator() { FreeAllPages(); }
    CPagedBlockAllocator(const CPagedBlockAllocator&) = delete;
    CPagedBlockAllocator& operator=(const CPagedBlockAllocator&) = delete;

    // Sizes other than T's get nothing: a derived class of another size can't use the pool.
    [[nodiscard]] void* Alloc(std::size_t size) {
        if (mFreeList == nullptr && mpAllocator != nullptr) {
            AddPage();
        }
        if (size != sizeof(T) || mFreeList == nullptr) {
            return nullptr;
        }
        FreeObject* object = mFreeList;
        mFreeList = object->mNext;
        return object;
    }

    // Pages are not returned here.
    void Free(void* p) {
        if (p != nullptr) {
            Push(p);
        }
    }

    // Acts only when the pool gains its first allocator (one page at once) or loses it (every page freed).
    void SetAllocator(QV::Allocator::IAllocator* allocator) {
        if (mpAllocator == nullptr && allocator != nullptr) {
            mpAllocator = allocator;
            AddPage();
        } else if (mpAllocator != nullptr && allocator == nullptr) {
            FreeAllPages();
        }
    }

    // Frees every page whose N objects are all free, except the first page the pool received.
    void TrimPages() {
        Page** link = &mpPages;
        while (*link != nullptr) {
            Page* page = *link;
            if (page->mNext == nullptr || CountFree(page) != N) {
                link = &page->mNext;
                continue;
            }
            FreeObject** entry = &mFreeList;
            while (*entry != nullptr) {
                if (Contains(page, *entry)) {
                    *entry = (*entry)->mNext;
                } else {
                    entry = &(*entry)->mNext;
                }
            }
            *link = page->mNext;
            mpAllocator->Free(page, kPageBytes);
        }
    }

    [[nodiscard]] QV::Allocator::IAllocator* GetAllocator() const { return mpAllocator; }
    [[nodiscard]] std::size_t PageCount() const {
        std::size_t count = 0;
        for (const Page* page = mpPages; page != nullptr; page = page->mNext) {
            ++count;
        }
        return count;
    }

private:
    struct FreeObject {
        FreeObject* mNext;
    };
    struct Page {
        Page* mNext;
    };
    static_assert(sizeof(T) >= sizeof(FreeObject), "a free object holds the free list's link");
    static constexpr std::size_t kAlign = alignof(T) > alignof(Page) ? alignof(T) : alignof(Page);
    static constexpr std::size_t kLinkBytes = (sizeof(Page) + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kPageBytes = kLinkBytes + N * sizeof(T);

    static unsigned char* Objects(Page* page) { return reinterpret_cast<unsigned char*>(page) + kLinkBytes; }
    static bool Contains(Page* page, const void* p) {
        const auto* byte = static_cast<const unsigned char*>(p);
        return byte >= Objects(page) && byte < Objects(page) + N * sizeof(T);
    }

    void Push(void* p) {
        auto* object = static_cast<FreeObject*>(p);
        object->mNext = mFreeList;
        mFreeList = object;
    }

    void AddPage() {
        const QV::TagValuePair alignTag{QV::TagValuePair::kAlignment, kAlign, nullptr};
        const QV::TagValuePair nameTag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kPoolPageName),
                                       &alignTag};
        auto* page = static_cast<Page*>(mpAllocator->Alloc(kPageBytes, &nameTag));
        if (page == nullptr) {
            return;
        }
        page->mNext = mpPages;
        mpPages = page;
        // In address order, so the highest object is handed out first.
        for (std::size_t i = 0; i < N; ++i) {
            Push(Objects(page) + i * sizeof(T));
        }
    }

    [[nodiscard]] std::size_t CountFree(Page* page) const {
        std::size_t count = 0;
        for (const FreeObject* object = mFreeList; object != nullptr; object = object->mNext) {
            count += Contains(page, object) ? 1 : 0;
        }
        return count;
    }

    void FreeAllPages() {
        if (mpAllocator != nullptr) {
            while (mpPages != nullptr) {
                Page* next = mpPages->mNext;
                mpAllocator->Free(mpPages, kPageBytes);
                mpPages = next;
            }
        }
        mpPages = nullptr;
        mFreeList = nullptr;
        mpAllocator = nullptr;
    }

    FreeObject* mFreeList = nullptr;
    QV::Allocator::IAllocator* mpAllocator = nullptr;
    Page* mpPages = nullptr;
};

// The base that gives class T its pool: `class CatEmitter : public FixedAllocation<CatEmitter, 128>`.
template <class T, std::size_t N>
class FixedAllocation {
public:
    static constexpr std::size_t kPageObjects = N;

    // noexcept: a new-expression then checks for null before constructing.
    static void* operator new(std::size_t size) noexcept { return GetAllocator().Alloc(size); }
    static void operator delete(void* p) { GetAllocator().Free(p); }
    static void SetClassAllocator(QV::Allocator::IAllocator* allocator) { GetAllocator().SetAllocator(allocator); }
    static void TrimAllocatorPages() { GetAllocator().TrimPages(); }
    static CPagedBlockAllocator<T, N>& GetAllocator() {
        static CPagedBlockAllocator<T, N> pool;
        return pool;
    }
};

}  // namespace audio
