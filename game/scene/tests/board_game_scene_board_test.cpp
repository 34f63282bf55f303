// The board module: its place among the modules, its life between StartGame and FinishGame, the level's
// names it binds, and the dice it throws and reports.
#include "game/scene/board/game_scene_board.h"
#include "game/scene/tests/null_simulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/modules/module_manager.h"
#include "frontend/screens/hud/scene_front_end.h"
#include "game/rules/board/game_options.h"
#include "game/rules/simulator/simulator.h"

namespace {

// A die entity whose body the test moves: it rolls while it has speed and rests flat with the value
// the test gives it.
class RollingDie : public iDieEntity {
public:
    RollingDie() { mWorld.BuildIdentity(); }
    cMatrix& WorldMatrix() override { return mWorld; }
    void SetOff(bool off) override { mOff = off; }
    void Teleport(const cMatrix& m, bool, bool, bool) override { mWorld = m; }
    bool HasPhysics() const override { return true; }
    void SetStatic(bool) override {}
    void SetUpdateWorldMatrix(bool) override {}
    void SetCentreOfMass(const cVector&) override {}
    float GetMass() const override { return 1.0f; }
    // The impulse replaces the speed outright; with a mass of 1 the two are equal, so a test can
    // read the strength of a throw from mSpeed. The die then counts as rolling until Rest clears
    // it.
    void ApplyImpulse(const cVector& j) override { mSpeed = j; }
    void ApplyTorqueImpulse(const cVector&) override {}
    cVector GetLinearVelocity() const override { return mSpeed; }
    cVector GetAngularVelocity() const override { return cVector(0.0f, 0.0f, 0.0f, 0.0f); }
    void Publish(std::uint32_t) override {}
    void SetPublishName(const char*) override {}
    void SetShadow(std::int32_t) override {}
    void CreateOutline() override {}
    void DestroyOutline() override {}

    // Comes to rest showing value 2 (+Y up) or 1 (+X up).
    void Rest(std::int32_t value) {
        mSpeed = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        const bool one = value == 1;
        // For 1 the X axis points up and Y points along -X, a quarter turn about Z that keeps the
        // axes square to each other. Any other value gives the upright axes, which show 2. The
        // position in wa stays as it was.
        mWorld.xa = one ? cVector(0.0f, 1.0f, 0.0f, 0.0f) : cVector(1.0f, 0.0f, 0.0f, 0.0f);
        mWorld.ya = one ? cVector(-1.0f, 0.0f, 0.0f, 0.0f) : cVector(0.0f, 1.0f, 0.0f, 0.0f);
        mWorld.za = cVector(0.0f, 0.0f, 1.0f, 0.0f);
    }

    cMatrix mWorld;
    cVector mSpeed{0.0f, 0.0f, 0.0f, 0.0f};
    bool mOff = true;
};

class DiceResolver : public iDieEntityResolver {
public:
    iDieEntity* Find(const char* name) override {
        mAsked.emplace_back(name);
        // Looked up with find, since operator[] would add a die for an unknown name and hide a
        // wrong binding. Map entries do not move, so the pointer handed out stays valid while
        // other dice are added.
        auto found = mDice.find(name);
        return found != mDice.end() ? &found->second : nullptr;
    }
    std::map<std::string, RollingDie> mDice;
    std::vector<std::string> mAsked;
};

class PoolLog : public iEffectArrayServices {
public:
    std::int32_t CreatePool(const char* name, std::int32_t count) override {
        // Summed by name, so several arrays made from one template show up as one entry with their
        // total.
        mCreated[name] += count;
        // The handle is the live count after the increment, starting at 1. Handles stay distinct
        // as long as every pool is created before any is destroyed, which is how StartGame and
        // FinishGame are used here.
        const auto pool = static_cast<std::int32_t>(++mLive);
        mNames[pool] = name;
        return pool;
    }
    void DestroyPool(std::int32_t) override { --mLive; }
    // One effect a pool keeps the call log short: turning off a whole pool logs a single call.
    std::int32_t PoolSize(std::int32_t) const override { return 1; }
    void Trigger(std::int32_t pool, std::int32_t n, const cMatrix& at) override {
        mCalls.push_back({"trigger " + mNames[pool], n, at.wa});
    }
    // The destroy flag goes into the logged word, so a test can tell an effect that is cut off
    // with its particles from one that is left to fade. A stop has no position, so that field
    // stays zero.
    void TurnOff(std::int32_t pool, std::int32_t n, bool destroy) override {
        mCalls.push_back({std::string(destroy ? "destroy " : "off ") + mNames[pool], n, {}});
    }
    bool IsOn(std::int32_t, std::int32_t) const override { return false; }
    void MoveRunning(std::int32_t pool, std::int32_t n, const cMatrix& at, const cTime&) override {
        mCalls.push_back({"move " + mNames[pool], n, at.wa});
    }

    struct Call {
        std::string what;
        std::int32_t n;
        cVector at;
    };
    std::map<std::string, std::int32_t> mCreated;
    std::map<std::int32_t, std::string> mNames;
    std::vector<Call> mCalls;
    int mLive = 0;
};

class ReportLog : public scene_test::NullSimulator {
public:
    void DiceRollFinished(std::int32_t player, std::int32_t numDice, const std::int32_t* dice) override {
        // Copied out, so the report does not depend on the caller's array after the call returns.
        mReports.push_back({player, std::vector<std::int32_t>(dice, dice + numDice)});
    }

    struct Report {
        std::int32_t player;
        std::vector<std::int32_t> values;
        // Lets a test compare the whole list of reports at once, which also catches a repeated or
        // extra one.
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> mReports;
};

class BoardModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The theme lives in global options, so it is saved here and put back in TearDown;
        // otherwise the theme test would change the tests after it.
        mSavedTheme = Vant::GetLoadOptions().mVantThemeID;
        Vant::GetLoadOptions().mVantThemeID = 0;
        // The level's names count from 1, while Die and GetDie count from 0. The dice must be
        // there before StartGame, which looks them up by name.
        for (int i = 1; i <= 16; ++i) {
            mResolver.mDice["Vantor_Die" + std::to_string(i)];
        }
        mBoard.ModuleInit();
        mSlot.emplace(&mResolver);  // after the module's own resolver
    }
    void TearDown() override {
        // The game ends while the fake pools and dice are still in place, then the fake resolver
        // comes out before the module shuts down, the reverse of SetUp. A test may already have
        // done some of these steps, so each has to stand being repeated.
        mBoard.FinishGame();
        mSlot.reset();
        mBoard.ModuleDeInit();
        Vant::GetLoadOptions().mVantThemeID = mSavedTheme;
    }
    // Index 2 is the entity named Vantor_Die3.
    RollingDie& Die(int index) { return mResolver.mDice["Vantor_Die" + std::to_string(index + 1)]; }
    // The time is 0 in every step, so a roll can only move on through the number of steps and the
    // dice's own state.
    void Step() { mBoard.SimUpdate(cTime(0)); }

    DiceResolver mResolver;
    PoolLog mPools;
    ScopedService<iEffectArrayServices> mPoolSlot{&mPools};
    // Optional so that the fake can go in after ModuleInit and come out before ModuleDeInit; a
    // plain member would be installed before SetUp runs.
    std::optional<ScopedService<iDieEntityResolver>> mSlot;
    cVNGameSceneBoard mBoard;
    ReportLog mSim;
    std::int32_t mSavedTheme = 0;
};

TEST(BoardModule, RunsBeforeThePriorityZeroModules) {
    // Nothing here registers it by hand. Building it has to be enough for the manager to list it,
    // or its position stays -1 and the last check fails. It keeps the default priority.
    class Plain final : public iModule {
    public:
        const char* GetpModuleName() const override { return "PlainModule"; }
    } plain;
    cModuleManager* manager = cModuleManager::GetMe();
    manager->SortModuleList();
    int board = -1;
    int other = -1;
    int at = 0;
    for (iModule* m = manager->GetFirstModule(); m != nullptr; m = m->mpNextModule, ++at) {
        board = m == &gVnGameSceneBoard.Module() ? at : board;
        other = m == &plain ? at : other;
    }
    EXPECT_STREQ(gVnGameSceneBoard.Module().GetpModuleName(), "VNGameSceneBoard");
    EXPECT_EQ(gVnGameSceneBoard.Module().GetPriority(), -1);
    // Needed before the comparison: a board missing from the list would leave -1, which is less
    // than any position found and would pass.
    ASSERT_GE(board, 0);
    EXPECT_LT(board, other);
}

TEST_F(BoardModuleTest, TheThemeDecidesTheTokenSlots) {
    // Themes 0 and 2 have counts of their own, while 1 and 5 both get 6.
    const struct { std::int32_t theme, slots; } cases[] = {{0, 30}, {2, 8}, {1, 6}, {5, 6}};
    for (const auto& c : cases) {
        Vant::GetLoadOptions().mVantThemeID = c.theme;
        mBoard.Init();
        EXPECT_EQ(mBoard.GetMaxNumTokens(), c.slots) << c.theme;
    }
}

TEST_F(BoardModuleTest, ModuleInitInstallsTheBoardForTheRulesAndTheLevel) {
    EXPECT_EQ(Service<iBoardSceneServices>::Get(), &mBoard);
    EXPECT_EQ(Service<iBoardEntityHooks>::Get(), &mBoard);
    // The fake resolver goes first, so that the last check below is about the one the module
    // installed itself.
    mSlot.reset();
    mBoard.ModuleDeInit();
    EXPECT_EQ(Service<iBoardSceneServices>::Get(), nullptr);
    EXPECT_EQ(Service<iBoardEntityHooks>::Get(), nullptr);
    EXPECT_EQ(Service<iDieEntityResolver>::Get(), nullptr);
}

TEST_F(BoardModuleTest, StartGameBindsTheSixteenDiceAndTheEffectArrays) {
    mBoard.StartGame();
    ASSERT_EQ(mResolver.mAsked.size(), 16u);
    EXPECT_EQ(mResolver.mAsked.front(), "Vantor_Die1");
    EXPECT_EQ(mResolver.mAsked.back(), "Vantor_Die16");
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(mBoard.GetDie(i).IsRegistered()) << i;
    }
    EXPECT_EQ(mPools.mCreated.size(), 28u);  // the four die-removed arrays share one template
    EXPECT_EQ(mPools.mCreated["HouseDestroyedEffect"], 15);
    EXPECT_EQ(mPools.mCreated["PieceLocationEffectGreen"], 40);
    EXPECT_EQ(mPools.mCreated["DieRemovedEffect"], 4);
    EXPECT_EQ(mPools.mCreated["CameraShake"], 1);
    // 28 names, and the die-removed template is used by four arrays: 27 + 4 = 31 pools.
    EXPECT_EQ(mPools.mLive, 31);
    mBoard.FinishGame();
    EXPECT_EQ(mPools.mLive, 0);
}

TEST_F(BoardModuleTest, OneDieThrownByAPlayerIsThatPlayersDieAndReportsOnce) {
    mBoard.StartGame();
    mBoard.SetSimulator(&mSim);
    // Player 2 asks for die 9, but a single die is picked by the player's index, so die 2 moves
    // and die 9 stays still.
    mBoard.StartDiceRoll(2, 1, 9);  // the first die asked for does not count for one die
    // Comparing squared lengths checks the strength of the throw whatever its direction.
    EXPECT_NEAR(Die(2).mSpeed.SquaredLength(), cVNBoardDie::msDiePower * cVNBoardDie::msDiePower, 0.01f);
    EXPECT_EQ(Die(9).mSpeed.SquaredLength(), 0.0f);
    Die(2).Rest(2);  // settled at once: still not read in the first step after the throw
    Step();
    EXPECT_TRUE(mSim.mReports.empty());
    // The second step may read the die; the third is there to show that the result is not reported
    // again.
    Step();
    Step();
    EXPECT_EQ(mSim.mReports, (std::vector<ReportLog::Report>{{2, {2}}}));
}

TEST_F(BoardModuleTest, TwoDiceReportOnceBothRestWithTheThrowersIndex) {
    mBoard.StartGame();
    mBoard.SetSimulator(&mSim);
    mBoard.StartDiceRoll(3, 2, 6);
    EXPECT_EQ(mBoard.GetDie(6).m_Owner, 3u);
    // Placed from the player's corner by the die's index in the pool.
    EXPECT_FLOAT_EQ(Die(7).mWorld.wa.x, 24.0f + 7 * 2.0f);
    // For die 7 this gives x = 24 + 14 = 38 and z = 30 - 14 = 16.
    EXPECT_FLOAT_EQ(Die(7).mWorld.wa.z, 30.0f - 7 * 2.0f);
    // Die 6 is at rest but die 7 still has speed, so the roll as a whole is not finished and
    // nothing may be reported.
    Die(6).Rest(1);
    Step();
    EXPECT_TRUE(mSim.mReports.empty());
    Die(7).Rest(2);
    Step();
    Step();
    // The values follow the dice's order in the pool, die 6 and then die 7, under the index of the
    // player who threw.
    EXPECT_EQ(mSim.mReports, (std::vector<ReportLog::Report>{{3, {1, 2}}}));
}

TEST_F(BoardModuleTest, NothingRunsOutsideTheGame) {
    mBoard.SetSimulator(&mSim);
    mBoard.StartDiceRoll(0, 2, 0);
    Step();  // not started: the dice are not even bound
    EXPECT_TRUE(mSim.mReports.empty());
    mBoard.StartGame();
    mBoard.SetSimulator(&mSim);
    mBoard.StartDiceRoll(0, 2, 0);
    // Ending the game in mid-roll drops the roll: the dice come to rest afterwards, yet no report
    // follows and the simulator is let go.
    mBoard.FinishGame();
    Die(0).Rest(2);
    Die(1).Rest(2);
    Step();
    EXPECT_TRUE(mSim.mReports.empty());
    EXPECT_EQ(mBoard.GetSimulator(), nullptr);
}

TEST_F(BoardModuleTest, ThrowsOfNoSeatOrPastTheSixteenDiceAreRefused) {
    mBoard.StartGame();
    mBoard.SetSimulator(&mSim);
    // Each throw breaks one limit: seats run from 0 to 3, two dice from index 15 would need a die
    // 16, and a throw needs at least one die.
    mBoard.StartDiceRoll(4, 1, 0);
    mBoard.StartDiceRoll(0, 2, 15);
    mBoard.StartDiceRoll(0, 0, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Die(i).mSpeed.SquaredLength(), 0.0f) << i;
    }
    Step();
    EXPECT_TRUE(mSim.mReports.empty());
    // The range is checked too: two dice from 15 run past the end and give false, while 14 and 15
    // are the last pair that fits.
    EXPECT_FALSE(mBoard.AreAllDiceStatesSet(15, cVNDie::DIESTATE_WORLD, 2));
    EXPECT_TRUE(mBoard.AreAllDiceStatesSet(14, cVNDie::DIESTATE_WORLD, 2));
}

// A highlighted die carries its player's selection effect, which follows it each step, stops (particles
// kept) when the die flies off, and is not started for a player outside 0-3.
TEST_F(BoardModuleTest, ADiesSelectionEffectFollowsItUntilItFlies) {
    mBoard.StartGame();
    cVNBoardDie& die = mBoard.GetDie(0);
    die.m_Position = cVector(3.0f, 0.0f, 4.0f, 1.0f);
    // No such player, so no effect starts; the next call, for player 2, starts the green one.
    die.OnPlayerHighlight(7);
    EXPECT_TRUE(mPools.mCalls.empty());
    die.OnPlayerHighlight(2);
    Step();
    die.m_State = cVNDie::DIESTATE_SELECTION;
    die.Fly(2, mBoard.GetView());
    Step();
    // The trigger, one move from the first step and the stop. A move in the step after the flight
    // would make a fourth.
    ASSERT_EQ(mPools.mCalls.size(), 3u);
    EXPECT_EQ(mPools.mCalls[0].what, "trigger DieSelectionEffectGreen");
    EXPECT_EQ(mPools.mCalls[1].what, "move DieSelectionEffectGreen");
    EXPECT_EQ(mPools.mCalls[2].what, "off DieSelectionEffectGreen");
    // Only the trigger and the move carry a position, so the stop is left out.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mPools.mCalls[i].n, 0);
        EXPECT_FLOAT_EQ(mPools.mCalls[i].at.x, 3.0f);
        EXPECT_FLOAT_EQ(mPools.mCalls[i].at.z, 4.0f);
    }
    // -1 means that the die holds no effect, which leaves it free to take a new one.
    EXPECT_EQ(die.m_HighlightEffectIdx, -1);
}

// The plan markers stand 1.25 above each counter in its player's colour; a counter of no player has none;
// turning them off destroys every marker's particles.
TEST_F(BoardModuleTest, PlanMarkersRiseOverTheCountersInTheirPlayersColours) {
    mBoard.StartGame();
    cVNGameSceneCounter& red = *mBoard.GetCounter(5);
    red.mPlayerIndex = 1;
    red.mTargetPosition.wa = cVector(2.0f, 0.5f, 3.0f, 1.0f);
    // 7 is outside the four players, so this counter must add no second marker.
    mBoard.GetCounter(6)->mPlayerIndex = 7;
    mBoard.ActivateCounterPlanMarkers();
    ASSERT_EQ(mPools.mCalls.size(), 1u);
    EXPECT_EQ(mPools.mCalls[0].what, "trigger PieceLocationEffectRed");
    EXPECT_FLOAT_EQ(mPools.mCalls[0].at.x, 2.0f);
    // The counter's target height of 0.5 plus 1.25.
    EXPECT_FLOAT_EQ(mPools.mCalls[0].at.y, 1.75f);
    mPools.mCalls.clear();
    mBoard.DeactivateCounterPlanMarkers();
    // All four colours are turned off, although only red was started.
    ASSERT_EQ(mPools.mCalls.size(), 4u);  // one marker a pool here
    EXPECT_EQ(mPools.mCalls[3].what, "destroy PieceLocationEffectYellow");
    red.mPlayerIndex = -1;
    mBoard.GetCounter(6)->mPlayerIndex = -1;
}

}  // namespace

namespace board_card_result_test {

// Hears the podium's card results and nothing else.
class CardFrontEnd final : public iSceneFrontEnd {
public:
    void StartSelfSwap(const char*, const char*) override {}
    void PushPackage(const char*, std::int32_t, bool) override {}
    void PopPackage(const char*) override {}
    void Fade(float, std::int32_t) override {}
    void SetCurrentPointerToPlayer(std::int32_t) override {}
    void ShowPlayerCardResult(std::uint8_t player, std::intptr_t count, const void* properties) override {
        mPlayer = player;
        // The list arrives untyped and must hold unsigned long values. The board is given 32-bit
        // squares, so it has to convert them one by one; where long has 64 bits, passing its array
        // straight through would run two squares together.
        const auto* tiles = static_cast<const unsigned long*>(properties);
        mTiles.assign(tiles, tiles + count);
    }
    void HighlightPlayer(std::int32_t) override {}
    void HideCurrentCardResult() override {}
    void ResetPropInfo() override {}
    void CreatePropInfo() override {}
    [[nodiscard]] bool IsAuctionTurnBased() const override { return false; }
    void SetBankruptPlayer(std::int32_t) override {}
    [[nodiscard]] bool UseNewAccounts() const override { return false; }

    std::int32_t mPlayer = -1;
    std::vector<unsigned long> mTiles;
};

// A quick-play seat's counters go to the podium, which shows the card and deals them; the squares reach
// it as the front end's words, and a count past the board is held to the board.
TEST(BoardCardResult, TheSeatsCountersGoToThePodium) {
    CardFrontEnd fe;
    const ScopedService<iSceneFrontEnd> slot(&fe);
    // Never initialised or started: the card result needs nothing but the front end service.
    cVNGameSceneBoard board;
    const std::int32_t squares[3] = {3, 17, 39};
    board.ShowPlayerCardResult(2, 3, squares);
    EXPECT_EQ(fe.mPlayer, 2);
    EXPECT_EQ(fe.mTiles, (std::vector<unsigned long>{3, 17, 39}));
    std::int32_t many[60] = {};
    board.ShowPlayerCardResult(1, 60, many);
    EXPECT_EQ(fe.mTiles.size(), 40u);
    // A null list counts as empty whatever the count says. The front end must still be called, or
    // the 40 squares of the previous call would remain.
    board.ShowPlayerCardResult(0, 5, nullptr);
    EXPECT_TRUE(fe.mTiles.empty());
}

}  // namespace board_card_result_test
