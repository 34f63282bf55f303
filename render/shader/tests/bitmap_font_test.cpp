/*
 * Checks how FONT loads, measures, kerns, clips and draws text. Two sources of data feed it: the
 * built-in console font, loaded afresh for each fixture test, and small fonts that MakeFont
 * assembles byte by byte, so that kerning and damaged headers can be tried with known numbers.
 * Expected positions and texel coordinates are worked out by hand or from the glyph's own record.
 * The last test sends the quads from LayoutText through GX calls into a command buffer, rasterises
 * that buffer and compares the result with a stored picture.
 */
#include "render/shader/bitmap_font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gx/gx_draw.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "render/shader/console_font.h"
#include "tests/support/golden_picture.h"

namespace bitmap_font_test {

// Input for one glyph record. kernindex reaches the data in wide records only, since a 12-byte
// record has no room for it.
struct Glyph {
    std::uint16_t code;
    std::int16_t advance;
    std::uint8_t numkern;
    std::uint16_t kernindex;
};
// One kern pair: value adjusts the pen when code follows previous. The fields stand in the order
// of the four bytes in the table.
struct Kern {
    std::uint16_t previous;
    std::int8_t value;
    std::uint8_t code;
};

// Font data is big-endian, so the high byte goes first whatever the host's order: 0x1234 is stored
// as 12 34. Bits above the low 16 are dropped, and out must already reach past at + 1.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    Put16(out, at, v >> 16);
    Put16(out, at + 2, v & 0xFFFF);
}

// A small font: records of 12 or 16 bytes, a kern table, an 8 x 8 page of 4-bit texels and its palette.
std::vector<std::uint8_t> MakeFont(bool wide, const std::vector<Glyph>& glyphs, const std::vector<Kern>& kerns) {
    const std::uint32_t recordSize = wide ? 16 : 12;
    const std::uint32_t kernAt = 32 + static_cast<std::uint32_t>(glyphs.size()) * recordSize;
    // The page descriptor starts on the next multiple of 16 after the kern table. Four narrow
    // glyphs and four kerns give kernAt 80, an end at 80 + 4 + 16 = 100, and so shape 112.
    const std::uint32_t shape = (kernAt + 4 + static_cast<std::uint32_t>(kerns.size()) * 4 + 15) / 16 * 16;
    // After shape come the page descriptor (16 bytes), 64 texels at half a byte each (32), the
    // palette descriptor (16) and 16 two-byte entries (32). Bytes not written below stay zero.
    std::vector<std::uint8_t> out(shape + 16 + 32 + 16 + 32, 0);
    Put16(out, 10, static_cast<std::uint32_t>(glyphs.size()));
    Put32(out, 12, wide ? FONT::kWideRecords : 0);
    // These two bytes add up to 12, the text height the kerning test expects.
    out[18] = 10;
    out[19] = 2;
    Put32(out, 20, 32);
    Put32(out, 24, kernAt);
    Put32(out, 28, shape);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::size_t at = 32 + i * recordSize;
        Put16(out, at, glyphs[i].code);
        out[at + 2] = 4;
        out[at + 3] = 6;
        // The 99 is a decoy: a reader that took a wide record's advance from the narrow position
        // would report widths far from the expected 10 and 12.
        out[at + 8] = static_cast<std::uint8_t>(wide ? 99 : glyphs[i].advance);  // advancey in wide records
        out[at + 11] = glyphs[i].numkern;
        if (wide) {
            Put16(out, at + 12, glyphs[i].kernindex);
            Put16(out, at + 14, static_cast<std::uint16_t>(glyphs[i].advance));
        }
    }
    Put32(out, kernAt, static_cast<std::uint32_t>(kerns.size()));
    for (std::size_t i = 0; i < kerns.size(); ++i) {
        Put16(out, kernAt + 4 + 4 * i, kerns[i].previous);
        out[kernAt + 4 + 4 * i + 2] = static_cast<std::uint8_t>(kerns[i].value);
        out[kernAt + 4 + 4 * i + 3] = kerns[i].code;
    }
    // The top byte gives the page's kind and the low three the distance from this descriptor to
    // the palette's: 16 of descriptor plus 32 of texels is 48, which is why the palette is written
    // at shape + 48.
    Put32(out, shape, 0x18000000u | (16 + 32));
    Put16(out, shape + 4, 8);
    Put16(out, shape + 6, 8);
    out[shape + 48] = 0x30;
    Put16(out, shape + 48 + 4, 16);
    Put16(out, shape + 48 + 6, 1);
    return out;
}

class BitmapFontTest : public testing::Test {
protected:
    // The empty span with this name selects the built-in data; an empty span passed on its own is
    // refused, as BadDataIsRefused shows. The 7 and 3 come back as miFontId and mLayersIn[0].
    void SetUp() override { ASSERT_TRUE(font.Load("ConsoleFont", {}, 7, "Debug", 3)); }

    struct Rect {
        int x, y, w, h;
        bool operator==(const Rect&) const = default;
    };
    Rect Measure(const char* text, int maxchars = -1) const {
        // Starting from -1 shows that gettextrect writes all four results even when there is
        // nothing to measure, where zeros are expected.
        Rect r{-1, -1, -1, -1};
        font.gettextrect(text, &r.x, &r.y, &r.w, &r.h, maxchars);
        return r;
    }
    std::vector<FONT::GlyphQuad> Layout(const char* text, const SRECT* clip = nullptr, float ws = 1, float hs = 1,
                                        int maxchars = -1, std::uint32_t* codes = nullptr) const {
        std::vector<FONT::GlyphQuad> quads;
        // The pen starts at (10, 20), the base of the positions expected in the layout and
        // clipping tests.
        const std::uint32_t c = font.LayoutText(10, 20, clip, text, ws, hs, maxchars, quads);
        if (codes != nullptr) {
            *codes = c;
        }
        return quads;
    }

    FONT font;
    Host::ReportCapture report;
};

TEST_F(BitmapFontTest, TheBuiltInFont) {
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.font_height, 16u);
    EXPECT_EQ(font.twidth, 128);
    EXPECT_EQ(font.mFontCharStructSize, 12);
    EXPECT_EQ(font.miFontId, 7);
    EXPECT_EQ(font.mLayersIn[0], 3);
    EXPECT_EQ(font.PageType(), 0x18u);
    EXPECT_EQ(font.PaletteType(), 0x30u);
    int records = 0;
    for (std::uint32_t code = 0; code < 256; ++code) {
        records += font.FindCharacter(code) != nullptr ? 1 : 0;
    }
    // This equals 95 codes from 32 to 126 plus 96 from 160 to 255; the lookups below probe the
    // edges of those ranges.
    EXPECT_EQ(records, 191);
    EXPECT_EQ(font.FindCharacter(127), nullptr);
    EXPECT_EQ(font.FindCharacter(159), nullptr);
    EXPECT_EQ(font.FindCharacter(255)->code.Get(), 255);
    EXPECT_EQ(font.PaletteEntries()[0], 0x00);   // entry 0 transparent white
    EXPECT_EQ(font.PaletteEntries()[16], 0xFF);  // entry 8 opaque white
    // The texture code reads both in place and wants them on 32-byte boundaries.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(font.PageTexels()) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(font.PaletteEntries()) % 32, 0u);

    EXPECT_FALSE(font.Load(ConsoleFontData()));  // already loaded
    EXPECT_NE(report.Text().find("FONT::Load() WARNING - failed to load resource!"), std::string::npos);
    FONT unnamed;
    // A name of 65 characters is refused although the data is good, and the font stays unloaded.
    EXPECT_FALSE(unnamed.Load(std::string(65, 'n').c_str(), ConsoleFontData(), 0, nullptr, 0));
    EXPECT_FALSE(unnamed.IsLoaded());
    font.UnLoad();
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.fonttexture_id, -1);
}

TEST_F(BitmapFontTest, Measuring) {
    struct Case {
        const char* text;
        int maxchars;
        Rect rect;
    };
    // Leading spaces move x instead of widening the box, while a trailing one does widen it. A
    // newline adds no height here: "a\nb" measures 16 by 16, although LayoutText puts b on a
    // second line.
    const Case cases[] = {
        {"Hi", -1, {0, 0, 16, 16}},     {" a", -1, {8, 0, 8, 16}},    {"a ", -1, {0, 0, 24, 16}},
        {" ", -1, {8, 0, 8, 16}},       {"a\nb", -1, {0, 0, 16, 16}}, {"@", -1, {0, 0, 8, 16}},
        {"Hi", 0, {0, 0, 0, 0}},        {"Hi", 1, {0, 0, 8, 16}},     {"", -1, {0, 0, 0, 0}},
        {"\x7F\x80", -1, {0, 0, 0, 0}},  // no glyph and no space: nothing to measure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Measure(c.text, c.maxchars), c.rect);
    }
}

TEST_F(BitmapFontTest, LayingOut) {
    const std::vector<FONT::GlyphQuad> ab = Layout("a\nb");
    ASSERT_EQ(ab.size(), 2u);
    EXPECT_FLOAT_EQ(ab[0].x1, 10);
    EXPECT_FLOAT_EQ(ab[0].y1, 21);  // yoffset 1
    // The glyph is 8 wide and its right edge is pulled in by half a pixel: 10 + 8 - 0.5.
    EXPECT_FLOAT_EQ(ab[0].x2, 17.5f);
    EXPECT_FLOAT_EQ(ab[1].x1, 10);  // back at the starting x
    EXPECT_FLOAT_EQ(ab[1].y1, 37);  // one line of 16 lower
    const FONT_CHARACTER& a = *font.FindCharacter('a');
    // Texture coordinates count 4096 as the full page width of 128 texels, and 2048 takes off half
    // a texel. For u = 8 the result is (32768 - 2048) / 128 = 240, which is texel 7.5.
    EXPECT_EQ(ab[0].s1, (a.u.Get() * 4096 - 2048) / 128);
    EXPECT_EQ(ab[0].s2, ((a.u.Get() + 8) * 4096 - 2048) / 128);
    EXPECT_EQ(ab[0].t2, ((a.v.Get() + 12) * 4096 - 2048) / 128);

    const std::vector<FONT::GlyphQuad> at = Layout("@x");  // '@' is a space when drawn
    ASSERT_EQ(at.size(), 1u);
    EXPECT_FLOAT_EQ(at[0].x1, 18);
    EXPECT_TRUE(Layout("Hi", nullptr, 1, 1, 0).empty());
    EXPECT_EQ(Layout("Hi", nullptr, 1, 1, 1).size(), 1u);

    // A negative width scale still yields x1 below x2, so the mirroring has to show in the texture
    // coordinates instead.
    const std::vector<FONT::GlyphQuad> mirrored = Layout("a", nullptr, -1, 1);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_FLOAT_EQ(mirrored[0].x1, 3);
    EXPECT_FLOAT_EQ(mirrored[0].x2, 10.5f);
    EXPECT_GT(mirrored[0].s1, mirrored[0].s2);  // both texel axes swap with the corners
    EXPECT_GT(mirrored[0].t1, mirrored[0].t2);
}

TEST_F(BitmapFontTest, Clipping) {
    const SRECT clip{40, 40, 20, 0};  // normalised to (20, 0) - (40, 40)
    std::uint32_t codes = 0;
    // Glyphs at x 10, 18, 26, 34: the first lies left of the clip, the second is cut, the last crosses x 40.
    const std::vector<FONT::GlyphQuad> quads = Layout("abcd", &clip, 1, 1, -1, &codes);
    ASSERT_EQ(quads.size(), 3u);
    // Glyph b would start at 18. Cutting it at 20 removes two pixels, so its s1 must move on by
    // two texels or the letter would be squeezed.
    EXPECT_FLOAT_EQ(quads[0].x1, 20);
    const FONT_CHARACTER& b = *font.FindCharacter('b');
    EXPECT_EQ(quads[0].s1, ((b.u.Get() + 2) * 4096 - 2048) / 128);
    EXPECT_FLOAT_EQ(quads[1].x1, 26);  // the pen still moved past the dropped glyph
    // The right side is not trimmed: the last quad keeps its full width and ends half a pixel
    // beyond the clip.
    EXPECT_FLOAT_EQ(quads[2].x2, 40.5f);
    EXPECT_EQ(codes, 1u | 2u);
}

TEST(BitmapFontKernTest, KerningFromEitherRecordSize) {
    const std::vector<Kern> kerns = {{'A', -2, 'V'}, {'T', -1, 'o'}, {'V', 3, 'A'}, {0x90, 5, 'V'}};
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        // A's run starts at entry 2 and V's at entry 0. Only wide records carry these indices; in
        // narrow ones the pair has to be found without them, with the same results.
        std::vector<std::uint8_t> data =
            MakeFont(wide, {{'A', 6, 1, 2}, {'V', 6, 1, 0}, {'o', 5, 0, 0}, {'s', 4, 0, 0}}, kerns);
        FONT font;
        ASSERT_TRUE(font.Load(data));
        const FONT_CHARACTER& v = *font.FindCharacter('V');
        EXPECT_EQ(font.FONT_getkern(v, 'A'), -2);
        EXPECT_EQ(font.FONT_getkern(*font.FindCharacter('A'), 'V'), 3);
        EXPECT_EQ(font.FONT_getkern(*font.FindCharacter('o'), 'T'), 0);      // numkern 0
        // As a signed byte 0x90 is -112, while the table holds the unsigned 144.
        EXPECT_EQ(font.FONT_getkern(v, static_cast<std::int8_t>(0x90)), 0);  // a high byte never matches
        int x = 0, y = 0, w = 0, h = 0;
        font.gettextrect("AV", &x, &y, &w, &h, -1);
        EXPECT_EQ(w, 10);  // 6 + 6 - 2
        EXPECT_EQ(h, 12);
        font.m_Kern = false;
        font.gettextrect("AV", &x, &y, &w, &h, -1);
        EXPECT_EQ(w, 12);
    }
    // A wide record whose kern run reaches past the table stays inside it.
    std::vector<std::uint8_t> data = MakeFont(true, {{'A', 6, 200, 3}}, kerns);
    FONT font;
    ASSERT_TRUE(font.Load(data));
    EXPECT_EQ(font.FONT_getkern(*font.FindCharacter('A'), 0x90), 5);
}

TEST(BitmapFontDataTest, BadDataIsRefused) {
    const Host::ReportCapture quiet;
    struct Case {
        const char* name;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<std::uint8_t> good = MakeFont(false, {{'a', 6, 0, 0}}, {{'a', 1, 'a'}});
    // Reads back the big-endian offset MakeFont stored, so the cases can aim at the descriptors.
    // Here it is 64, in data 160 bytes long.
    const std::size_t shape = (static_cast<std::size_t>(good[28]) << 24) | good[29] << 16 | good[30] << 8 | good[31];
    // Each case overwrites one field. The first claims 0x4000 records of 12 bytes, 196608 in all;
    // the palette case claims 256 entries, or 512 bytes, where 32 remain.
    const Case cases[] = {
        {"records past the end", 10, {0x40, 0x00}},
        {"kern count past the end", 24, {0, 0, 0, 32}},  // the count now reads the first record
        {"page descriptor past the end", 28, {0, 1, 0, 0}},
        {"page of another kind", shape, {0x30}},
        {"page texels past the end", shape + 4, {0x10, 0x00}},
        {"no palette link", shape + 1, {0, 0, 0}},
        {"palette entries past the end", shape + 48 + 4, {0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy keeps each case down to a single fault.
        std::vector<std::uint8_t> data = good;
        std::copy(c.bytes.begin(), c.bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(c.at));
        FONT font;
        EXPECT_FALSE(font.Load(data));
        EXPECT_FALSE(font.IsLoaded());
    }
    FONT font;
    EXPECT_FALSE(font.Load(std::span<const std::uint8_t>()));
    // Every prefix of the built-in font is refused.
    const std::span<const std::uint8_t> whole = ConsoleFontData();
    // Steps of 7 reach odd lengths as well as aligned ones without trying each size; the full
    // length is never reached.
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        FONT cut;
        EXPECT_FALSE(cut.Load(prefix)) << size;
    }
}

// The built-in font's glyph quads drawn by the host rasteriser: the page through its palette, each glyph
// tinted by the vertex colour.
TEST_F(BitmapFontTest, ConsoleFontTextPicture) {
    constexpr std::uint32_t kWidth = 184, kHeight = 42;
    std::vector<std::uint8_t> memory(1 << 18);
    GXFifoObj fifo{};
    Host::ResetGX();
    GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
    GXSetCPUFifo(&fifo);
    // Maps pixels to clip space with y pointing down: x 0 to 184 becomes -1 to 1, and y 0 to 42
    // becomes 1 to -1.
    const float ortho[4][4] = {{2.0f / kWidth, 0, 0, -1}, {0, -2.0f / kHeight, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
    GXSetZMode(false, GX_ALWAYS, false);
    // Palette entry 0 has zero alpha, so the blend leaves the background showing around the
    // letters.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0);
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, font.PaletteEntries(), GX_TL_IA8, 16);
    GXLoadTlut(&tlut, 0);
    GXTexObj page;
    // The final 0 names the palette slot filled by GXLoadTlut above; the two must agree.
    GXInitTexObjCI(&page, font.PageTexels(), 128, 128, GX_TF_C4, GX_CLAMP, GX_CLAMP, false, 0);
    GXLoadTexObj(&page, GX_TEXMAP0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(0, GX_MODULATE);
    const struct {
        int x, y;
        const char* text;
        GXColor colour;
    } lines[] = {{4, 2, "ConsoleFont 0123456789", {255, 255, 255, 255}},
                 {4, 15, "Hi! {[(<@>)]} ~ ;:'\"", {255, 200, 60, 255}},
                 {4, 28, "ABCxyz \xC9t\xE9 \xDF%&#$/\\", {120, 220, 255, 255}}};
    for (const auto& line : lines) {
        std::vector<FONT::GlyphQuad> quads;
        (void)font.LayoutText(line.x, line.y, nullptr, line.text, 1, 1, -1, quads);
        for (const FONT::GlyphQuad& q : quads) {
            GXBegin(GX_QUADS, 0, 4);
            // The corners run clockwise from the top left. Dividing by 4096 turns the fixed-point
            // texture coordinates into the 0 to 1 range.
            const float corners[4][4] = {{q.x1, q.y1, q.s1 / 4096.0f, q.t1 / 4096.0f},
                                         {q.x2, q.y1, q.s2 / 4096.0f, q.t1 / 4096.0f},
                                         {q.x2, q.y2, q.s2 / 4096.0f, q.t2 / 4096.0f},
                                         {q.x1, q.y2, q.s1 / 4096.0f, q.t2 / 4096.0f}};
            for (const auto& c : corners) {
                GXPosition3f32(c[0], c[1], -0.5f);
                GXColor4u8(line.colour.r, line.colour.g, line.colour.b, line.colour.a);
                GXTexCoord2f32(c[2], c[3]);
            }
            GXEnd();
        }
    }
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    // Nothing has been drawn until here: the calls above only filled the buffer, and this replays
    // the bytes from its base to the write position.
    ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, rasteriser));
    Host::ResetGX();
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    EXPECT_TRUE(golden::MatchesPicture("render/shader/tests/golden", "console_font", picture));
}

}  // namespace bitmap_font_test
