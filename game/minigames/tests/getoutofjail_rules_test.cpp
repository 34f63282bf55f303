/*
 * Checks the rules of the jail break by themselves, without packages, sound or a running game. A
 * layout says which bars stand where and in which order they are sawn; the saw is started on a
 * layout and then updated step by step until its bars are cut. Sparks, ranking and the cockroach
 * are tested apart from it. Random choices are steered through the global RandTablePos, set to a
 * position whose next fractions lie on a known side of one half. Tests that move this position
 * save it first and put it back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "game/minigames/getoutofjail/getoutofjail_cockroach.h"
#include "game/minigames/getoutofjail/getoutofjail_rules.h"

namespace {

using namespace GetOutOfJail;

// The first table position whose fraction is on the wanted side of one half.
std::uint32_t PositionWith(const bool high, const std::uint32_t from = 0) {
    // A plain int as second argument would fit both overloads equally well and not compile; from
    // has to be a std::uint32_t. If no entry matches, the result is 0, the same as a match at the
    // start.
    for (std::uint32_t i = from; i < 1024; ++i) {
        if ((Rand01Table[i] >= 0.5f) == high) {
            return i;
        }
    }
    return 0;
}

// A position whose next two fractions are on the wanted sides.
std::uint32_t PositionWith(const bool first, const bool second) {
    // Stops at 1022 so that the second fraction, at i + 1, is still inside the table of 1024.
    for (std::uint32_t i = 0; i + 1 < 1024; ++i) {
        if ((Rand01Table[i] >= 0.5f) == first && (Rand01Table[i + 1] >= 0.5f) == second) {
            return i;
        }
    }
    return 0;
}

// The slot counts within the bar's own row, vertical or horizontal, so both rows start at 0.
// Sprites 0 to 2 are for vertical bars and 3 to 5 for horizontal ones.
struct ExpectedBar {
    bool vertical;
    std::int32_t slot;
    std::int32_t sprite;
};

// A high draw puts the vertical pair first for Average and Rich, a low one the horizontal bars.
// For Richest the first draw picks the slot that starts (high is 0, low is 1) and the second the
// order: high gives vertical, two horizontal, vertical; low gives horizontal, two vertical,
// horizontal. Wealth 7, which is none of the four, is laid out like Richest.
TEST(GetOutOfJailRules, LayoutsByWealth) {
    const std::uint32_t saved = RandTablePos;
    const struct {
        std::int32_t wealth;
        std::uint32_t pos;
        std::vector<ExpectedBar> bars;
        // Sprites of the entries behind the bars in play. Together with the bars they use each of
        // the six sprites once, as in 0, 1, 3 and then 4, 2, 5.
        std::vector<std::int32_t> rest;
    } cases[] = {
        {eMiniGameWealth_Poor, 0, {{true, 0, 0}, {true, 1, 1}, {true, 2, 2}}, {3, 4, 5}},
        {eMiniGameWealth_Average, PositionWith(true), {{true, 0, 0}, {true, 1, 1}, {false, 0, 3}}, {4, 2, 5}},
        {eMiniGameWealth_Average, PositionWith(false), {{false, 0, 3}, {true, 0, 0}, {true, 1, 1}}, {4, 2, 5}},
        {eMiniGameWealth_Rich, PositionWith(true), {{true, 0, 0}, {true, 1, 1}, {false, 0, 3}, {false, 1, 4}}, {2, 5}},
        {eMiniGameWealth_Rich, PositionWith(false), {{false, 0, 3}, {false, 1, 4}, {true, 0, 0}, {true, 1, 1}}, {2, 5}},
        // Richest: a = first draw; the second picks the order.
        {eMiniGameWealth_Richest,
         PositionWith(true, true),
         {{true, 0, 0}, {false, 0, 3}, {false, 1, 4}, {true, 1, 1}},
         {2, 5}},
        {eMiniGameWealth_Richest,
         PositionWith(false, true),
         {{true, 1, 0}, {false, 0, 3}, {false, 1, 4}, {true, 0, 1}},
         {2, 5}},
        {eMiniGameWealth_Richest,
         PositionWith(true, false),
         {{false, 0, 3}, {true, 0, 0}, {true, 1, 1}, {false, 1, 4}},
         {2, 5}},
        {7, PositionWith(false, false), {{false, 1, 3}, {true, 0, 0}, {true, 1, 1}, {false, 0, 4}}, {2, 5}},
    };
    for (const auto& c : cases) {
        // Has to come right before GenerateLayout, whose draws start at this position.
        RandTablePos = c.pos;
        const cBarLayout layout = GenerateLayout(c.wealth);
        SCOPED_TRACE(::testing::Message() << "wealth " << c.wealth << " at " << c.pos);
        EXPECT_TRUE(layout.mWealth == c.wealth);
        ASSERT_EQ(layout.mBarsToFile, static_cast<std::int32_t>(c.bars.size()));
        std::int32_t vertical = 0;
        for (std::size_t i = 0; i < c.bars.size(); ++i) {
            EXPECT_EQ(layout.IsVertical(static_cast<std::int32_t>(i)), c.bars[i].vertical) << i;
            EXPECT_EQ(layout.mBarID[i], c.bars[i].slot) << i;
            EXPECT_EQ(layout.mBarSpriteToUse[i], c.bars[i].sprite) << i;
            vertical += c.bars[i].vertical ? 1 : 0;
        }
        for (std::size_t i = 0; i < c.rest.size(); ++i) {
            EXPECT_EQ(layout.mBarSpriteToUse[c.bars.size() + i], c.rest[i]);
        }
        EXPECT_EQ(layout.mVerticalBars, vertical);
        EXPECT_EQ(layout.mHorizontalBars, layout.mBarsToFile - vertical);
        // Wealth 7 is left out, because IsValidLayout refuses a wealth outside 0 to 3 even when
        // the bars are sound.
        if (c.wealth >= eMiniGameWealth_Richest && c.wealth <= eMiniGameWealth_Poor) {
            EXPECT_TRUE(IsValidLayout(layout));
        }
    }
    RandTablePos = saved;
}

// Starts from one playable layout and breaks it in a different way for each case.
TEST(GetOutOfJailRules, RecordedLayoutsThatCannotBePlayedAreRefused) {
    // The Rich layout with the vertical bars first: V0, V1, H0, H1, and sprites 2 and 5 left over.
    const cBarLayout good = [] {
        cBarLayout l;
        l.mWealth = eMiniGameWealth_Rich;
        l.mBarsToFile = 4;
        l.mVerticalBars = 2;
        l.mHorizontalBars = 2;
        const std::uint8_t v[6] = {1, 1, 0, 0, 0, 0};
        const std::int32_t id[6] = {0, 1, 0, 1, 0, 0};
        const std::int32_t sprite[6] = {0, 1, 3, 4, 2, 5};
        for (int i = 0; i < 6; ++i) {
            l.mIsBarVertical[i] = v[i];
            l.mBarID[i] = id[i];
            l.mBarSpriteToUse[i] = sprite[i];
        }
        return l;
    }();
    ASSERT_TRUE(IsValidLayout(good));
    ASSERT_TRUE(IsValidLayout(cBarLayout{}));  // the six-bar default

    const struct {
        const char* what;
        // In "negative count" the -1 and 5 still add up to four bars, so checking the sum alone
        // would let it pass. The huge values need a range check before they serve as a loop bound
        // or an index.
        std::function<void(cBarLayout&)> change;
    } cases[] = {
        {"wealth below", [](cBarLayout& l) { l.mWealth = -1; }},
        {"wealth above", [](cBarLayout& l) { l.mWealth = 4; }},
        {"no bars", [](cBarLayout& l) { l.mBarsToFile = 0; }},
        {"seven bars", [](cBarLayout& l) { l.mBarsToFile = 7; }},
        {"huge bar count", [](cBarLayout& l) { l.mBarsToFile = 0x7FFFFFFF; }},
        {"counts off", [](cBarLayout& l) { l.mHorizontalBars = 3; }},
        {"negative count", [](cBarLayout& l) { l.mVerticalBars = -1, l.mHorizontalBars = 5; }},
        {"orientation count off",
         [](cBarLayout& l) {
             // The sprites are moved as well, so that none is used twice or for the wrong kind.
             // What remains wrong is that three bars are marked vertical while mVerticalBars says
             // 2.
             l.mIsBarVertical[2] = 1, l.mBarSpriteToUse[2] = 2, l.mBarSpriteToUse[4] = 3, l.mBarID[2] = 2;
         }},
        {"orientation not a flag", [](cBarLayout& l) { l.mIsBarVertical[0] = 2; }},
        {"slot past its row", [](cBarLayout& l) { l.mBarID[1] = 2; }},
        {"negative slot", [](cBarLayout& l) { l.mBarID[3] = -1; }},
        {"slot far out", [](cBarLayout& l) { l.mBarID[0] = 0x40000000; }},
        {"slot twice", [](cBarLayout& l) { l.mBarID[1] = 0; }},
        {"sprite past six", [](cBarLayout& l) { l.mBarSpriteToUse[5] = 6; }},
        {"negative sprite", [](cBarLayout& l) { l.mBarSpriteToUse[4] = -2; }},
        {"sprite twice", [](cBarLayout& l) { l.mBarSpriteToUse[5] = 2; }},
        {"sprite of the other kind", [](cBarLayout& l) { l.mBarSpriteToUse[0] = 3, l.mBarSpriteToUse[2] = 0; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that the changes do not add up.
        cBarLayout l = good;
        c.change(l);
        EXPECT_FALSE(IsValidLayout(l)) << c.what;
    }
}

// Two bars of a row split its span into three: the horizontal ones stand at y = 55 + 220/3 and 55
// + 440/3, the vertical ones at x = -30 and 30. The depth is 70 plus the bar's index, so no two
// bars in play share a z.
TEST(GetOutOfJailRules, BarsStandInTheirSlots) {
    const std::uint32_t saved = RandTablePos;
    RandTablePos = PositionWith(true);
    const cBarLayout rich = GenerateLayout(eMiniGameWealth_Rich);  // V0, V1, H0, H1
    RandTablePos = saved;
    const struct {
        std::int32_t bar;
        // end1 is the lower or left end and end2 the upper or right one. A vertical bar is not
        // centred on its position: it reaches 90 down and 70 up from y = 165.
        FEVector3 pos, end1, end2;
    } cases[] = {
        {0, {-30.0f, 165.0f, 70.0f}, {-30.0f, 75.0f, 70.0f}, {-30.0f, 235.0f, 70.0f}},
        {1, {30.0f, 165.0f, 71.0f}, {30.0f, 75.0f, 71.0f}, {30.0f, 235.0f, 71.0f}},
        {2,
         {0.0f, 55.0f + 220.0f / 3.0f, 72.0f},
         {-70.0f, 55.0f + 220.0f / 3.0f, 72.0f},
         {70.0f, 55.0f + 220.0f / 3.0f, 72.0f}},
        {3,
         {0.0f, 55.0f + 440.0f / 3.0f, 73.0f},
         {-70.0f, 55.0f + 440.0f / 3.0f, 73.0f},
         {70.0f, 55.0f + 440.0f / 3.0f, 73.0f}},
        // Not in play: at the origin, its ends those of its (horizontal) entry.
        {4, {0.0f, 0.0f, 0.0f}, {-70.0f, 0.0f, 0.0f}, {70.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        for (const auto& [got, want] :
             {std::pair{GetBarPos(rich, c.bar), c.pos}, std::pair{GetBarEnd1(rich, c.bar), c.end1},
              std::pair{GetBarEnd2(rich, c.bar), c.end2}}) {
            EXPECT_FLOAT_EQ(got.x, want.x) << c.bar;
            EXPECT_FLOAT_EQ(got.y, want.y) << c.bar;
            EXPECT_FLOAT_EQ(got.z, want.z) << c.bar;
        }
    }
}

// Saws at full speed, flipping as told, until done or for at most limit updates; counts the updates that
// filed.
struct SawRun {
    std::int32_t updates = 0;
    // Updates in which mFilingDone grew. Those spent travelling or lying along a bar are counted
    // in updates only.
    std::int32_t filingUpdates = 0;
    std::int32_t flips = 0;
    // Indices of the bars in the order they were cut.
    std::vector<std::int32_t> cuts;
    std::vector<std::int32_t> cutAfter;  // filing updates before each cut
};
// The limit keeps a saw that never gets through from looping for ever. Such a run comes back with
// mIsCompleted still false, so callers check that too.
SawRun SawThrough(const cBarLayout& layout, cSaw& saw, const bool flipWhenNeeded, const std::int32_t limit = 2000) {
    SawRun run;
    while (!saw.mIsCompleted && run.updates < limit) {
        const bool across = saw.mIsSawVertical != layout.IsVertical(saw.CurrentBar());
        // A flip is given only when the saw has arrived at its bar and lies along it. After it the
        // saw lies across, so each change of direction takes a single flip.
        const bool flip = flipWhenNeeded && !across && saw.mSawPositionState == eSPS_IN_PLACE;
        const float before = saw.mFilingDone;
        const cSawStep step = saw.Update(layout, {1.0f, 0.3f, flip});
        run.flips += flip ? 1 : 0;
        run.filingUpdates += saw.mFilingDone > before ? 1 : 0;
        // mCutBar is negative in a step that cuts no bar.
        if (step.mCutBar >= 0) {
            run.cuts.push_back(step.mCutBar);
            run.cutAfter.push_back(run.filingUpdates);
        }
        ++run.updates;
    }
    return run;
}

// All three bars are vertical and the saw starts out horizontal, so it lies across every one of
// them.
TEST(GetOutOfJailRules, APoorPlayerSawsThreeBarsWithoutAFlip) {
    const cBarLayout poor = GenerateLayout(eMiniGameWealth_Poor);
    cSaw saw;
    saw.Start(poor);
    EXPECT_FALSE(saw.mIsSawVertical) << "across the first (vertical) bar";
    // Told not to flip, a saw lying along a bar would file nothing until the limit, and the check
    // for completion would fail.
    const SawRun run = SawThrough(poor, saw, false);
    ASSERT_TRUE(saw.mIsCompleted);
    EXPECT_EQ(run.flips, 0);
    // 45 updates of sawing a bar; in single precision 45 thirtieths fall just short of 1.5, so the first
    // bar takes one more.
    EXPECT_EQ(run.cutAfter, (std::vector<std::int32_t>{46, 91, 136}));
    EXPECT_GT(run.updates, run.filingUpdates) << "the saw travels between its cutting points";
    EXPECT_EQ(run.cuts, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FLOAT_EQ(saw.mFilingDone, 4.5f) << "never beyond 1.5 times the bars";
    EXPECT_TRUE(saw.mHasCutABar);
}

// Runs every wealth with both draws low and both high, so the saw meets layouts starting with
// either kind of bar.
TEST(GetOutOfJailRules, EverySawStartsAcrossItsFirstBarAndRichCellsNeedFlips) {
    const std::uint32_t saved = RandTablePos;
    for (const std::int32_t wealth :
         {eMiniGameWealth_Richest, eMiniGameWealth_Rich, eMiniGameWealth_Average, eMiniGameWealth_Poor}) {
        for (const bool high : {false, true}) {
            RandTablePos = PositionWith(high, high);
            const cBarLayout layout = GenerateLayout(wealth);
            cSaw saw;
            saw.Start(layout);
            EXPECT_NE(saw.mIsSawVertical, layout.IsVertical(0)) << wealth;
            const SawRun run = SawThrough(layout, saw, true);
            EXPECT_TRUE(saw.mIsCompleted) << wealth;
            // The one update lost to rounding occurs once a run, not once a bar: three bars take
            // 136 updates, four take 181.
            EXPECT_EQ(run.filingUpdates, 1 + 45 * layout.mBarsToFile) << wealth;
            // Counts neighbours of different direction: V V H H needs one flip, V H H V two, and
            // three vertical bars none.
            std::int32_t changes = 0;
            for (std::int32_t i = 1; i < layout.mBarsToFile; ++i) {
                changes += layout.IsVertical(i) != layout.IsVertical(i - 1) ? 1 : 0;
            }
            EXPECT_EQ(run.flips, changes) << wealth;
        }
    }
    RandTablePos = saved;
}

// Follows a single bar closely: lying across it, turned along it, turned back, and moved to its
// other end half way through.
TEST(GetOutOfJailRules, OnlyASawLyingAcrossTheBarInPlaceCuts) {
    const cBarLayout poor = GenerateLayout(eMiniGameWealth_Poor);
    cSaw saw;
    saw.Start(poor);
    cSawStep step = saw.Update(poor, {1.0f, 0.5f, false});
    EXPECT_EQ(saw.mSawAngleState, eSAS_LOCKED);
    EXPECT_TRUE(step.mShowSawPrompt);
    EXPECT_FALSE(step.mShowFlipPrompt);
    EXPECT_EQ(step.mFx, cSawStep::eFx_Start);
    EXPECT_TRUE(step.mForward);

    // A flip turns the saw along the bar: no cut, the button is prompted, until it is flipped back.
    const float filed = saw.mFilingDone;
    step = saw.Update(poor, {1.0f, 0.5f, true});
    EXPECT_EQ(saw.mSawAngleState, eSAS_FINDING_ANGLE);
    EXPECT_EQ(saw.mFilingDone, filed);
    EXPECT_TRUE(step.mShowFlipPrompt);
    EXPECT_FALSE(step.mShowSawPrompt);
    EXPECT_EQ(step.mFx, cSawStep::eFx_StopNow);
    saw.Update(poor, {1.0f, 0.5f, false});
    EXPECT_EQ(saw.mFilingDone, filed);
    // The flip takes effect before the filing of the same update, so progress grows at once.
    saw.Update(poor, {1.0f, 0.5f, true});
    EXPECT_GT(saw.mFilingDone, filed);

    // Half way through the bar the saw travels to the other end, and sawing adds nothing meanwhile.
    while (saw.mSawPositionState == eSPS_IN_PLACE) {
        saw.Update(poor, {1.0f, 0.5f, false});
    }
    // Half of the 1.5 that one bar takes.
    EXPECT_GE(saw.mFilingDone, 0.75f);
    while (saw.mSawPositionState == eSPS_MOVING) {
        const float before = saw.mFilingDone;
        step = saw.Update(poor, {1.0f, 0.5f, false});
        // The update in which the saw arrives is left out, as it is already back in place by then
        // and the rule for travelling no longer applies.
        if (saw.mSawPositionState == eSPS_MOVING) {
            EXPECT_EQ(saw.mFilingDone, before);
            EXPECT_FALSE(step.mShowFlipPrompt || step.mShowSawPrompt) << "no prompt while the saw travels";
        }
    }
    EXPECT_FLOAT_EQ(saw.mLastSawPosition.y, GetBarEnd2(poor, 0).y);

    // Slow sawing files but lets the sparks fade; a stroke below its average is a backward one.
    step = saw.Update(poor, {0.2f, -0.5f, false});
    EXPECT_EQ(step.mFx, cSawStep::eFx_Stop);
    // After many updates at 0.5 the average still lies above -0.5, so this stroke counts as a
    // backward one even at full speed.
    step = saw.Update(poor, {1.0f, -0.5f, false});
    EXPECT_FALSE(step.mForward);
}

// Speed is held between 0 and 1: a negative one files nothing, and a huge or infinite one no more
// than a single update at full speed. NaN counts as 0; it needs its own case because every ordered
// comparison with it is false.
TEST(GetOutOfJailRules, RecordedInputsOutsideTheirRangeAreHeldToIt) {
    const cBarLayout poor = GenerateLayout(eMiniGameWealth_Poor);
    const struct {
        float speed;
        float filed;
    } cases[] = {{NAN, 0.0f}, {-1.0f, 0.0f}, {1e30f, kFilingPerUpdate}, {INFINITY, kFilingPerUpdate}};
    for (const auto& c : cases) {
        cSaw saw;
        saw.Start(poor);
        // The file position is NaN in every case and must come out as 0. A NaN kept in
        // mFilePosition would fail the check below, since it equals nothing.
        saw.Update(poor, {c.speed, NAN, false});
        EXPECT_FLOAT_EQ(saw.mFilingDone, c.filed) << c.speed;
        EXPECT_EQ(saw.mFilePosition, 0.0f);
    }
}

// Two starts bring the level to 0.1. Stop then returns false twice and true on the third call,
// when the level drops to 0.
TEST(GetOutOfJailRules, SparksOutlastTwoQuietUpdates) {
    cSparks sparks;
    sparks.Start();
    sparks.Start();
    EXPECT_FLOAT_EQ(sparks.mVFXLevel, 0.1f);
    EXPECT_FALSE(sparks.Stop(false));
    EXPECT_FALSE(sparks.Stop(false));
    EXPECT_TRUE(sparks.Stop(false));
    EXPECT_EQ(sparks.mVFXLevel, 0.0f);
    sparks.Start();
    EXPECT_TRUE(sparks.Stop(true)) << "at once when asked";
    // At the rate of the first two starts, thirty would reach 1.5; the level is held at 1.
    for (int i = 0; i < 30; ++i) {
        sparks.Start();
    }
    EXPECT_FLOAT_EQ(sparks.mVFXLevel, 1.0f);
}

// An entry holds the player, the time left and the sawing left, and place 0 is the best. Player 3
// with 20 s beats player 1 with 12.5 s. Players 0 and 2 are tied at 1.5 of sawing, so player 2
// comes third and player 0 last.
TEST(GetOutOfJailRules, ResultsGoByTimeLeftThenSawingLeftThenTheHigherPlayer) {
    // Two escaped, two caught with equal sawing left.
    cResultEntry entries[] = {{0, 0.0f, 1.5f}, {1, 12.5f, 0.0f}, {2, 0.0f, 1.5f}, {3, 20.0f, 0.0f}};
    const std::uint32_t expected[4] = {3, 1, 2, 0};  // place of players 0 to 3
    for (std::uint32_t p = 0; p < 4; ++p) {
        // Each call gets its own copy in the original order, so nothing a call does to its array
        // can reach the next one.
        cResultEntry copy[4];
        std::copy(std::begin(entries), std::end(entries), copy);
        EXPECT_EQ(PlaceOf(p, copy, 4), expected[p]) << p;
    }
    // With nobody out, sawing left alone decides: 0.5 comes first, then 3.0, then 4.5.
    cResultEntry caught[] = {{0, 0.0f, 3.0f}, {1, 0.0f, 0.5f}, {2, 0.0f, 4.5f}};
    EXPECT_EQ(PlaceOf(1, caught, 3), 0u);
    EXPECT_EQ(PlaceOf(2, caught, 3), 2u);
    // A player without an entry gets the number of entries, one past the last place.
    EXPECT_EQ(PlaceOf(3, caught, 3), 3u) << "not among them";
}

// Plays ten minutes of updates, enough for many crawls, and checks the column at each start and
// the position throughout.
TEST(GetOutOfJailRules, TheCockroachNeverCrawlsTheSameColumnTwiceRunning) {
    const std::uint32_t saved = RandTablePos;
    // A fixed position makes the random choices the same in every run.
    RandTablePos = 0;
    cCockroach roach;
    cTime now(0);
    roach.SetState(eCS_Offscreen, now, 1280.0f);
    EXPECT_EQ(roach.mPosition.y, -9000.0f);
    int crawls = 0;
    // Also the value that m_CockroachColumnPrev must have at the first crawl, when there is no
    // earlier column.
    std::int32_t last = -1;
    for (int update = 0; update < 20 * 600; ++update) {
        now = now + cTime(150);  // 20 updates a second
        const CockroachState before = roach.m_CockroachState;
        roach.Update(now, 1280.0f);
        // Only the step from offscreen to crawling starts a new crawl; the updates after it stay
        // in the same column.
        if (before == eCS_Offscreen && roach.m_CockroachState == eCS_Crawling) {
            ++crawls;
            EXPECT_NE(roach.m_CockroachColumn, last);
            EXPECT_EQ(roach.m_CockroachColumnPrev, last);
            last = roach.m_CockroachColumn;
        }
        if (roach.m_CockroachState == eCS_Crawling) {
            // Column 1 is centred on x = 0 and its neighbours lie 320 to either side. The roach
            // may stray up to 15 from that line.
            const float c = static_cast<float>(roach.m_CockroachColumn - 1) * 320.0f;
            EXPECT_LE(std::fabs(roach.mPosition.x - c), 15.0f);
            EXPECT_LE(std::fabs(roach.mPosition.y), kCockroachEdge);
        }
    }
    // Makes sure that the checks inside the loop ran for several crawls and did not pass for want
    // of one.
    EXPECT_GT(crawls, 5);
    RandTablePos = saved;
}

}  // namespace
