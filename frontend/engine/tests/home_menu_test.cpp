#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/stream/error_handler.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/game_state.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "frontend/engine/overlays/system_notification.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/hbm/hbm_host.h"
#include "platform/wpad/wpad_host.h"
#include "render/shader/rom_font.h"
#include "tools/formats/bmp_writer.h"

namespace {

using Controller = FE::WiiHomeMenuController;

class FakeHomeMenuServices : public FE::HomeMenuServices {
public:
    void PauseAudio() override { mLog.emplace_back("pause audio"); }
    void UnPauseAudio() override { mLog.emplace_back("unpause audio"); }
    void ResumeCutsceneAudio() override { mLog.emplace_back("cutscene"); }
    void SetGameModuleEnabled(bool on) override { mLog.emplace_back(on ? "game on" : "game off"); }
    FE::HomeMenuModuleState StopRenderModules() override {
        mLog.emplace_back("stop modules");
        return {true, false, true};
    }
    void RestartRenderModules(const FE::HomeMenuModuleState& s) override {
        mLog.emplace_back(std::string("restart modules ") + (s.ModelIns ? "I" : "") + (s.ModelSkin ? "S" : "") +
                          (s.Pyra ? "P" : ""));
    }
    std::vector<std::string> mLog;
};

class HomeMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FE::gWiiHomeMenuController.Initialise(); }
    static void TearDownTestSuite() {
        FE::gWiiHomeMenuController.DeInitialise();
        for (int i = 0; i < Controller::kAssetCount; ++i) {
            FE::gWiiHomeMenuController.Asset(i).OnUnLoad(nullptr, 0, nullptr);
        }
    }
    void SetUp() override {
        saved = KRELL::Clocks::m_Clocks[0];
        At(0.0f);
        Host::Wpad::Reset();
        Host::Hbm::Reset();
        PlatformPadManager::ResetForTests();
        InputManager::Init();
        Host::Wpad::Connect(0, WPAD_DEV_CORE);
        while (Host::Wpad::RunCallbacks() > 0) {
        }
        FE::WiiHomeMenuController::SetServices(&services);
        files.assign(Controller::kAssetCount, std::vector<std::uint8_t>(16, 1));
        config = "select=0\nframes=3\n";
        for (int i = 0; i < Controller::kAssetCount; ++i) {
            if (i == Controller::kConfigTxt) {
                menu().Asset(i).OnLoad(config.data(), static_cast<std::uint32_t>(config.size()), nullptr);
            } else {
                menu().Asset(i).OnLoad(files[static_cast<std::size_t>(i)].data(), 16, nullptr);
            }
        }
        menu().BanFor(0.0f, false);
        At(0.1f);
        Step(false);  // HOME seen released: the menu's latches clear
    }
    void TearDown() override {
        FE::WiiHomeMenuController::SetServices(nullptr);
        FE::gSharedObjects.SetSuperModalInstance(nullptr);
        GameState::ResetPauseFlags();
        KRELL::Clocks::m_Clocks[0] = saved;
        Host::Wpad::Reset();
        Host::Hbm::Reset();
    }
    static Controller& menu() { return FE::gWiiHomeMenuController; }
    static void At(float seconds) {
        cTime t{0};
        t.SetTimeSeconds(seconds);
        KRELL::Clocks::m_Clocks[0] = t;
    }
    // One step with HOME held or not on controller 0, then a render pass.
    static void Step(bool home) {
        Host::Wpad::Sample sample;
        sample.buttons = home ? WPAD_BUTTON_HOME : 0;
        Host::Wpad::PushSample(0, sample);
        PlatformPadManager::Update();
        (void)menu().Process(nullptr, 1);
        menu().Render(nullptr, 1);
    }

    cTime saved{0};
    FakeHomeMenuServices services;
    std::vector<std::vector<std::uint8_t>> files;
    std::string config;
};

TEST_F(HomeMenuTest, OpensOnAHomeEdgePausesEverythingAndRestoresIt) {
    PlatformPadManager::SetPointerActive(1, true);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_FadingDown);
    At(0.2f);
    Step(true);  // still held: no second press
    EXPECT_EQ(menu().State(), Controller::eState_FadingDown);
    At(0.31f);
    Step(true);
    ASSERT_EQ(menu().State(), Controller::eState_HomeMenuActive);
    EXPECT_TRUE(Host::Hbm::IsCreated());
    EXPECT_TRUE(Host::Hbm::IsSoundCreated());
    EXPECT_TRUE(GameState::IsPaused());
    EXPECT_TRUE(gFEngManager.IsDisabled());
    EXPECT_TRUE(gFEngManager.mbPausedForSystemInterrupt);
    EXPECT_EQ(FE::gSharedObjects.SuperModalInstance(), &menu());
    EXPECT_FALSE(PlatformPadManager::m_EnablePadReads);
    EXPECT_TRUE(PlatformPadManager::GetPointerInfo(0).m_IsActive);
    EXPECT_EQ(services.mLog, (std::vector<std::string>{"stop modules", "pause audio", "game off"}));

    // The stand-in answers "back to the game" on its third frame; the first ran with the step above.
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_HomeMenuActive);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_FadingUp);
    EXPECT_FALSE(Host::Hbm::IsCreated());
    EXPECT_FALSE(GameState::IsPaused());
    EXPECT_FALSE(gFEngManager.IsDisabled());
    EXPECT_EQ(FE::gSharedObjects.SuperModalInstance(), nullptr);
    EXPECT_FALSE(PlatformPadManager::GetPointerInfo(0).m_IsActive);
    EXPECT_TRUE(PlatformPadManager::GetPointerInfo(1).m_IsActive);
    EXPECT_EQ(services.mLog.back(), "restart modules IP");
    At(0.6f);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);
    EXPECT_TRUE(PlatformPadManager::m_EnablePadReads);
}

TEST_F(HomeMenuTest, BansShowTheBlockedIconOutsideTheirHiddenPart) {
    menu().BanFor(1.5f, false);
    At(0.2f);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
    At(1.6f);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
    At(1.8f);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);  // shown for 1.5 s

    At(10.0f);
    menu().BanFor(15.0f, 2.0f);
    At(11.0f);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);  // the first 2 s show nothing
    Step(false);
    At(13.0f);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
    At(14.6f);
    Step(false);
    Step(false);
    At(26.0f);
    Step(true);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_FadingDown);  // the ban is over
    At(26.3f);
    for (int frame = 0; frame < 3; ++frame) {
        Step(false);
    }
    EXPECT_EQ(menu().State(), Controller::eState_FadingUp);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);
}

TEST_F(HomeMenuTest, MissingFileRefusesTheMenu) {
    menu().Asset(Controller::kHomeCsv).OnUnLoad(nullptr, 0, nullptr);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
}

TEST_F(HomeMenuTest, BanIconFadesOnTheDiscErrorScreenOnlyFromAWholePicture) {
    ASSERT_EQ(SOV_geterrorhandler()->GetDrawCallback(), &FE::DrawBanIconCallback);
    std::vector<std::uint8_t> frame(640 * 480 * 2, 0);
    GCROMFONT::m_xfb = frame.data();
    GCROMFONT::m_fbSize = static_cast<std::uint32_t>(frame.size());

    std::vector<std::uint8_t> bmp = Tools::BanIconBmp();
    ASSERT_EQ(bmp.size(), Controller::kBanBmpSize);
    menu().Asset(Controller::kBanBmp).OnLoad(bmp.data(), static_cast<std::uint32_t>(bmp.size()) - 1, nullptr);
    EXPECT_EQ(menu().BanIconPixels(), nullptr);  // one byte short
    EXPECT_FALSE(menu().DrawBanIcon(0));
    menu().Asset(Controller::kBanBmp).OnLoad(bmp.data(), static_cast<std::uint32_t>(bmp.size()), nullptr);

    Host::Wpad::Sample home;
    home.buttons = WPAD_BUTTON_HOME;
    Host::Wpad::PushSample(0, home);
    PlatformPadManager::Update();
    struct Expect {
        std::uint32_t ms;
        int state;
        float alpha;
    };
    const Expect steps[] = {{1000, 3, 0.0f}, {1125, 3, 0.5f}, {1250, 4, 1.0f}, {2250, 4, 1.0f},
                            {2251, 1, 1.0f}, {2376, 1, 0.5f}, {2501, 0, 0.0f}};
    const std::size_t corner = (360u * 640u + 512u) * 2u;  // 0.8 of the width, 0.75 of the height
    for (const Expect& e : steps) {
        EXPECT_TRUE(menu().DrawBanIcon(e.ms));
        EXPECT_EQ(menu().BanIconState(), e.state) << e.ms;
        EXPECT_NEAR(menu().BanIconAlpha(), e.alpha, 1e-4f) << e.ms;
        if (e.ms == 1250) {
            EXPECT_EQ(frame[corner], 16);     // the picture's black corner
            EXPECT_EQ(frame[corner - 2], 0);  // nothing left of the icon
            const std::size_t centre = ((360u + 15u) * 640u + 512u + 28u) * 2u;
            EXPECT_GE(frame[centre], 200);  // the light disc above the bar
        }
    }
    GCROMFONT::m_xfb = nullptr;
    GCROMFONT::m_fbSize = 0;
}

}  // namespace
