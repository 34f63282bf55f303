// Bitmap fonts: 8-bit text measured, laid out and drawn with one page of glyphs, a table of character
// records sorted by code and optional kerning pairs. The font data is checked against its size when
// loaded.
//
// A loaded font registers its page with the texture manager and one material a layer through the render
// framework's layer manager (or, without a render framework, straight with the material manager); with
// neither manager running it only measures and lays out.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/image/byte_order.h"

struct FONT_FILEHEADER {
    std::uint8_t signature[4];  // 0x00, not read
    Image::BeU32 size;          // 0x04, not read
    Image::BeU16 version;       // 0x08, not read
    Image::BeU16 num;           // 0x0A: character records
    Image::BeU32 flags;         // 0x0C: 0x00040000 = records of 16 bytes
    std::uint8_t centerx;       // 0x10
    std::uint8_t centery;       // 0x11
    std::int8_t ascent;         // 0x12
    std::int8_t descent;        // 0x13
    Image::BeU32 chartbl;       // 0x14
    Image::BeU32 kerntbl;       // 0x18
    Image::BeU32 shape;         // 0x1C: the page's image descriptor
};
static_assert(sizeof(FONT_FILEHEADER) == 32);

struct FONT_CHARACTER {
    Image::BeU16 code;     // 0x00
    std::uint8_t width;    // 0x02
    std::uint8_t height;   // 0x03
    Image::BeU16 u;        // 0x04
    Image::BeU16 v;        // 0x06
    std::int8_t advance;   // 0x08 (advancey in 16-byte records, not read)
    std::int8_t xoffset;   // 0x09
    std::int8_t yoffset;   // 0x0A
    std::uint8_t numkern;  // 0x0B
    // 16-byte records only:
    Image::BeU16 kernindex;  // 0x0C
    Image::BeI16 advancex;   // 0x0E
};
static_assert(sizeof(FONT_CHARACTER) == 16);

struct FONTKERN {
    Image::BeU16 previouscode;  // 0x00
    std::int8_t kernvalue;      // 0x02
    std::uint8_t code;          // 0x03: low byte of the character after
};
static_assert(sizeof(FONTKERN) == 4);

struct ARGB {
    std::uint8_t a, r, g, b;
};
struct SRECT {
    std::int16_t x1, y1, x2, y2;
};

class FONT {
public:
    static constexpr std::size_t kMaxName = 64;
    static constexpr std::uint32_t kMaxLayers = 3;
    static constexpr std::uint32_t kWideRecords = 0x00040000;

    // One glyph's quad: corners in pixels and texture coordinates in 4.12 fixed point.
    struct GlyphQuad {
        float x1, y1, x2, y2;
        std::int16_t s1, t1, s2, t2;
    };

    // Foreground opaque white, special colour white with alpha 0, one layer.
    bool Load(const char* name, std::span<const std::uint8_t> data, long id, const char* group, std::uint16_t layer);
    // "ConsoleFont" loads the built-in font; any other name loads data.
    bool Load(const char* name, std::span<const std::uint8_t> data, long id, const char* group, ARGB foreCol,
              ARGB specialCol, std::uint16_t numLayers, const std::uint16_t* layers, bool halfAlpha);
    // False (with a warning) for missing data, a font already loaded, or data that does not hold what its
    // header describes.
    bool Load(std::span<const std::uint8_t> data);
    void UnLoad();

    // A string as flat 2D text in the active region, colour an engine colour word.
    void drawcolouredtext(int x, int y, std::uint32_t colour, const char* str, float fWidthScale, float fHeightScale,
                          int maxchars);
    // Draws a string, in 2D without a matrix, else through the frame matrix mat; returns the union of the
    // clip codes of its quads.
    std::uint32_t _drawtext(int x, int y, std::uint32_t colour, const SRECT* cliprect, const char* str,
                            const std::uint8_t* mat, float fWidthScale, float fHeightScale, int maxchars);

    // Nothing is written without font data; a string with nothing to measure measures all zeros.
    void gettextrect(const char* str, int* pX, int* pY, int* pW, int* pH, int maxchars) const;
    // The quads a string draws as, appended to quads; returns the union of their clip codes.
    std::uint32_t LayoutText(int x, int y, const SRECT* cliprect, const char* str, float fWidthScale,
                             float fHeightScale, int maxchars, std::vector<GlyphQuad>& quads) const;

    [[nodiscard]] const FONT_CHARACTER* FindCharacter(std::uint32_t code) const;
    // Kerning of a character after prev (the preceding byte as a signed value).
    [[nodiscard]] int FONT_getkern(const FONT_CHARACTER& character, int prev) const;
    [[nodiscard]] int Advance(const FONT_CHARACTER& character) const;
    [[nodiscard]] bool IsLoaded() const { return loaded; }

    // The page and its palette inside the font data.
    [[nodiscard]] const std::uint8_t* PageTexels() const { return mPage; }
    [[nodiscard]] const std::uint8_t* PaletteEntries() const { return mPalette; }
    [[nodiscard]] std::uint32_t PageType() const { return mPageType; }
    [[nodiscard]] std::uint32_t PaletteType() const { return mPaletteType; }

    std::uint16_t numLayers = 0;
    long fonttexture_id = -1;
    std::int16_t fontmaterial_id = 0;
    std::uint8_t fontlayer_id = 0;
    std::uint8_t currpalette_id = 0;
    std::int16_t fontmaterial[kMaxLayers][8] = {};
    std::uint32_t font_height = 0;
    const std::uint8_t* pFontFile = nullptr;
    std::int16_t twidth = 0;
    std::int16_t theight = 0;
    bool m_bHalfAlpha = false;
    ARGB Palette[16] = {};
    std::uint16_t mLayersIn[112] = {};
    ARGB mForegroundCol{};
    ARGB mSpecialCol{};
    bool loaded = false;
    bool m_Kern = true;
    long miFontId = 0;
    long mFontCharStructSize = 12;
    std::uint16_t muNumlayersIn = 0;
    char mName[kMaxName + 1] = {};
    const char* mpGroupName = nullptr;

private:
    [[nodiscard]] const FONT_FILEHEADER& Header() const { return *reinterpret_cast<const FONT_FILEHEADER*>(pFontFile); }
    [[nodiscard]] const FONT_CHARACTER& Record(std::uint32_t i) const;
    [[nodiscard]] int SpaceWidth() const;
    void RegisterPage(const std::uint8_t* descriptor, const std::uint8_t* palette);
    void ReleasePage();

    std::uint32_t mFileSize = 0;
    std::uint32_t mKernCount = 0;
    const std::uint8_t* mPage = nullptr;
    const std::uint8_t* mPalette = nullptr;
    std::uint32_t mPageType = 0;
    std::uint32_t mPaletteType = 0;
};
