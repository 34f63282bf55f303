// What the game executable's allocation operators do: every block comes from the game heap, except on a
// thread inside a host memory scope (Host::HostMemoryScope), whose blocks come from the C heap. Only the
// game installs them (its program_allocation.cpp); libraries, tests and tools keep the standard heap.
#pragma once
#include <cstddef>

#include "foundation/memory/allocator.h"

namespace KRELL {

inline constexpr char kNewName[] = "new::";
inline constexpr char kNewArrayName[] = "new[]::";
// Unnamed blocks are high-memory requests. The console asked for no extra alignment; the host's
// operator new must return blocks aligned for any fundamental type, so they are 16-byte aligned here.
inline constexpr unsigned int kUnnamedNewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
inline constexpr unsigned int kUnnamedNewFlags = 1;

// Unnamed new and new[]; alignment 0 asks for the default above.
[[nodiscard]] void* GameHeapNew(std::size_t size, bool array, std::size_t alignment = 0);
// The named forms: the chain starts with the name; the game heap's own default alignment (16) applies.
[[nodiscard]] void* GameHeapNamedAlloc(std::size_t size, const QV::TagValuePair* tags, bool array);
// Null is ignored (and does not create the game heap); a block outside the game heap goes back to the C heap.
void GameHeapDelete(void* block);

}  // namespace KRELL
