// A mini-game launched by number through the real manager at 20 updates a second, with the demo disc's
// packages and recordings handed over as their streams would, stepped frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/services/asset_handler.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/tests/demo_packages.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "render/framework/render_framework.h"
#include "tools/formats/vts_writer.h"

class MiniGameLaunchTest : public ::testing::Test {
protected:
    static constexpr float kRate = 1.0f / 20.0f;
    std::uint32_t mSavedRandPos = 0;

    void SetUp() override {
        mSavedRandPos = RandTablePos;
        mSavedRate = KRELL::Clocks::Dispatcher::GetSimRate();
        KRELL::Clocks::Dispatcher::SetSimRate(kRate);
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
        // Games draw from the shared random table and read the seats: later tests see both as they were.
        RandTablePos = mSavedRandPos;
        for (bool& human : manager.mData.mabIsPlayerHuman) {
            human = false;
        }
        for (std::int32_t& wealth : manager.mData.manPlayerTotalWealth) {
            wealth = 0;
        }
        manager.mbIsMinigameOnlyMode = false;
    }
    // A package of the demo disc (null name: an empty one) handed to the component as loaded.
    void Load(cMiniGameComponentFEPackage& component, const char* folder, const char* name) {
        FEPackage* package = name != nullptr ? mPackages.Load(folder, name) : &mEmptyPackage;
        ASSERT_NE(package, nullptr);
        cMiniGameComponentFEPackage::PackageLoadedCallback(package, &component);
    }
    void LoadOwn(cMiniGameBase& game, const char* folder, const char* name) {
        FEPackage* own = mPackages.Load(folder, name);
        ASSERT_NE(own, nullptr);
        cMiniGameBase::PackageLoadedCallback(own, &game);
    }
    // The framework's packages of a game whose own packages are in folder.
    void LoadFramework(cMiniGameFramework& game, const char* folder, const char* intro, const char* endStates) {
        Load(game.mIntroScreenComponent.mForeground, folder, intro);
        Load(game.mCountDownComponent, "common", "CountDown_KPW_.fng");
        Load(game.mScreenBorders, "common", "ScreenBorders.fng");
        Load(game.mResultsScreenComponent, nullptr, nullptr);
        for (cMGComponentEndStates& endState : game.mResultsScreenComponent.maEndStatesComponent) {
            Load(endState, folder, endStates);
        }
    }
    // A recording of the demo disc, its source edited first when from is given.
    void LoadRecording(const std::string& folder, const std::string& name, const std::string& from = "",
                       const std::string& to = "") {
        std::ifstream in("data/demo/minigames/" + folder + "/" + name + ".vts.txt");
        std::stringstream source;
        source << in.rdbuf();
        std::string text = source.str();
        ASSERT_FALSE(text.empty()) << name;
        if (!from.empty()) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        RegisterRecording(name, text);
    }
    // A recording's text built and handed over under its disc name, as its stream would.
    void RegisterRecording(const std::string& name, const std::string& text) {
        Tools::VtsRecording recording;
        std::string error;
        ASSERT_TRUE(Tools::ParseVtsSource(text, recording, error)) << name << ": " << error;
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
    void Frame(const bool start = false) {
        PressStart(start);
        const cTime now(0);
        manager.Update(&now);
        PressStart(false);
    }
    // Through the intro and instruction screens (the game's packages must be in).
    void PassScreens(cMiniGameFramework& game, const char* folder, const char* instruction) {
        Frame();
        ASSERT_EQ(game.meMiniGameFrameworkState, eMiniGameFrameworkState_IntroScreen);
        Frame(true);
        Frame();
        Load(game.mInstructionScreenComponent.mBackground, nullptr, nullptr);
        Load(game.mInstructionScreenComponent.mForeground, folder, instruction);
        Frame();
        ASSERT_EQ(game.meMiniGameFrameworkState, eMiniGameFrameworkState_DisplayInstructionScreen);
        Frame(true);
    }
    // Frames until the game plays (at most limit).
    void RunUntil(cMiniGameFramework& game, const eMiniGameFrameworkState state, const int limit) {
        for (int frames = 0; frames < limit && game.meMiniGameFrameworkState != state; ++frames) {
            Frame();
        }
        ASSERT_EQ(game.meMiniGameFrameworkState, state);
    }
    [[nodiscard]] std::vector<int> Places() const {
        const cMiniGameManagerData& data = gMiniGameManager.mData;
        return std::vector<int>(std::begin(data.mau8ResultIndicesForPlayer),
                                std::begin(data.mau8ResultIndicesForPlayer) + data.mu8NumPlayers);
    }

    FETestObjects mObjects;
    DemoPackages mPackages;
    FEPackage mEmptyPackage;
    std::vector<std::vector<std::uint8_t>> mRecordings;
    cMiniGameManager& manager = gMiniGameManager;
    float mSavedRate = 0.0f;
    float mSavedAspect = 0.0f;
};
