/*
 * Decides which 16-bit codes a font has to hold and which character of the outline face is drawn
 * for each. The base set comes first, then each string table adds the codes its texts use. A code
 * is tested against the face by way of FaceCharacter, the same mapping used when drawing, so the
 * check and the drawn glyph agree. Characters the face lacks are gathered as messages and do not
 * stop the walk.
 */
#include "tools/font/font_characters.h"

#include <cstdio>

#include "tools/formats/tx_source.h"

namespace Tools {

namespace {

// Our money is drawn with the generic currency sign: the unit is our own, so no country's sign stands for it.
constexpr char32_t kMoneyGlyph = U'\u00A4';
constexpr char32_t kEuroGlyph = U'\u20AC';

bool IsSurrogate(const char16_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// Pads to at least four digits, so '~' reads U+007E and a longer code such as U+1F600 is kept
// whole.
std::string CodeName(const char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace

char32_t FaceCharacter(const char16_t code) {
    if (code == kFontMoneySign) {
        return kMoneyGlyph;
    }
    return code == kFontEuroSlot ? kEuroGlyph : static_cast<char32_t>(code);
}

// 95 ASCII codes, the euro's slot and 96 from Latin-1 make 192 in all.
std::set<char16_t> BaseFontCodes() {
    std::set<char16_t> codes;
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        codes.insert(c);
    }
    codes.insert(kFontEuroSlot);
    for (char16_t c = 0xA0; c <= 0xFF; ++c) {
        codes.insert(c);
    }
    return codes;
}

bool CollectTableCodes(const std::string_view source, const std::string_view table,
                       const std::function<bool(char32_t)>& hasGlyph, std::set<char16_t>& codes,
                       std::vector<std::string>& missing, std::string& error) {
    const bool read = ForEachTxSourceString(
        table,
        [&](const std::string& key, std::u16string&& text, const std::size_t line) -> std::string {
            std::set<char32_t> named;  // each character once per string
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char16_t c = text[i];
                // The euro's slot lies inside the control range 0x7F to 0x9F, so it needs its own
                // exception.
                if (c < 0x20 || (c >= 0x7F && c < 0xA0 && c != kFontEuroSlot)) {
                    continue;
                }
                char32_t lacking = 0;
                // A pair is joined to name it in the message: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = U+1F600.
                if (IsSurrogate(c)) {
                    // A character beyond 16 bits (a surrogate pair), which no 16-bit font code holds.
                    lacking = i + 1 < text.size() ? 0x10000 + ((c - 0xD800u) << 10) + (text[i + 1] - 0xDC00u) : c;
                    ++i;
                } else if (!hasGlyph(FaceCharacter(c))) {
                    // Names the code as the table spells it, not the face's character, so it can
                    // be searched for in the source.
                    lacking = c;
                } else {
                    codes.insert(c);
                    continue;
                }
                if (named.insert(lacking).second) {
                    missing.push_back(std::string(source) + " line " + std::to_string(line) + ": string '" + key +
                                      "' holds " + CodeName(lacking) + ", which no font of the disc has");
                }
            }
            return {};
        },
        error);
    if (!read) {
        error = std::string(source) + " " + error;
    }
    return read;
}

}  // namespace Tools
