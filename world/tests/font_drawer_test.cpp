/*
 * Checks how a FontDrawer finds its font and how it measures text within a box. The fixture brings
 * up the scene, texture, material and layer systems, then registers small fonts built in memory
 * with a font manager. Drawers are never handed that manager; they look fonts up by name or index
 * when made or initialised, so a font has to be registered first. The font bytes stay owned by the
 * fixture and must outlive their registration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/text/font_data_manager.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tools/formats/ttf_writer.h"
#include "world/display/VN_FontDrawer.h"

namespace {

// A font of one 6 x 8 'A' (advance 7) and 'O', line height 12.
std::vector<std::uint8_t> DrawerFont() {
    Tools::TtfFont font;
    font.palette = true;
    font.pixelFormat = 0x18;
    font.width = 16;
    font.height = 8;
    font.lineHeight = 12;
    // Half a byte per texel, so 16 x 8 texels take 64 bytes.
    font.texels.assign(16 * 8 / 2, 0xFF);
    for (const std::uint16_t code : {std::uint16_t{'A'}, std::uint16_t{'O'}}) {
        Tools::TtfCharacter c;
        c.code = code;
        c.width = 6;
        c.height = 8;
        c.advancex = 7;
        font.characters.push_back(c);
    }
    return Tools::WriteTtf(font);
}

class FontDrawerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1));  // frame memory for textures
        ASSERT_TRUE(EngineTextureManager::Init(&memory, &memory));
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
    }
    void TearDown() override {
        // Fonts are unregistered, by the address of their bytes, before the material and texture
        // managers close.
        for (std::vector<std::uint8_t>& file : files) {
            fonts.UnregisterFontResource(file.data());
        }
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
    }
    void Load(const char* name) {
        // The bytes go into the fixture's list first, because registration is given their address.
        std::vector<std::uint8_t>& file = files.emplace_back(DrawerFont());
        ASSERT_GE(fonts.RegisterFontResource(name, file.data(), static_cast<std::int32_t>(file.size())), 0);
    }

    texture_test::TextureTestMemory memory;
    Host::ReportCapture report;
    std::vector<std::vector<std::uint8_t>> files;  // moving a file keeps its bytes where they are
    KRELL::FontDataManager fonts;
};

TEST_F(FontDrawerTest, FontsArePickedByNamePrefixWhenTheDrawerIsMade) {
    const FontDrawer early("Body");
    EXPECT_EQ(early.Font(), nullptr);  // built before any font: never draws
    Load("fonts\\Body.gfn");
    Load("fonts\\BodyBold.gfn");
    // The folder and extension are not part of the name. "Bo" fits both fonts and yields the first
    // one registered; no match gives -1.
    EXPECT_EQ(FontDrawer::FindFont("Body"), 0);
    EXPECT_EQ(FontDrawer::FindFont("Bo"), 0);
    EXPECT_EQ(FontDrawer::FindFont("Title"), -1);
    const FontDrawer body("Bo");
    ASSERT_NE(body.Font(), nullptr);
    EXPECT_STREQ(body.Font()->Name(), "Body");
    EXPECT_EQ(FontDrawer("Title").Font(), nullptr);
    // Fonts loaded later do not reach a drawer that already exists.
    EXPECT_EQ(early.Font(), nullptr);
    FontDrawer out;
    // Two fonts are loaded, at indices 0 and 1, so 2 is just past the end.
    out.Initialise(2);
    EXPECT_EQ(out.Font(), nullptr);
}

TEST_F(FontDrawerTest, TextIsMeasuredInTheBoxItWasGiven) {
    Load("fonts\\Body.gfn");
    FontDrawer drawer("Body");
    ASSERT_NE(drawer.Font(), nullptr);
    // Three lines of 12 from y 50 reach 86; a fourth would end at 98, below 90.
    const std::u16string text = u"A\\nA\\nA\\nA";
    // The box is given as position and size but kept as corners: 100 + 200 = 300 and 50 + 40 = 90.
    // The text holds a backslash and an 'n' as two characters, not a newline character.
    drawer.ConstructRenderInfo(100, 50, 200, 40, 0x80FFFFFF, text.c_str(), KRELL::RFW::JUSTIFY_LEFT, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(drawer.Info().cliprect.x2, 300);
    EXPECT_FLOAT_EQ(drawer.Info().cliprect.y2, 90);
    drawer.GetFormatInfo();
    EXPECT_EQ(drawer.Info().LineCount, 2u);
    // A line holds one 'A', measured by its advance of 7 rather than its width of 6.
    EXPECT_FLOAT_EQ(drawer.Info().stringLength, 7);
    EXPECT_EQ(drawer.Info().material_override, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
}

}  // namespace
