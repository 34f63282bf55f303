// Where the value channels keep their records: small fixed records and name copies in the effects
// runtime's small blocks, larger tables and buffers in the service's allocator.
#pragma once
#include <cstddef>
#include <new>

namespace scubi {

// A value-initialised record, or null when the small blocks are out.
template <typename T>
[[nodiscard]] T* SmallNew();
void SmallFree(void* block);

// An owned copy of name up to its first NUL or either stop character (0 for none); null for a null
// name or when no block is free.
[[nodiscard]] char* NameCopy(const char* name, char stop1 = 0, char stop2 = 0);
// ASCII case-insensitive equality of the first n bytes.
[[nodiscard]] bool SameNameNoCase(const char* a, const char* b, std::size_t n);

// From the service's allocator; null when it has none or refuses.
[[nodiscard]] void* Alloc(std::size_t size, const char* name, unsigned int align = 16);
void Free(void* block);

inline constexpr std::size_t kSmallAlignment = 8;  // every small block's address is a multiple of it
[[nodiscard]] void* SmallAlloc(std::size_t size);

template <typename T>
T* SmallNew() {
    static_assert(alignof(T) <= kSmallAlignment, "small records keep their alignment");
    static_assert(sizeof(T) + kSmallAlignment < 255, "a small record fits one aligned small block");
    void* block = SmallAlloc(sizeof(T));
    return block != nullptr ? new (block) T{} : nullptr;
}

}  // namespace scubi
