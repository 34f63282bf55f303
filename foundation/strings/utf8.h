// UTF-8 text from files turned into the 16-bit text the game displays.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace KRELL {

// Appends the decoded text to out; false on a malformed, overlong, surrogate or NUL sequence or a
// character cut at the end (out then holds what came before it).
[[nodiscard]] bool DecodeUtf8(std::string_view in, std::u16string& out);

// Decodes into a fixed buffer of `capacity` units (at least 1) and always terminates it. Stops before
// the first malformed sequence and before a character that no longer fits (a surrogate pair is never
// split). Returns the units written, the terminator aside.
std::size_t DecodeUtf8Prefix(std::string_view in, char16_t* out, std::size_t capacity);

}  // namespace KRELL
