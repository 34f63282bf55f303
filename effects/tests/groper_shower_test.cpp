// The groper shading paths: the records they queue on the shader core for each answer of a slot's walk,
// and for a slot with nothing to show, by path.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "effects/Gropers/groper_render_sc.h"
#include "effects/Gropers/groper_shower.h"
#include "effects/tests/recording_groper_renderer.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/primitive_list.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/tests/scene_test_setup.h"

namespace GroperShowerTests {

using namespace Groper::Bin;
using GroperTests::MakeBindGroup;
using GroperTests::MakeGroper;

const std::uint32_t kPrimitive[8] = {};

class GroperShowerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&gGroperRender_SC);
        ASSERT_TRUE(scene_test::BeginRegionFrame("view", 64, 48, mRegion));
        LayerManager::UpdateLayerMapping();
        mWorld.BuildTranslation(cVector(1.0f, 2.0f, 3.0f, 0.0f));
        GROPERSHOWER::SetTime(cTime(0));
    }
    void TearDown() override {
        for (std::uint32_t slot = 1; slot < GROPERS::kMaterialCount; ++slot) {
            GROPERS::TextureUnRegister(static_cast<std::uint16_t>(slot));
        }
        GROPERS::AppInit(nullptr);
        scene_test::FinishFrames();
        scene_test::CloseScene();
    }

    std::uint16_t Slot(const char* texture, std::uint32_t flags = 0) {
        const std::uint16_t slot = GROPERS::TextureRegister(texture, "PROPS", 5, 0, flags, nullptr, 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        return slot;
    }
    // The records queued for a material in the active region, in order.
    static std::vector<PrimitiveParameters> Records(std::uint32_t material) {
        std::vector<PrimitiveParameters> out;
        const auto* at = reinterpret_cast<const PrimitiveParameters*>(RenderRegionManager::PrimitiveList->start[material]);
        for (; at != nullptr && out.size() < 16; at = at->next) {
            out.push_back(*at);
        }
        return out;
    }
    static void SetNow(float seconds) {
        cTime time;
        time.SetTimeSeconds(seconds);
        GROPERSHOWER::SetTime(time);
    }

    texture_test::TextureTestMemory mMemory;
    long mRegion = -1;
    cMatrix mWorld;
    const std::uint8_t mLights[64] = {};
    const std::uint8_t mMatrix[64] = {};
    const std::uint8_t mPalette[128] = {};
    const std::uint8_t mBones[4] = {};
    Host::ReportCapture mQuiet;
};

// A slot without gropers draws once with its base material; each path adds its own fields, and the
// caller's private bits (0x2, 0x200, 0x2000) never reach the record.
TEST_F(GroperShowerTest, ASlotWithNothingToShowDrawsItsBaseMaterialOnceByPath) {
    const std::uint32_t caller = 0x8000 | 0x2000 | 0x20;
    const struct {
        const char* name;
        std::function<void(std::uint16_t, const std::uint8_t*, const std::uint8_t*, const cMatrix*,
                           const std::uint8_t*, const std::uint8_t*)>
            draw;
        std::uint32_t flags;
        std::uint32_t rgba;
        bool lights;
        bool skinned;
    } cases[] = {
        {"Render",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::Render(slot, kPrimitive, lights, matrix, world, 0, 0, nullptr, nullptr, caller);
         },
         0x8000 | 0x20 | 0x1000, 0, true, false},
        {"RenderFlat",
         [&](auto slot, auto, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderFlat(slot, kPrimitive, matrix, world, 0x40102030u, 0, 0, nullptr, nullptr, caller);
         },
         0x8000 | 0x20 | PPFLAG_FLAT_COLOUR, 0x40102030u, false, false},
        {"RenderLit",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderLit(slot, kPrimitive, lights, matrix, world, 0, 0, nullptr, nullptr, caller);
         },
         0x8000 | 0x20 | PPFLAG_LIT, 0, true, false},
        {"RenderFade",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderFade(slot, kPrimitive, matrix, lights, world, 0x60808080u, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_TINT | 0x1000, 0x60808080u, true, false},
        {"RenderLitFade",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderLitFade(slot, kPrimitive, lights, matrix, world, 0x60808080u, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_LIT, 0, true, false},
        {"RenderSkinnedBy1",
         [&](auto slot, auto lights, auto matrix, auto world, auto palette, auto bones) {
             GROPERSHOWER::RenderSkinnedBy1(slot, kPrimitive, lights, matrix, world, palette, bones, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_SKINNED | 0x1000, 0, true, true},
        {"RenderSkinnedBy1Flat",
         [&](auto slot, auto, auto matrix, auto world, auto palette, auto bones) {
             GROPERSHOWER::RenderSkinnedBy1Flat(slot, kPrimitive, matrix, world, palette, bones, 0x40102030u, 0, 0,
                                                caller);
         },
         0x8000 | 0x20 | PPFLAG_SKINNED, 0, false, true},
        {"RenderSkinnedBy1LitFade",
         [&](auto slot, auto lights, auto matrix, auto world, auto palette, auto bones) {
             GROPERSHOWER::RenderSkinnedBy1LitFade(slot, kPrimitive, lights, matrix, world, palette, bones,
                                                   0x60808080u, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_SKINNED | PPFLAG_LIT, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t slot = Slot(c.name);
        const std::uint32_t material = GROPERS::mMaterials[slot].mBaseMaterialHandle;
        c.draw(slot, mLights, mMatrix, &mWorld, mPalette, mBones);
        const std::vector<PrimitiveParameters> records = Records(material);
        ASSERT_EQ(records.size(), 1u);
        const PrimitiveParameters& r = records[0];
        EXPECT_EQ(r.flags, c.flags) << std::hex << r.flags;
        EXPECT_EQ(r.matref1, mMatrix);
        EXPECT_EQ(r.prim, kPrimitive);
        if ((c.flags & (PPFLAG_FLAT_COLOUR | PPFLAG_TINT)) != 0) {
            EXPECT_EQ(r.rgba, c.rgba);
        }
        if (c.lights) {
            EXPECT_EQ(r.litref1, mLights);
        }
        if (c.skinned) {
            EXPECT_EQ(r.matref3, mPalette);
            EXPECT_EQ(r.matref4, mBones);
        }
    }

    // Render's fallback hands the world matrix along when the caller asks with 0x2.
    const std::uint16_t slot = Slot("world");
    GROPERSHOWER::Render(slot, kPrimitive, nullptr, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x2);
    const std::vector<PrimitiveParameters> records = Records(GROPERS::mMaterials[slot].mBaseMaterialHandle);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].flags, 0x2u);
    EXPECT_NE(records[0].matref3, nullptr);
    EXPECT_EQ(records[0].matref4, nullptr);
}

// A groper's pass answers with its own material: its colour as the material colour (ambient when vertex
// modulated), its scroll as a texture matrix, its cull type in place of the caller's; lit paths light
// only answers without a colour.
TEST_F(GroperShowerTest, AnswersCarryThePassColourTextureMatrixAndCullType) {
    cGroper* const groper = MakeGroper("glow", {{1}, {1}});
    cGroperPass* const passes = At<cGroperPass>(groper->mpPasses.Get());
    for (int p = 0; p < 2; ++p) {
        passes[p].mFlags.Set(FLAG_INFINITE);
        passes[p].mpTextureNames[0].Set(GroperTests::Str(p == 0 ? "spark" : "ripple"));
    }
    passes[0].mRGBGrope = GROPE_CONST;
    passes[0].mRGBA0.Set(0x80402010u);
    passes[0].mCullType = CULL_DOUBLESIDED;
    auto* const scroll = GroperTests::New<cGroperUV>();
    scroll->mType.Set(UV_SCROLL);
    scroll->mSpeedU.Set(0.25f);
    passes[1].mpUVs.Set(AddressOf(scroll));
    passes[1].mUVCount = 1;
    passes[1].mCullType = CULL_FRONTFACED;
    GROPERS::GroperAttach(groper);
    GROPERS::BindGroupAttach(MakeBindGroup("tag", FLAG_GLOBAL, {{"glow"}}));
    const std::uint16_t slot = Slot("tag");
    ASSERT_NE(GROPERS::mMaterials[slot].mpGroperInstance, nullptr);
    const std::uint32_t* handles = GROPERS::mMaterials[slot].mpGroperInstance->Controls()[0].Handles(0);
    ASSERT_NE(handles, nullptr);
    ASSERT_NE(handles[0], handles[1]);

    SetNow(1.0f);
    GROPERSHOWER::Render(slot, kPrimitive, mLights, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x8000);
    SetNow(2.0f);
    GROPERSHOWER::Render(slot, kPrimitive, mLights, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x8000);
    GROPERSHOWER::RenderLit(slot, kPrimitive, mLights, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x8020);
    const std::vector<PrimitiveParameters> coloured = Records(handles[0]);
    const std::vector<PrimitiveParameters> scrolled = Records(handles[1]);
    ASSERT_EQ(coloured.size(), 3u);
    ASSERT_EQ(scrolled.size(), 3u);
    EXPECT_EQ(coloured[1].flags, 0x8000u | PPFLAG_NO_CULL | PPFLAG_FLAT_COLOUR | 0x1000);
    EXPECT_EQ(coloured[1].rgba, 0x80402010u);
    EXPECT_EQ(coloured[1].litref1, mLights);
    EXPECT_EQ(coloured[2].flags, 0x8000u | PPFLAG_NO_CULL | PPFLAG_FLAT_COLOUR);  // lit, but coloured: unlit
    EXPECT_EQ(scrolled[1].flags, 0x8000u | PPFLAG_CULL_FRONT | PPFLAG_TEXMTX | 0x1000);
    EXPECT_NE(scrolled[1].matref2, 0u);
    EXPECT_EQ(scrolled[2].flags, 0x8000u | PPFLAG_CULL_FRONT | PPFLAG_TEXMTX | PPFLAG_LIT);
    EXPECT_EQ(scrolled[2].litref1, mLights);

    // Vertex-modulated colours are the ambient colour.
    passes[0].mMaterialSettings.mFlags.Set(FLAG_VERTEXMOD);
    GROPERSHOWER::RenderSkinnedBy1(slot, kPrimitive, nullptr, mMatrix, &mWorld, mPalette, mBones, 0, 0, 0);
    const std::vector<PrimitiveParameters> modulated = Records(handles[0]);
    ASSERT_EQ(modulated.size(), 4u);
    EXPECT_EQ(modulated[3].flags, PPFLAG_SKINNED | PPFLAG_NO_CULL | PPFLAG_TINT);
    EXPECT_EQ(modulated[3].matref3, mPalette);
}

// A faded slot's pre-pass: the lit fading path takes the fade colour's alpha into it.
TEST_F(GroperShowerTest, TheLitFadePrePassTakesTheFadeAlpha) {
    const std::uint16_t slot = Slot("ghost", 1);
    const cGroperMaterial& material = GROPERS::mMaterials[slot];
    ASSERT_NE(material.mPrePassMaterialHandle, 0u);
    // Without gropers the walk still answers the pre-pass and then the base material.
    GROPERSHOWER::RenderLitFade(slot, kPrimitive, mLights, mMatrix, &mWorld, 0x40808080u, 0, 0, 0);
    const std::vector<PrimitiveParameters> prePass = Records(material.mPrePassMaterialHandle);
    ASSERT_EQ(prePass.size(), 1u);
    EXPECT_EQ(prePass[0].flags, static_cast<std::uint32_t>(PPFLAG_FLAT_COLOUR));
    EXPECT_EQ(prePass[0].rgba, 0x40808080u);  // 0x80 x 0x40 >> 7
    const std::vector<PrimitiveParameters> base = Records(material.mBaseMaterialHandle);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].flags, static_cast<std::uint32_t>(PPFLAG_LIT));
}

}  // namespace GroperShowerTests
