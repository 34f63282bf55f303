// Small text utilities of the save-storage library: widening with \xHHHH escapes, and name patterns.
#pragma once
#include <cstddef>

namespace MemvoUtils {

// Widens `source` into `destination` (capacity in characters, the terminator included): each byte
// becomes one character, except "\x" followed by exactly four lower-case hexadecimal digits, which
// becomes the character of that value. The result is cut to fit and always terminated.
void Ascii2Unicode(char16_t* destination, std::size_t capacity, const char* source);

// Whether `name` matches `pattern`. '*' matches any run (also none), '?' any one character, '#' one
// decimal digit; anything else itself. The rightmost of the operators '&' (and), '|', '!', '~' (or)
// and '^' (exclusive or) splits the pattern into two patterns.
[[nodiscard]] bool Wildcard(const char* name, const char* pattern);

}  // namespace MemvoUtils
