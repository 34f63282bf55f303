// Named allocation operators. Every block the engine allocates carries a name; where the blocks come
// from is decided by the program: the game executable routes them to the game heap, while libraries,
// tests and tools keep the standard heap, so that plain delete always matches.
#pragma once
#include <cstddef>

void* operator new(std::size_t size, const char* name);
void* operator new[](std::size_t size, const char* name);
// Only called if a constructor fails, which nothing here does; present so the forms pair up.
void operator delete(void* block, const char* name) noexcept;
void operator delete[](void* block, const char* name) noexcept;

namespace KRELL {
// The function behind the named operators; the standard heap unless a program installs its own.
using NamedAllocFunction = void* (*)(std::size_t size, const char* name);
void SetNamedAllocFunction(NamedAllocFunction function);
}  // namespace KRELL
