// The front end's one allocation path: every block is tagged with a name, a source file and a line, and
// comes from the heap the front-end manager hands over.
#pragma once
#include <cstddef>

#include "foundation/memory/allocator.h"

extern QV::Allocator::ITaggedAllocator* gpAllocator;

// Points the front end at its heap; null stands for "no heap yet".
void InitFEngMemoryPool(QV::Allocator::ITaggedAllocator* heap);
void CloseFEngMemoryPool();

// Null when no heap is set or the heap is out of memory.
[[nodiscard]] void* FEngMallocImpl(std::size_t size, const char* name, const char* file, int line);
// Ignores null, and blocks returned after the heap was closed (they went with the heap).
void FEngFree(void* block);

template <typename T>
[[nodiscard]] T* FEngMallocArray(std::size_t count, const char* name) {
    return static_cast<T*>(FEngMallocImpl(count * sizeof(T), name, __FILE__, __LINE__));
}

void FEngMemCpy(void* dest, const void* src, std::size_t size);
void FEngMemSet(void* dest, int value, std::size_t size);
void FEngStrCpy(char* dest, const char* src);
[[nodiscard]] std::size_t FEngStrLen(const char* text);
[[nodiscard]] int FEngStrCmp(const char* a, const char* b);
[[nodiscard]] int FEngStrICmp(const char* a, const char* b);
