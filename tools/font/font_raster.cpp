/*
 * Draws a set of codes from an outline face into one 4-bit texture page with a record for each
 * glyph. Open prepares FreeType at a fixed pixel size, and Rasterise then works in two passes. The
 * first renders each glyph and gives it a place in rows from left to right; the second, once the
 * page height is known, packs the coverage into texels. Both passes read the place and size from
 * the same record, which also goes into the font.
 */
#include "tools/font/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/font/font_characters.h"

namespace Tools {

namespace {

constexpr std::uint16_t kPageWidth = 256;
constexpr int kMaxPageHeight = 1024;  // the largest texture side the graphics processor takes

}  // namespace

// The face belongs to the library, so it is released first. The null tests let a half-finished
// Open clean up after itself.
struct OutlineFace::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Handles() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

std::unique_ptr<OutlineFace> OutlineFace::Open(const std::string& path, const int pixels, std::string& error) {
    std::unique_ptr<OutlineFace> opened(new OutlineFace());
    opened->mHandles = std::make_unique<Handles>();
    Handles& h = *opened->mHandles;
    // The order matters: a face can be opened only through a library that has been set up.
    if (FT_Init_FreeType(&h.library) != 0 || FT_New_Face(h.library, path.c_str(), 0, &h.face) != 0) {
        error = "cannot read the face " + path;
        return nullptr;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    if (pixels <= 0 || pixels > 64 || FT_Set_Pixel_Sizes(h.face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        error = "the face " + path + " cannot be drawn at " + std::to_string(pixels) + " pixels";
        return nullptr;
    }
    return opened;
}

// Defined here because Handles is complete only in this file, and unique_ptr needs the whole type
// to delete it.
OutlineFace::~OutlineFace() = default;

bool OutlineFace::HasGlyph(const char32_t character) const {
    // FreeType gives index 0 for a character the face's character map does not hold.
    return FT_Get_Char_Index(mHandles->face, character) != 0;
}

bool OutlineFace::Rasterise(const std::set<char16_t>& codes, TtfFont& font, std::string& error) const {
    const FT_Face ft = mHandles->face;
    // FreeType's metrics count in 64ths of a pixel, so the shift drops the fraction: 928 becomes
    // 14.
    const int ascent = static_cast<int>(ft->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(ft->size->metrics.height >> 6);

    // Keeps a copy of the glyph's pixels, since the face has a single glyph slot that the next
    // load overwrites.
    struct Cell {
        TtfCharacter record;
        std::vector<std::uint8_t> coverage;  // width x height, 0 to 15
    };
    std::vector<Cell> cells;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const char16_t code : codes) {
        // A code that fails here gets no record and takes no room on the page.
        if (FT_Load_Char(ft, FaceCharacter(code), FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot g = ft->glyph;
        const int w = static_cast<int>(g->bitmap.width);
        const int h = static_cast<int>(g->bitmap.rows);
        // Starts a new row when the glyph and its one-texel gap would pass the right edge: at x =
        // 250 a glyph 8 wide needs 259 of 256.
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
        // Turns a height above the baseline into a distance down from the ascent line: with ascent
        // 14 and a top of 10 the glyph starts 4 texels down.
        cell.record.yoffset = static_cast<std::int8_t>(ascent - g->bitmap_top);
        cell.record.advancex = static_cast<std::int16_t>(g->advance.x >> 6);
        cell.record.byte8 = static_cast<std::int8_t>(g->advance.y >> 6);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // Rows are stepped by the bitmap's pitch, which may be wider than the glyph. The
                // shift takes coverage 0 to 255 down to 0 to 15.
                cell.coverage.push_back(static_cast<std::uint8_t>(g->bitmap.buffer[row * g->bitmap.pitch + col] >> 4));
            }
        }
        cells.push_back(std::move(cell));
        x += w + 1;
        rowHeight = std::max(rowHeight, h);
    }

    // Tested before the doubling below, which therefore ends at 1024 at the latest. `font` is
    // still untouched when this fails.
    if (y + rowHeight + 1 > kMaxPageHeight) {
        error = std::to_string(codes.size()) + " characters at this size need a page " +
                std::to_string(y + rowHeight + 1) + " texels high, more than the " + std::to_string(kMaxPageHeight) +
                " a texture can have";
        return false;
    }
    std::uint16_t height = 8;
    // Doubles up to a power of two: 85 texels of glyphs get a page 128 high.
    while (height < y + rowHeight + 1) {
        height = static_cast<std::uint16_t>(height * 2);
    }
    font = TtfFont{};
    font.wideRecords = true;
    font.ascent = static_cast<std::int8_t>(ascent);
    font.lineHeight = lineHeight;
    font.pixelFormat = 0x18;  // 4-bit palette indices: coverage through the ramp the game writes
    font.palette = true;
    font.width = kPageWidth;
    font.height = height;
    font.texels.assign(static_cast<std::size_t>(kPageWidth) * height / 2, 0);
    for (const Cell& cell : cells) {
        const TtfCharacter& r = cell.record;
        for (int row = 0; row < r.height; ++row) {
            for (int col = 0; col < r.width; ++col) {
                const std::size_t px = static_cast<std::size_t>(r.v + row) * kPageWidth + r.u + col;
                const std::uint8_t value = cell.coverage[static_cast<std::size_t>(row) * r.width + col];
                // Two texels share a byte, the even one in the high half: texel 257 is the low
                // half of byte 128. OR is enough because the page starts at zero and cells do not
                // overlap.
                font.texels[px / 2] |= (px % 2) == 0 ? static_cast<std::uint8_t>(value << 4) : value;
            }
        }
        // The set is walked in ascending order, so the records come out sorted by code.
        font.characters.push_back(r);
    }
    return true;
}

}  // namespace Tools
