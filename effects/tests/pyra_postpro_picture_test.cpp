// The two post-processing materials that make shader-core resources, seen in the picture: the texture
// tint's ring blended over the view by its own blend mode, and the bulge's copy of the picture drawn
// elsewhere on it with the frame's alpha left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <tuple>
#include <vector>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_plugins.h"
#include "foundation/memory/global_allocator.h"
#include "platform/gx/rasteriser.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"

namespace {

using namespace Pyra::PostPro;

constexpr std::uint32_t kSize = 64;
constexpr std::uint32_t kClear = 0x40302010u;
constexpr std::uint32_t kRgba8 = 6;  // the game's pictures, and so the bulge's copies, are in full colour

class PostProPicture : public testing::Test {
protected:
    void SetUp() override {
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
    }
    void TearDown() override {
        for (auto& [plugin, record, descriptor] : mRecords) {
            plugin->RenderDeInit(record.data(), descriptor);
        }
        scene_test::FinishFrames();
        scene_test::CloseScene();
    }

    // A record of the plug-in with its defaults, holding its material for the descriptor's render group.
    std::vector<std::uint8_t>& Make(const cPyraPostProPlugin& plugin, std::uint32_t renderGroup) {
        Pyra::Bin::cPyraPostProDescriptor descriptor{};
        descriptor.mRenderGroup.Set(renderGroup);
        std::vector<std::uint8_t> record(plugin.GetBehaviourSize() + 16, 0);
        plugin.BehaviourSetDefaults(record.data());
        plugin.RenderInit(record.data(), descriptor);
        mRecords.push_back({&plugin, std::move(record), descriptor});
        return std::get<1>(mRecords.back());
    }

    // Begins a frame over the whole square region, cleared to kClear.
    void Begin() {
        ASSERT_TRUE(Scene::Begin());
        mRegion = RenderRegionManager::Create("post", 0, 0, kSize, kSize,
                                              RegionFlags::RR_FLAG_CLEAR_COLOUR | RegionFlags::RR_FLAG_CLEAR_DEPTH, 0,
                                              kRgba8, 0x30, kSize, kSize);
        ASSERT_GE(mRegion, 0);
        RenderRegionManager::SetClearColour(mRegion, kClear);
        RenderRegionManager::SetActiveRenderRegion(mRegion);
        RenderRegionManager::SetScreen2DMatrix(mRegion);
        LayerManager::UpdateLayerMapping();
    }

    // Ends the frame and draws it.
    Host::GXPicture End() {
        Scene::End(false);
        Host::GXRasteriser rasteriser(kSize, kSize);
        EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        Host::GXPicture picture = rasteriser.FrameBuffer();
        Scene::WaitRender(true);
        RenderRegionManager::Reset();
        return picture;
    }

    texture_test::TextureTestMemory mMemory;
    // A deque: the records stay where they are as more are made.
    std::deque<std::tuple<const cPyraPostProPlugin*, std::vector<std::uint8_t>, Pyra::Bin::cPyraPostProDescriptor>>
        mRecords;
    long mRegion = -1;
};

// The tint's ring (inner radius 0.5, outer 0.8 of the half region) at 20 pixels right of the centre; the
// centre itself is left alone.
constexpr std::uint32_t kRingX = kSize / 2 + 20, kRingY = kSize / 2;

std::vector<std::uint8_t>& Ring(std::vector<std::uint8_t>& record, std::uint32_t rgba, std::uint32_t blendMode) {
    auto& tint = *reinterpret_cast<cPyraPostProBehaviourTextureTint*>(record.data());
    tint.mTintType.Set(cPyraPostProBehaviourTextureTint::kProcedural);
    tint.mDivisions.Set(7);
    tint.mInnerRadius.Set(0.5f);
    tint.mOuterRadius.Set(0.8f);
    tint.mRGBA.Set(rgba);
    tint.mBlendMode.Set(blendMode);
    return record;
}

TEST_F(PostProPicture, TheTintsRingBlendsOverTheViewByItsOwnBlendMode) {
    std::vector<std::uint8_t>& record = Make(gPyraPostProPluginTextureTint, 3);
    cPyraBindings bindings{};
    const Pyra::Bin::cPyraPostProDescriptor descriptor{};
    struct Case {
        std::uint32_t blendMode;  // the tint's own numbering
        int sign;                 // of the ring's colour against the view's, channel by channel
    };
    for (const Case c : {Case{24, -1}, Case{25, +1}}) {
        Begin();
        gPyraPostProPluginTextureTint.Render(Ring(record, 0x40201008u, c.blendMode).data(), descriptor, bindings, 0.0f);
        const Host::GXPicture picture = End();
        const Host::GXRgba view = picture.At(kSize / 2, kSize / 2), ring = picture.At(kRingX, kRingY);
        const int channels[2][3] = {{view.r, view.g, view.b}, {ring.r, ring.g, ring.b}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(channels[1][i] > channels[0][i]   ? 1
                      : channels[1][i] < channels[0][i] ? -1
                                                        : 0,
                      c.sign)
                << "blend mode " << c.blendMode << ", channel " << i << ": view " << channels[0][i] << ", ring "
                << channels[1][i];
        }
        EXPECT_EQ(picture.At(2, 2).r, view.r) << "the corners lie beyond the ring";
    }
    // Copied, the tint's colour stands as it is wherever the ring lies, whatever the view held.
    Begin();
    gPyraPostProPluginTextureTint.Render(Ring(record, 0x80C08040u, 0).data(), descriptor, bindings, 0.0f);
    const Host::GXPicture copied = End();
    const Host::GXRgba ring = copied.At(kRingX, kRingY);
    EXPECT_GT(ring.r, 50);
    EXPECT_GT(ring.g, ring.r);
    EXPECT_GT(ring.b, ring.g);
}

TEST_F(PostProPicture, TheBulgeDrawsACopyOfThePictureElsewhereAndLeavesItsAlpha) {
    // The picture: the tint's ring, copied in green.
    cPyraBindings bindings{};
    const Pyra::Bin::cPyraPostProDescriptor descriptor{};
    std::vector<std::uint8_t>& tint = Ring(Make(gPyraPostProPluginTextureTint, 3), 0x8000C000u, 0);
    std::vector<std::uint8_t>& bulge = Make(gPyraPostProPluginBulge, 4);
    const auto* lens =
        static_cast<const cPyraPostProBulgeMaterials*>(gPyraPostProPluginBulge.RenderMaterial(bulge.data()));
    ASSERT_NE(lens, nullptr);
    ASSERT_GT(lens->mMaterial, 0);

    Begin();
    ASSERT_TRUE(EngineTextureManager::Bind_Texture(lens->mTexture, static_cast<std::int32_t>(mRegion), 0));
    gPyraPostProPluginTextureTint.Render(tint.data(), descriptor, bindings, 0.0f);
    // A square over the untouched centre, every corner reading the copy at the ring.
    const std::int16_t u = (kRingX * 4096 + 2048) / kSize, v = (kRingY * 4096 + 2048) / kSize;
    const float lo = kSize / 2 - 4, hi = kSize / 2 + 4;
    PRIM_VERTEX square[4] = {};
    const float corners[4][2] = {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}};
    for (int i = 0; i < 4; ++i) {
        square[i].pos.xyz32[0] = corners[i][0];
        square[i].pos.xyz32[1] = corners[i][1];
        square[i].pos.xyz32[2] = -1.0f;
        square[i].uv[0].uv16s.u = u;
        square[i].uv[0].uv16s.v = v;
        square[i].colour.rgba32 = 0x808080FFu;
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    builder.AddQuad(square);
    const std::uint32_t* list = builder.End();
    ASSERT_NE(list, nullptr);
    Scene::Add2DPrimitiveNP2T(lens->mMaterial, list, 0x8030);
    const Host::GXPicture picture = End();

    const Host::GXRgba ring = picture.At(kRingX, kRingY), centre = picture.At(kSize / 2, kSize / 2);
    const Host::GXRgba outside = picture.At(kSize / 2 + 6, kSize / 2);
    EXPECT_GT(ring.g, 100);
    EXPECT_LE(std::abs(centre.r - ring.r) + std::abs(centre.g - ring.g) + std::abs(centre.b - ring.b), 6)
        << "the centre shows the ring's copy";
    EXPECT_NE(outside.g, centre.g) << "beside the square the view is as it was";
    EXPECT_EQ(centre.a, outside.a) << "the copy leaves the frame's alpha";
    EXPECT_NE(centre.a, ring.a) << "where the ring was drawn, its own alpha";
}

}  // namespace
