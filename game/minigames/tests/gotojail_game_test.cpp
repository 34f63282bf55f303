// The chase launched by number through the real manager, with the demo disc's packages, played to its
// results by four computer players.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/services/asset_handler.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/gotojail/minigame_gotojail.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/tests/demo_packages.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "render/framework/passes/bloom_render.h"
#include "render/framework/render_framework.h"
#include "tools/formats/vts_writer.h"

namespace {

// Runs the street chase through the shared manager with its stream calls stubbed out, so the
// packages and recordings are handed over by the fixture itself. PlayToResults launches the game;
// Play then loads the assets, presses start past the intro and instruction screens, and steps
// Frame until the game waits for its exit. The order in Play matters, because it checks which
// screen has been reached before going on. SetUp changes global state that TearDown resets, and
// the fixture owns the packages and recordings, so they are still there while TearDown exits the
// game.
class GoToJailGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedRate = KRELL::Clocks::Dispatcher::GetSimRate();
        // The rate is global, so the old one is saved first and restored in TearDown. A sixtieth
        // matches the amount Frame adds to the game clock.
        KRELL::Clocks::Dispatcher::SetSimRate(1.0f / 60.0f);
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        cRenderFrameWork::GetMe()->SetDisplayAspect(16.0f / 9.0f);
        // Both stubs only return 1 and load nothing, and they are in place before the manager is
        // created and initialised.
        manager.SetStreamCalls({[](std::int32_t, const char*) { return 1; }, [](std::int32_t) { return 1; }});
        manager.Create();
        manager.Init();
        // A test may hand the results screen an empty package: its missing objects must not abandon the game.
        gMiniGameFEngLink.mpbInvalidFEngObjectRequested = &FETestObjects::sInvalidRequested;
        gVantor.m_State = Vantor::IN_GAME;
    }
    void TearDown() override {
        // Exits the game first, while the fixture's packages and recordings still exist. For a
        // test that has already exited the game itself, this is a second call.
        manager.ExitMiniGame(false);
        PressStart(false);
        gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
        // Frame advances this shared clock by hand, so it goes back to zero for the next test.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        KRELL::Clocks::Dispatcher::SetSimRate(mSavedRate);
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
    }
    void Load(cMiniGameComponentFEPackage& component, const char* folder, const char* name) {
        // A null name selects the empty package, which goes through the same callback as a real
        // one. A failed assertion leaves only this helper, so callers have to check for fatal
        // failures themselves.
        FEPackage* package = name != nullptr ? mPackages.Load(folder, name) : &mEmptyPackage;
        ASSERT_NE(package, nullptr);
        cMiniGameComponentFEPackage::PackageLoadedCallback(package, &component);
    }
    // A recording of the demo disc, handed over as its stream would.
    void LoadRecording(const std::string& name) {
        std::ifstream in("data/demo/minigames/gotojail/" + name + ".vts.txt");
        std::stringstream text;
        text << in.rdbuf();
        Tools::VtsRecording recording;
        std::string error;
        ASSERT_TRUE(Tools::ParseVtsSource(text.str(), recording, error)) << name << ": " << error;
        // The bytes are built inside the fixture's own list because the tracker is given a raw
        // pointer to them. Adding further recordings moves the inner vectors but leaves their
        // buffers where they are.
        mRecordings.emplace_back();
        ASSERT_TRUE(Tools::BuildVts(recording, mRecordings.back(), error)) << error;
        cVoskFileIdentifier id;
        // The identifier is made from a Data\MiniGames path ending in .vts, not from the path of
        // the text source read above.
        const std::string file = "Data\\MiniGames\\" + name + ".vts";
        id.SetFileName(file.c_str(), "VTS");
        ASSERT_TRUE(gVariableTracker.Assets().Init(mRecordings.back().data(),
                                                   static_cast<std::uint32_t>(mRecordings.back().size()), &id));
    }
    static void PressStart(const bool pressed) {
        sLocalMenuInput& input = InputManager::GetControllerMenuInput(0);
        input.StartState = pressed;
        // Follows the state, so a press reads as newly made, while a release clears both flags and
        // is not reported as a change.
        input.StartChanged = pressed;
    }
    // One frame at 60 a second; the game clock runs on as the engine's does (a stumble lasts a second of it).
    void Frame(const bool start = false) {
        PressStart(start);
        const cTime now(0);
        manager.Update(&now);
        // Start is held for a single update, so one press cannot carry over and dismiss the
        // following screen too.
        PressStart(false);
        cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        clock = clock + cTime(cTime::kTicksPerSecond / 60);
    }

    // Launches the game on the disc's packages, with its results package `results` (none: an empty one),
    // and lets the computer players run it until every one has finished.
    cMiniGameGoToJail* PlayToResults(const char* results) {
        manager.LaunchMiniGame(eMiniGame_GoToJail);
        auto* game = dynamic_cast<cMiniGameGoToJail*>(manager.CurrentGame());
        if (game == nullptr) {
            ADD_FAILURE() << "no street chase launched";
            return nullptr;
        }
        Play(*game, results);
        // Play can use fatal assertions because it returns void, but they end only Play. This
        // turns such a failure into null for the test to stop on.
        return HasFatalFailure() ? nullptr : game;
    }
    void Play(cMiniGameGoToJail& played, const char* results) {
        cMiniGameGoToJail* game = &played;
        for (const char* name : {"GoToJail_Fastest", "GoToJail_Fast", "GoToJail_Medium", "GoToJail_Slow", "GoToJail_Extra1",
                                 "GoToJail_Extra2"}) {
            LoadRecording(name);
        }

        FEPackage* own = mPackages.Load("gotojail", cMiniGameGoToJail::kPackage);
        ASSERT_NE(own, nullptr);
        // The game's own package is handed to the game object through the base class callback,
        // whereas Load serves its components.
        cMiniGameBase::PackageLoadedCallback(own, game);
        Load(game->mIntroScreenComponent.mForeground, "gotojail", cMiniGameGoToJail::kIntroPackage);
        Load(game->mCountDownComponent, "common", "CountDown_KPW_.fng");
        Load(game->mScreenBorders, "common", "ScreenBorders.fng");
        Load(game->mResultsScreenComponent, results != nullptr ? "common" : nullptr, results);
        for (cMGComponentEndStates& endState : game->mResultsScreenComponent.maEndStatesComponent) {
            Load(endState, "gotojail", cMiniGameGoToJail::kEndStatesPackage);
        }
        for (std::uint32_t p = 0; p < 4; ++p) {
            cMGComponentGoToJailPerPlayer* strip = game->PerPlayer(p);
            ASSERT_NE(strip, nullptr);
            Load(*strip, "gotojail", cMGComponentGoToJailPerPlayer::kPackage);
            Load(strip->mControlPromptsComponent, "common", "SawMotionWii.fng");
            Load(strip->mPlayerFlashComponent, "common", cMGComponentGoToJailPerPlayer::kFlashPackage);
        }

        Frame();
        ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_IntroScreen);
        EXPECT_TRUE(g_DisableBloom) << "no bloom over the game's flat screens";
        // Start leaves the intro, and one more frame runs before the instruction screen is given
        // its packages.
        Frame(true);
        Frame();
        Load(game->mInstructionScreenComponent.mBackground, nullptr, nullptr);
        Load(game->mInstructionScreenComponent.mForeground, "gotojail", cMiniGameGoToJail::kInstructionPackage);
        Frame();
        ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_DisplayInstructionScreen);
        Frame(true);

        int frames = 0;
        // The limit is 7200 frames, two minutes at 60 a second, so a chase that gets stuck fails
        // below with its frame count.
        for (; frames < 60 * 120 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frames) {
            Frame();
        }
        ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit) << "after " << frames;
        for (std::uint32_t p = 0; p < 4; ++p) {
            EXPECT_TRUE(game->IsPlayerFinished(p));
        }
    }

    FETestObjects mObjects;
    DemoPackages mPackages;
    FEPackage mEmptyPackage;
    std::vector<std::vector<std::uint8_t>> mRecordings;
    cMiniGameManager& manager = gMiniGameManager;
    float mSavedRate = 0.0f;
    float mSavedAspect = 0.0f;
};

TEST_F(GoToJailGameTest, ComputerPlayersRunItToItsResults) {
    cMiniGameGoToJail* game = PlayToResults(nullptr);
    ASSERT_NE(game, nullptr);
    std::array<std::uint8_t, 4> places{};
    std::copy(std::begin(manager.GetManager().mau8ResultIndicesForPlayer),
              std::end(manager.GetManager().mau8ResultIndicesForPlayer), places.begin());
    std::array<std::uint8_t, 4> sorted = places;
    std::sort(sorted.begin(), sorted.end());
    // Places such as 2, 0, 3, 1 sort to 0, 1, 2, 3, while a place given twice leaves another one
    // out and fails.
    EXPECT_EQ(sorted, (std::array<std::uint8_t, 4>{0, 1, 2, 3})) << "every place given once";
    manager.ExitMiniGame(false);
    EXPECT_FALSE(g_DisableBloom) << "the board has its bloom back";
}

// Each place lands on its lane clear of the lane's banner, and is drawn behind every banner and behind the
// places stamped before it, so that one still large and clear as it shrinks in covers no word shown.
TEST_F(GoToJailGameTest, PlacesLandBesideTheBannersAndBehindWhatIsAlreadyShown) {
    cMiniGameGoToJail* game = PlayToResults(cMGComponentResultsScreen::kPackage);
    ASSERT_NE(game, nullptr);
    // 140 frames at 60 a second are about 2.33 seconds, just short of the exit.
    for (int frame = 0; frame < 140; ++frame) {  // the last place stamped has landed; the exit is at 2.5 s
        Frame();
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    cMGComponentResultsScreen& results = game->mResultsScreenComponent;
    ASSERT_NE(results.mpRootGroup, nullptr);
    const FEVector3 root = results.mpRootGroup->GetPosition();
    std::array<std::uint32_t, 4> order{0, 1, 2, 3};
    // Puts the players in the order their places were stamped. The stable sort keeps equal times
    // in index order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return results.maResultsTime[a].mTicks < results.maResultsTime[b].mTicks;
    });
    float previous = 0.0f;
    for (const std::uint32_t p : order) {
        SCOPED_TRACE(p);
        const FEObject* stamp = results.maResultsBackground[p].GetObject();
        const FEObject* word = results.maResultsNumbers[results.mau8PlayerPositionMap[p]].GetObject();
        cMGComponentEndStates& end = results.maEndStatesComponent[p];
        ASSERT_TRUE(stamp != nullptr && word != nullptr && end.mpRootGroup != nullptr);
        // A value of 1 selects the success banner and anything else the failure banner, so only
        // the one chosen for this player is measured.
        const FEObject* banner = end.mu8NothingSuccessFail == 1 ? end.mSuccessBackground.GetObject()
                                                                : end.mFailureBackground.GetObject();
        ASSERT_NE(banner, nullptr);
        const FEObject* panel = static_cast<const FEGroup*>(banner)->GetFirstChild();
        ASSERT_NE(panel, nullptr);
        // The stamp's position is relative to the results root, so the root is added before
        // comparing it with the banner, which hangs from a different root.
        const FEVector3 at{root.x + stamp->GetPosition().x, root.y + stamp->GetPosition().y,
                           root.z + stamp->GetPosition().z};
        EXPECT_EQ(stamp->GetSize().x, 128.0f) << "landed";
        const FEVector3 end0 = end.mpRootGroup->GetPosition();
        const float panelDepth = end0.z + banner->GetPosition().z + panel->GetPosition().z;
        // Adds up the nested offsets, then half the panel's width, since positions mark centres.
        const float panelRight = end0.x + banner->GetPosition().x + panel->GetPosition().x + panel->GetSize().x / 2.0f;
        EXPECT_GT(at.z, panelDepth) << "behind the banners";
        // A larger z lies further back, so each stamp must be deeper than the one before it.
        EXPECT_GT(at.z, previous) << "behind the places stamped before";
        EXPECT_LT(root.z + word->GetPosition().z, at.z) << "the word on its plaque";
        // 64 is half the landed width of 128: a place centred at x 200 starts at 136, and the
        // panel must end there or sooner.
        EXPECT_LE(panelRight, at.x - 64.0f) << "the banner left of the place, clear of it";
        previous = at.z;
    }
}

}  // namespace
