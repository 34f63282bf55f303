// The 32-bit FNV-1 hash (multiply, then XOR) used for message names, sound names and string ids.
#pragma once
#include <cstdint>

namespace Hash {

inline constexpr std::uint32_t kFnvOffsetBasis = 0x811C9DC5u;
inline constexpr std::uint32_t kFnvPrime = 0x01000193u;

// Each byte is taken as a signed 8-bit value widened to 32 bits, so bytes of 0x80 and above flip the
// upper 24 bits as well.
[[nodiscard]] constexpr std::uint32_t Fnv1(const char* text) {
    std::uint32_t h = kFnvOffsetBasis;
    for (; *text != '\0'; ++text) {
        h *= kFnvPrime;
        h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*text)));
    }
    return h;
}

// The same with A-Z folded to lower case.
[[nodiscard]] constexpr std::uint32_t Fnv1Folded(const char* text) {
    std::uint32_t h = kFnvOffsetBasis;
    for (; *text != '\0'; ++text) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
        h *= kFnvPrime;
        h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    return h;
}

}  // namespace Hash
