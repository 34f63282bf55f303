/*
 * Drives the front end through the service interfaces that game code uses and checks that calls
 * arrive at the engine, the overlay hooks, the manager and the screen layer. The fixture lends its
 * engine to the global manager for each test. Hooks, manager and singletons are shared by the
 * whole process, so whatever a test sets or creates there has to be undone before the next one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/services/flow_neighbour_services.h"
#include "framework/services/service_hooks.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlay_hooks.h"
#include "frontend/engine/screen/screen_flow.h"
#include "frontend/engine/screen/screen_layer_start.h"
#include "frontend/engine/tests/fe_engine_fixture.h"
#include "frontend/engine/ui/ui_components_manager.h"
#include "game/rules/services/frontend_engine_services.h"

namespace {

// The module's engine stands in for the manager's while a test runs.
class FrontEndServicesTest : public FEEngineTest {
protected:
    // The base SetUp runs first because it provides the engine that is lent here.
    void SetUp() override {
        FEEngineTest::SetUp();
        gFEngManager.mpFEngine = engine;
    }
    // The manager lets go of the engine before the base fixture tears down, so it is not left with
    // a stale pointer. Resetting the hooks removes the lambdas a test installed.
    void TearDown() override {
        gFEngManager.mpFEngine = nullptr;
        FE::GetOverlayHooks() = FE::OverlayHooks{};
        FEEngineTest::TearDown();
    }
};

TEST_F(FrontEndServicesTest, PoppingAllDialogsLeavesThePackagesBelowThem) {
    iFrontEndEngineServices* services = Service<iFrontEndEngineServices>::Get();
    ASSERT_NE(services, nullptr);
    // The packages are served by name before the pushes below ask for them.
    for (const char* name : {"Base", "One", "Two"}) {
        iface.Serve(name, FEPackageText(name));
    }
    ASSERT_NE(engine->PushPackage("Base", 0, 1, false, nullptr, nullptr), nullptr);
    ASSERT_NE(engine->PushDialogPackage("One", 1, false), nullptr);
    ASSERT_NE(engine->PushDialogPackage("Two", 1, false), nullptr);
    services->PopAllDialogPackages();
    EXPECT_EQ(Stack(), std::vector<std::string>{"Base"});
    // With no dialog left on the stack, a second call must change nothing.
    services->PopAllDialogPackages();
    EXPECT_EQ(Stack(), std::vector<std::string>{"Base"});
}

TEST_F(FrontEndServicesTest, OverlayCallsReachTheSlotsTheOverlaysFill) {
    iFrontEndEngineServices* services = Service<iFrontEndEngineServices>::Get();
    iFlowFrontEndServices* flow = Service<iFlowFrontEndServices>::Get();
    ASSERT_NE(flow, nullptr);
    services->Fade(1.0f, 500, true);  // empty slots: nothing happens
    flow->ClearSubtitles();

    // Static storage lets lambdas without captures write to it. It outlives the test, so it is
    // cleared in case the test is run again in the same process.
    static std::vector<std::string> heard;
    heard.clear();
    FE::OverlayHooks& hooks = FE::GetOverlayHooks();
    // Alpha is scaled to a whole number to avoid float formatting: 1.0 is recorded as 10, giving
    // "fade 10 500 progress".
    hooks.fade = [](float alpha, std::uint32_t ms, bool progress) {
        heard.push_back("fade " + std::to_string(static_cast<int>(alpha * 10)) + " " + std::to_string(ms) +
                        (progress ? " progress" : ""));
    };
    hooks.setSubtitles = [](bool on) { heard.push_back(on ? "subtitles on" : "subtitles off"); };
    hooks.clearSubtitles = [] { heard.push_back("clear"); };
    hooks.setGameOSDHidden = [](bool hidden) { heard.push_back(hidden ? "osd hidden" : "osd shown"); };
    hooks.resetInGamePrompts = [] { heard.push_back("prompts"); };
    services->Fade(1.0f, 500, true);
    services->SetSubtitles(false);
    flow->SetGameOSDHidden(true);
    flow->ResetInGamePrompts();
    flow->ClearSubtitles();
    // Comparing the whole list checks the order of the calls and that none came twice.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"fade 10 500 progress", "subtitles off", "osd hidden", "prompts", "clear"}));

    services->SetModuleDisabled(true);
    EXPECT_TRUE(gFEngManager.IsDisabled());
    // The flag lives in the global manager, so it is switched back for later tests.
    services->SetModuleDisabled(false);
    EXPECT_FALSE(services->GetPointerEnabled(0));  // no interface yet
}

TEST_F(FrontEndServicesTest, GameServicesCreateTheComponentsManagerAndTheScreenFlow) {
    const KRELL::ServiceHook& components = KRELL::GetServiceHook(KRELL::ExternalService::UIComponentsManager);
    const KRELL::ServiceHook& flows = KRELL::GetServiceHook(KRELL::ExternalService::ScreenFlowController);
    // The slots are filled elsewhere, so each is checked before it is called.
    ASSERT_NE(components.open, nullptr);
    ASSERT_NE(flows.open, nullptr);
    ASSERT_TRUE(components.open("FrontEndServicesTest::UIComponents"));
    FE::UIComponentsManager* manager = FE::UIComponentsManager::GetSingletonPtr();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->Allocator(), nullptr);
    void* block = manager->Allocator()->Alloc(64, "child list", 0);
    EXPECT_NE(block, nullptr);
    manager->Allocator()->Free(block, 64);
    EXPECT_TRUE(components.open("again"));  // already there: the same manager
    EXPECT_EQ(FE::UIComponentsManager::GetSingletonPtr(), manager);
    // The manager outlives the hook call that created it, so the test deletes it.
    delete manager;

    ASSERT_TRUE(flows.open("FrontEndServicesTest::ScreenFlow"));
    FE::ScreenFlowController* controller = FE::ScreenFlowController::GetSingletonPtr();
    ASSERT_NE(controller, nullptr);
    // A count above zero shows that opening the service also registers screens.
    EXPECT_GT(controller->ScreenCount(), 0);
    // The controller is not deleted directly like the manager; the test ends through the screen
    // layer's own stop call.
    FE::StopScreenLayer();
}

}  // namespace
