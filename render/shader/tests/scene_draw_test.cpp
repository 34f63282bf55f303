#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/scene_stats.h"
#include "render/shader/tests/draw_loop_fixture.h"

namespace scene_draw_test {

using MM = EngineMaterialManager;
using TM = EngineTextureManager;
using draw_loop_fixture::DrawLoopTest;
using draw_loop_fixture::kHeight;
using draw_loop_fixture::kWidth;
using draw_loop_fixture::MatchesGolden;
using draw_loop_fixture::Quad;

TEST_F(DrawLoopTest, ATiledTextureAndAFlatColourDrawnThroughTheLoop) {
    // Our own 8 x 8 texture: orange and teal checks of 4 x 4 texels, RGB5A3 opaque, given in row order.
    std::vector<std::uint8_t> texels(8 * 8 * 2);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const std::uint16_t t = ((x / 4 + y / 4) % 2) == 0 ? 0xFE00 : 0x8217;
            texels[(y * 8 + x) * 2] = static_cast<std::uint8_t>(t >> 8);
            texels[(y * 8 + x) * 2 + 1] = static_cast<std::uint8_t>(t);
        }
    }
    const std::int32_t texture = TM::Register_Texture("checks", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int16_t textured = Material(texture, 10);
    MM::SetIsWrapping(textured, 3, 0);
    const std::int16_t flat = Material(0, 11);
    Add(textured, Quad(4, 4, 36, 36, 2, 0x808080FF));
    Add(flat, Quad(40, 8, 60, 40, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x80FF0000);

    static_cast<void>(EndFrame());
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    EXPECT_EQ(picture.At(50, 20), (Host::GXRgba{0, 0, 255, 255}));  // the entry's colour, alpha doubled
    EXPECT_NE(picture.At(6, 6), picture.At(14, 6));                 // neighbouring checks differ
    EXPECT_EQ(picture.At(6, 6), picture.At(22, 6));                 // the texture repeats
    EXPECT_TRUE(MatchesGolden("draw_loop_tiled_texture", picture));
    EXPECT_EQ(Scene::MipMapsUsedMask[TM::Find(texture)->texture_id], 0xFF);
}

TEST_F(DrawLoopTest, StatisticsCountTheFramesPrimitivesAndProfilingMarksEachLayerThatDrew) {
    struct Restore {
        ~Restore() { gPlatformStats = LayerProfileEnable = false; }
    } restore;
    gPlatformStats = true;
    LayerProfileEnable = true;
    gSceneStats.mTotalVertices = 99;  // a previous frame's
    const std::int16_t empty = Material(0, 9);
    const std::int16_t drawn = Material(0, 12);
    static_cast<void>(empty);
    Add(drawn, Quad(4, 4, 20, 20, 1, 0xFFFFFFFF));
    Add(drawn, Quad(24, 4, 40, 20, 1, 0xFFFFFFFF), PPFLAG_NO_CLIP | PPFLAG_LIT);

    std::vector<std::uint32_t> tokens;
    for (const Host::GXCall& call : EndFrame()) {
        if (call.op == Host::GXOp::DrawSync && call.args[0] >= SceneStats::kLayerToken &&
            call.args[0] <= SceneStats::kLastLayerToken) {
            tokens.push_back(call.args[0] - SceneStats::kLayerToken);
        }
    }
    EXPECT_EQ(tokens, std::vector<std::uint32_t>{12}) << "only the layer that drew is timed";
    EXPECT_EQ(gSceneStats.mTotalPrims, 2u);
    EXPECT_EQ(gSceneStats.mClippedPrims, 1u);
    EXPECT_EQ(gSceneStats.mLitPrims, 1u);
    EXPECT_EQ(gSceneStats.mSkinnedPrims, 0u);
    EXPECT_EQ(gSceneStats.mTotalVertices, 8u) << "counted afresh each frame";
    EXPECT_GT(gSceneStats.mTotalTriangles, 0u);
    EXPECT_NE(report.Text().find("(2 prims(0 skinned)(1 clipped) "), std::string::npos) << report.Text();
    Scene::WaitRender(true);  // shown: the frame's profile becomes the last frame's
    EXPECT_TRUE(LayerProfile_DrawTime.LayerDrawTimeValid[12]);
    EXPECT_FALSE(LayerProfile_DrawTime.LayerDrawTimeValid[9]);
    EXPECT_GT(LayerProfile_DrawTime.LayerDisplayListUsed[12], 0u);
    EXPECT_EQ(LayerProfile_DrawTime.LayerDisplayListUsed[9], 0u);
    EXPECT_FALSE(LayerProfile_DrawTimeCurrent.LayerDrawTimeValid[12]);

    gPrintPlatformStats = false;
    report.Clear();
    ASSERT_TRUE(scene_test::BeginRegionFrame("view", kWidth, kHeight, region));
    static_cast<void>(EndFrame());
    gPrintPlatformStats = true;
    EXPECT_EQ(report.Text().find("prims("), std::string::npos) << "the frame line can be silenced";
    EXPECT_EQ(gSceneStats.mTotalPrims, 0u);
}

// A lit model lights by its own normals, and a skinned one by its normals turned with its bones: a quad
// facing the light is lit before and after a skinned quad whose bone turns its sideways normals to the
// light, so normal matrix 0 is back to the identity once the skinned quad is drawn.
TEST_F(DrawLoopTest, LitQuadsLightByTheirNormalsAndSkinnedOnesByTheirBones) {
    cSceneLights lights;
    lights.m_AmbientColour = cVector(0.125f, 0.125f, 0.125f, 1.0f);
    lights.m_NumDirectionalLights = 1;
    lights.m_DirectionalLight[0].diffuse_colour = cVector(0.25f, 0.25f, 0.25f, 1.0f);
    lights.m_DirectionalLight[0].direction = cVector(0.0f, 0.0f, 1.0f);  // towards the viewer
    const std::uint8_t* const set = Scene::Add_Lights(&lights, 1.0f);
    ASSERT_NE(set, nullptr);
    // The bone turns +x to +z; the render matrix turns it back, so the bone's positions stay put while
    // its normals turn.
    cMatrix bone;
    bone.BuildRotateY(1.5707964f);
    const std::uint8_t* const palette = Scene::Add_MatrixPalette(1, &bone, bone.Invert4x3());
    ASSERT_NE(palette, nullptr);
    static const std::uint8_t kBones[3] = {1, 0, 0};

    const auto add = [set](std::int16_t material, std::uint32_t* prim, std::uint32_t flags,
                           const std::uint8_t* bones = nullptr) {
        ASSERT_NE(prim, nullptr);
        PrimitiveParameters fields{};
        fields.matref1 = Scene::ident_ref;
        fields.flags = PPFLAG_2D | PPFLAG_NO_CULL | PPFLAG_LIT | flags;
        fields.litref1 = set;
        fields.matref3 = bones;
        fields.matref4 = bones != nullptr ? kBones : nullptr;
        ASSERT_NE(Scene::AddPrimitiveEntry(material, prim, fields), nullptr);
    };
    const auto facing = [](float x0) {  // a rigid quad, its normals along +z
        PRIMITIVE_BUILDER builder;
        builder.Begin(PrimFormat::kPosF32 | PrimFormat::kNormalA, 0, PBT_DYNAMIC);
        PRIM_VERTEX v[4] = {};
        const float corners[4][2] = {{x0, 4}, {x0 + 12, 4}, {x0 + 12, 20}, {x0, 20}};
        for (int i = 0; i < 4; ++i) {
            v[i].pos.xyz32[0] = corners[i][0];
            v[i].pos.xyz32[1] = corners[i][1];
            v[i].pos.xyz32[2] = -1.0f;
            v[i].Set_Normal(0, 0, 127);
        }
        builder.AddQuad(v);
        return builder.End();
    };
    // The skinned quad: per vertex its matrix (bone 0), position and a normal along +x. The bone's
    // chip matrix flips z, so the quad lies at z = +1 to land where the rigid ones do.
    PRIMITIVE_BUILDER builder;
    builder.Begin(PrimFormat::kPosF32 | PrimFormat::kNormalA | 0x20000, 0, PBT_DYNAMIC);
    builder.BeginRawStrip();
    for (const auto& [x, y] :
         {std::pair{26.0f, 4.0f}, std::pair{38.0f, 4.0f}, std::pair{26.0f, 20.0f}, std::pair{38.0f, 20.0f}}) {
        std::uint8_t vertex[16] = {GX_PNMTX0};
        const float pos[3] = {x, y, 1.0f};
        for (int i = 0; i < 3; ++i) {
            const auto bits = std::bit_cast<std::uint32_t>(pos[i]);
            for (int b = 0; b < 4; ++b) {
                vertex[1 + 4 * i + b] = static_cast<std::uint8_t>(bits >> (24 - 8 * b));
            }
        }
        vertex[13] = 127;
        builder.AddRawVertex(vertex, sizeof vertex);
    }
    builder.FinishRawStrip();
    std::uint32_t* const skinned = builder.End();

    add(Material(0, 10), facing(4), 0);
    add(Material(0, 11), skinned, PPFLAG_SKINNED, palette);
    add(Material(0, 12), facing(48), 0);
    static_cast<void>(EndFrame());
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    // White x (ambient 16 + light 32), doubled by the stage as the engine's half scale asks; ambient
    // alone would give 32.
    const Host::GXRgba lit{96, 96, 96, 255};
    EXPECT_EQ(picture.At(10, 12), lit) << "before the skinned quad";
    EXPECT_EQ(picture.At(32, 12), lit) << "the skinned quad, turned by its bone";
    EXPECT_EQ(picture.At(54, 12), lit) << "after the skinned quad";
}

TEST_F(DrawLoopTest, ADisplayRegionIsClearedThenCopiedOutGreyTintedAndSqueezed) {
    using namespace RegionFlags;
    const long screen = RenderRegionManager::Create(
        "screen", 0, 0, kWidth, kHeight,
        RR_FLAG_DISPLAY | RR_FLAG_CLEAR_COLOUR | RR_FLAG_CLEAR_DEPTH | RR_FLAG_GREYSCALE, 0, 1, 0, kWidth, kHeight);
    ASSERT_GE(screen, 0);
    RenderRegionManager::SetClearColour(screen, 0x80402010);  // red 0x10, green 0x20, blue 0x40
    RenderRegionManager::SetCopyRGBA(screen, 0x80806080);     // green scaled by 0x60 / 0x80
    RenderRegionManager::SetActiveRenderRegion(screen);
    RenderRegionManager::SetScreen2DMatrix(screen);
    const std::int16_t flat = Material(0, 3);
    Add(flat, Quad(8, 8, 40, 40, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x80000090);  // red 0x90
    const float squeeze = Copy_YScale;
    Copy_YScale = 0.75f;  // a border of (48 - 36) / 2 = 6 rows
    Scene::End(false);
    Copy_YScale = squeeze;

    Host::GXRasteriser rasteriser;  // the whole frame buffer: the rectangle manager places the region
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const GXFifoObj& copy = Scene::RenderTargetCopyFifo[0];
    ASSERT_TRUE(Host::GXRasterise(copy.base, copy.base + copy.write, rasteriser));
    const Host::GXPicture& shown = rasteriser.Display();
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    EXPECT_EQ(shown.At(20, 2), (Host::GXRgba{0, 0, 0, 255}));  // the squeeze's border, opaque on the screen
    const Host::GXRgba grey = shown.At(20, 24);                // the quad's red (doubled to 255) spread over three
    EXPECT_NEAR(grey.r, 85, 3);
    EXPECT_EQ(grey.r, grey.b);
    EXPECT_NEAR(grey.g, grey.r * 0x60 / 0x80, 3);
    const Host::GXRgba cleared = shown.At(60, 24);
    EXPECT_NEAR(cleared.r, (0x10 + 0x20 + 0x40) / 3, 3);
    EXPECT_TRUE(MatchesGolden("draw_loop_grey_tint_squeeze", shown));
}

// The render pass's anti-aliased screen: four tiles copied into the surface's quadrants, then the resolve
// quad draws the surface back. Binding the resolve texture anew (the first frame, or after a change of
// anti-alias dropped the surfaces) leaves it no image until the resolve points it at the surface; that frame
// shows what was drawn, as every later one does, never the resolve quad's bare white.
TEST_F(DrawLoopTest, TheFirstAntiAliasedFrameAfterABindingShowsWhatWasDrawn) {
    using namespace RegionFlags;
    Scene::End(true);
    Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
    std::int32_t msaa = TM::Register_TextureUnBound("msaa", 1);
    const std::int16_t resolve = Material(msaa, 30);
    MM::SetTextureMode(resolve, 1);
    MM::SetAlphaMode(resolve, 1);
    const std::int16_t flat = Material(0, 3);
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 2) {
            static_cast<void>(TM::UnBind_Texture(msaa));  // as a change of anti-alias does
        }
        ASSERT_TRUE(Scene::Begin());
        const long screen = RenderRegionManager::Create(
            "screen", 0, 0, kWidth, kHeight, RR_FLAG_CLEAR_COLOUR | RR_FLAG_CLEAR_DEPTH | RR_FLAG_DISPLAY | RR_FLAG_AA4,
            0, 7, 0x30, kWidth, kHeight);
        ASSERT_GE(screen, 0);
        RenderRegionManager::SetClearColour(screen, 0);
        RenderRegionManager::SetActiveRenderRegion(screen);
        RenderRegionManager::SetScreen2DMatrix(screen);
        ASSERT_TRUE(TM::Bind_Texture(msaa, screen, 0x20u));
        Scene::AddResolvePrimitive(resolve);
        Add(flat, Quad(8, 8, 40, 40, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x80FF0000);  // blue
        Scene::End(false);
        const std::uint32_t slot = (Scene::scenes_submitted - 1) % Scene::PrimNumDmaBuffers;
        Host::GXRasteriser rasteriser;
        ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[slot], Scene::DisplayListEnd[slot], rasteriser));
        const GXFifoObj& copy = Scene::RenderTargetCopyFifo[slot];
        ASSERT_TRUE(Host::GXRasterise(copy.base, copy.base + copy.write, rasteriser));
        Scene::WaitRender(true);
        const Host::GXPicture& shown = rasteriser.Display();
        ASSERT_EQ(shown.width, kWidth);
        EXPECT_EQ(shown.At(20, 20), (Host::GXRgba{0, 0, 255, 255})) << "frame " << frame << ": the quad";
        EXPECT_EQ(shown.At(56, 4), (Host::GXRgba{0, 0, 0, 255})) << "frame " << frame << ": the clear";
    }
    static_cast<void>(TM::UnRegister_Texture(msaa));
}

TEST_F(DrawLoopTest, MaterialsSharingATextureAreDrawnTogetherAndStateIsSentOnce) {
    std::vector<std::uint8_t> texels(8 * 8 * 2, 0xFF);
    const std::int32_t shared = TM::Register_Texture("shared", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int32_t other = TM::Register_Texture("other", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int16_t a = Material(shared, 20);
    const std::int16_t b = Material(other, 20);
    MM::SetZBias(b, 3);  // keeps b from being the same material as c
    const std::int16_t c = Material(shared, 20);
    MM::SetAlphaMode(c, BLENDMODE_SRCALPHA);
    std::uint32_t* prims[3] = {Quad(0, 0, 8, 8, 1, 0x808080FF), Quad(8, 0, 16, 8, 1, 0x808080FF),
                               Quad(16, 0, 24, 8, 1, 0x808080FF)};
    Add(a, prims[0]);
    Add(b, prims[1]);
    Add(c, prims[2]);
    Add(a, prims[0]);  // a second entry of a: drawn right after the first

    const std::vector<Host::GXCall> calls = EndFrame();
    std::vector<int> order;
    int projections = 0;
    for (const Host::GXCall& call : calls) {
        projections += call.op == Host::GXOp::Projection ? 1 : 0;
        if (call.op != Host::GXOp::CallDisplayList) {
            continue;
        }
        const auto address = static_cast<std::uintptr_t>(static_cast<std::uint64_t>(call.args[1]) << 32 | call.args[0]);
        for (int i = 0; i < 3; ++i) {
            if (address == reinterpret_cast<std::uintptr_t>(prims[i]) + 32) {
                order.push_back(i);
            }
        }
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), 1);  // b comes after both materials of the shared texture
    EXPECT_EQ(projections, 3);   // the clearing's restore, then once, and again for b's depth bias
}

TEST_F(DrawLoopTest, EntriesAreRefusedWhenTheFrameIsFullOrTheMaterialIsUnknown) {
    const std::int16_t m = Material(0, 1);
    std::uint32_t* prim = Quad(0, 0, 8, 8, 1, 0x808080FF);
    while (Scene::AllocFrameData(4096, 32) != nullptr) {
    }
    while (Scene::AllocFrameData(16, 16) != nullptr) {
    }
    const std::uint32_t dropped = Scene::frame_data_dropped;
    std::uint8_t* const before = Scene::PrimDmaDataPtr;
    PrimitiveParameters fields{};
    fields.flags = PPFLAG_2D | PPFLAG_FLAT_COLOUR;
    EXPECT_EQ(Scene::AddPrimitiveEntry(m, prim, fields), nullptr);
    EXPECT_EQ(Scene::PrimDmaDataPtr, before);
    EXPECT_GT(Scene::frame_data_dropped, dropped);
    EXPECT_EQ(Scene::AddPrimitiveEntry(12345, prim, fields), nullptr);  // not a material
}

TEST_F(DrawLoopTest, TwoDAddersWriteShortOrLongEntriesOnTheRightLists) {
    std::uint32_t* prim = Quad(0, 0, 8, 8, 1, 0x808080FF);
    const std::int16_t m = Material(0, 4);
    struct Case {
        const char* what;
        void (*add)(std::int16_t, std::uint32_t*);
        std::size_t bytes;
        std::uint32_t flags;
    };
    const std::size_t shortBytes = (kShortEntryBytes + kEntryAlignment - 1) & ~(kEntryAlignment - 1);
    const std::size_t longBytes = (sizeof(PrimitiveParameters) + kEntryAlignment - 1) & ~(kEntryAlignment - 1);
    const Case cases[] = {
        {"plain", [](std::int16_t id, std::uint32_t* p) { Scene::Add2DPrimitive(id, p, 0); }, shortBytes, PPFLAG_2D},
        {"skinned flag", [](std::int16_t id, std::uint32_t* p) { Scene::Add2DPrimitive(id, p, PPFLAG_SKINNED); },
         longBytes, PPFLAG_2D | PPFLAG_SKINNED},
        {"flat", [](std::int16_t id, std::uint32_t* p) { Scene::AddFlat2DPrimitive(id, p, 0x80FFFFFF, 0); }, longBytes,
         PPFLAG_2D | PPFLAG_FLAT_COLOUR},
        {"power-of-two NP2T", [](std::int16_t id, std::uint32_t* p) { Scene::Add2DPrimitiveNP2T(id, p, 0); },
         shortBytes, PPFLAG_2D},
        {"binding reset", [](std::int16_t id, std::uint32_t*) { Scene::AddTextureBindingResetPrimitive(id); },
         longBytes, PPFLAG_BINDING_RESET},
    };
    const PrimitiveParameters* previous = nullptr;
    for (const Case& c : cases) {
        std::uint8_t* const before = Scene::PrimDmaDataPtr;
        c.add(m, prim);
        const auto* entry = reinterpret_cast<const PrimitiveParameters*>(RenderRegionManager::PrimitiveList->curr[m]);
        ASSERT_NE(entry, nullptr) << c.what;
        EXPECT_EQ(Scene::PrimDmaDataPtr - reinterpret_cast<const std::uint8_t*>(entry),
                  static_cast<std::ptrdiff_t>(c.bytes))
            << c.what;
        EXPECT_GE(reinterpret_cast<const std::uint8_t*>(entry), before) << c.what;
        EXPECT_EQ(entry->flags, c.flags) << c.what;
        if (previous != nullptr) {
            EXPECT_EQ(previous->next, entry) << c.what;  // linked behind the one before
        }
        previous = entry;
    }
    EXPECT_EQ(RenderRegionManager::RenderRegionList_MaterialMask[m], 1u << region);

    // A non-power-of-two texture gets its coordinate scale.
    std::vector<std::uint8_t> texels(12 * 8 * 2, 0);
    const std::int32_t odd = TM::Register_Texture("odd", 12, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int16_t scaled = Material(odd, 4);
    Scene::Add2DPrimitiveNP2T(scaled, prim, 0);
    const auto* entry = reinterpret_cast<const PrimitiveParameters*>(RenderRegionManager::PrimitiveList->curr[scaled]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, PPFLAG_2D | PPFLAG_TEXMTX);
    ASSERT_NE(entry->matref2, 0u);
    float scale[16];
    std::memcpy(scale, reinterpret_cast<const void*>(entry->matref2), sizeof scale);
    EXPECT_FLOAT_EQ(scale[0], 0.75f);

    // Unsorted entries of two regions share their layer's list in call order, each naming its region.
    const std::int16_t unsorted = MM::_Register_Material(0, 6, 0, 1, nullptr, 0);
    const long second = RenderRegionManager::Create("second", 0, 0, 16, 16, 0, 0, 1, 0, 16, 16);
    Scene::AddTextureResolvePrimitive(unsorted);
    RenderRegionManager::SetActiveRenderRegion(second);
    Scene::Add2DPrimitive(unsorted, prim, 0);
    const auto* first = static_cast<const UnsortedPrimitiveParameters*>(Scene::m_UnsortedPrim_Start[6]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->region, region);
    EXPECT_EQ(first->mipmapmask, 0x1000);
    const auto* next = static_cast<const UnsortedPrimitiveParameters*>(first->next);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->region, second);
    EXPECT_EQ(RenderRegionManager::RenderRegionList_MaterialMask[unsorted], (1u << region) | (1u << second));
}

}  // namespace scene_draw_test

namespace scene_overlay_test {

using draw_loop_fixture::DrawLoopTest;
using draw_loop_fixture::kHeight;
using draw_loop_fixture::kWidth;
using draw_loop_fixture::Quad;
using MM = EngineMaterialManager;

// Texel (x, y) of an RGBA8 image in 4 x 4 tiles.
Host::GXRgba TexelRgba8(const std::uint8_t* image, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* tile = image + ((y / 4) * ((width + 3) / 4) + x / 4) * 64;
    const std::uint32_t at = 2 * ((y % 4) * 4 + x % 4);
    return {tile[at + 1], tile[32 + at], tile[32 + at + 1], tile[at]};
}

// Within one step a channel: a blit's vertex colour 127 takes one off a full channel.
testing::AssertionResult Near(Host::GXRgba a, Host::GXRgba b) {
    const auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    if (d(a.r, b.r) <= 1 && d(a.g, b.g) <= 1 && d(a.b, b.b) <= 1 && d(a.a, b.a) <= 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << int{a.r} << "," << int{a.g} << "," << int{a.b} << "," << int{a.a};
}

TEST_F(DrawLoopTest, AnOverlayKeepsItsPictureAcrossFramesAndPutsBackWhatLayUnderIt) {
    using namespace RegionFlags;
    const long overlay = RenderRegionManager::Create("overlay", 16, 8, 32, 24, RR_FLAG_OVERLAY, region, 1, 0, 32, 24);
    ASSERT_GE(overlay, 0);
    const RenderRegion& o = RenderRegionManager::RenderRegionList[overlay];
    ASSERT_NE(o.overlay_memory_address, nullptr);
    ASSERT_NE(o.overlaysave_memory_address, nullptr);
    std::memset(o.overlay_memory_address, 0, 32 * 24 * 4);
    RenderRegionManager::SetScreen2DMatrix(overlay);
    const std::int16_t under = Material(0, 10), inside = Material(0, 11), after = Material(0, 12);
    for (const std::int16_t m : {under, inside, after}) {
        MM::SetAlphaMode(m, BLENDMODE_COPYRGB);
    }
    const auto ox = static_cast<std::uint32_t>(o.x), oy = static_cast<std::uint32_t>(o.y);
    Host::GXRasteriser rasteriser;  // the whole frame buffer, kept from frame to frame
    const auto frame = [&](bool first) {
        RenderRegionManager::SetActiveRenderRegion(region);
        if (first) {
            Add(under, Quad(0, 0, kWidth, kHeight, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x800000FF);  // red
        }
        Add(after, Quad(0, 0, 4, 4, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x8000FF00);  // leaves the overlay
        RenderRegionManager::SetActiveRenderRegion(overlay);
        if (first) {
            Add(inside, Quad(0, 0, 32, 24, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x80FF0000);  // blue over all
        } else {
            Add(inside, Quad(0, 0, 8, 8, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x8000FF00);  // a green corner
        }
        Scene::End(false);
        ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        Scene::WaitRender(true);
    };
    frame(true);
    const Host::GXPicture& fb = rasteriser.FrameBuffer();
    const auto red = [&fb, ox, oy] { return Near(fb.At(ox + 16, oy + 12), Host::GXRgba{255, 0, 0, 255}); };
    EXPECT_TRUE(red());  // red is back under the overlay
    EXPECT_EQ(TexelRgba8(o.overlay_memory_address, 32, 16, 12), (Host::GXRgba{0, 0, 255, 255}));

    // Regions are made again every frame; the overlay finds the same surface and its picture.
    ASSERT_TRUE(Scene::Begin());
    ASSERT_EQ(RenderRegionManager::Create("view", 0, 0, kWidth, kHeight, 0, 0, 1, 0, kWidth, kHeight), region);
    ASSERT_EQ(RenderRegionManager::Create("overlay", 16, 8, 32, 24, RR_FLAG_OVERLAY, region, 1, 0, 32, 24), overlay);
    RenderRegionManager::SetScreen2DMatrix(region);
    RenderRegionManager::SetScreen2DMatrix(overlay);
    frame(false);
    EXPECT_TRUE(red());
    // The overlay's picture holds last frame's blue and this frame's green corner.
    EXPECT_TRUE(Near(TexelRgba8(o.overlay_memory_address, 32, 16, 12), Host::GXRgba{0, 0, 255, 255}));
    EXPECT_TRUE(Near(TexelRgba8(o.overlay_memory_address, 32, 2, 2), Host::GXRgba{0, 255, 0, 255}));
}

}  // namespace scene_overlay_test
