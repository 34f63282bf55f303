#include "platform/gx/rasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/png_image.h"
#include "tests/support/golden_picture.h"

namespace rasteriser_test {

using Host::GXPicture;
using Host::GXRasteriser;
using Host::GXRgba;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint32_t kTolerance = 2;

testing::AssertionResult MatchesGolden(const std::string& name, const GXPicture& actual) {
    return golden::MatchesPicture("platform/tests/golden", name, actual, kTolerance);
}

// RGBA8 texels in 4 x 4 tiles of 64 bytes: A R pairs, then G B pairs.
std::vector<std::uint8_t> TileRgba8(const std::vector<GXRgba>& pixels, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out(((w + 3) / 4) * ((h + 3) / 4) * 64, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* tile = &out[((y / 4) * ((w + 3) / 4) + x / 4) * 64];
            const std::uint32_t at = 2 * ((y % 4) * 4 + x % 4);
            const GXRgba c = pixels[y * w + x];
            tile[at] = c.a, tile[at + 1] = c.r, tile[32 + at] = c.g, tile[32 + at + 1] = c.b;
        }
    }
    return out;
}

// 4-bit indices in 8 x 8 tiles, the first texel of a pair in the high nibble.
std::vector<std::uint8_t> TileC4(const std::vector<std::uint8_t>& indices, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out(((w + 7) / 8) * ((h + 7) / 8) * 32, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t& byte = out[((y / 8) * ((w + 7) / 8) + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
            byte = static_cast<std::uint8_t>(byte | (x % 2 == 0 ? indices[y * w + x] << 4 : indices[y * w + x]));
        }
    }
    return out;
}

class RasteriserTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        // Screen coordinates: x and y in pixels; clip-space z runs from -1 (near) to 0 (far).
        const float ortho[4][4] = {{2.0f / kWidth, 0, 0, -1}, {0, -2.0f / kHeight, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
    }
    void TearDown() override { Host::ResetGX(); }

    GXRasteriser& Draw() {
        EXPECT_EQ(GXGetOverflowCount(), 0u);
        EXPECT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, rasteriser));
        return rasteriser;
    }

    static void Quad(float x0, float y0, float x1, float y1, float z, GXRgba c0, GXRgba c1, GXRgba c2, GXRgba c3) {
        GXBegin(GX_QUADS, 0, 4);
        const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        const GXRgba colours[4] = {c0, c1, c2, c3};
        for (int i = 0; i < 4; ++i) {
            GXPosition3f32(corners[i][0], corners[i][1], z);
            GXColor4u8(colours[i].r, colours[i].g, colours[i].b, colours[i].a);
            GXTexCoord2f32(corners[i][2], corners[i][3]);
        }
        GXEnd();
    }
    static void Quad(float x0, float y0, float x1, float y1, float z, GXRgba c) { Quad(x0, y0, x1, y1, z, c, c, c, c); }

    // Light objects far along +z, grey at the engine's half scale, one every 64 bytes of `lights`, each
    // loaded as its own light; the colour channel lights by light 0 alone, over a dim ambient.
    static void LightFromTheViewer(std::vector<std::uint8_t>& lights) {
        const int count = static_cast<int>(lights.size() / 64);
        for (int k = 0; k < count; ++k) {
            GXLightObj* light = reinterpret_cast<GXLightObj*>(lights.data() + 64 * k);
            GXInitLightColor(light, {128, 128, 128, 255});
            GXInitLightPos(light, 0.0f, 0.0f, 1e12f);
        }
        GXSetArray(GX_LIGHT_ARRAY, lights.data(), 64);
        for (int k = 0; k < count; ++k) {
            GXLoadLightObjIndx(static_cast<std::uint32_t>(k), 1u << k);
        }
        GXSetChanCtrl(GX_COLOR0, true, GX_SRC_REG, GX_SRC_REG, 1u << 0, GX_DF_CLAMP, GX_AF_NONE);
        GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        GXSetChanAmbColor(GX_COLOR0, {40, 40, 40, 255});
        GXSetChanMatColor(GX_COLOR0, {200, 100, 50, 255});
    }

    // Coloured bars for the copy passes.
    static void Bars() {
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(0, GX_PASSCLR);
        const GXRgba colours[4] = {{240, 30, 30, 255}, {30, 200, 60, 255}, {40, 60, 230, 255}, {250, 220, 40, 255}};
        for (int i = 0; i < 4; ++i) {
            Quad(16.0f * i, 0, 16.0f * (i + 1), kHeight, -0.5f, colours[i]);
        }
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 16);
    GXFifoObj fifo{};
    GXRasteriser rasteriser{kWidth, kHeight};
};

TEST_F(RasteriserTest, VertexColoursAndTheDepthTest) {
    GXSetZMode(true, GX_LEQUAL, true);
    // A far quad across the whole picture, a near one in front of it, then one behind that is hidden.
    Quad(0, 0, kWidth, kHeight, -0.1f, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255});
    Quad(8, 8, 40, 40, -0.8f, {250, 200, 0, 255});
    Quad(24, 24, 56, 44, -0.5f, {0, 0, 0, 255});
    GXBegin(GX_TRIANGLES, 0, 3);
    GXPosition3f32(48, 2, -0.95f);
    GXColor4u8(255, 0, 255, 255);
    GXPosition3f32(62, 20, -0.95f);
    GXColor4u8(255, 0, 255, 255);
    GXPosition3f32(40, 20, -0.95f);
    GXColor4u8(0, 255, 255, 255);
    GXEnd();
    const GXRasteriser& r = Draw();
    EXPECT_EQ(r.TrianglesDrawn(), 7u);
    EXPECT_EQ(r.FrameBuffer().At(30, 30), (GXRgba{250, 200, 0, 255}));  // the near quad wins
    EXPECT_EQ(r.FrameBuffer().At(50, 42), (GXRgba{0, 0, 0, 255}));
    EXPECT_EQ(r.DepthAt(30, 30), static_cast<std::uint32_t>(0.2f * GXRasteriser::kMaxDepth + 0.5f));
    EXPECT_TRUE(MatchesGolden("vertex_colour_depth", r.FrameBuffer()));
}

TEST_F(RasteriserTest, APixelTheAlphaTestRejectsKeepsItsDepth) {
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetZMode(true, GX_LEQUAL, true);
    // A near quad whose alpha rises from left to right, half of it rejected, then a far one behind it.
    GXSetAlphaCompare(GX_GREATER, 128, GX_AOP_AND, GX_ALWAYS, 0);
    const GXRgba near{250, 200, 0, 0}, nearOpaque{250, 200, 0, 255};
    Quad(0, 0, kWidth, kHeight, -0.8f, near, nearOpaque, nearOpaque, near);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    Quad(0, 0, kWidth, kHeight, -0.1f, {0, 0, 255, 255});
    const GXRasteriser& r = Draw();
    for (std::uint32_t y : {0u, 21u, kHeight - 1}) {
        EXPECT_EQ(r.FrameBuffer().At(1, y), (GXRgba{0, 0, 255, 255})) << y;
        EXPECT_NEAR(r.DepthAt(1, y), 0.9 * GXRasteriser::kMaxDepth, 2.0) << y;
        EXPECT_EQ(r.FrameBuffer().At(kWidth - 2, y).r, 250) << y;
        EXPECT_NEAR(r.DepthAt(kWidth - 2, y), 0.2 * GXRasteriser::kMaxDepth, 2.0) << y;
    }
}

// Big-endian display-list bytes.
struct ListWriter {
    std::vector<std::uint8_t> bytes;
    void U8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) { U8(v >> 8), U8(v); }
    void U32(std::uint32_t v) { U16(v >> 16), U16(v); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
};

TEST_F(RasteriserTest, DisplayListsArePlayedThroughTheVertexDescriptors) {
    GXSetZMode(false, GX_ALWAYS, false);
    // A strip of direct float positions and RGBA8 colours: a red rectangle at (4, 4) to (20, 20).
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    ListWriter strip;
    strip.U8(0x00);  // padding before the command
    strip.U8(GX_TRIANGLESTRIP);
    strip.U16(4);
    const float corners[4][2] = {{4, 4}, {20, 4}, {4, 20}, {20, 20}};
    for (const auto& c : corners) {
        strip.F32(c[0]), strip.F32(c[1]), strip.F32(-0.5f), strip.U32(0xFF0000FF);
    }
    GXCallDisplayList(strip.bytes.data(), static_cast<std::uint32_t>(strip.bytes.size()));

    // Indexed s16 positions with 2 fraction bits through a matrix loaded by index, the colour from the
    // channel's register: a blue triangle moved 30 pixels right.
    ListWriter positions;
    for (const float v : {0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 20.0f}) {
        positions.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 4)));
        if (positions.bytes.size() % 6 == 4) {
            positions.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(-0.25f * 4)));
        }
    }
    const float moved[32] = {1, 0, 0, 30, 0, 1, 0, 4, 0, 0, 1, 0};
    GXSetArray(GX_POS_MTX_ARRAY, moved, 32);
    GXLoadPosMtxIndx(0, 3);
    GXSetCurrentMtx(3);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_S16, 2);
    GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
    GXSetArray(GX_VA_POS, positions.bytes.data(), 6);
    GXSetChanCtrl(GX_COLOR0, false, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0, {0, 0, 255, 255});
    ListWriter indexed;
    indexed.U8(GX_TRIANGLES), indexed.U16(3), indexed.U8(0), indexed.U8(1), indexed.U8(2);
    indexed.U8(GX_TRIANGLES), indexed.U16(3), indexed.U8(0);  // cut short: nothing of it is drawn
    GXCallDisplayList(indexed.bytes.data(), static_cast<std::uint32_t>(indexed.bytes.size()));

    const GXRasteriser& r = Draw();
    EXPECT_EQ(r.TrianglesDrawn(), 3u);
    EXPECT_EQ(r.FrameBuffer().At(10, 10), (GXRgba{255, 0, 0, 255}));
    EXPECT_EQ(r.FrameBuffer().At(33, 8), (GXRgba{0, 0, 255, 255}));
    EXPECT_EQ(r.FrameBuffer().At(48, 22), (GXRgba{0, 0, 0, 0}));
}

// A skinned model's vertices each name their bone's position matrix, whatever the current matrix: a face
// spanning two bones stretches between them, and one reaching behind the eye is cut where the matrices put
// its corners. Each picture must match the same face given where the matrices put it, through one identity.
TEST_F(RasteriserTest, EachVertexIsPlacedByThePositionMatrixItNames) {
    struct Corner {
        std::array<float, 3> pos;
        std::uint8_t matrix;  // 0 leaves the point, 3 moves it by the case's move
    };
    struct Case {
        const char* name;
        bool perspective;
        std::array<float, 3> move;
        std::vector<Corner> strip;
        std::uint32_t triangles;
        std::vector<std::pair<std::array<std::uint32_t, 2>, bool>> pixels;  // drawn or not
    };
    const Case cases[] = {
        {"a face spanning two bones",
         false,
         {30, 0, 0},
         {{{4, 4, -0.5f}, 0}, {{16, 4, -0.5f}, 0}, {{4, 12, -0.5f}, 3}, {{16, 12, -0.5f}, 3}},
         2,
         {{{15, 5}, true}, {{40, 11}, true}, {{10, 11}, false}}},
        {"a floor cut at the near plane",
         true,
         {0, 0, 5},
         {{{-5, -1, -5}, 0}, {{5, -1, -5}, 0}, {{0, -1, 0}, 3}},
         2,
         {{{32, 32}, true}, {{32, 4}, false}}},
    };
    constexpr std::uint32_t kMoved = GX_PNMTX0 + 3, kAway = GX_PNMTX0 + 9;  // matrix ids, three rows apart
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float away[3][4] = {{1, 0, 0, 1000}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const auto draw = [&](const Case& c, bool indexed, GXRasteriser& r) {
        Host::ResetGX();
        fifo = GXFifoObj{};
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        const float n = 1.0f, f = 100.0f;
        const float perspective[4][4] = {
            {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
        const float ortho[4][4] = {{2.0f / kWidth, 0, 0, -1}, {0, -2.0f / kHeight, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        GXSetProjection(c.perspective ? perspective : ortho, c.perspective ? GX_PERSPECTIVE : GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
        GXSetZMode(false, GX_ALWAYS, false);
        const float moved[3][4] = {{1, 0, 0, c.move[0]}, {0, 1, 0, c.move[1]}, {0, 0, 1, c.move[2]}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        GXLoadPosMtxImm(moved, kMoved);
        GXLoadPosMtxImm(away, kAway);
        GXSetCurrentMtx(indexed ? kAway : GX_PNMTX0);
        GXClearVtxDesc();
        if (indexed) {
            GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
        }
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        ListWriter list;
        list.U8(GX_TRIANGLESTRIP);
        list.U16(static_cast<std::uint32_t>(c.strip.size()));
        for (const Corner& corner : c.strip) {
            const float shift = corner.matrix == kMoved ? 1.0f : 0.0f;
            if (indexed) {
                list.U8(corner.matrix);
            }
            for (int i = 0; i < 3; ++i) {
                list.F32(indexed ? corner.pos[i] : corner.pos[i] + shift * c.move[i]);
            }
            list.U32(0x1EC83CFF);
        }
        GXCallDisplayList(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()));
        EXPECT_EQ(GXGetOverflowCount(), 0u);
        EXPECT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
    };
    for (const Case& c : cases) {
        GXRasteriser skinned{kWidth, kHeight};
        GXRasteriser placed{kWidth, kHeight};
        draw(c, true, skinned);
        draw(c, false, placed);
        EXPECT_EQ(skinned.TrianglesDrawn(), c.triangles) << c.name;
        for (const auto& [at, drawn] : c.pixels) {
            EXPECT_EQ(skinned.FrameBuffer().At(at[0], at[1]), (drawn ? GXRgba{30, 200, 60, 255} : GXRgba{0, 0, 0, 0}))
                << c.name << " at " << at[0] << ", " << at[1];
        }
        EXPECT_TRUE(skinned.FrameBuffer().rgba == placed.FrameBuffer().rgba) << c.name;
    }
}

// A lit channel adds each light of its mask to the ambient by how squarely the vertex faces it: a face
// turned to the light takes the light's colour, one turned away keeps the ambient alone.
TEST_F(RasteriserTest, ALitChannelSumsItsLightsByTheFacingOfTheNormals) {
    GXSetZMode(false, GX_ALWAYS, false);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    ListWriter list;
    for (const auto& [x, facing] : {std::pair{4.0f, 64}, std::pair{34.0f, -64}}) {
        list.U8(GX_TRIANGLESTRIP);
        list.U16(4);
        const float corners[4][2] = {{x, 4}, {x + 16, 4}, {x, 20}, {x + 16, 20}};
        for (const auto& c : corners) {
            list.F32(c[0]), list.F32(c[1]), list.F32(-0.5f);
            list.U8(0), list.U8(0), list.U8(static_cast<std::uint8_t>(facing));
        }
    }
    // Light 1 is loaded too but not in the channel's mask.
    std::vector<std::uint8_t> lights(128, 0);
    LightFromTheViewer(lights);
    GXCallDisplayList(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()));

    const GXRasteriser& r = Draw();
    EXPECT_EQ(r.FrameBuffer().At(10, 10), (GXRgba{132, 66, 33, 255}));  // material x (ambient + light)
    EXPECT_EQ(r.FrameBuffer().At(40, 10), (GXRgba{31, 16, 8, 255}));    // material x ambient
}

// A skinned vertex's normal turns with its bone's normal matrix, named by the vertex or by the current
// matrix, as its position moves with the bone's position matrix: a face whose normals point across the
// light is lit once its bone turns it to the light. A normal matrix outside the memory is refused and the
// slot keeps the identity.
TEST_F(RasteriserTest, ALitVertexTurnsWithTheNormalMatrixItNames) {
    GXSetZMode(false, GX_ALWAYS, false);
    std::vector<std::uint8_t> lights(64, 0);
    LightFromTheViewer(lights);

    // Bone 1 (matrix id 3) moves 30 pixels right and turns +x to +z; id 6 moves 30 down, its normal matrix
    // refused. Both normal matrices sit 32 bytes apart in one array, the second past the memory's end.
    constexpr std::uint32_t kTurned = GX_PNMTX0 + 3, kRefused = GX_PNMTX0 + 6;
    const float right[3][4] = {{1, 0, 0, 30}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float down[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 24}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(right, kTurned);
    GXLoadPosMtxImm(down, kRefused);
    const std::array<float, 16> turns{0, 0, -1, 0, 1, 0, 1, 0, 0};
    GXSetArray(GX_NRM_MTX_ARRAY, turns.data(), 32);
    GXLoadNrmMtxIndx3x3(0, kTurned);
    GXLoadNrmMtxIndx3x3(1, kRefused);

    // Quads at (4, 4) to (20, 20) with every normal along +x: one through matrix 0, one through the turned
    // bone and one through the refused slot, each by the vertices' index; then one by the current matrix.
    const auto quads = [](ListWriter& list, std::initializer_list<std::uint8_t> matrices, bool indexed) {
        for (const std::uint8_t matrix : matrices) {
            list.U8(GX_TRIANGLESTRIP);
            list.U16(4);
            const float corners[4][2] = {{4, 4}, {20, 4}, {4, 20}, {20, 20}};
            for (const auto& c : corners) {
                if (indexed) {
                    list.U8(matrix);
                }
                list.F32(c[0]), list.F32(c[1]), list.F32(-0.5f);
                list.U8(64), list.U8(0), list.U8(0);
            }
        }
    };
    ListWriter byVertex;
    quads(byVertex, {GX_PNMTX0, kTurned, kRefused}, true);
    ListWriter byCurrent;
    quads(byCurrent, {0}, false);
    rasteriser.LimitMemory({{lights.data(), lights.size()},
                            {reinterpret_cast<const std::uint8_t*>(turns.data()), 9 * sizeof(float)},
                            {byVertex.bytes.data(), byVertex.bytes.size()},
                            {byCurrent.bytes.data(), byCurrent.bytes.size()},
                            {memory.data(), memory.size()}});

    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    GXCallDisplayList(byVertex.bytes.data(), static_cast<std::uint32_t>(byVertex.bytes.size()));
    const float below[3][4] = {{1, 0, 0, 30}, {0, 1, 0, 24}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(below, kTurned);
    GXSetCurrentMtx(kTurned);
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_NONE);
    GXCallDisplayList(byCurrent.bytes.data(), static_cast<std::uint32_t>(byCurrent.bytes.size()));

    testing::internal::CaptureStderr();
    const GXRasteriser& r = Draw();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GXLoadNrmMtxIndx3x3 refused"), std::string::npos);
    EXPECT_EQ(r.Refused(), 1u);
    const GXRgba lit{132, 66, 33, 255}, unlit{31, 16, 8, 255};  // material x (ambient + light), x ambient
    EXPECT_EQ(r.FrameBuffer().At(10, 10), unlit);               // matrix 0: the identity
    EXPECT_EQ(r.FrameBuffer().At(40, 10), lit);                 // the vertices' turned bone
    EXPECT_EQ(r.FrameBuffer().At(10, 34), unlit);               // the refused slot keeps the identity
    EXPECT_EQ(r.FrameBuffer().At(40, 34), lit);                 // the current matrix's turned bone
}

// A normal matrix loaded whole takes the upper-left 3 x 3 of the matrix given, its translation column left
// out: a face whose normals point across the light is lit once the matrix turns them to it, and a face
// turned to the light before is turned away. Read as nine floats in a row, the same matrix would turn
// neither to the light.
TEST_F(RasteriserTest, AnImmediateNormalMatrixTakesTheTurnOfItsMatrix) {
    GXSetZMode(false, GX_ALWAYS, false);
    std::vector<std::uint8_t> lights(64, 0);
    LightFromTheViewer(lights);

    // +x turns to +z and +z to -x; the translation column would spoil any row read out of step.
    const float turn[3][4] = {{0, 0, -1, 9}, {0, 1, 0, 9}, {1, 0, 0, 9}};
    GXLoadNrmMtxImm(turn, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    ListWriter list;
    for (const auto& [x, normal] :
         {std::pair{4.0f, std::array<int, 3>{64, 0, 0}}, std::pair{34.0f, std::array<int, 3>{0, 0, 64}}}) {
        list.U8(GX_TRIANGLESTRIP);
        list.U16(4);
        const float corners[4][2] = {{x, 4}, {x + 16, 4}, {x, 20}, {x + 16, 20}};
        for (const auto& c : corners) {
            list.F32(c[0]), list.F32(c[1]), list.F32(-0.5f);
            for (const int n : normal) {
                list.U8(static_cast<std::uint8_t>(n));
            }
        }
    }
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    GXCallDisplayList(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()));

    const GXRasteriser& r = Draw();
    EXPECT_EQ(r.FrameBuffer().At(10, 10), (GXRgba{132, 66, 33, 255}));  // turned to the light
    EXPECT_EQ(r.FrameBuffer().At(40, 10), (GXRgba{31, 16, 8, 255}));    // turned away: ambient alone
}

// A face reaching behind the eye keeps the part in front of the near plane, as a floor under a low camera.
TEST_F(RasteriserTest, ATriangleCrossingTheNearPlaneIsCutThere) {
    const float n = 1.0f, f = 100.0f;
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(perspective, GX_PERSPECTIVE);
    const float identity[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    GXSetArray(GX_POS_MTX_ARRAY, identity, 32);
    GXLoadPosMtxIndx(0, 0);
    GXSetCurrentMtx(0);
    GXSetZMode(false, GX_ALWAYS, false);
    GXBegin(GX_TRIANGLES, 0, 3);
    for (const auto& v :
         {std::array{-5.0f, -1.0f, -5.0f}, std::array{5.0f, -1.0f, -5.0f}, std::array{0.0f, -1.0f, 5.0f}}) {
        GXPosition3f32(v[0], v[1], v[2]);
        GXColor4u8(30, 200, 60, 255);
    }
    GXEnd();
    const GXRasteriser& r = Draw();
    EXPECT_EQ(r.TrianglesDrawn(), 2u);                                  // the part in front, as two
    EXPECT_EQ(r.FrameBuffer().At(32, 32), (GXRgba{30, 200, 60, 255}));  // (0, -1, -3) on the floor
    EXPECT_EQ(r.FrameBuffer().At(32, 4), (GXRgba{0, 0, 0, 0}));         // above the horizon
}

// A ground seen from just above it, from an eye with its near plane close, through one quad reaching behind
// the eye: its corners cut at the near plane land tens of millions of pixels off the picture. Striped along x,
// each pixel shows the stripe the ground holds under its centre, found by casting the pixel's ray onto it.
TEST_F(RasteriserTest, AGroundSeenAtAGrazingAngleKeepsItsTextureInPlace) {
    constexpr std::uint32_t kW = 320, kH = 224;
    const float n = 0.001f, f = 1000.0f, sy = 1.43f, height = 0.5f, scale = 0.25f;
    const float perspective[4][4] = {
        {1, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(perspective, GX_PERSPECTIVE);
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    // Two texels, red and green, repeated: a stripe every two units of x.
    const std::vector<std::uint8_t> texels = TileRgba8({{200, 0, 0, 255}, {0, 200, 0, 255}}, 2, 1);
    GXTexObj texture;
    GXInitTexObj(&texture, texels.data(), 2, 1, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, false);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(0, GX_REPLACE);
    GXSetZMode(false, GX_ALWAYS, false);
    GXBegin(GX_QUADS, 0, 4);
    for (const auto& [x, z] : {std::pair{-400.0f, 50.0f}, std::pair{400.0f, 50.0f}, std::pair{400.0f, -800.0f},
                               std::pair{-400.0f, -800.0f}}) {
        GXPosition3f32(x, -height, z);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(x * scale, z * scale);
    }
    GXEnd();
    GXRasteriser wide(kW, kH);
    ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, wide));
    // Where the ground lies under a point of the picture, in stripes (whole numbers at the stripes' edges).
    const auto stripe = [&](double px, double py) {
        const double nx = 2.0 * px / kW - 1.0, ny = 1.0 - 2.0 * py / kH;
        const double distance = -height * sy / ny;
        return 2.0 * nx * distance * scale;
    };
    std::uint32_t checked = 0, wrong = 0;
    for (std::uint32_t y = kH / 2 + 8; y < kH; ++y) {  // from some 9 units in front of the eye to the picture's foot
        for (std::uint32_t x = 0; x < kW; ++x) {
            const double left = std::floor(stripe(x, y + 0.5)), right = std::floor(stripe(x + 1.0, y + 0.5));
            if (left != right || std::floor(stripe(x + 0.5, y)) != std::floor(stripe(x + 0.5, y + 1.0))) {
                continue;  // a stripe's edge passes through the pixel
            }
            const bool red = std::fmod(left, 2.0) == 0.0;  // an even stripe, texel 0
            ++checked;
            wrong += (wide.FrameBuffer().At(x, y).r == 200) != red ? 1 : 0;
        }
    }
    EXPECT_GT(checked, kW * (kH / 2 - 8) / 2);
    EXPECT_EQ(wrong, 0u) << "of " << checked;
}

// A ground of many quads from behind the eye to far ahead, drawn adding one grey each: every pixel below the
// horizon is drawn exactly once, where the quads' shared edges are cut at the near plane as well as on the
// picture, so no sliver between neighbours shows the background or is drawn twice.
TEST_F(RasteriserTest, AGroundOfQuadsCutAtTheNearPlaneLeavesNoGapsNorOverlaps) {
    const float n = 0.01f, f = 1000.0f;
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(perspective, GX_PERSPECTIVE);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 0);
    GXSetZMode(false, GX_ALWAYS, false);
    constexpr int kColumns = 9, kRows = 12;
    const auto corner = [](int i, int j) {  // uneven steps, so the corners are not round numbers
        return std::array{-60.0f + 120.0f * i / kColumns + 0.37f * (j % 3), -0.5f, 3.3f - 0.61f * j * j};
    };
    GXBegin(GX_TRIANGLES, 0, kColumns * kRows * 6);
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            for (const auto& [ci, cj] :
                 {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}}) {
                const auto p = corner(ci, cj);
                GXPosition3f32(p[0], p[1], p[2]);
                GXColor4u8(40, 40, 40, 40);
            }
        }
    }
    GXEnd();
    const GXPicture& picture = Draw().FrameBuffer();
    std::uint32_t wrong = 0;
    for (std::uint32_t y = kHeight / 2 + 4; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            if (picture.At(x, y).r != 40 && wrong++ < 4) {
                ADD_FAILURE() << x << "," << y << " " << int{picture.At(x, y).r};
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// A box round the eye, its faces crossing the eye plane and cut at the near plane, in front of a far wall.
// From inside every face turns its back to the eye: culling back faces leaves the wall whole, culling front
// faces or none leaves the box over all of it, with no sliver of one through the other. The eye stands at
// the origin and far from it, where the faces' corners are large numbers in the vertices' own space.
TEST_F(RasteriserTest, ABoxRoundTheEyeShowsWholeOrNotAtAll) {
    constexpr std::uint32_t kW = 160, kH = 112;
    const float n = 0.1f, f = 1000.0f, sy = 1.43f;
    const float perspective[4][4] = {
        {1, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    const GXRgba wall{20, 40, 200, 255}, box{200, 30, 30, 255};
    struct Case {
        std::array<float, 3> eye;
        GXCullMode cull;
        GXRgba seen;
    };
    for (const Case& c : {Case{{0, 0, 0}, GX_CULL_BACK, wall}, Case{{0, 0, 0}, GX_CULL_FRONT, box},
                          Case{{0, 0, 0}, GX_CULL_NONE, box}, Case{{700, 30, -900}, GX_CULL_BACK, wall},
                          Case{{700, 30, -900}, GX_CULL_FRONT, box}, Case{{700, 30, -900}, GX_CULL_NONE, box}}) {
        SCOPED_TRACE(testing::Message() << "eye at " << c.eye[0] << " cull " << c.cull);
        Host::ResetGX();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        GXSetProjection(perspective, GX_PERSPECTIVE);
        GXSetViewport(0, 0, kW, kH, 0, 1);
        GXSetScissor(0, 0, kW, kH);
        const float view[3][4] = {{1, 0, 0, -c.eye[0]}, {0, 1, 0, -c.eye[1]}, {0, 0, 1, -c.eye[2]}};
        GXLoadPosMtxImm(view, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXSetZMode(true, GX_LEQUAL, true);
        const auto quad = [](const std::array<std::array<float, 3>, 4>& corners, GXRgba colour) {
            GXBegin(GX_QUADS, 0, 4);
            for (const auto& v : corners) {
                GXPosition3f32(v[0], v[1], v[2]);
                GXColor4u8(colour.r, colour.g, colour.b, colour.a);
            }
            GXEnd();
        };
        const auto at = [&c](float x, float y, float z) {
            return std::array<float, 3>{c.eye[0] + x, c.eye[1] + y, c.eye[2] + z};
        };
        GXSetCullMode(GX_CULL_NONE);
        quad({at(-100, -100, -40), at(100, -100, -40), at(100, 100, -40), at(-100, 100, -40)}, wall);
        GXSetCullMode(c.cull);
        // Each face from outside: the corners turn clockwise on the picture, the front's turn.
        const float cx = 0.3f, cy = -0.2f, cz = 0.4f, h = 1.5f;
        for (int axis = 0; axis < 3; ++axis) {
            for (const float side : {-1.0f, 1.0f}) {
                // u x v points into the box.
                const int u = side > 0 ? (axis + 2) % 3 : (axis + 1) % 3,
                          v = side > 0 ? (axis + 1) % 3 : (axis + 2) % 3;
                std::array<std::array<float, 3>, 4> corners{};
                const float steps[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (int k = 0; k < 4; ++k) {
                    std::array<float, 3> p{cx, cy, cz};
                    p[axis] += side * h;
                    p[u] += steps[k][0] * h;
                    p[v] += steps[k][1] * h;
                    corners[k] = at(p[0], p[1], p[2]);
                }
                quad(corners, box);
            }
        }
        GXRasteriser eye(kW, kH);
        ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, eye));
        std::uint32_t other = 0;
        for (std::uint32_t y = 0; y < kH; ++y) {
            for (std::uint32_t x = 0; x < kW; ++x) {
                other += eye.FrameBuffer().At(x, y) != c.seen ? 1 : 0;
            }
        }
        EXPECT_EQ(other, 0u) << "pixels of " << kW * kH;
    }
}

TEST_F(RasteriserTest, StagesReadTheirOwnCoordinatesSignedRegistersAndARepeatedCoordinate) {
    // Texel 0 red, texel 1 green; set 0 points at texel 0, set 1 at texel 1.
    const std::vector<std::uint8_t> texels = TileRgba8({{200, 0, 0, 255}, {0, 100, 0, 255}}, 2, 1);
    GXTexObj texture;
    GXInitTexObj(&texture, texels.data(), 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetZMode(false, GX_ALWAYS, false);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    for (std::uint32_t set = 0; set < 2; ++set) {
        const auto attr = static_cast<GXAttr>(GX_VA_TEX0 + set);
        GXSetVtxDesc(attr, GX_DIRECT);
        GXSetVtxAttrFmt(0, attr, GX_TEX_ST, GX_F32, 0);
        GXSetTexCoordGen(set, GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + set), GX_IDENTITY);
    }
    GXSetTevColorS10(GX_TEVREG1, GXColorS10{-100, 50, 20, 0});
    GXSetNumTevStages(3);
    const std::uint32_t coords[3] = {0, 1, 0};
    for (std::uint32_t s = 0; s < 3; ++s) {
        GXSetTevOrder(s, coords[s], GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevColorIn(s, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, s == 0 ? GX_CC_C1 : GX_CC_CPREV);
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    }
    GXSetTevIndRepeat(2);  // samples at stage 1's coordinate, whatever its own says
    GXSetDstAlpha(true, 77);
    ListWriter list;
    list.U8(GX_QUADS);
    list.U16(4);
    const float corners[4][2] = {{4, 4}, {20, 4}, {20, 20}, {4, 20}};
    for (const auto& c : corners) {
        list.F32(c[0]), list.F32(c[1]), list.F32(-0.5f);
        list.F32(0.25f), list.F32(0.5f);
        list.F32(0.75f), list.F32(0.5f);
    }
    GXCallDisplayList(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()));
    // Register 1 plus red (clamped to 100), plus green twice: the third stage read texel 1 again.
    EXPECT_EQ(Draw().FrameBuffer().At(12, 12), (GXRgba{100, 250, 20, 77}));
}

// A texture of one colour reads as that colour wherever it is sampled; the coordinate set its stage names is
// still there for a later stage that repeats it.
TEST_F(RasteriserTest, ATextureOfOneColourLeavesTheCoordinatesOfOtherStagesAlone) {
    const std::vector<std::uint8_t> pair = TileRgba8({{200, 0, 0, 255}, {0, 100, 0, 255}}, 2, 1);
    const std::vector<std::uint8_t> blue = TileRgba8(std::vector<GXRgba>(16, GXRgba{0, 0, 50, 255}), 4, 4);
    GXTexObj textures[2];
    GXInitTexObj(&textures[0], pair.data(), 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObj(&textures[1], blue.data(), 4, 4, GX_TF_RGBA8, GX_REPEAT, GX_MIRROR, false);
    GXInitTexObjLOD(&textures[1], GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&textures[0], GX_TEXMAP0);
    GXLoadTexObj(&textures[1], static_cast<GXTexMapID>(GX_TEXMAP0 + 1));
    GXSetZMode(false, GX_ALWAYS, false);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    for (std::uint32_t set = 0; set < 2; ++set) {
        const auto attr = static_cast<GXAttr>(GX_VA_TEX0 + set);
        GXSetVtxDesc(attr, GX_DIRECT);
        GXSetVtxAttrFmt(0, attr, GX_TEX_ST, GX_F32, 0);
        GXSetTexCoordGen(set, GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + set), GX_IDENTITY);
    }
    // Stage 0 reads the blue texture with set 0; stage 1 repeats set 0 on the pair (green); stage 2 reads
    // the pair with set 1 (red). Set 0 left uninterpolated would read red twice.
    GXSetNumTevStages(3);
    const std::uint32_t coords[3] = {0, 1, 1};
    const std::uint32_t maps[3] = {1, 0, 0};  // map 1 the blue texture
    for (std::uint32_t s = 0; s < 3; ++s) {
        GXSetTevOrder(s, coords[s], maps[s], GX_COLOR_NULL);
        GXSetTevColorIn(s, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, s == 0 ? GX_CC_ZERO : GX_CC_CPREV);
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    }
    GXSetTevIndRepeat(1);
    ListWriter list;
    list.U8(GX_QUADS);
    list.U16(4);
    const float corners[4][4] = {{4, 4, 0, 0}, {20, 4, 7, 0}, {20, 20, 7, 9}, {4, 20, 0, 9}};
    for (const auto& c : corners) {
        list.F32(c[0]), list.F32(c[1]), list.F32(-0.5f);
        list.F32(0.75f + c[2]), list.F32(0.5f + c[3]);  // set 0 moves across the blue texture's repeats
        list.F32(0.25f), list.F32(0.5f);
    }
    GXCallDisplayList(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()));
    const GXPicture& frame = Draw().FrameBuffer();
    for (const auto& [x, y] : {std::pair{5u, 5u}, std::pair{12u, 12u}, std::pair{19u, 18u}}) {
        const GXRgba got = frame.At(x, y);
        EXPECT_EQ((std::array<int, 3>{got.r, got.g, got.b}), (std::array<int, 3>{200, 100, 50})) << x << "," << y;
    }
}

// A stage's inputs a, b and c are clamped to 0 to 255 before they mix (d is not): registers set outside
// that range, and a register an earlier stage left unclamped.
TEST_F(RasteriserTest, RegistersOutsideTheByteRangeAreClampedWhereAStageMixesByThem) {
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetTevColorS10(GX_TEVREG1, GXColorS10{-100, 300, 0, 400});
    GXSetTevColorS10(GX_TEVREG2, GXColorS10{200, -100, 0, -100});
    // One stage: colour d + (c clamped) over ones, alpha d + (b clamped) at full constant alpha.
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_ONE, GX_CC_C1, GX_CC_C2);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevKAlphaSel(0, GX_TEV_KASEL_1);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_A1, GX_CA_KONST, GX_CA_A2);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    Quad(0, 0, 16, 16, -0.5f, GXRgba{9, 9, 9, 9});
    EXPECT_EQ(Draw().FrameBuffer().At(8, 8), (GXRgba{200, 155, 0, 155}));

    // Two stages: the first leaves register 0 at four times one, unclamped; the second mixes by it.
    GXSetNumTevStages(2);
    GXSetTevOrder(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ONE);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, false, GX_TEVREG0);
    GXSetTevColorIn(1, GX_CC_ZERO, GX_CC_ONE, GX_CC_C0, GX_CC_C2);
    GXSetTevColorOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevAlphaIn(1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    GXSetTevAlphaOp(1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    Quad(16, 0, 32, 16, -0.5f, GXRgba{9, 9, 9, 9});
    EXPECT_EQ(Draw().FrameBuffer().At(24, 8), (GXRgba{255, 155, 255, 255}));
}

// Each cull mode in a row of its own: a triangle turning clockwise on the picture (a front face), one
// turning anticlockwise, and a strip of two front faces, whose second triangle's corners run the other way.
TEST_F(RasteriserTest, FacesAreCulledAsTheCullModeAsks) {
    struct Case {
        GXCullMode mode;
        bool front, back, strip;
    };
    const Case cases[] = {{GX_CULL_NONE, true, true, true},
                          {GX_CULL_FRONT, false, true, false},
                          {GX_CULL_BACK, true, false, true},
                          {GX_CULL_ALL, false, false, false}};
    GXSetZMode(false, GX_ALWAYS, false);
    const auto shape = [](std::uint8_t primitive, std::initializer_list<std::pair<float, float>> corners) {
        GXBegin(static_cast<GXPrimitive>(primitive), 0, static_cast<std::uint16_t>(corners.size()));
        for (const auto& [x, y] : corners) {
            GXPosition3f32(x, y, -0.5f);
            GXColor4u8(200, 100, 50, 255);
        }
        GXEnd();
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const float y = 12.0f * static_cast<float>(row);
        GXSetCullMode(cases[row].mode);
        shape(GX_TRIANGLES, {{2, y + 1}, {12, y + 1}, {2, y + 11}});
        shape(GX_TRIANGLES, {{18, y + 1}, {18, y + 11}, {28, y + 1}});
        shape(GX_TRIANGLESTRIP, {{34, y + 1}, {46, y + 1}, {34, y + 11}, {46, y + 11}});
    }
    const GXPicture& picture = Draw().FrameBuffer();
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.mode);
        const auto drawn = [&picture, row](std::uint32_t x, std::uint32_t y) {
            return picture.At(x, static_cast<std::uint32_t>(12 * row) + y).r == 200;
        };
        EXPECT_EQ(drawn(4, 3), c.front);
        EXPECT_EQ(drawn(20, 3), c.back);
        EXPECT_EQ(drawn(36, 3), c.strip);
        EXPECT_EQ(drawn(44, 9), c.strip);
    }
}

// A quad the cull mode drops writes nothing, so it cannot stand for the frame's first overwrite.
TEST_F(RasteriserTest, AQuadTheCullModeDropsOverwritesNothing) {
    GXSetZMode(true, GX_ALWAYS, true);
    GXSetCullMode(GX_CULL_BACK);
    const GXRasteriser& drawn = Draw();
    const std::vector<std::array<float, 3>> clockwise = {{4, 4, 0}, {20, 4, 0}, {20, 20, 0}, {4, 20, 0}};
    const std::vector<std::array<float, 3>> anticlockwise = {{4, 4, 0}, {4, 20, 0}, {20, 20, 0}, {20, 4, 0}};
    EXPECT_FALSE(drawn.OverwrittenBy(GX_QUADS, clockwise).Empty());
    EXPECT_TRUE(drawn.OverwrittenBy(GX_QUADS, anticlockwise).Empty());
}

TEST_F(RasteriserTest, SharedEdgesAreDrawnOnce) {
    // Added twice, a pixel would show 2 x 100.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 0);
    GXSetZMode(false, GX_ALWAYS, false);
    Quad(3, 5, 37, 29, -0.5f, {100, 100, 100, 100});
    GXBegin(GX_TRIANGLEFAN, 0, 5);
    for (const auto& [x, y] :
         {std::pair{50.0f, 24.0f}, {60.0f, 24.0f}, {50.0f, 40.0f}, {40.0f, 24.0f}, {50.0f, 8.0f}}) {
        GXPosition3f32(x, y, -0.5f);
        GXColor4u8(100, 100, 100, 100);
    }
    GXEnd();
    const GXPicture& picture = Draw().FrameBuffer();
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const GXRgba c = picture.At(x, y);
            ASSERT_TRUE(c.r == 0 || c.r == 100) << x << "," << y << " " << int{c.r};
        }
    }
    EXPECT_EQ(picture.At(3, 5).r, 100);
    EXPECT_EQ(picture.At(36, 28).r, 100);
    EXPECT_EQ(picture.At(37, 28).r, 0);
    EXPECT_EQ(picture.At(50, 24).r, 100);  // the fan's centre
}

TEST_F(RasteriserTest, ATiledTextureWithAlphaTestAndBlending) {
    std::vector<GXRgba> pixels;
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const bool check = (x / 2 + y / 2) % 2 == 0;
            pixels.push_back(check
                                 ? GXRgba{static_cast<std::uint8_t>(x * 32), 64, static_cast<std::uint8_t>(y * 32), 255}
                                 : GXRgba{255, 255, 255, static_cast<std::uint8_t>(y < 4 ? 40 : 160)});
        }
    }
    const std::vector<std::uint8_t> texels = TileRgba8(pixels, 8, 8);
    GXTexObj texture;
    GXInitTexObj(&texture, texels.data(), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_CLAMP, false);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&texture, GX_TEXMAP0);

    Bars();
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(0, GX_MODULATE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0);
    GXSetAlphaCompare(GX_GREATER, 64, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(false, GX_ALWAYS, false);
    // Two repeats across, clamped downwards: texel t runs 0 to 1.5.
    GXBegin(GX_QUADS, 0, 4);
    const float corners[4][4] = {{4, 4, 0, 0}, {60, 4, 2, 0}, {60, 44, 2, 1.5f}, {4, 44, 0, 1.5f}};
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], -0.5f);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();
    const GXPicture& picture = Draw().FrameBuffer();
    EXPECT_EQ(picture.At(5, 5), (GXRgba{0, 64, 0, 255}));      // texel (0, 0) over the first bar
    EXPECT_EQ(picture.At(12, 5), (GXRgba{240, 30, 30, 255}));  // texel (2, 0) has alpha 40: the bar shows
    EXPECT_EQ(picture.At(18, 5), (GXRgba{128, 64, 0, 255}));
    EXPECT_TRUE(MatchesGolden("tiled_texture", picture));
}

TEST_F(RasteriserTest, APaletteTexture) {
    std::vector<std::uint8_t> indices(16 * 16);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            indices[y * 16 + x] = static_cast<std::uint8_t>((x / 4 + (y / 4) * 4) % 16);
        }
    }
    const std::vector<std::uint8_t> texels = TileC4(indices, 16, 16);
    std::vector<std::uint8_t> palette;
    for (std::uint32_t i = 0; i < 16; ++i) {
        // RGB5A3: opaque entries with bit 15, and two translucent ones.
        const std::uint16_t e =
            i < 14 ? static_cast<std::uint16_t>(0x8000 | (i * 2) << 10 | (31 - i * 2) << 5 | (i % 3) * 15)
                   : static_cast<std::uint16_t>((i == 14 ? 3 : 6) << 12 | 0x0F0);
        palette.push_back(static_cast<std::uint8_t>(e >> 8));
        palette.push_back(static_cast<std::uint8_t>(e));
    }
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, palette.data(), GX_TL_RGB5A3, 16);
    GXLoadTlut(&tlut, 2);
    GXTexObj texture;
    GXInitTexObjCI(&texture, texels.data(), 16, 16, GX_TF_C4, GX_CLAMP, GX_CLAMP, false, 2);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    Bars();
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(0, GX_REPLACE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0);
    Quad(8, 0, 56, 48, -0.5f, {255, 255, 255, 255});
    const GXPicture& picture = Draw().FrameBuffer();
    EXPECT_EQ(picture.At(9, 1), (GXRgba{0, 255, 0, 255}));  // entry 0: no red, full green
    EXPECT_TRUE(MatchesGolden("palette_texture", picture));
}

TEST_F(RasteriserTest, GreyscaleAndTintCopies) {
    Bars();
    std::vector<std::uint8_t> copy(kWidth * kHeight * 4, 0);
    // Greyscale: the picture copied to a texture, then drawn back through three stages that spread red,
    // green and blue in turn, each by a third.
    GXSetTexCopySrc(0, 0, kWidth, kHeight);
    GXSetTexCopyDst(kWidth, kHeight, GX_TF_RGBA8, false);
    GXCopyTex(copy.data(), false);
    GXTexObj texture;
    GXInitTexObj(&texture, copy.data(), kWidth, kHeight, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
    GXSetTevSwapModeTable(2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA);
    GXSetTevSwapModeTable(3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
    GXSetNumChans(0);
    GXSetNumTevStages(3);
    GXSetTevKColor(0, GXColor{85, 85, 85, 85});
    for (std::uint32_t s = 0; s < 3; ++s) {
        GXSetTevOrder(s, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevSwapMode(s, 0, s + 1);
        GXSetTevKColorSel(s, GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(s, GX_TEV_KASEL_K0_A);
        GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, s == 0 ? GX_CC_ZERO : GX_CC_CPREV);
        GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, s == 2, GX_TEVPREV);
        GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    }
    GXSetZMode(false, GX_ALWAYS, false);
    Quad(0, 0, kWidth, kHeight, -0.5f, {255, 255, 255, 255});
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXCopyDisp(nullptr, false);
    const GXPicture grey = Draw().Display();
    const GXRgba first = grey.At(2, 2);
    EXPECT_EQ(first.r, first.g);
    EXPECT_EQ(first.g, first.b);
    EXPECT_NEAR(first.r, (240 + 30 + 30) / 3, 2);
    EXPECT_TRUE(MatchesGolden("greyscale_copy", grey));

    // Tint: twice texture x vertex colour over the grey picture, the vertex colour a warm 0x80-based tint.
    fifo.write = fifo.flushed = 0;
    GXSetTexCopySrc(0, 0, kWidth, kHeight);
    GXSetTexCopyDst(kWidth, kHeight, GX_TF_RGBA8, false);
    GXCopyTex(copy.data(), false);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetNumChans(1);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevSwapMode(0, 0, 0);
    GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, true, GX_TEVPREV);
    GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    Quad(0, 0, kWidth, kHeight, -0.5f, {160, 128, 96, 255});
    GXCopyDisp(nullptr, true);
    const GXRasteriser& r = Draw();
    const GXRgba tinted = r.Display().At(2, 2);
    EXPECT_NEAR(tinted.r, std::min(255, first.r * 160 * 2 / 255), 2);
    EXPECT_NEAR(tinted.g, first.g * 128 * 2 / 255, 2);
    EXPECT_EQ(r.FrameBuffer().At(2, 2), (GXRgba{0, 0, 0, 0}));  // the display copy cleared the frame buffer
    EXPECT_TRUE(MatchesGolden("tinted_copy", r.Display()));
}

TEST_F(RasteriserTest, FarAndNonFiniteValuesStayInside) {
    std::vector<std::uint8_t> texels(64, 0xFF);  // one 4 x 4 RGBA8 tile
    GXTexObj texture;
    GXInitTexObj(&texture, texels.data(), 4, 4, GX_TF_RGBA8, GX_REPEAT, GX_MIRROR, false);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(0, GX_MODULATE);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A triangle far larger than the frame with coordinates that overflow or lose all precision, then one
    // with a corner that is not a number.
    const float corners[][4] = {{-1e6f, -1e6f, 1e30f, -3e9f},
                                {1e6f, 0, inf, 1},
                                {0, 1e6f, 1e20f, -1e20f},
                                {nan, 5, 0, 0},
                                {5, 5, 0, 0},
                                {5, 9, 0, 0}};
    GXBegin(GX_TRIANGLES, 0, 6);
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], -0.5f);
        GXColor4u8(10, 20, 30, 255);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();
    const GXRasteriser& r = Draw();
    EXPECT_EQ(r.TrianglesDrawn(), 1u);  // the one with a NaN corner is dropped
    EXPECT_EQ(r.FrameBuffer().At(0, 0), (GXRgba{10, 20, 30, 255}));
}

TEST_F(RasteriserTest, MalformedCallsAreRefusedAndPassedOver) {
    Quad(0, 0, 8, 8, -0.5f, {9, 9, 9, 255});
    std::vector<Host::GXCall> calls;
    ASSERT_TRUE(Host::GXDecode(fifo.base, fifo.base + fifo.write, calls));
    calls.insert(calls.begin(), Host::GXCall{Host::GXOp::Projection, {1, 2, 3}});
    calls.insert(calls.begin(), Host::GXCall{Host::GXOp::LoadTexObj, {0}});
    EXPECT_FALSE(rasteriser.Run(calls));
    EXPECT_EQ(rasteriser.FrameBuffer().At(1, 1), (GXRgba{9, 9, 9, 255}));  // the rest was drawn
    // A truncated stream draws what it holds and reports the cut.
    GXRasteriser cut(kWidth, kHeight);
    EXPECT_FALSE(Host::GXRasterise(fifo.base, fifo.base + fifo.write - 2, cut));
}

// One texture quad over the whole picture, texture coordinates (0, 0) to (s, t), the texture's colour only.
void TexturedQuad(const GXTexObj& texture, float s, float t, float width = kWidth, float height = kHeight) {
    GXLoadTexObj(&texture, GX_TEXMAP0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(0, GX_REPLACE);
    GXSetZMode(false, GX_ALWAYS, false);
    GXBegin(GX_QUADS, 0, 4);
    const float corners[4][4] = {{0, 0, 0, 0}, {width, 0, s, 0}, {width, height, s, t}, {0, height, 0, t}};
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], -0.5f);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();
}

TEST_F(RasteriserTest, TexturesAreFilteredAndWrappedAsTheirObjectsAsk) {
    // Two texels, black then white, stretched over the width: nearest keeps the edge, bilinear ramps it.
    const std::vector<std::uint8_t> texels = TileRgba8({{0, 0, 0, 255}, {255, 255, 255, 255}}, 2, 1);
    struct Case {
        GXTexFilter filter;
        GXTexWrapMode wrap;
        float s;                 // coordinate at the right edge
        std::uint32_t x;         // pixel looked at
        std::uint8_t low, high;  // its red lies in [low, high]
    };
    const Case cases[] = {
        {GX_NEAR, GX_CLAMP, 1.0f, 31, 0, 0},       {GX_NEAR, GX_CLAMP, 1.0f, 32, 255, 255},
        {GX_LINEAR, GX_CLAMP, 1.0f, 31, 120, 135}, {GX_LINEAR, GX_CLAMP, 1.0f, 8, 0, 0},     // clamped edge
        {GX_LINEAR, GX_CLAMP, 1.0f, 24, 60, 70},   {GX_NEAR, GX_REPEAT, 2.0f, 40, 0, 0},     // second repeat
        {GX_NEAR, GX_MIRROR, 2.0f, 40, 255, 255},  {GX_NEAR, GX_CLAMP, 2.0f, 60, 255, 255},  // mirrored, clamped
        {GX_LINEAR, GX_REPEAT, 1.0f, 0, 120, 135},  // the left edge mixes in the last texel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " wrap " << c.wrap << " x " << c.x);
        Host::ResetGX();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        SetUp();
        GXTexObj texture;
        GXInitTexObj(&texture, texels.data(), 2, 1, GX_TF_RGBA8, c.wrap, GX_CLAMP, false);
        GXInitTexObjLOD(&texture, c.filter, c.filter, 0, 0, 0, false, false, GX_ANISO_1);
        TexturedQuad(texture, c.s, 1.0f);
        GXRasteriser r(kWidth, kHeight);
        ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
        const std::uint8_t red = r.FrameBuffer().At(c.x, 10).r;
        EXPECT_GE(red, c.low);
        EXPECT_LE(red, c.high);
    }
}

TEST_F(RasteriserTest, MipMapLevelsFollowTheTexelToPixelRatioAndTheBias) {
    // An 8 x 8 image with its levels after it, each one flat colour: red, green, blue, white.
    const GXRgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<std::uint8_t> image;
    for (std::uint32_t level = 0, side = 8; level < 4; ++level, side /= 2) {
        const std::vector<std::uint8_t> l = TileRgba8(std::vector<GXRgba>(side * side, colours[level]), side, side);
        image.insert(image.end(), l.begin(), l.end());
    }
    struct Case {
        GXTexFilter min;
        float repeats;  // texels per pixel: 8 x repeats / 64
        float bias;
        GXRgba expected;
    };
    const Case cases[] = {
        {GX_NEAR_MIP_NEAR, 8.0f, 0.0f, colours[0]},   // one texel a pixel: the base
        {GX_NEAR_MIP_NEAR, 16.0f, 0.0f, colours[1]},  // two: level 1
        {GX_NEAR_MIP_NEAR, 32.0f, 0.0f, colours[2]},
        {GX_NEAR_MIP_NEAR, 16.0f, 1.0f, colours[2]},                            // the bias moves one level down
        {GX_NEAR, 32.0f, 0.0f, colours[0]},                                     // no mip-maps asked for
        {GX_LIN_MIP_LIN, 16.0f * 1.41421356f, 0.0f, GXRgba{0, 128, 127, 255}},  // half-way between 1 and 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.min << " repeats " << c.repeats << " bias " << c.bias);
        Host::ResetGX();
        SetUp();
        GXTexObj texture;
        GXInitTexObj(&texture, image.data(), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, true);
        GXInitTexObjLOD(&texture, c.min, GX_NEAR, 0, 3, c.bias, false, false, GX_ANISO_1);
        TexturedQuad(texture, c.repeats, c.repeats * kHeight / kWidth);
        GXRasteriser r(kWidth, kHeight);
        ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
        const GXRgba got = r.FrameBuffer().At(20, 20);
        EXPECT_NEAR(got.r, c.expected.r, 2);
        EXPECT_NEAR(got.g, c.expected.g, 2);
        EXPECT_NEAR(got.b, c.expected.b, 2);
    }
}

// A ground seen in steep perspective through one quad, its texture's levels each one flat colour. Each
// 2 x 2 group of pixels reads the level its own texel-to-pixel ratio asks (the coordinates' differences
// across the group, the larger of the two directions), with the bias and the clamps applied: the near
// rows read the base, the far rows coarser levels, never one level for the whole quad.
class QuadLevelTest : public RasteriserTest {
protected:
    static constexpr std::uint32_t kSide = 64, kLevels = 7;
    static constexpr float kEyeHeight = 0.5f, kScale = 0.125f;

    static GXRgba LevelColour(std::uint32_t level) {
        static constexpr GXRgba kColours[kLevels] = {{255, 0, 0, 255},    {0, 255, 0, 255},   {0, 0, 255, 255},
                                                     {255, 255, 0, 255},  {0, 255, 255, 255}, {255, 0, 255, 255},
                                                     {128, 128, 128, 255}};
        return kColours[level];
    }

    static std::vector<std::uint8_t> Image() {
        std::vector<std::uint8_t> image;
        for (std::uint32_t level = 0, side = kSide; level < kLevels; ++level, side /= 2) {
            const auto l = TileRgba8(std::vector<GXRgba>(side * side, LevelColour(level)), side, side);
            image.insert(image.end(), l.begin(), l.end());
        }
        return image;
    }

    // The ground from just above it, reaching from below the picture's foot to near the horizon.
    static void DrawGround(const GXTexObj& texture) {
        const float n = 0.1f, f = 1000.0f;
        const float perspective[4][4] = {
            {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
        GXSetProjection(perspective, GX_PERSPECTIVE);
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXLoadTexObj(&texture, GX_TEXMAP0);
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(0, GX_REPLACE);
        GXSetZMode(false, GX_ALWAYS, false);
        GXBegin(GX_QUADS, 0, 4);
        for (const auto& [x, z] : {std::pair{-100.0f, -0.2f}, std::pair{100.0f, -0.2f}, std::pair{100.0f, -200.0f},
                                   std::pair{-100.0f, -200.0f}}) {
            GXPosition3f32(x, -kEyeHeight, z);
            GXColor4u8(255, 255, 255, 255);
            GXTexCoord2f32(x * kScale, z * kScale);
        }
        GXEnd();
    }

    [[nodiscard]] GXRasteriser Rasterise(std::uint32_t threads) {
        GXRasteriser r(kWidth, kHeight);
        r.SetThreads(threads);
        EXPECT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
        return r;
    }

    // The level of detail of the group of pixels whose top left is (x, y): log 2 of the texels a pixel
    // steps over, to the right or down, whichever is more, from the ground under the pixels' centres.
    static double GroupLod(std::uint32_t x, std::uint32_t y) {
        const auto at = [](double px, double py) {
            const double nx = 2.0 * px / kWidth - 1.0, ny = 1.0 - 2.0 * py / kHeight;
            const double distance = -kEyeHeight / ny;
            return std::array{nx * distance * kScale * kSide, -distance * kScale * kSide};
        };
        const auto a = at(x + 0.5, y + 0.5), right = at(x + 1.5, y + 0.5), down = at(x + 0.5, y + 1.5);
        const double across = std::hypot(right[0] - a[0], right[1] - a[1]);
        const double along = std::hypot(down[0] - a[0], down[1] - a[1]);
        return std::log2(std::max(across, along));
    }
};

TEST_F(QuadLevelTest, EachGroupOfFourPixelsReadsTheLevelOfItsOwnRatio) {
    const std::vector<std::uint8_t> image = Image();
    struct Case {
        GXTexFilter min;
        float bias, minLod, maxLod;
    };
    const Case cases[] = {
        {GX_NEAR_MIP_NEAR, 0.0f, 0.0f, 6.0f},  {GX_NEAR_MIP_NEAR, 1.0f, 0.0f, 6.0f},  // a level further down
        {GX_NEAR_MIP_NEAR, -1.5f, 0.0f, 6.0f}, {GX_NEAR_MIP_NEAR, 0.0f, 0.0f, 2.0f},  // the far rows held at 2
        {GX_NEAR_MIP_NEAR, 0.0f, 1.0f, 6.0f},  {GX_NEAR_MIP_NEAR, 0.5f, 2.0f, 3.0f},  // none finer than the least
        {GX_LIN_MIP_LIN, 0.0f, 0.0f, 6.0f},    {GX_LIN_MIP_LIN, -0.75f, 0.0f, 4.0f},  // blends of two levels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.min << " bias " << c.bias << " lod " << c.minLod << " to "
                                        << c.maxLod);
        Host::ResetGX();
        SetUp();
        GXTexObj texture;
        GXInitTexObj(&texture, image.data(), kSide, kSide, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, true);
        GXInitTexObjLOD(&texture, c.min, GX_NEAR, c.minLod, c.maxLod, c.bias, false, true, GX_ANISO_1);
        DrawGround(texture);
        const GXRasteriser r = Rasterise(1);
        const GXPicture& picture = r.FrameBuffer();
        std::uint32_t checked = 0, wrong = 0, finest = kLevels, coarsest = 0;
        for (std::uint32_t y = kHeight / 2 + 2; y < kHeight; y += 2) {  // below the horizon's row
            for (std::uint32_t x = 0; x < kWidth; x += 2) {
                const double lod = GroupLod(x, y) + c.bias;
                const double at = std::clamp(lod, static_cast<double>(c.minLod), static_cast<double>(c.maxLod));
                GXRgba expected;
                if (c.min == GX_NEAR_MIP_NEAR) {
                    if (std::fabs(lod) < 0.05 || std::fabs(at - std::floor(at) - 0.5) < 0.05) {
                        continue;  // by a rounding of the level or of the filter
                    }
                    const auto level = lod <= 0.0 ? 0u : static_cast<std::uint32_t>(std::lround(at));
                    finest = std::min(finest, level);
                    coarsest = std::max(coarsest, level);
                    expected = LevelColour(level);
                } else {
                    const auto lower = lod <= 0.0 ? 0u : static_cast<std::uint32_t>(std::floor(at));
                    const double w = lod <= 0.0 ? 0.0 : at - lower;
                    const GXRgba p = LevelColour(lower), q = LevelColour(std::min(lower + 1, kLevels - 1));
                    const auto mix = [w](std::uint8_t a, std::uint8_t b) {
                        return static_cast<std::uint8_t>(std::lround(a * (1.0 - w) + b * w));
                    };
                    expected = {mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), 255};
                    finest = std::min(finest, lower);
                    coarsest = std::max(coarsest, lower);
                }
                for (std::uint32_t k = 0; k < 4; ++k) {
                    const GXRgba got = picture.At(x + k % 2, y + k / 2);
                    ++checked;
                    const bool same = std::abs(got.r - expected.r) <= 3 && std::abs(got.g - expected.g) <= 3 &&
                                      std::abs(got.b - expected.b) <= 3;
                    if (!same && wrong++ < 4) {
                        ADD_FAILURE() << "pixel " << x + k % 2 << ", " << y + k / 2 << " lod " << lod << ": "
                                      << int{got.r} << " " << int{got.g} << " " << int{got.b} << ", expected "
                                      << int{expected.r} << " " << int{expected.g} << " " << int{expected.b};
                    }
                }
            }
        }
        EXPECT_GT(checked, kWidth * (kHeight / 2 - 2) / 2);
        EXPECT_EQ(wrong, 0u) << "of " << checked;
        // The near rows read the base, the far rows coarser levels.
        EXPECT_EQ(finest, 0u);
        EXPECT_GE(coarsest, 2u);
    }
}

// The levels are worked out from each group's own pixels, whichever drawing thread draws its rows.
TEST_F(QuadLevelTest, TheLevelsDoNotDependOnTheNumberOfDrawingThreads) {
    const std::vector<std::uint8_t> image = Image();
    GXTexObj texture;
    GXInitTexObj(&texture, image.data(), kSide, kSide, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, true);
    GXInitTexObjLOD(&texture, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, 6.0f, -0.3f, false, true, GX_ANISO_1);
    DrawGround(texture);
    const std::vector<std::uint8_t> one = Rasterise(1).FrameBuffer().rgba;
    for (const std::uint32_t threads : {2u, 4u}) {
        EXPECT_EQ(Rasterise(threads).FrameBuffer().rgba, one) << threads << " threads";
    }
}

// Four tiles each drawn over the whole frame buffer and halved into their quadrant of one surface, as the
// anti-aliased scene does; the surface then reads as the four pictures side by side, each box-filtered.
TEST_F(RasteriserTest, HalvedCopiesLandInTheirQuadrantsOfTheSurface) {
    const GXRgba tiles[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
    std::vector<std::uint8_t> surface(kWidth * kHeight * 4, 0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetZMode(false, GX_ALWAYS, false);
    for (std::uint32_t t = 0; t < 4; ++t) {
        Quad(0, 0, kWidth, kHeight, -0.5f, tiles[t]);
        Quad(0, 0, 1, 1, -0.5f, {0, 0, 0, 255});  // one dark pixel at each tile's corner
        GXSetTexCopySrc(0, 0, kWidth, kHeight);
        GXSetTexCopyDst(kWidth, kHeight, GX_TF_RGBA8, true);
        const std::uint32_t offset = (kWidth / 2) * (t & 1u) * 16 + (kHeight / 2) * (t >> 1) * kWidth * 4;
        GXCopyTex(surface.data() + offset, true);
    }
    GXRasteriser& r = Draw();
    EXPECT_EQ(r.Refused(), 0u);
    EXPECT_EQ(r.FrameBuffer().At(5, 5), (GXRgba{0, 0, 0, 0}));  // each copy cleared its source
    const Host::GXPaletteView none;
    for (std::uint32_t t = 0; t < 4; ++t) {
        const std::uint32_t x = (t & 1u) * kWidth / 2, y = (t >> 1) * kHeight / 2;
        EXPECT_EQ(Host::GXReadTexel(GX_TF_RGBA8, surface.data(), kWidth, x + 5, y + 5, none), tiles[t]) << t;
        const GXRgba corner = Host::GXReadTexel(GX_TF_RGBA8, surface.data(), kWidth, x, y, none);
        EXPECT_NEAR(corner.r, tiles[t].r * 3 / 4, 1) << t;  // the dark pixel is one of four averaged
        EXPECT_NEAR(corner.g, tiles[t].g * 3 / 4, 1) << t;
    }
}

// Rows of the four-byte formats are written and images and rows read four texels at a time: every byte and
// texel is the one the texel-by-texel calls give, over whole tiles, the partial tiles at a row's end and rows
// written short of the image's width.
TEST(TexelRowsTest, FourByteFormatsWriteAndReadWholeRowsAsTexelByTexel) {
    constexpr std::uint32_t kW = 10, kH = 6;  // two whole tiles and part of a third across, one and a half down
    std::vector<GXRgba> colours(kW * kH);
    for (std::uint32_t i = 0; i < kW * kH; ++i) {
        colours[i] = {static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(i * 13 + 2),
                      static_cast<std::uint8_t>(i * 29 + 3), static_cast<std::uint8_t>(i * 31 + 4)};
    }
    for (const std::uint32_t format : {GX_TF_RGBA8, GX_TF_Z24X8}) {
        SCOPED_TRACE(format);
        std::vector<std::uint8_t> byRow(Host::GXTiledSize(format, kW, kH), 0), byTexel(byRow.size(), 0);
        for (std::uint32_t y = 0; y < kH; ++y) {
            const std::uint32_t count = kW - y % 4;
            EXPECT_TRUE(Host::GXWriteRow(format, byRow.data(), kW, y, &colours[y * kW], count));
            for (std::uint32_t x = 0; x < count; ++x) {
                EXPECT_TRUE(Host::GXWriteTexel(format, byTexel.data(), kW, x, y, colours[y * kW + x]));
            }
        }
        EXPECT_EQ(byRow, byTexel);
        std::vector<GXRgba> image(kW * kH);
        Host::GXReadImage(format, byRow.data(), kW, kH, {}, image.data());
        for (std::uint32_t i = 0; i < kW * kH; ++i) {
            EXPECT_EQ(image[i], Host::GXReadTexel(format, byRow.data(), kW, i % kW, i / kW, {})) << i;
        }
        EXPECT_EQ(image[kW + 3], colours[kW + 3]);
        for (std::uint32_t y = 0; y < kH; ++y) {  // a row read alone, as the drawing threads decode them
            std::vector<GXRgba> row(kW);
            Host::GXReadImageRow(format, byRow.data(), kW, y, {}, row.data());
            EXPECT_TRUE(std::equal(row.begin(), row.end(), image.begin() + y * kW)) << y;
        }
    }
}

// A texture copy through the vertical filter reads only its own rectangle: its top and bottom lines count
// themselves for the lines beyond, even where the frame buffer holds white there. Rows 10 to 13 are copied,
// black but for white row 12, between white rows; taps 4 + 8, 12 + 16 + 12 and 8 + 4 in 64ths.
TEST_F(RasteriserTest, AFilteredTextureCopyClampsAtItsRectangle) {
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetZMode(false, GX_ALWAYS, false);
    Quad(0, 0, kWidth, kHeight, -0.5f, {255, 255, 255, 255});
    Quad(0, 10, kWidth, 12, -0.5f, {0, 0, 0, 200});
    Quad(0, 13, kWidth, 14, -0.5f, {0, 0, 0, 200});
    const std::uint8_t pattern[12][2] = {};
    const std::uint8_t taps[7] = {4, 8, 12, 16, 12, 8, 4};
    GXSetCopyFilter(false, pattern, true, taps);
    struct Case {
        bool halve;
        std::vector<GXRgba> column;  // the texels of column 1, top down
    };
    const Case cases[] = {
        {false, {{0, 0, 0, 200}, {48, 48, 48, 200}, {159, 159, 159, 255}, {48, 48, 48, 200}}},
        {true, {{24, 24, 24, 200}, {104, 104, 104, 228}}},  // two by two means of the filtered lines
    };
    std::vector<std::vector<std::uint8_t>> images;
    for (const Case& c : cases) {
        images.emplace_back(8 * 4 * 4, 0);
        GXSetTexCopySrc(0, 10, 8, 4);
        GXSetTexCopyDst(c.halve ? 4 : 8, c.halve ? 2 : 4, GX_TF_RGBA8, c.halve);
        GXCopyTex(images.back().data(), false);
    }
    EXPECT_EQ(Draw().Refused(), 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (std::uint32_t y = 0; y < c.column.size(); ++y) {
            EXPECT_EQ(Host::GXReadTexel(GX_TF_RGBA8, images[i].data(), c.halve ? 4 : 8, 1, y, {}), c.column[y])
                << c.halve << " " << y;
        }
    }
}

// A texture drawn, then copied into, then drawn again shows what its memory holds after the copy, whether the
// copy's texels are written into the texture already decoded (RGBA8 in whole tiles of its rows) or the texture
// is decoded again: a whole copy, a halved copy into a quadrant, copies of part of a tile, off the tiles, in
// rows of another width and in another format.
TEST_F(RasteriserTest, ATextureCopiedIntoShowsItsNewTexelsInItsNextDraw) {
    struct Case {
        std::uint32_t x, y, width, height;  // the source rectangle
        std::uint32_t rowTexels, format;    // the destination's rows and format
        bool halve;
        std::size_t offset;  // bytes into the texture
    };
    const Case cases[] = {
        {0, 0, kWidth, kHeight, kWidth, GX_TF_RGBA8, false, 0},
        {0, 0, kWidth, kHeight, kWidth, GX_TF_RGBA8, true, (kWidth / 2) * 16 + (kHeight / 2) * kWidth * 4},
        {8, 4, 30, 24, kWidth, GX_TF_RGBA8, false, 64},  // a column of tiles written in part
        {8, 4, 32, 22, kWidth, GX_TF_RGBA8, false, 64},  // a row of tiles written in part
        {0, 0, 32, 24, kWidth, GX_TF_RGBA8, false, 32},  // half a tile in
        {0, 0, 32, 24, 32, GX_TF_RGBA8, false, 0},       // rows narrower than the texture's
        {0, 0, 32, 24, kWidth, GX_TF_RGB565, false, 0},
    };
    std::vector<GXRgba> pattern(kWidth * kHeight);
    for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) {
        pattern[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), 7, 255};
    }
    std::vector<std::uint8_t> surface(kWidth * kHeight * 4);
    for (const Case& c : cases) {
        // The first draw of the texture drawn before the copy (a display copy between), or still waiting.
        for (const bool drawnBefore : {true, false}) {
            Host::ResetGX();
            SetUp();
            GXTexObj texture;
            GXInitTexObj(&texture, surface.data(), kWidth, kHeight, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
            GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
            TexturedQuad(texture, 1, 1);
            GXSetDispCopySrc(0, 0, kWidth, kHeight);
            if (drawnBefore) {
                GXCopyDisp(nullptr, false);
            }
            GXSetTevOp(0, GX_PASSCLR);
            Bars();
            GXSetTexCopySrc(c.x, c.y, c.width, c.height);
            GXSetTexCopyDst(c.rowTexels, c.height, c.format, c.halve);
            GXCopyTex(surface.data() + c.offset, false);
            TexturedQuad(texture, 1, 1);
            GXCopyDisp(nullptr, false);
            for (const std::uint32_t threads : {1u, 4u}) {
                SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " to " << c.offset
                                                << ", drawn before " << drawnBefore << ", " << threads << " threads");
                const std::vector<std::uint8_t> tiled = TileRgba8(pattern, kWidth, kHeight);
                std::copy(tiled.begin(), tiled.end(), surface.begin());
                GXRasteriser drawn(kWidth, kHeight);
                drawn.SetThreads(threads);
                ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, drawn));
                EXPECT_EQ(drawn.Refused(), 0u);
                std::uint32_t wrong = 0, copied = 0;
                for (std::uint32_t y = 0; y < kHeight; ++y) {
                    for (std::uint32_t x = 0; x < kWidth; ++x) {
                        const GXRgba texel = Host::GXReadTexel(GX_TF_RGBA8, surface.data(), kWidth, x, y, {});
                        wrong += drawn.Display().At(x, y) != GXRgba{texel.r, texel.g, texel.b, 255};
                        copied += texel != pattern[y * kWidth + x];
                    }
                }
                EXPECT_EQ(wrong, 0u);
                EXPECT_GT(copied, 100u) << "the copy changed the texture";
            }
        }
    }
}

TEST_F(RasteriserTest, CopiesWriteEachTextureFormatTheySupport) {
    Bars();
    struct Case {
        std::uint32_t format;
        GXRgba first;  // the first bar read back
    };
    const Case cases[] = {
        {GX_TF_RGBA8, {240, 30, 30, 255}},  {GX_TF_RGB565, {247, 28, 24, 255}},
        {GX_TF_RGB5A3, {247, 24, 24, 255}}, {GX_TF_I8, {93, 93, 93, 93}},  // luminance (77 r + 150 g + 29 b) / 256
        {GX_TF_IA8, {93, 93, 93, 255}},     {GX_TF_IA4, {85, 85, 85, 255}},
        {GX_TF_I4, {85, 85, 85, 85}},       {GX_TF_Z24X8, {0x80, 0, 0, 0xFF}},  // the bars' depth, 0.5
    };
    std::vector<std::vector<std::uint8_t>> images;
    for (const Case& c : cases) {
        images.emplace_back(kWidth * kHeight * 4, 0);
        GXSetTexCopySrc(0, 0, kWidth, kHeight);
        GXSetTexCopyDst(kWidth, kHeight, c.format, false);
        GXCopyTex(images.back().data(), false);
    }
    EXPECT_EQ(Draw().Refused(), 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Host::GXReadTexel(cases[i].format, images[i].data(), kWidth, 3, 3, {}), cases[i].first)
            << "format " << cases[i].format;
    }
}

// The display copy's vertical filter weighs the line above, the line and the line below by the taps the
// game sets (4 + 8, 12 + 16 + 12, 8 + 4 in 64ths); gamma 1.0 keeps the colours. A single white line between
// black ones comes out at 40/64 with 12/64 above and below; the filter clamps at the picture's edges.
TEST_F(RasteriserTest, TheDisplayCopyFiltersVerticallyScalesAndAppliesItsGamma) {
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetZMode(false, GX_ALWAYS, false);
    Quad(0, 0, kWidth, kHeight, -0.5f, {0, 0, 0, 255});
    Quad(0, 10, kWidth, 11, -0.5f, {255, 255, 255, 255});
    Quad(0, 0, kWidth, 1, -0.5f, {255, 255, 255, 255});
    const std::uint8_t pattern[12][2] = {};
    const std::uint8_t taps[7] = {4, 8, 12, 16, 12, 8, 4};
    GXSetCopyFilter(false, pattern, true, taps);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXCopyDisp(nullptr, false);
    const GXPicture filtered = Draw().Display();
    EXPECT_EQ(filtered.At(5, 10).r, 159);  // 255 x 40 / 64
    EXPECT_EQ(filtered.At(5, 9).r, 48);    // 255 x 12 / 64
    EXPECT_EQ(filtered.At(5, 11).r, 48);
    EXPECT_EQ(filtered.At(5, 20).r, 0);
    EXPECT_EQ(filtered.At(5, 0).r, 207);  // the top line counts itself for the line above: 52 / 64
    EXPECT_EQ(filtered.At(5, 10).a, 255);

    // Without the filter and at gamma 1.0 the copy is the frame buffer; gamma 2.2 lifts the mid-tones.
    fifo.write = fifo.flushed = 0;
    Quad(0, 20, kWidth, 21, -0.5f, {128, 128, 128, 255});
    GXSetCopyFilter(false, pattern, false, taps);
    GXCopyDisp(nullptr, false);
    GXSetDispCopyGamma(2);
    GXCopyDisp(nullptr, false);
    GXRasteriser plain(kWidth, kHeight);
    ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, plain));
    EXPECT_EQ(Draw().Display().At(5, 10).r, 255);
    EXPECT_EQ(rasteriser.Display().At(5, 20).r, 186);  // 255 x (128 / 255) ^ (1 / 2.2)

    // Taps that weigh nothing (a render mode never filled in) would blank the picture: the lines are kept.
    fifo.write = fifo.flushed = 0;
    const std::uint8_t none[7] = {};
    GXSetCopyFilter(false, pattern, true, none);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXCopyDisp(nullptr, false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Draw().Display().At(5, 10).r, 255);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GXSetCopyFilter vertical taps"), std::string::npos);

    // The scale stretches the copied lines to the display's (a 50 Hz screen's 528 from 456): twice the lines,
    // each shown twice; a scale that is not a number keeps the lines as they are.
    const struct {
        float scale;
        std::uint32_t height;
        std::uint32_t whiteFrom, whiteTo;  // the display lines the white line 10 becomes
    } scales[] = {{2.0f, kHeight * 2, 20, 21}, {std::numeric_limits<float>::quiet_NaN(), kHeight, 10, 10}};
    for (const auto& c : scales) {
        fifo.write = fifo.flushed = 0;
        GXSetCopyFilter(false, pattern, false, taps);
        static_cast<void>(GXSetDispCopyYScale(c.scale));
        GXCopyDisp(nullptr, false);
        const GXPicture scaled = Draw().Display();
        ASSERT_EQ(scaled.height, c.height) << c.scale;
        EXPECT_EQ(scaled.At(5, c.whiteFrom - 1).r, 0) << c.scale;
        EXPECT_EQ(scaled.At(5, c.whiteFrom).r, 255) << c.scale;
        EXPECT_EQ(scaled.At(5, c.whiteTo).r, 255) << c.scale;
        EXPECT_EQ(scaled.At(5, c.whiteTo + 1).r, 0) << c.scale;
    }
}

// Copies nobody reads (a frame left undrawn) write no pixels, yet clear the frame buffer as asked and refuse
// what they would refuse: the bars shown first stay the display, the texture keeps its bytes.
TEST_F(RasteriserTest, CopiesWithoutPixelsStillClearAndRefuse) {
    Bars();
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXCopyDisp(nullptr, false);
    const GXPicture bars = Draw().Display();
    ASSERT_EQ(bars.At(5, 5), (GXRgba{240, 30, 30, 255}));

    fifo.write = fifo.flushed = 0;
    rasteriser.SetCopyPixels(false);
    std::vector<std::uint8_t> image(kWidth * kHeight * 4, 7);
    GXSetCopyClear({0, 0, 255, 255}, 0xFFFFFF);
    GXSetTexCopySrc(0, 0, kWidth, kHeight / 2);
    GXSetTexCopyDst(kWidth, kHeight / 2, GX_TF_RGBA8, false);
    GXCopyTex(image.data(), true);  // clears the top half
    GXSetTexCopySrc(0, 0, 0, 0);
    GXCopyTex(image.data(), false);  // refused: nothing to copy
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXCopyDisp(nullptr, false);
    GXRasteriser& r = Draw();
    EXPECT_EQ(r.Refused(), 1u);
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 7; }));
    EXPECT_EQ(r.FrameBuffer().At(5, 5), (GXRgba{0, 0, 255, 255}));
    EXPECT_EQ(r.FrameBuffer().At(5, kHeight - 1), (GXRgba{240, 30, 30, 255}));
    EXPECT_EQ(r.DepthAt(5, 5), 0xFFFFFFu);
    EXPECT_EQ(r.Display().rgba, bars.rgba);

    // Written again, the display copy shows the cleared half.
    fifo.write = fifo.flushed = 0;
    rasteriser.SetCopyPixels(true);
    GXCopyDisp(nullptr, false);
    EXPECT_EQ(Draw().Display().At(5, 5), (GXRgba{0, 0, 255, 255}));
}

TEST_F(RasteriserTest, CopiesAndTexturesOutsideTheirMemoryAreRefusedWhole) {
    std::vector<std::uint8_t> inside(kWidth * kHeight * 4, 0x5A);
    std::vector<std::uint8_t> outside(64, 0x5A);
    rasteriser.LimitMemory({{inside.data(), inside.size()}});
    Bars();
    struct Copy {
        std::uint16_t x, y, w, h, dw, dh;
        std::uint32_t format;
        std::uint8_t* dest;
    };
    const Copy copies[] = {
        {0, 0, kWidth, kHeight + 1, kWidth, kHeight, GX_TF_RGBA8, inside.data()},   // taller than the frame
        {kWidth - 4, 0, 8, 8, 8, 8, GX_TF_RGBA8, inside.data()},                    // off its right edge
        {0, 0, 16, 16, 2000, 16, GX_TF_RGBA8, inside.data()},                       // destination too wide
        {0, 0, 16, 16, 16, 16, 0x3F, inside.data()},                                // an unknown format
        {0, 0, 16, 16, 16, 16, GX_TF_C8, inside.data()},                            // palette formats are read-only
        {0, 0, 16, 16, 16, 16, GX_TF_RGBA8, outside.data()},                        // not in the memory
        {0, 0, kWidth, kHeight, kWidth, kHeight, GX_TF_RGBA8, inside.data() + 64},  // runs past its end
    };
    for (const Copy& c : copies) {
        GXSetTexCopySrc(c.x, c.y, c.w, c.h);
        GXSetTexCopyDst(c.dw, c.dh, c.format, false);
        GXCopyTex(c.dest, false);
    }
    GXTexObj texture;
    GXInitTexObj(&texture, inside.data() + 64, kWidth, kHeight, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    TexturedQuad(texture, 1.0f, 1.0f, 8, 8);  // refused: the map reads transparent black
    testing::internal::CaptureStderr();
    GXRasteriser& r = Draw();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.Refused(), std::size(copies) + 1);
    EXPECT_EQ(r.FrameBuffer().At(2, 2), (GXRgba{0, 0, 0, 0}));
    EXPECT_EQ(inside, std::vector<std::uint8_t>(inside.size(), 0x5A));  // nothing written
    EXPECT_EQ(outside, std::vector<std::uint8_t>(64, 0x5A));
    // Each call is named once, and an unknown format once as a mode the host does not model.
    const auto count = [&said](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("GXCopyTex refused"), 1u);
    EXPECT_EQ(count("GXLoadTexObj refused"), 1u);
    EXPECT_EQ(count("GXCopyTex format mode 63 is not modelled"), 1u);
}

TEST_F(RasteriserTest, AModeTheHostDoesNotDrawIsNamedOnce) {
    GXSetBlendMode(static_cast<GXBlendMode>(7), GX_BL_ONE, GX_BL_ZERO, 3);
    Quad(0, 0, 8, 8, -0.5f, {9, 9, 9, 255});
    GXSetBlendMode(static_cast<GXBlendMode>(7), GX_BL_ONE, GX_BL_ZERO, 3);
    // A logic operation is drawn: XOR of the source and what is there.
    GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, 6);
    Quad(0, 0, 4, 4, -0.5f, {12, 12, 12, 255});
    testing::internal::CaptureStderr();
    const GXRasteriser& r = Draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gx: GXSetBlendMode mode 7 is not modelled by the host\n");
    EXPECT_EQ(r.FrameBuffer().At(1, 1).r, 9 ^ 12);
}

// Coordinates pass through the matrix their generation names: the half-black, half-white texture shows
// which texel a pixel's coordinate reached.
TEST_F(RasteriserTest, TextureCoordinatesAreGeneratedThroughTheirMatrices) {
    const std::vector<std::uint8_t> texels = TileRgba8({{0, 0, 0, 255}, {255, 255, 255, 255}}, 2, 1);
    struct Case {
        const char* what;
        GXTexGenType type;
        GXTexGenSrc source;
        std::uint32_t matrix;  // the generation's
        std::uint32_t loaded;  // the matrix the rows are loaded into
        std::array<float, 12> rows;
        std::uint32_t x;   // pixel looked at, on row 10
        std::uint8_t red;  // 0 black, 255 white
    };
    const std::array<float, 12> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const std::array<float, 12> halved{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const std::array<float, 12> shifted{1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0};
    const std::array<float, 12> projected{1.0f / kWidth, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f};  // s = x / 32
    const Case cases[] = {
        {"the identity", GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_TEXMTX6, halved, 48, 255},
        {"a loaded identity", GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6, GX_TEXMTX6, identity, 16, 0},
        {"halved", GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6, GX_TEXMTX6, halved, 48, 0},
        {"another matrix than the one loaded", GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6, GX_TEXMTX4, halved, 48, 255},
        {"shifted by the fourth column", GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX4, GX_TEXMTX4, shifted, 16, 255},
        {"from the position, divided by q", GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX6, GX_TEXMTX6, projected, 24, 255},
        {"from the position, left of the edge", GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX6, GX_TEXMTX6, projected, 14, 0},
        {"from the normal", GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX6, GX_TEXMTX6, shifted, 16, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetGX();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        SetUp();
        GXTexObj texture;
        GXInitTexObj(&texture, texels.data(), 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
        GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
        GXLoadTexObj(&texture, GX_TEXMAP0);
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(0, GX_REPLACE);
        GXSetZMode(false, GX_ALWAYS, false);
        GXSetArray(GX_TEX_MTX_ARRAY, c.rows.data(), 48);
        GXLoadTexMtxIndx(0, c.loaded, c.type);
        GXSetTexCoordGen(0, c.type, c.source, c.matrix);
        // Positions, normals and set 0 direct: the normal's x and the coordinate's s both run 0 to 1.
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        ListWriter list;
        list.U8(GX_QUADS);
        list.U16(4);
        const float corners[4][3] = {{0, 0, 0}, {kWidth, 0, 1}, {kWidth, kHeight, 1}, {0, kHeight, 0}};
        for (const auto& corner : corners) {
            list.F32(corner[0]), list.F32(corner[1]), list.F32(-0.5f);
            list.F32(corner[2]), list.F32(0), list.F32(0);
            list.F32(corner[2]), list.F32(corner[1] / kHeight);
        }
        GXCallDisplayList(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()));
        GXRasteriser r(kWidth, kHeight);
        ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
        EXPECT_EQ(r.FrameBuffer().At(c.x, 10).r, c.red);
    }
}

// A matrix whose bytes lie outside the memory is refused, and the matrix keeps what it held.
TEST_F(RasteriserTest, ATextureMatrixOutsideItsMemoryIsRefused) {
    const std::vector<std::uint8_t> texels = TileRgba8({{0, 0, 0, 255}, {255, 255, 255, 255}}, 2, 1);
    const std::array<float, 12> halved{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    rasteriser.LimitMemory({{texels.data(), texels.size()}, {memory.data(), memory.size()}});
    GXSetArray(GX_TEX_MTX_ARRAY, halved.data(), 48);
    GXLoadTexMtxIndx(0, GX_TEXMTX6, GX_TG_MTX2x4);
    GXSetTexCoordGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6);
    GXTexObj texture;
    GXInitTexObj(&texture, texels.data(), 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    TexturedQuad(texture, 1.0f, 1.0f);
    testing::internal::CaptureStderr();
    GXRasteriser& r = Draw();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GXLoadTexMtxIndx refused"), std::string::npos);
    EXPECT_EQ(r.Refused(), 1u);
    EXPECT_EQ(r.FrameBuffer().At(48, 10).r, 255);  // not halved
}

// The scissor box is on the screen; what is drawn lands at its screen position less the box offset.
TEST_F(RasteriserTest, TheScissorBoxOffsetMovesWhatIsDrawn) {
    struct Case {
        std::int32_t dx, dy;
        Host::GXArea drawn;  // in the frame buffer
    };
    const Case cases[] = {
        {0, 0, {8, 8, 24, 20}},
        {4, 2, {4, 6, 20, 18}},
        {-8, 0, {16, 8, 32, 20}},
        {12, 10, {0, 0, 12, 10}},  // cut at the frame buffer's top left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.dx << ", " << c.dy);
        Host::ResetGX();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        SetUp();
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(0, GX_PASSCLR);
        GXSetZMode(false, GX_ALWAYS, false);
        GXSetScissor(8, 8, 40, 40);
        GXSetScissorBoxOffset(c.dx, c.dy);
        Quad(0, 0, 24, 20, -0.5f, {200, 100, 50, 255});  // the scissor cuts its top and left
        GXRasteriser r(kWidth, kHeight);
        ASSERT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const bool inside = x >= c.drawn.x0 && x < c.drawn.x1 && y >= c.drawn.y0 && y < c.drawn.y1;
                ASSERT_EQ(r.FrameBuffer().At(x, y).r, inside ? 200 : 0) << x << ", " << y;
            }
        }
    }
}

// The common stage, the texture's colour times the rasterised colour, has a walk of its own; the same product
// with its inputs the other way round goes through the general one. Both must draw the same pixels at every
// scale, blended or not, depth-tested or not, from corners of four colours and texels whose alphas are 0, 255
// and between (four pixels of one alpha blend without the mix).
TEST_F(RasteriserTest, TheTextureTimesTheRasterisedColourDrawsAsTheGeneralStageDoes) {
    std::vector<GXRgba> pixels;
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const auto alpha = static_cast<std::uint8_t>(y < 3 ? 0 : y < 5 ? 255 : 40 + 25 * x);
            pixels.push_back({static_cast<std::uint8_t>(32 * x), static_cast<std::uint8_t>(32 * y),
                              static_cast<std::uint8_t>(255 - 16 * x), alpha});
        }
    }
    const std::vector<std::uint8_t> texels = TileRgba8(pixels, 8, 8);
    struct Case {
        GXTevScale colourScale, alphaScale;
        bool blend, dstAlpha, depth;
    };
    const Case cases[] = {
        {GX_CS_SCALE_1, GX_CS_SCALE_1, false, false, false}, {GX_CS_SCALE_2, GX_CS_SCALE_1, true, false, false},
        {GX_CS_SCALE_4, GX_CS_SCALE_2, true, true, false},   {GX_CS_DIVIDE_2, GX_CS_SCALE_4, false, false, true},
        {GX_CS_SCALE_2, GX_CS_DIVIDE_2, true, false, true},  {GX_CS_SCALE_1, GX_CS_SCALE_1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scales " << c.colourScale << ", " << c.alphaScale << " blend " << c.blend
                                        << " destination alpha " << c.dstAlpha << " depth " << c.depth);
        const auto draw = [&](bool productFirst) {
            SetUp();
            Bars();
            Quad(0, 0, 24, kHeight, -0.9f, {90, 90, 90, 255});  // nearer than the quad below: hides its left
            GXTexObj texture;
            GXInitTexObj(&texture, texels.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
            GXInitTexObjLOD(&texture, GX_LINEAR, GX_LINEAR, 0, 0, 0, false, false, GX_ANISO_1);
            GXLoadTexObj(&texture, GX_TEXMAP0);
            GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            if (productFirst) {
                GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
                GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
            } else {
                GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_RASC, GX_CC_TEXC, GX_CC_ZERO);
                GXSetTevAlphaIn(0, GX_CA_ZERO, GX_CA_RASA, GX_CA_TEXA, GX_CA_ZERO);
            }
            GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, c.colourScale, true, GX_TEVPREV);
            GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, c.alphaScale, true, GX_TEVPREV);
            GXSetBlendMode(c.blend ? GX_BM_BLEND : GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0);
            GXSetDstAlpha(c.dstAlpha, 77);
            GXSetZMode(c.depth, GX_LEQUAL, c.depth);
            Quad(2, 3, 61, 45, -0.7f, {255, 255, 255, 255}, {200, 100, 50, 255}, {30, 220, 128, 200},
                 {128, 128, 128, 255});
            GXRasteriser r(kWidth, kHeight);
            EXPECT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, r));
            return r.FrameBuffer().rgba;
        };
        const std::vector<std::uint8_t> product = draw(true);
        EXPECT_EQ(product, draw(false));
        // The quad is there: its top rows' texels are transparent, the next ones opaque.
        const std::size_t opaque = (24 * kWidth + 40) * 4;
        EXPECT_NE(product[opaque + 1], 60);  // the third bar's green
    }
}

}  // namespace rasteriser_test
