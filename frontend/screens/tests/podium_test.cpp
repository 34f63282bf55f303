/*
 * Drives the podium screen through a hand-built package and checks where it puts players, cards
 * and counters. PodiumPackage supplies the named objects, and the fixture serves them and fixes a
 * dice order before a test calls Load. From there a test plays the part of the package by sending
 * its messages, and the part of the board by calling CounterPlacedCallback, then reads positions,
 * colours, scripts and sounds back. The screen keeps its current card result in a static, so the
 * fixture resets it after each test. Player and place indices count from 0 in the code and from 1
 * in object and message names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/end_game_sounds.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "frontend/screens/hud/podium.h"
#include "frontend/screens/tests/quick_play_fixture.h"
#include "game/scene/least/zero_time_scene.h"

namespace {

using namespace ScreenTest;
using Podium = cFePodium;
namespace Results = Sounds::SFX::Podium;

// Indexed by place from 0. The same suffix ends object names such as "Player31st" and script names
// such as "green_1st".
const char* const kPlaces[4] = {"1st", "2nd", "3rd", "4th"};
// In player order: the tests expect player 0 to run the blue scripts and player 2 the green ones.
const char* const kColours[4] = {"blue", "red", "green", "yellow"};

// Builds the objects the screen looks up by name. Positions are chosen to differ, so a test can
// tell from a coordinate which object another one was moved to.
std::vector<ScreenTest::Object> PodiumPackage() {
    std::vector<Object> objects;
    for (int p = 1; p <= 4; ++p) {
        // Group p starts at x = 100 * p, so place 0 is at 100 and place 3 at 400.
        const float x = 100.0f * static_cast<float>(p);
        objects.push_back(Picture(Numbered("Player", p) + "Objects", {x, 0.0f, 0.0f}));
        // The tab's offset is added to its group's position: under the first group its x comes to
        // 100 + 10 = 110.
        Object tab = Picture(Numbered("Tab_Player", p), {10.0f, 20.0f, 5.0f});
        tab.scripts = {"Fade_Out"};
        objects.push_back(tab);
        objects.push_back(Picture(Numbered("ResultPosPlayer", p), {x, 50.0f, 0.0f}));
        for (int place = 0; place < 4; ++place) {
            Object position = Picture(Numbered("Player", p) + kPlaces[place]);
            position.scripts = {"Init", "Show", "Hide", "MoveFromMiniGame"};
            // A player may finish in any place, so each place object gets a script for all four
            // colours.
            for (const char* const colour : kColours) {
                position.scripts.push_back(std::string(colour) + "_" + kPlaces[place]);
            }
            objects.push_back(position);
        }
        objects.push_back(Picture(Numbered("TabImgPlayer", p)));
        for (const char* prefix : {"ResultBoxPlayer", "FlashPlayer"}) {
            Object o = Picture(Numbered(prefix, p));
            o.scripts = {"Fade_Out"};
            objects.push_back(o);
        }
    }
    // One layout for each hand size: layout k holds cards 1 to k, named like "C4Card3", which
    // makes 21 cards over the six layouts.
    for (int k = 1; k <= 6; ++k) {
        objects.push_back(Picture(Numbered("CardCount", k), {0.0f, 7.0f, 0.0f}));
        for (int c = 1; c <= k; ++c) {
            const std::string base = "C" + std::to_string(k) + "Card" + std::to_string(c);
            Object group = Picture(base);
            group.scripts = {"Init", "Show", "Hide"};
            objects.push_back(group);
            objects.push_back(Picture(base + "Img"));
            // The filler texts let a test tell a card left alone, which still reads "name", from
            // one that was cleared.
            objects.push_back(Text(base + "Name", u"name"));
            objects.push_back(Text(base + "Value", u"value"));
            objects.push_back(Picture(base + "Tab"));
        }
    }
    // Display and hide positions share y = 200, so x alone, 300 or -500, says whether a layout is
    // on show.
    objects.push_back(Picture("CardDisplayPos", {300.0f, 200.0f, 0.0f}));
    objects.push_back(Picture("CardHidePos", {-500.0f, 200.0f, 0.0f}));
    // The two name positions differ in y alone, 10 against 4.
    objects.push_back(Picture("CardNamePosNormal", {0.0f, 10.0f, 0.0f}));
    objects.push_back(Picture("CardNamePosUp", {0.0f, 4.0f, 0.0f}));
    Object timer = Picture("CounterShowTimer");
    timer.scripts = {"Init", "CounterShow"};
    objects.push_back(timer);
    // Tile pictures are numbered from 00 to 39 with two digits, so square 5 is "Tile05".
    for (int t = 0; t < 40; ++t) {
        objects.push_back(Picture((t < 10 ? "Tile0" : "Tile") + std::to_string(t)));
    }
    // Token pictures count from 1, so token 5 is "TokenImage6".
    for (int t = 1; t <= 30; ++t) {
        objects.push_back(Picture(Numbered("TokenImage", t)));
    }
    return objects;
}

class PodiumTest : public QuickPlayFixture {
protected:
    void SetUp() override {
        QuickPlayFixture::SetUp();
        Serve(Podium::kPackage, PodiumPackage());
        // Indexed by place and holding the player, so here player 3 came third and player 1 last.
        const std::int32_t order[4] = {2, 0, 3, 1};  // player 2 won, player 0 second...
        std::copy(std::begin(order), std::end(order), mQuick.m_iDicePickOrder);
        for (TestPlayer& seat : mQuick.mSeats) {
            seat.m_iDieValue = 20;  // room for every counter a test deals
        }
    }
    // The index is static and outlives the screen; left set, it would carry a card result into the
    // next test. -1 means none is running.
    void TearDown() override {
        QuickPlayFixture::TearDown();
        Podium::mCurrentCardResultIdx = -1;
    }
    // Returns the screen object behind the shown package, or null if the package did not come up,
    // which callers assert on.
    Podium* Load() { return Show(Podium::kPackage) != nullptr ? Podium::mspCurrentPodiumScreen : nullptr; }
    [[nodiscard]] FEObject* P(const std::string& name) const { return Find(Podium::kPackage, name.c_str()); }
    // Gives 0 for a missing object as well as for one with no script, so comparing with a script's
    // hash fails in both cases.
    [[nodiscard]] std::uint32_t Current(const std::string& name) const {
        const FEObject* o = P(name);
        return o != nullptr && o->pCurrentScript != nullptr ? o->pCurrentScript->ID : 0;
    }
    // 999 lies outside the range of a colour byte, so a misspelt name cannot pass as either 0 or
    // 255.
    [[nodiscard]] std::uint32_t Alpha(const std::string& name) const {
        const FEObject* o = P(name);
        return o != nullptr ? static_cast<std::uint32_t>(o->GetColor().a) : 999u;
    }
    void Send(Podium* podium, const char* message) {
        podium->NotificationMessage(FEHashUpper(message), nullptr, 0, Running(Podium::kPackage));
    }
    // Seats keep their counter index across the cases of a test, so callers compare it with an
    // earlier reading.
    [[nodiscard]] std::int32_t Dealt(int player) const { return mQuick.mSeats[player].m_iCurrentCounter; }
};

// Follows the results from loading to the start of the round: the winner's script runs at once,
// the others wait for their MoveResult message, and "Play" ends the sequence.
TEST_F(PodiumTest, ResultsStartAtEachPlayersPlaceAndTheWinnerMovesFirst) {
    Podium* podium = Load();
    ASSERT_NE(podium, nullptr);
    // Player 2 finished first: its group takes place 0's group position, its token place 0's tab.
    EXPECT_EQ(P("Player3Objects")->GetPosition().x, 100.0f);
    EXPECT_EQ(P("Player1Objects")->GetPosition().x, 200.0f);
    EXPECT_EQ(P("ResultPosPlayer3")->GetPosition().x, 100.0f);
    const FEVector3 token = P("TokenImage6")->GetPosition();  // player 2's token 5
    // The first group's x of 100 plus the tab's 10; z comes out one less than the tab's 5.
    EXPECT_EQ(token.x, 110.0f);
    EXPECT_EQ(token.y, 20.0f);
    EXPECT_EQ(token.z, 4.0f);
    EXPECT_EQ(podium->PlayerPosObj(2), P("Player31st"));
    EXPECT_EQ(Alpha("Player31st"), 255u);
    EXPECT_EQ(Alpha("Player32nd"), 0u);
    EXPECT_EQ(Alpha("Player12nd"), 255u);
    EXPECT_EQ(Current("Player31st"), FEHashUpper("green_1st"));
    EXPECT_EQ(Current("Player12nd"), FEHashUpper("MoveFromMiniGame"));
    EXPECT_TRUE(gSoundRecording.Played(Results::g_Win));
    EXPECT_FALSE(cPlayerCorners::sm_bTextEnabled);

    // The number in the message is a place, not a player: place 2 belongs to player 0, whose
    // colour is blue.
    Send(podium, "MoveResult2");
    EXPECT_EQ(Current("Player12nd"), FEHashUpper("blue_2nd"));
    const int whooshes = gSoundRecording.CountPlayed(Results::g_ScoreWhoosh);
    Send(podium, "Result1Done");
    // The message is sent twice on purpose: the count below allows for one more whoosh, so the
    // repeat must be ignored.
    Send(podium, "Result1Done");
    EXPECT_EQ(gSoundRecording.CountPlayed(Results::g_ScoreWhoosh), whooshes + 1);
    EXPECT_EQ(Current("FlashPlayer3"), FEHashUpper("Fade_Out"));
    EXPECT_EQ(P("Player31st")->GetColor().r, 0x80);  // the winner is unhighlighted

    // "Play" is tested from the results state, which the test sets by hand because no game is
    // running to reach it.
    mQuick.SetState(Vant::eVNQP_PodiumResults);
    Send(podium, "Play");
    EXPECT_EQ(mQuick.GetCurrentState(), Vant::eVNQP_BeginRound);
    for (const char* name : {"Player12nd", "Player24th", "Player43rd"}) {
        EXPECT_EQ(P(name)->GetColor().g, 0x80) << name;
    }
    Podium::HighlightPlayer(1);
    EXPECT_EQ(P("Player24th")->GetColor().g, 0xFF);
    EXPECT_TRUE(cPlayerCorners::sm_bTextEnabled);
}

TEST_F(PodiumTest, APlayerOutsideTheDiceOrderGetsNoPlace) {
    // Changed before Load, because the screen lays out the places as it comes up.
    mQuick.m_iDicePickOrder[3] = -1;  // player 1 is in no place
    Podium* podium = Load();
    ASSERT_NE(podium, nullptr);
    EXPECT_EQ(podium->PlayerPosObj(1), nullptr);
    for (const char* place : kPlaces) {
        EXPECT_EQ(Alpha(std::string("Player2") + place), 0u) << place;
    }
    // With no place to move to, the group keeps the package's own x for p = 2.
    EXPECT_EQ(P("Player2Objects")->GetPosition().x, 200.0f);
    Podium::HighlightPlayer(1);   // nothing to light
    Send(podium, "MoveResult4");  // nobody at place 3: the first player's result moves
    EXPECT_EQ(Current("Player12nd"), FEHashUpper("blue_2nd"));
}

// Runs a whole card result for several list lengths. The cards come in one by one, then each
// leaves as counters are dealt, and the total dealt must match the list even when it is longer
// than the six cards that fit.
TEST_F(PodiumTest, CardResultsDealOneCounterPerDeedAndEveryCounterOfALongList) {
    struct Case {
        long count;
        int group;  // CardCountN at the display position, 0 none
        int shown;
    };
    // An empty list still deals one counter. Eight deeds use the six-card layout, with six card
    // sounds, but deal eight counters.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {6, 6, 6}, {8, 6, 6}};
    const unsigned long tiles[8] = {1, 3, 5, 6, 8, 9, 11, 39};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Podium* podium = Load();
        ASSERT_NE(podium, nullptr);
        // Taken afresh for each case, since the seats and the sound record carry over from the
        // case before.
        const int before = Dealt(1);
        const int cardsOn = gSoundRecording.CountPlayed(Results::g_CardOn);
        Podium::ShowPlayerCardResult(1, c.count, tiles);
        // No cards means nothing to wait for: the counter is dealt within the call and no card
        // result is left running.
        if (c.count == 0) {
            EXPECT_EQ(Dealt(1), before + 1);
            EXPECT_EQ(Podium::mCurrentCardResultIdx, -1);
            Close(Podium::kPackage);
            continue;
        }
        EXPECT_EQ(Dealt(1), before);  // nothing dealt while the deeds come in
        EXPECT_TRUE(podium->Result(1).mRemoved);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(P(Numbered("CardCount", k))->GetPosition().x, k == c.group ? 300.0f : -500.0f) << k;
        }
        // Each message brings in the next card and moves the cursor towards 0. The guard ends the
        // loop if the cursor sticks, so a fault fails the test and does not hang it.
        for (int guard = 0; guard < 10 && podium->CardCursor() > 0; ++guard) {
            Send(podium, "CardInPlace");
        }
        Send(podium, "CardInPlace");  // the last deed is in: the timer runs
        EXPECT_EQ(Current("CounterShowTimer"), FEHashUpper("CounterShow"));
        EXPECT_EQ(gSoundRecording.CountPlayed(Results::g_CardOn) - cardsOn, c.shown);
        // The package reports each deed's departure, the board each counter's landing.
        Send(podium, "ShowNextCounter");
        int cursor = podium->CardCursor();
        Send(podium, "CardHidden");
        // Landings go on until the index returns to -1. A further CardHidden is sent just when the
        // cursor has moved, because with eight deeds there are more landings than cards to hide.
        for (int guard = 0; guard < 20 && Podium::mCurrentCardResultIdx != -1; ++guard) {
            Podium::CounterPlacedCallback();
            if (podium->CardCursor() != cursor) {
                cursor = podium->CardCursor();
                Send(podium, "CardHidden");
            }
        }
        EXPECT_EQ(Podium::mCurrentCardResultIdx, -1);
        EXPECT_EQ(Dealt(1) - before, c.count);
        // Closed so that the next case loads a fresh screen with all its layouts back in their
        // starting places.
        Close(Podium::kPackage);
    }
}

TEST_F(PodiumTest, DeedsShowOwnerTabPriceAndNamePlace) {
    cVNPropertyTile& site = mQuick.m_PropertyTiles[0];
    site.m_TileType = eTT_Property;
    site.SetName(u"Mill Row");
    site.m_Value = 60;
    site.m_pOwnedPlayer = &Seat(3);
    cVNPropertyTile& station = mQuick.m_PropertyTiles[1];
    station.m_TileType = eTT_Property;
    station.m_PropertyType = ePT_Station;
    station.SetName(u"North Halt");
    station.m_Value = 200;
    station.m_pOwnedPlayer = mQuick.GetBanker();
    mQuick.m_pTiles[1] = &site;
    mQuick.m_pTiles[5] = &station;
    cVNTile chest;
    chest.m_TileType = eTT_ZevaderizOdive;
    chest.SetName(u"Chest");
    mQuick.m_pTiles[2] = &chest;

    Podium* podium = Load();
    ASSERT_NE(podium, nullptr);
    // Handles get distinct values so that a picture copied to a card can be recognised by its
    // number.
    P("Tile05")->Handle = 55;
    P("TabImgPlayer4")->Handle = 44;
    FEColor shown = P("C4Card3Tab")->GetColor();
    shown.a = 255;
    P("C4Card3Tab")->SetColor(shown, false);  // an owner's tab from the card's last deed
    const unsigned long tiles[4] = {1, 5, 2, 77};
    // Four tiles select the "C4" layout, and card n shows tiles[n - 1].
    Podium::ShowPlayerCardResult(0, 4, tiles);
    EXPECT_EQ(P("C4Card1Img")->Handle, P("Tile01")->Handle);
    EXPECT_EQ(P("C4Card2Img")->Handle, 55u);
    EXPECT_EQ(TextIn(Podium::kPackage, "C4Card1Name"), u"Mill Row");
    // Looks for the digits alone, so the currency mark around them does not matter.
    EXPECT_NE(TextIn(Podium::kPackage, "C4Card1Value").find(u"60"), std::u16string::npos);
    // Seat 3 owns the site, and object names count from 1, so the tab comes from "TabImgPlayer4".
    EXPECT_EQ(P("C4Card1Tab")->Handle, 44u);
    EXPECT_EQ(Alpha("C4Card1Tab"), 255u);
    EXPECT_EQ(Alpha("C4Card2Tab"), 0u);  // the bank's
    EXPECT_EQ(P("C4Card1Name")->GetPosition().y, 10.0f);
    EXPECT_EQ(P("C4Card2Name")->GetPosition().y, 4.0f);
    EXPECT_EQ(TextIn(Podium::kPackage, "C4Card3Value"), u"");
    EXPECT_EQ(Alpha("C4Card3Tab"), 0u);  // nobody owns the chest
    EXPECT_EQ(P("C4Card3Name")->GetPosition().y, 4.0f);
    EXPECT_EQ(TextIn(Podium::kPackage, "C4Card4Name"), u"name");  // no square 77: left alone
    const FEColor blue = P("C4Card1Name")->GetColor();
    EXPECT_EQ(blue.b, 0xFF);
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(Current("C4Card4"), FEHashUpper("Show"));  // the last deed comes in first
}

// The scene's side of the podium: the camera's pushed package and the first-round pop-up.
class PodiumScene final : public cVNZeroTimeScene, public iEndGameSceneServices {
public:
    // Records each request in order, so a test can check both which popup was asked for and how
    // often.
    bool DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer*, std::int32_t) override {
        mPopups.push_back(static_cast<int>(popup));
        return true;
    }
    void EnterPayoffMode() override {}
    void LeavePayoffMode() override {}
    void ShowPresenter(bool) override {}
    void PresenterSimUpdate() override {}
    void PushCamera(const char*) override {}
    void PopCamera() override {}
    void PlacingCounterCallBack(std::int32_t) override {}
    // Keeps the bare pointers for comparison and owns neither.
    void SetPushedPackage(void* camera, FEPackage* package) override {
        mCamera = camera;
        mPushed = package;
    }
    std::vector<int> mPopups;
    void* mCamera = nullptr;
    FEPackage* mPushed = nullptr;
};

TEST_F(PodiumTest, TheCamerasPushGoesBelowAndLandingsWithoutAPodiumAskForTheFirstRoundPopup) {
    PodiumScene scene;
    // The scene is declared before the two services that point at it, so it is destroyed after
    // they are withdrawn.
    const ScopedService<iBoardSceneServices> board(&scene);
    const ScopedService<iEndGameSceneServices> endGame(&scene);
    Podium::CounterPlacedCallback();  // no podium, first turn
    mQuick.m_CurrentTurnIndex = 1;
    Podium::CounterPlacedCallback();
    // Two landings on different turn indices leave one entry, so the second index must make no
    // request of its own.
    EXPECT_EQ(scene.mPopups, std::vector<int>{24});

    FEPackage* package = Show(Podium::kPackage);
    ASSERT_NE(package, nullptr);
    // Read before the callback, which lowers the package's priority by one.
    const std::int32_t priority = package->Priority;
    // Any address will do as a camera, since the scene stores it as a plain pointer and the test
    // just compares it.
    int camera = 0;
    Podium::PackageLoadedCallback(package, &camera);
    EXPECT_EQ(package->Priority, priority - 1);
    EXPECT_EQ(scene.mPushed, package);
    EXPECT_EQ(scene.mCamera, &camera);
}

// Load is not called, so each static entry point meets a null current screen and must return
// without dealing a counter or setting the index.
TEST_F(PodiumTest, CallsWithoutAPodiumDoNothing) {
    const unsigned long tiles[2] = {1, 3};
    Podium::ShowPlayerCardResult(1, 2, tiles);
    Podium::ShowOnlyPlayerResult(1);
    Podium::HideCurrentCardResult();
    Podium::CounterPlacedCallback();
    EXPECT_EQ(Dealt(1), 0);
    EXPECT_EQ(Podium::mCurrentCardResultIdx, -1);
}

}  // namespace
