/*
 * Checks the order in which the screen layer processes and draws its shared overlays and the
 * screen's own implementation. Simple overlays append their name and step to one log, and the
 * tests compare it after a pass with normal, stopping, modal, super modal or hidden objects.
 * Further tests build screens and flows from tables, and the last one starts the layer with the
 * engine's real overlays and reaches them through the services.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/movie/movie_player_controller.h"
#include "framework/movie/movie_render_services.h"
#include "framework/services/flow_neighbour_services.h"
#include "frontend/engine/cli/cli_menu_screen.h"
#include "frontend/engine/overlays/debug_object.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "frontend/engine/overlays/in_game_prompts.h"
#include "frontend/engine/overlays/subtitles.h"
#include "frontend/engine/overlays/system_notification.h"
#include "frontend/engine/screen/screen.h"
#include "frontend/engine/screen/screen_flow.h"
#include "frontend/engine/screen/screen_layer_start.h"
#include "game/rules/services/frontend_engine_services.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

namespace {

// One log for the overlays, the screen implementation and the movie probe, so the order between
// them can be compared. SetUp clears it for each fixture test.
std::vector<std::string> gLog;

class Overlay : public FE::ISharedObject {
public:
    // The result is what Process answers: 1 lets the step go on, 0 stops it once the layer is
    // done.
    Overlay(const char* name, int result = 1) : mName(name), mResult(result) {}
    void Initialise() override { gLog.push_back(mName + ".init"); }
    int Process(FE::Screen*, int) override {
        gLog.push_back(mName + ".process");
        return mResult;
    }
    void Render(FE::Screen*, int) override { gLog.push_back(mName + ".render"); }
    std::string mName;
    int mResult;
};

class Implementation : public FE::IScreenImplementation {
public:
    int Initialise() override {
        gLog.emplace_back("imp.init");
        return 1;
    }
    int DeInitialise() override { return 1; }
    int Process(FE::Screen* s) override {
        gLog.emplace_back("imp.process");
        // The base class still does its own step, so the log entry adds to its behaviour and does
        // not replace it.
        return IScreenImplementation::Process(s);
    }
    int RenderLayer0(FE::Screen*) override {
        gLog.emplace_back("imp.layer0");
        return 1;
    }
    int RenderLayer1(FE::Screen*) override {
        gLog.emplace_back("imp.layer1");
        return 1;
    }
};

// Movie render services that note when the movie player asks where to draw its picture, which it does
// at the start of its render update, and draw nothing.
class MovieRenderProbe final : public iMovieRenderServices {
public:
    MovieRenderProbe() : mSlot(this) {}
    std::int32_t RegisterTexture(const char*, std::uint16_t, std::uint16_t, std::uint8_t*, std::size_t, std::uint32_t,
                                 std::uint32_t, std::uint32_t, std::uint32_t) override {
        return kInvalidTexture;
    }
    void UnRegisterTexture(std::int32_t&) override {}
    std::int16_t RegisterMaterial(std::int32_t, const char*, int) override { return kInvalidMaterial; }
    void UnRegisterMaterial(std::int16_t&) override {}
    void MaterialSetAlphaMode(std::int16_t, int) override {}
    void MaterialSetZCompareEnable(std::int16_t, bool) override {}
    void MaterialSetZWriteEnable(std::int16_t, bool) override {}
    void MaterialSetIsWrapping(std::int16_t, std::uint16_t, std::uint32_t) override {}
    void MaterialSetTextureMode(std::int16_t, int) override {}
    void MaterialSetTextureColourComponent(std::int16_t, int) override {}
    bool AddQuad2D(std::int16_t, std::uint32_t, const MovieVertex (&)[4]) override { return false; }
    void SetAntiAlias(std::int32_t) override {}
    void SceneWaitRender(bool) override {}
    bool MaxDisplayRateEnabled() const override { return false; }
    int MaxDisplayRate() const override { return 1; }
    void SetMaxDisplayRate(bool, int) override {}
    float RefreshRate() const override { return 59.94f; }
    bool ActiveRegionVirtualSize(int& width, int& height) const override {
        gLog.emplace_back("movie.render");
        width = 640, height = 448;
        return true;
    }
    bool IsWideScreen() const override { return false; }

private:
    // Keeps the probe installed as the movie render service for as long as the probe lives, so the
    // test needs no separate clean-up.
    ScopedService<iMovieRenderServices> mSlot;
};

class ScreenLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        // The render regions are global; both the active index and region 0 are saved before they
        // are changed.
        savedActive = RenderRegionManager::active_RenderRegion;
        savedRegion = RenderRegionManager::RenderRegionList[0];
        RenderRegionManager::RenderRegionList[0].VirtualWidth = 640;
        RenderRegionManager::RenderRegionList[0].VirtualHeight = 448;
        RenderRegionManager::active_RenderRegion = 0;
        // The lists point at members of this fixture, so TearDown must empty them before those
        // members end.
        FE::SharedObjects::SharedObjectListLayer0 = {&debug, &subtitles, &prompts};
        FE::SharedObjects::SharedObjectListLayer1 = {&notification, &home};
        // Names the two overlays that the hidden game display leaves out when drawing.
        FE::gSharedObjects.SetGameOSDObjects(&subtitles, &prompts);
        const FE::ScreenImplementationAssignment row{"Play", &imp, "t"};
        screen.Initialise(&row);
        FE::Screen::m_spCurrentScreen = &screen;
    }
    void TearDown() override {
        FE::SharedObjects::SharedObjectListLayer0 = {};
        FE::SharedObjects::SharedObjectListLayer1 = {};
        FE::gSharedObjects.SetGameOSDObjects(nullptr, nullptr);
        FE::gSharedObjects.SetSuperModalInstance(nullptr);
        FE::gSharedObjects.SetModalInstance(nullptr);
        FE::gSharedObjects.SetGameOSDHidden(false);
        FE::Screen::m_spCurrentScreen = nullptr;
        RenderRegionManager::RenderRegionList[0] = savedRegion;
        RenderRegionManager::active_RenderRegion = savedActive;
    }

    Overlay debug{"debug"};
    Overlay subtitles{"subtitles"};
    Overlay prompts{"prompts"};
    Overlay notification{"notification"};
    Overlay home{"home"};
    Implementation imp;
    FE::Screen screen;
    long savedActive = -1;
    RenderRegion savedRegion{};
};

using Log = std::vector<std::string>;

TEST_F(ScreenLayerTest, OverlaysRunInOrderThenTheScreenActivatesOnce) {
    EXPECT_STREQ(screen.Name(), "Play");
    EXPECT_FLOAT_EQ(screen.Width(), 640.0f);
    // The activation index is a static that other tests also raise, so the change is compared and
    // not the value. Two steps must raise it once.
    const int activations = FE::IScreenImplementation::ms_ScreenActivationIndex;
    screen.Process();
    screen.Process();
    EXPECT_TRUE(screen.IsActive());
    EXPECT_EQ(FE::IScreenImplementation::ms_ScreenActivationIndex, activations + 1);
    EXPECT_EQ(gLog, (Log{"debug.process", "subtitles.process", "prompts.process", "notification.process",
                         "home.process", "imp.process", "debug.process", "subtitles.process", "prompts.process",
                         "notification.process", "home.process", "imp.process"}));
    gLog.clear();
    FE::Screen::Render();
    // Drawing goes by layer: the screen's own layer 0 lies under the overlays of layer 0, and its
    // layer 1 comes above those but under the overlays of layer 1.
    EXPECT_EQ(gLog, (Log{"imp.layer0", "debug.render", "subtitles.render", "prompts.render", "imp.layer1",
                         "notification.render", "home.render"}));
}

TEST_F(ScreenLayerTest, TheMoviePlayersPictureIsDrawnFirstInTheRenderPass) {
    KRELL::FMV::CMoviePlayerController movies;
    // The player asks for the region's size as its render update begins, and the probe logs that,
    // which places the movie under everything else.
    const MovieRenderProbe probe;
    FE::Screen::Render();
    EXPECT_EQ(gLog, (Log{"movie.render", "imp.layer0", "debug.render", "subtitles.render", "prompts.render",
                         "imp.layer1", "notification.render", "home.render"}));
}

TEST_F(ScreenLayerTest, AStoppingOverlayEndsTheStepAfterItsLayer) {
    // A stop does not cut its own layer short: prompts still runs after subtitles answers 0, but
    // layer 1 and the screen do not.
    subtitles.mResult = 0;
    screen.Process();
    EXPECT_EQ(gLog, (Log{"debug.process", "subtitles.process", "prompts.process"}));
    EXPECT_FALSE(screen.IsActive());

    // The modal object is processed and holds the screen; the others still run.
    subtitles.mResult = 1;
    FE::gSharedObjects.SetModalInstance(&notification);
    gLog.clear();
    screen.Process();
    // The list is the full one without imp.process: a modal object holds back the screen alone.
    EXPECT_EQ(gLog,
              (Log{"debug.process", "subtitles.process", "prompts.process", "notification.process", "home.process"}));
}

TEST_F(ScreenLayerTest, ASuperModalObjectIsTheOnlyOneProcessed) {
    // Tried with an object from each layer, since the super modal one must be found wherever it is
    // listed. The screen's implementation does not run either.
    FE::gSharedObjects.SetSuperModalInstance(&home);
    screen.Process();
    EXPECT_EQ(gLog, (Log{"home.process"}));
    gLog.clear();
    FE::gSharedObjects.SetSuperModalInstance(&debug);
    screen.Process();
    EXPECT_EQ(gLog, (Log{"debug.process"}));
}

TEST_F(ScreenLayerTest, HiddenGameDisplayDrawsNeitherSubtitlesNorPrompts) {
    FE::gSharedObjects.SetGameOSDHidden(true);
    FE::gSharedObjects.RenderObjects(&screen, 0);
    EXPECT_EQ(gLog, (Log{"debug.render"}));
    gLog.clear();
    // Hiding affects drawing only. Subtitles and prompts are still processed, so their state keeps
    // up while they cannot be seen.
    EXPECT_TRUE(FE::gSharedObjects.ProcessObjects(&screen, 0));
    EXPECT_EQ(gLog, (Log{"debug.process", "subtitles.process", "prompts.process"}));

    gLog.clear();
    // Unlike the hidden flag, this stops drawing for the other overlays too. TearDown does not
    // reset it, so the test turns it on again itself.
    FE::gSharedObjects.SetOSDRenderable(false);
    FE::gSharedObjects.RenderObjects(&screen, 1);
    FE::gSharedObjects.SetOSDRenderable(true);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(ScreenLayerTest, PercentagesMapToTheRegion) {
    // Half of 640 is 320, and a quarter of 448 is 112.
    EXPECT_FLOAT_EQ(FE::Screen::MapToScreenX(50.0f), 320.0f);
    EXPECT_FLOAT_EQ(FE::Screen::MapToScreenY(25.0f), 112.0f);
}

TEST_F(ScreenLayerTest, ControllerBuildsScreensAndFlowsFromTables) {
    // Each table ends with a row of null pointers, which is how the controller finds its length.
    const FE::ScreenImplementation imps[] = {{&imp}, {nullptr}};
    const std::string longName(40, 'x');
    const FE::ScreenImplementationAssignment rows[] = {{"Title", &imp, "menu"},
                                                       {"Board", &imp, "toolongtype"},
                                                       {longName.c_str(), &imp, ""},
                                                       {nullptr, nullptr, nullptr}};
    const FE::ScreenFlowData flows[] = {{"Start", "Title", "Board"}, {nullptr, nullptr, nullptr}};
    FE::ScreenFlowController controller;
    // With layer 1 empty, the log below holds the implementation first and then the overlays of
    // layer 0.
    FE::SharedObjects::SharedObjectListLayer1 = {};
    ASSERT_TRUE(controller.Initialise(imps, rows, flows));
    EXPECT_EQ(gLog, (Log{"imp.init", "debug.init", "subtitles.init", "prompts.init"}));
    EXPECT_EQ(controller.ScreenCount(), 3);
    EXPECT_EQ(FE::Screen::m_spCurrentScreen, &controller.ScreenAt(0));
    EXPECT_STREQ(controller.ScreenAt(0).TypeName(), "menu");
    EXPECT_STREQ(controller.ScreenAt(1).TypeName(), "");  // too long: not copied
    // A name that does not fit leaves an empty name, but the row still makes a screen, so the
    // count is 3.
    EXPECT_STREQ(controller.ScreenAt(2).Name(), "");
    ASSERT_EQ(controller.FlowCount(), 1);
    // Flows name their screens by text, and Initialise turns the names into pointers to the
    // controller's own screens.
    EXPECT_EQ(controller.Flow(0).m_pSourceScreen, &controller.ScreenAt(0));
    EXPECT_EQ(controller.Flow(0).m_pDestScreen, &controller.ScreenAt(1));

    // No game-state controller: no state in which screens run.
    gLog.clear();
    controller.Process();
    FE::ScreenFlowController::Render();
    EXPECT_TRUE(gLog.empty());

    FE::ScreenFlowController empty;
    const FE::ScreenImplementationAssignment none[] = {{nullptr, nullptr, nullptr}};
    // A table with no screens makes Initialise fail.
    EXPECT_FALSE(empty.Initialise(imps, none, nullptr));
}

// The engine program's start-up of the layer: the shared overlays in their layers, in order, and the
// services that reach them.
TEST(ScreenLayerStartTest, TheOverlaysTakeTheirPlacesOnceAndAnswerTheServices) {
    // Uses the real global overlays and no fixture, so this test has to stop the layer itself.
    ASSERT_TRUE(FE::StartScreenLayer("ScreenLayerStartTest"));
    FE::ScreenFlowController* controller = FE::ScreenFlowController::GetSingletonPtr();
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->ScreenAt(0).Name(), "9.0_Game");
    const FE::SharedObjects::List layer0{&FE::gDebugObject, &FE::gCLIMenuScreenImp, &FE::gSubtitles,
                                         &FE::gInGamePrompts, &FE::gFadeScreen};
    const FE::SharedObjects::List layer1{&FE::gWiiSystemNotification, &FE::gWiiHomeMenuController};
    EXPECT_EQ(FE::SharedObjects::SharedObjectListLayer0, layer0);
    EXPECT_EQ(FE::SharedObjects::SharedObjectListLayer1, layer1);

    // A fade asked of the front end's services is the shared fade screen's.
    Service<iFrontEndEngineServices>::Get()->Fade(1.0f, 1000, false);
    // Exact equality holds because the clock does not move between the fade and this check.
    EXPECT_EQ(FE::gFadeScreen.TargetTime(), FE::FadeScreen::Now() + 1000);
    // A fade of no length puts the target time at the present, which the last check of this test
    // relies on.
    Service<iFrontEndEngineServices>::Get()->Fade(0.0f, 0, false);

    // A second start leaves the running layer as it is.
    ASSERT_TRUE(FE::StartScreenLayer("again"));
    EXPECT_EQ(FE::ScreenFlowController::GetSingletonPtr(), controller);

    FE::StopScreenLayer();
    EXPECT_EQ(FE::ScreenFlowController::GetSingletonPtr(), nullptr);
    EXPECT_EQ(FE::SharedObjects::SharedObjectListLayer0[0], nullptr);
    Service<iFrontEndEngineServices>::Get()->Fade(1.0f, 1000, false);  // no overlay: nothing happens
    // The request had no effect: the target is still where the zero-length fade left it, not 1000
    // ms ahead.
    EXPECT_EQ(FE::gFadeScreen.TargetTime(), FE::FadeScreen::Now());
}

}  // namespace
