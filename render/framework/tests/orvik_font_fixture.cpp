#include "render/framework/tests/orvik_font_fixture.h"

#include <cstdlib>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/png_image.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "tests/support/golden.h"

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
    const std::string path = "render/framework/tests/golden/" + name + ".png";
    if (golden::Updating()) {
        return Host::WritePng(path, picture) ? testing::AssertionSuccess() : testing::AssertionFailure() << path;
    }
    Host::GXPicture expected;
    if (!Host::ReadPng(path, expected)) {
        return testing::AssertionFailure() << path << " (VANTOR_UPDATE_GOLDEN=1 writes it)";
    }
    const Host::PictureDifference d = Host::ComparePictures(expected, picture, 2);
    if (d.pixels == 0) {
        return testing::AssertionSuccess();
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    (void)Host::WritePng(out + ".actual.png", picture);
    (void)Host::WritePng(out + ".diff.png", d.map);
    return testing::AssertionFailure() << d.pixels << " pixels differ from " << path << "; see " << out
                                       << ".actual.png";
}

}  // namespace orvik_test
