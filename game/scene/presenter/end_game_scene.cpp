// What the end-of-round and end-of-game screens reach of the board scene, installed with the library.
#include "frontend/screens/hud/end_game_scene_services.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/camera/game_scene_camera.h"
#include "game/scene/game_scene_mr_vant.h"

namespace {

// A stateless forwarder: each call goes straight to the presenter, the camera system or the
// deal-counters action, so the object can be one static.
class cEndGameScene final : public iEndGameSceneServices {
public:
    void EnterPayoffMode() override { Vant::gVNGameSceneMrVant.EnterPayoffMode(); }
    void LeavePayoffMode() override { Vant::gVNGameSceneMrVant.LeavePayoffMode(); }
    void ShowPresenter(bool show) override { Vant::gVNGameSceneMrVant.Show(show); }
    void PresenterSimUpdate() override { Vant::gVNGameSceneMrVant.SimUpdate(); }
    void PushCamera(const char* name) override { (void)gVNCameraSystem.PushCamera(name); }
    void PopCamera() override { gVNCameraSystem.PopCamera(); }
    void PlacingCounterCallBack(std::int32_t player) override { cDealCountersAction::PlacingCounterCallBack(player); }
    // The camera comes in untyped and the cast is unchecked, so a caller must pass a real
    // cVNGameSceneCamera or null; null is ignored.
    void SetPushedPackage(void* camera, FEPackage* package) override {
        if (camera != nullptr) {
            static_cast<Vant::cVNGameSceneCamera*>(camera)->m_pPushedPkg = package;
        }
    }
};

cEndGameScene gEndGameScene;

// The bool exists to run this lambda during static initialisation. A service already installed
// keeps its place, and gEndGameScene is defined above so that it exists first.
const bool s_EndGameSceneInstalled = [] {
    if (Service<iEndGameSceneServices>::Get() == nullptr) {
        (void)Service<iEndGameSceneServices>::Install(&gEndGameScene);
    }
    return true;
}();

}  // namespace
