// Writes the line-list assets: each line ended by a 0 byte, the last line "EOF". The SKU text
// ("SKU"), glyph lists ("GLY") and font maps ("FMP") are all of this form.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

[[nodiscard]] std::vector<std::uint8_t> WriteTextLines(const std::vector<std::string>& lines);

// "SKUKEY:<key>", "SKUCODE:<code>" and one "LANGUAGE:<code>" line per language.
[[nodiscard]] std::vector<std::uint8_t> WriteSkuAsset(const std::string& key, const std::string& code,
                                                      const std::vector<std::string>& languages);
// One "<glyph name>:<image name>" line per glyph.
[[nodiscard]] std::vector<std::uint8_t> WriteGlyphList(const std::vector<std::pair<std::string, std::string>>& glyphs);
// One "<digit>:<font name>" line per entry; ids are 0 to 9.
[[nodiscard]] std::vector<std::uint8_t> WriteFontMap(const std::vector<std::pair<int, std::string>>& fonts);

}  // namespace Tools
