/*
 * Checks how strings and bitmaps are laid out into quads, and in which order a string's passes are
 * submitted for drawing. The fixture writes a font in memory, loads it so that it answers to the
 * name Body, and hands out prepared RenderInfo records. The layout tests pass those to LayOut and
 * compare quad edges and texels, which needs no view. The drop shadow test goes through
 * RenderString instead and listens on gSubmitObserver, a hook outside the fixture that TearDown
 * has to clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/modules/render_scene.h"
#include "framework/text/alt_font.h"
#include "render/framework/presentation_renderers.h"
#include "render/framework/tests/orvik_font_fixture.h"

namespace orvik_test {

using PresentationText::SCharacterQuadInfo;

// The sample font with a line height of 1, so that a scale of 1 keeps font texels as string units.
class PresentationRenderTest : public ShaderCoreTest {
protected:
    void SetUp() override {
        ShaderCoreTest::SetUp();
        Tools::TtfFont description = SampleFont(true);
        description.lineHeight = 1;
        bytes = Tools::WriteTtf(description);
        ASSERT_TRUE(fonts.AssetLoad(bytes.data(), static_cast<std::int32_t>(bytes.size()), "fonts\\Body.ttf"));
        font = fonts.GetNamedFont("Body");
        ASSERT_NE(font, nullptr);
        identity.BuildIdentity();
    }
    void TearDown() override {
        // The font is unloaded by the same address it was loaded from, so bytes must not be
        // reassigned or resized between SetUp and here.
        fonts.AssetUnLoad(bytes.data());
        PresentationText::gSubmitObserver = nullptr;
        ShaderCoreTest::TearDown();
    }
    // info.str is set from c_str(), so callers keep the string in a named object for as long as
    // the record is in use. The box runs x1, x2, then y, and its 200 units of height leave the x
    // limits to do the cutting.
    StringRender::Renderer::RenderInfo Text(const std::u16string& text, float x1, float x2) {
        StringRender::Renderer::RenderInfo info;
        info.str = text.c_str();
        info.fontName = "Body";
        info.cliprect = {x1, x2, -100, 100};
        info.pWorldTransform = &identity;
        info.lineSpace = 12;
        info.verticalAlign = StringRender::VERTICAL_JUSTIFY_CENTER;
        return info;
    }
    // A culled quad still gives two entries, both -999, so the position in the result keeps
    // matching the character index.
    static std::vector<float> Edges(const StringRender::Renderer::Layout& layout) {
        std::vector<float> x;
        for (const SCharacterQuadInfo& q : layout.quads) {
            x.push_back(q.culled ? -999 : q.x1);
            x.push_back(q.culled ? -999 : q.x2);
        }
        return x;
    }

    Bytes bytes;
    KRELL::alt::FontDataManager fonts;
    KRELL::alt::Font* font = nullptr;
    cMatrix identity;
};

TEST_F(PresentationRenderTest, StringsWrapAtWhiteSpaceAlignPerLineAndClipWithTheirTexels) {
    // A: 6 wide, advance 7, u 22. B: advance 8. Space: advance 4.
    const std::u16string wrapped = u"AB AB";
    StringRender::Renderer::Layout layout;
    // The first A, B and space reach 19 and the next A 26, but the last B would end at 34, past
    // 27. The break therefore falls back to the space, and the second line starts again at 0.
    ASSERT_TRUE(StringRender::Renderer::LayOut(Text(wrapped, 0, 27), *font, layout));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].afterLastCharacterIndex, 3);  // A, B and the space
    EXPECT_EQ(layout.lines[1].firstCharacterIndex, 3);
    EXPECT_EQ(Edges(layout), (std::vector<float>{0, 7, 7, 15, 15, 19, 0, 7, 7, 15}));
    EXPECT_FLOAT_EQ(layout.quads[0].y1 - layout.quads[3].y1, 12.0f);  // the second line one line lower

    // No white space: one line, trimmed at both edges when centred; u follows the cut.
    const std::u16string word = u"AAAAAA";
    // Six advances of 7 make 42, centred on 10, so the line starts at -11. The first quad (-11 to
    // -4) and the last (24 to 31) lie outside and are culled; the second (-4 to 3) loses 4 units
    // and the fifth (17 to 24) loses 4.
    StringRender::Renderer::RenderInfo centred = Text(word, 0, 20);
    centred.horizontalAlign = StringRender::HORIZONTAL_JUSTIFY_CENTER;
    ASSERT_TRUE(StringRender::Renderer::LayOut(centred, *font, layout));
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(Edges(layout), (std::vector<float>{-999, -999, 0, 3, 3, 10, 10, 17, 17, 20, -999, -999}));
    EXPECT_EQ(layout.quads[1].u1, 22 + 4);  // 4 of its 7 columns cut on the left
    EXPECT_EQ(layout.quads[1].u2, 29);
    EXPECT_EQ(layout.quads[4].u2, 29 - 4);  // 4 of 7 cut on the right
}

TEST_F(PresentationRenderTest, StringMarkupEndsAtTheTerminator) {
    struct Case {
        std::u16string text;
        std::size_t quads;
    };
    // A lone backslash at the end, or a name opened without its closing mark, must not carry the
    // parser past the terminator. The unclosed name still shows its letters: one A plus A and B
    // gives 3. An empty name adds no quad.
    const Case cases[] = {{u"A\\", 1}, {u"A\\[AB", 3}, {u"\\[A\\", 1}, {u"A\\[\\]B", 2}, {u"A\\tA\\nA", 3}};
    for (const Case& c : cases) {
        StringRender::Renderer::Layout layout;
        static_cast<void>(StringRender::Renderer::LayOut(Text(c.text, -100, 100), *font, layout));
        EXPECT_EQ(layout.quads.size(), c.quads);
    }
}

TEST_F(PresentationRenderTest, TheDropShadowIsDrawnFirstDownLeftAndBehind) {
    struct Submitted {
        std::int16_t material;
        cMatrix transform;
        std::uint32_t colour;
    };
    // Static storage lets the lambda below reach the list without capturing it. It also outlives
    // one run of the test, hence the clear.
    static std::vector<Submitted> seen;
    seen.clear();
    PresentationText::gSubmitObserver = [](std::int16_t m, const cMatrix& t, std::uint32_t c) {
        seen.push_back({m, t, c});
    };
    const std::u16string text = u"AB";
    StringRender::Renderer::RenderInfo info = Text(text, -50, 50);
    info.m_bDropShadow = true;
    info.m_DropShadowOffset = 0.25f;
    info.m_DropShadowColour = 0x80000000;
    info.colour = 0x80FFFFFF;
    info.materialInfo = {"CHARS", 0, 2};
    sRenderView view;
    // With an identity world transform the 10 comes from the view alone, so the submitted
    // positions show that the view matrix has been applied. The shadow then lands at 10 - 0.25 =
    // 9.75.
    view.mRenderMat.BuildTranslation(cVector(10, 0, 0));
    StringRender::Renderer().RenderString(view, info);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].colour, 0x80000000u);
    EXPECT_EQ(seen[1].colour, 0x80FFFFFFu);
    EXPECT_NE(seen[0].material, 0);
    EXPECT_EQ(seen[0].material, seen[1].material);
    const cVector shadow = seen[0].transform.wa;
    EXPECT_FLOAT_EQ(shadow.x, 10 - 0.25f);
    EXPECT_FLOAT_EQ(shadow.y, -0.25f);
    EXPECT_FLOAT_EQ(shadow.z, -0.001f);
    EXPECT_FLOAT_EQ(seen[1].transform.wa.x, 10);

    // An inverted box, a missing font or no transform draws nothing.
    seen.clear();
    // Each of the three records differs from the working one in a single field, so an empty list
    // can be put down to that field.
    StringRender::Renderer::RenderInfo inverted = info;
    inverted.cliprect = {50, -50, -100, 100};
    StringRender::Renderer().RenderString(view, inverted);
    StringRender::Renderer::RenderInfo unknown = info;
    unknown.fontName = "Title";
    StringRender::Renderer().RenderString(view, unknown);
    StringRender::Renderer::RenderInfo placeless = info;
    placeless.pWorldTransform = nullptr;
    StringRender::Renderer().RenderString(view, placeless);
    EXPECT_TRUE(seen.empty());
}

TEST_F(PresentationRenderTest, BitmapsAndGlyphTextPlaceholders) {
    BitmapRender::Renderer::RenderInfo picture;
    picture.pWorldTransform = &identity;
    picture.cliprect = {-5, 5, -5, 5};
    // The picture spans 0 to 10 in x and the box ends at 5, so half of the 4096 texture units
    // remain. The left edge lies inside the box and keeps u1 at 0.
    picture.sizeRect = {0, 10, -1, 1};
    picture.uvRect = {0, 4096, 0, 4096};
    std::vector<SCharacterQuadInfo> quads = BitmapRender::Renderer::LayOut(picture);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x2, 5);
    EXPECT_EQ(quads[0].u2, 2048);  // half the picture cut off on the right
    EXPECT_EQ(quads[0].u1, 0);

    BitmapRender::Renderer::RenderInfo inverted = picture;
    inverted.cliprect = {5, -5, -5, 5};
    EXPECT_TRUE(BitmapRender::Renderer::LayOut(inverted).empty());

    struct Case {
        std::u16string text;
        std::size_t quads;
    };
    // Ordinary characters are 0.3 squares at the origin; a glyph the set lacks shows its name's letters.
    const Case cases[] = {{u"x", 1}, {u"\\[NOPE\\]", 4}, {u"x\\", 1}, {u"\\[AB", 2}, {u"", 0}};
    // NOPE gives one placeholder for each of its 4 letters, and the unclosed name AB gives 2. A
    // trailing backslash adds none, as in the string renderer.
    for (const Case& c : cases) {
        BitmapRender::Renderer::RenderInfo glyphs = picture;
        glyphs.useGlyph = true;
        glyphs.str = c.text.c_str();
        quads = BitmapRender::Renderer::LayOut(glyphs);
        ASSERT_EQ(quads.size(), c.quads);
        if (!quads.empty()) {
            // A side of 0.3 centred on the origin runs from -0.15 to 0.15, independent of the
            // sizeRect copied from picture.
            EXPECT_FLOAT_EQ(quads[0].x1, -0.15f);
            EXPECT_FLOAT_EQ(quads[0].y2, 0.15f);
            EXPECT_EQ(quads[0].u2, 4096);
            EXPECT_EQ(quads[0].glyph, nullptr);
        }
    }
    // Glyph mode with str left unset must give an empty list, just as the empty string does.
    BitmapRender::Renderer::RenderInfo none = picture;
    none.useGlyph = true;
    EXPECT_TRUE(BitmapRender::Renderer::LayOut(none).empty());
}

}  // namespace orvik_test
