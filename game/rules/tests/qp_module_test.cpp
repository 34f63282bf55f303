/*
 * Runs whole quick-play games through the global gVantor module, from setting up the profile's
 * slot to the end state. ModuleGame holds the world, the scene and the service slot; a test
 * constructs it, calls Start, then PlayToTheEnd, and the destructor quits the game and resets the
 * global options. One test leaves all four seats to computer clients. The other puts a person at
 * seat 0, whose button presses come from PressingRemote and whose selections and dialog answers
 * come from PersonScene. The counters and sets in the scene record what happened on the way, for
 * the checks after the game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "framework/clocks/clocks.h"
#include "framework/services/input_records.h"
#include "game/rules/quickplay/qp_ai_client.h"
#include "game/rules/quickplay/qp_player_client.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using LoadData = cVantorProfile::LoadData;
using Vant::cVNQPPlayerClient;

// Controller 0 is seat 0's and holds A down: every prompt for a button is answered at once.
class PressingRemote final : public rules_test::FakeControllers {
public:
    // Nothing in this class clears the two flags, so the button reads as newly pressed each time
    // the record is fetched.
    PressingRemote() { mRecord.Accept = mRecord.AcceptPressed = true; }
    const sLocalGameInput* GetControllerGameInput(int controller) const override {
        return controller == 0 ? &mRecord : nullptr;
    }
    // Has to agree with GetControllerGameInput: seat 0 maps to the one controller that has a
    // record, and the other seats get -1, for which that method returns null.
    int GetControllerIndexFromPlayerIndex(int player) const override { return player == 0 ? 0 : -1; }
    sLocalGameInput mRecord;
};

// The board as the person at seat 0 uses it: the first offered square, die or partner is picked, every
// choice dialog is answered with its first button, and on the trade screen two properties are marked
// before the offer is made.
class PersonScene final : public qp_test::QPScene {
public:
    // The tile pointers are copied, so the caller's array need not outlive the call, but the tiles
    // must. Resetting mNext starts each offer at its first square, which the trade steps below
    // depend on.
    void StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t count, cVNTile* const* properties,
                            bool) override {
        mOffered.assign(properties, properties + count);
        mNext = 0;
        mSelecting = true;
        ++mSelections;
    }
    // Gives one square per call and -1 when no selection is open or the offer is used up. During a
    // trade mNext doubles as a step counter: with five squares offered, the calls give index 0,
    // then index 4, then make the proposal.
    std::int32_t TakeTileSelectionResult() override {
        cVNQPPlayerClient* person = Person();
        if (!mSelecting || mNext >= mOffered.size()) {
            return -1;
        }
        // The range check above comes first, so a proposal needs an offer of at least three
        // squares. mNext stays at 2, so later calls propose again while the selection is open and
        // the trade is still in progress.
        if (person->m_eTradeState == cVNQPPlayerClient::eTS_InProgress && mNext == 2) {
            person->ProposeTrade();  // the trade screen's button
            ++mProposals;
            return -1;
        }
        // A trade marks one of the person's own properties and one of the partner's.
        if (person->m_eTradeState == cVNQPPlayerClient::eTS_InProgress && mNext == 1) {
            // The offer's first entry served as the person's own property and its last one serves
            // as the partner's. mNext then goes back to 2, because leaving it at the end would
            // never reach the proposal.
            mNext = mOffered.size() - 1;
            const std::int32_t tile = static_cast<std::int32_t>(mOffered[mNext]->m_TileID);
            mNext = 2;
            return tile;
        }
        return static_cast<std::int32_t>(mOffered[mNext++]->m_TileID);
    }
    bool IsTileSelectionActive() const override { return mSelecting; }
    void CloseTileSelection() override { mSelecting = false; }
    void StartDieSelection(Vant::cVNPlayerState*) override { mPickingDie = true; }
    // The flag is cleared with the answer, so one StartDieSelection yields one die and mDicePicked
    // counts the selections that were answered.
    std::int32_t TakeDieSelectionResult() override {
        if (!mPickingDie) {
            return -1;
        }
        mPickingDie = false;
        ++mDicePicked;
        return Person()->m_DiceRecord.dice[0];
    }
    bool IsDieSelectionActive() const override { return mPickingDie; }
    // An empty list stores -1, the same value that stands for no result, so nothing is picked from
    // it.
    void StartPlayerSelection(Vant::cVNPlayerState*, const std::int32_t* seats, std::int32_t count) override {
        mPartner = count > 0 ? seats[0] : -1;
    }
    // Reading the result also clears it, so a partner is reported once per selection.
    std::int32_t TakePlayerSelectionResult() override {
        const std::int32_t partner = mPartner;
        mPartner = -1;
        return partner;
    }
    void DisplayChoiceDialog(Vant::cVNBasePlayer*, std::int32_t, std::uint32_t message, const char* const*,
                             std::int32_t, std::uint32_t, const Param* const*) override {
        mDialogs.insert(message);
        mAnswer = 0;
    }
    // Works like the partner result: the answer is given once, and kNoChoice follows until another
    // dialog is displayed.
    std::int32_t GetChoicePopupResult() override {
        const std::int32_t answer = mAnswer;
        mAnswer = kNoChoice;
        return answer;
    }

    // The cast is unchecked, so this is for a running quick-play game with a human client at seat
    // 0; the test using this scene asserts the client right after Start.
    cVNQPPlayerClient* Person() const { return static_cast<cVNQPPlayerClient*>(gVantor.GetClient(0)); }

    std::vector<cVNTile*> mOffered;
    std::size_t mNext = 0;
    bool mSelecting = false;
    bool mPickingDie = false;
    std::int32_t mPartner = -1;
    std::int32_t mAnswer = kNoChoice;
    std::set<std::uint32_t> mDialogs;
    std::int32_t mSelections = 0;
    std::int32_t mDicePicked = 0;
    std::int32_t mProposals = 0;
};

// The game module runs a quick-play game of the profile's slot: starts it, steps it to its end and
// tears it down. The board scene finishes what the rules wait for one update later.
template <class Scene>
struct ModuleGame {
    // The slot is filled before gVantor is told which game to start. A fixed seed makes the run
    // repeatable, which matters for checks that depend on how the game happens to go, such as the
    // number of proposals.
    explicit ModuleGame(std::int32_t mode) : sceneSlot(&scene) {
        cVantorProfile::QuickPlayGameSlot& slot = world.save.mProfile.mQuickPlayGameSlots[mode];
        Vant::cVNQPComputerGame::SetupSlot(slot, mode, nullptr);
        gVantor.Init();
        gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
        gVantor.m_StartGameOptions.m_GameMode = mode;
        Vantor::sbRandomNumberSeedRandom = false;
        Vantor::sRandomNumberSeed = 33;
    }
    // gVantor outlives the test, so the game is quit, a few updates let the module drop its state,
    // and the options and the random seed switch go back for the next test.
    ~ModuleGame() {
        gVantor.QuitGame();
        for (int i = 0; i < 5 && gVantor.GetGameState() != nullptr; ++i) {
            gVantor.SimUpdate(Now());
        }
        gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
        Vantor::sbRandomNumberSeedRandom = true;
    }
    static cTime Now() { return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]; }
    // Returns a bool rather than asserting, since gtest's fatal assertions work only in functions
    // returning void; callers wrap it in ASSERT_TRUE.
    bool Start() {
        gVantor.SimUpdate(Now());
        gVantor.LoadFrontEnd();
        gVantor.LoadGame();
        for (int i = 0; i < 10 && gVantor.m_State != Vantor::GAME_INTRO; ++i) {
            gVantor.SimUpdate(Now());
        }
        if (gVantor.m_State != Vantor::GAME_INTRO || gVantor.GetSimulator() == nullptr) {
            return false;
        }
        // The simulator exists only once the game is loaded, so the presenter cannot get it in the
        // constructor. The cast relies on the game type chosen there.
        scene.mPresenter.SetSimulator(static_cast<Vant::cVNQPSimulator*>(gVantor.GetSimulator()));
        // Enters play by hand instead of running the intro.
        gVantor.m_State = Vantor::IN_GAME;
        return true;
    }
    Vant::cVNQPGameState* State() const { return static_cast<Vant::cVNQPGameState*>(gVantor.GetGameState()); }
    // The budget counts updates, not time, and false means it ran out before the end state.
    // State() is used without a null check, so Start must have succeeded.
    bool PlayToTheEnd(std::int32_t budget) {
        for (std::int32_t i = 0; i < budget && State()->GetCurrentState() != Vant::eVNQP_EndGame; ++i) {
            // The clock is moved before the update so that waits measured in game time can end.
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = Now() + cTime(150);
            gVantor.SimUpdate(Now());
            scene.mPresenter.Update();
        }
        return State()->GetCurrentState() == Vant::eVNQP_EndGame;
    }

    // The order of these members matters: sceneSlot is built from the address of scene, and
    // destruction runs backwards, slot first and world last. The destructor's body runs before any
    // of them goes, so the game is quit while its services still exist.
    qp_test::QPWorld world;
    Scene scene;
    ScopedService<iBoardSceneServices> sceneSlot;
};

TEST(QuickPlayModule, TheModuleCreatesStepsAndEndsAComputerGame) {
    ModuleGame<qp_test::QPScene> game(Vant::eVNQP_Fast);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(gVantor.GetSimulator()->GetType(), Vant::cVNSimulator::eST_QuickPlay);
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(gVantor.GetClient(seat), gVantor.m_AIClients[seat]) << seat;
    }
    EXPECT_TRUE(game.PlayToTheEnd(40000));
    // The first round waits for the board's begin-game event to end.
    ASSERT_FALSE(game.scene.mEvents.empty());
    EXPECT_EQ(game.scene.mEvents.front(), Vant::eVNE_BeginGame);
    EXPECT_EQ(std::count(game.scene.mEvents.begin(), game.scene.mEvents.end(), Vant::eVNE_BeginGame), 1);
    EXPECT_EQ(game.State()->GetCurrentTurnIndex(), 8);
    EXPECT_EQ(game.State()->GetGameMode(), Vant::eVNQP_Fast);
}

TEST(QuickPlayModule, AHumanSeatPlaysThroughPromptsSelectionsAndATrade) {
    ModuleGame<PersonScene> game(Vant::eVNQP_Richest);
    PressingRemote remote;
    ScopedService<iInputServices> input(&remote);
    // Has to come after the constructor, where SetupSlot fills this slot, and before Start, which
    // loads the game.
    game.world.save.mProfile.mQuickPlayGameSlots[2].mLoadData.mPlayerTypes[0] = LoadData::ePT_Human;
    ASSERT_TRUE(game.Start());
    ASSERT_EQ(gVantor.GetClient(0), gVantor.m_HumanClients[0]);
    EXPECT_TRUE(game.PlayToTheEnd(80000));
    EXPECT_EQ(game.scene.mDicePicked, 12);  // one die a round
    EXPECT_GT(game.scene.mSelections, 3);
    // mDialogs is a set, so this says the dialog was shown at least once, not exactly once.
    EXPECT_EQ(game.scene.mDialogs.count(Vant::eQPGM_TradingBeginTrading), 1u);
    EXPECT_GE(game.scene.mProposals, 1);
    // The partner may accept or refuse; what counts is that a proposal got a reply.
    EXPECT_TRUE(game.scene.Shown(Vant::eQPGM_TradingDealAccepted) || game.scene.Shown(Vant::eQPGM_TradingDealRefused));
}

}  // namespace
