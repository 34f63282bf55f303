/*
 * Paints the whole board, or one square's deed card, on a canvas. DrawBoard checks the count and
 * the group colours, then takes the squares in table order: LabelOf finds the name in the map that
 * ReadStrings made, a turned frame is set up, and paper, mark, name and price go on in that frame,
 * with the title last. DrawDeed reuses DrawMark at a larger share of its card. Failures come back
 * as false with the reason in error.
 */
#include "tools/art/art_board.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "game/rules/format/locale.h"
#include "tools/art/art_shapes.h"
#include "tools/formats/board_level.h"

namespace Art {

namespace {

// The table's kinds of square.
enum Kind : int { kProperty = 0, kDraw = 1, kPurse = 2, kFree = 3, kGoTo = 4, kJail = 5, kTax = 6, kGo = 7 };
enum PropertyKind : int { kSite = 0, kUtility = 1, kStation = 2 };

using Points = std::vector<std::array<float, 2>>;

// The string keys of the squares that are not properties: a first and an optional second line.
struct KindLabel {
    int kind;
    const char* key;
};
// Properties and tax squares are not here: LabelOf takes their keys from the cell's own key and
// from a count.
constexpr KindLabel kKindLabels[] = {{kDraw, "Ziruru00"},   {kPurse, "ZevaderizOdive00"}, {kFree, "FreeParking00"},
                                     {kGoTo, "GoToJail00"}, {kJail, "JustVisiting00"},    {kGo, "Go00"}};

// Looks up the key with "a" added, which must be there, and with "b" added, which gives a second
// line if it is: kGo asks for Go00a, then Go00b. On failure the label is left alone.
bool LabelOf(const BoardCell& cell, int taxIndex, const std::map<std::string, std::string>& names, std::string& label,
             std::string& error) {
    std::string key;
    if (cell.kind == kProperty) {
        key = cell.key;
    } else if (cell.kind == kTax) {
        // Tax squares are told apart by their order on the board: Tax00 for the first, Tax01 for
        // the second.
        key = "Tax0" + std::to_string(taxIndex);
    } else {
        for (const KindLabel& k : kKindLabels) {
            if (k.kind == cell.kind) {
                key = k.key;
            }
        }
    }
    const auto first = names.find(key + "a");
    if (first == names.end()) {
        error = "no name " + key + "a for square " + cell.key;
        return false;
    }
    label = first->second;
    if (const auto second = names.find(key + "b"); second != names.end()) {
        label += "\n" + second->second;
    }
    return true;
}

// Scales the colour and keeps its alpha; f runs from 0 to 1, as a larger one could pass 255.
// Fractions are cut: 246 * 0.75 = 184.5 gives 184.
Colour Darker(Colour c, float f) {
    return {static_cast<std::uint8_t>(c.r * f), static_cast<std::uint8_t>(c.g * f), static_cast<std::uint8_t>(c.b * f),
            c.a};
}

// A square's own picture, in the square's frame (s a side, v = 0 at the inner edge).
void DrawMark(Canvas& canvas, const Placement& p, const BoardCell& cell, float s, const BoardStyle& style) {
    // Sizes are shares of s, so one drawing serves board and deed. Marks keep to about the top
    // half, except the gate's arrow, which reaches 0.7 s; the callers place names by that.
    // GroupColour must have passed first, since at() throws.
    const Colour ink = style.ink;
    const float cx = s / 2;
    if (cell.kind == kProperty && cell.property == kSite) {
        // A gable in the group's colour, its ridge toward the middle of the board.
        const Colour c = style.groups.at(cell.group);
        FillPolygon(canvas, p,
                    Points{{0.08f * s, 0.33f * s},
                           {0.08f * s, 0.17f * s},
                           {cx, 0.05f * s},
                           {0.92f * s, 0.17f * s},
                           {0.92f * s, 0.33f * s}},
                    c);
        FillRoundRect(canvas, p, cx - 0.07f * s, 0.2f * s, 0.14f * s, 0.13f * s, 0.03f * s, Darker(c, 0.6f));
    } else if (cell.kind == kProperty && cell.property == kStation) {
        // A sailing boat.
        FillPolygon(
            canvas, p,
            Points{{0.22f * s, 0.26f * s}, {0.78f * s, 0.26f * s}, {0.68f * s, 0.34f * s}, {0.32f * s, 0.34f * s}},
            ink);
        FillPolygon(canvas, p, Points{{0.5f * s, 0.04f * s}, {0.5f * s, 0.24f * s}, {0.3f * s, 0.24f * s}},
                    Colour{196, 70, 58, 255});
        FillLine(canvas, p, 0.52f * s, 0.04f * s, 0.52f * s, 0.26f * s, 0.025f * s, ink);
    } else if (cell.kind == kProperty) {
        // Works: a lamp for the first, a drop of water for the second.
        if (cell.key.find("Glow") != std::string::npos) {
            FillCircle(canvas, p, cx, 0.19f * s, 0.1f * s, style.accent);
            FillRing(canvas, p, cx, 0.19f * s, 0.1f * s, 0.02f * s, ink);
            FillRoundRect(canvas, p, cx - 0.05f * s, 0.29f * s, 0.1f * s, 0.05f * s, 0.01f * s, ink);
        } else {
            FillCircle(canvas, p, cx, 0.24f * s, 0.09f * s, Colour{58, 128, 196, 255});
            // The drop's point: its base, 0.085 s each way at v = 0.22 s, falls just inside the
            // circle (about 0.088 s there), so the two join without a step.
            FillPolygon(canvas, p, Points{{cx, 0.05f * s}, {cx + 0.085f * s, 0.22f * s}, {cx - 0.085f * s, 0.22f * s}},
                        Colour{58, 128, 196, 255});
        }
    } else if (cell.kind == kDraw) {
        // A lantern.
        FillRoundRect(canvas, p, cx - 0.12f * s, 0.1f * s, 0.24f * s, 0.3f * s, 0.05f * s, Colour{236, 150, 48, 255});
        FillFrame(canvas, p, cx - 0.12f * s, 0.1f * s, 0.24f * s, 0.3f * s, 0.025f * s, 0.05f * s, ink);
        FillRing(canvas, p, cx, 0.08f * s, 0.05f * s, 0.02f * s, ink);
        FillCircle(canvas, p, cx, 0.25f * s, 0.05f * s, Colour{255, 236, 160, 255});
    } else if (cell.kind == kPurse) {
        // A purse tied at the neck.
        FillCircle(canvas, p, cx, 0.28f * s, 0.12f * s, Colour{150, 96, 60, 255});
        FillPolygon(canvas, p, Points{{cx - 0.08f * s, 0.06f * s}, {cx + 0.08f * s, 0.06f * s}, {cx, 0.18f * s}},
                    Colour{150, 96, 60, 255});
        FillLine(canvas, p, cx - 0.07f * s, 0.17f * s, cx + 0.07f * s, 0.17f * s, 0.03f * s, style.accent);
    } else if (cell.kind == kTax) {
        // A stack of coins.
        for (int i = 0; i < 3; ++i) {
            // From the bottom up at 0.3, 0.23 and 0.16 s; each coin is 0.06 s high, which leaves a
            // gap of 0.01 s.
            const float y = 0.3f * s - static_cast<float>(i) * 0.07f * s;
            FillRoundRect(canvas, p, cx - 0.14f * s, y, 0.28f * s, 0.06f * s, 0.03f * s, style.accent);
            FillFrame(canvas, p, cx - 0.14f * s, y, 0.28f * s, 0.06f * s, 0.015f * s, 0.03f * s, ink);
        }
    } else if (cell.kind == kGo) {
        // The town gate: an arch with an arrow the way play runs.
        FillFrame(canvas, p, 0.22f * s, 0.08f * s, 0.56f * s, 0.4f * s, 0.07f * s, 0.2f * s, Colour{196, 70, 58, 255});
        FillPolygon(canvas, p, Points{{0.12f * s, 0.62f * s}, {0.3f * s, 0.54f * s}, {0.3f * s, 0.7f * s}},
                    Colour{196, 70, 58, 255});
        FillLine(canvas, p, 0.28f * s, 0.62f * s, 0.86f * s, 0.62f * s, 0.06f * s, Colour{196, 70, 58, 255});
    } else if (cell.kind == kJail || cell.kind == kGoTo) {
        // Bars.
        FillFrame(canvas, p, 0.25f * s, 0.08f * s, 0.5f * s, 0.4f * s, 0.03f * s, 0.0f, ink);
        for (int i = 1; i < 4; ++i) {
            const float x = 0.25f * s + static_cast<float>(i) * 0.125f * s;
            FillLine(canvas, p, x, 0.08f * s, x, 0.48f * s, 0.03f * s, ink);
        }
        if (cell.kind == kGoTo) {
            FillLine(canvas, p, 0.2f * s, 0.5f * s, 0.8f * s, 0.06f * s, 0.05f * s, Colour{196, 70, 58, 255});
        }
    } else if (cell.kind == kFree) {
        // The fountain.
        FillRing(canvas, p, cx, 0.3f * s, 0.2f * s, 0.04f * s, ink);
        FillCircle(canvas, p, cx, 0.3f * s, 0.16f * s, Colour{120, 180, 220, 255});
        FillLine(canvas, p, cx, 0.08f * s, cx, 0.3f * s, 0.04f * s, Colour{58, 128, 196, 255});
    }
}

// A site's colour, or false with `error` set when its group has none.
bool GroupColour(const BoardCell& cell, const BoardStyle& style, std::string& error) {
    // Only sites use a group colour, so other squares pass whatever their group. This runs before
    // any drawing that looks the colour up with at(), which would throw on a missing group.
    if (cell.kind == kProperty && cell.property == kSite && style.groups.count(cell.group) == 0) {
        error = "square " + cell.key + ": group " + std::to_string(cell.group) + " has no colour";
        return false;
    }
    return true;
}

}  // namespace

// Splits each line at its first tab; a later tab stays in the text. Blank lines, lines starting
// with # and lines without a tab are skipped, and a repeated key keeps its last text.
std::map<std::string, std::string> ReadStrings(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) {
            continue;
        }
        out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

std::string PriceText(const int value, const BoardStyle& style) {
    if (style.money <= 0) {
        return std::to_string(value);
    }
    // The game's own short form of a sum, so that a square and the cards the game draws agree.
    const std::int64_t worth = static_cast<std::int64_t>(value) * style.money;
    char16_t digits[32] = {};
    // The range is tested before the cast to 32 bits: 300 at 10,000,000 each is 3,000,000,000,
    // above 2,147,483,647, so the square prints plain 300. A failed format falls back likewise.
    if (worth > INT32_MAX ||
        !Vant::Locale::sg_EN_GB_CompressedNumberFormat.Format(digits, 32, static_cast<std::int32_t>(worth))) {
        return std::to_string(value);
    }
    std::string text = "\xC2\xA4";  // the money sign
    for (const char16_t* c = digits; *c != 0; ++c) {
        text += static_cast<char>(*c);  // digits, the point and the suffix: all ASCII
    }
    return text;
}

bool DrawBoard(Canvas& canvas, Fonts& fonts, const std::vector<BoardCell>& cells,
               const std::map<std::string, std::string>& names, const BoardStyle& style, std::string& error) {
    // The side is found below as i / 10, an index into four directions, so more than 40 squares
    // would run past them.
    if (cells.size() != Tools::kBoardSquares) {
        error = "a board has 40 squares, not " + std::to_string(cells.size());
        return false;
    }
    // Checked before the first stroke, so this failure leaves the canvas untouched; one over a
    // name comes when part of the board is already drawn.
    for (const BoardCell& cell : cells) {
        if (!GroupColour(cell, style, error)) {
            return false;
        }
    }
    // Canvas pixels to a world unit, from the width alone, so the canvas has to be square: 1,120
    // pixels at an extent of 56 gives 10, and world 0 lands on pixel 560.
    const float scale = static_cast<float>(canvas.Width()) / (2 * style.extent);
    const float s = Tools::kSquareStep * scale;
    const auto toCanvas = [&](float world) { return (world + style.extent) * scale; };
    // The board's border and the centre field.
    const float ring = toCanvas(Tools::kBoardEdge + Tools::kSquareStep / 2) - toCanvas(-Tools::kBoardEdge - 5);
    const float outer = toCanvas(-Tools::kBoardEdge - Tools::kSquareStep / 2);
    // Largest first, each covering part of the one before: the border, 4 pixels wider than the
    // ring on each side, then the field one square in. The squares come on top.
    FillRoundRect(canvas, Placement{}, outer - 4, outer - 4, ring + 8, ring + 8, 6, style.ink);
    FillRoundRect(canvas, Placement{}, outer + s, outer + s, ring - 2 * s, ring - 2 * s, 0, style.field);
    int taxIndex = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const BoardCell& cell = cells[i];
        std::string label;
        if (!LabelOf(cell, cell.kind == kTax ? taxIndex++ : 0, names, label, error)) {
            return false;
        }
        // The square's frame: down is outward, so that a player on that side reads it upright.
        const std::array<float, 2> centre = Tools::SquareCentre(i);
        // One outward direction for each run of ten squares: 0 to 9, 10 to 19 and so on, so square
        // 13 faces {-1, 0}.
        static constexpr std::array<std::array<float, 2>, 4> kOutward{{{0, 1}, {-1, 0}, {0, -1}, {1, 0}}};
        const auto d = kOutward[i / 10];
        Placement p;
        p.down = d;
        // Down turned a quarter, the same way round on all four sides, so no text is mirrored:
        // down {-1, 0} gives across {0, 1}.
        p.across = {d[1], -d[0]};
        const float cx = toCanvas(centre[0]);
        const float cy = toCanvas(centre[1]);
        // Half a side back from the centre along both axes, so u = v = s / 2 is the centre. For
        // squares 10 to 19 that is (cx + s / 2, cy - s / 2).
        p.origin = {cx - (p.across[0] + p.down[0]) * s / 2, cy - (p.across[1] + p.down[1]) * s / 2};
        FillRoundRect(canvas, p, 1, 1, s - 2, s - 2, 3, style.paper);
        FillFrame(canvas, p, 1, 1, s - 2, s - 2, 1.5f, 3, Darker(style.paper, 0.75f));
        DrawMark(canvas, p, cell, s, style);
        const bool corner = i % 10 == 0;
        const float nameTop = cell.kind == kGo ? 0.7f * s : 0.4f * s;
        // The name box ends at 0.96 s on Go, below the arrow; at 0.76 s on a priced square off the
        // corners, as the price starts at 0.78 s; and at 0.94 s on the rest.
        const float nameHeight = cell.kind == kGo ? 0.26f * s : cell.value > 0 && !corner ? 0.36f * s : 0.54f * s;
        TextMask mask;
        const auto boxWidth = static_cast<std::uint32_t>(0.9f * s);
        if (!fonts.Layout(label, boxWidth, static_cast<std::uint32_t>(nameHeight), corner ? 15 : 12, true,
                          Align::Centre, mask, error)) {
            error = "square " + cell.key + ": " + error;
            return false;
        }
        const float left = 0.05f * s;
        // u and v are in the square's frame, so the box's corner is taken off to read the mask,
        // and the text turns with the square.
        canvas.FillSmooth(
            p, left, nameTop, left + static_cast<float>(mask.width), nameTop + static_cast<float>(mask.height),
            [&](float u, float v) { return mask.Sample(u - left, v - nameTop); }, style.ink);
        if (cell.value > 0 && cell.kind != kGo) {
            // The price, after a coin.
            TextMask price;
            const auto priceWidth = static_cast<std::uint32_t>(0.5f * s);
            if (!fonts.Layout(PriceText(cell.value, style), priceWidth, static_cast<std::uint32_t>(0.18f * s), 13,
                              false, Align::Left, price, error)) {
                return false;
            }
            const float top = 0.78f * s;
            const float x = 0.4f * s;
            // The coin ends at 0.365 s, short of the text at 0.4 s, and its centre is halfway down
            // the 0.18 s price box.
            FillCircle(canvas, p, 0.3f * s, top + 0.09f * s, 0.065f * s, style.accent);
            FillRing(canvas, p, 0.3f * s, top + 0.09f * s, 0.065f * s, 0.015f * s, Darker(style.accent, 0.55f));
            canvas.FillSmooth(
                p, x, top, x + static_cast<float>(price.width), top + static_cast<float>(price.height),
                [&](float u, float v) { return price.Sample(u - x, v - top); }, style.ink);
        }
    }
    // The title across the middle, read from the side of the board the game's opening view looks across.
    if (!style.title.empty()) {
        TextMask title;
        const float middle = toCanvas(0);
        const auto width = static_cast<std::uint32_t>(6 * s);
        if (!fonts.Layout(style.title, width, static_cast<std::uint32_t>(1.2f * s), 72, true, Align::Centre, title,
                          error)) {
            error = "the title: " + error;
            return false;
        }
        const float x = middle - static_cast<float>(width) / 2;
        const float y = middle - 0.6f * s;
        const Placement facing = Placement::Turned(middle, middle, 2);
        // The plate reaches 0.7 s above and below the middle, and equally far to left and right,
        // so a half turn leaves it in place.
        FillRoundRect(canvas, facing, x - 0.2f * s, y - 0.1f * s, static_cast<float>(width) + 0.4f * s, 1.4f * s,
                      0.3f * s, Darker(style.field, 0.7f));
        canvas.FillSmooth(
            facing, x, y, x + static_cast<float>(width), y + static_cast<float>(title.height),
            [&](float u, float v) { return title.Sample(u - x, v - y); }, style.accent);
    }
    return true;
}

bool DrawDeed(Canvas& canvas, const BoardCell& cell, const BoardStyle& style, std::string& error) {
    if (!GroupColour(cell, style, error)) {
        return false;
    }
    const auto w = static_cast<float>(canvas.Width());
    const auto h = static_cast<float>(canvas.Height());
    const float edge = std::max(1.0f, w / 32);
    const float round = w / 10;
    FillRoundRect(canvas, Placement{}, 0, 0, w, h, round, style.paper);
    FillFrame(canvas, Placement{}, edge / 2, edge / 2, w - edge, h - edge, edge, round, Darker(style.paper, 0.7f));
    if (cell.kind == kProperty && cell.property == kSite) {
        // The group's band across the top with the site's gable in it; the name goes below, the price at the foot.
        const Colour c = style.groups.at(cell.group);
        // At 320 by 400: edge 10, inset 20, band 120, so the band is painted from 20 to 120, and
        // the gable stands in it from 34.4 to 105.6.
        const float band = 0.3f * h;
        const float inset = 2 * edge;
        FillRoundRect(canvas, Placement{}, inset, inset, w - 2 * inset, band - inset, round / 2, c);
        const float cx = w / 2;
        const float top = inset + 0.12f * band;
        const float foot = band - 0.12f * band;
        const float half = 0.16f * w;
        // In the paper's colour, since the band already has the group's; DrawMark's gable would
        // vanish on it.
        FillPolygon(canvas, Placement{},
                    Points{{cx - half, foot}, {cx - half, top + 0.4f * (foot - top)}, {cx, top},
                           {cx + half, top + 0.4f * (foot - top)}, {cx + half, foot}},
                    style.paper);
        FillRoundRect(canvas, Placement{}, cx - 0.05f * w, foot - 0.35f * (foot - top), 0.1f * w,
                      0.35f * (foot - top), 0.02f * w, Darker(c, 0.7f));
        return true;
    }
    // Any other square: its mark, large, below the raised name (a mark fills the top half of its square).
    // The town gate's arrow runs further down its square than the other marks.
    const bool gate = cell.kind == kGo;
    // The side may pass the card's width, as the other marks keep within about 0.2 to 0.8 of it:
    // at 320 by 400 it is 360. The gate's arrow spans 0.12 to 0.86, so its side stops at the
    // width; here the height holds it to 280.
    const float side = gate ? std::min(w, 0.7f * h) : std::min(1.25f * w, 0.9f * h);
    Placement mark;
    // 0.27 and 0.4 are about the middle of the marks' heights, so that point lands at 0.6 h, below
    // the raised name.
    mark.origin = {(w - side) / 2, 0.6f * h - (gate ? 0.4f : 0.27f) * side};
    DrawMark(canvas, mark, cell, side, style);
    return true;
}

}  // namespace Art
