#include "platform/gx/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace Host {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

[[nodiscard]] std::size_t WholePages(const std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

void* GXAllocateLarge(const std::size_t bytes) noexcept {
    if (bytes < kGXLargeBlockBytes) {
        return std::malloc(bytes);
    }
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) {
        return nullptr;
    }
    // Mapped a page over, so that a start on a large page's boundary lies inside; the rest is given back.
    const std::size_t size = WholePages(bytes);
    void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + kLargePage - 1) / kLargePage * kLargePage;
    if (start != at) {
        munmap(mapped, start - at);
    }
    if (const std::size_t after = kLargePage - (start - at); after != 0) {
        munmap(reinterpret_cast<void*>(start + size), after);
    }
    // Only advice: where the kernel has no large page to give, the block is made of small ones.
    madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void GXFreeLarge(void* block, const std::size_t bytes) noexcept {
    if (bytes < kGXLargeBlockBytes) {
        std::free(block);
    } else if (block != nullptr) {
        munmap(block, WholePages(bytes));
    }
}

}  // namespace Host
