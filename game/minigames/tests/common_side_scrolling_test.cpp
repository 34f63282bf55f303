/*
 * Checks where scrolling layers, rows and single objects put their images. A test makes plain
 * images, hands them to a component's Init, writes a new world position into the component and
 * calls PostUpdate, then reads the images' positions. The world position has to be written after
 * Init, because Init sets up its own starting value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/minigames/common/side_scrolling.h"
#include "game/minigames/tests/fe_test_objects.h"

namespace {

class SideScrollingTest : public ::testing::Test {
protected:
    std::vector<FEObject*> Images(const int count) {
        std::vector<FEObject*> images;
        for (int i = 0; i < count; ++i) {
            images.push_back(mObjects.NewImage());
        }
        return images;
    }
    static std::vector<float> Xs(const std::vector<FEObject*>& images) {
        std::vector<float> xs;
        for (const FEObject* image : images) {
            xs.push_back(image->GetPosition().x);
        }
        return xs;
    }

    FETestObjects mObjects;
};

TEST_F(SideScrollingTest, TilesWrapRoundTheirStrip) {
    struct Case {
        float world;
        float modifier;
        std::vector<float> xs;  // offsets from the strip's reference point
    };
    // Tile i lies at (i + 1) * 640 less the scroll, and the strip is 4 * 640 = 2560 long. At
    // scroll 100 the third tile is at 1920 - 100 = 1820, which is above 1280, so it goes back one
    // strip to -740.
    const Case cases[] = {
        {0.0f, 1.0f, {640.0f, 1280.0f, -640.0f, 0.0f}},        // only offsets above 1280 wrap
        {-100.0f, 1.0f, {540.0f, 1180.0f, -740.0f, -100.0f}},  // scroll 100
        {-700.0f, 1.0f, {-60.0f, 580.0f, 1220.0f, -700.0f}},
        {-2660.0f, 1.0f, {540.0f, 1180.0f, -740.0f, -100.0f}},  // one strip further: as scroll 100
        {-1000.0f, 0.0f, {640.0f, 1280.0f, -640.0f, 0.0f}},     // modifier 0 keeps the layer still
        {100.0f,
         1.0f,
         {-796.0f, -156.0f, 484.0f, 1124.0f}},  // negative scroll, reduced as unsigned: 2^32 - 100 leaves 1436
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        const std::vector<FEObject*> tiles = Images(4);
        cMGComponentSideScrollingBG strip;
        strip.Create();
        strip.Init(FEVector3{0.0f, 8.0f, 95.0f}, tiles.data(), 4, 640, c.modifier, false, 0.0f);
        strip.mrWorldPos = c.world;
        strip.PostUpdate(nullptr);
        EXPECT_EQ(Xs(tiles), c.xs);
        EXPECT_FLOAT_EQ(tiles[0]->GetPosition().y, 8.0f);
        EXPECT_FLOAT_EQ(tiles[0]->GetPosition().z, 95.0f);
    }
}

TEST_F(SideScrollingTest, StripScrollsInYWhenAsked) {
    const std::vector<FEObject*> tiles = Images(2);
    cMGComponentSideScrollingBG strip;
    strip.Create();
    // Init places the tiles at once, without a PostUpdate. A start of -56 is scroll 56: the first
    // tile is at 256 - 56 = 200, and the second at 512 - 56 = 456 goes back by the strip of 512 to
    // -56. x stays at the reference point.
    strip.Init(FEVector3{5.0f, 10.0f, 1.0f}, tiles.data(), 2, 256, 1.0f, true, -56.0f);
    EXPECT_FLOAT_EQ(tiles[0]->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(tiles[0]->GetPosition().y, 10.0f + 200.0f);
    EXPECT_FLOAT_EQ(tiles[1]->GetPosition().y, 10.0f - 56.0f);
}

TEST_F(SideScrollingTest, RowRepeatsAtItsSpacing) {
    struct Case {
        float world;
        std::vector<float> xs;
    };
    // Fences: offset 112.5, spacing 225, four of them, factor 0.5.
    const Case cases[] = {
        {0.0f, {-112.5f, 112.5f, 337.5f, -337.5f}},
        {-100.0f, {-62.5f, 162.5f, 387.5f, -287.5f}},    // scroll 50
        {-1800.0f, {-112.5f, 112.5f, 337.5f, -337.5f}},  // one row further
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        const std::vector<FEObject*> objects = Images(4);
        cMGComponentSideScrollingBGObjects row;
        row.Create();
        row.Init(FEVector3{112.5f, 66.0f, 91.0f}, objects.data(), 4, 225, 0.5f);
        EXPECT_FLOAT_EQ(row.mvPosition.x, 0.0f);
        row.mrWorldX = c.world;
        row.PostUpdate(nullptr);
        EXPECT_EQ(Xs(objects), c.xs);
        EXPECT_FLOAT_EQ(objects[2]->GetPosition().y, 66.0f);
    }
}

// The factor scales the distance between object and world position. Init gives -400 * 0.5 = -200,
// and with the world at -300 it is (-400 + 300) * 0.5 = -50. There is no wrapping, and y is left
// alone.
TEST_F(SideScrollingTest, SingleObjectMovesAtItsFactor) {
    FEObject* house = mObjects.NewImage();
    cMGComponentSideScrollingObject object;
    object.Create();
    object.Init(FEVector3{-400.0f, 84.0f, 75.0f}, house, 0.5f);
    EXPECT_FLOAT_EQ(house->GetPosition().x, -200.0f);
    object.mrWorldX = -300.0f;
    object.PostUpdate(nullptr);
    EXPECT_FLOAT_EQ(house->GetPosition().x, -50.0f);
    EXPECT_FLOAT_EQ(house->GetPosition().y, 84.0f);
}

}  // namespace
