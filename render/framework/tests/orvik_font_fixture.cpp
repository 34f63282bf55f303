#include "render/framework/tests/orvik_font_fixture.h"

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/png_image.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "tests/support/golden_picture.h"

namespace orvik_test {

void ShaderCoreTest::SetUp() {
    Host::ResetGX();
    Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
    ASSERT_TRUE(Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1));
    ASSERT_TRUE(EngineTextureManager::Init(&memory, &memory));
    EngineMaterialManager::Init(nullptr);
    LayerManager::Init();
    ASSERT_TRUE(Scene::Begin());
    region = RenderRegionManager::Create("text", 0, 0, kWidth, kHeight, 0, 0, 1, 0, kWidth, kHeight);
    ASSERT_GE(region, 0);
    RenderRegionManager::SetActiveRenderRegion(region);
    RenderRegionManager::SetScreen2DMatrix(region);
}

void ShaderCoreTest::TearDown() {
    if (Scene::in_scene) {
        Scene::End(true);
    }
    Scene::WaitRender(true);
    RenderRegionManager::Reset();
    EngineMaterialManager::Close();
    EngineTextureManager::Close();
    Scene::Close();
    Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
    Host::ResetGX();
    Host::ResetVideo();
    Host::ResetDisplayCopy();
}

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
