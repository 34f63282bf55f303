/*
 * Draws quads with textured materials and compares the resulting pixels with values worked out by
 * hand from each shader type's formula. Solid makes one-colour textures, Opaque turns them into
 * unblended materials, and the frame's display list is run through the host rasteriser so that a
 * pixel can be read from its frame buffer. Other tests look at the decoded GX commands instead,
 * for the maps, palettes and stages a material takes or for the copies of an anti-aliased surface.
 * The scene, its managers and the open frame come from the DrawLoopTest base, and a frame has to
 * be ended before its display list is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "render/shader/engine_material.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene_state.h"
#include "render/shader/tests/draw_loop_fixture.h"

namespace scene_tev_test {

using draw_loop_fixture::Quad;
using MM = EngineMaterialManager;
using TM = EngineTextureManager;
using Rgba = std::array<int, 4>;

// Adds the helpers that lead from a colour to a drawn pixel on top of the draw loop's fixture.
class TevProgramTest : public draw_loop_fixture::DrawLoopTest {
protected:
    // A 4 x 4 texture of one colour, RGBA8 given in row order.
    static std::int32_t Solid(const char* name, Rgba c) {
        // Alpha goes first in each texel, so the colour's parts are stored in the order 3, 0, 1,
        // 2.
        std::vector<std::uint8_t> texels;
        for (int i = 0; i < 16; ++i) {
            texels.insert(texels.end(), {static_cast<std::uint8_t>(c[3]), static_cast<std::uint8_t>(c[0]),
                                         static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])});
        }
        return TM::Register_Texture(name, 4, 4, texels, {}, TEXPSM_RGBA8, 0, TEXFLAG_LINEAR, 1);
    }
    // A material drawn without blending, so that a pixel shows what the program computed.
    std::int16_t Opaque(std::int32_t texture, unsigned short layer) {
        // Without the copy mode the background would be mixed into the result and the expected
        // values would not hold.
        const std::int16_t m = Material(texture, layer);
        MM::SetAlphaMode(m, BLENDMODE_COPYRGB);
        return m;
    }
    // Draws one quad of the material with vertex colour (128, 64, 255, 192) and returns its middle pixel.
    Host::GXRgba Draw(std::int16_t material) {
        // The quad runs from 8 to 24 both ways, so (16, 16) is well inside it and no edge affects
        // the pixel.
        Add(material, Quad(8, 8, 24, 24, 1, 0x8040FFC0));
        // The decoded calls are not needed here; ending the frame is what completes the display
        // list that the rasteriser reads.
        static_cast<void>(EndFrame());
        Host::GXRasteriser rasteriser(draw_loop_fixture::kWidth, draw_loop_fixture::kHeight);
        EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        return rasteriser.FrameBuffer().At(16, 16);
    }
    // Keeps the calls of one kind in stream order, which the comparisons of map numbers and copy
    // offsets rely on.
    static std::vector<Host::GXCall> Of(const std::vector<Host::GXCall>& calls, Host::GXOp op) {
        std::vector<Host::GXCall> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [op](const Host::GXCall& c) { return c.op == op; });
        return out;
    }
};

// Multiplies two 8-bit values with 255 standing for 1.0 and cuts the fraction: M(200, 128) is
// 25600 / 255 = 100. The loss is one reason for the tolerance of 2 in the comparisons.
int M(int a, int b) {
    return a * b / 255;
}
int C(int v) {
    return std::clamp(v, 0, 255);
}
// Multiplies, doubles, then clamps, so a colour of 128 leaves the other factor nearly unchanged.
// The alpha of 0 is only a filler; a case that uses the result gives its own.
Rgba Twice(Rgba a, Rgba b) {
    return {C(2 * M(a[0], b[0])), C(2 * M(a[1], b[1])), C(2 * M(a[2], b[2])), 0};
}

TEST_F(TevProgramTest, EveryShaderTypeCombinesItsPassesAsItsProgramSays) {
    // The passes and the vertex colour all differ, so a program that reads the wrong input gives a
    // visibly different pixel.
    const Rgba t0{200, 100, 40, 160}, t1{60, 120, 240, 200}, t2{128, 64, 32, 255}, ras{128, 64, 255, 192};
    // With these inputs a is (200, 50, 80): red, for one, is 2 x (200 x 128 / 255) = 200.
    const Rgba a = Twice(t0, ras);  // the first stage of types 1, 5, 6 and 0x18
    // 160 x 192 / 255 gives 120.
    const int aa = M(t0[3], ras[3]);
    // Types 3 and 4: pass 1 under the vertex alpha, pass 0 blended over it by that alpha.
    const int pa = M(t1[3], ras[3]);
    // With pa = 200 x 192 / 255 = 150, red is (200 x 105 + 60 x 150) / 255 = 117, green 111 and
    // blue 157.
    const Rgba decal{(t0[0] * (255 - pa) + t1[0] * pa) / 255, (t0[1] * (255 - pa) + t1[1] * pa) / 255,
                     (t0[2] * (255 - pa) + t1[2] * pa) / 255, 0};
    struct Case {
        std::uint32_t type;
        Rgba expected;
    };
    // Types 5 and 6 differ in what scales the added pass 1: the first stage's alpha for 5, pass
    // 1's own alpha for 6. For red that is 200 + 60 x 120 / 255 = 228 against 200 + 60 x 200 / 255
    // = 247. Type 2 leaves the vertex colour out altogether, and type 0x18 adds a third pass that
    // affects only the alpha.
    const Case cases[] = {
        {1, {a[0], a[1], a[2], aa}},
        {0x15, {a[0], a[1], a[2], aa}},
        {9, {a[0], a[1], a[2], aa}},  // no program of its own: as type 1
        {2, {C(2 * M(t1[0], t0[0])), C(2 * M(t1[1], t0[1])), C(2 * M(t1[2], t0[2])), t0[3]}},
        {3, {Twice(ras, decal)[0], Twice(ras, decal)[1], Twice(ras, decal)[2], t0[3]}},
        {4, {Twice(decal, t2)[0], Twice(decal, t2)[1], Twice(decal, t2)[2], t0[3]}},
        {5, {C(a[0] + M(t1[0], aa)), C(a[1] + M(t1[1], aa)), C(a[2] + M(t1[2], aa)), 255}},
        {6, {C(a[0] + M(t1[0], t1[3])), C(a[1] + M(t1[1], t1[3])), C(a[2] + M(t1[2], t1[3])), aa}},
        {0x17, {Twice(t1, ras)[0], Twice(t1, ras)[1], Twice(t1, ras)[2], 0}},  // stage A reads no channel
        {0x18, {C(a[0] + M(t1[0], t1[3])), C(a[1] + M(t1[1], t1[3])), C(a[2] + M(t1[2], t1[3])), M(t2[3], aa)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case needs a new frame, since Draw ends the one it was given. Tearing down before
        // setting up keeps the calls paired, so the framework's own TearDown still finds one open
        // fixture.
        TearDown();
        SetUp();
        const std::int16_t m = Opaque(Solid("t0", t0), 10);
        MM::RegisterPassTexture(m, Solid("t1", t1), 1);
        MM::RegisterPassTexture(m, Solid("t2", t2), 2);
        MM::SetPixelShader(m, c.type);
        const Host::GXRgba got = Draw(m);
        EXPECT_NEAR(got.r, c.expected[0], 2);
        EXPECT_NEAR(got.g, c.expected[1], 2);
        EXPECT_NEAR(got.b, c.expected[2], 2);
        EXPECT_NEAR(got.a, c.expected[3], 2);
    }
}

TEST_F(TevProgramTest, APassGapStillTakesAMapAndAMissingPassDrawsUntextured) {
    const std::int16_t m = Opaque(Solid("t0", {255, 0, 0, 255}), 10);
    MM::RegisterPassTexture(m, Solid("t1", {0, 255, 0, 255}), 1);
    MM::RegisterPassTexture(m, Solid("t2", {0, 0, 255, 255}), 2);
    MM::SetPixelShader(m, 4);
    EngineMaterial* const material = MM::MaterialList[m];
    // Written after the passes are registered, so pass 1 keeps its texture while its bit is clear.
    material->texturesUsedMask = 0x5;  // passes 0 and 2
    Add(m, Quad(8, 8, 24, 24, 1, 0x808080FF));
    const std::vector<Host::GXCall> calls = EndFrame();
    std::vector<std::uint32_t> maps;
    for (const Host::GXCall& c : Of(calls, Host::GXOp::LoadTexObj)) {
        maps.push_back(c.args[0]);
    }
    // Map 1 is still loaded for the unmarked pass, so pass 2 stays on map 2, where the program for
    // type 4 expects it.
    EXPECT_EQ(maps, (std::vector<std::uint32_t>{0, 1, 2}));

    // Without pass 1's texture the whole material draws its vertex colour.
    TearDown();
    SetUp();
    const std::int16_t n = Opaque(Solid("t0", {255, 0, 0, 255}), 10);
    MM::RegisterPassTexture(n, Solid("t2", {0, 0, 255, 255}), 2);
    // Pass 1 is never registered here, and its handle is set to the invalid value outright so that
    // the test does not rest on what a new material holds.
    MM::MaterialList[n]->texture_list[1].tex_handle = TM::INVALID_TEXTURE_HANDLE;
    MM::SetPixelShader(n, 4);
    const Host::GXRgba got = Draw(n);
    // The doubled colour is (256, 128, 510), clamped to 255 where it overflows, while the alpha of
    // 192 is not doubled. Both textures that are present are ignored.
    EXPECT_EQ(got, (Host::GXRgba{255, 128, 255, 192}));  // twice (128, 64, 255) clamped
}

TEST_F(TevProgramTest, A32BitPaletteTakesTwoMapsTwoPalettesAndTwoStages) {
    // 8 x 8 four-bit indices, all 1; 16 entries of alpha and red, then green and blue.
    std::vector<std::uint8_t> texels(32, 0x11);
    // Sixteen entries of two bytes in each of two halves make 64 bytes. Entry 1 lies at byte 2 of
    // the first half and at 32 + 2 of the second, and together they give red 0x30, green 0x90,
    // blue 0xF0 and alpha 0xC0.
    std::vector<std::uint8_t> clut(64, 0);
    clut[2] = 0xC0;  // entry 1: alpha
    clut[3] = 0x30;  // red
    clut[32 + 2] = 0x90;
    clut[32 + 3] = 0xF0;
    const std::int32_t wide = TM::Register_Texture("wide", 8, 8, texels, clut, TEXPSM_C4, 6, TEXFLAG_LINEAR, 1);
    ASSERT_GE(wide, 0);
    const std::int16_t m = Opaque(wide, 10);
    MM::RegisterPassTexture(m, Solid("t1", {255, 255, 255, 255}), 1);
    MM::SetPixelShader(m, 2);
    Add(m, Quad(8, 8, 24, 24, 1, 0x808080FF));
    const std::vector<Host::GXCall> calls = EndFrame();
    // One palette load for each half of the 32-bit entries.
    EXPECT_EQ(Of(calls, Host::GXOp::LoadTlut).size(), 2u);
    std::vector<std::uint32_t> maps;
    for (const Host::GXCall& c : Of(calls, Host::GXOp::LoadTexObj)) {
        maps.push_back(c.args[0]);
    }
    EXPECT_EQ(maps, (std::vector<std::uint32_t>{0, 1, 2}));  // pass 1 comes after both halves
    // Bit 16 joins the type in the remembered value, so a plain type 2 material does not compare
    // equal and cannot pass for having the same program.
    EXPECT_EQ(SceneState::LastMaterial_ShaderType, 2u | 1u << 16);
    const auto stages = Of(calls, Host::GXOp::NumTevStages);
    ASSERT_FALSE(stages.empty());
    // The last stage count in the stream is the one looked at, as it is the setting left in force.
    EXPECT_EQ(stages.back().args[0], 4u);

    Host::GXRasteriser rasteriser(draw_loop_fixture::kWidth, draw_loop_fixture::kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const Host::GXRgba got = rasteriser.FrameBuffer().At(16, 16);
    // Type 2 of pass 1 white: twice the palette colour.
    EXPECT_NEAR(got.r, 2 * 0x30, 2);
    // Twice 0x90 is 288 and twice 0xF0 is 480, so green and blue both clamp to 255; the alpha is
    // not doubled.
    EXPECT_NEAR(got.g, 255, 2);
    EXPECT_NEAR(got.b, 255, 2);
    EXPECT_NEAR(got.a, 0xC0, 2);
}

TEST_F(TevProgramTest, AGreyscaleOutputAfterA32BitPaletteStillAveragesRedGreenAndBlue) {
    using namespace RegionFlags;
    const long screen = RenderRegionManager::Create("screen", 0, 0, draw_loop_fixture::kWidth,
                                                    draw_loop_fixture::kHeight, RR_FLAG_DISPLAY | RR_FLAG_GREYSCALE, 0,
                                                    1, 0, draw_loop_fixture::kWidth, draw_loop_fixture::kHeight);
    ASSERT_GE(screen, 0);
    // The region covers the whole frame and carries the greyscale flag, and it has to be active
    // before the quad is added.
    RenderRegionManager::SetActiveRenderRegion(screen);
    RenderRegionManager::SetScreen2DMatrix(screen);
    std::vector<std::uint8_t> texels(32, 0x11);
    std::vector<std::uint8_t> clut(64, 0);
    clut[2] = 0xFF, clut[3] = 0x30, clut[32 + 2] = 0x90, clut[32 + 3] = 0xF0;  // entry 1
    const std::int32_t wide = TM::Register_Texture("wide", 8, 8, texels, clut, TEXPSM_C4, 6, TEXFLAG_LINEAR, 1);
    // The vertex colour of 0x80 is doubled by the program and so leaves the palette colour almost
    // as it is.
    Add(Opaque(wide, 10), Quad(0, 0, 64, 48, 1, 0x808080FF));
    Scene::End(false);
    Host::GXRasteriser rasteriser;
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const GXFifoObj& copy = Scene::RenderTargetCopyFifo[0];
    // Run after the display list and on the same rasteriser, because the copy reads the frame
    // buffer that the first pass drew.
    ASSERT_TRUE(Host::GXRasterise(copy.base, copy.base + copy.write, rasteriser));
    const Host::GXRgba grey = rasteriser.Display().At(20, 20);
    // (48 + 144 + 240) / 3 = 144. Red alone would give 48, so the stages for the wide palette must
    // not upset the averaging.
    EXPECT_NEAR(grey.r, (0x30 + 0x90 + 0xF0) / 3, 3);
    EXPECT_NEAR(grey.g, grey.r, 1);
    EXPECT_EQ(grey.b, grey.r);
}

TEST_F(TevProgramTest, AMovieImageIsTurnedFromYuvIntoRgb) {
    // Y 81, U 90, V 240: a strong red.
    std::vector<std::uint8_t> planes(16 * 16, 81);
    // U and V are each 8 x 8, a quarter of the 256 luma bytes, and follow the Y plane in that
    // order.
    planes.insert(planes.end(), 64, 90);
    planes.insert(planes.end(), 64, 240);
    const std::int32_t movie = TM::Register_Texture("movie", 16, 16, planes, {}, TEXPSM_YUV, 0, TEXFLAG_LINEAR, 1);
    ASSERT_GE(movie, 0);
    const std::int16_t m = Opaque(movie, 10);
    Add(m, Quad(8, 8, 24, 24, 1, 0x808080FF));
    // An ordinary texture on the next layer, drawn beside the movie, shows whether the movie's
    // set-up is undone for what follows.
    const std::int16_t after = Opaque(Solid("after", {10, 20, 30, 255}), 11);
    Add(after, Quad(30, 8, 46, 24, 1, 0x808080FF));
    const std::vector<Host::GXCall> calls = EndFrame();
    Host::GXRasteriser rasteriser(draw_loop_fixture::kWidth, draw_loop_fixture::kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const Host::GXRgba red = rasteriser.FrameBuffer().At(16, 16);
    EXPECT_NEAR(red.r, 238, 4);
    EXPECT_NEAR(red.g, 14, 4);
    EXPECT_NEAR(red.b, 13, 4);
    EXPECT_EQ(red.a, 255);
    // The next material's program is built again and reads its own texture.
    const Host::GXRgba next = rasteriser.FrameBuffer().At(38, 16);
    // The quad spans x 30 to 46, so 38 is its middle; its texture's 10 and 30 come through because
    // the vertex colour of 0x80 is doubled.
    EXPECT_NEAR(next.r, 10, 2);
    EXPECT_NEAR(next.b, 30, 2);
    EXPECT_EQ(SceneState::LastPrim_Type, SceneState::PT_NORMAL);
}

TEST_F(TevProgramTest, FiltersFollowTheTextureModeAndPalettesDropTheSecondLevelBlend) {
    std::vector<std::uint8_t> texels(32, 0);
    std::vector<std::uint8_t> clut(32, 0);
    const std::int32_t direct = Solid("direct", {0, 0, 0, 0});
    const std::int32_t indexed = TM::Register_Texture("indexed", 8, 8, texels, clut, TEXPSM_C4, 5, TEXFLAG_LINEAR, 1);
    struct Case {
        std::uint16_t mode;
        GXTexFilter min, mag, paletteMin;
        GXAnisotropy aniso;
    };
    // A palettized texture keeps its filter within a level but picks the nearest mip level where a
    // direct one would blend two, as in modes 3 and 5 to 7. Its magnification filter is the same
    // as for a direct texture. Mode 9 comes out like mode 0.
    const Case cases[] = {
        {0, GX_NEAR, GX_NEAR, GX_NEAR, GX_ANISO_1},
        {1, GX_LINEAR, GX_LINEAR, GX_LINEAR, GX_ANISO_1},
        {2, GX_NEAR_MIP_NEAR, GX_NEAR, GX_NEAR_MIP_NEAR, GX_ANISO_1},
        {3, GX_NEAR_MIP_LIN, GX_LINEAR, GX_NEAR_MIP_NEAR, GX_ANISO_1},
        {4, GX_LIN_MIP_NEAR, GX_LINEAR, GX_LIN_MIP_NEAR, GX_ANISO_1},
        {5, GX_LIN_MIP_LIN, GX_LINEAR, GX_LIN_MIP_NEAR, GX_ANISO_1},
        {6, GX_LIN_MIP_LIN, GX_LINEAR, GX_LIN_MIP_NEAR, GX_ANISO_2},
        {7, GX_LIN_MIP_LIN, GX_LINEAR, GX_LIN_MIP_NEAR, GX_ANISO_4},
        {9, GX_NEAR, GX_NEAR, GX_NEAR, GX_ANISO_1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EngineMaterialTextureDescriptor d{};
        // The mask keeps the value within four bits and leaves every mode in the table as it is.
        d.texture_mode = c.mode & 15u;
        for (const bool palettized : {false, true}) {
            d.tex_handle = palettized ? indexed : direct;
            // The outputs start at values that most cases do not expect, so a result the function
            // failed to write would show.
            GXTexFilter min = GX_LINEAR, mag = GX_LINEAR;
            GXAnisotropy aniso = GX_ANISO_4;
            Scene::GetGXFiltersFromTextureMode(&d, min, mag, aniso);
            EXPECT_EQ(min, palettized ? c.paletteMin : c.min);
            EXPECT_EQ(mag, c.mag);
            // Palettized textures get no anisotropy, even in modes 6 and 7.
            EXPECT_EQ(aniso, palettized ? GX_ANISO_1 : c.aniso);
        }
    }
}

TEST_F(TevProgramTest, AnAntiAliasedSurfaceIsCopiedTileByTileIntoItsQuadrants) {
    using namespace RegionFlags;
    // Four bytes for each of the 64 x 48 texels, 12288 in all, which the four tile copies share.
    std::vector<std::uint8_t> surfaceMemory(64 * 48 * 4);
    sRenderSurfaceEntry surface{};
    surface.m_pColourBufferMem = surfaceMemory.data();
    RenderRegion target{};
    target.Width = 64;
    target.Height = 48;
    target.m_dFlags = RR_FLAG_AA4;
    target.pSurfaceInfoMSAA = &surface;
    // The small solid texture serves only as an entry to alter: the fields set below make it stand
    // for the region's surface.
    const std::int32_t handle = Solid("target", {0, 0, 0, 0});
    EngineTexture* const t = TM::FindMutable(handle);
    t->permanently_locked_invram = true;
    t->bind_flags = 0x20;
    t->PSM = TEXPSM_RGBA8;
    t->region_togeneratefrom = &target;
    EngineMaterialTextureDescriptor list[1] = {};
    list[0].tex_handle = handle;

    std::vector<std::uint8_t> fifoMemory(4096);
    GXFifoObj fifo{};
    GXInitFifoBase(&fifo, fifoMemory.data(), static_cast<std::uint32_t>(fifoMemory.size()));
    // The calling code's fifo is put aside so that only the copies land in the small one, and it
    // is put back before the calls are decoded.
    GXFifoObj* const previous = GXGetCPUFifo();
    GXSetCPUFifo(&fifo);
    Scene::gNumTiles = 4;
    for (std::int32_t tile = 0; tile < 4; ++tile) {
        // The state is set to 1 for the first tile only. It has to stay 1 through the tiles
        // between, so that each copies its part, and becomes 3 after the last.
        t->bind_state = tile == 0 ? 1 : t->bind_state;
        Scene::g_tile = tile;
        Scene::ProcessTextureBindingsState(1, list);
        EXPECT_EQ(t->bind_state, tile == 3 ? 3 : 1);
    }
    // The tile settings are static, so they go back to a single tile before the fixture ends its
    // own frame.
    Scene::g_tile = 0;
    Scene::gNumTiles = 1;
    GXSetCPUFifo(previous);
    std::vector<Host::GXCall> calls;
    ASSERT_TRUE(Host::GXDecode(fifo.base, fifo.base + fifo.write, calls));
    std::vector<std::size_t> offsets;
    for (const Host::GXCall& c : Of(calls, Host::GXOp::CopyTex)) {
        // The destination address is split over two arguments, low word first, and is put together
        // again to give an offset into the surface.
        const auto at = static_cast<std::uintptr_t>(static_cast<std::uint64_t>(c.args[1]) << 32 | c.args[0]);
        offsets.push_back(at - reinterpret_cast<std::uintptr_t>(surfaceMemory.data()));
        EXPECT_EQ(c.args[2], 1u);  // cleared
    }
    // Quadrants of a 2 x 2 layout: 32 texels across is 512 bytes, 24 rows down is 24 x 64 x 4.
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 512, 6144, 6656}));
    for (const Host::GXCall& c : Of(calls, Host::GXOp::TexCopyDst)) {
        EXPECT_EQ(c.args[0], 64u);  // the whole surface: its rows are the destination's
        EXPECT_EQ(c.args[3], 1u);
    }
}

}  // namespace scene_tev_test
