// Named allocation operators. Every block the engine allocates carries a name; where the blocks come
// from is decided by the program: the game executable routes them to the game heap, while libraries,
// tests and tools keep the standard heap, so that plain delete always matches.
#pragma once
#include <cstddef>

#include "foundation/memory/allocator.h"

void* operator new(std::size_t size, const char* name);
void* operator new[](std::size_t size, const char* name);
// The name, followed by the caller's tag chain.
void* operator new(std::size_t size, const char* name, const QV::TagValuePair& tags);
void* operator new[](std::size_t size, const char* name, const QV::TagValuePair& tags);
// The container library's forms: the flags, debug flags, file and line are ignored.
void* operator new[](std::size_t size, const char* name, int flags, unsigned int debugFlags, const char* file,
                     int line);
// The container library's aligned form: the block's address plus alignmentOffset is a multiple of
// alignment. The standard heap cannot place an offset and honours the alignment alone; there a block
// aligned beyond __STDCPP_DEFAULT_NEW_ALIGNMENT__ is released with ReleaseAligned.
void* operator new[](std::size_t size, std::size_t alignment, std::size_t alignmentOffset, const char* name, int flags,
                     unsigned int debugFlags, const char* file, int line);

// Only called if a constructor fails, which nothing here does; present so the forms pair up.
void operator delete(void* block, const char* name) noexcept;
void operator delete[](void* block, const char* name) noexcept;
void operator delete(void* block, const char* name, const QV::TagValuePair& tags) noexcept;
void operator delete[](void* block, const char* name, const QV::TagValuePair& tags) noexcept;
void operator delete[](void* block, const char* name, int flags, unsigned int debugFlags, const char* file,
                       int line) noexcept;
void operator delete[](void* block, std::size_t alignment, std::size_t alignmentOffset, const char* name, int flags,
                       unsigned int debugFlags, const char* file, int line) noexcept;

namespace KRELL {
// The function behind the named operators: the tag chain of the request (name first) and whether the
// block is released with delete[]. The standard heap unless a program installs its own.
using NamedAllocFunction = void* (*)(std::size_t size, const QV::TagValuePair* tags, bool array);
void SetNamedAllocFunction(NamedAllocFunction function);
// Releases a block of the aligned container form, whichever heap the program uses.
void ReleaseAligned(void* block, std::size_t alignment) noexcept;
}  // namespace KRELL
