/*
 * Widens ASCII text with escapes and matches names against patterns, both without allocating.
 * Wildcard hands its pattern to Match, which splits it at an operator and calls itself on the two
 * parts until no operator is left; MatchPlain then compares such a part with the whole name. No
 * state is kept between calls.
 */
#include "save/memvocard/memvo_utils.h"

#include <string_view>

namespace MemvoUtils {

namespace {

// The terminator and upper-case digits also give -1, so "\x00E9" is copied as plain text.
[[nodiscard]] int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Matches a pattern without operators.
[[nodiscard]] bool MatchPlain(std::string_view name, std::string_view pattern) {
    while (!pattern.empty()) {
        const char p = pattern.front();
        if (p == '*') {
            const std::string_view rest = pattern.substr(1);
            // Includes name.size(), where '*' takes the whole name and an empty rest can match.
            for (std::size_t at = 0; at <= name.size(); ++at) {
                if (MatchPlain(name.substr(at), rest)) {
                    return true;
                }
            }
            return false;
        }
        if (name.empty()) {
            return false;
        }
        const auto c = static_cast<unsigned char>(name.front());
        const bool match = p == '?' || (p == '#' ? c >= '0' && c <= '9' : name.front() == p);
        if (!match) {
            return false;
        }
        name.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    return name.empty();
}

// No operator binds tighter than another: "a|b&c" splits at '&' first and means (a or b) and c. An
// empty side matches only an empty name.
[[nodiscard]] bool Match(std::string_view name, std::string_view pattern) {
    const std::size_t split = pattern.find_last_of("&|!~^");
    if (split == std::string_view::npos) {
        return MatchPlain(name, pattern);
    }
    const std::string_view left = pattern.substr(0, split);
    const std::string_view right = pattern.substr(split + 1);
    switch (pattern[split]) {
        case '&':
            return Match(name, left) && Match(name, right);
        case '^':
            return Match(name, right) != Match(name, left);
        default:
            return Match(name, left) || Match(name, right);
    }
}

}  // namespace

void Ascii2Unicode(char16_t* destination, std::size_t capacity, const char* source) {
    if (destination == nullptr || capacity == 0) {
        return;
    }
    std::size_t out = 0;
    for (std::size_t in = 0; source != nullptr && source[in] != 0 && out + 1 < capacity;) {
        if (source[in] == '\\' && source[in + 1] == 'x') {
            int value = 0;
            int digits = 0;
            // Stops at the terminator, which is no digit.
            while (digits < 4 && HexDigit(source[in + 2 + digits]) >= 0) {
                value = value * 16 + HexDigit(source[in + 2 + digits]);
                ++digits;
            }
            // With fewer digits the backslash is copied as itself. For "\x00e9" the value becomes
            // 14, then 14 * 16 + 9 = 233.
            if (digits == 4) {
                destination[out++] = static_cast<char16_t>(value);
                in += 6;
                continue;
            }
        }
        // Goes through unsigned char, or a byte such as 0xE9 could be sign-extended to 0xFFE9.
        destination[out++] = static_cast<char16_t>(static_cast<unsigned char>(source[in]));
        ++in;
    }
    destination[out] = 0;
}

bool Wildcard(const char* name, const char* pattern) {
    if (name == nullptr || pattern == nullptr) {
        return false;
    }
    return Match(name, pattern);
}

}  // namespace MemvoUtils
