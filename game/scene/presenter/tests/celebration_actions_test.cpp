// The celebrations on the standard test board: how long a purchase is shown, the list of changes a batch
// of transfers makes, the landslide's counters and an earthquake with nothing to knock down.
#include "game/scene/actions/celebration_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/message/message_box.h"
#include "game/scene/presenter/tests/presenter_fixture.h"
#include "game/scene/tests/scene_board_state.h"

namespace {

using Transfer = cPropertiesTransferredCelebrationAction;

// Adds nothing to the null simulator; the purchase test installs it to stand for quick play.
class QuickPlaySimulator final : public scene_test::NullSimulator {};

// Owns a fresh board state for each test and keeps its own time in mNow, so that actions can be
// run for a measured number of scene seconds.
class CelebrationTest : public PresenterFixture {
protected:
    void SetUp() override {
        PresenterFixture::SetUp();
        mBoard = std::make_unique<scene_test::BoardState>();
        gSoundRecording.Reset();
        At(0.0f);
    }
    // The action is cancelled first, while the players and tiles it may point to still exist. The
    // scene's globals are then put back, because they outlive the test, and the board state is
    // freed after that.
    void TearDown() override {
        gVNActionManager.CancelCurrentAction();
        Vant::gVNGameSceneMessageBox.m_bPausedForMessage = false;
        Vant::gVNGameSceneMessageBox.m_pMessageFocusPlayer = nullptr;  // a seat of the board freed below
        Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent = false;
        for (std::int32_t tile = 0; tile < 40; ++tile) {
            gVnGameSceneBoard.GetCounter(tile)->Deinit();
        }
        gVnGameSceneBoard.Init();
        mBoard.reset();
        PresenterFixture::TearDown();
    }
    // Moves mNow and the game clock together. Calling Seconds directly would leave mNow behind,
    // and the next BoardStep would set the clock from the old value.
    void At(float seconds) {
        mNow = seconds;
        Seconds(seconds);
    }
    // One thirtieth of a second: the clock moves first, then the presenter and camera, then the
    // actions, which therefore see what this step has brought about.
    void BoardStep() {
        At(mNow + 1.0f / 30.0f);
        Step();
        gVNActionManager.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }
    // Gives the seconds the action took, in whole steps. An action still running at the limit
    // returns about the limit, so a caller that needs to know it ended must ask IsActive as well.
    float RunUntilEnded(const cVNAction& action, float limit) {
        const float start = mNow;
        while (action.IsActive() && mNow - start < limit) {
            BoardStep();
        }
        return mNow - start;
    }
    Vant::cVNGameState& State() { return mBoard->state; }
    Vant::cVNBasePlayer* Seat(std::uint32_t i) { return State().GetPlayer(i); }
    // Turns a board square into an index of the 28-entry owner lists used below.
    [[nodiscard]] std::int32_t Id(std::int32_t square) const { return mBoard->state.GetPropertyID(square); }

    std::unique_ptr<scene_test::BoardState> mBoard;
    float mNow = 0.0f;
};

// Shown for 2.0 s once the camera has reached the square in Classic; in quick play until the tab's popup
// has been closed.
TEST_F(CelebrationTest, APurchaseIsShownForTwoSecondsInClassicAndUntilThePopupClosesInQuickPlay) {
    // The action is set directly and not through TriggerEvent, so the wait is started by hand for
    // the action to release.
    Vant::cVNGameSceneManager::m_Manager.WaitForEvent(Vant::eVNE_UnownedPropertyTransferred);
    cVNAction* const classic = Vant::gScenePresentationActions.propertyCelebration(
        State().GetPlayer(1), State().GetTile(6), Vant::eVNE_UnownedPropertyTransferred, false, false);
    ASSERT_TRUE(gVNActionManager.SetAction(classic));
    // The tolerance of 0.01 is less than one step of 0.033, so a single step too many or too few
    // fails.
    EXPECT_NEAR(RunUntilEnded(*classic, 10.0f), 2.0f + 2.0f / 30.0f, 0.01f);  // a step for the cut, one to see it
    EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);

    QuickPlaySimulator quick;
    quick.mpState = &State();
    gVnGameSceneBoard.SetSimulator(&quick);
    Vant::gVNGameSceneMessageBox.m_bPausedForMessage = true;  // the popup is up
    ASSERT_TRUE(gVNActionManager.SetAction(classic));
    // Five seconds is well past the two that Classic takes, so an action still active here is held
    // by the popup and not by time.
    RunUntilEnded(*classic, 5.0f);
    EXPECT_TRUE(classic->IsActive());
    Vant::gVNGameSceneMessageBox.m_bPausedForMessage = false;
    BoardStep();
    EXPECT_FALSE(classic->IsActive());
}

TEST_F(CelebrationTest, AnEmptyTransferListEndsAfterAFifthOfASecond) {
    std::vector<Vant::cVNBasePlayer*> owners(28, State().GetBanker());
    // The same array serves as before and after, so no property changes owner.
    Vant::cVNGameSceneManager::m_Manager.TriggerEvent(Vant::eVNE_PropertiesTransferred, owners.data(), owners.data());
    EXPECT_EQ(gPropertiesTransferredCelebrationAction.m_iNumTransferEvents, 0);
    // The tolerance is just over one step of 1/30 s.
    EXPECT_NEAR(RunUntilEnded(gPropertiesTransferredCelebrationAction, 5.0f), 0.2f, 0.034f);
    EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);
}

// A set made and a set broken are one event each, with none for their properties; a lone property
// bought from the bank is its own event.
TEST_F(CelebrationTest, TheTransferListHoldsOneEventPerSetMadeOrBroken) {
    Vant::cVNBasePlayer* const bank = State().GetBanker();
    std::vector<Vant::cVNBasePlayer*> before(28, bank);
    // Seat 0 holds one of two squares here, so losing it must count as a set made by seat 1 and
    // not as one broken.
    before[static_cast<std::size_t>(Id(1))] = Seat(0);  // half of the set on 1 and 3
    for (const std::int32_t square : {6, 8, 9}) {
        before[static_cast<std::size_t>(Id(square))] = Seat(0);  // the set on 6, 8 and 9, whole
    }
    std::vector<Vant::cVNBasePlayer*> after = before;
    after[static_cast<std::size_t>(Id(1))] = Seat(1);
    after[static_cast<std::size_t>(Id(3))] = Seat(1);  // made by seat 1
    after[static_cast<std::size_t>(Id(9))] = Seat(2);  // broken
    after[static_cast<std::size_t>(Id(5))] = Seat(3);  // a station from the bank
    Transfer& action = gPropertiesTransferredCelebrationAction;
    action.BuildEventList(before.data(), after.data(), &State());

    std::vector<std::pair<Transfer::eVNT_EventType, std::uint32_t>> events;
    for (std::int32_t i = 0; i < action.m_iNumTransferEvents; ++i) {
        const Transfer::TransferEvent& e = action.m_transferEvents[static_cast<std::size_t>(i)];
        events.emplace_back(e.eType, e.pProperty->m_TileID);
        // A set made names its new owner. A set broken names the one who lost it, seat 0, and not
        // seat 2 who took square 9.
        if (e.eType == Transfer::eET_SiteVantorCreated) {
            EXPECT_EQ(e.pPlayer, Seat(1));
        } else if (e.eType == Transfer::eET_SiteVantorDestroyed) {
            EXPECT_EQ(e.pPlayer, Seat(0));
        }
    }
    // Stops the test here on a wrong count, since the lines below read three entries.
    ASSERT_EQ(events.size(), 3u);
    // The two set events may come in either order, so they are compared as a set; the lone station
    // must come third. The broken set is reported at square 6, although 9 is the square that
    // changed hands.
    const std::set<std::pair<Transfer::eVNT_EventType, std::uint32_t>> sets(events.begin(), events.begin() + 2);
    EXPECT_EQ(sets, (std::set<std::pair<Transfer::eVNT_EventType, std::uint32_t>>{
                        {Transfer::eET_SiteVantorCreated, 1u}, {Transfer::eET_SiteVantorDestroyed, 6u}}));
    EXPECT_EQ(events[2], std::make_pair(Transfer::eET_UnownedPropertyTransferred, 5u));
}

// Counters past the card's square move one square on, from the end of the board back; the one on the last
// square leaves.
TEST_F(CelebrationTest, ALandslideMovesTheCountersBeyondTheCardOneSquareOn) {
    cHybridVNToken token;
    token.mPlayerTagIndex = 3;
    cHybridVNPlayer marker;
    marker.mPlayerIndex = 1;
    // Ties seat 1 to the token whose tag index is 3, before counters for player index 1 are
    // placed.
    static_cast<Vant::cVNPlayerState*>(Seat(1))->m_TokenID = 3;
    gVnGameSceneBoard.AddPlayerToken(&token);
    gVnGameSceneBoard.AddPlayer(&marker);
    cVNCard card;
    card.Create();
    card.m_CardType = cVNCard::eCT_Landslide;
    mBoard->state.m_pActiveCard = &card;
    // Counters start on 3, 20, 38 and 39. With the card on 2 they all lie beyond it: 39 leaves, 38
    // goes to 39, 20 to 21 and 3 to 4. With the card on 33 only the last two are beyond it, so 3
    // and 20 stay.
    const struct {
        std::uint32_t cardSquare;
        std::vector<std::int32_t> after;
    } cases[] = {{2, {4, 21, 39}}, {33, {3, 20, 39}}};
    for (const auto& c : cases) {
        // Clears what the previous case left on the board.
        for (std::int32_t tile = 0; tile < 40; ++tile) {
            gVnGameSceneBoard.GetCounter(tile)->Deinit();
        }
        for (const std::int32_t square : {3, 20, 38, 39}) {
            gVnGameSceneBoard.PlaceCounter(1, square, false, false);
        }
        ASSERT_EQ(gVnGameSceneBoard.GetCounter(38)->GetPlayerIndex(), 1);
        Vant::cVNGameSceneManager::m_Manager.TriggerEvent(
            Vant::eVNE_ZevaderizOdive, nullptr, State().GetTile(static_cast<std::int32_t>(c.cardSquare)), false, false);
        RunUntilEnded(gZevaderizOdiveAction, 30.0f);
        EXPECT_FALSE(gZevaderizOdiveAction.IsActive());
        // Filled in rising order of square, which lets it be compared directly with the expected
        // list.
        std::vector<std::int32_t> occupied;
        for (std::int32_t tile = 0; tile < 40; ++tile) {
            if (gVnGameSceneBoard.GetCounter(tile)->InUse()) {
                occupied.push_back(tile);
            }
        }
        EXPECT_EQ(occupied, c.after) << "card on " << c.cardSquare;
    }
    // The card is a local, so the state must not keep its address after the test.
    mBoard->state.m_pActiveCard = nullptr;
}

TEST_F(CelebrationTest, AnEarthquakeWithNoDevelopedSetEndsAtOnce) {
    for (const std::int32_t square : {1, 3}) {
        static_cast<cVNPropertyTile*>(State().GetTile(square))->m_pOwnedPlayer = Seat(0);  // whole, unbuilt
    }
    cVNCard card;
    card.Create();
    card.m_CardType = cVNCard::eCT_Earthquake;
    mBoard->state.m_pActiveCard = &card;
    Vant::cVNGameSceneManager::m_Manager.TriggerEvent(Vant::eVNE_ZevaderizOdive, nullptr, State().GetTile(2), false,
                                                      false);
    // "At once" means within the first step after the event, so one step is run before looking.
    BoardStep();
    EXPECT_FALSE(gZevaderizOdiveAction.IsActive());
    EXPECT_FALSE(Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent);
    mBoard->state.m_pActiveCard = nullptr;
}

}  // namespace
