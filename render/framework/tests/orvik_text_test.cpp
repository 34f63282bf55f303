/*
 * Checks how text is laid out in a box and that drawing agrees with the measurement. The fixture
 * loads the sample font for each test, and Info wraps a string and a clip rectangle into the
 * request that both GetFormatInfo and the draw call read and write their results to. The layout
 * tests compare line breaks and sizes alone; the drawing test also rasterises the frame and
 * compares it with a stored picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/framework/tests/orvik_font_fixture.h"
#include "render/framework/text/custom_glyph_set.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/texture_image.h"

namespace orvik_test {

using KRELL::RFW::cOrvikFont;
using KRELL::RFW::RenderInfo;

class OrvikTextTest : public ShaderCoreTest {
protected:
    void SetUp() override {
        ShaderCoreTest::SetUp();
        bytes = Tools::WriteTtf(SampleFont(true));
        ASSERT_TRUE(
            font.Load("Body", reinterpret_cast<char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()), "FE"));
    }
    // The font and the glyph set are released while the shader core is still running. The glyph
    // set is global, so its entries would otherwise carry over into the next test.
    void TearDown() override {
        font.UnLoad();
        KRELL::RFW::gCustomGlyphSet.Reset();
        ShaderCoreTest::TearDown();
    }
    // The result points into the caller's string, which must outlive it; a temporary string would
    // leave the pointer dangling.
    static RenderInfo Info(const std::u16string& text, float x1, float y1, float x2, float y2) {
        RenderInfo ri;
        ri.str = reinterpret_cast<const std::uint16_t*>(text.c_str());
        ri.cliprect = {x1, y1, x2, y2};
        return ri;
    }
    // The glyph BUTTON_SHAKE: an opaque red 8 x 8 picture.
    static void AddShakeGlyph() {
        // Static, so the texels outlast this call while the texture is registered.
        static std::vector<std::uint8_t> texels(8 * 8 * 2);
        for (std::size_t i = 0; i < texels.size(); i += 2) {
            texels[i] = 0xFC;  // RGB5A3 opaque red
            texels[i + 1] = 0x00;
        }
        ASSERT_GT(EngineTextureManager::Register_Texture("shake", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, 0, 1), 0);
        KRELL::RFW::gCustomGlyphSet.AddGlyph("BUTTON_SHAKE", "shake");
    }

    // Declared before the font, so the file image is destroyed after it.
    Bytes bytes;
    cOrvikFont font;
};

TEST_F(OrvikTextTest, LayoutMeasuresLinesBreaksAndMarkup) {
    struct Case {
        const char* what;
        std::u16string text;
        float width;
        float height;
        std::vector<std::uint32_t> breaks;
        std::uint32_t lineCount;
        float length;
        bool wordBroken;
    };
    // A: 6 wide, advance 7. B: 6 wide, xoffset 1, advance 8. '-': 4 wide, advance 5. Space: advance 4.
    const Case cases[] = {
        {"forced break", u"A\\nB", 100, 60, {4, 5}, 1, 7, false},
        {"a word wider than the box", u"AAAAAA", 20, 60, {3, 5, 7}, 2, 14, true},
        {"a no-break space is no break", u"AA\u00A0AA", 20, 60, {4, 6}, 1, 14, true},
        {"after a hyphen, then at a space", u"AA-AA AA", 30, 60, {4, 6, 9}, 2, 14, false},
        {"leading spaces of a wrapped line dropped", u"AA   AA", 20, 60, {5, 8}, 1, 14, false},
        {"the third line passes the bottom", u"A\\nA\\nA", 100, 30, {4, 7}, 1, 7, false},
        {"a missing character takes no room", u"AZA", 100, 60, {4}, 0, 14, false},
        {"tab and escaped backslash", u"A\\tA\\\\", 100, 60, {7}, 0, 30, false},
        {"custom glyph markup advances by the padded O", u"\\[BUTTON_SHAKE\\]", 100, 60, {17}, 0, 21, false},
        {"unterminated markup", u"A\\[BUTTON", 100, 60, {10}, 0, 7, false},
        {"lone backslash at the end", u"A\\", 100, 60, {3}, 0, 7, false},
        {"backslash before the terminator in markup", u"A\\[\\", 100, 60, {5}, 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderInfo ri = Info(c.text, 0, 0, c.width, c.height);
        ri.leading = 2;
        std::vector<std::uint32_t> breaks(8, 0xEEEE);
        font.GetFormatInfo(&ri, breaks.data(), breaks.size());
        // Only as many entries as the case expects are compared; one that was not written still
        // holds 0xEEEE and fails.
        breaks.resize(c.breaks.size());
        EXPECT_EQ(breaks, c.breaks);
        EXPECT_EQ(ri.LineCount, c.lineCount);
        EXPECT_FLOAT_EQ(ri.stringLength, c.length);
        // The line height of 12 plus the leading of 2, whatever the number of lines.
        EXPECT_FLOAT_EQ(ri.stringHeight, 14.0f);
        EXPECT_EQ(ri.bWordBroken, c.wordBroken);
    }
}

TEST_F(OrvikTextTest, LineBreaksStopAtTheCallersCapacity) {
    const std::u16string text = u"A\\nA\\nA\\nA";
    RenderInfo ri = Info(text, 0, 0, 100, 100);
    std::uint32_t breaks[3] = {0, 0, 0xEEEE};
    font.GetFormatInfo(&ri, breaks, 2);
    EXPECT_EQ(breaks[0], 4u);
    EXPECT_EQ(breaks[1], 7u);
    // The capacity is 2, so the third entry must keep its marker, while LineCount still covers all
    // four lines.
    EXPECT_EQ(breaks[2], 0xEEEEu);
    EXPECT_EQ(ri.LineCount, 3u);
}

TEST_F(OrvikTextTest, DrawnTextMatchesItsMeasureAndItsGolden) {
    AddShakeGlyph();
    // One picture: a forced break, a broken word, a hyphen break, a right-justified line, a missing
    // character, a glyph between letters at half alpha, and a gradient.
    struct Line {
        std::u16string text;
        KRELL::RFW::FP32RECT box;
        int justification;
        std::uint32_t colour;
        bool gradient;
    };
    // Colours hold alpha in the top byte, with 0x80 as full, and red in the lowest, so 0x800000FF
    // is opaque red.
    const Line lines[] = {
        {u"A\\nB", {2, 0, 40, 30}, 0, 0x80FFFFFF, false},
        {u"AAAAAA", {44, 0, 64, 40}, 0, 0x8000FF00, false},
        {u"AA-AA", {66, 0, 88, 40}, 0, 0x80FF0000, false},
        {u"AB", {2, 30, 90, 44}, 1, 0x800000FF, false},
        {u"AZA\\[BUTTON_SHAKE\\]B", {2, 44, 60, 64}, 0, 0x40FFFFFF, false},
        {u"OM", {66, 44, 96, 64}, 0, 0x80FFFFFF, true},
    };
    for (const Line& line : lines) {
        RenderInfo ri = Info(line.text, line.box.x1, line.box.y1, line.box.x2, line.box.y2);
        ri.justification = line.justification;
        ri.colour = line.colour;
        ri.bGradient = line.gradient;
        ri.gradient = 0x80000000;  // to black
        // Copied before drawing, because the draw call writes its own results into ri. A null
        // break list with capacity 0 measures without storing breaks.
        RenderInfo measured = ri;
        font.GetFormatInfo(&measured, nullptr, 0);
        EXPECT_EQ(font.drawcolouredtext_clipped(&ri), 0u);
        EXPECT_EQ(ri.LineCount, measured.LineCount);
        EXPECT_EQ(ri.stringLength, measured.stringLength);
        EXPECT_EQ(ri.bWordBroken, measured.bWordBroken);
    }
    const Host::GXPicture picture = EndFrame();
    // The right-justified B ends its ink on the box's right edge.
    EXPECT_GT(picture.At(89, 34).r, 200);
    // The box ends at x = 90, so pixel 89 is the last one inside and 91 must still be empty.
    EXPECT_EQ(picture.At(91, 34).a, 0);
    EXPECT_TRUE(MatchesGolden("text_layout", picture));
}

TEST_F(OrvikTextTest, NothingIsDrawnWithoutTextOrFont) {
    RenderInfo ri = Info(u"", 0, 0, 10, 10);
    // A null string and, below, a font that was never loaded both return 0.
    ri.str = nullptr;
    EXPECT_EQ(font.drawcolouredtext_clipped(&ri), 0u);
    EXPECT_EQ(font.GetFormatInfo(&ri, nullptr, 0), 0u);
    cOrvikFont empty;
    const std::u16string text = u"A";
    RenderInfo some = Info(text, 0, 0, 10, 10);
    EXPECT_EQ(empty.GetFormatInfo(&some, nullptr, 0), 0u);
}

}  // namespace orvik_test
