/*
 * Checks how a 640 x 528 area is cut into rectangles, by comparing the returned positions and the
 * exact contents of the free list. The manager's state is static and shared by the tests, so the
 * fixture resets it before each one, and a test that starts a second layout calls Reset itself.
 * One test writes the free list directly, to reach a merge with known neighbours.
 */
#include "render/shader/simple_rectangle_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/os_report.h"

namespace simple_rectangle_manager_test {

// Copies just the entries in use, in list order, so the comparisons also pin which rectangle sits
// in which slot.
std::vector<sRectangle> Free() {
    return {SimpleRectangleManager::FreeRectangleList,
            SimpleRectangleManager::FreeRectangleList + SimpleRectangleManager::NumFreeRectangles};
}

class RectangleTest : public testing::Test {
protected:
    void SetUp() override { SimpleRectangleManager::Reset(); }
};

TEST_F(RectangleTest, FullWidthThenPartWidthStackAndLeaveTheRest) {
    const sRectangle* a = SimpleRectangleManager::Alloc(640, 448);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, (sRectangle{0, 0, 640, 448}));
    const sRectangle* b = SimpleRectangleManager::Alloc(320, 80);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b, (sRectangle{0, 448, 320, 80}));
    EXPECT_EQ(Free(), (std::vector<sRectangle>{{320, 448, 320, 80}}));

    SimpleRectangleManager::Reset();
    ASSERT_NE(SimpleRectangleManager::Alloc(640, 528), nullptr);
    // An exact fit still leaves one entry, of zero width, so a count of one does not mean that
    // space is left.
    EXPECT_EQ(Free(), (std::vector<sRectangle>{{640, 0, 0, 528}}));
}

TEST_F(RectangleTest, SplitsKeepTheLargerFullStripAndFreedPiecesMergeBack) {
    // 100 x 100 in the corner: the strip right of it (540 x 528) beats the one below (640 x 428).
    ASSERT_NE(SimpleRectangleManager::Alloc(100, 100), nullptr);
    EXPECT_EQ(Free(), (std::vector<sRectangle>{{100, 0, 540, 528}, {0, 100, 100, 428}}));
    // A wide, short request: the strip below wins; the piece to its right merges with nothing.
    SimpleRectangleManager::Reset();
    ASSERT_NE(SimpleRectangleManager::Alloc(600, 10), nullptr);
    EXPECT_EQ(Free(), (std::vector<sRectangle>{{0, 10, 640, 518}, {600, 0, 40, 10}}));

    // A merge joins two rectangles of one row that touch, and moves the last one into the gap.
    SimpleRectangleManager::FreeRectangleList[0] = {0, 0, 10, 10};
    SimpleRectangleManager::FreeRectangleList[1] = {20, 0, 10, 10};  // same row, not touching
    SimpleRectangleManager::FreeRectangleList[2] = {10, 0, 10, 10};
    SimpleRectangleManager::FreeRectangleList[3] = {50, 50, 5, 5};
    SimpleRectangleManager::NumFreeRectangles = 4;
    // Slot 2 starts at x = 10, where slot 0 ends, so the two become one rectangle 20 wide, kept in
    // slot 2. Slot 3 then fills slot 0 and the count drops from 4 to 3.
    SimpleRectangleManager::MergeFreeRectangleList(2);
    EXPECT_EQ(Free(), (std::vector<sRectangle>{{50, 50, 5, 5}, {20, 0, 10, 10}, {0, 0, 20, 10}}));
}

TEST_F(RectangleTest, ARequestThatFitsNowhereIsTracedWithBothLists) {
    Host::ReportCapture capture;
    ASSERT_NE(SimpleRectangleManager::Alloc(640, 448), nullptr);
    EXPECT_EQ(SimpleRectangleManager::Alloc(800, 10), nullptr);
    EXPECT_EQ(capture.Text(),
              "SimpleRectangleManager:: WARNING allocation of the rectangle FAILED\n"
              "SimpleRectangleManager:: used(0,0),(640,448)\n"
              "SimpleRectangleManager:: free(0,448),(640,80)\n");
    capture.Clear();
    EXPECT_EQ(SimpleRectangleManager::Alloc(-1, 10), nullptr);
    // The results are ignored because some of these requests may fail; what matters is that
    // neither count passes its limit.
    for (int i = 0; i < 20; ++i) {
        static_cast<void>(SimpleRectangleManager::Alloc(1, 1));
    }
    EXPECT_LE(SimpleRectangleManager::NumUsedRectangles, SimpleRectangleManager::kMaxRectangles);
    EXPECT_LE(SimpleRectangleManager::NumFreeRectangles, SimpleRectangleManager::kMaxRectangles);
}

}  // namespace simple_rectangle_manager_test
