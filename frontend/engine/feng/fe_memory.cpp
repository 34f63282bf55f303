/*
 * Sends the front end's allocations to one heap it borrows through gpAllocator, and wraps the C
 * memory and string routines. InitFEngMemoryPool has to run before the first allocation, and
 * blocks have to be freed before CloseFEngMemoryPool, which only clears the pointer and releases
 * nothing itself.
 */
#include "frontend/engine/feng/fe_memory.h"

#include <strings.h>
#include <cstdint>
#include <cstring>

QV::Allocator::ITaggedAllocator* gpAllocator = nullptr;

void InitFEngMemoryPool(QV::Allocator::ITaggedAllocator* heap) {
    gpAllocator = heap;
}

void CloseFEngMemoryPool() {
    gpAllocator = nullptr;
}

void* FEngMallocImpl(const std::size_t size, const char* name, const char* file, const int line) {
    if (gpAllocator == nullptr) {
        return nullptr;
    }
    // Read from the first record on: the line, then the file, then the name.
    const QV::TagValuePair nameTag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
    // Each record points to the one built before it. All three are locals, so the chain is valid
    // only during the Alloc call.
    const QV::TagValuePair fileTag{5, reinterpret_cast<std::uintptr_t>(file), &nameTag};
    const QV::TagValuePair lineTag{6, static_cast<std::uintptr_t>(line), &fileTag};
    return gpAllocator->Alloc(size, &lineTag);
}

void FEngFree(void* block) {
    if (block == nullptr || gpAllocator == nullptr) {
        return;
    }
    gpAllocator->Free(block, 0);
}

void FEngMemCpy(void* dest, const void* src, const std::size_t size) {
    std::memcpy(dest, src, size);
}
void FEngMemSet(void* dest, const int value, const std::size_t size) {
    std::memset(dest, value, size);
}
// dest needs room for the text and its terminating zero; no length is checked.
void FEngStrCpy(char* dest, const char* src) {
    std::strcpy(dest, src);
}
std::size_t FEngStrLen(const char* text) {
    return std::strlen(text);
}
int FEngStrCmp(const char* a, const char* b) {
    return std::strcmp(a, b);
}
int FEngStrICmp(const char* a, const char* b) {
    return strcasecmp(a, b);
}
