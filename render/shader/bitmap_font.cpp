/*
 * Loads a bitmap font from a block of bytes and turns strings into measured rectangles or textured
 * quads. Loading checks each table against the size of the data before any pointer into it is
 * kept, then registers the page and its palette. The font does not copy the data, so the bytes
 * must stay in place while the font is used. Measuring and layout both look characters up by
 * binary search and move a pen along by kerning and advance, treating each byte of the string as
 * one character code.
 */
#include "render/shader/bitmap_font.h"

#include <algorithm>
#include <cstring>

#include "render/shader/console_font.h"
#include "render/shader/platform_trace.h"
#include "render/shader/shape_file.h"

namespace {

constexpr char kConsoleFont[] = "ConsoleFont";

// Traces the reason and returns 0, which the loaders pass on as false.
int Refuse(const char* what) {
    PlatformTrace("FONT::Load() WARNING - failed to load resource! (%s)\n", what);
    return 0;
}

// Subtracting after the first comparison avoids a sum that could wrap. With size 100 and offset
// 90, 10 bytes fit and 11 do not.
[[nodiscard]] bool Fits(std::uint64_t offset, std::uint64_t bytes, std::uint32_t size) {
    return offset <= size && bytes <= size - offset;
}

}  // namespace

// Shorthand for a font with one layer and default colours. Passing the address of the parameter
// works because the layers are copied before the call returns.
bool FONT::Load(const char* name, std::span<const std::uint8_t> data, long id, const char* group, std::uint16_t layer) {
    return Load(name, data, id, group, ARGB{0xFF, 0xFF, 0xFF, 0xFF}, ARGB{0x00, 0xFF, 0xFF, 0xFF}, 1, &layer, false);
}

bool FONT::Load(const char* name, std::span<const std::uint8_t> data, long id, const char* group, ARGB foreCol,
                ARGB specialCol, std::uint16_t numLayersIn, const std::uint16_t* layers, bool halfAlpha) {
    // An unusable name is refused before any member changes.
    if (name == nullptr || std::strlen(name) > kMaxName) {
        return false;
    }
    std::strcpy(mName, name);
    loaded = false;
    miFontId = id;
    // The count is limited to what mLayersIn can hold, and the copy below uses the limited count.
    // Extra layers are ignored.
    muNumlayersIn = std::min<std::uint16_t>(numLayersIn, static_cast<std::uint16_t>(std::size(mLayersIn)));
    mForegroundCol = foreCol;
    mSpecialCol = specialCol;
    m_bHalfAlpha = halfAlpha;
    // Keeps the pointer, not the text, so the group string must outlive its use by the font.
    mpGroupName = group;
    if (layers != nullptr) {
        std::copy_n(layers, muNumlayersIn, mLayersIn);
    }
    // The console font takes its bytes from ConsoleFontData, and the data argument is ignored for
    // that name.
    return Load(std::strcmp(name, kConsoleFont) == 0 ? ConsoleFontData() : data);
}

// Every check comes before the first member is assigned, so refused data leaves the earlier fields
// as they were and loaded unset. A font that is already loaded is refused as well.
bool FONT::Load(std::span<const std::uint8_t> data) {
    if (data.empty() || loaded) {
        PlatformTrace("FONT::Load() WARNING - failed to load resource!\n");
        return false;
    }
    // Offsets in the data are 32 bits wide, hence the upper limit, which also makes the cast of
    // the size lossless.
    if (data.size() < sizeof(FONT_FILEHEADER) || data.size() > 0xFFFFFFFFu) {
        return Refuse("no header");
    }
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto* header = reinterpret_cast<const FONT_FILEHEADER*>(data.data());
    const std::uint32_t recordSize = (header->flags.Get() & kWideRecords) != 0 ? 16 : 12;
    // The product is formed in 64 bits so that a huge character count cannot wrap to a small size.
    // 200 narrow records need 2400 bytes.
    if (!Fits(header->chartbl.Get(), static_cast<std::uint64_t>(header->num.Get()) * recordSize, size)) {
        return Refuse("character table outside the data");
    }
    std::uint32_t kerns = 0;
    // An offset of 0 means the font has no kern table, and the count stays 0.
    if (header->kerntbl.Get() != 0) {
        if (!Fits(header->kerntbl.Get(), 4, size)) {
            return Refuse("kern table outside the data");
        }
        const std::uint8_t* count = data.data() + header->kerntbl.Get();
        // The count is stored high byte first and put together byte by byte, so neither alignment
        // nor host byte order matters. Bytes 0, 0, 1, 2 give 258.
        kerns = static_cast<std::uint32_t>(count[0]) << 24 | static_cast<std::uint32_t>(count[1]) << 16 |
                static_cast<std::uint32_t>(count[2]) << 8 | count[3];
        if (!Fits(header->kerntbl.Get() + 4ull, static_cast<std::uint64_t>(kerns) * sizeof(FONTKERN), size)) {
            return Refuse("kern entries outside the data");
        }
    }
    // The page: an image descriptor with its texels, linked to a palette descriptor with its entries.
    const std::uint32_t shape = header->shape.Get();
    if (!Fits(shape, sizeof(sSHAPE_DESCRIPTOR), size)) {
        return Refuse("page descriptor outside the data");
    }
    const auto* page = reinterpret_cast<const sSHAPE_DESCRIPTOR*>(data.data() + shape);
    // The texels begin 16 bytes after the start of the descriptor. The descriptor itself had to be
    // checked first, as its fields supply the size tested here.
    if (page->Tag.GetCategory() != sSHAPE_TAG::kImage || !Fits(shape + 16ull, page->GetTextureSize(0), size)) {
        return Refuse("page texels outside the data");
    }
    const std::int32_t link = page->Tag.GetLink(false);
    // The link is an offset from the page descriptor, not from the start of the data. It has to be
    // positive, so the palette must come after the page.
    if (link <= 0 || !Fits(static_cast<std::uint64_t>(shape) + static_cast<std::uint32_t>(link),
                           sizeof(sSHAPE_CLUT_DESCRIPTOR), size)) {
        return Refuse("no palette descriptor in the data");
    }
    const std::uint64_t clutAt = static_cast<std::uint64_t>(shape) + static_cast<std::uint32_t>(link);
    const auto* clut = reinterpret_cast<const sSHAPE_CLUT_DESCRIPTOR*>(data.data() + clutAt);
    if (clut->Tag.GetCategory() != sSHAPE_TAG::kPalette || !Fits(clutAt + 16, clut->EntryBytes(), size)) {
        return Refuse("palette entries outside the data");
    }

    pFontFile = data.data();
    mFileSize = size;
    mKernCount = kerns;
    // Used both as the height of a measured rectangle and as the step from one line to the next.
    font_height = static_cast<std::uint32_t>(header->ascent + header->descent);
    mFontCharStructSize = recordSize;
    twidth = static_cast<std::int16_t>(page->Width.Get());
    theight = static_cast<std::int16_t>(page->Height.Get());
    mPage = data.data() + shape + 16;
    mPalette = data.data() + clutAt + 16;
    mPageType = page->Tag.Type;
    mPaletteType = clut->Tag.Type;
    // Takes the descriptors themselves, while mPage and mPalette point 16 bytes further on.
    RegisterPage(data.data() + shape, data.data() + clutAt);
    fontlayer_id = currpalette_id = 0;
    fontmaterial_id = fontmaterial[0][0];
    loaded = true;
    return true;
}

// Does nothing on a font that is not loaded, so repeated calls release the page once.
void FONT::UnLoad() {
    if (!loaded) {
        return;
    }
    ReleasePage();
    loaded = false;
}

// Steps by the record size found in the header, so the table cannot be indexed as a plain array of
// FONT_CHARACTER. The index must be below the header's character count.
const FONT_CHARACTER& FONT::Record(std::uint32_t i) const {
    return *reinterpret_cast<const FONT_CHARACTER*>(pFontFile + Header().chartbl.Get() +
                                                    static_cast<std::size_t>(i) * mFontCharStructSize);
}

// Binary search, which needs the table sorted by ascending code. For 70 in the codes 65, 66, 70 it
// tries 66, moves low up to 2 and finds it. Returns null for an unknown code or an empty table,
// where high starts at -1.
const FONT_CHARACTER* FONT::FindCharacter(std::uint32_t code) const {
    if (pFontFile == nullptr) {
        return nullptr;
    }
    std::int32_t low = 0;
    std::int32_t high = static_cast<std::int32_t>(Header().num.Get()) - 1;
    while (low <= high) {
        const std::int32_t middle = (low + high) / 2;
        const FONT_CHARACTER& record = Record(static_cast<std::uint32_t>(middle));
        const std::uint32_t found = record.code.Get();
        if (found == code) {
            return &record;
        }
        if (code > found) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

// The two record sizes keep the advance in different fields, and advancex is read for 16-byte
// records alone.
int FONT::Advance(const FONT_CHARACTER& character) const {
    return mFontCharStructSize == 16 ? character.advancex.Get() : character.advance;
}

// The width of a space is taken from the advance of the letter s. A font without that letter gets
// spaces of no width.
int FONT::SpaceWidth() const {
    const FONT_CHARACTER* s = FindCharacter('s');
    return s != nullptr ? Advance(*s) : 0;
}

// Returns the adjustment to make before drawing the character after prev, or 0 when no pair
// matches. The first matching entry wins.
int FONT::FONT_getkern(const FONT_CHARACTER& character, int prev) const {
    if (character.numkern == 0 || mKernCount == 0) {
        return 0;
    }
    // The entries follow the four-byte count.
    const auto* kerns = reinterpret_cast<const FONTKERN*>(pFontFile + Header().kerntbl.Get() + 4);
    std::uint32_t first = 0;
    std::uint32_t count = mKernCount;
    if (mFontCharStructSize == 16) {
        // Only the character's own run, kept inside the table.
        first = std::min<std::uint32_t>(character.kernindex.Get(), mKernCount);
        count = std::min<std::uint32_t>(character.numkern, mKernCount - first);
    }
    for (std::uint32_t i = first; i < first + count; ++i) {
        const FONTKERN& k = kerns[i];
        if (static_cast<int>(k.previouscode.Get()) != prev) {
            continue;
        }
        // In a wide font the run already belongs to the character. In a narrow font the whole
        // table is searched, so the entry's own code must match too, compared with the low byte of
        // the character code.
        if (mFontCharStructSize == 16 || k.code == (character.code.Get() & 0xFFu)) {
            return k.kernvalue;
        }
    }
    return 0;
}

// Measures the text as a single line at scale 1. A negative maxchars means no limit. With no font
// or no string the outputs are left untouched, so callers should set them beforehand.
void FONT::gettextrect(const char* str, int* pX, int* pY, int* pW, int* pH, int maxchars) const {
    if (pFontFile == nullptr || str == nullptr) {
        return;
    }
    const int space = SpaceWidth();
    const int height = static_cast<int>(font_height);
    // The extremes start crossed over, so minx stays above maxx if nothing is measured, which is
    // what the test at the end looks for.
    int pen = 0, minx = 100000, maxx = -100000, miny = 100000, maxy = -100000;
    int prev = 0;
    int counted = 0;
    for (const char* p = str; *p != 0 && (maxchars < 0 || counted < maxchars); ++p, ++counted) {
        const auto c = static_cast<std::uint8_t>(*p);
        // Codes below the space have no glyph and do not move the pen, so a line feed adds neither
        // width nor height here.
        const FONT_CHARACTER* record = c > 0x20 ? FindCharacter(c) : nullptr;
        if (record != nullptr) {
            if (m_Kern) {
                pen += FONT_getkern(*record, prev);
            }
            // The rectangle uses the advance, not the drawn width. Advances of 10 and 8 with a
            // kern of -1 place the second character at 9 and give a width of 17.
            const int advance = Advance(*record);
            minx = std::min(minx, pen);
            maxx = std::max(maxx, pen + advance);
            miny = std::min(miny, 0);
            maxy = std::max(maxy, height);
            pen += advance;
        } else if (c == 0x20) {
            minx = std::min(minx, pen + space);
            maxx = std::max(maxx, pen + 2 * space);
            miny = std::min(miny, 0);
            maxy = std::max(maxy, height);
            pen += space;
        }
        prev = static_cast<std::int8_t>(c);
    }
    // Nothing measured (no characters, or none with a glyph or space): an empty rectangle.
    if (counted == 0 || minx > maxx) {
        *pX = *pY = *pW = *pH = 0;
        return;
    }
    *pX = minx;
    *pY = miny;
    *pW = maxx - minx;
    *pH = maxy - miny;
}

// Appends one quad per visible glyph to quads without clearing it, so several strings can share a
// vector. The return value combines the clip bits of the glyphs that were drawn: 1 left, 2 right,
// 4 top, 8 bottom.
std::uint32_t FONT::LayoutText(int x, int y, const SRECT* cliprect, const char* str, float fWidthScale,
                               float fHeightScale, int maxchars, std::vector<GlyphQuad>& quads) const {
    // The page sizes are divisors in the texture coordinates below, so zero has to be ruled out
    // here.
    if (pFontFile == nullptr || str == nullptr || twidth == 0 || theight == 0) {
        return 0;
    }
    SRECT clip{};
    if (cliprect != nullptr) {
        // Puts the corners in order, so a rectangle given with its corners reversed clips the same
        // way.
        clip = {std::min(cliprect->x1, cliprect->x2), std::min(cliprect->y1, cliprect->y2),
                std::max(cliprect->x1, cliprect->x2), std::max(cliprect->y1, cliprect->y2)};
    }
    const float space = static_cast<float>(SpaceWidth()) * fWidthScale;
    auto penX = static_cast<float>(x);
    auto penY = static_cast<float>(y);
    std::uint32_t codes = 0;
    int prev = 0;
    int counted = 0;
    for (const char* p = str; *p != 0 && (maxchars < 0 || counted < maxchars); ++p, ++counted) {
        const auto c = static_cast<std::uint8_t>(*p);
        const FONT_CHARACTER* record = nullptr;
        // The at sign moves the pen like a space and draws nothing.
        if (c == 0x20 || c == '@') {
            penX += space;
        } else if (c == 0x0A) {
            penX = static_cast<float>(x);
            penY += static_cast<float>(font_height) * fHeightScale;
        } else if ((record = FindCharacter(c)) != nullptr) {
            if (m_Kern) {
                penX += static_cast<float>(FONT_getkern(*record, prev)) * fWidthScale;
            }
            float x1 = penX + static_cast<float>(record->xoffset) * fWidthScale;
            float y1 = penY + static_cast<float>(record->yoffset) * fHeightScale;
            float x2 = x1 + static_cast<float>(record->width) * fWidthScale;
            float y2 = y1 + static_cast<float>(record->height) * fHeightScale;
            int left = record->u.Get(), right = record->u.Get() + record->width + 1;
            int top = record->v.Get(), bottom = record->v.Get() + record->height + 1;
            // A negative width scale puts x2 left of x1. Swapping the texel edges along with the
            // positions keeps each corner tied to its own texel.
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
                std::swap(left, right);
                std::swap(top, bottom);
            }
            bool dropped = false;
            if (cliprect != nullptr) {
                const auto code = [&clip](float cx, float cy) {
                    // The near edges belong to the rectangle and the far edges do not, so a glyph
                    // starting exactly at clip.x2 is out.
                    return (cx < clip.x1 ? 1u : 0u) | (cx >= clip.x2 ? 2u : 0u) | (cy < clip.y1 ? 4u : 0u) |
                           (cy >= clip.y2 ? 8u : 0u);
                };
                const std::uint32_t c1 = code(x1, y1), c2 = code(x2, y2);
                // A bit set for both corners means the glyph lies wholly beyond that edge.
                dropped = (c1 & c2) != 0;
                if (!dropped) {
                    const std::uint32_t both = c1 | c2;
                    // Cuts the glyph at the clip edge and moves the texel edge by the whole pixels
                    // removed. With x1 = 95 and clip.x1 = 100, left grows by 5. The texel edge has
                    // to be moved before x1 is overwritten.
                    if ((both & 1u) != 0) {
                        left += static_cast<int>(clip.x1 - x1);
                        x1 = clip.x1;
                    }
                    if ((both & 2u) != 0) {
                        right -= static_cast<int>(x2 - clip.x2);
                        x2 = clip.x2;
                    }
                    if ((both & 4u) != 0) {
                        top += static_cast<int>(clip.y1 - y1);
                        y1 = clip.y1;
                    }
                    if ((both & 8u) != 0) {
                        bottom -= static_cast<int>(y2 - clip.y2);
                        y2 = clip.y2;
                    }
                    codes |= both;
                }
            }
            if (!dropped) {
                const auto s = [this](int column) {
                    // Texture coordinates count 4096 to the page width, less half a texel. On a
                    // page 256 wide, column 16 gives (65536 - 2048) / 256 = 248, which is 15.5
                    // texels.
                    return static_cast<std::int16_t>((column * 4096 - 2048) / twidth);
                };
                const auto t = [this](int row) { return static_cast<std::int16_t>((row * 4096 - 2048) / theight); };
                quads.push_back(GlyphQuad{x1, y1, x2 + 0.5f, y2 + 0.5f, s(left), t(top), s(right), t(bottom)});
            }
            // The pen moves on for dropped glyphs too, so clipping never shifts the characters
            // that follow.
            penX += static_cast<float>(Advance(*record)) * fWidthScale;
        }
        // Updated for spaces and line feeds as well, so a kerning pair is not applied across them.
        prev = static_cast<std::int8_t>(c);
    }
    return codes;
}
