/*
 * Checks font drawing from the text call down to pixels. The first test draws three lines and a
 * palette texture into a region, ends the scene, rasterises the resulting display list on the host
 * and samples the picture. The second looks at the primitive list entries that text with a matrix
 * and clip rectangle leaves behind. Both end the scene and wait for the render before unloading
 * the font.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/shader/bitmap_font.h"
#include "render/shader/tests/draw_loop_fixture.h"

namespace bitmap_font_draw_test {

using draw_loop_fixture::DrawLoopTest;
using draw_loop_fixture::MatchesGolden;
using draw_loop_fixture::Quad;
using MM = EngineMaterialManager;
using TM = EngineTextureManager;

// The region's rectangle of the frame buffer.
Host::GXPicture Crop(const Host::GXPicture& from, const RenderRegion& r) {
    // Pixels are appended row by row, four bytes each. Taking off the region's origin lets the
    // test sample in region coordinates, wherever the region was placed in the frame buffer.
    Host::GXPicture out;
    out.width = static_cast<std::uint32_t>(r.Width);
    out.height = static_cast<std::uint32_t>(r.Height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const Host::GXRgba c = from.At(static_cast<std::uint32_t>(r.x) + x, static_cast<std::uint32_t>(r.y) + y);
            out.rgba.insert(out.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return out;
}

TEST_F(DrawLoopTest, ConsoleFontTextAndAPaletteTextureThroughTheDrawLoop) {
    // The height of 56 holds three text lines of 16 pixels starting at y = 4, which end at 52.
    const long page =
        RenderRegionManager::Create("page", 0, 0, 160, 56, RegionFlags::RR_FLAG_CLEAR_COLOUR, 0, 1, 0, 160, 56);
    ASSERT_GE(page, 0);
    RenderRegionManager::SetClearColour(page, 0x80301008);  // a dark blue, opaque
    RenderRegionManager::SetActiveRenderRegion(page);
    RenderRegionManager::SetScreen2DMatrix(page);

    FONT font;
    ASSERT_TRUE(font.Load("ConsoleFont", {}, 1, "Debug", 30));
    ASSERT_NE(TM::Find(static_cast<std::int32_t>(font.fonttexture_id)), nullptr);
    ASSERT_EQ(font.numLayers, 1u);
    ASSERT_NE(font.fontmaterial_id, MM::INVALID_MATERIAL_HANDLE);
    const EngineMaterial* material = MM::Find(font.fontmaterial_id);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->layer, 30u);
    EXPECT_EQ(material->rstate.alpha_mode, BLENDMODE_SRCALPHA);
    EXPECT_EQ(material->rstate.zwrite_enable, 0u);

    // Our own 8 x 8 palette texture: four opaque RGB5A3 colours in quadrants.
    std::vector<std::uint8_t> indices(32);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            // Two 4-bit indices share a byte, the left texel in the high half. Texel (5, 6) has
            // index 1 + 2 * 1 = 3 and goes into the low half of byte 6 * 4 + 2 = 26.
            const auto index = static_cast<std::uint8_t>(x / 4 + 2 * (y / 4));
            indices[y * 4 + x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    }
    // Sixteen entries of two bytes, the full range of a 4-bit index; only the first four are given
    // colours.
    std::vector<std::uint8_t> palette(32, 0);
    const std::uint16_t colours[4] = {0xFC00, 0x83E0, 0x801F, 0xFFE0};  // red, green, blue, yellow
    for (int i = 0; i < 4; ++i) {
        // The high byte goes first, since palette entries are big-endian.
        palette[2 * i] = static_cast<std::uint8_t>(colours[i] >> 8);
        palette[2 * i + 1] = static_cast<std::uint8_t>(colours[i]);
    }
    const std::int32_t quads =
        TM::Register_Texture("quadrants", 8, 8, indices, palette, TEXPSM_C4, TEXPSM_RGB5A3, TEXFLAG_LINEAR, 1);
    const std::int16_t paletted = Material(quads, 20);
    MM::SetAlphaMode(paletted, BLENDMODE_COPYRGB);
    // The 32 x 32 square shows each quadrant as 16 x 16 pixels. It starts at x = 120, clear of the
    // 112 columns in which glyph pixels are counted.
    Add(paletted, Quad(120, 8, 152, 40, 1, 0x808080FF));

    font.drawcolouredtext(4, 4, 0x80808080, "Console", 1, 1, -1);
    font.drawcolouredtext(4, 20, 0x80206080, "Hi! {@}", 1, 1, -1);
    font.drawcolouredtext(4, 36, 0x80FF8040, "0123456789", 1, 1, 6);  // six characters only
    // The list's curr pointer gives the entry added last for the material, so the colour expected
    // below is that of the third line.
    const auto* flat =
        reinterpret_cast<const PrimitiveParameters*>(RenderRegionManager::PrimitiveList->curr[font.fontmaterial_id]);
    ASSERT_NE(flat, nullptr);
    // The 2D flag is masked out, so the comparison holds whether or not it is set.
    EXPECT_EQ(flat->flags & ~PPFLAG_2D, 0x8020u | PPFLAG_FLAT_COLOUR);
    EXPECT_EQ(flat->rgba, 0x80FF8040u);
    // The scene has to be ended before the begin and end of its display list are handed to the
    // rasteriser.
    Scene::End(false);
    Host::GXRasteriser rasteriser;
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const Host::GXPicture picture = Crop(rasteriser.FrameBuffer(), RenderRegionManager::RenderRegionList[page]);

    // The four samples lie 4 pixels inside the square's corners, well away from the quadrant
    // borders at x = 136 and y = 24, where linear filtering would mix two colours.
    EXPECT_EQ(picture.At(124, 12), (Host::GXRgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.At(148, 12), (Host::GXRgba{0, 255, 0, 255}));
    EXPECT_EQ(picture.At(124, 36), (Host::GXRgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.At(148, 36), (Host::GXRgba{255, 255, 0, 255}));
    int lit[3] = {};  // glyph pixels a line
    for (int line = 0; line < 3; ++line) {
        for (int y = 4 + 16 * line; y < 20 + 16 * line; ++y) {
            for (std::uint32_t x = 0; x < 112; ++x) {
                const Host::GXRgba c = picture.At(x, static_cast<std::uint32_t>(y));
                // The threshold is higher than the clear colour's bytes 0x30, 0x10 and 0x08, so
                // background pixels are not counted as glyphs.
                lit[line] += c.r > 0x40 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lit[0], 0);
    EXPECT_GT(lit[1], 0);
    int pastSix = 0;
    for (std::uint32_t y = 36; y < 52; ++y) {
        // Six glyphs of 8 pixels from x = 4 end at 52. A lit pixel from there on in the third line
        // would mean the character limit was ignored.
        for (std::uint32_t x = 4 + 6 * 8; x < 112; ++x) {
            pastSix += picture.At(x, y).r > 0x40 ? 1 : 0;
        }
    }
    EXPECT_EQ(pastSix, 0);
    EXPECT_TRUE(MatchesGolden("draw_loop_console_font", picture));

    // Waiting comes before UnLoad so that the font's texture and material are not released while
    // the scene may still be using them.
    Scene::WaitRender(true);
    font.UnLoad();
    // Unloading must put the handles back to their invalid values, so that the font object does
    // not keep stale ones.
    EXPECT_EQ(font.fonttexture_id, TM::INVALID_TEXTURE_HANDLE);
    EXPECT_EQ(font.fontmaterial[0][0], MM::INVALID_MATERIAL_HANDLE);
    EXPECT_EQ(font.numLayers, 0u);
}

TEST_F(DrawLoopTest, TextThroughAMatrixBecomesAnEntryHoldingIt) {
    FONT font;
    ASSERT_TRUE(font.Load("ConsoleFont", {}, 1, "Debug", 30));
    const std::uint8_t* const matrix = Scene::ident_ref;
    // Ten pixels wide against glyphs of 8: the first fits from 0 to 8, and the second, from 8 to
    // 16, keeps only its first two columns.
    const SRECT clip{0, 0, 10, 100};
    // Every glyph right of the clip rectangle: no quad, no entry.
    EXPECT_EQ(font._drawtext(400, 0, 0x80808080, &clip, "far", matrix, 1, 1, -1), 0u);
    // A null pointer shows that fully clipped text leaves no empty entry behind for the draw loop.
    EXPECT_EQ(RenderRegionManager::PrimitiveList->curr[font.fontmaterial_id], nullptr);
    // The second glyph is cut at the right edge.
    EXPECT_EQ(font._drawtext(0, 0, 0x80808080, &clip, "ab", matrix, 1, 1, -1), 2u);
    const auto* entry =
        reinterpret_cast<const PrimitiveParameters*>(RenderRegionManager::PrimitiveList->curr[font.fontmaterial_id]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, 0x8028u);
    // The entry holds the caller's pointer, not a copy of the matrix, so the matrix has to stay in
    // place until the scene has been drawn.
    EXPECT_EQ(entry->matref1, matrix);
    EXPECT_EQ(entry->rgba, 0x80808080u);
    Scene::End(false);
    Scene::WaitRender(true);
    font.UnLoad();
}

}  // namespace bitmap_font_draw_test
