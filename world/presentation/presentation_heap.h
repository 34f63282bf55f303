// The presentation heap: one 48 KB local heap from which every container of the presentation code takes
// its memory, through the stateless allocator type below.
#pragma once
#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "foundation/core/singleton.h"

namespace KRELL {
class LocalAllocator;
}

class PresentationSTLAllocator : public Singleton<PresentationSTLAllocator> {
public:
    static constexpr int kHeapSize = 0xC000;
    static constexpr const char* kHeapName = "presentation::local::qvstl";

    PresentationSTLAllocator() = default;
    // The heap is deliberately kept: containers of static objects may still hold blocks of it.
    ~PresentationSTLAllocator() override = default;

    // Creates the heap on the global allocator; false when it could not be made.
    bool Init();
    [[nodiscard]] KRELL::LocalAllocator* GetHeap() const { return mpAllocator; }

    // The block from the presentation heap; halts the program when there is no heap or no room, since
    // the containers using it have no way to report a failure.
    [[nodiscard]] static void* Allocate(std::size_t size);
    static void Deallocate(void* block);

    KRELL::LocalAllocator* mpAllocator = nullptr;
};

// The allocator type of every presentation container; it holds no state, so all are interchangeable.
template <class T>
class qvstl_presentation_allocator {
public:
    using value_type = T;

    qvstl_presentation_allocator() = default;
    explicit qvstl_presentation_allocator(const char* /*name*/) {}
    template <class U>
    qvstl_presentation_allocator(const qvstl_presentation_allocator<U>& /*other*/) {}  // NOLINT: rebinding

    [[nodiscard]] T* allocate(std::size_t count) {
        return static_cast<T*>(PresentationSTLAllocator::Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t /*count*/) { PresentationSTLAllocator::Deallocate(block); }

    template <class U>
    bool operator==(const qvstl_presentation_allocator<U>& /*other*/) const {
        return true;
    }
};

namespace Presentation {

template <class T>
using List = std::list<T, qvstl_presentation_allocator<T>>;
template <class T>
using Vector = std::vector<T, qvstl_presentation_allocator<T>>;
using String = std::basic_string<char, std::char_traits<char>, qvstl_presentation_allocator<char>>;
using WideString = std::basic_string<char16_t, std::char_traits<char16_t>, qvstl_presentation_allocator<char16_t>>;

}  // namespace Presentation
