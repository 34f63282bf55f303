/*
 * Moves the board game from one screen to the next: a switch picks the camera, through the board
 * service or the camera system, and changes the front-end packages drawn over it. Requests reach
 * SwitchToScreen, which drops a repeat of the current number and sends the rest to the Classic or
 * the quick-play handler by the mode that Init stored. A static initialiser at the end fills the
 * board's hook table, so the board can call in without naming this module.
 */
#include "game/scene/camera/game_scene_camera.h"

#include "foundation/core/service.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/podium.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/message/scene_camera_zoom.h"

namespace Vant {

cVNGameSceneCamera gVNGameSceneCamera;

namespace {

constexpr const char* kCornersPackage = "PlayerCorners.fng";

void OverheadCamera(bool b) {
    if (iBoardSceneServices* const board = Service<iBoardSceneServices>::Get()) {
        board->ChangeToOverheadCamera(false, b, -1);
    }
}

}  // namespace

// Runs once the corners are loaded, so the podium goes on top of them and not beneath; the camera
// pointer is handed on untouched to the podium's own loaded call-back.
void PlayerCornerPackageLoadedCallback(FEPackage*, void* camera) {
    VantorFEng::PushPackage(cFePodium::kPackage, VantorFEng::DetermineControlMask(), &cFePodium::PackageLoadedCallback,
                            camera);
}

bool cVNGameSceneCamera::Init(eVNGameMode mode) {
    m_eActiveGameMode = mode;
    m_uCamIdx = 0;
    // The first switch after Init finds no current screen, so it is not taken for a repeat.
    m_eCurrentScreen = kNoScreen;
    m_MovingToTarget = false;
    m_CurrentFOV = 0.0f;
    m_TargetFOV = 0.0f;
    m_pPushedPkg = nullptr;
    return true;
}

void cVNGameSceneCamera::Deinit() {
    PopPushedPackage();
}

void cVNGameSceneCamera::PopPushedPackage() {
    if (m_pPushedPkg != nullptr) {
        VantorFEng::PopPackage(m_pPushedPkg);
        // Cleared with the pop, so a later call pops nothing.
        m_pPushedPkg = nullptr;
    }
}

void cVNGameSceneCamera::ChangeCamera(const char* name, bool, float) {
    gVNCameraSystem.ChangeCamera(name);
}

void cVNGameSceneCamera::SwitchToScreen(std::uint32_t screen) {
    if (screen == m_eCurrentScreen) {
        return;
    }
    if (m_eActiveGameMode == eVNGM_Classic) {
        SwitchToClassicScreen(screen);
    } else {
        SwitchToQuickPlayScreen(screen);
    }
    // Kept even for a number the handler ignored: Classic asked for 2 shows nothing new, but a
    // following 1 then counts as a change.
    m_eCurrentScreen = screen;
}

void cVNGameSceneCamera::SwitchToClassicScreen(std::uint32_t screen) {
    if (screen == 1) {
        OverheadCamera(false);
        VantorFEng::SwitchPackage(kCornersPackage);
    }
}

void cVNGameSceneCamera::SwitchToQuickPlayScreen(std::uint32_t screen) {
    // Comes before the switch so that screens without a case, such as eQPS_Board, also lose the
    // pushed package.
    PopPushedPackage();
    switch (screen) {
        case eQPS_DiceRollScreen:
            gVNCameraSystem.ChangeCamera("DiceRollCam");
            VantorFEng::SwitchPackage("RollDice.fng");
            break;
        case eQPS_Podium:
            OverheadCamera(true);
            VantorFEng::SwitchPackage(kCornersPackage, VantorFEng::DetermineControlMask(),
                                      &PlayerCornerPackageLoadedCallback, this, nullptr);
            break;
        case eQPS_LeaderBoard:
            if (const FEngine* const engine = gFEngManager.mpFEngine) {
                // Taken before the pop and push below, which can change which package comes first.
                if (FEPackage* const first = engine->PackList.GetFirstPackage()) {
                    first->Controllers = first->OldControllers;
                }
            }
            VantorFEng::PopPackage(kCornersPackage);
            VantorFEng::PushPackage("vant_KPW_monthlyscores.fng", VantorFEng::DetermineControlMask(), nullptr, nullptr);
            break;
        default:
            break;
    }
}

namespace {

// The board module below forwards its camera calls here once this is linked in.
const bool s_BoardHooksInstalled = [] {
    // Assigned during static initialisation; the lambdas capture nothing and use the globals only
    // when called.
    gBoardCameraHooks.switchToScreen = [](std::uint32_t screen) { gVNGameSceneCamera.SwitchToScreen(screen); };
    gBoardCameraHooks.changeCamera = [](const char* name) { gVNGameSceneCamera.ChangeCamera(name, false, 0.0f); };
    gBoardCameraHooks.init = [](std::int32_t mode) { (void)gVNGameSceneCamera.Init(static_cast<eVNGameMode>(mode)); };
    gBoardCameraHooks.deinit = [] { gVNGameSceneCamera.Deinit(); };
    gBoardCameraHooks.systemInit = [] { gVNCameraSystem.Init(); };
    gBoardCameraHooks.systemDeinit = [] { gVNCameraSystem.Deinit(); };
    gpSceneCameraZoomSetting = [] { return static_cast<std::int32_t>(gVNGameSceneCamera.GetCameraZoomSetting()); };
    return true;
}();

}  // namespace

}  // namespace Vant
