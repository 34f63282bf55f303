/*
 * Builds small font files and textures in memory, opens a shader scene with one 160 × 120 region,
 * and turns the display list recorded for it into a picture that can be compared with a stored
 * one. SetUp leaves a frame open, so a test adds its fonts and textures, draws, and then calls
 * EndFrame once its drawing is done. The fixture owns the font bytes and texels it registers, and
 * TearDown uses the address of the font bytes to unregister them.
 */
#include "frontend/engine/tests/fe_draw_fixture.h"

#include "platform/gx/gx_stream.h"
#include "render/framework/layer_manager.h"
#include "render/framework/render_framework.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "tests/support/golden_picture.h"
#include "tools/formats/ttf_writer.h"

namespace fe_draw {

std::vector<std::uint8_t> FontFile(const std::vector<Glyph>& glyphs, const std::int32_t lineHeight) {
    Tools::TtfFont font;
    font.wideRecords = true;
    font.palette = true;
    font.pixelFormat = 0x18;  // 4-bit indices
    font.width = 64;
    font.height = 32;
    font.lineHeight = lineHeight;
    font.texels.assign(64 * 32 / 2, 0);
    // Left edge of the next glyph on the page. It moves on by the width plus 2, so two blank
    // columns part the boxes: 6-wide glyphs start at 0, 8 and 16.
    std::uint16_t u = 0;
    for (const Glyph& g : glyphs) {
        for (std::uint32_t y = 0; y < g.height && y < 32; ++y) {
            for (std::uint32_t x = u; x < u + g.width && x < 64; ++x) {
                // Two texels share a byte, the even column in the high half. Column 9 of row 1 is
                // at (64 + 9) / 2 = 36, low half; the OR keeps the neighbour already drawn there.
                const std::uint32_t at = (y * 64 + x) / 2;
                font.texels[at] = static_cast<std::uint8_t>(font.texels[at] | ((x % 2) == 0 ? 0xF0 : 0x0F));
            }
        }
        Tools::TtfCharacter c;
        c.code = g.code;
        c.width = g.width;
        c.height = g.height;
        c.u = u;
        c.v = 0;
        c.xoffset = g.xoffset;
        c.yoffset = g.yoffset;
        c.advancex = static_cast<std::int16_t>(g.width + 1);
        c.byte8 = static_cast<std::int8_t>(g.width + 1);
        font.characters.push_back(c);
        u = static_cast<std::uint16_t>(u + g.width + 2);
    }
    return Tools::WriteTtf(font);
}

std::vector<Glyph> PlainGlyphs() {
    return {{u'A', 6, 8, 0, 1}, {u'B', 6, 8, 0, 1}, {u'0', 6, 8, 0, 1}};
}

std::vector<Glyph> OutlineGlyphs() {
    // Around a plain glyph at 0, 1 of 6 × 8, a box at -2, -1 of 10 × 12 leaves a border of 2
    // texels on all four sides.
    return {{u'A', 10, 12, -2, -1}, {u'B', 10, 12, -2, -1}, {u'0', 10, 12, -2, -1}};
}

void FEDrawTest::SetUp() {
    FEHeapTest::SetUp();
    ASSERT_TRUE(scene_test::OpenScene(memory));
    LayerManager::Init();
    ASSERT_TRUE(scene_test::BeginRegionFrame("fe", kWidth, kHeight, region));
    // The aspect belongs to the shared framework object, so it is kept here for TearDown to put
    // back.
    savedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
    cRenderFrameWork::GetMe()->SetDisplayAspect(4.0f / 3.0f);
    fonts = std::make_unique<KRELL::FontDataManager>();
}

void FEDrawTest::TearDown() {
    // Unregistering needs both the manager and the bytes, so it comes before the manager is reset.
    for (const auto& file : fontFiles) {
        fonts->UnregisterFontResource(file->data());
    }
    fonts.reset();
    scene_test::FinishFrames();
    scene_test::CloseScene();
    cRenderFrameWork::GetMe()->SetDisplayAspect(savedAspect);
    FEHeapTest::TearDown();
}

void FEDrawTest::AddFont(const char* file, const std::vector<Glyph>& glyphs, const std::int32_t lineHeight) {
    fontFiles.push_back(std::make_unique<std::vector<std::uint8_t>>(FontFile(glyphs, lineHeight)));
    std::vector<std::uint8_t>& bytes = *fontFiles.back();
    ASSERT_GE(fonts->RegisterFontResource(file, bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
}

void FEDrawTest::AddTexture(const char* name, const std::uint16_t a, const std::uint16_t b) {
    textures.push_back(std::make_unique<std::vector<std::uint8_t>>(8 * 8 * 2));
    std::vector<std::uint8_t>& texels = *textures.back();
    // Four 4 × 4 tiles in the chip's order: left, right, left, right.
    for (std::uint32_t i = 0; i < 64; ++i) {
        const std::uint16_t c = (i / 16) % 2 == 0 ? a : b;
        // The high byte goes first, since the chip reads its 16-bit texels big-endian.
        texels[i * 2] = static_cast<std::uint8_t>(c >> 8);
        texels[i * 2 + 1] = static_cast<std::uint8_t>(c & 0xFF);
    }
    ASSERT_GT(EngineTextureManager::Register_Texture(name, 8, 8, texels, {}, TEXPSM_RGB5A3, 0, 0, 1), 0);
}

Host::GXPicture FEDrawTest::EndFrame() {
    LayerManager::UpdateLayerMapping();
    Scene::End(false);
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a picture.
    EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    return rasteriser.FrameBuffer();
}

testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture) {
    return golden::MatchesPicture("frontend/engine/tests/golden", name, picture);
}

}  // namespace fe_draw
