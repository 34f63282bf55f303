// The manager: which game a launch builds, what it loads and switches, the wealth handicap, and how a
// game's end, an abandoned game and a failed allocation leave the results and the game's state.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "audio/game/game_sound_services.h"
#include "foundation/memory/allocator.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"
#include "input/input_manager.h"
#include "platform/os/os_report.h"
#include "save/save_services.h"

namespace {

// Blocks from the host heap; it can be told to fail.
class TestAllocator : public QV::Allocator::ITaggedAllocator {
public:
    // The untagged calls use a fixed alignment of 16 and leave nothing in names or alignments;
    // just the tagged overload below records its requests.
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 16); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take(size, align);
    }
    // Notes the name and alignment of a tagged request before serving it, so a request that fails
    // is recorded too. The 16 goes in before Read as the starting value. A null name is stored as
    // an empty string, because a std::string cannot be built from a null pointer.
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        QV::TagRequest request;
        request.mAlignment = 16;
        request.Read(tags);
        names.push_back(request.mName != nullptr ? request.mName : "");
        alignments.push_back(request.mAlignment);
        return Take(size, request.mAlignment);
    }
    void Free(void* block, std::size_t) override {
        ++frees;
        std::free(block);
    }
    // The reference counts are constants: the fixture owns the allocator as a member, so Release
    // must not delete it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    // Makes each overload return null from then on; blocks handed out earlier can still be freed.
    bool fail = false;
    int frees = 0;
    std::vector<std::string> names;
    std::vector<std::uint32_t> alignments;

private:
    // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
    // up: 100 bytes at 16 become 115 / 16 * 16 = 112. Blocks from here go back through std::free,
    // which is what Free calls.
    void* Take(std::size_t size, std::size_t align) {
        return fail ? nullptr : std::aligned_alloc(align, (size + align - 1) / align * align);
    }
};

// Keeps the alpha and duration of each fade in call order and drops the flag, so tests can check
// the last fade or that none was asked for.
class ManagerRecordingFrontEnd : public iFrontEndEngineServices {
public:
    void Fade(float alpha, std::uint32_t ms, bool) override { fades.emplace_back(alpha, ms); }
    std::vector<std::pair<float, std::uint32_t>> fades;
};

// Hands out one and the same profile on each call, so a test can write the rotation before a
// launch and read the unlocked games from it afterwards.
class TestSave : public iSaveServices {
public:
    cVantorProfile* GetSlot() override { return &profile; }
    std::uint32_t GetManagerFlags() const override { return 2; }
    cVantorProfile profile;
};

// Stands for a game's loaded screen. Only its address matters, and at namespace scope it outlives
// the games that point to it.
FEPackage gLoadedPackage;

// A game that is loaded at once, counts its calls and finishes when told.
class TestGame : public cMiniGameBase {
public:
    // The screen pointer is set after the base's Create, so nothing done there can undo it. With
    // it set, the manager's first Update goes on to Init without any package callback.
    void Create(std::uint8_t numPlayers, bool* humans) override {
        cMiniGameBase::Create(numPlayers, humans);
        mpFEngScreen = &gLoadedPackage;
        ++created;
    }
    void Init() override {
        cMiniGameBase::Init();
        ++inits;
    }
    // Counts without calling the base, so the count shows exactly how often the manager passed an
    // update on.
    void Update(const cTime*) override { ++updates; }
    ~TestGame() override { ++destroyed; }

    // The counters are static because the manager builds and destroys the instance: they must
    // still be readable after the game is gone. SetUp zeroes them for each test.
    static inline int created = 0;
    static inline int inits = 0;
    static inline int updates = 0;
    static inline int destroyed = 0;
};

// Stream loads as slot and path, flushes as slot and "flush", in call order. It lives outside the
// fixture because the callbacks handed to the manager capture nothing.
std::vector<std::pair<int, std::string>> gStreamCalls;

// Sets up the global manager with its allocator, streams, front end and save replaced by recording
// ones, and with two launchable games, SchoolTax and TrainRide.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestGame::created = TestGame::inits = TestGame::updates = TestGame::destroyed = 0;
        gStreamCalls.clear();
        // The allocator and stream calls go in before Create and Init, so whatever those two
        // allocate or load already goes through the test's own.
        manager.SetAllocator(&allocator);
        manager.SetStreamCalls({[](std::int32_t slot, const char* name) {
                                    gStreamCalls.emplace_back(slot, name);
                                    return 1;
                                },
                                [](std::int32_t slot) {
                                    gStreamCalls.emplace_back(slot, "flush");
                                    return 1;
                                }});
        manager.Create();
        manager.Init();
        gVantor.m_State = Vantor::IN_GAME;
        // The rotation tests fill mQuickPlayGameSlots[2] to go with this mode.
        gVantor.m_StartGameOptions.m_GameMode = 2;
        // A known preset to start from: a launch switches all four controllers to 1, and the exit
        // must bring back this 0.
        for (std::uint8_t c = 0; c < 4; ++c) {
            InputManager::SetGamePresetIndex(c, 0);
        }
        // Empties each registration first, since creating the manager may have registered the
        // built games. After this only the two TestGame entries below can launch.
        for (int g = 0; g < eMiniGame_NumGames; ++g) {
            cMiniGameManager::RegisterMiniGame(static_cast<eMiniGame>(g), {});
        }
        cMiniGameManager::RegisterMiniGame(eMiniGame_SchoolTax, MiniGameClassInfoOf<TestGame>());
        cMiniGameManager::RegisterMiniGame(eMiniGame_TrainRide, MiniGameClassInfoOf<TestGame>());
    }
    void TearDown() override {
        // A test may end with a game still running, as the wealth test does. Its block came from
        // this fixture's allocator, so the game must go before the allocator is taken away.
        manager.ExitMiniGame(false);
        manager.SetAllocator(nullptr);  // the allocator dies with the test
        gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
    }

    TestAllocator allocator;
    ManagerRecordingFrontEnd frontEnd;
    // Declared after frontEnd on purpose: members are destroyed in reverse order, so the slot is
    // released before the object it points to. The same holds for saveSlot and save.
    ScopedService<iFrontEndEngineServices> feSlot{&frontEnd};
    TestSave save;
    ScopedService<iSaveServices> saveSlot{&save};
    cMiniGameManager& manager = gMiniGameManager;
    Host::ReportCapture report;
};

TEST_F(ManagerTest, RotationLaunchPlaysTheRotationsGameAndUnlocksIt) {
    cVantorProfile::MiniGameData& rotation = save.profile.mQuickPlayGameSlots[2].mMiniGameData;
    rotation.m_MiniGamePlayOrder[5] = eMiniGame_SchoolTax;
    // An index other than 0 shows that the launch follows the current position instead of taking
    // the first entry.
    rotation.m_CurrentMiniGameIndex = 5;
    // Starts with a bit set, so the mask expected below shows that unlocking adds a bit and keeps
    // the earlier ones.
    save.profile.mMetaGame.mn16UnlockedMinigames = 1;

    manager.LaunchMiniGame(eMiniGame_Random);
    ASSERT_NE(manager.CurrentGame(), nullptr);
    EXPECT_EQ(TestGame::created, 1);
    EXPECT_EQ(save.profile.mMetaGame.mn16UnlockedMinigames, 1 | 1 << eMiniGame_SchoolTax);
    EXPECT_EQ(gVantor.m_State, Vantor::MINIGAMES);
    EXPECT_EQ(allocator.names, std::vector<std::string>{"Mini Games"});
    EXPECT_EQ(allocator.alignments, std::vector<std::uint32_t>{16});
    EXPECT_EQ(manager.CurrentGame()->m_pStartingSpeech->mName, std::string("MiniGame-Instructions-PaySchoolTax"));

    // The common streams go into slots 15 and 16 before the game's own into 13 and 14, each
    // followed by its language stream. The exit flushes in slot order instead, 13 to 16.
    const std::vector<std::pair<int, std::string>> loads = {{15, "chapters/standard/MGCOMMON_Standard.str"},
                                                            {16, "chapters/standard/MGCOMMON_Standard/EN-GB.str"},
                                                            {13, "chapters/standard/MINIGAME_SchoolTax.str"},
                                                            {14, "chapters/standard/MINIGAME_SchoolTax/EN-GB.str"}};
    EXPECT_EQ(gStreamCalls, loads);
    for (std::uint8_t c = 0; c < 4; ++c) {
        EXPECT_EQ(InputManager::GetGamePresetIndex(c), 1);
    }

    // Drops the loads, so the comparison below sees the exit's flushes alone.
    gStreamCalls.clear();
    manager.ExitMiniGame(false);
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    EXPECT_EQ(TestGame::destroyed, 1);
    EXPECT_EQ(allocator.frees, 1);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
    const std::vector<std::pair<int, std::string>> flushes = {
        {13, "flush"}, {14, "flush"}, {15, "flush"}, {16, "flush"}};
    EXPECT_EQ(gStreamCalls, flushes);
    for (std::uint8_t c = 0; c < 4; ++c) {
        EXPECT_EQ(InputManager::GetGamePresetIndex(c), 0) << "the saved preset comes back";
    }

    manager.LaunchMiniGame(eMiniGame_TrainRide);
    EXPECT_EQ(TestGame::created, 2);
    EXPECT_EQ(save.profile.mMetaGame.mn16UnlockedMinigames, 1 | 1 << eMiniGame_SchoolTax)
        << "an explicit game unlocks nothing";
}

// The engine program's quick-play round may come before anything created the manager: its rotation launch
// registers the built games then, keeping the wealths the rules wrote and the classes registered already;
// an explicit launch registers nothing.
TEST_F(ManagerTest, ARotationLaunchBeforeCreationRegistersTheBuiltGames) {
    for (int g = 0; g < eMiniGame_NumGames; ++g) {
        cMiniGameManager::RegisterMiniGame(static_cast<eMiniGame>(g), {});
    }
    // Only the flag is cleared: the rest of the manager stays as SetUp left it, and the loop above
    // has already emptied the registrations.
    manager.mbCreated = false;
    manager.LaunchMiniGame(eMiniGame_GoToJail);
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    EXPECT_FALSE(cMiniGameManager::IsMiniGameRegistered(eMiniGame_GoToJail)) << "an explicit launch";

    // Registered ahead of the rotation launch, which must fill the empty entries around it. Had it
    // been overwritten, TestGame::created would stay 0.
    cMiniGameManager::RegisterMiniGame(eMiniGame_SchoolTax, MiniGameClassInfoOf<TestGame>());
    cVantorProfile::MiniGameData& rotation = save.profile.mQuickPlayGameSlots[2].mMiniGameData;
    rotation.m_MiniGamePlayOrder[0] = eMiniGame_SchoolTax;
    rotation.m_CurrentMiniGameIndex = 0;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(wealth, wealth + 4, manager.GetManager().manPlayerTotalWealth);
    manager.LaunchMiniGame(eMiniGame_Random);
    EXPECT_TRUE(manager.mbCreated);
    EXPECT_EQ(TestGame::created, 1) << "the class registered already is kept";
    for (int g = 0; g < eMiniGame_NumGames; ++g) {
        EXPECT_TRUE(cMiniGameManager::IsMiniGameRegistered(static_cast<eMiniGame>(g))) << g;
    }
    EXPECT_TRUE(std::equal(wealth, wealth + 4, manager.GetManager().manPlayerTotalWealth));
    manager.ExitMiniGame(false);
}

TEST_F(ManagerTest, RunsTheGameOnceLoadedAndExitsAfterTheFade) {
    manager.LaunchMiniGame(eMiniGame_TrainRide);
    const cTime now(0);
    manager.Update(&now);
    manager.Update(&now);
    // The first Update runs Init and then the game's own update in the same call, so two calls
    // give one Init and two updates.
    EXPECT_EQ(TestGame::inits, 1);
    EXPECT_EQ(TestGame::updates, 2);

    manager.GetManager().mbIsPaused = true;
    manager.Update(&now);
    EXPECT_EQ(TestGame::updates, 3) << "the base's update runs; pausing the play is the framework's";
    manager.GetManager().mbIsPaused = false;

    // The test moves the game clock by hand. The exit starts at 1000 and lasts 1500 ticks: at 2499
    // the game is still there, at 2500 it is gone.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(1000);
    manager.CurrentGame()->ExitGame();
    // ExitGame only starts the fade; the game is destroyed by a later Update.
    ASSERT_NE(manager.CurrentGame(), nullptr);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(2499);
    manager.Update(&now);
    EXPECT_NE(manager.CurrentGame(), nullptr) << "1499 of 1500 ticks";
    EXPECT_EQ(TestGame::updates, 3) << "only the fade runs";
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(2500);
    manager.Update(&now);
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    EXPECT_EQ(frontEnd.fades.back(), std::make_pair(1.0f, 500u));
    // The clock is global, so it is put back for the tests that follow.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
}

// Each launch starts from the default order: a game abandoned before its results does not hand over the
// previous game's places.
TEST_F(ManagerTest, AbandonedGamesHandOverTheDefaultOrder) {
    cMiniGameManagerData& data = manager.GetManager();
    manager.LaunchMiniGame(eMiniGame_TrainRide);
    // The two calls pair 0 with 3 and 3 with 0, so the places differ from the default order 0, 1,
    // 2, 3 and a leftover would show.
    manager.CurrentGame()->SetResult({}, 0, 3);
    manager.CurrentGame()->SetResult({}, 3, 0);
    manager.CurrentGame()->FillOutMiniGameManagerResults();
    manager.ExitMiniGame(false);
    // The exit keeps the places, since the rules read them after the game is gone; it is the next
    // launch that resets them.
    EXPECT_EQ(data.mau8ResultIndicesForPlayer[0], 3);

    // A game whose package lacks an object is abandoned right after its Init.
    manager.LaunchMiniGame(eMiniGame_TrainRide);
    EXPECT_EQ(data.mau8ResultIndicesForPlayer[0], 0);
    manager.mbInvalidFEngObjectRequested = true;  // as a wrapper reports it during Init
    const cTime now(0);
    manager.Update(&now);
    EXPECT_EQ(TestGame::inits, 1);  // the flag was set before Init here, and Init does not clear it
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    EXPECT_EQ(TestGame::updates, 0);

    // A game not yet built launches nothing and leaves the default order.
    data.mau8ResultIndicesForPlayer[0] = 2;
    manager.LaunchMiniGame(eMiniGame_DoctorsFee);
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    // The 2 written above is replaced although no game was built, so the reset does not depend on
    // finding a class.
    EXPECT_EQ(data.mau8ResultIndicesForPlayer[0], 0);
    EXPECT_EQ(data.mau8ResultIndicesForPlayer[3], 3);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
}

TEST_F(ManagerTest, FailedAllocationLaunchesNothingAndChangesNothing) {
    allocator.fail = true;
    // Forgets any fade from the setup, so the check below concerns the launch alone.
    frontEnd.fades.clear();
    manager.LaunchMiniGame(eMiniGame_TrainRide);
    EXPECT_EQ(manager.CurrentGame(), nullptr);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
    EXPECT_TRUE(frontEnd.fades.empty()) << "the screen is not faded";
    // The list was last emptied before Create and Init, so this also shows that neither of them
    // loads a stream.
    EXPECT_TRUE(gStreamCalls.empty());
    EXPECT_EQ(InputManager::GetGamePresetIndex(0), 0);
    EXPECT_NE(report.Text().find("no memory"), std::string::npos);
}

TEST_F(ManagerTest, WealthGivesTheHandicapIndex) {
    // The class follows the spread of wealth, not the plain rank: 1500 and 1200 are both Richest,
    // while 0, 3, 1, 2 fill all four classes. Equal wealths give Poor, and the poorer of two
    // players is still Rich. In the second case the empty fourth seat holds 0; if it counted, the
    // 700s would no longer all be equal.
    const struct {
        std::uint8_t players;
        std::int32_t wealth[4];
        eMiniGameWealth expected[4];
    } kCases[] = {
        {4,
         {1500, 1200, 800, 100},
         {eMiniGameWealth_Richest, eMiniGameWealth_Richest, eMiniGameWealth_Rich, eMiniGameWealth_Poor}},
        {3, {700, 700, 700, 0}, {eMiniGameWealth_Poor, eMiniGameWealth_Poor, eMiniGameWealth_Poor}},
        {2, {50, 900, 0, 0}, {eMiniGameWealth_Rich, eMiniGameWealth_Richest}},
        {4,
         {0, 3, 1, 2},
         {eMiniGameWealth_Poor, eMiniGameWealth_Richest, eMiniGameWealth_Average, eMiniGameWealth_Rich}},
    };
    for (const auto& c : kCases) {
        manager.GetManager().mu8NumPlayers = c.players;
        // Writes all four seats, also those not playing, so nothing is left from the case before.
        for (int p = 0; p < 4; ++p) {
            manager.GetManager().manPlayerTotalWealth[p] = c.wealth[p];
        }
        manager.LaunchMiniGame(eMiniGame_TrainRide);
        ASSERT_NE(manager.CurrentGame(), nullptr);
        // Only seats in play are compared; the expected entries beyond them are just zero-filled.
        for (int p = 0; p < c.players; ++p) {
            EXPECT_EQ(manager.CurrentGame()->maeWealthForPlayer[p], c.expected[p]) << c.wealth[0] << " player " << p;
        }
        manager.ExitMiniGame(false);
    }
    // The last case's wealths 0 and 3 are still in place and would make player 0 Poor and player 1
    // Richest. Getting Average and Rich instead shows that this mode takes the classes from
    // maeMinigameModeWealth and ignores the money.
    manager.mbIsMinigameOnlyMode = true;
    manager.maeMinigameModeWealth[1] = eMiniGameWealth_Rich;
    manager.LaunchMiniGame(eMiniGame_TrainRide);
    EXPECT_EQ(manager.CurrentGame()->maeWealthForPlayer[1], eMiniGameWealth_Rich);
    EXPECT_EQ(manager.CurrentGame()->maeWealthForPlayer[0], eMiniGameWealth_Average);
}

}  // namespace
