/*
 * Checks laid-out texts by comparing rectangles and turns each problem into a readable line. Every
 * text is first tested alone against its box and the screen, together with its recorded wordings
 * in other languages, whose names are gathered on the way. Pairs of texts are then compared, once
 * as shown and once more for each gathered language. The result therefore lists single-text faults
 * first and overlaps after them, with languages in sorted order.
 */
#include "frontend/engine/interfaces/fe_text_fit.h"

#include <set>

#include "frontend/engine/feng/fe_package.h"

namespace FETextFit {

namespace {

// The text as UTF-8, for a report.
std::string Quoted(const std::u16string& text) {
    // Each 16-bit unit is encoded on its own, in one, two or three bytes by its size. For example
    // 0x00E9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    std::string out = "\"";
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out + "\"";
}

std::string PackageName(const FEPackage* package) {
    return package != nullptr && package->GetName() != nullptr ? package->GetName() : "?";
}

// Looks only at the sides and at broken words, not at the height. With a slack of 1, a box ending
// at 200 accepts a right edge of 201 but not 201.5.
bool Outside(const FETextBounds& b) {
    return b.wordBroken || b.left + kSlack < b.boxLeft || b.right > b.boxRight + kSlack;
}

// Both sizes must be above 0, or no edge is tested at all.
bool OffTheScreen(const FETextBounds& b, const float width, const float height) {
    return width > 0.0f && height > 0.0f &&
           (b.left + kSlack < 0.0f || b.top + kSlack < 0.0f || b.right > width + kSlack || b.bottom > height + kSlack);
}

// The rectangles must share more than the slack in both directions. If one ends at 100, a
// neighbour starting at 99.5 is accepted (100.5 is not below 100), while one starting at 98
// overlaps, provided their heights meet as well.
bool Overlap(const FETextBounds& a, const FETextBounds& b) {
    return a.left + kSlack < b.right && b.left + kSlack < a.right && a.top + kSlack < b.bottom &&
           b.top + kSlack < a.bottom;
}

}  // namespace

std::vector<std::string> Faults(const std::vector<FEDrawnText>& texts, const float screenWidth,
                                const float screenHeight) {
    std::vector<std::string> faults;
    std::set<std::string> languages;
    // Reports at most one fault for each set of bounds: a text outside its box is not also
    // reported as off the screen.
    const auto check = [&](const FETextBounds& b, const std::string& named) {
        if (Outside(b)) {
            faults.push_back(named + " runs outside its box");
        } else if (OffTheScreen(b, screenWidth, screenHeight)) {
            faults.push_back(named + " runs off the screen");
        }
    };
    for (const FEDrawnText& t : texts) {
        check(t.bounds, Named(t));
        for (const FEOtherLanguageText& other : t.others) {
            languages.insert(other.language);
            check(other.bounds,
                  PackageName(t.package) + ": " + Quoted(other.text) + " (" + other.language + ", for " + Quoted(t.text) + ")");
        }
    }
    // Overlaps as shown, then in each other language: a text without that language's own keeps its place.
    const auto overlaps = [&](const std::string& language) {
        // Finds the text's wording in the language of this pass, or null when none was recorded.
        // The pointer leads into the caller's list, which stays unchanged throughout.
        const auto in = [&language](const FEDrawnText& t) -> const FEOtherLanguageText* {
            for (const FEOtherLanguageText& other : t.others) {
                if (other.language == language) {
                    return &other;
                }
            }
            return nullptr;
        };
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const FEOtherLanguageText* a = language.empty() ? nullptr : in(texts[i]);
            // Starting after i visits each pair once and keeps a text from being compared with
            // itself.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const FEOtherLanguageText* b = language.empty() ? nullptr : in(texts[j]);
                // If neither text has wording in this language, the pair lies exactly as shown and
                // the first pass has already judged it. If only one has, it is compared with the
                // other's shown bounds.
                if (texts[j].package != texts[i].package || (!language.empty() && a == nullptr && b == nullptr)) {
                    continue;
                }
                if (Overlap(a != nullptr ? a->bounds : texts[i].bounds, b != nullptr ? b->bounds : texts[j].bounds)) {
                    std::string fault = PackageName(texts[i].package) + ": " +
                                        Quoted(a != nullptr ? a->text : texts[i].text) + " lies over " +
                                        Quoted(b != nullptr ? b->text : texts[j].text);
                    faults.push_back(language.empty() ? fault : fault + " (" + language + ")");
                }
            }
        }
    };
    // The empty name selects the pass over the texts as shown, which adds no language to its
    // faults.
    overlaps("");
    for (const std::string& language : languages) {
        overlaps(language);
    }
    return faults;
}

std::string Named(const FEDrawnText& text) {
    return PackageName(text.package) + ": " + Quoted(text.text);
}

std::vector<std::string> Faults(const FEInterface& fe) {
    return Faults(fe.DrawnTexts(), FEInterface::ScreenRenderWidth(), FEInterface::ScreenRenderHeight());
}

}  // namespace FETextFit
