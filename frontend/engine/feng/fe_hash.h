// Name hashes and the small character functions of the front end. Names everywhere are identified by
// FEHashUpper, which folds 'a'..'z' only.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kFEHashSeed = 0xFFFFFFFFu;

[[nodiscard]] constexpr char FEUpperCase(const char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}
[[nodiscard]] constexpr char FELowerCase(const char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

[[nodiscard]] constexpr std::uint32_t FEHashUpper(const char* name) {
    std::uint32_t h = kFEHashSeed;
    if (name == nullptr) {
        return h;
    }
    for (; *name != '\0'; ++name) {
        h = h * 33u + static_cast<unsigned char>(FEUpperCase(*name));
    }
    return h;
}

[[nodiscard]] constexpr std::uint32_t FEHash(const char* name) {
    std::uint32_t h = kFEHashSeed;
    if (name == nullptr) {
        return h;
    }
    for (; *name != '\0'; ++name) {
        h = h * 33u + static_cast<unsigned char>(*name);
    }
    return h;
}

// Difference of the first unequal folded bytes, taken as signed 8-bit values.
[[nodiscard]] int FEStricmp(const char* a, const char* b);
// Whether the whole pattern occurs somewhere in text (case-sensitive).
[[nodiscard]] bool FEStrInStr(const char* text, const char* pattern);
// Equal byte for byte after folding 'a'..'z'.
[[nodiscard]] bool FENamesEqualFolded(const char* a, const char* b);

// A package is named by its file ("LanguageSelect.fng") in the game's tables and calls, and by the name its
// file holds ("LanguageSelect") once loaded: both name one package. Package names are therefore compared
// and hashed without a trailing ".fng", folded as FEHashUpper folds.
[[nodiscard]] std::uint32_t FEPackageNameHash(const char* name);
[[nodiscard]] bool FEPackageNamesMatch(const char* a, const char* b);
