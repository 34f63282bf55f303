/*
 * Compares names with case folded and searches text for a pattern with case kept, working directly
 * on terminated strings.
 */
#include "frontend/engine/FEng/fe_hash.h"

namespace {
// The signed step makes bytes from 0x80 up order before ASCII, whatever the platform's char.
[[nodiscard]] int SignedFolded(const char c) {
    return static_cast<signed char>(FEUpperCase(c));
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
    // Reached with empty text too, where only an empty pattern matches.
    return *pattern == '\0';
}

bool FENamesEqualFolded(const char* a, const char* b) {
    return FEStricmp(a, b) == 0;
}
