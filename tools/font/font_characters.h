// The characters of the demo disc's fonts: a set every font holds, and each character the disc's string
// tables use, checked against the face the font is drawn from.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

inline constexpr char16_t kFontMoneySign = u'~';   // the game writes its own money sign as '~'
inline constexpr char16_t kFontEuroSlot = 0x0080;  // and the euro sign at 0x80

// The character of the face drawn for a code of the font.
[[nodiscard]] char32_t FaceCharacter(char16_t code);

// Printable ASCII, the euro's slot and Latin-1 from the no-break space on: what packages can spell.
[[nodiscard]] std::set<char16_t> BaseFontCodes();

// Adds the codes the string table's texts draw (control characters aside) to `codes`. Each character
// the face lacks (`hasGlyph` false for its face character) adds to `missing` a line naming the source,
// the line, the string's key and the character. False, with "<source> line N: reason" in `error`, when
// the text is not a string table.
[[nodiscard]] bool CollectTableCodes(std::string_view source, std::string_view table,
                                     const std::function<bool(char32_t)>& hasGlyph, std::set<char16_t>& codes,
                                     std::vector<std::string>& missing, std::string& error);

}  // namespace Tools
