// Makes the demo disc's bitmap font and glyph list:
//   vantor-font font OUTPUT FACE PIXELS   a font file of the printable ASCII characters and the no-break
//                                          space, rasterised from an outline face to 4-bit coverage
//   vantor-font glyphs OUTPUT INPUT        a glyph list from "name:image" lines
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/text_lines_writer.h"
#include "tools/formats/ttf_writer.h"

namespace {

constexpr std::uint16_t kPageWidth = 256;

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int MakeFont(const std::string& output, const std::string& face, int pixels) {
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, face.c_str(), 0, &ft) != 0 ||
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels)) != 0) {
        std::fprintf(stderr, "vantor-font: cannot read the face %s\n", face.c_str());
        return 1;
    }
    const int ascent = static_cast<int>(ft->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(ft->size->metrics.height >> 6);
    std::vector<std::uint16_t> codes;
    for (std::uint16_t c = 0x20; c < 0x7F; ++c) {
        codes.push_back(c);
    }
    codes.push_back(0xA0);

    struct Cell {
        Tools::TtfCharacter record;
        std::vector<std::uint8_t> coverage;  // width x height, 0 to 15
    };
    std::vector<Cell> cells;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const std::uint16_t code : codes) {
        if (FT_Load_Char(ft, code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot g = ft->glyph;
        const int w = static_cast<int>(g->bitmap.width);
        const int h = static_cast<int>(g->bitmap.rows);
        if (x + w + 1 > kPageWidth) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        Cell cell;
        cell.record.code = code;
        cell.record.width = static_cast<std::uint8_t>(w);
        cell.record.height = static_cast<std::uint8_t>(h);
        cell.record.u = static_cast<std::uint16_t>(x);
        cell.record.v = static_cast<std::uint16_t>(y);
        cell.record.xoffset = static_cast<std::int8_t>(g->bitmap_left);
        cell.record.yoffset = static_cast<std::int8_t>(ascent - g->bitmap_top);
        cell.record.advancex = static_cast<std::int16_t>(g->advance.x >> 6);
        cell.record.byte8 = static_cast<std::int8_t>(g->advance.y >> 6);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                cell.coverage.push_back(static_cast<std::uint8_t>(g->bitmap.buffer[row * g->bitmap.pitch + col] >> 4));
            }
        }
        cells.push_back(std::move(cell));
        x += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    FT_Done_Face(ft);
    FT_Done_FreeType(library);

    std::uint16_t height = 8;
    while (height < y + rowHeight + 1) {
        height = static_cast<std::uint16_t>(height * 2);
    }
    Tools::TtfFont font;
    font.wideRecords = true;
    font.ascent = static_cast<std::int8_t>(ascent);
    font.lineHeight = lineHeight;
    font.pixelFormat = 0x18;  // 4-bit palette indices: coverage through the ramp the game writes
    font.palette = true;
    font.width = kPageWidth;
    font.height = height;
    font.texels.assign(static_cast<std::size_t>(kPageWidth) * height / 2, 0);
    for (const Cell& cell : cells) {
        const Tools::TtfCharacter& r = cell.record;
        for (int row = 0; row < r.height; ++row) {
            for (int col = 0; col < r.width; ++col) {
                const std::size_t px = static_cast<std::size_t>(r.v + row) * kPageWidth + r.u + col;
                const std::uint8_t value = cell.coverage[static_cast<std::size_t>(row) * r.width + col];
                font.texels[px / 2] |= (px % 2) == 0 ? static_cast<std::uint8_t>(value << 4) : value;
            }
        }
        font.characters.push_back(r);
    }
    if (!WriteFile(output, Tools::WriteTtf(font))) {
        std::fprintf(stderr, "vantor-font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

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
        if (line.empty() || line[0] == '#' || colon == std::string::npos) {
            continue;
        }
        glyphs.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    if (!WriteFile(output, Tools::WriteGlyphList(glyphs))) {
        std::fprintf(stderr, "vantor-font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "font") {
        const int pixels = std::atoi(args[3].c_str());
        if (pixels > 0 && pixels <= 64) {
            return MakeFont(args[1], args[2], pixels);
        }
    }
    if (args.size() == 3 && args[0] == "glyphs") {
        return MakeGlyphs(args[1], args[2]);
    }
    std::fprintf(stderr, "usage: vantor-font font OUTPUT FACE PIXELS | vantor-font glyphs OUTPUT INPUT\n");
    return 2;
}
