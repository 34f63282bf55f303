/*
 * Passes the movie library's memory requests to the two functions installed in movra_sys. With an
 * allocator set, decoder memory goes through Vp6::Alloc to that allocator; MyAllocator adds a size
 * word and takes its block from MovraAlloc. Blocks must be freed along the path they came by,
 * because MyAllocator returns a pointer four bytes into its block.
 */
#include "framework/movie/movie_system.h"

#include <cstdlib>
#include <cstring>

#include "platform/vp6/vp6.h"

namespace MOVRA {

MOVRA_SYSTEM movra_sys;
MyAllocator myalloc;

void* MovraAlloc(const char* name, std::size_t size, int alignment) {
    if (movra_sys.AllocMemFunc == nullptr || size > 0xFFFFFFFFu) {
        return nullptr;
    }
    return movra_sys.AllocMemFunc(name, static_cast<std::uint32_t>(size), 0, 0, alignment, movra_sys.m_DefaultMemDir);
}

void MovraFree(void* block) {
    if (block != nullptr && movra_sys.FreeMemFunc != nullptr) {
        movra_sys.FreeMemFunc(block, &movra_sys);
    }
}

void* MyAllocator::Alloc(std::size_t size, const QV::TagValuePair*) {
    // Keeps the size plus its four-byte header within a signed 32-bit value, the type of the usage
    // counters.
    if (size > 0x7FFFFFFFu - 4u) {
        return nullptr;
    }
    auto* block = static_cast<std::uint8_t*>(MovraAlloc("MOVRA::MyAllocator::Alloc", size + 4, 4));
    if (block == nullptr) {
        return nullptr;
    }
    const auto stored = static_cast<std::uint32_t>(size);
    std::memcpy(block, &stored, sizeof stored);
    mMemUsage += static_cast<std::int32_t>(size);
    if (mMemUsage > mHighWater) {
        mHighWater = mMemUsage;
    }
    ++mAllocCount;
    return block + 4;
}

void MyAllocator::Free(void* block, std::size_t) {
    if (block == nullptr) {
        return;
    }
    // The size argument is ignored in favour of the stored word. A request for 100 bytes takes
    // 104, stores 100 and returns block + 4; freeing it steps back 4 and subtracts 100.
    auto* start = static_cast<std::uint8_t*>(block) - 4;
    std::uint32_t stored = 0;
    std::memcpy(&stored, start, sizeof stored);
    mMemUsage -= static_cast<std::int32_t>(stored);
    MovraFree(start);
}

}  // namespace MOVRA

namespace Vp6 {

namespace {
QV::Allocator::IAllocator* s_pAllocator = nullptr;
void* Hook(std::size_t size) {
    return Alloc(size);
}
void Unhook(void* block) {
    Free(block);
}
}  // namespace

void SetAllocator(QV::Allocator::IAllocator* allocator) {
    s_pAllocator = allocator;
    // Both hooks change together, so allocation and release stay paired.
    VP6_SetMemoryHooks(allocator != nullptr ? Hook : nullptr, allocator != nullptr ? Unhook : nullptr);
}

void* Alloc(std::size_t size) {
    const QV::TagValuePair none[1] = {};
    return s_pAllocator != nullptr ? s_pAllocator->Alloc(size, none) : std::malloc(size);
}

void Free(void* block) {
    if (s_pAllocator != nullptr) {
        s_pAllocator->Free(block, 0);
    } else {
        std::free(block);
    }
}

}  // namespace Vp6
