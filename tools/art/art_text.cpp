/*
 * Turns a UTF-8 string into a box-sized mask of glyph coverage, using two FreeType faces. Open
 * loads the faces and has to succeed before Layout can use them. Layout decodes the text to code
 * points, wraps and measures it at one pixel size after another until it fits, then renders that
 * layout into the mask, which Sample reads back at fractional positions. Both faces stay in the
 * Fonts object, and each Layout call changes the chosen face's current size and glyph slot, so two
 * calls must not overlap on one object.
 */
#include "tools/art/art_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Art {

namespace {

constexpr std::uint32_t kSmallestSize = 6;

// One wrapped line with its measured width in whole pixels, kept so that alignment need not
// measure again.
struct Line {
    std::u32string text;
    std::int32_t width = 0;
};

}  // namespace

// Defined here so the header needs no FreeType includes; the constructor and destructor are in
// this file because unique_ptr needs the complete type there.
struct Fonts::Faces {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
};

// Pixel centres lie at half coordinates, hence the shift by 0.5: x = 0.5 reads column 0 alone, and
// x = 1.0 averages columns 0 and 1. At x = 0 the left neighbour is column -1, which counts as 0,
// so the edge fades to half of column 0.
float TextMask::Sample(float x, float y) const {
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    // Floor rather than a plain cast, which would round -0.5 up to 0 and make the weight negative.
    const auto x0 = static_cast<std::int64_t>(std::floor(fx));
    const auto y0 = static_cast<std::int64_t>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const auto at = [&](std::int64_t px, std::int64_t py) -> float {
        if (px < 0 || py < 0 || px >= width || py >= height) {
            return 0.0f;
        }
        return static_cast<float>(cover[static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px)]) / 255.0f;
    };
    const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

// The lead byte gives the sequence length and the top bits, and each following byte adds six more.
// For C3 A9, 0x03 shifted left by six and joined with 0x29 gives U+00E9. On failure `out` keeps
// the code points decoded so far.
bool DecodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07u;
        } else {
            return false;
        }
        // Catches a sequence cut off by the end of the text before the loop below reads its bytes.
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                return false;
            }
            c = c << 6 | (n & 0x3Fu);
        }
        // Surrogate halves and values past U+10FFFF are not characters, even when their bytes are
        // well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

Fonts::Fonts() : mFaces(std::make_unique<Faces>()) {}

// Faces go before the library, since FT_Done_FreeType also destroys the faces that belong to it.
Fonts::~Fonts() {
    if (mFaces->regular != nullptr) {
        FT_Done_Face(mFaces->regular);
    }
    if (mFaces->bold != nullptr) {
        FT_Done_Face(mFaces->bold);
    }
    if (mFaces->library != nullptr) {
        FT_Done_FreeType(mFaces->library);
    }
}

bool Fonts::Open(const std::string& folder, std::string& error) {
    if (mFaces->library == nullptr && FT_Init_FreeType(&mFaces->library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    const std::string regular = folder + "/DejaVuSans.ttf";
    const std::string bold = folder + "/DejaVuSans-Bold.ttf";
    if (FT_New_Face(mFaces->library, regular.c_str(), 0, &mFaces->regular) != 0) {
        error = regular + ": cannot be read as a font";
        return false;
    }
    if (FT_New_Face(mFaces->library, bold.c_str(), 0, &mFaces->bold) != 0) {
        error = bold + ": cannot be read as a font";
        return false;
    }
    return true;
}

bool Fonts::Layout(const std::string& text, std::uint32_t width, std::uint32_t height, std::uint32_t size, bool bold,
                   Align align, TextMask& mask, std::string& error) {
    FT_Face face = bold ? mFaces->bold : mFaces->regular;
    if (face == nullptr) {
        error = "no font is open";
        return false;
    }
    std::u32string chars;
    if (!DecodeUtf8(text, chars)) {
        error = "the text is not UTF-8";
        return false;
    }
    // Whether a glyph exists does not depend on size, so one check before the size loop is enough.
    // Newlines are exempt because they only split lines and are never drawn.
    for (const char32_t c : chars) {
        if (c != U'\n' && FT_Get_Char_Index(face, c) == 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
            error = std::string("no glyph for ") + hex;
            return false;
        }
    }
    // FreeType advances are in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel,
    // so 1000 becomes 16. The drawing loop rounds the same way, so a line's measured width matches
    // the distance its pen travels.
    const auto advance = [&](char32_t c) -> std::int32_t {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) {
            return 0;
        }
        return static_cast<std::int32_t>((face->glyph->advance.x + 32) >> 6);
    };
    const auto measure = [&](const std::u32string& s) {
        std::int32_t w = 0;
        for (const char32_t c : s) {
            w += advance(c);
        }
        return w;
    };
    // Tries sizes downwards one pixel at a time, so the first that fits is the largest. A request
    // below the minimum starts at the minimum.
    for (std::uint32_t px = std::max(size, kSmallestSize); px >= kSmallestSize; --px) {
        if (FT_Set_Pixel_Sizes(face, 0, px) != 0) {
            error = "the font cannot be sized at " + std::to_string(px);
            return false;
        }
        // Wrap at spaces: a word goes on the line while it fits.
        std::vector<Line> lines;
        bool fits = true;
        std::size_t start = 0;
        // `<=` lets empty text, or the empty piece after a final newline, still produce a line;
        // `lines` is therefore never empty when its size is reduced by one below.
        while (start <= chars.size() && fits) {
            std::size_t end = chars.find(U'\n', start);
            if (end == std::u32string::npos) {
                end = chars.size();
            }
            const std::u32string paragraph = chars.substr(start, end - start);
            Line line;
            std::size_t w = 0;
            while (w <= paragraph.size()) {
                std::size_t space = paragraph.find(U' ', w);
                if (space == std::u32string::npos) {
                    space = paragraph.size();
                }
                const std::u32string word = paragraph.substr(w, space - w);
                const std::u32string joined = line.text.empty() ? word : line.text + U' ' + word;
                const std::int32_t jw = measure(joined);
                // An empty line takes its word whatever the width, as words are never split. With
                // a width of 100, words of 60 and a space of 5, the second word would make 125 and
                // so starts a new line.
                if (jw <= static_cast<std::int32_t>(width) || line.text.empty()) {
                    line.text = joined;
                    line.width = jw;
                } else {
                    lines.push_back(line);
                    line = Line{word, measure(word)};
                }
                // Only a single word wider than the box gets here, and only a smaller size can
                // help it.
                if (line.width > static_cast<std::int32_t>(width)) {
                    fits = false;
                    break;
                }
                w = space + 1;
            }
            lines.push_back(line);
            start = end + 1;
        }
        const auto lineHeight = static_cast<std::int32_t>((face->size->metrics.height + 32) >> 6);
        const auto ascender = static_cast<std::int32_t>((face->size->metrics.ascender + 32) >> 6);
        // FreeType gives the descender as a negative number below the baseline, so it is negated
        // into a height.
        const std::int32_t descender = static_cast<std::int32_t>((-face->size->metrics.descender + 32) >> 6);
        // Line height counts only between baselines: three lines at 20 with ascender 16 and
        // descender 4 take 60. In a box of 100 the baselines fall at 36, 56 and 76.
        const std::int32_t blockHeight =
            lineHeight * static_cast<std::int32_t>(lines.size() - 1) + ascender + descender;
        if (!fits || blockHeight > static_cast<std::int32_t>(height)) {
            continue;
        }
        // The mask is first touched here, so a failed layout leaves the caller's mask as it was.
        mask.width = width;
        mask.height = height;
        mask.cover.assign(std::size_t{width} * height, 0);
        std::int32_t baseline = (static_cast<std::int32_t>(height) - blockHeight) / 2 + ascender;
        for (const Line& line : lines) {
            std::int32_t pen = align == Align::Left    ? 0
                               : align == Align::Right ? static_cast<std::int32_t>(width) - line.width
                                                       : (static_cast<std::int32_t>(width) - line.width) / 2;
            for (const char32_t c : line.text) {
                if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
                    continue;
                }
                const FT_GlyphSlot g = face->glyph;
                for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                    for (unsigned col = 0; col < g->bitmap.width; ++col) {
                        const std::int32_t x = pen + g->bitmap_left + static_cast<std::int32_t>(col);
                        const std::int32_t y = baseline - g->bitmap_top + static_cast<std::int32_t>(row);
                        // Glyph bitmaps can reach past their advance or above the ascender, so
                        // pixels outside the box are dropped.
                        if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(width) ||
                            y >= static_cast<std::int32_t>(height)) {
                            continue;
                        }
                        std::uint8_t& dst =
                            mask.cover[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
                        // Neighbouring glyphs may overlap; keeping the larger coverage stops the
                        // faint edge of one from erasing the other. Rows are stepped by pitch
                        // because it can differ from the bitmap's width.
                        dst = std::max(dst, g->bitmap.buffer[static_cast<std::ptrdiff_t>(row) * g->bitmap.pitch + col]);
                    }
                }
                pen += static_cast<std::int32_t>((g->advance.x + 32) >> 6);
            }
            baseline += lineHeight;
        }
        return true;
    }
    error = "the text does not fit its box at " + std::to_string(kSmallestSize) + " pixels";
    return false;
}

}  // namespace Art
