/*
 * Checks the bytes that the scene's adders write into the frame's data buffer, along with blend
 * shapes, projection to 2D coordinates and the refusals once the buffer is full. The fixture opens
 * the scene over its own memory and begins a frame, so a test body runs inside an open frame that
 * TearDown then ends. An adder returns a pointer into the shared buffer, and the tests read it
 * back as raw floats or bytes, or turn it into an index counted from PrimDmaDataBase.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/image/byte_order.h"
#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace scene_frame_data_test {

// Copies through memcpy, so the address needs no float alignment; the caller must make sure that
// count floats can be read there.
std::vector<float> Floats(const std::uint8_t* at, std::size_t count) {
    std::vector<float> out(count);
    std::memcpy(out.data(), at, count * sizeof(float));
    return out;
}

class FrameDataTest : public testing::Test {
protected:
    // Frame data can only be taken between Begin and End, so the frame is already open when a test
    // body starts.
    void SetUp() override {
        ASSERT_TRUE(texture_test::InitSceneInMemory(memory));
        ASSERT_TRUE(Scene::Begin());
    }
    void TearDown() override {
        // The open frame is ended and waited for before the scene closes, and the host is reset
        // last.
        Scene::End(true);
        Scene::Close();
        RenderRegionManager::Reset();
        Host::ResetGX();
        Host::ResetVideo();
    }
    std::uint32_t Index(const std::uint8_t* at, std::uint32_t unit) const {
        return static_cast<std::uint32_t>(at - Scene::PrimDmaDataBase) / unit;
    }
    std::vector<std::uint8_t> memory;
    Host::ReportCapture capture;  // refusals and the full frame's warnings are traced
};

TEST_F(FrameDataTest, MatricesAreWrittenInChipRowsWithZNegated) {
    cMatrix m;
    m.BuildIdentity();
    const std::uint8_t* first = Scene::Add_Matrix(&m);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Floats(first, 16), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0}));
    m.BuildTranslation(cVector(5, 6, 7));
    const std::uint8_t* second = Scene::Add_Matrix(&m);
    EXPECT_EQ(Floats(second, 12), (std::vector<float>{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, -1, -7}));
    // A matrix takes 64 bytes, 12 floats of rows and 4 zeros of padding, which makes two units of
    // 32.
    EXPECT_EQ(Index(second, 32), Index(first, 32) + 2);

    cMatrix bones[3];
    for (cMatrix& bone : bones) {
        bone.BuildIdentity();
    }
    bones[2].BuildRotateZ(0.5f);
    const std::uint8_t* palette = Scene::Add_MatrixPalette(3, bones, m);
    ASSERT_NE(palette, nullptr);
    // A bone takes 128 bytes, its position matrix first and its normal matrix 64 bytes later. Bone
    // 2 therefore starts at byte 256 and its normal matrix at 320, which is unit 10.
    EXPECT_EQ(Scene::PrimDmaDataPtr - palette, 384);
    // Bone 2's normal matrix (index + 10) is the bone's own 3 x 3, transposed, not translated.
    const std::uint8_t* normal = Scene::PrimDmaDataBase + 32 * (Index(palette, 32) + 10);
    const std::vector<float> n = Floats(normal, 9);
    // The off-diagonal terms of a Z rotation are sines of opposite sign, so rows and columns
    // written the wrong way round fail here.
    EXPECT_EQ(n[1], bones[2].GetAxisY().x);
    EXPECT_EQ(n[3], bones[2].GetAxisX().y);
    EXPECT_EQ(Floats(palette + 256, 12)[3], 5.0f);  // position: bone x render keeps the translation
    // An empty palette is not a failure: it gives the current write position, not null.
    EXPECT_EQ(Scene::Add_MatrixPalette(0, bones, m), Scene::PrimDmaDataPtr);
}

TEST_F(FrameDataTest, LightSetsConvertColoursAndMaskTheirLights) {
    // Four bytes are taken first so that the light set has to be aligned up to its 64-byte
    // boundary.
    const std::uint8_t* pad = Scene::AllocFrameData(4, 4);
    ASSERT_NE(pad, nullptr);
    cSceneLights none;
    none.m_AmbientColour = cVector(1.0f, 0.5f, 2.5f, 0.5f);
    const std::uint8_t* set = Scene::Add_Lights(&none, 1.0f);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ((set - Scene::PrimDmaDataBase) % 64, 0);
    EXPECT_EQ(Scene::PrimDmaDataPtr - set, 64);
    // Colour scales by 128 and alpha by 255: 1.0 gives 128, 2.5 would give 320 and is clamped to
    // 255, and an alpha of 0.5 gives 127.5, cut to 127.
    const std::uint8_t ambient[4] = {128, 64, 255, 127};
    EXPECT_EQ(std::memcmp(set, ambient, 4), 0);
    // Starts at 1 so that the zero expected below has to come from the light set.
    std::uint32_t mask = 1;
    std::memcpy(&mask, set + 4, 4);
    EXPECT_EQ(mask, 0u);

    cSceneLights two;
    two.m_NumDirectionalLights = 2;
    two.m_DirectionalLight[1].diffuse_colour = cVector(-1.0f, 0.25f, 0.0f, 1.0f);
    two.m_DirectionalLight[1].direction = cVector(0.0f, 1.0f, 0.0f);
    set = Scene::Add_Lights(&two, 2.0f);
    ASSERT_NE(set, nullptr);
    std::memcpy(&mask, set + 4, 4);
    EXPECT_EQ(mask, 3u);
    // The lights follow the 64-byte head at 64 bytes each, so light 1 lies at 64 + 64 = 128.
    const std::uint8_t* light1 = set + 128;
    // The negative red is clamped to 0 and green is 0.25 x 128 = 32; the 2.0 given to Add_Lights
    // leaves the colour alone.
    const std::uint8_t colour[4] = {0, 32, 0, 255};
    EXPECT_EQ(std::memcmp(light1 + 0x0C, colour, 4), 0);
    EXPECT_EQ(Floats(light1 + 0x28, 3)[1], 2e12f);
}

TEST_F(FrameDataTest, CopiesFollowTheirPatchesAndBlendShapesMoveTheirPositions) {
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x2, 0, PBT_STATIC);
    PRIM_VERTEX v[3] = {};
    v[0].pos.xyz32[0] = 1.0f;
    builder.AddTri(v);
    const std::uint32_t* source = builder.End();
    ASSERT_NE(source, nullptr);
    reinterpret_cast<PRIMITIVE_HEADER*>(const_cast<std::uint32_t*>(source))->patch_xyz_offset = 0x10;
    std::uint32_t* copy = Scene::CopyPrimitive(source);
    ASSERT_NE(copy, nullptr);
    // The distance is kept modulo 2^32, so the sum below also holds when the copy lies at a lower
    // address than its source.
    const auto delta = static_cast<std::uint32_t>(reinterpret_cast<std::uint8_t*>(copy) -
                                                  reinterpret_cast<const std::uint8_t*>(source));
    const auto* header = reinterpret_cast<const PRIMITIVE_HEADER*>(copy);
    EXPECT_EQ(static_cast<std::uint32_t>(header->patch_xyz_offset.Get()), 0x10 + delta);
    // The header is eight words, 32 bytes, and the data after it must be copied unchanged.
    EXPECT_EQ(std::memcmp(copy + 8, source + 8, header->data_size), 0);

    // One run: 1 vertex, step 0, the first position at 32 + 3 (after the draw command).
    const std::uint8_t stream[] = {0x04, 0x00, 0x00, 0x23, 0x40, 0x00, 0x00, 0x00,   // +2.0
                                   0x00, 0x00, 0x00, 0x00, 0xBF, 0x80, 0x00, 0x00};  // 0, -1.0
    const PRIMITIVE_BLENDSHAPE bs{stream, sizeof stream};
    // Deltas are scaled by the weight and added in place: x is 1.0 + 2.0 x 0.5 = 2.0 and z is 0 -
    // 1.0 x 0.5 = -0.5.
    EXPECT_TRUE(Scene::ApplyBlendshape(copy, &bs, 0.5f));
    const auto* position = reinterpret_cast<const Image::BeF32*>(reinterpret_cast<std::uint8_t*>(copy) + 35);
    EXPECT_EQ(position[0].Get(), 2.0f);
    EXPECT_EQ(position[2].Get(), -0.5f);

    // Cut streams and runs reaching past the primitive are refused whole.
    for (std::uint32_t cut = 1; cut < sizeof stream; ++cut) {
        const PRIMITIVE_BLENDSHAPE truncated{stream, cut};
        EXPECT_FALSE(Scene::ApplyBlendshape(copy, &truncated, 1.0f)) << cut;
    }
    // Still 2.0, so no refused stream had moved the vertex before its end was found missing.
    EXPECT_EQ(position[0].Get(), 2.0f);
    const std::uint8_t far[] = {0x04, 0x0F, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const PRIMITIVE_BLENDSHAPE outside{far, sizeof far};
    EXPECT_FALSE(Scene::ApplyBlendshape(copy, &outside, 1.0f));
    EXPECT_NE(capture.Text().find("reaches outside"), std::string::npos);
}

TEST_F(FrameDataTest, SixteenBitBlendShapesRoundTowardsMinusInfinity) {
    alignas(32) std::uint8_t prim[64] = {};
    reinterpret_cast<PRIMITIVE_HEADER*>(prim)->data_size = 32;  // 16-bit positions
    reinterpret_cast<Image::BeI16*>(prim + 32)[0] = 100;
    reinterpret_cast<Image::BeI16*>(prim + 32)[1] = 100;
    const std::uint8_t stream[] = {0x04, 0x00, 0x00, 0x20, 0xFF, 0xFD, 0x00, 0x32, 0x00, 0x00};  // -3, 50, 0
    const PRIMITIVE_BLENDSHAPE bs{stream, sizeof stream};
    EXPECT_TRUE(Scene::ApplyBlendshape(reinterpret_cast<std::uint32_t*>(prim), &bs, 0.5f));
    // -3 x 0.5 is -1.5, which rounds down to -2 and gives 98, where cutting towards zero would
    // give 99. The other delta is exact: 100 + 25 = 125.
    EXPECT_EQ(reinterpret_cast<Image::BeI16*>(prim + 32)[0].Get(), 98);
    EXPECT_EQ(reinterpret_cast<Image::BeI16*>(prim + 32)[1].Get(), 125);
}

TEST_F(FrameDataTest, PointsProjectIntoTheActiveRegionsVirtualCoordinates) {
    const std::int32_t region = RenderRegionManager::Create("r", 0, 0, 640, 448, 0x20, 0, 0, 0, 800, 450);
    RenderRegionManager::SetActiveRenderRegion(region);
    cMatrix m;
    m.BuildIdentity();
    struct Case {
        float x, y;
        float sx, sy;
    };
    // The range -1 to 1 maps onto the virtual 800 x 450, not the 640 x 448 pixels, and y is turned
    // over: y = 1 is the top row, 0.
    for (const Case& c : {Case{-1, 1, 0, 0}, Case{0, 0, 400, 225}, Case{1, -1, 800, 450}}) {
        // The z of 3 and w of 7 must come through unchanged, and x and y must not be divided by
        // that w.
        cVector v(c.x, c.y, 3.0f, 7.0f);
        const cVector out = Scene::Get2D_Coord(m, v);
        EXPECT_EQ(out.x, c.sx);
        EXPECT_EQ(out.y, c.sy);
        EXPECT_EQ(out.z, 3.0f);
        EXPECT_EQ(out.w, 7.0f);
    }
}

TEST_F(FrameDataTest, AddersReturnNullOnceTheFrameIsFull) {
    cMatrix m;
    m.BuildIdentity();
    while (Scene::Add_Matrix(&m) != nullptr) {
    }
    // The one request counted is the refused one that ended the loop.
    EXPECT_EQ(Scene::frame_data_dropped, 1u);
    cSceneLights lights;
    EXPECT_EQ(Scene::Add_Lights(&lights, 1.0f), nullptr);
    EXPECT_EQ(Scene::Add_MatrixPalette(1, &m, m), nullptr);
    EXPECT_EQ(Scene::Add_EnvReflection(cVector(0, 0, 0), &m, cVector(1, 1, 1), false), nullptr);
    // Refused requests must not push the write position past the limit.
    EXPECT_LE(Scene::PrimDmaDataPtr, Scene::FrameDataLimit());
}

}  // namespace scene_frame_data_test
