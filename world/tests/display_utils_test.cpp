// Flat screen-space shapes drawn through the shader core into a small region and rasterised.
#include "world/display/debug_sphere.h"
#include "world/display/display_utils.h"
#include "world/display/text_display.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/maths/fast_trig.h"
#include "framework/modules/render_scene.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/tests/draw_loop_fixture.h"

namespace display_utils_test {

using draw_loop_fixture::DrawLoopTest;
using draw_loop_fixture::kHeight;
using draw_loop_fixture::kWidth;

// Fixture for the screen-space shape tests: a test draws into the frame that is open, then
// Rasterise() ends that frame and replays its first display list into the member rasteriser.
class DisplayUtilsTest : public DrawLoopTest {
protected:
    void SetUp() override {
        // The layer table is static in Scene and so outlives a test, which is why it is set again
        // here, after the base fixture's own set-up.
        DrawLoopTest::SetUp();
        // Every engine layer drawn in its own order, whatever layer mapping an earlier test left.
        std::int8_t identity[Scene::kLayers];
        for (std::uint32_t i = 0; i < Scene::kLayers; ++i) {
            identity[i] = static_cast<std::int8_t>(i);
        }
        Scene::SetLayerRemapTable(identity, Scene::kLayers);
    }
    std::int16_t BlendedMaterial() {
        const std::int16_t m = Material(0, 10);
        EngineMaterialManager::SetAlphaMode(m, BLENDMODE_SRCALPHA);
        return m;
    }
    // Ends the frame and draws it.
    const Host::GXPicture& Rasterise() {
        // The scene has to end before its list is read. The check is an EXPECT because a gtest
        // ASSERT cannot be used in a function that returns a value.
        Scene::End(false);
        EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        return rasteriser.FrameBuffer();
    }

    Host::GXRasteriser rasteriser{kWidth, kHeight};
};

TEST_F(DisplayUtilsTest, ShapesDrawTheirTrianglesAndMatchTheirPictures) {
    using namespace BrimboDisplayUtils;
    // An arc costs one triangle per segment, and a segment count of 0 is drawn like 1. The filled
    // box comes to 8 + 12 + 2 = 22 triangles; without its centre it is 20.
    const struct {
        const char* golden;  // empty: no picture kept
        std::uint32_t triangles;
        std::function<void(std::int16_t)> draw;
    } cases[] = {
        {"display_arc", 6, [](std::int16_t m) { DrawFlatArc2D(20, 10, 30, 0.25f, 1.5f, 6, 0x80FF8000, m); }},
        {"", 1, [](std::int16_t m) { DrawFlatArc2D(20, 10, 30, 0.25f, 1.5f, 1, 0x80FF8000, m); }},
        {"", 1, [](std::int16_t m) { DrawFlatArc2D(20, 10, 30, 0.25f, 1.5f, 0, 0x80FF8000, m); }},
        {"display_circle_30", 30, [](std::int16_t m) { DrawFlatCircle2D(32, 24, 20, 30, 0x8000FF40, m); }},
        // Four bands, four corners of 3 segments and the centre.
        {"display_rounded_box", 2 * 4 + 4 * 3 + 2,
         [](std::int16_t m) { DrawFlatRoundedBox2D(14, 50, 14, 34, 8, 3, 0x80C08040, m, true); }},
        {"", 2 * 4 + 4 * 3, [](std::int16_t m) { DrawFlatRoundedBox2D(14, 50, 14, 34, 8, 3, 0x80C08040, m, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new rasteriser per case starts the picture and the triangle count afresh, so one case
        // cannot add to the next.
        rasteriser = Host::GXRasteriser(kWidth, kHeight);
        // Rasterise() ended the previous case's frame, so later passes must open their own; a
        // frame that is still open is used as it is.
        if (!Scene::in_scene) {
            ASSERT_TRUE(scene_test::BeginRegionFrame("view", kWidth, kHeight, region));
        }
        c.draw(Material(0, 10));
        const Host::GXPicture& picture = Rasterise();
        EXPECT_EQ(rasteriser.TrianglesDrawn(), c.triangles);
        if (c.golden[0] != '\0') {
            EXPECT_TRUE(golden::MatchesPicture("world/tests/golden", c.golden, picture));
        }
        // The ended frame is waited for before the next pass begins another.
        Scene::WaitRender(true);
    }
}

TEST_F(DisplayUtilsTest, ABorderIsRoundedOutsideItsRectangleAndLeavesAnUnfilledCentreEmpty) {
    // The border of 8 lies outside the rectangle, so the left band spans x 6 to 14 and the bottom
    // band y 34 to 42. Corner arcs are centred on the rectangle's corners: pixel (9, 9) is about
    // 6.4 from (14, 14), within the radius of 8, while (7, 7) is about 9.2 away.
    BrimboDisplayUtils::DrawFlatRoundedBox2D(14, 50, 14, 34, 8, 8, 0x80FFFFFF, Material(0, 10), false);
    const Host::GXPicture& picture = Rasterise();
    const Host::GXRgba white{255, 255, 255, 255};
    EXPECT_EQ(picture.At(10, 24), white);  // left band
    EXPECT_EQ(picture.At(32, 38), white);  // bottom band
    EXPECT_EQ(picture.At(9, 9), white);    // inside the top-left corner's arc
    EXPECT_NE(picture.At(7, 7), white);    // beyond it: the corner is round
    EXPECT_NE(picture.At(32, 24), white);  // the centre
}

TEST_F(DisplayUtilsTest, AQuadsAlphaIsDoubledAndHeldAtOpaque) {
    // Alpha is the top byte and red the lowest. 0x40 doubles to 0x80; 0x90 would double to 0x120
    // and is held at 0xFF; 0 stays 0.
    const struct {
        std::uint32_t colour;
        std::uint8_t shown;  // red over black
    } cases[] = {{0x400000FF, 0x80}, {0x900000FF, 0xFF}, {0x000000FF, 0x00}};
    const std::int16_t m = BlendedMaterial();
    const std::int16_t black = Material(0, 9);
    // An opaque black backdrop, its alpha of 0x80 doubling to full, makes the red that is read
    // back equal to the quad's own alpha.
    BrimboDisplayUtils::DrawFlatQuad2D(0, 64, 0, 48, 0x80000000, black, -1.0f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The quads start at x 8, 24 and 40 and are 8 wide, so the samples below at x 12, 28 and
        // 44 fall in their middles.
        const float x = 8.0f + 16.0f * static_cast<float>(i);
        BrimboDisplayUtils::DrawFlatQuad2D(x, x + 8, 8, 16, cases[i].colour, m, -1.0f);
    }
    const Host::GXPicture& picture = Rasterise();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Host::GXRgba shown = picture.At(12 + 16 * static_cast<std::uint32_t>(i), 12);
        // One step of tolerance leaves room for rounding in the blend.
        EXPECT_NEAR(shown.r, cases[i].shown, 1);
        EXPECT_EQ(shown.g, 0);
    }
    // The vertex colour has its bytes in the reverse order, red first and alpha last, with the
    // alpha already doubled from 0x40 to 0x80.
    EXPECT_EQ(BrimboDisplayUtils::QuadVertexColour(0x40332211), 0x11223380u);
}

// The text box on a 640 x 448 region: 320 x 44 for a size of (0.5, 0.1), with a 5-unit margin and a
// 10-unit border round it, dark over a white backdrop.
TEST_F(DisplayUtilsTest, TheTextDisplaysBoxSurroundsItsRectangleWithMarginAndBorder) {
    // The fixture's smaller frame is finished first, so that a region of the new size can be
    // opened.
    Scene::End(false);
    Scene::WaitRender(true);
    constexpr std::uint32_t kW = 640;
    constexpr std::uint32_t kH = 448;
    ASSERT_TRUE(scene_test::BeginRegionFrame("screen", kW, kH, region));
    BrimboDisplayUtils::DrawFlatQuad2D(0, kW, 0, kH, 0x80FFFFFF, Material(0, 9), -1.0f);
    cBrimboTextDisplay display;
    // Init() is not called here, so the material and the shown flag are set by hand.
    display.mMaterial = BlendedMaterial();
    sRenderScene scene;
    EXPECT_EQ(display.RenderUpdate(scene, cTime{0}), eCALL_SUCCESS);  // hidden until Init
    display.mShow = true;
    EXPECT_EQ(display.RenderUpdate(scene, cTime{0}), eCALL_SUCCESS);  // an empty box draws nothing
    display.mPosition = cVector(0.25f, 0.25f, 0.0f, 0.0f);            // (160, 112)
    display.mWidth = 0.5f;
    display.mHeight = 0.1f;
    EXPECT_EQ(display.RenderUpdate(scene, cTime{0}), eCALL_SUCCESS);
    Scene::End(false);
    rasteriser = Host::GXRasteriser(kW, kH);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    // Two triangles for the backdrop, two for each of four bands and the centre, and 20 per corner
    // make 92. The exact total also proves that the hidden and the empty updates drew nothing.
    EXPECT_EQ(rasteriser.TrianglesDrawn(), 2u + 5 * 2 + 4 * 20);
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    const auto dark = [&](std::uint32_t x, std::uint32_t y) { return picture.At(x, y).r < 0x60; };
    // The rectangle covers x 160 to 480 and y 112 to 156. Margin and border add 15 on every side,
    // giving 145 to 495 and 97 to 171; the samples lie just within and just beyond those edges.
    EXPECT_TRUE(dark(146, 134) && dark(493, 134) && dark(320, 98) && dark(320, 170));  // inside the border
    EXPECT_FALSE(dark(144, 134) || dark(496, 134) || dark(320, 96) || dark(320, 172));
    EXPECT_TRUE(dark(320, 134));  // the filled centre
    EXPECT_FALSE(dark(145, 97));  // a rounded corner
}

// Runs without the fixture, opening and closing the scene itself, and follows both modules from
// Init() to DeInit().
TEST(DisplayModules, TheTextDisplayStartsShownAndTheDebugSphereDisabled) {
    texture_test::TextureTestMemory memory;
    ASSERT_TRUE(scene_test::OpenScene(memory));
    LayerManager::Init();
    Host::ReportCapture quiet;  // the built-in font's own remarks
    cBrimboTextDisplay text;
    EXPECT_EQ(text.Init(), eCALL_SUCCESS);
    EXPECT_TRUE(text.mShow);
    EXPECT_FALSE(text.mWide);
    EXPECT_EQ(text.mJustification, KRELL::RFW::JUSTIFY_CENTER);
    EXPECT_NE(text.mMaterial, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
    EXPECT_TRUE(text.mFont.IsLoaded());
    DrawSphereAndCircle sphere;
    EXPECT_EQ(sphere.Init(), eCALL_SUCCESS);
    EXPECT_TRUE(sphere.IsDisabled());
    EXPECT_NE(sphere.mMaterial, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
    // Both modules are shut down while the scene is still open; the text display must then have
    // given up its material handle and its font.
    EXPECT_EQ(text.DeInit(), eCALL_SUCCESS);
    EXPECT_EQ(sphere.DeInit(), eCALL_SUCCESS);
    EXPECT_EQ(text.mMaterial, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
    EXPECT_FALSE(text.mFont.IsLoaded());
    scene_test::CloseScene();
}

}  // namespace display_utils_test
