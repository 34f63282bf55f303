// Text of a string key as the in-game screens show it: the front-end string table, else the string
// manager's text, else the key itself.
#pragma once
#include <string>

namespace ScreenText {

[[nodiscard]] std::u16string Get(const char* key);

}  // namespace ScreenText
