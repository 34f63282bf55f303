#include "render/shader/cull_bounds.h"

#include <gtest/gtest.h>

#include "platform/os/os_report.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/simple_rectangle_manager.h"

namespace cull_bounds_test {

using R = RenderRegionManager;

cBound Box(float x0, float x1, float z0 = -0.5f, float z1 = 0.5f) {
    cBound b;
    b.min = cVector(x0, -0.5f, z0, 0.0f);
    b.max = cVector(x1, 0.5f, z1, 0.0f);
    return b;
}

// Clip x = 2x + offset: the view's left or right half stretched over the tile.
cMatrix Half(float offset, float zShift = 0.0f) {
    cMatrix m;
    m.BuildIdentity();
    m.GetAxisX().x = 2.0f;
    m.GetAxisW() = cVector(offset, 0.0f, zShift, 1.0f);
    return m;
}

class CullTest : public testing::Test {
protected:
    void Region(std::uint32_t flags, const cMatrix* tiles) {
        R::Reset();
        SimpleRectangleManager::Reset();
        const long h = R::Create("view", 0, 0, 64, 64, flags, 0, 7, 0, 0, 0);
        ASSERT_GE(h, 0);
        R::SetActiveRenderRegion(h);
        cMatrix identity;
        identity.BuildIdentity();
        R::SetCulling_Params(h, identity, identity, identity, tiles);
        Object_CalcVisibility_SetMat(identity);
    }
    void TearDown() override { R::Reset(); }
    Host::ReportCapture capture;
};

TEST_F(CullTest, BoxesOutsideTheViewAreSkippedAndTheCallersValuesKept) {
    Region(0, nullptr);
    struct Case {
        cBound box;
        std::uint32_t visible;
    };
    const Case cases[] = {
        {Box(-2.0f, 0.0f), 1},               // straddles the left edge
        {Box(-3.0f, -1.5f), 0},              // wholly beyond it
        {Box(-3.0f, -1.0f), 1},              // touches it: the largest value is 0.0
        {Box(0.0f, 0.5f, 1.5f, 3.0f), 0},    // behind the far plane
        {Box(0.0f, 0.5f, -3.0f, -1.5f), 0},  // before the near plane
    };
    for (const Case& c : cases) {
        std::uint32_t flags = 0xDEAD;
        float first = 0.25f, second = 0.75f;
        EXPECT_EQ(Object_CalcVisibility_FromSetMat(&c.box, flags, first, second), c.visible) << c.box.min.x;
        EXPECT_EQ(flags, c.visible != 0 ? 0u : 0xDEADu);  // no tiles: nothing to flag
        EXPECT_EQ(first, 0.25f);
        EXPECT_EQ(second, 0.75f);
    }
}

TEST_F(CullTest, TiledRegionsFlagEachTile) {
    const cMatrix halves[2] = {Half(1.0f), Half(-1.0f)};  // tile 0 the left half, tile 1 the right
    Region(0x400, halves);
    struct Case {
        cBound box;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {Box(-0.8f, -0.2f), 0x10000 | 0x80000},  // inside tile 0, outside tile 1
        {Box(0.2f, 0.8f), 0x20000 | 0x40000},
        {Box(-0.2f, 0.2f), 0},  // crosses the border: neither bit of either
    };
    for (const Case& c : cases) {
        std::uint32_t flags = 0xDEAD;
        float a = 0, b = 1;
        EXPECT_EQ(Object_CalcVisibility_FromSetMat(&c.box, flags, a, b), 1u);
        EXPECT_EQ(flags, c.flags) << std::hex << c.box.min.x;
    }

    // Beyond tile 0's far plane only: both its bits, as the far plane takes no part in being inside.
    const cMatrix shifted[2] = {Half(1.0f, 5.0f), Half(-1.0f)};
    Region(0x400, shifted);
    std::uint32_t flags = 0;
    float a = 0, b = 1;
    const cBound box = Box(-0.8f, -0.2f);
    EXPECT_EQ(Object_CalcVisibility_FromSetMat(&box, flags, a, b), 1u);
    EXPECT_EQ(flags, 0x10000u | 0x20000u | 0x80000u);

    cMatrix four[4];
    for (cMatrix& m : four) {
        m.BuildIdentity();
    }
    Region(0x800, four);
    EXPECT_EQ(Object_CalcVisibility_FromSetMat(&box, flags, a, b), 1u);
    EXPECT_EQ(flags, 0x550000u);  // inside all four
}

TEST_F(CullTest, TheCallersCullMatrixTakesThePlaceOfTheRegions) {
    const cMatrix halves[2] = {Half(1.0f), Half(-1.0f)};
    Region(0x400, halves);
    cMatrix transform;
    transform.BuildIdentity();
    cMatrix shrink;
    shrink.BuildScale(0.1f);  // the whole view becomes ten times larger
    shrink.GetAxisW().w = 1.0f;
    Object_CalcVisibility_SetMat(transform, shrink);
    std::uint32_t flags = 0;
    float a = 0, b = 1;
    const cBound far = Box(-5.0f, -3.0f);
    EXPECT_EQ(Object_CalcVisibility_FromSetMat(&far, flags, a, b), 1u);
    EXPECT_EQ(flags, 0x20000u | 0x80000u);  // the tiles are plain copies of the transform: outside both
}

}  // namespace cull_bounds_test
