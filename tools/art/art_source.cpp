/*
 * Runs a small drawing language, one step a line. DrawSource cuts the text into lines, LineWords
 * drops comments and separates quoted text, and Step acts on the first word, checking its values
 * through a Reader. Steps take effect at once and share the canvas, placement and board style, so
 * order matters: a turn affects the shapes after it, and style lines must come before the board or
 * deed they colour. Errors are written without a position, and the loop reading the file adds its
 * name and line number.
 */
#include "tools/art/art_source.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "game/scene/least/board_table.h"
#include "tools/art/art_board.h"
#include "tools/art/art_shapes.h"
#include "tools/formats/ico_writer.h"

namespace Art {

namespace {

constexpr std::size_t kMaxLine = 2048;
constexpr std::size_t kMaxText = 512;
constexpr std::size_t kMaxPoints = 64;
constexpr std::uint32_t kMaxMoneyWorth = 1000000;  // a table value's worth in a board's money
// Coordinates may run past the largest side, so a shape can hang over an edge and be clipped by
// the canvas. The limit has to stay well below the 1e9 that Canvas::Bounds starts its search from.
constexpr float kMaxCoordinate = 4 * kMaxSide;

// One line split into words, with its quoted text apart.
struct Words {
    std::vector<std::string> words;
    std::string quoted;
    bool hasQuoted = false;
};

// The text runs from the first quote to the last one on the line, so quotes inside it need no
// escape: "say "hi"" yields say "hi". Only blanks may follow it. The words before it go to
// `words`, and `out` must come in empty because both parts are appended.
bool Split(const std::string& line, Words& out, std::string& error) {
    std::string head = line;
    if (const std::size_t quote = line.find('"'); quote != std::string::npos) {
        const std::size_t close = line.rfind('"');
        if (close == quote || line.find_first_not_of(" \t\r", close + 1) != std::string::npos) {
            error = "a text is written between double quotes at the end of the line";
            return false;
        }
        out.hasQuoted = true;
        const std::string raw = line.substr(quote + 1, close - quote - 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A backslash followed by n becomes a line break; other backslashes stay as written.
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                out.quoted += '\n';
                ++i;
            } else {
                out.quoted += raw[i];
            }
        }
        // Measured after the line breaks are replaced, and in bytes, so a letter that UTF-8 writes
        // in two bytes counts twice.
        if (out.quoted.size() > kMaxText) {
            error = "a text is longer than " + std::to_string(kMaxText) + " bytes";
            return false;
        }
        head = line.substr(0, quote);
    }
    // Splitting at white space also drops the carriage return that a Windows line ending leaves
    // behind.
    std::istringstream in(head);
    for (std::string w; in >> w;) {
        out.words.push_back(w);
    }
    return true;
}

// Reads in binary, so line endings arrive unchanged. An empty file succeeds with an empty text.
bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// The steps of one source, reading numbers and colours from the current line's words.
class Reader {
public:
    // Keeps references to the words and the error, so both must outlive the reader. Word 0 is the
    // step's name; its values start at 1.
    Reader(const Words& w, std::string& error) : mWords(w.words), mError(error) {}

    // Call this before reading values: the reading methods index the words without a check and
    // rely on the count being right. The line must hold at least its step name, or the subtraction
    // would wrap.
    bool Count(std::size_t least, std::size_t most) {
        const std::size_t n = mWords.size() - 1;
        if (n < least || n > most) {
            mError = mWords[0] + " takes " +
                     (least == most ? std::to_string(least) : std::to_string(least) + " to " + std::to_string(most)) +
                     " values, not " + std::to_string(n);
            return false;
        }
        return true;
    }
    [[nodiscard]] bool Has(std::size_t i) const { return i < mWords.size(); }
    bool Number(std::size_t i, float& out) {
        const std::string& w = mWords[i];
        char* end = nullptr;
        out = std::strtof(w.c_str(), &end);
        // The end test refuses trailing characters such as "12px", and the finite test refuses
        // "nan", "inf" and numbers too large for a float. `out` has been overwritten even when
        // this fails.
        if (end != w.c_str() + w.size() || w.empty() || !std::isfinite(out) || std::fabs(out) > kMaxCoordinate) {
            mError = "'" + w + "' is not a number from -" + std::to_string(static_cast<int>(kMaxCoordinate)) + " to " +
                     std::to_string(static_cast<int>(kMaxCoordinate));
            return false;
        }
        return true;
    }
    // Zero passes; only negative numbers are refused. Steps that cannot work with zero check for
    // it themselves.
    bool Positive(std::size_t i, float& out) {
        if (!Number(i, out)) {
            return false;
        }
        if (out < 0) {
            mError = "'" + mWords[i] + "' is negative";
            return false;
        }
        return true;
    }
    bool Whole(std::size_t i, std::uint32_t least, std::uint32_t most, std::uint32_t& out) {
        const std::string& w = mWords[i];
        char* end = nullptr;
        const unsigned long v = std::strtoul(w.c_str(), &end, 10);
        // The minus sign is refused by hand because strtoul accepts it and wraps: "-1" would
        // become the largest unsigned long. The range test makes the narrowing below lossless.
        if (w.empty() || w[0] == '-' || end != w.c_str() + w.size() || v < least || v > most) {
            mError = "'" + w + "' is not a whole number from " + std::to_string(least) + " to " + std::to_string(most);
            return false;
        }
        out = static_cast<std::uint32_t>(v);
        return true;
    }
    bool Colour(std::size_t i, Art::Colour& out) {
        const std::string& w = mWords[i];
        // Checks the digits first, since strtoul would also take a sign or a "0x" prefix. `out` is
        // written only once the word has passed.
        const bool ok =
            (w.size() == 6 || w.size() == 8) && w.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!ok) {
            mError = "'" + w + "' is not a colour (RRGGBB or RRGGBBAA)";
            return false;
        }
        const unsigned long v = std::strtoul(w.c_str(), nullptr, 16);
        // Six digits get a full alpha: FF8000 shifts to FF800000 and becomes FF8000FF, the same
        // layout as eight digits.
        const unsigned long rgba = w.size() == 6 ? (v << 8 | 0xFF) : v;
        out = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
               static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
        return true;
    }

private:
    const std::vector<std::string>& mWords;
    std::string& mError;
};

// Takes x, y, width, height, size, colour and alignment, with the text in quotes at the end. The
// step's own name chooses the weight.
bool DrawText(Canvas& canvas, const Placement& place, Fonts& fonts, const Words& w, Reader& r, std::string& error) {
    float x = 0, y = 0, width = 0, height = 0;
    std::uint32_t size = 0;
    Colour c;
    if (!w.hasQuoted) {
        error = w.words[0] + " needs its text in double quotes";
        return false;
    }
    if (!r.Count(7, 7) || !r.Number(1, x) || !r.Number(2, y) || !r.Positive(3, width) || !r.Positive(4, height) ||
        !r.Whole(5, 6, 200, size) || !r.Colour(6, c)) {
        return false;
    }
    const std::string& a = w.words[7];
    if (a != "left" && a != "centre" && a != "right") {
        error = "'" + a + "' is not left, centre or right";
        return false;
    }
    const Align align = a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Centre;
    TextMask mask;
    // The sizes are cut to whole pixels for the mask, so 99.6 becomes 99 and anything under 1
    // would become 0. The same test is repeated inside to tell this case from a failure that
    // Layout has already described.
    if (width < 1 || height < 1 ||
        !fonts.Layout(w.quoted, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), size,
                      w.words[0] == "bold", align, mask, error)) {
        if (width < 1 || height < 1) {
            error = "a text box needs a width and a height";
        }
        return false;
    }
    // The mask starts at (0, 0), so the box's corner is taken off before sampling.
    canvas.FillSmooth(
        place, x, y, x + width, y + height, [&](float u, float v) { return mask.Sample(u - x, v - y); }, c);
    return true;
}

bool DrawImage(Canvas& canvas, const Placement& place, const std::filesystem::path& folder, Reader& r,
               const std::vector<std::string>& words, std::string& error) {
    float x = 0, y = 0;
    if (!r.Count(3, 3) || !r.Number(1, x) || !r.Number(2, y)) {
        return false;
    }
    Tools::RgbaImage image;
    if (!Tools::ReadPng((folder / words[3]).string(), image, error)) {
        return false;
    }
    if (image.width > kMaxSide || image.height > kMaxSide) {
        error = words[3] + " is larger than " + std::to_string(kMaxSide) + " a side";
        return false;
    }
    for (std::uint32_t py = 0; py < image.height; ++py) {
        for (std::uint32_t px = 0; px < image.width; ++px) {
            const std::uint8_t* p = &image.pixels[(std::size_t{py} * image.width + px) * 4];
            const float u = x + static_cast<float>(px);
            const float v = y + static_cast<float>(py);
            FillRoundRect(canvas, place, u, v, 1, 1, 0, Colour{p[0], p[1], p[2], p[3]});
        }
    }
    return true;
}

// The squares of a board table beside the source.
bool ReadCells(const std::filesystem::path& folder, const std::string& name, std::vector<BoardCell>& cells,
               std::string& error) {
    std::string table;
    if (!ReadFile(folder / name, table)) {
        error = name + ": cannot be read";
        return false;
    }
    std::vector<cVNGameSceneTile> tiles;
    std::string why;
    if (!Vant::ReadBoardTable(table.data(), table.size(), tiles, &why)) {
        error = name + ": " + why;
        return false;
    }
    // Cells keep the table's order, so a cell's index is the square number that DrawDeedStep looks
    // up.
    for (const cVNGameSceneTile& tile : tiles) {
        cells.push_back({static_cast<int>(tile.GetType()), static_cast<int>(tile.GetValue()),
                         static_cast<int>(tile.GetPropertyType()), static_cast<int>(tile.GetGroup()), tile.GetName()});
    }
    return true;
}

// Takes a board table and a strings file, both found from the source's folder. The placement is
// not passed on, so an earlier turn has no effect on a board.
bool DrawBoardStep(Canvas& canvas, Fonts& fonts, const std::filesystem::path& folder, Reader& r,
                   const std::vector<std::string>& words, const BoardStyle& style, std::string& error) {
    if (!r.Count(2, 2)) {
        return false;
    }
    std::vector<BoardCell> cells;
    if (!ReadCells(folder, words[1], cells, error)) {
        return false;
    }
    std::string strings;
    if (!ReadFile(folder / words[2], strings)) {
        error = words[2] + ": cannot be read";
        return false;
    }
    return DrawBoard(canvas, fonts, cells, ReadStrings(strings), style, error);
}

bool DrawDeedStep(Canvas& canvas, const std::filesystem::path& folder, Reader& r, const std::vector<std::string>& words,
                  const BoardStyle& style, const int square, std::string& error) {
    if (!r.Count(1, 1)) {
        return false;
    }
    // A negative number means that no square was given. Testing it before the cast gives this
    // message instead of one about a huge square number.
    if (square < 0) {
        error = "a deed is drawn for one square: give it with --square N";
        return false;
    }
    std::vector<BoardCell> cells;
    if (!ReadCells(folder, words[1], cells, error)) {
        return false;
    }
    if (static_cast<std::size_t>(square) >= cells.size()) {
        error = "the board has no square " + std::to_string(square);
        return false;
    }
    return DrawDeed(canvas, cells[static_cast<std::size_t>(square)], style, error);
}

// Declared ahead because Step and StyleStep call each other.
bool Step(const Words& w, std::unique_ptr<Canvas>& canvas, Placement& place, BoardStyle& style, Fonts& fonts,
          const std::filesystem::path& folder, int square, std::string& error);

// The comment-free words of one source line.
bool LineWords(std::string line, Words& words, std::string& error) {
    if (line.size() > kMaxLine) {
        error = "the line is longer than " + std::to_string(kMaxLine) + " characters";
        return false;
    }
    // A comment runs from '#' outside a quoted text.
    const std::size_t quote = line.find('"');
    const std::size_t hash = line.find('#');
    // A '#' after the first quote belongs to the text, as in "No #1". One before it cuts the line,
    // so quotes inside a comment never reach Split. Colours are therefore written without '#',
    // which would start a comment.
    if (hash != std::string::npos && (quote == std::string::npos || hash < quote)) {
        line.resize(hash);
    }
    if (!Split(line, words, error)) {
        return false;
    }
    // A blank or commented line succeeds with no words, and the callers skip it; a text standing
    // alone would otherwise be skipped the same way.
    if (words.words.empty() && words.hasQuoted) {
        error = "a text without a step";
        return false;
    }
    return true;
}

// Runs a file of style lines through Step, so they follow the same rules as in a source. Changes
// go straight into the caller's style, and lines before a failing one stay applied.
bool StyleStep(const Words& w, const std::filesystem::path& folder, BoardStyle& style, Fonts& fonts,
               std::string& error) {
    Reader r(w, error);
    if (!r.Count(1, 1)) {
        return false;
    }
    std::string text;
    if (!ReadFile(folder / w.words[1], text)) {
        error = w.words[1] + ": cannot be read";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Stays null: the words let through below do not include "canvas", nor any step that needs
    // one.
    std::unique_ptr<Canvas> none;
    Placement place;
    while (std::getline(lines, line)) {
        ++number;
        Words words;
        std::string why;
        const auto fail = [&](const std::string& reason) {
            error = w.words[1] + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        if (!LineWords(line, words, why)) {
            return fail(why);
        }
        if (words.words.empty()) {
            continue;
        }
        const std::string& word = words.words[0];
        // The list leaves out "style" itself, so a style file cannot read another one, or itself,
        // without end.
        if (word != "paper" && word != "ink" && word != "field" && word != "accent" && word != "group" &&
            word != "title" && word != "extent" && word != "money") {
            return fail("a style file holds style lines alone, not '" + word + "'");
        }
        if (!Step(words, none, place, style, fonts, folder, -1, why)) {
            return fail(why);
        }
    }
    return true;
}

// One step; false with `error` set (without the line's place).
bool Step(const Words& w, std::unique_ptr<Canvas>& canvas, Placement& place, BoardStyle& style, Fonts& fonts,
          const std::filesystem::path& folder, const int square, std::string& error) {
    // The steps down to the null test below work without a canvas; the ones after it need one.
    Reader r(w, error);
    const std::string& word = w.words[0];
    if (word == "canvas") {
        std::uint32_t width = 0, height = 0;
        Colour fill;
        // A second canvas would throw away what has been drawn so far.
        if (canvas != nullptr) {
            error = "the canvas is given twice";
            return false;
        }
        // Without a third value `fill` keeps its zero alpha, so the picture starts clear.
        if (!r.Count(2, 3) || !r.Whole(1, 4, kMaxSide, width) || !r.Whole(2, 4, kMaxSide, height) ||
            (r.Has(3) && !r.Colour(3, fill))) {
            return false;
        }
        if (width % 4 != 0 || height % 4 != 0) {
            error = "a picture's sides are multiples of 4";
            return false;
        }
        canvas = std::make_unique<Canvas>(width, height, fill);
        return true;
    }
    // The board's style may come before the canvas, and may come from a file of style lines alone.
    if (word == "style") {
        return StyleStep(w, folder, style, fonts, error);
    }
    if (word == "paper" || word == "ink" || word == "field" || word == "accent") {
        // Picks the field to change by reference, so a single check and assignment serve four
        // words. A bad colour leaves the field as it was.
        Colour& c = word == "paper"   ? style.paper
                    : word == "ink"   ? style.ink
                    : word == "field" ? style.field
                                      : style.accent;
        return r.Count(1, 1) && r.Colour(1, c);
    }
    if (word == "group") {
        std::uint32_t n = 0;
        Colour c;
        if (!r.Count(2, 2) || !r.Whole(1, 0, 63, n) || !r.Colour(2, c)) {
            return false;
        }
        style.groups[static_cast<int>(n)] = c;
        return true;
    }
    if (word == "title") {
        style.title = w.quoted;
        // The comma sets the message and yields false in one expression.
        return w.hasQuoted ? r.Count(0, 0) : (error = "title needs its text in double quotes", false);
    }
    if (word == "money") {
        std::uint32_t worth = 0;
        if (!r.Count(1, 1) || !r.Whole(1, 1, kMaxMoneyWorth, worth)) {
            return false;
        }
        style.money = static_cast<int>(worth);
        return true;
    }
    if (word == "extent") {
        float e = 0;
        if (!r.Count(1, 1) || !r.Number(1, e)) {
            return false;
        }
        if (e < 55.0f) {
            error = "the board's extent must hold its squares (55 units or more)";
            return false;
        }
        style.extent = e;
        return true;
    }
    // This one test guards the steps below, which use the canvas without checking again.
    if (canvas == nullptr) {
        error = "'" + word + "' before the canvas";
        return false;
    }
    Canvas& cv = *canvas;
    // Shared by the shapes below as their values in order. `e` stays 0 when a radius is left out,
    // which means square corners.
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    Colour c1, c2;
    if (word == "turn") {
        std::uint32_t q = 0;
        if (!r.Count(3, 3) || !r.Number(1, a) || !r.Number(2, b) || !r.Whole(3, 0, 3, q)) {
            return false;
        }
        // Replaces the placement instead of adding to it, so two turns in a row leave just the
        // second. Zero quarters puts shapes back in plain canvas coordinates.
        place = Placement::Turned(a, b, static_cast<int>(q));
        return true;
    }
    if (word == "rect" || word == "gradient") {
        const bool grad = word == "gradient";
        // Both the largest count and the place of the optional radius: word 6 for a rect, and word
        // 7 for a gradient, whose second colour comes before it.
        const std::size_t most = grad ? 7 : 6;
        if (!r.Count(most - 1, most) || !r.Number(1, a) || !r.Number(2, b) || !r.Positive(3, c) || !r.Positive(4, d) ||
            !r.Colour(5, c1) || (grad && !r.Colour(6, c2)) || (r.Has(most) && !r.Positive(most, e))) {
            return false;
        }
        if (!grad) {
            FillRoundRect(cv, place, a, b, c, d, e, c1);
            return true;
        }
        cv.Fill(
            place, a, b, a + c, b + d, [=](float u, float v) { return InRoundRect(u, v, a, b, c, d, e) ? 1.0f : 0.0f; },
            [=](float, float v) {
                // Runs from the top of the box to its bottom in the shape's coordinates, so it
                // turns with the placement. With b 10 and d 100, v 35 gives 0.25, and a channel
                // going from 0 to 200 is 50 there. The clamp is needed because a pixel's centre
                // can lie just outside the box.
                const float t = d > 0 ? std::clamp((v - b) / d, 0.0f, 1.0f) : 0.0f;
                const auto mix = [t](std::uint8_t x, std::uint8_t y) {
                    // The subtraction is done in int, so a channel that falls from c1 to c2 gives
                    // a negative step and does not wrap.
                    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
                };
                return Colour{mix(c1.r, c2.r), mix(c1.g, c2.g), mix(c1.b, c2.b), mix(c1.a, c2.a)};
            });
        return true;
    }
    if (word == "frame") {
        float t = 0;
        if (!r.Count(6, 7) || !r.Number(1, a) || !r.Number(2, b) || !r.Positive(3, c) || !r.Positive(4, d) ||
            !r.Positive(5, t) || !r.Colour(6, c1) || (r.Has(7) && !r.Positive(7, e))) {
            return false;
        }
        FillFrame(cv, place, a, b, c, d, t, e, c1);
        return true;
    }
    if (word == "circle") {
        if (!r.Count(4, 4) || !r.Number(1, a) || !r.Number(2, b) || !r.Positive(3, c) || !r.Colour(4, c1)) {
            return false;
        }
        FillCircle(cv, place, a, b, c, c1);
        return true;
    }
    if (word == "ring") {
        if (!r.Count(5, 5) || !r.Number(1, a) || !r.Number(2, b) || !r.Positive(3, c) || !r.Positive(4, d) ||
            !r.Colour(5, c1)) {
            return false;
        }
        FillRing(cv, place, a, b, c, d, c1);
        return true;
    }
    if (word == "poly") {
        // Counts the words after the name and the colour. It wraps for a line with the name alone,
        // but the next test returns before it is used.
        const std::size_t n = w.words.size() - 2;
        if (w.words.size() < 2 || !r.Colour(1, c1)) {
            return w.words.size() < 2 ? (error = "poly needs a colour and points", false) : false;
        }
        // The lower limit also ensures that FillPolygon has a first point to start its box from.
        if (n % 2 != 0 || n / 2 < 3 || n / 2 > kMaxPoints) {
            error = "a polygon has 3 to " + std::to_string(kMaxPoints) + " points, each an x and a y";
            return false;
        }
        std::vector<std::array<float, 2>> points(n / 2);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!r.Number(2 + 2 * i, points[i][0]) || !r.Number(3 + 2 * i, points[i][1])) {
                return false;
            }
        }
        FillPolygon(cv, place, points, c1);
        return true;
    }
    if (word == "line") {
        float width = 0;
        if (!r.Count(6, 6) || !r.Number(1, a) || !r.Number(2, b) || !r.Number(3, c) || !r.Number(4, d) ||
            !r.Positive(5, width) || !r.Colour(6, c1)) {
            return false;
        }
        FillLine(cv, place, a, b, c, d, width, c1);
        return true;
    }
    if (word == "stripes" || word == "checks") {
        if (!r.Count(7, 7) || !r.Number(1, a) || !r.Number(2, b) || !r.Positive(3, c) || !r.Positive(4, d) ||
            !r.Positive(5, e) || !r.Colour(6, c1) || !r.Colour(7, c2)) {
            return false;
        }
        // Also keeps the division by `e` below away from zero.
        if (e < 1) {
            error = "a pattern's period is at least 1";
            return false;
        }
        const bool stripes = word == "stripes";
        cv.Fill(
            place, a, b, a + c, b + d, [=](float u, float v) { return InRoundRect(u, v, a, b, c, d, 0) ? 1.0f : 0.0f; },
            [=](float u, float v) {
                // Floor keeps the bands even below zero: with a period of 10, -5 falls in cell -1,
                // where a plain cast would give 0 and make the band around zero twice as wide.
                const auto cell = [e](float t) { return static_cast<std::int64_t>(std::floor(t / e)); };
                // Stripes follow u + v from the coordinates' own zero, so neighbouring areas with
                // the same period join up; with period 10, point (12, 5) gives 17, cell 1 and c2.
                // Checks count from the rectangle's corner, so the first square is whole and has
                // c1.
                const std::int64_t k = stripes ? cell(u + v) : cell(u - a) + cell(v - b);
                return (k & 1) == 0 ? c1 : c2;
            });
        return true;
    }
    if (word == "text" || word == "bold") {
        return DrawText(cv, place, fonts, w, r, error);
    }
    if (word == "image") {
        return DrawImage(cv, place, folder, r, w.words, error);
    }
    if (word == "board") {
        return DrawBoardStep(cv, fonts, folder, r, w.words, style, error);
    }
    if (word == "deed") {
        return DrawDeedStep(cv, folder, r, w.words, style, square, error);
    }
    if (word == "resize") {
        std::uint32_t width = 0, height = 0;
        if (!r.Count(2, 2) || !r.Whole(1, 4, kMaxSide, width) || !r.Whole(2, 4, kMaxSide, height)) {
            return false;
        }
        if (width % 4 != 0 || height % 4 != 0) {
            error = "a picture's sides are multiples of 4";
            return false;
        }
        // The placement is not scaled along, so steps after this one give their coordinates in the
        // new size.
        cv.Resize(width, height);
        return true;
    }
    if (word == "palette") {
        std::uint32_t colours = 0;
        if (!r.Count(1, 1) || !r.Whole(1, 16, 256, colours)) {
            return false;
        }
        // The range check above still lets through the numbers between the two sizes.
        if (colours != 16 && colours != 256) {
            error = "a texture's palette has 16 or 256 colours";
            return false;
        }
        // Only records the number; the pixels keep their full colours until WritePicture reads it.
        cv.SetPaletteColours(colours);
        return true;
    }
    if (word == "transpose") {
        if (!r.Count(0, 0)) {
            return false;
        }
        // Later steps draw on the swapped sides: an 8 x 4 canvas is 4 x 8 from here on.
        cv.Transpose();
        return true;
    }
    error = "unknown step '" + word + "'";
    return false;
}

}  // namespace

// Draws a whole source, or returns null with `error` set at the first line that fails. `path`
// serves for messages and for the folder in which named files are looked up; the source itself is
// `text`.
std::unique_ptr<Canvas> DrawSource(const std::string& path, const std::string& text, Fonts& fonts, std::string& error,
                                   const int square) {
    std::unique_ptr<Canvas> canvas;
    Placement place;
    BoardStyle style;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Captures the line number by reference, so it reports the line reached when it is called.
    const auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return nullptr;
    };
    while (std::getline(lines, line)) {
        ++number;
        Words words;
        std::string why;
        if (!LineWords(line, words, why)) {
            return fail(why);
        }
        if (words.words.empty()) {
            continue;
        }
        if (!Step(words, canvas, place, style, fonts, folder, square, why)) {
            return fail(why);
        }
    }
    if (canvas == nullptr) {
        ++number;
        return fail("the source has no canvas");
    }
    return canvas;
}

}  // namespace Art
