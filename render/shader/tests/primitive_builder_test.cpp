/*
 * Checks the builder that turns vertices into a display list: Begin chooses the format and the
 * kind of build, the Add calls append draw commands, and End returns a header followed by the
 * list, or null if the build is refused. Static builds go to a fixed buffer, while dynamic ones
 * take memory from the open scene frame and move its pointer. A static counter of active builders
 * ties the instances together, so each test must finish what it begins.
 */
#include "render/shader/primitive_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace primitive_builder_test {

// Position y and z are fixed, and v is u + 1, so swapped or misplaced values show up in the bytes.
// Every texture set gets the same pair.
PRIM_VERTEX Vertex(float x, std::uint32_t rgba, std::int16_t u) {
    PRIM_VERTEX v{};
    v.pos.xyz32[0] = x;
    v.pos.xyz32[1] = 2.0f;
    v.pos.xyz32[2] = -1.0f;
    v.colour.rgba32 = rgba;
    for (auto& set : v.uv) {
        set.uv16s = {u, static_cast<std::int16_t>(u + 1)};
    }
    return v;
}

const PRIMITIVE_HEADER& Header(const std::uint32_t* p) {
    return *reinterpret_cast<const PRIMITIVE_HEADER*>(p);
}
// The list starts 32 bytes after the header's address, and data_size counts from there without the
// header.
const std::uint8_t* List(const std::uint32_t* p) {
    return reinterpret_cast<const std::uint8_t*>(p) + 32;
}

class PrimitiveBuilderTest : public testing::Test {
protected:
    void TearDown() override {
        // The count is shared by all builders, so a Begin left without its End would disturb later
        // tests. Checking it here covers each test of the fixture.
        EXPECT_EQ(PRIMITIVE_BUILDER::g_prim_builders_active, 0);
        Scene::Close();
        Host::ResetGX();
        Host::ResetVideo();
    }
    PRIMITIVE_BUILDER builder;
    // Only the first vertex carries a colour and a non-zero u, so the byte checks on that vertex
    // cannot pass by reading a neighbour.
    const PRIM_VERTEX quad[4] = {Vertex(0, 0x11223344, 7), Vertex(1, 0, 0), Vertex(2, 0, 0), Vertex(3, 0, 0)};
};

TEST_F(PrimitiveBuilderTest, AQuadIsWrittenBigEndianAfterAPHHeaderAndPaddedToLines) {
    builder.Begin(0x1A | 0x40000, 0, PBT_STATIC);  // index bits are dropped
    builder.AddQuad(quad);
    const std::uint32_t* p = builder.End();
    ASSERT_NE(p, nullptr);
    const PRIMITIVE_HEADER& h = Header(p);
    EXPECT_EQ(h.sentinel[0], 'P');
    EXPECT_EQ(h.sentinel[1], 'H');
    EXPECT_EQ(h.vertex_count, 4);
    EXPECT_EQ(h.prim_count, 2);
    EXPECT_EQ(h.strip_count, 0);
    EXPECT_EQ(h.prim_format, 0x1Au | 0x4000000u);
    // Each vertex takes 12 + 4 + 4 = 20 bytes, so the quad is 3 + 4 x 20 = 83 bytes, rounded up to
    // the next multiple of 32.
    EXPECT_EQ(h.data_size, 96u);                                                      // 83 bytes padded
    const std::uint8_t expected[] = {0x80, 0x00, 0x04,                                // quads, 4 vertices
                                     0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,  // 0.0, 2.0
                                     0xBF, 0x80, 0x00, 0x00,                          // -1.0
                                     0x11, 0x22, 0x33, 0x44,                          // colour
                                     0x00, 0x07, 0x00, 0x08};                         // u, v
    EXPECT_EQ(std::memcmp(List(p), expected, sizeof expected), 0);
    // Covers the padding up to byte 96 and one further line of 32 bytes, all of which must be
    // zero.
    for (int i = 83; i < 96 + 32; ++i) {
        EXPECT_EQ(List(p)[i], 0) << i;
    }
}

TEST_F(PrimitiveBuilderTest, TrianglesAndStripsCountTheirVerticesAndCommands) {
    builder.Begin(0x2, 0, PBT_STATIC);
    builder.AddTri(quad);
    builder.AddTri(quad + 1);
    const std::uint32_t* p = builder.End();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Header(p).vertex_count, 6);
    // The expected 4 equals six vertices less two, just as the quad's 2 equals four less two.
    EXPECT_EQ(Header(p).prim_count, 4);
    EXPECT_EQ(List(p)[0], 0x90);
    // One triangle is 3 + 3 x 12 = 39 bytes, so the second command starts at byte 39 and both
    // together take 78.
    EXPECT_EQ(List(p)[3 + 3 * 12], 0x90);
    EXPECT_EQ(Header(p).data_size, 96u);  // 78 bytes

    // 16-bit sets 0 and 2 write set 1 too: 12 + 3 x 4 bytes per vertex.
    builder.Begin(0x2 | 0x10 | 0x40, 0, PBT_STATIC);
    builder.AddStrip(3, quad);
    p = builder.End();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(List(p)[0], 0x98);
    EXPECT_EQ(List(p)[2], 3);
    EXPECT_EQ(List(p)[3 + 12 + 8], 0x00);  // set 2's u of the first vertex
    EXPECT_EQ(List(p)[3 + 12 + 9], 0x07);
    EXPECT_EQ(List(p)[3 + 24 + 12 + 1], 0x00);  // second vertex: u of set 0 is 0
    EXPECT_EQ(Header(p).data_size, 96u);        // 3 + 3 x 24 = 75

    // Float sets after 16-bit ones cannot be mixed: nothing is written.
    Host::ReportCapture capture;
    builder.Begin(0x2 | 0x10 | 0x200, 0, PBT_STATIC);
    builder.AddStrip(3, quad);
    EXPECT_EQ(builder.End(), nullptr);
    EXPECT_NE(capture.Text().find("Different UV sizes"), std::string::npos);
}

TEST_F(PrimitiveBuilderTest, OnlyOneBuilderIsBegunAtATime) {
    PRIMITIVE_BUILDER second;
    builder.Begin(0x2, 0, PBT_STATIC);
    Host::ReportCapture capture;
    second.Begin(0x2, 0, PBT_STATIC);
    second.AddQuad(quad);  // ignored: never begun
    EXPECT_NE(capture.Text().find("already begun"), std::string::npos);
    // The refused Begin of the second builder must not have disturbed the first, which can still
    // add and finish.
    builder.AddQuad(quad);
    EXPECT_NE(builder.End(), nullptr);
    capture.Clear();
    EXPECT_EQ(second.End(), nullptr);
    EXPECT_NE(capture.Text().find("called with no BEGIN"), std::string::npos);
}

TEST_F(PrimitiveBuilderTest, AStaticBuildTooBigForItsBufferIsDroppedWithoutWritingPastIt) {
    // The counter is static and may already hold drops from other tests, so only the difference is
    // checked.
    const std::uint32_t dropped = PRIMITIVE_BUILDER::dropped_primitives;
    Host::ReportCapture capture;
    builder.Begin(0x1A, 0, PBT_STATIC);
    // 200 quads need 16600 bytes, well past the 10240-byte buffer. The build is dropped as a whole
    // and counted once, not once per quad.
    for (int i = 0; i < 200; ++i) {  // 83 bytes each
        builder.AddQuad(quad);
    }
    EXPECT_EQ(builder.End(), nullptr);
    EXPECT_EQ(PRIMITIVE_BUILDER::dropped_primitives, dropped + 1);
    EXPECT_NE(capture.Text().find("did not fit"), std::string::npos);

    builder.Begin(0x1A, 0, PBT_STATIC);  // the largest that fits: 10240 - 64 bytes of header and tail line
    // 122 quads take 10126 bytes, padded to 10144, which fits in 10176. One more would need 10209.
    for (int i = 0; i < 122; ++i) {
        builder.AddQuad(quad);
    }
    const std::uint32_t* p = builder.End();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Header(p).data_size, 10144u);
}

TEST_F(PrimitiveBuilderTest, DynamicBuildsBumpTheFrameAndStopAtItsLimit) {
    std::vector<std::uint8_t> memory;
    ASSERT_TRUE(texture_test::InitSceneInMemory(memory));

    builder.Begin(0x2, 0, PBT_DYNAMIC);
    EXPECT_EQ(builder.End(), nullptr);  // outside a frame nothing is built
    ASSERT_TRUE(Scene::Begin());
    // Moves the frame pointer off a 32-byte boundary so that the next build has to align it.
    std::uint8_t* const odd = Scene::AllocFrameData(8, 4);
    ASSERT_NE(odd, nullptr);
    builder.Begin(0x2, 0, PBT_DYNAMIC);
    EXPECT_EQ(builder.End(), nullptr);
    // An empty build returns null but keeps the alignment it made: if the small block began on a
    // boundary, the pointer moves from 8 to 32 bytes past it, and no header is reserved.
    EXPECT_EQ(Scene::PrimDmaDataPtr, odd + 32 - ((odd - Scene::PrimDmaDataBase) % 32));

    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    builder.AddQuad(quad);
    const std::uint32_t* p = builder.End();
    ASSERT_NE(p, nullptr);
    // A finished build consumes the 32-byte header plus the 96 bytes of padded list.
    EXPECT_EQ(Scene::PrimDmaDataPtr, reinterpret_cast<const std::uint8_t*>(p) + 32 + 96);

    Host::ReportCapture capture;
    int built = 0;
    // Each build holds 100 quads of 3 + 4 x 12 = 51 bytes, and the loop ends with the first that
    // no longer fits in the frame.
    for (;;) {
        builder.Begin(0x2, 0, PBT_DYNAMIC);
        for (int i = 0; i < 100; ++i) {
            builder.AddQuad(quad);
        }
        if (builder.End() == nullptr) {
            break;
        }
        ++built;
    }
    EXPECT_GT(built, 0);
    EXPECT_LE(Scene::PrimDmaDataPtr, Scene::FrameDataLimit());
    // Only the build that ended the loop counts as dropped; the empty one earlier in this frame
    // does not.
    EXPECT_EQ(Scene::frame_data_dropped, 1u);
    Scene::End(true);
    EXPECT_EQ(Scene::scenes_finished, 1u);
}

TEST(PrimitiveRelocate, AddsTheBaseLessTheConsoleSegmentWrapping) {
    PRIMITIVE_HEADER h{};
    h.patch_xyz_offset = 0x40;
    h.patch_uv_offset = -0x20;
    h.patch_nrm_offset = 0;
    h.patch_rgba_offset = 0x7FFFFFFF;
    // Taking the segment 0x80000000 off the base leaves 0x1000, which is added to every offset:
    // 0x40 becomes 0x1040 and -0x20 becomes 0xFE0. An offset of 0 is moved too, and 0x7FFFFFFF
    // wraps past the signed range instead of saturating.
    Primitive_Relocate(&h, 0x80001000u);
    EXPECT_EQ(h.patch_xyz_offset, 0x1040);
    EXPECT_EQ(h.patch_uv_offset, 0xFE0);
    EXPECT_EQ(h.patch_nrm_offset, 0x1000);
    EXPECT_EQ(static_cast<std::uint32_t>(h.patch_rgba_offset.Get()), 0x80000FFFu);
}

}  // namespace primitive_builder_test
