// The gropers' shader-core renderer: pass materials from their settings on the layer manager's groups,
// pre-pass materials, textures, and pass materials completed from a model's base material.
#include <gtest/gtest.h>

#include <vector>

#include "effects/gropers/groper_render_sc.h"
#include "effects/tests/recording_groper_renderer.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace GroperRenderTests {

using namespace Groper::Bin;

// Runs the shader-core renderer against the real layer, material and texture managers, with the
// scene held in test memory. The members are built before SetUp and destroyed after TearDown, so
// the memory outlives the managers that use it.
class GroperRenderTest : public ::testing::Test {
protected:
    // The scene is opened and begun before the managers are initialised. If an assertion fails
    // here the test body is skipped, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(texture_test::InitSceneInMemory(mSceneMemory));
        ASSERT_TRUE(Scene::Begin());
        EngineMaterialManager::Init(&mTextures);
        ASSERT_TRUE(EngineTextureManager::Init(&mTextures, &mTextures));
    }
    // The managers close while the scene is still open, and the scene is ended before it is
    // closed.
    void TearDown() override {
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::End(true);
        Scene::Close();
    }

    // What is not set stays zero: pass layer 0, and no name for a layer group or a render region.
    static cGroperMaterialSettings Settings(std::uint32_t flags, std::uint16_t blend = 1) {
        cGroperMaterialSettings s{};
        s.mFlags.Set(flags);
        s.mBlendMode.Set(blend);
        s.mTextureMode = 4;
        s.mAlphaTestMode = 1;
        s.mZTestMode = 2;
        return s;
    }
    // The renderer's handles are 32 bits wide and the material manager's are 16, hence the cast.
    // The handle must belong to a registered material, because the result is a reference.
    const EngineMaterial& Material(std::uint32_t handle) {
        const EngineMaterial* m = EngineMaterialManager::Find(static_cast<std::int16_t>(handle));
        EXPECT_NE(m, nullptr);
        return *m;
    }

    std::vector<std::uint8_t> mSceneMemory;
    texture_test::TextureTestMemory mTextures;
    Host::ReportCapture mQuiet;
};

TEST_F(GroperRenderTest, BlendModesAndFrameMasksFollowTheSettings) {
    EXPECT_EQ(gGroperMaterialBlendModeTable.GetValue(22), static_cast<std::uint32_t>(BLENDMODE_ZWRITE_ONLY));
    EXPECT_EQ(gGroperMaterialBlendModeTable.GetValue(26), 0u);
    // Without either flag the material keeps the frame mask it was made with.
    const std::int16_t plain =
        LayerManager::_Register_Material(0, "PLAIN", 0, 99, 0, LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    const std::uint32_t untouched = Material(static_cast<std::uint32_t>(plain)).rstate.frame_mask;
    // The set bits of the mask are the ones kept from being written: alpha is the top byte, colour
    // the lower three, and both flags together give 0xFF000000 | 0x00FFFFFF. The last row has
    // neither flag, so it is compared with the mask read above.
    const struct {
        const char* group;  // one each, so that no case meets another's material
        std::uint32_t flags;
        std::uint32_t mask;
    } cases[] = {
        {"MASK0", FLAG_ALPHAWRITEDISABLE, 0xFF000000u},
        {"MASK1", FLAG_ALPHAWRITEDISABLE | FLAG_RGBWRITEDISABLE, 0xFFFFFFFFu},
        {"MASK2", FLAG_RGBWRITEDISABLE, 0x00FFFFFFu},
        {"MASK3", FLAG_ZWRITE, untouched},
    };
    // The count runs on to the end of the test, so no two registrations here share a key.
    std::uint32_t key = 1;
    for (const auto& c : cases) {
        const cGroperMaterialSettings s = Settings(c.flags, 1);  // SRCALPHA
        const std::uint32_t handle = gGroperRender_SC.MaterialRegister(0, &s, c.group, 0, 0, 0, 0.0f, key++);
        ASSERT_NE(handle, 0u);
        const EngineMaterial& m = Material(handle);
        EXPECT_EQ(m.rstate.frame_mask, c.mask) << c.flags;
        EXPECT_EQ(m.rstate.alpha_mode, static_cast<std::uint32_t>(BLENDMODE_SRCALPHA));
        // The first three rows leave FLAG_ZWRITE out and the last sets it, so both outcomes are
        // covered.
        EXPECT_EQ(m.rstate.zwrite_enable, (c.flags & FLAG_ZWRITE) != 0 ? 1u : 0u);
        gGroperRender_SC.MaterialUnRegister(handle);
    }

    const cGroperMaterialSettings depthOnly = Settings(FLAG_ZWRITE, 22);
    const std::uint32_t zwrite = gGroperRender_SC.MaterialRegister(0, &depthOnly, "DEPTH", 0, 0, 0, 0.0f, key++);
    EXPECT_EQ(Material(zwrite).rstate.alpha_mode, static_cast<std::uint32_t>(BLENDMODE_ZWRITE_ONLY));

    // A slot's pre-pass material writes depth only, alpha-tested.
    const std::uint32_t prePass = gGroperRender_SC.MaterialRegister(0, nullptr, "FADE", 4, 0, 1, 0.0f, key++);
    EXPECT_EQ(Material(prePass).rstate.alpha_mode, static_cast<std::uint32_t>(BLENDMODE_ZWRITE_ONLY));
    EXPECT_EQ(Material(prePass).rstate.alphatest_enable, 1u);
    EXPECT_EQ(Material(prePass).rstate.zwrite_enable, 1u);
}

// Pass layers add to the slot's; a pass's own layer group replaces the slot's only when it names one.
TEST_F(GroperRenderTest, PassLayersAndGroupsLandWhereTheSettingsSay) {
    const std::int16_t seven =
        LayerManager::_Register_Material(0, "PROPS", 7, 100, 0, LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    const std::int16_t glow =
        LayerManager::_Register_Material(0, "GLOW", 7, 101, 0, LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    // FLAG_LAYERGROUP is set while the name is still null, so the group stays PROPS. The pass's
    // layer 2 is added to the slot's 5, and the material registered at layer 7 above supplies the
    // number to compare with.
    cGroperMaterialSettings s = Settings(FLAG_ZWRITE | FLAG_LAYERGROUP);
    s.mLayer.Set(2);
    const std::uint32_t own = gGroperRender_SC.MaterialRegister(0, &s, "PROPS", 5, 0, 0, 0.0f, 1);
    EXPECT_EQ(LayerManager::MaterialLayer(static_cast<std::int16_t>(own)), LayerManager::MaterialLayer(seven))
        << "layer 2 + 5, the slot's group without a name of the pass's own";

    const std::uint32_t named = GroperTests::Str("GLOW");
    // Now the flag has a name to go with it. The layers still add up to 7, but in GLOW.
    s.mpLayerGroupName.Set(named);
    const std::uint32_t grouped = gGroperRender_SC.MaterialRegister(0, &s, "PROPS", 5, 0, 0, 0.0f, 2);
    EXPECT_EQ(LayerManager::MaterialLayer(static_cast<std::int16_t>(grouped)), LayerManager::MaterialLayer(glow));

    // A null texture name gives handle 0.
    EXPECT_EQ(gGroperRender_SC.TextureRegister(nullptr, nullptr, false), 0u);
    s.mpRenderRegionName.Set(named);
    gGroperRender_SC.TextureBind(5, &s);  // no region of that name: nothing happens
}

TEST_F(GroperRenderTest, PassMaterialsTakeTheirPixelShaderFromTheShaderType) {
    const cGroperMaterialSettings s = Settings(FLAG_ZWRITE, 6);
    // Two of the shader types bring a fixed pixel shader, 1 and 23. SHADER_DEFAULT takes the one
    // on the base material, set to 9 below, which differs from both, so an inherited shader cannot
    // be mistaken for a fixed one.
    const struct {
        std::uint8_t type;
        unsigned long shader;
    } cases[] = {{SHADER_VLIT, 1}, {SHADER_MASK_VLIT, 23}, {SHADER_DEFAULT, 9}};
    std::uint32_t key = 10;
    for (const auto& c : cases) {
        std::uint32_t base = gGroperRender_SC.MaterialRegister(0, nullptr, "PROPS", 0, 0, 0, 0.0f, key++);
        EngineMaterialManager::SetPixelShader(static_cast<std::int16_t>(base), 9);
        std::uint32_t pass = gGroperRender_SC.MaterialRegister(0, &s, "PROPS", 0, 0, 0, 0.0f, key++);
        // The base must have its pixel shader by now, because the default type takes it over in
        // this call.
        gGroperRender_SC.MaterialPostRegister(base, pass, c.type);
        EXPECT_EQ(EngineMaterialManager::GetPixelShader(static_cast<std::int16_t>(pass)), c.shader) << int{c.type};
        // The pass material goes before the base it was completed from.
        gGroperRender_SC.MaterialUnRegister(pass);
        gGroperRender_SC.MaterialUnRegister(base);
    }
}

}  // namespace GroperRenderTests
