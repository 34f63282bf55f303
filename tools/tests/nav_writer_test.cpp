/*
 * Checks that text descriptions of navigation meshes and worlds become big-endian binary images.
 * Each good case goes through a Read function into a source structure and from there through a
 * Write function into bytes, whose total size and chosen words are then compared at fixed offsets.
 * Malformed text must stop at the reading step with an exact message.
 */
#include "tools/formats/nav_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads four bytes, most significant first. The caller must keep at + 3 inside the vector, as
// nothing is checked here. The casts come before the shifts because a byte would otherwise be
// promoted to a signed int.
[[nodiscard]] std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The triangles share the diagonal between vertices 0 and 2. Only the second has flags, which lets
// a test tell its record from the first.
constexpr const char* kSquare = R"(# two triangles over a unit square
v 0 0 0
v 1 0 0
v 1 0 1
v 0 0 1
t 0 1 2
t 0 2 3 flags 9
connection 0 -1
special 1
)";

TEST(NavWriterTest, MeshFromTextLaysOutEveryPartBigEndian) {
    Tools::NavMeshSource mesh;
    std::string error;
    ASSERT_TRUE(Tools::ReadNavMeshText(kSquare, mesh, error)) << error;
    const std::vector<std::uint8_t> body = Tools::WriteNavMesh(mesh);
    // An 80-byte header, 16 bytes a vertex, 96 a triangle and one word for each list entry. The
    // three entries are 0 and -1 for connections and 1 for specials, so the -1 is stored and
    // counted too.
    ASSERT_EQ(body.size(), 80u + 4 * 16 + 2 * 96 + 3 * 4);
    EXPECT_EQ(Be32(body, 0x0C), 4u);  // vertices
    EXPECT_EQ(Be32(body, 0x30), 2u);  // triangles
    EXPECT_EQ(Be32(body, 0x34), 2u);  // connection list, ended early by -1
    EXPECT_EQ(Be32(body, 0x40), 1u);  // special list
    const std::size_t second = 80 + 4 * 16 + 96;
    EXPECT_EQ(Be32(body, second), 1u);         // local id
    EXPECT_EQ(Be32(body, second + 0x40), 9u);  // flags
    // Its edge 0 (vertices 0 and 2) is shared with triangle 0; edges 2-3 and 3-0 are open.
    EXPECT_EQ(Be32(body, second + 0x44), 0u);
    EXPECT_EQ(Be32(body, second + 0x48), 0xFFFFFFFFu);
    EXPECT_EQ(body[second + 0x0A], 0);
    EXPECT_EQ(body[second + 0x0B], 1);
    // The second word after the triangles is the stored -1 that ends the connections.
    EXPECT_EQ(Be32(body, 80 + 4 * 16 + 2 * 96 + 4), 0xFFFFFFFFu);
}

TEST(NavWriterTest, DynamicMeshCarriesTheVertexCopy) {
    Tools::NavMeshSource mesh;
    std::string error;
    // The extra first line sets the word at 0x08 and adds a second block of 4 * 16 vertex bytes;
    // the rest of the size is unchanged.
    ASSERT_TRUE(Tools::ReadNavMeshText(std::string("dynamic\n") + kSquare, mesh, error)) << error;
    const std::vector<std::uint8_t> body = Tools::WriteNavMesh(mesh);
    EXPECT_EQ(Be32(body, 0x08), 1u);
    EXPECT_EQ(body.size(), 80u + 2 * 4 * 16 + 2 * 96 + 3 * 4);
}

TEST(NavWriterTest, RefusesMalformedText) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Errors found while reading a record carry its line number, while the last two, about
    // triangles that do not exist, carry none. In the second case only vertex 0 has been given, so
    // index 1 is refused.
    const Case cases[] = {
        {"v 0 0\n", "line 1: a vertex is three numbers"},
        {"v 0 0 0\nt 0 0 1\n", "line 2: vertex index '1' is not a vertex given before"},
        {"v 0 0 0\nt 0 0 0 colour 3\n", "line 2: unknown triangle field 'colour'"},
        {"mesh\n", "line 1: unknown record 'mesh'"},
        {"v 0 0 0\nt 0 0 0\nconnection 1\n", "a list names a triangle that is not there"},
        {"v 0 0 0\nt 0 0 0 edges 0 4 -1\n", "an edge names a triangle that is not there"},
    };
    for (const Case& c : cases) {
        Tools::NavMeshSource mesh;
        std::string error;
        EXPECT_FALSE(Tools::ReadNavMeshText(c.text, mesh, error)) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

TEST(NavWriterTest, WorldFromTextListsEachZonesLinks) {
    Tools::NavWorldSource world;
    std::string error;
    ASSERT_TRUE(
        Tools::ReadNavWorldText("zone Hall 0 0 0\nzone Yard 10 0 0\nlink 0 1 5 0 0 6 0 0\n"
                                "link 1 0 6 0 0 5 0 0 closed\nobstruction 77\n",
                                world, error))
        << error;
    const std::vector<std::uint8_t> body = Tools::WriteNavWorld(world);
    // A 48-byte header, 128 bytes a zone, 80 a link and two closing words, the first of them the
    // obstruction read below.
    ASSERT_EQ(body.size(), 48u + 2 * 128 + 2 * 80 + 4 + 4);
    EXPECT_EQ(Be32(body, 0x08), 2u);
    // Building the string from a pointer needs the name to end in a zero byte inside its record.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[48 + 0x10])), "Hall");
    // A link counts for the zone it names first, so "link 0 1" adds nothing to Yard, which is zone
    // 1.
    EXPECT_EQ(Be32(body, 48 + 128 + 0x48), 1u);       // Yard has one link:
    EXPECT_EQ(body[48 + 128 + 0x60 + 1], 1);          // the second connection,
    EXPECT_EQ(Be32(body, 48 + 256 + 80 + 0x3C), 0u);  // which is closed
    EXPECT_EQ(Be32(body, 48 + 256 + 160), 77u);

    EXPECT_FALSE(Tools::ReadNavWorldText("zone A 0 0 0\nlink 0 3 0 0 0 1 1 1\n", world, error));
    EXPECT_EQ(error, "line 2: a link names a zone not given before");
    // A name of 48 characters is too long, though the message is left unchecked.
    EXPECT_FALSE(Tools::ReadNavWorldText("zone " + std::string(48, 'n') + " 0 0 0\n", world, error));
}

}  // namespace
