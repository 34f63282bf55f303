// A lookup table between keys and names, built as static data by its users (not owned). Lookups by
// name compare the name hash first and then the text ignoring case, so BuildHashes must run first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/hash/elf_hash.h"

struct sKeyString {
    std::uint32_t mKey;
    const char* mpString;
    std::uint32_t mHash;  // ELFHASH::BuildHash of mpString, filled by BuildHashes or by KeyStringsOf
};

// Entries keyed 0, 1, 2, ... in the order of the names, with their hashes: built by the compiler as
// constant data, so that no start-up hashes them.
template <std::size_t N>
constexpr std::array<sKeyString, N> KeyStringsOf(const char* const (&names)[N]) {
    std::array<sKeyString, N> entries{};
    for (std::size_t i = 0; i < N; ++i) {
        entries[i] = {static_cast<std::uint32_t>(i), names[i], ELFHASH::BuildHash(names[i], 0)};
    }
    return entries;
}

class cKeyStringTable {
public:
    // The string of the first entry with that key; null when there is none.
    [[nodiscard]] const char* GetpString(std::uint32_t key) const;
    // The key of the first entry whose name matches; 0 for a null name or no match.
    [[nodiscard]] std::uint32_t GetKey(const char* name) const;
    [[nodiscard]] bool IsStringInTable(const char* name) const;
    void BuildHashes();

    std::uint32_t mCount;
    sKeyString* mpData;

private:
    [[nodiscard]] const sKeyString* Find(const char* name) const;
};
