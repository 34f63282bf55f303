// Makes the demo disc's bitmap font and glyph list:
//   vantor-font font OUTPUT FACE PIXELS [TABLE...]
//                       a font file rasterised from an outline face to 4-bit coverage: printable ASCII,
//                       the euro's slot, Latin-1 and every character the string tables (key, tab, text)
//                       draw; fails naming the string and the character when the face lacks one
//   vantor-font glyphs OUTPUT INPUT        a glyph list from "name:image" lines
//   vantor-font sku OUTPUT INPUT           the SKU text naming the languages the disc's texts are written in
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/font/font_characters.h"
#include "tools/font/font_raster.h"
#include "tools/font/sku_source.h"
#include "tools/formats/text_lines_writer.h"
#include "tools/formats/ttf_writer.h"
#include "tools/formats/whole_file.h"

namespace {

// Opens the face first, because each table is checked against it, then widens the base codes with
// those of the tables and rasterises the whole set once. The output is written last, so a failure
// before that leaves an existing font file as it was. Returns the exit code for main.
int MakeFont(const std::string& output, const std::string& face, const int pixels,
             const std::vector<std::string>& tables) {
    std::string error;
    const std::unique_ptr<Tools::OutlineFace> outline = Tools::OutlineFace::Open(face, pixels, error);
    if (outline == nullptr) {
        std::fprintf(stderr, "vantor-font: %s\n", error.c_str());
        return 1;
    }
    // The base codes go in unconditionally; with no tables given, they are the whole font.
    std::set<char16_t> codes = Tools::BaseFontCodes();
    std::vector<std::string> missing;
    const auto hasGlyph = [&outline](const char32_t c) { return outline->HasGlyph(c); };
    // `codes` and `missing` are carried from table to table: a character used in several tables is
    // drawn once, but its absence is reported for each string that holds it. A table that cannot
    // be read or parsed ends the run at once.
    for (const std::string& table : tables) {
        std::ifstream in(table, std::ios::binary);
        if (!in.is_open()) {
            std::fprintf(stderr, "vantor-font: cannot read %s\n", table.c_str());
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!Tools::CollectTableCodes(table, text, hasGlyph, codes, missing, error)) {
            std::fprintf(stderr, "vantor-font: %s\n", error.c_str());
            return 1;
        }
    }
    // Lacking characters are printed together after the last table, so one run shows every gap to
    // be filled.
    for (const std::string& line : missing) {
        std::fprintf(stderr, "vantor-font: %s\n", line.c_str());
    }
    if (!missing.empty()) {
        return 1;
    }
    Tools::TtfFont font;
    if (!outline->Rasterise(codes, font, error)) {
        std::fprintf(stderr, "vantor-font: %s: %s\n", face.c_str(), error.c_str());
        return 1;
    }
    if (!Tools::WriteWholeFile(output, Tools::WriteTtf(font))) {
        std::fprintf(stderr, "vantor-font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

// Turns "name:image" lines into pairs in the order of the source and hands them to the glyph list
// writer. Names are not checked for repeats.
int MakeGlyphs(const std::string& output, const std::string& input) {
    std::ifstream in(input);
    if (!in) {
        std::fprintf(stderr, "vantor-font: cannot read %s\n", input.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        // The empty test comes before line[0] is looked at. Comments, blank lines and lines
        // without a colon are passed over without a message.
        if (line.empty() || line[0] == '#' || colon == std::string::npos) {
            continue;
        }
        // Splits at the first colon, so further ones stay in the image: "a:b:c" gives name "a" and
        // image "b:c".
        glyphs.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    if (!Tools::WriteWholeFile(output, Tools::WriteGlyphList(glyphs))) {
        std::fprintf(stderr, "vantor-font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

// Reads the whole source at once, since ReadSkuSource takes it as one text and counts the lines
// itself for its messages. Nothing is written unless the source passes its checks.
int MakeSku(const std::string& output, const std::string& input) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantor-font: cannot read %s\n", input.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Tools::SkuSource sku;
    std::string error;
    if (!Tools::ReadSkuSource(input, text, sku, error)) {
        std::fprintf(stderr, "vantor-font: %s\n", error.c_str());
        return 1;
    }
    // The checks in ReadSkuSource ensure at least one language here, while the key and the code
    // may be empty when the source has no line for them.
    if (!Tools::WriteWholeFile(output, Tools::WriteSkuAsset(sku.key, sku.code, sku.languages))) {
        std::fprintf(stderr, "vantor-font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Picks the job by the first word and the number of words. Whatever matches no job falls through
// to the usage text, and the jobs' own results become the exit code.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Four words are the least: the job, the output, the face and the size. Any tables follow from
    // the fifth on.
    if (args.size() >= 4 && args[0] == "font") {
        // atoi gives 0 for text that does not start with a number, which the range test below
        // turns into the usage message.
        const int pixels = std::atoi(args[3].c_str());
        if (pixels > 0 && pixels <= 64) {
            return MakeFont(args[1], args[2], pixels, std::vector<std::string>(args.begin() + 4, args.end()));
        }
    }
    if (args.size() == 3 && args[0] == "glyphs") {
        return MakeGlyphs(args[1], args[2]);
    }
    if (args.size() == 3 && args[0] == "sku") {
        return MakeSku(args[1], args[2]);
    }
    std::fprintf(stderr,
                 "usage: vantor-font font OUTPUT FACE PIXELS [TABLE...] | vantor-font glyphs OUTPUT INPUT | "
                 "vantor-font sku OUTPUT INPUT\n");
    // 2 marks a wrong command line, while 1 from the jobs above means the work itself failed.
    return 2;
}
