/*
 * Runs one 2D region on the shader core for a test and hands back what was drawn in it. SetUp
 * opens the scene, starts the layer manager and then begins the frame. EndFrame closes that frame
 * and rasterises it, and TearDown finishes the frames before it closes the scene.
 */
#include "render/framework/tests/orvik_font_fixture.h"

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/png_image.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "tests/support/golden_picture.h"

namespace orvik_test {

void ShaderCoreTest::SetUp() {
    ASSERT_TRUE(scene_test::OpenScene(memory));
    LayerManager::Init();
    ASSERT_TRUE(scene_test::BeginRegionFrame("text", kWidth, kHeight, region));
}

void ShaderCoreTest::TearDown() {
    scene_test::FinishFrames();
    scene_test::CloseScene();
}

// The picture is returned by value because the rasteriser that owns the frame buffer is local.
Host::GXPicture ShaderCoreTest::EndFrame() {
    LayerManager::UpdateLayerMapping();
    Scene::End(false);
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    return rasteriser.FrameBuffer();
}

testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture) {
    return golden::MatchesPicture("render/framework/tests/golden", name, picture);
}

}  // namespace orvik_test
