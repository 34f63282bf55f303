// Memory the host keeps for itself, taken from the C allocation functions: in the game executable every
// operator new serves the console's game heap, whose budget is the game's alone and which has no room for
// host caches of many megabytes, nor for host buffers that come and go between the game's own blocks.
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
        void* block =
            count <= std::numeric_limits<std::size_t>::max() / sizeof(T) ? std::malloc(count * sizeof(T)) : nullptr;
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

// While one lives on a thread, the game program's operator new serves that thread from the C heap, as
// HostAllocator does: the host's own work (the graphics processor's recording, drawing and pictures) then
// neither takes the game heap's room nor splits its free space. Its blocks may be deleted anywhere: the
// program's operator delete tells the heaps apart by address.
class HostMemoryScope {
public:
    HostMemoryScope() noexcept { ++Depth(); }
    ~HostMemoryScope() { --Depth(); }
    HostMemoryScope(const HostMemoryScope&) = delete;
    HostMemoryScope& operator=(const HostMemoryScope&) = delete;

    [[nodiscard]] static bool Active() noexcept { return Depth() > 0; }

private:
    static int& Depth() noexcept {
        static thread_local int depth = 0;
        return depth;
    }
};

}  // namespace Host
