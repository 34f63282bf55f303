// The school-bag game's counts, catching, shaking and order of results, apart from what is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "game/minigames/schooltax/schooltax_rules.h"

namespace {

using namespace SchoolTax;

// An index outside the classes falls back to the smallest count: -1 gets 3 books, the same as
// indexes 3 and 4.
TEST(SchoolTaxRules, RicherPlayersBagMoreBooks) {
    EXPECT_EQ(BooksFor(0), 6);
    EXPECT_EQ(BooksFor(1), 5);
    EXPECT_EQ(BooksFor(2), 4);
    EXPECT_EQ(BooksFor(3), 3);
    EXPECT_EQ(BooksFor(4), 3);
    EXPECT_EQ(BooksFor(-1), 3);
}

TEST(SchoolTaxRules, BookIsCaughtOnlyOverTheLandingArea) {
    const cBox area{100.0f, 0.0f, 120.0f, 40.0f};  // bottom edge at 20, x from 40 to 160
    struct Case {
        float x, y;
        bool caught;
    };
    // Only the book's centre has to lie between the side edges, and both edges count: at x 39.5 a
    // book 50 wide still overlaps the area, yet it is missed. Vertically the bottom edge decides,
    // with y growing downwards: 3 + 34 / 2 = 20 just reaches the area's edge, while 3.5 gives
    // 20.5. A book far above, at -300, counts too.
    const Case cases[] = {
        {100.0f, 3.0f, true},   // bottom edge at 20
        {100.0f, 3.5f, false},  // below it
        {100.0f, -300.0f, true}, {40.0f, 0.0f, true}, {39.5f, 0.0f, false}, {160.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + c.y);
        EXPECT_EQ(IsOverLandingArea(cBox{c.x, c.y, 50.0f, 34.0f}, area), c.caught);
    }
}

TEST(SchoolTaxRules, ShakeCountsOnlyWhenTheMotionReverses) {
    struct Case {
        cVector delta, previous;
        bool shake;
    };
    // A shake needs a motion against the previous one and enough length of its own. In the first
    // row 0.3 * -0.2 is negative and 0.3 squared is 0.09, above 0.05. The third row also reverses,
    // but 0.15 squared twice is only 0.045.
    const Case cases[] = {
        {{0.3f, 0.0f, 0.0f}, {-0.2f, 0.0f, 0.0f}, true},
        {{0.3f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, false},     // the same way
        {{0.15f, 0.15f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false},  // a squared length under 0.05
        {{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 0.1f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShake(c.delta, c.previous), c.shake);
    }
}

TEST(SchoolTaxRules, ResultsOrder) {
    struct Case {
        const char* what;
        std::vector<cBagResult> results;
        // Player indexes from first place to last, so order[0] is the winner's index.
        std::vector<std::uint32_t> order;
    };
    const Case cases[] = {
        {"at time-out the rest rank by books left, equal counts lower index first",
         {{0, 2, false, false, 0}, {1, 0, true, true, 900}, {2, 1, false, false, 0}, {3, 2, false, false, 0}},
         {1, 2, 0, 3}},
        {"full bags by finishing time, then the one forced to finish, then the unfinished",
         {{0, 3, false, false, 0}, {1, 0, true, true, 600}, {2, 0, true, true, 450}, {3, 1, false, true, 700}},
         {2, 1, 3, 0}},
        {"equal finishing times go to the lower index", {{0, 0, true, true, 300}, {1, 0, true, true, 300}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t rank = 0; rank < c.order.size(); ++rank) {
            // RankOf is asked about one player at a time, so the whole order is proved by asking
            // for every player in it.
            EXPECT_EQ(RankOf(c.order[rank], c.results.data(), static_cast<std::uint32_t>(c.results.size())), rank);
        }
    }
}

}  // namespace
