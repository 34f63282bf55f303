/*
 * Checks the rules of the organ game as plain functions, with no game object or screen involved.
 * Functions that need chance take a draw function, and the tests pass one that replays a scripted
 * list of targets, so every pick and redraw can be traced by hand. The script and its read
 * position are shared by the whole program, so a test loads its script before it calls anything
 * that may draw. The remaining tests cover wealth, recorded lists, finishing places, marker
 * positions and the quads of the X-ray picture, using fixed numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/minigames/doctorsfee/doctorsfee_rules.h"

namespace {

using namespace DoctorsFee;

// Draws that give the listed targets in turn (then target 10 for ever).
std::vector<std::uint32_t> gDoctorsFeeDraws;
std::size_t gDoctorsFeeDrawAt = 0;
// A plain function, because the rules take a draw function by pointer, which is why the script
// lives in globals.
float DoctorsFeeScriptedDraw() {
    const std::uint32_t c = gDoctorsFeeDrawAt < gDoctorsFeeDraws.size() ? gDoctorsFeeDraws[gDoctorsFeeDrawAt] : 10;
    // Moves on even past the end of the script, so an exhausted script keeps giving 10. A test in
    // which 10 would be refused must therefore list enough draws.
    ++gDoctorsFeeDrawAt;
    // The half aims at the middle of a target's band, so float rounding cannot tip it into a
    // neighbour. Target 4 gives 4.5 / 10.9999, about 0.409, which multiplied back by 10.9999
    // truncates to 4.
    return (static_cast<float>(c) + 0.5f) / 10.9999f;
}
void DoctorsFeeScript(std::vector<std::uint32_t> targets) {
    gDoctorsFeeDraws = std::move(targets);
    gDoctorsFeeDrawAt = 0;
}

TEST(DoctorsFeeRules, RicherPlayersFixMoreOrgans) {
    EXPECT_EQ(NumOrgansForWealth(eMiniGameWealth_Richest), 8u);
    EXPECT_EQ(NumOrgansForWealth(eMiniGameWealth_Rich), 7u);
    EXPECT_EQ(NumOrgansForWealth(eMiniGameWealth_Average), 6u);
    EXPECT_EQ(NumOrgansForWealth(eMiniGameWealth_Poor), 5u);
    // A value outside the enumeration gets the same 5 as the poorest.
    EXPECT_EQ(NumOrgansForWealth(static_cast<eMiniGameWealth>(7)), 5u);
}

TEST(DoctorsFeeRules, DrawTargetsCoverEveryOrgan) {
    EXPECT_EQ(TargetFromDraw(0.0f), 0u);
    // A draw just under 1 must still reach the last target, 10, and must not run on to 11.
    EXPECT_EQ(TargetFromDraw(0.9999999f), 10u);
    // Kidneys, eyes and lungs: either of a pair fixes its target.
    for (const std::uint32_t target : {3u, 5u, 6u}) {
        EXPECT_EQ(std::count_if(std::begin(kaOrgans), std::end(kaOrgans),
                                [&](const cOrganRow& row) { return row.target == target; }),
                  2)
            << target;
    }
}

TEST(DoctorsFeeRules, ListsRepeatNothingAndFollowOnFromThePlayerBefore) {
    // Player 0's draws: the brain (the last organ before anyone) and repeats are drawn again.
    DoctorsFeeScript({0, 4, 4, 0, 7, 4, 2, 9, /* player 1 */ 9, 1, 1, 3, 5, 8, 6, 10});
    std::uint32_t last = 0;
    std::uint32_t first[kMaxAssigned] = {};
    // From last = 0 the draws go: 0 refused, 4 taken, 4 refused, 0 taken, 7 taken, 4 refused, 2
    // and 9 taken. The organ before the list bars only the first entry, so the brain may come
    // second.
    DrawOrganList(5, last, &DoctorsFeeScriptedDraw, first);
    EXPECT_EQ(std::vector<std::uint32_t>(first, first + 5), (std::vector<std::uint32_t>{4, 0, 7, 2, 9}));
    // The final organ is written back through last, so the next player's first 9 is refused and
    // his list starts at 1.
    EXPECT_EQ(last, 9u);
    std::uint32_t second[kMaxAssigned] = {};
    DrawOrganList(6, last, &DoctorsFeeScriptedDraw, second);
    EXPECT_EQ(std::vector<std::uint32_t>(second, second + 6), (std::vector<std::uint32_t>{1, 3, 5, 8, 6, 10}));
}

TEST(DoctorsFeeRules, RecordedListsNameOnlyTargets) {
    const std::uint32_t good[kMaxAssigned] = {10, 0, 3, 5, 6};
    const std::uint32_t eleven[kMaxAssigned] = {1, 2, 11};
    // As a signed number this entry would be -1 and pass a check for 10 or less, so entries have
    // to be compared unsigned.
    const std::uint32_t wrapped[kMaxAssigned] = {0xFFFFFFFFu, 2};
    EXPECT_TRUE(IsValidOrganList(good, 5));
    EXPECT_FALSE(IsValidOrganList(eleven, 3));
    EXPECT_TRUE(IsValidOrganList(eleven, 2));  // entries past the list are not used
    EXPECT_FALSE(IsValidOrganList(wrapped, 2));
    // The count is judged too: 12 is refused although no entry of this list is itself out of
    // range.
    EXPECT_FALSE(IsValidOrganList(good, 12));
}

TEST(DoctorsFeeRules, AHumanIsNotGivenWhatAnEqualRivalLooksFor) {
    struct Case {
        const char* name;
        bool human;
        std::uint32_t rivalFixed;  // player 0 has fixed one
        std::vector<std::uint32_t> draws;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"rival level: redrawn", true, 1, {4}, 4},
        {"rival behind: redrawn", true, 0, {4}, 4},
        {"rival ahead: kept", true, 2, {4}, 7},
        {"computer: kept", false, 1, {4}, 7},
    };
    for (const Case& c : cases) {
        cSeeker players[4];
        // With one organ fixed the current entry is list[1], the 7 that the rival may also be
        // looking for.
        players[0] = {true, c.human, 4, 1, {2, 7, 9, 1, 5}};
        // The list is all 7s so that the rival's current organ is 7 whichever entry rivalFixed
        // selects.
        players[1] = {true, true, 3, c.rivalFixed, {7, 7, 7}};
        DoctorsFeeScript(c.draws);
        EXPECT_EQ(AssignOrgan(players, 0, &DoctorsFeeScriptedDraw), c.expected) << c.name;
        // The organ handed out is also stored as the player's current entry, so the list and the
        // return value must agree.
        EXPECT_EQ(players[0].list[1], c.expected) << c.name;
    }
}

TEST(DoctorsFeeRules, AHumanRedrawAvoidsTheOrgansAlreadyFixed) {
    cSeeker players[4];
    // Two are fixed, so entry 2 is current, and its 7 equals entry 1, the organ just fixed.
    players[0] = {true, true, 3, 2, {2, 7, 7}};  // the previous organ again
    players[1] = {true, false, 5, 0, {}};
    // 7 is the previous organ, 2 was fixed before, 0 is player 1's current organ.
    DoctorsFeeScript({7, 2, 0, 8});
    EXPECT_EQ(AssignOrgan(players, 0, &DoctorsFeeScriptedDraw), 8u);
    // A finished rival blocks nothing.
    players[0] = {true, true, 3, 2, {2, 7, 0}};
    // With none left to fix, the rival's zeroed list does not count as looking for organ 0. The
    // script is used up, so a redraw would have given 10 instead of 0.
    players[1] = {true, false, 0, 0, {}};
    EXPECT_EQ(AssignOrgan(players, 0, &DoctorsFeeScriptedDraw), 0u);
}

TEST(DoctorsFeeRules, EqualFinishingTimesGoLowerIndexFirst) {
    // Listed out of order on purpose: player 2 is first at 300, and players 0, 1 and 3 share 600.
    const cFinish finishes[] = {{cTime(600), 3}, {cTime(300), 2}, {cTime(600), 0}, {cTime(600), 1}};
    EXPECT_EQ(PlaceOf(2, finishes, 4), 0u);
    EXPECT_EQ(PlaceOf(0, finishes, 4), 1u);
    EXPECT_EQ(PlaceOf(1, finishes, 4), 2u);
    EXPECT_EQ(PlaceOf(3, finishes, 4), 3u);
    // Only the first two finishes count here, players 3 and 2, so player 3 moves up to place 1.
    EXPECT_EQ(PlaceOf(3, finishes, 2), 1u);
    // A player who is not in the list gets the number of finishes, one past the last place.
    EXPECT_EQ(PlaceOf(1, finishes, 2), 2u);  // not among them
    EXPECT_EQ(CompareFinishes(finishes[0], finishes[0]), 0);
}

TEST(DoctorsFeeRules, MarkersLieTowardsTheCentreFromEachCorner) {
    struct Case {
        std::uint32_t player, marker;
        float dx, dy;
    };
    // Players 0 and 1 get a positive y and players 2 and 3 a negative one, away from their own
    // edge of the screen.
    for (const Case& c : {Case{0, 0, -64, 64}, Case{0, 7, -32, 96}, Case{1, 5, -96, 64}, Case{2, 6, -64, -104},
                          Case{3, 11, -96, -104}}) {
        const FEVector3 offset = MarkerOffset(c.player, c.marker);
        EXPECT_FLOAT_EQ(offset.x, c.dx) << c.player << " " << c.marker;
        EXPECT_FLOAT_EQ(offset.y, c.dy) << c.player << " " << c.marker;
    }
    EXPECT_FLOAT_EQ(CornerBase(3, false).x, 314.0f);
    EXPECT_FLOAT_EQ(TargetIconOffset(1).x, 48.0f);
    EXPECT_FLOAT_EQ(TargetTextOffset(2).x, 24.0f);
}

TEST(DoctorsFeeRules, XRayClearsThenMasksEachWindowThenDrawsThePicture) {
    const FEVector2 windows[2] = {{100.0f, 200.0f}, {400.0f, 300.0f}};
    cXRayQuad wide[kMaxXRayQuads];
    // One quad clears, each window adds one and the picture adds one: 1 + 2 + 1 = 4. The count is
    // asserted because the array starts uninitialised and is read up to that count.
    ASSERT_EQ(BuildXRayQuads(640.0f, 480.0f, 128.0f, 128.0f, true, windows, 2, wide), 4u);
    EXPECT_EQ(wide[0].material, eXRay_Clear);
    EXPECT_FLOAT_EQ(wide[0].x1, 640.0f);
    EXPECT_FLOAT_EQ(wide[0].depth, kXRayNearDepth);
    EXPECT_EQ(wide[1].material, eXRay_Mask);
    EXPECT_FLOAT_EQ(wide[1].depth, kXRayFarDepth);
    // The picture shares the masks' far depth, while the clear before them lies at the near one.
    EXPECT_FLOAT_EQ(wide[3].depth, kXRayFarDepth);
    // A window is 0.82 of the image size about its centre: 0.82 × 64 = 52.48 to each side, so this
    // edge is at 47.52.
    EXPECT_FLOAT_EQ(wide[1].x0, 100.0f - 0.82f * 64.0f);
    EXPECT_FLOAT_EQ(wide[2].y1, 300.0f + 0.82f * 64.0f);
    EXPECT_EQ(wide[3].material, eXRay_Background);
    EXPECT_FLOAT_EQ(wide[3].y1, 480.0f);

    cXRayQuad standard[kMaxXRayQuads];
    ASSERT_EQ(BuildXRayQuads(640.0f, 480.0f, 128.0f, 128.0f, false, windows, 1, standard), 3u);
    // Without the wide screen a window is 1.25 times as broad, 131.2 instead of 104.96, and its
    // height stays the same.
    EXPECT_FLOAT_EQ(standard[1].x1 - standard[1].x0, 1.25f * (wide[1].x1 - wide[1].x0));
    EXPECT_FLOAT_EQ(standard[1].y1 - standard[1].y0, wide[1].y1 - wide[1].y0);

    cXRayQuad none[kMaxXRayQuads];
    // With no windows the clear and the picture are still built.
    ASSERT_EQ(BuildXRayQuads(640.0f, 480.0f, 128.0f, 128.0f, true, windows, 0, none), 2u);
    EXPECT_EQ(none[1].material, eXRay_Background);
}

}  // namespace
