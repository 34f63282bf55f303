// UTF-8 text from files turned into the 16-bit text the game displays.
#pragma once
#include <string>
#include <string_view>

namespace KRELL {

// Appends the decoded text to out; false on a malformed, overlong, surrogate or NUL sequence or a
// character cut at the end (out then holds what came before it).
[[nodiscard]] bool DecodeUtf8(std::string_view in, std::u16string& out);

}  // namespace KRELL
