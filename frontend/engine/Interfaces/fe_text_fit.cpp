/*
 * Checks laid-out texts against their boxes and against each other, and returns the findings as
 * readable lines. Faults makes one pass over the list, using Overlap for the geometry and the
 * string helpers for the wording.
 */
#include "frontend/engine/Interfaces/fe_text_fit.h"

#include "frontend/engine/FEng/fe_package.h"

namespace FETextFit {

namespace {

// The text as UTF-8, for a report.
std::string Quoted(const std::u16string& text) {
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

// Stands in "?" for a missing package or name, since a std::string must not be built from null.
std::string PackageName(const FEPackage* package) {
    return package != nullptr && package->GetName() != nullptr ? package->GetName() : "?";
}

// Two boxes overlap only if they intersect by more than the slack on both axes. With a.right at
// 10, b.left at 9 passes, while 8.5 counts as overlapping.
bool Overlap(const FETextBounds& a, const FETextBounds& b) {
    return a.left + kSlack < b.right && b.left + kSlack < a.right && a.top + kSlack < b.bottom &&
           b.top + kSlack < a.bottom;
}

}  // namespace

std::vector<std::string> Faults(const std::vector<FEDrawnText>& texts) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const FEDrawnText& t = texts[i];
        const FETextBounds& b = t.bounds;
        // Only the left and right edges are compared with the box, each with the slack allowed.
        if (b.wordBroken || b.left + kSlack < b.boxLeft || b.right > b.boxRight + kSlack) {
            faults.push_back(PackageName(t.package) + ": " + Quoted(t.text) + " runs outside its box");
        }
        // Starting after i reports each pair once and never compares a text with itself.
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[j].package == t.package && Overlap(b, texts[j].bounds)) {
                faults.push_back(PackageName(t.package) + ": " + Quoted(t.text) + " lies over " +
                                 Quoted(texts[j].text));
            }
        }
    }
    return faults;
}

}  // namespace FETextFit
