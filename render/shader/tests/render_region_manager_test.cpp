/*
 * Checks the static table of render regions, which is filled anew in each scene frame. Create
 * hands out a handle by name, and that handle indexes the parallel arrays of projections, screen
 * matrices, culling matrices and primitive lists. Anti-aliased views are split into tiles with
 * matrices of their own, so the expected values also depend on the scene's current anti-aliasing
 * mode. All tests run inside an open frame, because the regions are forgotten when it ends.
 */
#include "render/shader/render_region_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace render_region_manager_test {

using R = RenderRegionManager;

// Clip x and y of the point through a projection in the library's layout (P times a column vector).
std::pair<float, float> Clip(const cMatrix& p, float x, float y) {
    const cVector& r0 = p.GetAxisX();
    const cVector& r1 = p.GetAxisY();
    return {r0.x * x + r0.y * y + r0.w, r1.x * x + r1.y * y + r1.w};
}

class SceneFrame : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(texture_test::InitSceneInMemory(memory));
        ASSERT_TRUE(Scene::Begin());
    }
    void TearDown() override {
        Scene::End(true);
        Scene::Close();
        // The projection test changes this static mode, so it is put back for whatever runs next.
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        Host::ResetGX();
        Host::ResetVideo();
    }
    std::vector<std::uint8_t> memory;
};

class RegionTest : public SceneFrame {
protected:
    Host::ReportCapture capture;
};

TEST_F(RegionTest, RegionsAreMadeOncePerFrameByName) {
    // The longest accepted name has 64 characters, as the last of these calls shows. It receives
    // handle 0, so the refused calls before it used up no entry.
    EXPECT_EQ(R::Create(std::string(65, 'n').c_str(), 0, 0, 64, 64, 0, 0, 7, 0, 0, 0), -1);
    EXPECT_EQ(R::Create("zero", 0, 0, 0, 64, 0, 0, 7, 0, 0, 0), -1);
    EXPECT_EQ(R::Create(nullptr, 0, 0, 64, 64, 0, 0, 7, 0, 0, 0), -1);
    EXPECT_EQ(R::Create("orphan", 0, 0, 64, 64, 0x1, 5, 7, 0, 0, 0), -1);  // its parent is not in use
    EXPECT_EQ(R::Create(std::string(64, 'n').c_str(), 0, 0, 64, 64, 0, 0, 7, 0, 0, 0), 0);

    const long full = R::Create("fullscreen", 0, 0, 640, 448, 0x36, 0, 7, 0x30, 800, 450);
    EXPECT_EQ(full, 1);
    // A known name returns its existing handle and the other arguments are ignored: the width
    // stays 640 and the flags 0x36.
    EXPECT_EQ(R::Create("fullscreen", 0, 0, 320, 200, 0x2, 0, 7, 0x30, 100, 100), full);
    const RenderRegion* r = R::Find(full);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Width, 640);
    EXPECT_EQ(r->m_dFlags, 0x36u);
    EXPECT_EQ(r->VirtualWidth, 800);
    // The scale is the real width over the virtual one, 640 / 800.
    EXPECT_FLOAT_EQ(r->Virtual_xs, 0.8f);
    EXPECT_EQ(r->RenderCopyTarget_rgba, 0x80808080u);
    EXPECT_EQ(r->fog_far, 100.0f);
    EXPECT_EQ(r->fog_colour, 0xFFFFFFFFu);
    EXPECT_EQ(R::GetRegionHandle("fullscreen"), full);
    EXPECT_EQ(R::RenderRegions_In_Scene, 2);

    const long child = R::Create("child", 16, 8, 128, 64, 0x1, full, 7, 0, 0, 0);
    ASSERT_GE(child, 0);
    // No virtual size was given, so the child takes its parent's scale: 128 / 0.8 = 160.
    EXPECT_EQ(R::Find(child)->VirtualWidth, 160);
    EXPECT_FLOAT_EQ(R::Find(child)->Virtual_xs, 0.8f);

    Scene::End(true);
    ASSERT_TRUE(Scene::Begin());
    // A new frame forgets both the name and the handle, so callers must create their regions again
    // in each frame.
    EXPECT_EQ(R::GetRegionHandle("fullscreen"), -1);
    EXPECT_EQ(R::Find(full), nullptr);
}

TEST_F(RegionTest, PowersOfTwoRoundUp) {
    // p2w is the exponent of the smallest power of two that holds the width: 641 needs 1024, hence
    // 10, while 512 is exact and stays at 9.
    const std::pair<long, int> cases[] = {{640, 10}, {641, 10}, {1025, 11}, {1, 0}, {512, 9}};
    int n = 0;
    for (const auto& [width, p2w] : cases) {
        // Each width needs a new name, because a repeated one would return the first region with
        // its old size.
        const long h = R::Create(("r" + std::to_string(n++)).c_str(), 0, 0, width, 1, 0, 0, 7, 0, 0, 0);
        ASSERT_GE(h, 0);
        EXPECT_EQ(R::Find(h)->p2w, p2w) << width;
    }
}

TEST_F(RegionTest, ProjectionsAndScreenMatrices) {
    const long h = R::Create("view", 0, 0, 640, 448, 0x20, 0, 7, 0x30, 800, 450);
    // The 2D screen matrix maps the virtual corners to the clip corners, y down.
    EXPECT_EQ(Clip(R::Screen2DMatrix[h], 0, 0), std::make_pair(-1.0f, 1.0f));
    EXPECT_EQ(Clip(R::Screen2DMatrix[h], 800, 450), std::make_pair(1.0f, -1.0f));
    EXPECT_NE(R::Screen2DMatrixRefs[h], nullptr);
    // Tile 3 is the bottom right quarter, so its top left clip corner lies at the centre of the
    // virtual screen.
    EXPECT_EQ(Clip(R::TiledScreen2DMatrix[h][3], 400, 225), std::make_pair(-1.0f, 1.0f));
    // The default projection is given the virtual size as its scales, deliberately.
    const cMatrix expected = OrthographicProjection(800.0f * 800.0f, 450.0f * 450.0f, 1.0f, -400.0f, -225.0f, 0.0f);
    EXPECT_EQ(std::memcmp(&R::ProjectionMatrix[h], &expected, sizeof expected), 0);
    EXPECT_EQ(R::ProjectionMatrixType[h], ORTHOGRAPHIC);
    EXPECT_EQ(R::SetZoom(h, 3.0f), 1);

    // Without anti-aliasing a single tile covers the whole view, so tile 0 must match the stored
    // projection below.
    Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
    const cMatrix returned = R::SetPerspectiveProjection(h, 90.0f, 2.0f, 0, 0, 1.0f, 3.0f);
    // The half angle of 45 degrees gives a y scale of 1, and the aspect of 2 halves it for x. With
    // the planes at 1 and 3, the depth terms become -1 / 2 and -3 / 2.
    EXPECT_FLOAT_EQ(returned.GetAxisX().x, 0.5f);
    EXPECT_FLOAT_EQ(returned.GetAxisY().y, 1.0f);
    EXPECT_FLOAT_EQ(returned.GetAxisZ().z, -0.5f);  // -n / (f - n)
    EXPECT_EQ(returned.GetAxisZ().w, 1.0f);
    EXPECT_FLOAT_EQ(returned.GetAxisW().z, -1.5f);  // -(f n) / (f - n)
    const cMatrix& stored = R::ProjectionMatrix[h];
    // The stored matrix is the transpose of the returned one: the -1.5 moves from the fourth row
    // to the fourth column.
    EXPECT_FLOAT_EQ(stored.GetAxisZ().w, -1.5f);
    EXPECT_EQ(stored.GetAxisW().z, -1.0f);
    EXPECT_EQ(R::ProjectionMatrixType[h], PERSPECTIVE);
    const cMatrix& tile = R::TiledProjectionMatrix[h][0];
    EXPECT_FLOAT_EQ(tile.GetAxisX().x, stored.GetAxisX().x);
    EXPECT_FLOAT_EQ(tile.GetAxisY().y, stored.GetAxisY().y);
    EXPECT_EQ(tile.GetAxisX().z, 0.0f);
    const cMatrix back = R::GetPerspectiveProjection(h);
    EXPECT_FLOAT_EQ(back.GetAxisZ().z, 0.5f);  // the stored form with [2][2] negated and the pair swapped
    EXPECT_EQ(back.GetAxisZ().w, -1.0f);

    // Four tiles, two by two, top row first: tile 1 is the top right quarter of the view.
    Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
    // Set again after the mode change, so that the tiles are computed for the two by two split.
    static_cast<void>(R::SetPerspectiveProjection(h, 90.0f, 2.0f, 0, 0, 1.0f, 3.0f));
    const cMatrix& topRight = R::TiledProjectionMatrix[h][1];
    // W = 4 and H = 2: the tile spans l = 0, r = 2, t = 1, b = 0.
    EXPECT_FLOAT_EQ(topRight.GetAxisX().x, 1.0f);
    EXPECT_FLOAT_EQ(topRight.GetAxisX().z, 1.0f);
    EXPECT_FLOAT_EQ(topRight.GetAxisY().y, 2.0f);
    EXPECT_FLOAT_EQ(topRight.GetAxisY().z, 1.0f);
}

TEST_F(RegionTest, CullParametersCopyTheTilesTheRegionDraws) {
    const long two = R::Create("two", 0, 0, 64, 64, 0x400 | 0x800, 0, 7, 0, 0, 0);
    cMatrix m[4];
    for (int i = 0; i < 4; ++i) {
        m[i].BuildScale(static_cast<float>(i + 1));
        // Starts the tiles at a scale of 1, so a tile that is not copied can be told from one that
        // received 2, 3 or 4.
        R::ScreenTileCull[two][i].BuildIdentity();
    }
    R::SetCulling_Params(two, m[0], m[1], m[2], m);
    // The second matrix is the one kept as the region's cull matrix, hence 2 and not 1.
    EXPECT_EQ(R::ScreenCull[two].GetAxisX().x, 2.0f);
    EXPECT_EQ(R::ScreenTileCull[two][1].GetAxisX().x, 2.0f);
    EXPECT_EQ(R::ScreenTileCull[two][2].GetAxisX().x, 1.0f);  // 0x400 decides: two tiles only
}

TEST_F(RegionTest, ActivatingSetsTheListAndMask) {
    // Takes the first handle, so that b gets a later one and its mask differs from the lowest bit.
    const long a = R::Create("a", 0, 0, 64, 64, 0, 0, 7, 0, 0, 0);
    const long b = R::Create("b", 0, 0, 64, 64, 0, 0, 7, 0, 0, 0);
    R::SetActiveRenderRegion(b);
    EXPECT_EQ(R::active_RenderRegion, b);
    EXPECT_EQ(R::active_RenderRegion_mmask, 1u << b);
    EXPECT_EQ(R::PrimitiveList, &R::PrimitiveList_list[b]);
    static_cast<void>(a);
}

using RegionDeathTest = SceneFrame;

TEST_F(RegionDeathTest, ANinthRegionOrAnUnusedActivationStops) {
    EXPECT_DEATH(R::SetActiveRenderRegion(3), "attempt to activate region that is not in use");
    EXPECT_DEATH(
        {
            for (int i = 0; i < 9; ++i) {
                static_cast<void>(R::Create(("r" + std::to_string(i)).c_str(), 0, 0, 8, 8, 0, 0, 7, 0, 0, 0));
            }
        },
        "FATAL out of regions");
}

}  // namespace render_region_manager_test
