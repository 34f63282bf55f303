/*
 * Checks code that reads or rewrites finished display lists. The walker goes from vertex to vertex
 * through hand-made lists, stepping over commands that draw nothing and stopping at the stated
 * data size. The fast writer is compared byte for byte with the builder. The reflection code takes
 * a finished primitive and an environment record from the open frame, and produces a new primitive
 * in frame memory whose second texture set holds the reflected direction, so its tests need a
 * running scene.
 */
#include "render/shader/primitive_modifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/image/byte_order.h"
#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/env_reflection.h"
#include "render/shader/fast_prim.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace primitive_modifier_test {

const PRIMITIVE_HEADER& Header(const std::uint32_t* p) {
    return *reinterpret_cast<const PRIMITIVE_HEADER*>(p);
}

// A hand-made primitive of 16-bit positions (6 bytes a vertex) with commands between its draws.
struct Fixture {
    // The first 32 bytes hold the header and the other 96 the list.
    alignas(32) std::uint8_t bytes[128] = {};
    PRIMITIVE_DESCRIPTION desc;
    // A smaller dataSize only changes the header; the full list is still copied behind it. A
    // walker that ignored the size would find valid commands there, which the tests of cut lists
    // rely on.
    explicit Fixture(std::uint32_t dataSize = 96) {
        auto* h = reinterpret_cast<PRIMITIVE_HEADER*>(bytes);
        h->prim_format = 0x1;
        h->data_size = dataSize;
        h->vertex_count = 5;
        // The commands take 62 bytes: 21 before the strip, 21 for the strip, 5 for the pixel
        // register load and 15 for the last draw. The zeros that follow, up to the 96 stated
        // bytes, read as no operations.
        const std::uint8_t list[] = {
            0x00,                                           // no operation
            0x08, 1,    2,    3,    4,    5,                // register load
            0x55,                                           // unknown: traced, one byte skipped
            0x10, 0x00, 0x01, 0x10, 0x00, 1,  2,    3,  4,  // transform load of two words
            5,    6,    7,    8,                            //
            0x98, 0x00, 0x03,                               // strip of three
            0,    1,    0,    2,    0,    3,  0,    4,  0, 5,  0, 6,
            0,    7,    0,    8,    0,    9,  0x61, 1,  2, 3,  4,  // pixel register load
            0x90, 0x00, 0x02,                                      // two vertices
            0,    10,   0,    11,   0,    12, 0,    13, 0, 14, 0, 15,
        };
        std::memcpy(bytes + 32, list, sizeof list);
        desc.prim = reinterpret_cast<const std::uint32_t*>(bytes);
        desc.desc_format = 0x1;
        desc.desc_num_verts = 5;
    }
};

TEST(PrimitiveModifier, WalksEveryVertexAcrossCommandsAndSkipsWhatIsNotADraw) {
    Fixture f;
    Host::ReportCapture capture;
    PRIMITIVE_MODIFIER walk;
    std::vector<int> xs;
    std::vector<bool> starts;
    // Begin already stands on the first vertex, so the loop reads before it advances.
    for (bool more = walk.Begin(&f.desc, 0x1, 0); more; more = walk.NextVertex()) {
        // Positions are big-endian 16-bit values, so byte 1 is the low byte of x. Each vertex
        // holds three counting numbers, which is why x goes 1, 4, 7 and on to 10 in the next draw.
        xs.push_back(walk.CurrentDataPtr_pos[1]);
        starts.push_back(walk.mStartOfStrip);
    }
    EXPECT_EQ(xs, (std::vector<int>{1, 4, 7, 10, 13}));
    EXPECT_EQ(starts, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(walk.CurrentDataPtr_vert_step, 6);
    EXPECT_EQ(walk.CurrentBatchCount, 2);
    // The walk must resume at the byte right after the unknown one, where the transform load
    // starts; skipping more would make it read operands as commands.
    EXPECT_NE(capture.Text().find("WARNING UNKNOWN CMD type 55"), std::string::npos);
}

TEST(PrimitiveModifier, StridesFollowTheFormat) {
    Fixture f;
    struct Case {
        std::uint32_t format;
        long step, uvCount;
    };
    // The sums list what each attribute adds to a vertex. In the last two cases index bits replace
    // the direct sizes: bit 0x1 alone means a 6-byte position, yet the whole vertex is only 6 and
    // 2 bytes long.
    const Case cases[] = {
        {0x2 | 0x8 | 0x10, 12 + 4 + 4, 1},
        {0x1 | 0x2000 | 0x10 | 0x8000000, 6 + 3 + 4 + 2, 2},
        {0x2 | 0x100 | 0x200 | 0x20000, 12 + 16 + 1, 2},
        {0x80000 | 0x200000 | 0x800000 | 0x10 | 0x1, 2 + 2 + 2, 1},
        {0x40000 | 0x1000000 | 0x2000 | 0x1, 1 + 1, 0},
    };
    for (const Case& c : cases) {
        f.desc.desc_format = c.format;
        PRIMITIVE_MODIFIER walk;
        // The result is ignored because the fixture's list was not written for these formats; only
        // the strides set up by Begin matter.
        static_cast<void>(walk.Begin(&f.desc, 0, 0));
        EXPECT_EQ(walk.CurrentDataPtr_vert_step, c.step) << std::hex << c.format;
        EXPECT_EQ(walk.CurrentDataPtr_uv_count, c.uvCount) << std::hex << c.format;
    }
}

TEST(PrimitiveModifier, NeverReadsPastTheDisplayList) {
    // The fixture's unknown command is traced during the walks, and the capture takes that output.
    Host::ReportCapture capture;
    for (std::uint32_t size : {0u, 1u, 21u, 23u, 40u, 50u}) {  // cut in the transform load, the strip...
        Fixture f(size);
        PRIMITIVE_MODIFIER walk;
        int walked = 0;
        for (bool more = walk.Begin(&f.desc, 0x1, 0); more; more = walk.NextVertex()) {
            // The whole 6-byte position must lie inside the stated size, not just its first byte.
            ASSERT_LE(walk.CurrentDataPtr_pos + 6, f.bytes + 32 + size);
            ++walked;
        }
        // The strip's vertices end at byte 42. With 40 bytes two of them would fit, but the draw
        // is refused as a whole and none is visited. With 50 bytes the strip is walked and the
        // last draw, whose vertices are cut off, is not.
        EXPECT_LE(walked, size >= 50 ? 3 : 0) << size;
    }
    Fixture none;
    // A description without vertices ends the walk at once, although the list itself is complete.
    none.desc.desc_num_verts = 0;
    PRIMITIVE_MODIFIER walk;
    EXPECT_FALSE(walk.Begin(&none.desc, 0, 0));
}

TEST(FastPrim, WritesWhatTheBuilderWritesForAQuad) {
    PRIM_VERTEX v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i].pos.xyz32[0] = static_cast<float>(i);
        v[i].pos.xyz32[2] = -1.0f;
        v[i].colour.rgba32 = 0x80808080u + static_cast<std::uint32_t>(i);
        v[i].uv[0].uv16s = {static_cast<std::int16_t>(i * 4096), 4096};
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x1A, 0, PBT_STATIC);
    builder.AddQuad(v);
    const std::uint32_t* built = builder.End();
    ASSERT_NE(built, nullptr);
    // Zeroed and 96 bytes long, so the comparison also covers the 13 bytes of padding that the
    // builder writes.
    std::uint8_t list[96] = {};
    std::uint8_t* at = list;
    // Every writer call advances the pointer it is given, so the calls must follow the order of
    // the vertex format: position, colour, texture set.
    FGDBegin(at, GX_QUADS, GX_VTXFMT0, 4);
    for (const PRIM_VERTEX& vertex : v) {
        FGDPosition3f32(at, vertex.pos.xyz32[0], vertex.pos.xyz32[1], vertex.pos.xyz32[2]);
        FGDColor1u32(at, vertex.colour.rgba32);
        FGDTexCoord2u16(at, static_cast<std::uint16_t>(vertex.uv[0].uv16s.u),
                        static_cast<std::uint16_t>(vertex.uv[0].uv16s.v));
    }
    FGDEnd(at);
    // FGDEnd adds no padding: the pointer stays at 3 + 4 x 20 = 83.
    EXPECT_EQ(at - list, 83);
    EXPECT_EQ(std::memcmp(list, reinterpret_cast<const std::uint8_t*>(built) + 32, 96), 0);
}

class EnvReflectionTest : public testing::Test {
protected:
    Host::ReportCapture capture;  // the full frame's warnings
    void SetUp() override {
        ASSERT_TRUE(texture_test::InitSceneInMemory(memory));
        // The environment is added to the open frame, so Begin has to come first, and the frame
        // stays open until TearDown.
        ASSERT_TRUE(Scene::Begin());
        cMatrix rotation;
        rotation.BuildIdentity();
        // With the origin, an identity rotation and unit scale, the expected coordinates follow
        // from the vertex positions alone.
        env = Scene::Add_EnvReflection(cVector(0, 0, 0), &rotation, cVector(1, 1, 1), false);
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override {
        Scene::End(true);
        Scene::Close();
        Host::ResetGX();
        Host::ResetVideo();
    }
    std::vector<std::uint8_t> memory;
    const std::uint8_t* env = nullptr;
};

PRIM_VERTEX At(float x, float y, float z) {
    PRIM_VERTEX v{};
    v.pos.xyz32[0] = x;
    v.pos.xyz32[1] = y;
    v.pos.xyz32[2] = z;
    v.uv[0].uv16s = {0x123, 0x456};
    return v;
}

// Reads two big-endian 16-bit values as a pair, the form in which texture coordinates are stored
// in the list.
std::pair<int, int> St(const std::uint8_t* at) {
    return {(at[0] << 8) | at[1], (at[2] << 8) | at[3]};
}

TEST_F(EnvReflectionTest, FloatSourcesBecomeStripsWithTheReflectedDirectionAsSecondTextureSet) {
    // With the eye at the origin and no normal the reflection is the direction to the vertex.
    const PRIM_VERTEX first[3] = {At(5, 0, 0), At(0, 3, 0), At(0, 0, 2)};
    const PRIM_VERTEX second[4] = {At(-1, 0, 0), At(0, -1, 0), At(1, 0, 0), At(0, 1, 0)};
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x2 | 0x2000 | 0x10, 0, PBT_STATIC);
    builder.AddStrip(3, first);
    builder.AddStrip(4, second);
    const std::uint32_t* source = builder.End();
    ASSERT_NE(source, nullptr);

    const std::uint32_t* result = EnvReflectionPrimitive(source, true, nullptr, env);
    ASSERT_NE(result, nullptr);
    // The source format 0x2012 gains bit 0x20 for the second 16-bit texture set.
    EXPECT_EQ(Header(result).prim_format, 0x2032u | 0x4000000u);
    EXPECT_EQ(Header(result).vertex_count, 7);
    const std::uint8_t* list = reinterpret_cast<const std::uint8_t*>(result) + 32;
    // Position, normal, texture set 0 and the new set: the source's 19 bytes plus 4. Set 0
    // therefore starts at byte 15 of a vertex and the new set at byte 19.
    constexpr int kStride = 12 + 3 + 4 + 4;
    EXPECT_EQ(list[0], 0x98);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ(list[3 + 3 * kStride], 0x98);
    EXPECT_EQ(list[3 + 3 * kStride + 2], 4);
    EXPECT_EQ(St(list + 3 + 15), std::make_pair(0x123, 0x456));  // texture set 0 kept
    // Coordinates run from 0 to 4096 with 2048 as the centre: +x gives s = 4096, the next vertex
    // along +y gives t = 0, and a direction along z stays in the middle.
    EXPECT_EQ(St(list + 3 + 19), std::make_pair(4096, 2048));    // along +x
    EXPECT_EQ(St(list + 3 + kStride + 19), std::make_pair(2048, 0));
    EXPECT_EQ(St(list + 3 + 2 * kStride + 19), std::make_pair(2048, 2048));  // the view axis
}

TEST_F(EnvReflectionTest, SixteenBitSourcesWithAnIndexedSecondSetGetOnlyANewArray) {
    alignas(32) std::uint8_t bytes[96] = {};
    auto* h = reinterpret_cast<PRIMITIVE_HEADER*>(bytes);
    h->sentinel[0] = 'P';
    h->sentinel[1] = 'H';
    h->prim_format = 0x1 | 0x10 | 0x8000000;
    h->vertex_count = 2;
    h->data_size = 32;
    // A vertex is 6 bytes of position, 4 of texture set 0 and a 2-byte index, 12 in all.
    const std::uint8_t list[] = {0x98, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // (1, 0, 0), uv, index 0
                                 0,    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};          // (0, 0, 1), uv, index 1
    std::memcpy(bytes + 32, list, sizeof list);
    const std::uint32_t* result =
        EnvReflectionPrimitive(reinterpret_cast<const std::uint32_t*>(bytes), false, nullptr, env);
    ASSERT_NE(result, nullptr);
    const auto* out = reinterpret_cast<const std::uint8_t*>(result);
    // The first sentinel byte changes from 'P' to 'I', which tells this result from a primitive
    // with a list of its own.
    EXPECT_EQ(out[0], 'I');
    EXPECT_EQ(std::memcmp(out + 1, bytes + 1, 19), 0);  // the rest of the header up to the uv patch
    EXPECT_EQ(St(out + 64), std::make_pair(4096, 2048));
    EXPECT_EQ(St(out + 68), std::make_pair(2048, 2048));
    // The new array starts at byte 64 and needs 4 bytes for each of the two vertices; the end at
    // 72 is rounded up to 96.
    EXPECT_EQ(Scene::PrimDmaDataPtr, out + 96);

    // A full frame refuses the reflection and counts it; the frame is left as it was.
    while (Scene::AllocFrameData(64, 32) != nullptr) {
    }
    std::uint8_t* const end = Scene::PrimDmaDataPtr;
    // Read after the loop, so the failed allocation that ended it cannot be mistaken for the
    // refused reflection.
    const std::uint32_t dropped = Scene::frame_data_dropped;
    EXPECT_EQ(EnvReflectionPrimitive(reinterpret_cast<const std::uint32_t*>(bytes), false, nullptr, env), nullptr);
    EXPECT_EQ(Scene::frame_data_dropped, dropped + 1);
    EXPECT_EQ(Scene::PrimDmaDataPtr, end);

    h->prim_format = 0x2 | 0x20000;  // a matrix index per vertex is not supported
    EXPECT_EQ(EnvReflectionPrimitive(reinterpret_cast<const std::uint32_t*>(bytes), false, nullptr, env), nullptr);
}

}  // namespace primitive_modifier_test
