// The disc's SKU text from its source: "SKUKEY:", "SKUCODE:" and "LANGUAGE:" lines, '#' comments and
// blank lines skipped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct SkuSource {
    std::string key;
    std::string code;
    std::vector<std::string> languages;
};

// False, with "<source> line N: reason" in `error`, for a line of another kind, a value the game's reader
// would cut (32 bytes or more, or empty), a language given twice, or a source without a language.
[[nodiscard]] bool ReadSkuSource(std::string_view source, std::string_view text, SkuSource& sku, std::string& error);

}  // namespace Tools
