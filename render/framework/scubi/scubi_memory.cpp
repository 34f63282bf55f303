/*
 * Backs the value channels with two kinds of storage that must not be mixed: blocks from
 * SmallAlloc or NameCopy go back through SmallFree, and blocks from Alloc through Free. The second
 * pair works only while SCUBI::mpAllocator is set.
 */
#include "render/framework/scubi/scubi_memory.h"

#include <cstring>

#include "foundation/memory/pyra_small_alloc.h"
#include "render/framework/scubi/scubi.h"

namespace scubi {

// Small blocks start at odd addresses; records need their alignment, so every block is taken aligned.
void* SmallAlloc(std::size_t size) {
    return PyraSmallAlloc::AlignedAlloc(size, kSmallAlignment);
}

void SmallFree(void* block) {
    PyraSmallAlloc::AlignedDeAlloc(block);
}

char* NameCopy(const char* name, char stop1, char stop2) {
    if (name == nullptr) {
        return nullptr;
    }
    std::size_t n = 0;
    // A stop character of 0 is switched off: "a.b" with '.' gives "a", without it the whole name.
    while (name[n] != 0 && (stop1 == 0 || name[n] != stop1) && (stop2 == 0 || name[n] != stop2)) {
        ++n;
    }
    auto* copy = static_cast<char*>(SmallAlloc(n + 1));
    if (copy != nullptr) {
        std::memcpy(copy, name, n);
        copy[n] = 0;
    }
    return copy;
}

bool SameNameNoCase(const char* a, const char* b, std::size_t n) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < n; ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
        // Both strings end here, so the bytes after the terminator are not read even if n is
        // larger.
        if (a[i] == 0) {
            return true;
        }
    }
    return true;
}

void* Alloc(std::size_t size, const char* name, unsigned int align) {
    return SCUBI::mpAllocator != nullptr ? SCUBI::mpAllocator->Alloc(size, name, 0, align, 0) : nullptr;
}

void Free(void* block) {
    if (block != nullptr && SCUBI::mpAllocator != nullptr) {
        SCUBI::mpAllocator->Free(block, 0);
    }
}

}  // namespace scubi
