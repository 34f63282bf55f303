/*
 * Checks the collision writer's bytes and the two text sources that feed it, one for triangle
 * meshes and one for placed volumes. A source struct is filled by hand or parsed from text, handed
 * to the writer, and then judged by selected bytes or fields. The two sides refuse differently:
 * the writer returns an empty vector, while the parsers return false and set a message. The tests
 * share no state, but each text test parses its good source first and then reuses the same struct
 * and error string for the bad ones.
 */
#include "tools/formats/collision_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Copies the n bytes starting at the given offset. There is no bounds check, so at + n must not
// pass the end of the vector.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t n) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

TEST(CollisionWriter, EnvelopeAndHolderBytes) {
    const std::vector<std::uint8_t> empty = Tools::WriteEmptyCollisionAsset();
    // Byte order changes inside the envelope: the version before the LTLE mark is big-endian (0,
    // 0, 0, 2), the kind after it little-endian (2, 0, 0, 0).
    const std::vector<std::uint8_t> expected = {'Z', 'T', 'C', 0,   0, 0, 0, 0, 0, 0, 0, 0,  // n = 0
                                                'B', 'N', 'R', 'Y', 0, 0, 0, 2,              // version 2
                                                'L', 'T', 'L', 'E', 2, 0, 0, 0};             // kind 2
    EXPECT_EQ(empty, expected);

    Tools::CollisionPropsSource props;
    props.volumes.push_back({4, 0.0f, {1.0f, 2.0f, 3.0f}});
    // Two different low bytes, so that a swapped byte order would show: the archive must hold 1,
    // 2, 0, 0.
    props.objectId = 0x0201;
    const std::vector<std::uint8_t> bytes = Tools::WriteCollisionAsset(props);
    const std::uint32_t n = Tools::kCollisionHolderBytes + Tools::kCollisionVolumeBytes;
    EXPECT_EQ(bytes[10], static_cast<std::uint8_t>(n >> 8));  // big-endian object memory size
    EXPECT_EQ(bytes[11], static_cast<std::uint8_t>(n));
    // The archive follows the 12-byte header, the n bytes of object memory, and 12 more for BNRY,
    // the version and LTLE.
    const std::size_t archive = 12 + n + 12;
    // kind 0, holder version 1, descriptor version 1 with one volume, object id low byte first
    EXPECT_EQ(Slice(bytes, archive, 20),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0}));
    // the volume ends with type 4 and the half extent 3.0f
    EXPECT_EQ(Slice(bytes, bytes.size() - 16, 16),
              (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}));
}

TEST(CollisionWriter, MeshesLayOutTheirUnitsAndRefuseWhatTheFormatCannotHold) {
    Tools::CollisionMeshSource mesh;
    mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    // The triangles share the edge between vertices 1 and 2 and carry the same group and surface
    // ids. They come out as one four-cornered unit, not two units.
    mesh.triangles = {{{0, 1, 2}, {0, 0, 0}, 0x1234, 7}, {{3, 2, 1}, {0, 0, 0}, 0x1234, 7}};
    mesh.unitKind = 2;
    mesh.ids = true;
    // Two bytes hold 0x1234 in full. The unit is then 1 flag byte, 4 indices, 2 group bytes and 1
    // surface byte, the 8 bytes compared below.
    mesh.groupIdSize = 2;
    const std::vector<std::uint8_t> archive = Tools::WriteCollisionArchive(mesh);
    // One quad unit: flags (kind 2, both ids), four indices, group id 0x1234 low byte first, surface id.
    EXPECT_EQ(Slice(archive, archive.size() - 8, 8), (std::vector<std::uint8_t>{0xC2, 0, 1, 2, 3, 0x34, 0x12, 7}));

    Tools::CollisionMeshSource wide = mesh;
    wide.vertexMode = 1;
    wide.granularity = 0.0001f;
    wide.vertices[3] = {100.0f, 0, 1};  // a million steps from the base
    EXPECT_TRUE(Tools::WriteCollisionAsset(wide).empty());
    // Copied from the good mesh, not from the wide one, so the group id size is the only thing
    // left to refuse.
    Tools::CollisionMeshSource odd = mesh;
    odd.groupIdSize = 3;
    EXPECT_TRUE(Tools::WriteCollisionAsset(odd).empty());
}

}  // namespace

namespace {

TEST(CollisionMeshText, ShapesBecomeOutwardTrianglesAndBadLinesAreRefusedByNumber) {
    Tools::CollisionMeshSource mesh;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseCollisionMeshText("# a floor and a block on it\ngranularity 0.02\n"
                                      "quad -2 -2 2 2 0\nbox 0 0 0 1 0.5 1  # top and sides\n",
                                      mesh, error))
        << error;
    EXPECT_FLOAT_EQ(mesh.granularity, 0.02f);
    // Two triangles for the quad and ten for the box, whose underside is left out. The floor takes
    // 0 and 1, and the box's top 2 and 3.
    ASSERT_EQ(mesh.triangles.size(), 12u);
    // Every face looks out of its shape: the floor and the block's top up, the block's first side to -z.
    const auto normal = [&](std::size_t t) {
        const auto& v = mesh.vertices;
        const auto& a = v[mesh.triangles[t].v[0]];
        const auto& b = v[mesh.triangles[t].v[1]];
        const auto& c = v[mesh.triangles[t].v[2]];
        // The cross product of two edges from the first corner gives the facing, and only its sign
        // is tested, so it is not normalised. For corners (0,0,0), (0,0,1), (1,0,0) the edges are
        // (0,0,1) and (1,0,0), and the product is (0,1,0), which is up.
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        return std::array<float, 3>{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
    };
    EXPECT_GT(normal(0)[1], 0.0f);
    EXPECT_GT(normal(1)[1], 0.0f);
    EXPECT_GT(normal(3)[1], 0.0f);
    EXPECT_LT(normal(4)[2], 0.0f);
    EXPECT_GT(normal(11)[0], 0.0f);
    EXPECT_FALSE(Tools::WriteCollisionAsset(mesh).empty());

    // These messages are compared whole, so any change of wording in the parser must be repeated
    // here. Extents must grow along each axis: the box with Y from 0 to 0 is refused just like the
    // quad with X from 1 to 0.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"", "no shapes"},
        {"# nothing\n\n", "no shapes"},
        {"quad 0 0 1 1 0\nwedge 0 0 0\n", "line 2: unknown shape 'wedge'"},
        {"quad 0 0 1 1\n", "line 1: quad takes X0 Z0 X1 Z1 Y"},
        {"quad 0 0 1 1 0 7\n", "line 1: quad takes X0 Z0 X1 Z1 Y"},
        {"quad 0 0 one 1 0\n", "line 1: quad takes X0 Z0 X1 Z1 Y"},
        {"quad 0 0 1 1 nan\n", "line 1: quad takes X0 Z0 X1 Z1 Y"},
        {"quad 1 0 0 1 0\n", "line 1: quad's extent is empty or inverted"},
        {"box 0 0 0 1 0 1\n", "line 1: box's extent is empty or inverted"},
        {"box 0 0 0 1 1e39 1\n", "line 1: box takes X0 Y0 Z0 X1 Y1 Z1"},
        {"granularity 0\nquad 0 0 1 1 0\n", "line 1: granularity takes one positive number"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(Tools::ParseCollisionMeshText(b.text, mesh, error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
    }
    // Read from a file, the file is named: the board's own source reads, a missing one is said.
    EXPECT_TRUE(Tools::ReadCollisionMeshFile("data/demo/board_collision.txt", mesh, error)) << error;
    // The paths are relative, so the test has to run from the folder that holds data. A file that
    // cannot be opened has no line to name, so only its path is given.
    EXPECT_FALSE(Tools::ReadCollisionMeshFile("data/demo/no_such_collision.txt", mesh, error));
    EXPECT_EQ(error, "data/demo/no_such_collision.txt: cannot be read");
}

}  // namespace

namespace {

TEST(CollisionPropsText, LinesBecomePlacedVolumesAndBadLinesAreRefusedByNumber) {
    Tools::CollisionPropsSource props;
    std::string error;
    ASSERT_TRUE(Tools::ParseCollisionPropsText("# a slab and a ball on it\nbox -2 0 -1 2 0.5 1\nsphere 0.25 1 0.75 0\n",
                                               props, error))
        << error;
    ASSERT_EQ(props.volumes.size(), 2u);
    const Tools::CollisionVolumeSource& slab = props.volumes[0];
    EXPECT_EQ(slab.type, 4u);
    EXPECT_TRUE(slab.placed);
    // A box is given by two corners but stored as half extents and a centre: Y from 0 to 0.5
    // becomes 0.25 here and a centre height of 0.25 in row 3.
    EXPECT_EQ((std::array<float, 3>{slab.dimensions[0], slab.dimensions[1], slab.dimensions[2]}),
              (std::array<float, 3>{2.0f, 0.25f, 1.0f}));
    EXPECT_EQ((std::array<float, 3>{slab.rows[3][0], slab.rows[3][1], slab.rows[3][2]}),
              (std::array<float, 3>{0.0f, 0.25f, 0.0f}));
    EXPECT_EQ(slab.rows[0][0], 1.0f);  // unturned
    const Tools::CollisionVolumeSource& ball = props.volumes[1];
    EXPECT_EQ(ball.type, 1u);
    EXPECT_EQ(ball.radius, 0.25f);
    // The ball's centre goes into row 3 unchanged. At height 0.75 with radius 0.25 it just touches
    // the slab's top at 0.5.
    EXPECT_EQ((std::array<float, 3>{ball.rows[3][0], ball.rows[3][1], ball.rows[3][2]}),
              (std::array<float, 3>{1.0f, 0.75f, 0.0f}));
    EXPECT_FALSE(Tools::WriteCollisionAsset(props).empty());

    // The shapes differ from the mesh text's: quad is unknown here. A sphere of radius 0 is
    // refused for its radius, but an infinite coordinate counts as a malformed line.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"", "no shapes"},
        {"box 0 0 0 1 1 1\nquad 0 0 1 1 0\n", "line 2: unknown shape 'quad'"},
        {"box 0 0 0 1 1\n", "line 1: box takes X0 Y0 Z0 X1 Y1 Z1"},
        {"box 0 0 1 1 1 0\n", "line 1: box's extent is empty or inverted"},
        {"sphere 0 0 0 0\n", "line 1: sphere's radius is not positive"},
        {"sphere 1 0 0 inf\n", "line 1: sphere takes R X Y Z"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(Tools::ParseCollisionPropsText(b.text, props, error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
    }
}

}  // namespace
