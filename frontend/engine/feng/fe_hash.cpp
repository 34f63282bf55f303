/*
 * Compares names without regard to ASCII letter case, searches text for a pattern, and hashes or
 * matches package names with a trailing ".fng" left out. The package hash and match take the
 * length from the same stem helper and fold with the same function, so names that match also hash
 * alike.
 */
#include "frontend/engine/feng/fe_hash.h"

#include <cstddef>
#include <cstring>

namespace {
[[nodiscard]] int SignedFolded(const char c) {
    return static_cast<signed char>(FEUpperCase(c));
}

constexpr char kPackageExtension[] = ".fng";
constexpr std::size_t kPackageExtensionLength = sizeof kPackageExtension - 1;

// The length of a package name without its file extension.
[[nodiscard]] std::size_t PackageStemLength(const char* name) {
    const std::size_t length = std::strlen(name);
    // The test is strict, so a name that is just ".fng" keeps its four characters. One extension
    // is removed at most: "a.fng.fng" has the stem "a.fng".
    if (length > kPackageExtensionLength &&
        FENamesEqualFolded(name + length - kPackageExtensionLength, kPackageExtension)) {
        return length - kPackageExtensionLength;
    }
    return length;
}
}  // namespace

int FEStricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = SignedFolded(*a);
        const int cb = SignedFolded(*b);
        if (ca != cb) {
            return ca - cb;
        }
        if (ca == 0) {
            return 0;
        }
    }
}

bool FEStrInStr(const char* text, const char* pattern) {
    for (; *text != '\0'; ++text) {
        const char* t = text;
        const char* p = pattern;
        while (*p != '\0' && *t == *p) {
            ++t;
            ++p;
        }
        if (*p == '\0') {
            return true;
        }
    }
    // Empty text skips the loop, and it contains only the empty pattern.
    return *pattern == '\0';
}

bool FENamesEqualFolded(const char* a, const char* b) {
    return FEStricmp(a, b) == 0;
}

std::uint32_t FEPackageNameHash(const char* name) {
    std::uint32_t h = kFEHashSeed;
    if (name == nullptr) {
        return h;
    }
    const std::size_t stem = PackageStemLength(name);
    for (std::size_t i = 0; i < stem; ++i) {
        h = h * 33u + static_cast<unsigned char>(FEUpperCase(name[i]));
    }
    return h;
}

bool FEPackageNamesMatch(const char* a, const char* b) {
    // Null matches nothing, not even another null, although both hash to the seed.
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const std::size_t stem = PackageStemLength(a);
    if (PackageStemLength(b) != stem) {
        return false;
    }
    for (std::size_t i = 0; i < stem; ++i) {
        if (FEUpperCase(a[i]) != FEUpperCase(b[i])) {
            return false;
        }
    }
    return true;
}
