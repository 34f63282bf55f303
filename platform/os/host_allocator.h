// Memory the host keeps for itself (the rasteriser's decoded textures), taken from the C allocation
// functions: in the game executable every operator new serves the console's game heap, whose budget is the
// game's alone and which has no room for host caches of many megabytes.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/os/os_report.h"

namespace Host {

template <class T>
struct HostAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t), "malloc's alignment serves the type");
    using value_type = T;

    HostAllocator() noexcept = default;
    template <class U>
    constexpr HostAllocator(const HostAllocator<U>&) noexcept {}

    [[nodiscard]] T* allocate(const std::size_t count) {
        void* block = count <= std::numeric_limits<std::size_t>::max() / sizeof(T) ? std::malloc(count * sizeof(T))
                                                                                  : nullptr;
        if (block == nullptr) {
            OSPanic(__FILE__, __LINE__, "the host is out of memory (%zu blocks of %zu bytes)\n", count, sizeof(T));
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

    template <class U>
    friend bool operator==(const HostAllocator&, const HostAllocator<U>&) noexcept {
        return true;
    }
};

template <class T>
using HostVector = std::vector<T, HostAllocator<T>>;

}  // namespace Host
