/*
 * Drives the players' corners screen through money changes, payments and deed transfers and checks
 * what the package shows, queues and plays. Tests change a seat's money or call the static
 * functions of the screen, then advance it with Update or Step. The end of a flight is signalled
 * by hand with Done, so no test waits for an animation. Picture handles are set to telling
 * numbers, which lets a test read from a copied handle which note or tile is shown. The flag for
 * money in flight ties the parts together: it holds back rising counters, and its end starts a
 * queued deed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/tests/question_fixture.h"
#include "game/rules/board/tile.h"

namespace {

using namespace ScreenTest;
using Corners = cPlayerCorners;
namespace Sfx = Sounds::SFX::Corners;

class CornerAnimationTest : public CornersFixture {
protected:
    void SetUp() override {
        CornersFixture::SetUp();
        // The first argument is the slot in the property array, the second the board square, and
        // the two need not agree. The station is there because its card is laid out differently
        // from a site's.
        AddProperty(0, 1, u"Ferry Lane", 60, ePT_Site);
        AddProperty(1, 5, u"North Halt", 200, ePT_Station);
        corners = LoadCorners();
        ASSERT_NE(corners, nullptr);
        // Each source picture gets its denomination as handle. A grid cell that shows the picture
        // then carries the same number, so the expected grids can be written as amounts.
        const std::pair<const char*, std::uint32_t> notes[] = {
            {"Note500Image", 500}, {"Note100Image", 100}, {"Note50Image", 50}, {"Note20Image", 20},
            {"Note10Image", 10},   {"Note5Image", 5},     {"Note1Image", 1}};
        for (const auto& [name, value] : notes) {
            Object(name)->Handle = value;
        }
        // Tile handles are 1000 plus the square, which keeps them apart from the notes' values of
        // at most 500.
        Object("Tile01")->Handle = 1001;
        Object("Tile05")->Handle = 1005;
    }
    void AddProperty(int index, std::uint32_t tile, const char16_t* name, std::int32_t value, ePropertyType type) {
        cVNPropertyTile& p = mGame.m_PropertyTiles[index];
        p.m_TileType = eTT_Property;
        p.m_TileID = tile;
        p.SetName(name);
        p.m_Value = value;
        p.m_PropertyType = type;
        // The board only points into the game's own array, so nothing has to be freed and the
        // entry must stay where it is.
        mGame.m_pTiles[tile] = &p;
    }
    // The grid as (row, column) -> handle of the note shown there.
    [[nodiscard]] std::map<std::pair<int, int>, std::uint32_t> Grid() const {
        std::map<std::pair<int, int>, std::uint32_t> shown;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 4; ++column) {
                // The name holds the row first and then the column: row 1, column 3 is Note13.
                const std::string name = "Note" + std::to_string(row) + std::to_string(column);
                // Hidden cells are left out, so an empty map means that no note is shown at all.
                if (!Hidden(name)) {
                    shown[{row, column}] = Object(name)->Handle;
                }
            }
        }
        return shown;
    }
    // Plays the part of the package, which sends this message when a flight has landed. It goes to
    // the screen at once, without passing through the queue.
    void Done() { corners->NotificationMessage(Corners::kMsgMoneyMoveDone, nullptr, 0, Running(Corners::kPackage)); }
    // The counter's shown values, one per update, until it rests (the first update only starts it).
    std::vector<std::int32_t> Count(int player) {
        std::vector<std::int32_t> seen;
        corners->Update();
        // The limit of 20 updates ends the loop if a counter never comes to rest; the comparison
        // of the steps then fails instead of the test hanging.
        for (int i = 0; i < 20 && corners->Counter(player).m_eCounterState == Corners::eC_Counting; ++i) {
            const std::int32_t before = corners->Counter(player).m_iMoneyDisplayValue;
            corners->Update();
            // Only changed values are noted, so an update that leaves the number as it is adds no
            // step.
            if (corners->Counter(player).m_iMoneyDisplayValue != before) {
                seen.push_back(corners->Counter(player).m_iMoneyDisplayValue);
            }
        }
        return seen;
    }

    Corners* corners = nullptr;
};

TEST_F(CornerAnimationTest, CountersCoverHalfTheDistanceAndLandExactly) {
    struct Case {
        std::int32_t theme, from, to;
        std::vector<std::int32_t> steps;
    };
    // From 1000 to 1017 half of 17 is 8, giving 1008, then half of 9 is 4, giving 1012; the last
    // steps are at least 1. On theme 0 the shown values are multiples of 10,000: from 50,000 to 0
    // halfway is 25,000, shown as 20,000, then come 10,000 and 0.
    const Case cases[] = {
        {1, 1000, 1017, {1008, 1012, 1014, 1015, 1016, 1017}},
        {1, 1500, 1000, {1250, 1125, 1063, 1032, 1016, 1008, 1004, 1002, 1001, 1000}},
        {0, 0, 50000, {20000, 30000, 40000, 50000}},
        {0, 50000, 0, {20000, 10000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " from " << c.from << " to " << c.to);
        Vant::GetLoadOptions().mVantThemeID = c.theme;
        mGame.mSeats[0].m_Money = c.from;
        // Switching the text off and on makes the counter take the seat's money directly.
        // Otherwise it would count from where the previous case ended and the steps would differ.
        Corners::DisableText();
        Corners::EnableText();
        corners->Update();
        ASSERT_EQ(corners->Counter(0).m_iMoneyDisplayValue, c.from);
        gSoundRecording.Reset();
        mGame.mSeats[0].m_Money = c.to;
        EXPECT_EQ(Count(0), c.steps);
        const auto& sound = c.to > c.from ? Sfx::g_ScoreUp : Sfx::g_ScoreDown;
        EXPECT_TRUE(gSoundRecording.Played(sound));
        // The counting sound has to be stopped when the number rests, and nothing may be played
        // after that.
        EXPECT_EQ(gSoundRecording.Events().back().kind, SoundRecording::Kind::StopSFX);
        EXPECT_EQ(corners->Counter(0).m_eCounterState, Corners::eC_Start);
    }
    // The last case ended on 0, which is written out as a digit and not left blank.
    EXPECT_EQ(TextOf("CornerMoney1"), u"~0");
}

// The unit is the theme of the game being played: a quick-play game on a plain theme counts in ones
// even when the Classic slot's board is theme 0.
TEST_F(CornerAnimationTest, AQuickPlayGameCountsInTheUnitOfItsOwnTheme) {
    FakeProfile save;
    // Declared after the profile it points to, so it is destroyed first and the service never
    // refers to a dead profile.
    ScopedService<iSaveServices> saveSlot(&save);
    // The two slots disagree on purpose. Read from the Classic slot, the unit would be 10,000 and
    // the 17 between 1000 and 1017 could not be counted in the steps expected below.
    save.profile.mClassicGameSlot.mLoadData.mVantThemeID = 0;
    save.profile.mQuickPlayGameSlots[1].mLoadData.mVantThemeID = 2;
    const Vantor::StartGameOptions options = gVantor.m_StartGameOptions;
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    gVantor.m_StartGameOptions.m_GameMode = 1;
    mGame.mSeats[0].m_Money = 1000;
    Corners::DisableText();
    Corners::EnableText();
    corners->Update();
    mGame.mSeats[0].m_Money = 1017;
    EXPECT_EQ(Count(0), (std::vector<std::int32_t>{1008, 1012, 1014, 1015, 1016, 1017}));
    // The options are global and this fixture does not restore them, so the test puts them back
    // itself.
    gVantor.m_StartGameOptions = options;
}

TEST_F(CornerAnimationTest, CountingStandsStillWhenBothDirectionsAreOff) {
    Corners::EnableText();
    corners->Update();
    mGame.mSeats[2].m_Money = 900;
    Corners::DisableUpcount();
    Corners::DisableDowncount();
    // One update only starts a counter, so it takes the second to show that the number does not
    // move.
    corners->Update();
    corners->Update();
    EXPECT_EQ(corners->Counter(2).m_iMoneyDisplayValue, 1500);
    // Counting up stays off, which shows that a fall depends only on its own switch.
    Corners::EnableDowncount();
    EXPECT_FALSE(Count(2).empty());
    EXPECT_EQ(corners->Counter(2).m_iMoneyDisplayValue, 900);
}

TEST_F(CornerAnimationTest, APaymentLaysItsNotesOutByDenomination) {
    using Notes = std::map<std::pair<int, int>, std::uint32_t>;
    struct Case {
        std::int32_t amount;
        Notes grid;
        std::u16string text;
    };
    // 1234 splits into two 500s, two 100s, a 20, a 10 and four 1s, with 500s in column 0, 100s in
    // column 1, tens in column 2 and the small notes in column 3. 500s alone move to column 1, and
    // small notes without tens to column 2. 3,000 would need six 500s, but a column holds five;
    // the text still names the full sum.
    const Case cases[] = {
        {1234,
         {{{0, 0}, 500},
          {{1, 0}, 500},
          {{0, 1}, 100},
          {{1, 1}, 100},
          {{0, 2}, 20},
          {{1, 2}, 10},
          {{0, 3}, 1},
          {{1, 3}, 1},
          {{2, 3}, 1},
          {{3, 3}, 1}},
         u"~1,234"},
        {600, {{{0, 0}, 500}, {{0, 1}, 100}}, u"~600"},
        {500, {{{0, 1}, 500}}, u"~500"},
        {17, {{{0, 2}, 10}, {{0, 3}, 5}, {{1, 3}, 1}, {{2, 3}, 1}}, u"~17"},
        {7, {{{0, 2}, 5}, {{1, 2}, 1}, {{2, 2}, 1}}, u"~7"},
        {3000, {{{0, 1}, 500}, {{1, 1}, 500}, {{2, 1}, 500}, {{3, 1}, 500}, {{4, 1}, 500}}, u"~3,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Cleared by hand because no flight lands here; the check below then proves that this
        // payment set it.
        Corners::sm_bMoneyMoving = false;
        Corners::MoveMoney(0, -1, c.amount);
        EXPECT_TRUE(Corners::sm_bMoneyMoving);
        EXPECT_EQ(Grid(), c.grid);
        EXPECT_EQ(TextOf("MoveMoneyText"), c.text);
        EXPECT_TRUE(Hidden("MovePropertyGroup"));
    }
    // One sound for each of the six payments, however many notes it lays out.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_MoneyOn), 6);
}

TEST_F(CornerAnimationTest, OnThemeZeroNotesCountWholeUnitsTheTagTheSumAndSmallPaymentsShowNone) {
    Vant::GetLoadOptions().mVantThemeID = 0;
    // One note unit on theme 0 is 10,000, so 9,999 makes no note. Without a note there is no
    // flight, and the flag must stay clear, as nothing would ever land to clear it.
    Corners::MoveMoney(-1, 0, 9999);
    EXPECT_FALSE(Corners::sm_bMoneyMoving);
    EXPECT_FALSE(gSoundRecording.Played(Sfx::g_MoneyOn));
    EXPECT_TRUE(Queued().empty());

    // 15,000,000 divided by 10,000 is 1,500, which makes three 500s; as the only notes they go to
    // column 1.
    Corners::MoveMoney(-1, 0, 15000000);
    EXPECT_TRUE(Corners::sm_bMoneyMoving);
    EXPECT_EQ(Grid(), (std::map<std::pair<int, int>, std::uint32_t>{{{0, 1}, 500}, {{1, 1}, 500}, {{2, 1}, 500}}));
    EXPECT_EQ(TextOf("MoveMoneyText"), u"~15,000,000");  // the sum itself, in the board's money
}

TEST_F(CornerAnimationTest, TransfersStartTheScriptOfTheirTwoPositions) {
    const FEObject* group = Object("MoveMoneyGroup");
    Corners::MoveMoney(0, -1, 50);
    EXPECT_EQ(group->FindScript(FEHashUpper("MoveTLToBank"))->Length, 2100);
    using Q = std::vector<std::pair<std::uint32_t, const FEObject*>>;
    // A transfer queues two scripts on the group: one for the path, named by both ends, and one
    // for the side it leaves from.
    EXPECT_EQ(Queued(), (Q{{FEHashUpper("MoveTLToBank"), group}, {FEHashUpper("MoveFromTop"), group}}));
    // Delivers what is queued, so the next comparison sees only the messages of the next transfer.
    Step(0);

    // On a wide display a message to the package as a whole, with no object, has to come before
    // the group's scripts.
    cRenderFrameWork::GetMe()->SetRenderAspect(16.0f / 9.0f);
    Corners::MoveMoney(3, 2, 50);
    EXPECT_EQ(Queued(), (Q{{FEHashUpper("InitWide"), nullptr},
                           {FEHashUpper("MoveBRToBL"), group},
                           {FEHashUpper("MoveFromBottom"), group}}));
    Step(0);

    struct Case {
        long from, to;
        std::uint32_t id;
    };
    // In these positions -1 is the bank, 0 is TL, 2 is BL and 3 is BR. Equal ends, the bank
    // included, and positions outside -1 to 3 have no script and give kNoName.
    const Case cases[] = {
        {1, 1, Corners::kNoName},  {-1, -1, Corners::kNoName},           {4, 0, Corners::kNoName},
        {0, -2, Corners::kNoName}, {-1, 3, FEHashUpper("MoveBankToBR")}, {2, 0, FEHashUpper("MoveBLToTL")}};
    for (const Case& c : cases) {
        EXPECT_EQ(Corners::GetMoveMoneyEventId(c.from, c.to), c.id) << c.from << " to " << c.to;
    }
    // The column comes first in this call and the row second, the reverse of the name: column 3,
    // row 4 is Note43. Column 4 and row 5 lie just outside the grid of four by five.
    EXPECT_EQ(Corners::GetNoteImageIdentifier(4, 0), Corners::kNoName);
    EXPECT_EQ(Corners::GetNoteImageIdentifier(3, 5), Corners::kNoName);
    EXPECT_EQ(Corners::GetNoteImageIdentifier(3, 4), FEHashUpper("Note43"));
}

TEST_F(CornerAnimationTest, ARiseWaitsForTheNotesToLandAndAFallDoesNot) {
    Corners::EnableText();
    corners->Update();
    // The seat that gains and the seat that loses change together while the notes are still in
    // flight. Both start at 1500.
    Corners::MoveMoney(-1, 0, 200);
    mGame.mSeats[0].m_Money = 1700;
    mGame.mSeats[1].m_Money = 1300;
    for (int i = 0; i < 4; ++i) {
        corners->Update();
    }
    EXPECT_EQ(corners->Counter(0).m_iMoneyDisplayValue, 1500);
    EXPECT_LT(corners->Counter(1).m_iMoneyDisplayValue, 1500);

    Done();
    EXPECT_FALSE(Corners::sm_bMoneyMoving);
    EXPECT_FALSE(Count(0).empty());
    EXPECT_EQ(corners->Counter(0).m_iMoneyDisplayValue, 1700);
}

TEST_F(CornerAnimationTest, AQueuedDeedFliesWhenTheMoneyHasLanded) {
    Corners::MoveMoney(0, -1, 60);
    Corners::PushMoveProperty(-1, 0, 5);
    // Delivers the payment's own scripts first, so that the front of the queue below belongs to
    // the deed.
    Step(0);
    Done();
    // The flag is still set after the landing because the deed took off in the same call. The
    // queue is already empty: an entry leaves it when its flight starts, not when it ends.
    EXPECT_TRUE(Corners::sm_bMoneyMoving);
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 0);
    EXPECT_EQ(Corners::WrittenPropertyMoves(), 0);
    EXPECT_FALSE(Hidden("MovePropertyGroup"));
    EXPECT_TRUE(Grid().empty());
    EXPECT_TRUE(Hidden("MoveMoneyText"));  // the payment's amount does not fly under the deed
    EXPECT_EQ(Object("PropertyCard")->Handle, 1005u);
    EXPECT_TRUE(Hidden("CardNamePosNormal"));  // a station's name sits higher
    EXPECT_FALSE(Hidden("CardNamePosUp"));
    EXPECT_EQ(TextOf("CardNamePosUp"), u"North Halt");
    EXPECT_EQ(TextOf("CardValuePosNormal"), u"~200");
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_PropertyOn));
    const FEObject* group = Object("MoveMoneyGroup");
    // The flight of a deed sets the script to 1600, where a payment sets 2100, so the length is
    // written anew for each kind of flight.
    EXPECT_EQ(group->FindScript(FEHashUpper("MoveBankToTL"))->Length, 1600);
    EXPECT_EQ(Queued().front().first, FEHashUpper("MoveBankToTL"));

    // Nothing more is queued: the next landing plays nothing.
    Step(0);
    Done();
    EXPECT_FALSE(Corners::sm_bMoneyMoving);

    // In quick play the deed waits for the board scene.
    mGame.mType = 1;
    Corners::PushMoveProperty(-1, 2, 1);
    Done();
    EXPECT_FALSE(Corners::sm_bMoneyMoving);
    // The argument is the board square, the third value of the push, not a place in the queue.
    // Square 1 is a site, so its name uses the normal position.
    Corners::PlayMoveProperty(1);
    EXPECT_TRUE(Corners::sm_bMoneyMoving);
    EXPECT_FALSE(Hidden("CardNamePosNormal"));
    EXPECT_EQ(TextOf("CardNamePosNormal"), u"Ferry Lane");

    // The next payment's notes carry their amount again.
    Done();
    Corners::MoveMoney(0, -1, 60);
    EXPECT_TRUE(Hidden("MovePropertyGroup"));
    EXPECT_FALSE(Hidden("MoveMoneyText"));
    EXPECT_EQ(TextOf("MoveMoneyText"), u"~60");
}

TEST_F(CornerAnimationTest, ThePropertyQueueRestartsAndNeverLeavesItsEntries) {
    Corners::PushMoveProperty(-1, 0, 1);
    Corners::PushMoveProperty(-1, 1, 5);
    // Of the two counts, the written one tells how many entries were stored and the queued one how
    // many are still to be played. Two pushes and one play leave one queued.
    Corners::PlayMoveProperty(1);
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 1);
    // A push after a play drops what was not played.
    Corners::PushMoveProperty(-1, 2, 1);
    EXPECT_EQ(Corners::WrittenPropertyMoves(), 1);
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 1);

    // Squares that were never queued lower the count to 0 and no further.
    Corners::PlayMoveProperty(33);
    Corners::PlayMoveProperty(33);
    Corners::PlayMoveProperty(7);
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 0);
    EXPECT_EQ(Corners::WrittenPropertyMoves(), 0);
    // Set by hand so that the landing has something to clear. Had an entry been left, its flight
    // would have kept the flag set.
    Corners::sm_bMoneyMoving = true;
    Done();
    EXPECT_FALSE(Corners::sm_bMoneyMoving);  // nothing played

    // A full queue starts again rather than writing past its end.
    for (std::uint32_t i = 0; i < 28; ++i) {
        Corners::PushMoveProperty(-1, 0, i);
    }
    EXPECT_EQ(Corners::WrittenPropertyMoves(), 28);
    Corners::PushMoveProperty(-1, 3, 5);
    EXPECT_EQ(Corners::WrittenPropertyMoves(), 1);
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 1);
    Done();
    EXPECT_EQ(Object("PropertyCard")->Handle, 1005u);

    // A classic payment empties the queue.
    Corners::PushMoveProperty(-1, 0, 1);
    Corners::MoveMoney(0, 1, 10);
    EXPECT_EQ(Corners::QueuedPropertyMoves(), 0);
}

TEST_F(CornerAnimationTest, TheOverheadLayoutIsForNarrowDisplaysOnly) {
    // Corners are numbered from 0 in the calls and from 1 in the package, so corner 3 is
    // CornerGroup4. A corner hidden beforehand keeps its script when the overhead layout comes on.
    Corners::HideCorner(3);
    Corners::EnableOverhead();
    EXPECT_TRUE(Corners::sm_bOverheadEnabled);
    EXPECT_EQ(CurrentScript("CornerGroup1"), FEHashUpper("OverheadOn"));
    EXPECT_EQ(CurrentScript("CornerGroup4"), FEHashUpper("Hide"));
    EXPECT_TRUE(Hidden("CornerIcon1"));
    // The same call picks a different script while the overhead layout is on, so hiding depends on
    // which layout is active.
    Corners::HideCorner(0);
    EXPECT_EQ(CurrentScript("CornerGroup1"), FEHashUpper("OverheadHide"));
    Corners::DisableOverhead();
    EXPECT_FALSE(Corners::sm_bOverheadEnabled);
    EXPECT_EQ(CurrentScript("CornerGroup2"), FEHashUpper("OverheadOff"));
    EXPECT_FALSE(Hidden("CornerIcon2"));

    cRenderFrameWork::GetMe()->SetRenderAspect(16.0f / 9.0f);
    Corners::EnableOverhead();
    EXPECT_FALSE(Corners::sm_bOverheadEnabled);
    EXPECT_EQ(CurrentScript("CornerGroup2"), FEHashUpper("OverheadOff"));
    // Forced on to show that switching off is also ignored on a wide display: the flag stays as it
    // was.
    Corners::sm_bOverheadEnabled = true;
    Corners::DisableOverhead();
    EXPECT_TRUE(Corners::sm_bOverheadEnabled);
}

TEST_F(CornerAnimationTest, StampsAndPackageCuesReachThePackageAndTheSounds) {
    Corners::NewStampCollected();
    Corners::PlayPassportAnim();
    using Q = std::vector<std::pair<std::uint32_t, const FEObject*>>;
    // Both messages go to the package as a whole, which is why they carry no object.
    EXPECT_EQ(Queued(), (Q{{FEHashUpper("NewStampCollected"), nullptr}, {FEHashUpper("Play_Passport_Anim"), nullptr}}));
    FEPackage* package = Running(Corners::kPackage);
    for (const std::uint32_t cue :
         {Corners::kMsgMoneyOff, Corners::kMsgCornerWobbleA, Corners::kMsgCornerWobbleB, Corners::kMsgPassportOpen,
          Corners::kMsgPassportClose, Corners::kMsgPassportStamp}) {
        corners->NotificationMessage(cue, nullptr, 0, package);
    }
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_MoneyOff));
    // Both wobble cues share one sound, so it is counted twice.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_CornerWobble), 2);
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_PassportOpen));
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_PassportClose));
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_PassportStamp));
}

}  // namespace
