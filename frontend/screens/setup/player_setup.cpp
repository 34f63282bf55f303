#include "frontend/screens/setup/player_setup.h"

void cFePlayerSetup::CopyAndTrim(char16_t* dst, const std::size_t capacity, const char16_t* src) {
    if (dst == nullptr || capacity == 0) {
        return;
    }
    dst[0] = 0;
    if (src == nullptr) {
        return;
    }
    const char16_t* first = src;
    while (*first != 0 && IsSpace(*first)) {
        ++first;
    }
    const char16_t* end = first;
    for (const char16_t* c = first; *c != 0; ++c) {
        if (!IsSpace(*c)) {
            end = c + 1;
        }
    }
    std::size_t n = 0;
    for (const char16_t* c = first; c < end && n + 1 < capacity; ++c) {
        dst[n++] = *c;
    }
    dst[n] = 0;
}
