/*
 * Exercises NavigationManager on bodies built in memory: id tagging, slots, joined borders,
 * dynamic meshes, the world map and the refusal of malformed data. The manager writes into the
 * caller's bytes, so tests register a vector and read the result back from the same vector through
 * Tri and Be. A mesh body is an 80-byte big-endian header, 16-byte vertices, a second vertex run
 * if the header claims a copy, 96-byte triangles and then lists of 4-byte entries. Register does
 * not check the outcome; a refusal shows in the slot lookup and, for malformed bodies, in
 * `capture`.
 */
#include "world/navigation_manager/navigation_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/os_report.h"
#include "world/navigation_manager/tests/nav_fixtures.h"

namespace {

using nav_test::Mesh;
using nav_test::Square;
using nav_test::World;

// Register uses this zone for each mesh, so releasing a static one needs the same number.
constexpr std::uint32_t kZone = 3;

class NavigationManagerTest : public testing::Test {
protected:
    // The three distances differ so that the height queries can be told apart. Success is not
    // asserted, because several tests expect a refusal.
    void Register(std::vector<std::uint8_t>& body, std::uint32_t cell, bool dynamic = false,
                  const char* name = "mesh") {
        nav.RegisterNavigation(kZone, cell, dynamic, 0.75f, 1.5f, 2.0f, name, body.data(),
                               static_cast<std::uint32_t>(body.size()));
    }
    // Returns triangle i inside the body itself, so later changes by the manager show through the
    // reference. The offset skips the header and one or two vertex runs: a static square starts
    // its triangles at 80 + 64 = 144, a dynamic one at 80 + 128 = 208.
    [[nodiscard]] const Nav::NavTriangle& Tri(const std::vector<std::uint8_t>& body, int i) const {
        return reinterpret_cast<const Nav::NavTriangle*>(body.data() + 80 +
                                                         16 * Be(body, 0x0C) * (Be(body, 0x08) != 0 ? 2 : 1))[i];
    }
    // Copies four bytes into a big-endian field and lets it convert, which avoids reading through
    // a misaligned pointer. `at` must leave four bytes before the end.
    [[nodiscard]] static std::int32_t Be(const std::vector<std::uint8_t>& body, std::size_t at) {
        Image::BeI32 v;
        std::memcpy(&v, body.data() + at, 4);
        return v;
    }

    NavigationManager nav;
    Host::ReportCapture capture;
};

TEST_F(NavigationManagerTest, StaticRegistrationTagsIdsWithTheCellOnce) {
    std::vector<std::uint8_t> body = Mesh(Square(0.0f));
    Register(body, 7);
    ASSERT_EQ(nav.FindSlotIndex(body.data()), 0) << capture.Text();
    EXPECT_TRUE(nav.IsLoaded(kZone, 7));
    EXPECT_TRUE(nav.IsCellLoaded(7));
    EXPECT_TRUE(nav.IsZoneLoaded(kZone));
    EXPECT_EQ(Tri(body, 1).m_ThisTriangleId, 0x00070001);
    // Edge 0 of triangle 1 runs along the diagonal from vertex 0 to vertex 2. Neighbour ids are
    // tagged like the triangle's own id, while an open edge stays -1.
    EXPECT_EQ(Tri(body, 1).m_EdgeConnections[0], 0x00070000);  // the other triangle of the square
    EXPECT_EQ(Tri(body, 1).m_EdgeConnections[1], -1);
    EXPECT_EQ(nav.GetNavTriangle(0x00070001), &Tri(body, 1));
    EXPECT_EQ(nav.GetNavTriangle(0x00070002), nullptr);  // index equal to the count
    EXPECT_FALSE(nav.ValidTriIndex(0x00070002));
    EXPECT_EQ(nav.GetNavTriangle(0x00080000), nullptr);
    EXPECT_EQ(std::string(nav.Slot(0).m_Filename), "mesh");

    // A second static mesh of the same zone and cell changes nothing.
    std::vector<std::uint8_t> other = Mesh(Square(5.0f));
    Register(other, 7);
    EXPECT_EQ(nav.FindSlotIndex(other.data()), -1);
    // Offset 144 is the id of triangle 0. It is still 0, so the refused body was not tagged.
    EXPECT_EQ(Be(other, 80 + 4 * 16), 0);

    // Registered again after its release, the body keeps one tag, the new cell's.
    nav.UnRegisterNavigation(kZone, 7);
    EXPECT_FALSE(nav.IsCellLoaded(7));
    // The body still carries cell 7 from its first registration. The upper half has to be
    // replaced: combining 7 and 9 with OR would give 0x000F.
    Register(body, 9);
    EXPECT_EQ(Tri(body, 1).m_ThisTriangleId, 0x00090001);
    EXPECT_EQ(Tri(body, 1).m_EdgeConnections[0], 0x00090000);
}

TEST_F(NavigationManagerTest, DynamicMeshesGetMadeUpCellsThatWrapAfter250) {
    std::vector<std::uint8_t> body = Mesh("dynamic\n" + Square(0.0f));
    // The cell passed in is not used for a dynamic mesh; the made-up number appears in the slot
    // instead.
    Register(body, 7, true);
    Register(body, 7, true);  // the same body fills a new slot each time
    EXPECT_EQ(nav.Slot(0).m_CellId, 0x3500u);
    EXPECT_EQ(nav.Slot(1).m_CellId, 0x3501u);
    EXPECT_EQ(Tri(body, 1).m_ThisTriangleId, 0x35010001);  // retagged, not tagged twice
    EXPECT_EQ(Tri(body, 1).m_EdgeConnections[0], 0x35010000);
    nav.UnRegisterNavigation(0);
    nav.UnRegisterNavigation(1);
    // Two numbers are used up already, and this loop uses 249 more, so 0x3500 to 0x35FA (250) are
    // gone and the next registration starts again at 0x3500. Releasing slot 0 each time keeps the
    // twenty slots from filling up.
    for (int i = 2; i < 251; ++i) {
        Register(body, 7, true);
        nav.UnRegisterNavigation(0);
    }
    Register(body, 7, true);  // the 252nd
    EXPECT_EQ(nav.Slot(0).m_CellId, 0x3500u);
    EXPECT_EQ(static_cast<std::uint32_t>(Tri(body, 0).m_ThisTriangleId.Get()) >> 24, 0x35u);
}

TEST_F(NavigationManagerTest, TwentySlotsThenSilence) {
    std::vector<std::vector<std::uint8_t>> bodies;
    for (int i = 0; i < 21; ++i) {
        // Squares one unit wide placed three units apart leave gaps of two units, so no borders
        // are joined.
        bodies.push_back(Mesh(Square(static_cast<float>(3 * i))));
    }
    for (int i = 0; i < 21; ++i) {
        Register(bodies[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(nav.FindSlotIndex(bodies[19].data()), 19);
    EXPECT_EQ(nav.FindSlotIndex(bodies[20].data()), -1);
    EXPECT_FALSE(nav.IsCellLoaded(20));
    // A full table is not reported: the twenty-first mesh is dropped without a diagnostic.
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(NavigationManagerTest, HeightsOfTheFirstSlotOfACellElseTwoAndAHalf) {
    std::vector<std::uint8_t> body = Mesh(Square(0.0f));
    Register(body, 4);
    EXPECT_FLOAT_EQ(nav.GetUpHeightForCellId(4), 0.75f);
    EXPECT_FLOAT_EQ(nav.GetBaseHeightForCellId(4), 1.5f);
    EXPECT_FLOAT_EQ(nav.GetAdvancedHeightForCellId(4), 2.0f);
    // Cell 5 has no mesh, so each of the three queries falls back to 2.5.
    for (const float h :
         {nav.GetUpHeightForCellId(5), nav.GetBaseHeightForCellId(5), nav.GetAdvancedHeightForCellId(5)}) {
        EXPECT_FLOAT_EQ(h, 2.5f);
    }
}

TEST_F(NavigationManagerTest, BordersWithinATenthAreJoinedAndSeparatedAgain) {
    std::vector<std::uint8_t> a = Mesh(Square(0.0f));
    std::vector<std::uint8_t> b = Mesh(Square(1.05f));  // its left border lies 0.05 from a's right border
    Register(a, 1);
    Register(b, 2);
    const Nav::NavTriangle& ta = Tri(a, 0);  // edge 1 along x = 1
    const Nav::NavTriangle& tb = Tri(b, 1);  // edge 2 along x = 1.05
    EXPECT_EQ(ta.m_EdgeConnections[1], 0x00020001);
    EXPECT_EQ(ta.m_EdgeType[1], Nav::kEdgeJoined);
    EXPECT_NE(ta.Flags() & Nav::NavTriFlag_Connected, 0u);
    EXPECT_EQ(tb.m_EdgeConnections[2], 0x00010000);
    EXPECT_EQ(tb.m_EdgeType[2], Nav::kEdgeJoined);
    // Triangle 0 of b has its border at x = 2.05, away from a, so the flag is set per triangle and
    // not for the whole mesh.
    EXPECT_EQ(Tri(b, 0).Flags() & Nav::NavTriFlag_Connected, 0u);

    // Releasing one mesh undoes the join on both sides: the bytes of a are restored, and b no
    // longer names a triangle of a cell that is gone.
    nav.UnRegisterNavigation(kZone, 1);
    EXPECT_EQ(ta.m_EdgeConnections[1], -1);
    EXPECT_EQ(ta.m_EdgeType[1], Nav::kEdgeOpen);
    EXPECT_EQ(ta.Flags() & Nav::NavTriFlag_Connected, 0u);
    EXPECT_EQ(tb.m_EdgeConnections[2], -1);
    EXPECT_EQ(tb.m_EdgeType[2], Nav::kEdgeOpen);
    EXPECT_EQ(tb.Flags() & Nav::NavTriFlag_Connected, 0u);
    EXPECT_EQ(tb.m_EdgeConnections[0], 0x00020000);  // its own neighbour stays

    // Two tenths apart nothing is joined; a list ended by -1 joins nothing after it.
    std::vector<std::uint8_t> far = Mesh(Square(2.25f));
    Register(far, 3);
    EXPECT_EQ(Tri(b, 0).m_EdgeConnections[1], -1);
    // `cut` and `early` cover the same square to the left of a. The list of `cut` names both
    // triangles ahead of the -1, while `early` has the -1 first, so its triangle 0 is never
    // considered.
    std::vector<std::uint8_t> cut = Mesh(Square(-1.0f) + "connection -1\n");
    std::vector<std::uint8_t> early = Mesh("v -1 0 0\nv 0 0 0\nv 0 0 1\nv -1 0 1\nt 0 1 2\nt 0 2 3\nconnection -1 0\n");
    nav.UnRegisterNavigation(kZone, 2);
    Register(a, 1);
    Register(early, 4);
    EXPECT_EQ(Tri(a, 1).m_EdgeConnections[2], -1);
    Register(cut, 5);
    EXPECT_EQ(Tri(a, 1).m_EdgeConnections[2], 0x00050000);
}

TEST_F(NavigationManagerTest, SpecialTrianglesStartOffAndJoinTheirOwnDynamicList) {
    // The edges are written as -1, so the two triangles begin unconnected although they share the
    // diagonal. One list marks triangle 1 as special; the other names triangle 0 as the partner it
    // may join.
    std::vector<std::uint8_t> body = Mesh(
        "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nt 0 1 2 edges -1 -1 -1\nt 0 2 3 flags 0x20001 edges -1 -1 -1\n"
        "special 1\ndynamics 0\n");
    Register(body, 6);
    const Nav::NavTriangle& special = Tri(body, 1);
    // The text sets the flag, but registration clears it.
    EXPECT_EQ(special.Flags() & Nav::NavTriFlag_On, 0u);
    nav.ConnectSpecialTriangles(0);
    EXPECT_NE(special.Flags() & Nav::NavTriFlag_On, 0u);
    // The join is made on both sides of the diagonal: edge 0 of the special triangle and edge 2 of
    // triangle 0.
    EXPECT_EQ(special.m_EdgeConnections[0], 0x00060000);
    EXPECT_EQ(Tri(body, 0).m_EdgeConnections[2], 0x00060001);
    nav.DisconnectSpecialTriangles(0);
    EXPECT_EQ(special.Flags() & (Nav::NavTriFlag_On | Nav::NavTriFlag_Connected), 0u);
    EXPECT_EQ(special.m_EdgeConnections[0], -1);
    EXPECT_EQ(Tri(body, 0).m_EdgeConnections[2], -1);
}

TEST_F(NavigationManagerTest, UpdateMovesADynamicMeshFromItsCopy) {
    // The vertex order makes the normal point up: (0,0,1) x (1,0,0) = (0,1,0).
    std::vector<std::uint8_t> body = Mesh("dynamic\nv 0 0 0\nv 0 0 1\nv 1 0 0\nt 0 1 2\n");
    Register(body, 0, true);
    cMatrix m;
    m.BuildTranslation(cVector(10.0f, 2.0f, 0.0f));
    nav.UpdateNavigation(0, m);
    nav.UpdateNavigation(0, m);  // from the untransformed copy, not the moved vertices
    const cVector v = nav.GetNavVertices(0x35000000)[2].m_Pos.Get();
    // Vertex 2 starts at x = 1, so 1 + 10 = 11. Moving the already moved vertices a second time
    // would give 21, and a height of 4.
    EXPECT_FLOAT_EQ(v.x, 11.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    const cVector n = Tri(body, 0).m_Normal.Get();
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    const cVector c = Tri(body, 0).m_Centre.Get();
    EXPECT_FLOAT_EQ(c.x, 10.0f + 1.0f / 3.0f);
}

// Each case spoils one field of a good mesh; the body is refused with a diagnostic and fills no slot.
TEST_F(NavigationManagerTest, RefusesBodiesThatOverrunOrNameWhatIsNotThere) {
    // Layout of this body: triangles from 144, lists from 336, with two connection entries at 336
    // and 340 and the special entry at 344.
    const std::vector<std::uint8_t> good = Mesh(Square(0.0f) + "special 1\n");
    const std::size_t tri0 = 80 + 4 * 16;
    const std::size_t lists = tri0 + 2 * 96;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Writes a 4-byte value in the body's big-endian order, whatever the order of the machine.
    auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
        const Image::BeI32 field(v);
        std::memcpy(b.data() + at, &field, 4);
    };
    // Each case names the text expected in the diagnostic. Several values sit just past the limit:
    // vertex index 4 of four vertices, or neighbour and list entry 2 of two triangles. A count of
    // 0x7FFFFFFF would overflow 32 bits when multiplied by the entry size, so the size check has
    // to withstand that. An entry of -7 shows that -1 is the one negative value with a meaning.
    const Case cases[] = {
        {"negative count", [&](auto& b) { put(b, 0x0C, -1); }},
        {"run past the end", [&](auto& b) { put(b, 0x30, 3); }},
        {"run past the end", [&](auto& b) { put(b, 0x34, 0x7FFFFFFF); }},
        {"run past the end", [&](auto& b) { put(b, 0x08, 1); }},  // claims a vertex copy it lacks
        {"vertex index", [&](auto& b) { b[tri0 + 4] = 0x00, b[tri0 + 5] = 0x04; }},
        {"vertex index", [&](auto& b) { b[tri0 + 6] = 0xFF, b[tri0 + 7] = 0xFF; }},
        {"edge connection", [&](auto& b) { put(b, tri0 + 0x48, 2); }},
        {"triangle id", [&](auto& b) { put(b, tri0, 0x0000FFFF); }},
        {"connection list", [&](auto& b) { put(b, lists, 2); }},
        {"connection list", [&](auto& b) { put(b, lists + 4, -7); }},
        {"special-connection list", [&](auto& b) { put(b, lists + 8, 5); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> body = good;
        c.spoil(body);
        capture.Clear();
        Register(body, 1, false, "spoiled");
        EXPECT_EQ(nav.FindSlotIndex(body.data()), -1) << c.what;
        EXPECT_NE(capture.Text().find(c.what), std::string::npos) << capture.Text();
        EXPECT_NE(capture.Text().find("spoiled"), std::string::npos) << capture.Text();
    }
    // Every cut of a good body is refused; the whole one is taken.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The cuts begin at length 0, where data() of the empty vector may be null.
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        nav.RegisterNavigation(kZone, 1, false, 1, 1, 1, "cut", cut.data(), static_cast<std::uint32_t>(n));
        ASSERT_FALSE(nav.IsCellLoaded(1)) << n;
    }
    std::vector<std::uint8_t> body = good;
    // 47 characters are taken and 48 are refused, so the limit leaves room for a terminator in 48
    // bytes. The refused name is not shortened to fit.
    const std::string longName(48, 'n');
    Register(body, 1, false, longName.c_str());
    EXPECT_FALSE(nav.IsCellLoaded(1));
    Register(body, 1, false, longName.substr(1).c_str());
    EXPECT_TRUE(nav.IsCellLoaded(1));
    EXPECT_EQ(std::string(nav.Slot(0).m_Filename), longName.substr(1));
}

// One triangle laid out byte by byte: a writer and a reader that share a misreading cannot pass together.
TEST_F(NavigationManagerTest, ReadsAHandAssembledBody) {
    std::vector<std::uint8_t> b(80 + 3 * 16 + 96 + 4, 0);
    b[0x0F] = 3;  // vertices
    b[0x33] = 1;  // triangles
    b[0x37] = 1;  // connection list
    // 1.0f in big-endian order.
    const std::uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
    std::memcpy(&b[80 + 16 + 0], one, 4);  // vertex 1 x = 1
    std::memcpy(&b[80 + 32 + 8], one, 4);  // vertex 2 z = 1
    const std::size_t t = 80 + 48;
    // The three indices are 16-bit big-endian values from offset 4 on, so the small numbers go
    // into the second byte of each pair.
    b[t + 5] = 0, b[t + 7] = 1, b[t + 9] = 2;  // vertex indices 0 1 2
    b[t + 0x40] = 0x12, b[t + 0x43] = 0x01;    // flags 0x12000001
    std::memset(&b[t + 0x44], 0xFF, 12);       // no neighbours
    b[t + 0x0E] = 0x01, b[t + 0x0F] = 0x02;    // reach 0x0102
    // The two bytes of the cell differ, so swapped byte order would show in the tag.
    Register(b, 0x0102);
    const Nav::NavTriangle* tri = nav.GetNavTriangle(0x01020000);
    ASSERT_NE(tri, nullptr) << capture.Text();
    EXPECT_EQ(tri->Flags(), 0x12000001u);
    EXPECT_EQ(tri->m_MaxRadius, 0x0102);
    EXPECT_EQ(b[t], 0x01);  // the tag went into the body in place, big-endian
    EXPECT_EQ(b[t + 1], 0x02);
    EXPECT_FLOAT_EQ(nav.GetNavVertices(0x01020000)[2].m_Pos.z, 1.0f);
}

TEST_F(NavigationManagerTest, WorldMapConnectionsOpenAndCloseWithinTenUnits) {
    std::vector<std::uint8_t> world = World(
        "zone Hall 0 0 0\nzone Yard 20 0 0\nlink 0 1 9 0 0 11 0 0 closed\nlink 0 1 0 0 10.5 0 0 12\n"
        "link 1 0 11 0 0 9 0 0\nobstruction 5\nobstruction 6\n");
    // The last four bytes of the body hold the obstruction state, one 32-bit word for both
    // obstructions. The 0xAB written here shows that registration clears whatever the data brings
    // along.
    const std::size_t state = world.size() - 4;
    world[state] = 0xAB;
    nav.RegisterWorldMap("town", world.data(), static_cast<std::uint32_t>(world.size()));
    ASSERT_TRUE(nav.WorldMap().m_InUse) << capture.Text();
    EXPECT_TRUE(nav.WorldMap().m_ObstructionsLoaded);
    EXPECT_EQ(world[state], 0);
    EXPECT_EQ(nav.ObstructionBits().m_DataSize, 1);
    EXPECT_EQ(nav.ObstructionBits().m_MaxIndex, 32u);
    // No level is loaded: every zone is in no cell, so the no-cell query answers with the first zone.
    EXPECT_EQ(nav.GetZoneId(Nav::kNoCell), 0);
    ASSERT_NE(nav.GetZoneInfo(1), nullptr);
    EXPECT_EQ(nav.GetZoneInfo(2), nullptr);
    const Nav::WorldZoneConnections* links = nav.WorldMap().m_pConnections;

    // Zone 0 has two links to choose from. The first starts 9 units from the origin and the second
    // 10.5, so one is within ten units.
    nav.ChangeWorldConnectionStatus(true, Nav::kNoCell, cVector(0.0f, 0.0f, 0.0f));  // nearest 9 away
    EXPECT_EQ(links[0].m_Flags, 1);
    nav.ChangeWorldConnectionStatus(false, Nav::kNoCell, cVector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(links[0].m_Flags, 0);
    // From x = -1.5 the second link is about 10.6 units away, the root of 1.5 * 1.5 + 10.5 * 10.5,
    // so neither link is in reach. It is still open afterwards, which shows that nothing was
    // closed.
    nav.ChangeWorldConnectionStatus(false, Nav::kNoCell, cVector(-1.5f, 0.0f, 0.0f));  // 10.5 away
    EXPECT_EQ(links[0].m_Flags, 0);
    EXPECT_EQ(links[1].m_Flags, 1);
    nav.ChangePortraitWorldConnectionStatus(false, Nav::kNoCell, Nav::kNoCell, cVector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(links[2].m_Flags, 1);  // the from-zone of both cells is zone 0; no link from 0 to 0

    nav.UnRegisterWorldMap();
    // With no map the same query gives -1 instead of the first zone.
    EXPECT_EQ(nav.GetZoneId(Nav::kNoCell), -1);
    EXPECT_EQ(nav.GetZoneInfo(0), nullptr);
}

TEST_F(NavigationManagerTest, RefusesWorldMapsThatNameWhatIsNotThere) {
    const std::vector<std::uint8_t> good = World("zone Hall 0 0 0\nzone Yard 20 0 0\nlink 0 1 9 0 0 11 0 0\n");
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    // The first zone record follows a 48-byte header, so 48 + 0x48 is the connection count of zone
    // 0, tried on both sides of its range. The index at 48 + 0x60 is 16 bits wide, which is why
    // the 1 stands in the upper half of the value.
    const Case cases[] = {
        {"negative count", 0x08, -2},       {"run past the end", 0x0C, 2},
        {"run past the end", 0x1C, 1},      {"outside 0 to 16", 48 + 0x48, 17},
        {"outside 0 to 16", 48 + 0x48, -1}, {"connection index", 48 + 0x60, 0x00010000},  // index 1 of one connection
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> world = good;
        const Image::BeI32 field(c.value);
        std::memcpy(world.data() + c.at, &field, 4);
        capture.Clear();
        nav.RegisterWorldMap("bad", world.data(), static_cast<std::uint32_t>(world.size()));
        EXPECT_FALSE(nav.WorldMap().m_InUse) << c.what;
        EXPECT_NE(capture.Text().find(c.what), std::string::npos) << capture.Text();
    }
    std::vector<std::uint8_t> world = good;
    // The name field is 48 bytes long; filling it whole leaves no terminator for a reader to stop
    // at.
    std::memset(world.data() + 48 + 0x10, 'n', 48);  // a zone name without its end
    nav.RegisterWorldMap("bad", world.data(), static_cast<std::uint32_t>(world.size()));
    EXPECT_FALSE(nav.WorldMap().m_InUse);
    // As with the meshes, each shorter length down to zero must be refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        nav.RegisterWorldMap("cut", cut.data(), static_cast<std::uint32_t>(n));
        ASSERT_FALSE(nav.WorldMap().m_InUse) << n;
    }
}

}  // namespace
