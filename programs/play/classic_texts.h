// The texts of the Classic game that are filled with values, and how many values each is given, so that
// a string table whose text asks for more is refused when it is read, not dropped when it is shown.
#pragma once
#include <vector>

#include "world/strings/text_string_database.h"

namespace Vant {

[[nodiscard]] std::vector<StringManager::TextArgumentCount> ClassicTextArguments();

}  // namespace Vant
