// The chase launched by number through the real manager, with the demo disc's packages, played to its
// results by four computer players.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/manager/asset_handler.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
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

class GoToJailGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedRate = KRELL::Clocks::Dispatcher::GetSimRate();
        KRELL::Clocks::Dispatcher::SetSimRate(1.0f / 60.0f);
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        cRenderFrameWork::GetMe()->SetDisplayAspect(16.0f / 9.0f);
        manager.SetStreamCalls({[](std::int32_t, const char*) { return 1; }, [](std::int32_t) { return 1; }});
        manager.Create();
        manager.Init();
        // The results screen's own package is not on the demo disc: its missing objects must not abandon
        // the game.
        gMiniGameFEngLink.mpbInvalidFEngObjectRequested = &FETestObjects::sInvalidRequested;
        gVantor.m_State = Vantor::IN_GAME;
    }
    void TearDown() override {
        manager.ExitMiniGame(false);
        PressStart(false);
        gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        KRELL::Clocks::Dispatcher::SetSimRate(mSavedRate);
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
    }
    void Load(cMiniGameComponentFEPackage& component, const char* folder, const char* name) {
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
        mRecordings.emplace_back();
        ASSERT_TRUE(Tools::BuildVts(recording, mRecordings.back(), error)) << error;
        cVoskFileIdentifier id;
        const std::string file = "Data\\MiniGames\\" + name + ".vts";
        id.SetFileName(file.c_str(), "VTS");
        ASSERT_TRUE(gVariableTracker.Assets().Init(mRecordings.back().data(),
                                                   static_cast<std::uint32_t>(mRecordings.back().size()), &id));
    }
    static void PressStart(const bool pressed) {
        sLocalMenuInput& input = InputManager::GetControllerMenuInput(0);
        input.StartState = pressed;
        input.StartChanged = pressed;
    }
    // One frame at 60 a second; the game clock runs on as the engine's does (a stumble lasts a second of it).
    void Frame(const bool start = false) {
        PressStart(start);
        const cTime now(0);
        manager.Update(&now);
        PressStart(false);
        cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        clock = clock + cTime(cTime::kTicksPerSecond / 60);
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
    manager.LaunchMiniGame(eMiniGame_GoToJail);
    auto* game = dynamic_cast<cMiniGameGoToJail*>(manager.CurrentGame());
    ASSERT_NE(game, nullptr);
    for (const char* name : {"GoToJail_Fastest", "GoToJail_Fast", "GoToJail_Medium", "GoToJail_Slow", "GoToJail_Extra1",
                             "GoToJail_Extra2"}) {
        LoadRecording(name);
    }

    FEPackage* own = mPackages.Load("gotojail", cMiniGameGoToJail::kPackage);
    ASSERT_NE(own, nullptr);
    cMiniGameBase::PackageLoadedCallback(own, game);
    Load(game->mIntroScreenComponent.mForeground, "gotojail", cMiniGameGoToJail::kIntroPackage);
    Load(game->mCountDownComponent, "common", "CountDown_KPW_.fng");
    Load(game->mScreenBorders, "common", "ScreenBorders.fng");
    Load(game->mResultsScreenComponent, nullptr, nullptr);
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
    Frame(true);
    Frame();
    Load(game->mInstructionScreenComponent.mBackground, nullptr, nullptr);
    Load(game->mInstructionScreenComponent.mForeground, "gotojail", cMiniGameGoToJail::kInstructionPackage);
    Frame();
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_DisplayInstructionScreen);
    Frame(true);

    int frames = 0;
    for (; frames < 60 * 120 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frames) {
        Frame();
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit) << "after " << frames;
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(game->IsPlayerFinished(p));
    }
    std::array<std::uint8_t, 4> places{};
    std::copy(std::begin(manager.GetManager().mau8ResultIndicesForPlayer),
              std::end(manager.GetManager().mau8ResultIndicesForPlayer), places.begin());
    std::array<std::uint8_t, 4> sorted = places;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::uint8_t, 4>{0, 1, 2, 3})) << "every place given once";
    manager.ExitMiniGame(false);
    EXPECT_FALSE(g_DisableBloom) << "the board has its bloom back";
}

}  // namespace
