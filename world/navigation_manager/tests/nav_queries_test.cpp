/*
 * Checks ray casts, line of sight and paths on small flat meshes whose answers can be worked out
 * by hand. The ray and line-of-sight tests use a NavigationManager of their own, and Cast refills
 * one shared NavRayData, so the outputs in `ray` belong to the latest cast. The path tests look
 * their triangles up through gNavManager, so cell 9 has to be registered there first. A triangle
 * id holds the cell in its upper 16 bits and the triangle index in its lower 16: 0x00020001 is
 * triangle 1 of cell 2.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/navigation_manager/navigation_manager.h"
#include "world/navigation_manager/navigation_path.h"
#include "world/navigation_manager/tests/nav_fixtures.h"

namespace {

using nav_test::Mesh;
using nav_test::Square;

class NavQueriesTest : public testing::Test {
protected:
    // Registers the body in place and finds its slot by address, so the vector must not be resized
    // while it is in use.
    void Register(std::vector<std::uint8_t>& body, std::uint32_t zone, std::uint32_t cell, bool dynamic = false) {
        nav.RegisterNavigation(zone, cell, dynamic, 0.5f, 1.0f, 1.0f, "mesh", body.data(),
                               static_cast<std::uint32_t>(body.size()));
        ASSERT_NE(nav.FindSlotIndex(body.data()), -1);
    }
    // Clears `ray`, sets the segment and lets `edit` change the filters last, so each cast starts
    // from the defaults and no setting carries over. The default `edit` does nothing. Returns the
    // id of the triangle hit, or -1.
    [[nodiscard]] std::int32_t Cast(
        const cVector& p1, const cVector& p2, void (*edit)(NavRayData&) = [](NavRayData&) {}) {
        ClearNavRayData(ray);
        ray.m_p1 = p1;
        ray.m_p2 = p2;
        edit(ray);
        return nav.RayCast(0, ray);
    }

    NavigationManager nav;
    NavRayData ray;
};

TEST_F(NavQueriesTest, SegmentHitsAtItsEndButNotAtItsStart) {
    std::vector<std::uint8_t> floor = Mesh(Square(0.0f));
    Register(floor, 1, 2);
    // x = 0.75, z = 0.25 lies well inside triangle 0, where z is below x, and away from the shared
    // diagonal, so one triangle alone can answer.
    EXPECT_EQ(Cast(cVector(0.75f, 1.0f, 0.25f), cVector(0.75f, 0.0f, 0.25f)), 0x00020000);
    EXPECT_FLOAT_EQ(ray.m_HitPoint.y, 0.0f);
    EXPECT_FLOAT_EQ(ray.m_HitNormal.y, nav.GetNavTriangle(0x00020000)->m_Normal.y);  // the stored normal
    // Two zero normals would also pass the comparison above. The sign is left open here.
    EXPECT_NE(ray.m_HitNormal.y, 0.0f);
    EXPECT_EQ(Cast(cVector(0.75f, 0.0f, 0.25f), cVector(0.75f, -1.0f, 0.25f)), -1);
    EXPECT_EQ(Cast(cVector(0.75f, 0.5f, 0.25f), cVector(0.75f, 0.5f, 0.25f)), -1);  // degenerate
    EXPECT_EQ(Cast(cVector(0.75f, 2.0f, 0.25f), cVector(0.75f, 0.5f, 0.25f)), -1);  // short of the floor
    EXPECT_EQ(ray.m_HitPoint.x, 0.0f);  // a miss leaves the outputs as they were (cleared here)
    // Slanted, both faces count: from below the floor upward.
    EXPECT_EQ(Cast(cVector(0.1f, -1.0f, 0.5f), cVector(0.3f, 1.0f, 0.6f)), 0x00020001);
    EXPECT_NEAR(ray.m_HitPoint.x, 0.2f, 1e-5f);

    cVector hit;
    // Tests one named triangle instead of searching: triangle 0 is hit, its neighbour is not, and
    // an id of cell 3, where nothing is registered, gives false.
    EXPECT_TRUE(nav.DoesRayIntersect(cVector(0.75f, 1.0f, 0.25f), cVector(0.75f, -1.0f, 0.25f), hit, 0x00020000));
    EXPECT_FALSE(nav.DoesRayIntersect(cVector(0.75f, 1.0f, 0.25f), cVector(0.75f, -1.0f, 0.25f), hit, 0x00020001));
    EXPECT_FALSE(nav.DoesRayIntersect(cVector(0.75f, 1.0f, 0.25f), cVector(0.75f, -1.0f, 0.25f), hit, 0x00030000));
}

TEST_F(NavQueriesTest, StackedMeshesOfOneCellGiveTheLowerSlot) {
    std::vector<std::uint8_t> upper = Mesh(Square(0.0f, 1.0f));
    std::vector<std::uint8_t> lower = Mesh(Square(0.0f, 0.0f));
    // The zones differ because a second static mesh of the same zone and cell would not be
    // registered.
    Register(lower, 1, 4);
    Register(upper, 2, 4);  // nearer to the start of the cast, but in the later slot
    EXPECT_EQ(Cast(cVector(0.75f, 3.0f, 0.25f), cVector(0.75f, -1.0f, 0.25f)), 0x00040000);
    // Both meshes give triangle 0 of cell 4 the same id, so the height is what tells which of them
    // was hit.
    EXPECT_FLOAT_EQ(ray.m_HitPoint.y, 0.0f);
}

TEST_F(NavQueriesTest, SearchOrderAndFilters) {
    // Flags 0x41 make triangle 0 a wormhole and 0x20001 makes triangle 1 a special triangle. A
    // vertical line at x 0.75, z 0.25 meets the first; one at x 0.25, z 0.75 meets the second.
    std::vector<std::uint8_t> walls =
        Mesh("v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nt 0 1 2 flags 0x41\nt 0 2 3 flags 0x20001\nconnection 0 1\n");
    std::vector<std::uint8_t> ground = Mesh(Square(0.0f, -1.0f));
    std::vector<std::uint8_t> lift = Mesh("dynamic\n" + Square(0.0f, -2.0f));
    Register(walls, 1, 7);
    const cVector top(0.75f, 1.0f, 0.25f);
    const cVector bottom(0.75f, -3.0f, 0.25f);
    EXPECT_EQ(Cast(top, bottom), -1);  // a wormhole is never hit
    EXPECT_EQ(Cast(cVector(0.25f, 1.0f, 0.75f), cVector(0.25f, -3.0f, 0.75f)), -1);
    EXPECT_EQ(Cast(cVector(0.25f, 1.0f, 0.75f), cVector(0.25f, -3.0f, 0.75f),
                   [](NavRayData& r) { r.m_CanSeeSpecial = true; }),
              0x00070001);
    Register(ground, 1, 8);
    // The cast passes through the wormhole at y = 0 and goes on to the ground at y = -1.
    EXPECT_EQ(Cast(top, bottom), 0x00080000);
    // Only the last cell: another cell's mesh is not searched, and with no cell every mesh is.
    EXPECT_EQ(Cast(top, bottom,
                   [](NavRayData& r) {
                       r.m_OnlyCheckLastCellId = true;
                       r.m_LastCellId = 7;
                   }),
              -1);
    // The last cell is left as ClearNavRayData sets it, which stands for no cell.
    EXPECT_EQ(Cast(top, bottom, [](NavRayData& r) { r.m_OnlyCheckLastCellId = true; }), 0x00080000);
    // A dynamic mesh under the start point is searched first, even though it lies further down.
    Register(lift, 0, 0, true);
    // The id carries the made-up cell 0x3500 in place of the 0 passed to Register. The lift lies
    // at y = -2, below the ground at y = -1.
    EXPECT_EQ(Cast(top, bottom), 0x35000000);
    EXPECT_EQ(Cast(top, bottom, [](NavRayData& r) { r.m_IgnoreDynamic = true; }), 0x00080000);
    EXPECT_EQ(Cast(cVector(5.0f, 1.0f, 5.0f), cVector(5.0f, -3.0f, 5.0f)), -1);  // outside every box
}

TEST_F(NavQueriesTest, LineOfSightAnswersErrorAndTouchesNothing) {
    for (const bool box : {false, true}) {
        NavLOSData los;
        ClearNavLOSData(los);
        los.m_From = cVector(1.0f, 2.0f, 3.0f);
        los.m_UseBoxConstrain = box;
        los.m_BoxSize = cVector(4.0f, 4.0f, 4.0f);
        NavLOSData before;
        // A raw copy takes the padding bytes along, so the memcmp below can compare the whole
        // structure.
        std::memcpy(&before, &los, sizeof los);
        EXPECT_EQ(nav.IsLineOfSight(0, los), NavLOS_Error);
        EXPECT_EQ(std::memcmp(&before, &los, sizeof los), 0);
    }
    NavLOSData los;
    ClearNavLOSData(los);
    EXPECT_EQ(los.m_StartTri, -1);
    // 0x7FFF is the starting value for a cell that is not known yet; the world path below uses it
    // too.
    EXPECT_EQ(los.m_FromCellId, 0x7FFFu);
    EXPECT_FLOAT_EQ(los.m_UpHeight, 0.5f);
    EXPECT_FLOAT_EQ(los.m_CheckHeight, 2.5f);
    EXPECT_FLOAT_EQ(los.m_BoxPosition.xa.x, 1.0f);
}

// Paths work over the global manager.
class NavPathTest : public testing::Test {
protected:
    // Ids in these tests start with 0x0009 because the mesh is registered under cell 9.
    void SetUp() override {
        gNavManager.RegisterNavigation(1, 9, false, 0.5f, 1.0f, 1.0f, "path", floor.data(),
                                       static_cast<std::uint32_t>(floor.size()));
        ASSERT_TRUE(gNavManager.IsCellLoaded(9));
    }
    // Runs before the fixture's members are destroyed, so `floor` still exists while the global
    // manager lets go of it.
    void TearDown() override { gNavManager.UnRegisterNavigation(1, 9); }

    std::vector<std::uint8_t> floor = Mesh(Square(0.0f));
};

TEST_F(NavPathTest, AClearedPathAnswersWithItsDestination) {
    NavigationPath path;
    path.m_DestinationPoint = cVector(4.0f, 5.0f, 6.0f);
    cVector out;
    EXPECT_TRUE(path.GetNextPoint(out));
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    // With no triangles in the path there is no edge to shift the point along, so the offset
    // changes nothing.
    EXPECT_TRUE(path.GetNextPointWithOffset(out, cVector(1.0f, 0.0f, 0.0f), 0.25f));
    EXPECT_FLOAT_EQ(out.z, 6.0f);
    // The return value tells a path with no further point from one that has it; `out` still holds
    // the destination.
    EXPECT_FALSE(path.GetPointAfterNext(out, cVector(1.0f, 0.0f, 0.0f), 0.25f));
    EXPECT_FLOAT_EQ(out.x, 4.0f);
    EXPECT_EQ(path.GetHalfwayTri(), -1);
    EXPECT_EQ(path.m_Flags0, NavigationPath::kComplete | NavigationPath::kPerfectPath);
    // The distance is kept squared: 0.3 * 0.3 = 0.09.
    EXPECT_FLOAT_EQ(path.mIntermediatePointSquaredDistance, 0.09f);

    NavigationWorldPath world;
    EXPECT_EQ(world.m_DestinationZoneId, -1);
    // An entry far down the list shows that the reset reaches beyond the first ones.
    EXPECT_EQ(world.m_PathList[24].m_ZoneId, -1);
    EXPECT_EQ(world.m_PathList[24].m_CellId, 0x7FFFu);
}

TEST_F(NavPathTest, SteppingCrossesTheSharedEdge) {
    NavigationPath path;
    path.m_PathList[0] = 0x00090000;  // (0,0,0) (1,0,0) (1,0,1)
    path.m_PathList[1] = 0x00090001;  // (0,0,0) (1,0,1) (0,0,1), across edge 2 of the first
    path.m_PathLength = 2;
    cVector out;
    ASSERT_TRUE(path.GetNextPoint(out));
    // The next point is the middle of the shared edge from (0,0,0) to (1,0,1).
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.z, 0.5f);
    ASSERT_TRUE(path.GetNextPointWithOffset(out, cVector(1.0f, 0.0f, 0.0f), 0.25f));
    // A = (1,0,1), B = (0,0,0); q = (0,0,1): (A - B).q > 0, so a quarter of A and three quarters of B.
    EXPECT_FLOAT_EQ(out.x, 0.25f);
    ASSERT_TRUE(path.GetPointAfterNext(out, cVector(1.0f, 0.0f, 0.0f), 0.25f));
    // Looking one point further does not advance the path.
    EXPECT_EQ(path.m_CurrentPositionAlongPath, 0);
    EXPECT_FLOAT_EQ(out.x, 1.0f / 3.0f);  // the last triangle's centre
    // The halfway query gave -1 on the cleared path. With the valid flag and three entries it
    // takes the middle one, index 1.
    path.m_Flags0 |= NavigationPath::kValid;
    path.m_PathList[2] = 0x00090000;
    path.m_PathLength = 3;
    EXPECT_EQ(path.GetHalfwayTri(), 0x00090001);
    EXPECT_TRUE(path.ContainsFlag(Nav::NavTriFlag_On));
    EXPECT_FALSE(path.ContainsFlag(Nav::NavTriFlag_Cliff));

    std::int32_t tri = 0x00090000;
    // z = 0.75 is above x = 0.25, so the point is in triangle 1 although the search starts at
    // triangle 0; `tri` is rewritten to match.
    EXPECT_TRUE(path.CheckTriangleValidity(cVector(0.25f, 0.0f, 0.75f), tri));
    EXPECT_EQ(tri, 0x00090001);  // found on the neighbour

    // The mesh has two triangles, so index 5 finds nothing. The path then empties itself instead
    // of returning a stale point.
    path.m_PathList[0] = 0x00090005;  // gone
    EXPECT_FALSE(path.GetNextPoint(out));
    EXPECT_EQ(path.m_PathLength, 0);
}

}  // namespace
