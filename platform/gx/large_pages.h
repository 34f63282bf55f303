// Memory for the large blocks the pixel walk reads out of order: a big texture's texels, sampled along a
// line that crosses a row of texels (and a page of 4 KiB) at every few pixels. Each such block is mapped on
// its own and marked for the kernel's 2 MiB pages, so that those reads do not miss the address translation
// cache at every row; smaller blocks come from the C heap, as HostAllocator's do.
#pragma once
#include <cstddef>
#include <limits>
#include <vector>

#include "platform/os/os_report.h"

namespace Host {

// Blocks of this many bytes or more are mapped on their own, in whole large pages.
inline constexpr std::size_t kGXLargeBlockBytes = std::size_t{1} << 20;

// A block of bytes (null when there is no memory for it), freed by GXFreeLarge with the same size.
[[nodiscard]] void* GXAllocateLarge(std::size_t bytes) noexcept;
void GXFreeLarge(void* block, std::size_t bytes) noexcept;

template <class T>
struct GXLargePageAllocator {
    using value_type = T;

    GXLargePageAllocator() noexcept = default;
    template <class U>
    constexpr GXLargePageAllocator(const GXLargePageAllocator<U>&) noexcept {}

    [[nodiscard]] T* allocate(const std::size_t count) {
        void* block = count <= std::numeric_limits<std::size_t>::max() / sizeof(T)
                          ? GXAllocateLarge(count * sizeof(T))
                          : nullptr;
        if (block == nullptr) {
            OSPanic(__FILE__, __LINE__, "the host is out of memory (%zu blocks of %zu bytes)\n", count, sizeof(T));
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, const std::size_t count) noexcept { GXFreeLarge(block, count * sizeof(T)); }

    template <class U>
    friend bool operator==(const GXLargePageAllocator&, const GXLargePageAllocator<U>&) noexcept {
        return true;
    }
};

template <class T>
using GXLargeVector = std::vector<T, GXLargePageAllocator<T>>;

}  // namespace Host
