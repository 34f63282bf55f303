// The message box's default way onto the screen layer and the game flow: the front end's packages, the
// system notice's dialog, the game flow's temporary pause and the two fades. Header-only, so that the
// screens below the board scene, which read the box's fields, link without the scene.
#pragma once
#include "framework/flow/game_flow_state_controller.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/scene/message/message_box.h"
#include "game/scene/message/scene_camera_zoom.h"
#include "render/framework/passes/fade_render.h"

namespace Vant {

// Forwards the message box's requests to the front end, the game flow and the fades, and handles
// what happens when its dialogs close. The box's callbacks work on the single
// gVNGameSceneMessageBox and reach the screen layer through MessageBoxScreens(), so an installed
// replacement sees those calls too. A system notice closes in two steps: OnClosing may refuse,
// which only releases the pause, and OnClose then leads to TRCClosed, which resets the notice's
// state. mTRCFlowPaused ties the two together, so that the game flow is restored once per pause.
class cMessageBoxScreens final : public iMessageBoxScreens {
public:
    [[nodiscard]] bool IsPackagePushed(const char* name) const override { return VantorFEng::IsPackagePushed(name); }
    [[nodiscard]] bool IsPackageBeingPopped(const char* name) const override {
        return VantorFEng::IsPackageBeingPopped(name);
    }
    void PushDialogPackage(const char* name, bool flag) override { (void)VantorFEng::PushDialogPackage(name, flag); }
    void PushPackage(const char* name) override {
        VantorFEng::PushPackage(name, VantorFEng::DetermineControlMask(), nullptr, nullptr);
    }
    void PopPackage(const char* name) override { VantorFEng::PopPackage(name); }
    [[nodiscard]] bool TRCDialogExists() const override { return cTRCScalableDialog::sm_TRCInstance != nullptr; }
    void CloseTRCDialog() override {
        if (cTRCScalableDialog* dialog = cTRCScalableDialog::sm_TRCInstance) {
            dialog->CloseDialog();
        }
    }
    void RebuildTRCDialog() override {
        if (cTRCScalableDialog* dialog = cTRCScalableDialog::sm_TRCInstance) {
            dialog->BuildOrUpdateDialog();
        }
    }
    void PauseGameFlow() override {
        if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
            const GameFlowStateController::StateData data;
            (void)flow->SetTemporaryState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, &data);
        }
    }
    void RestoreGameFlow() override {
        if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
            (void)flow->RestoreFromTemporaryState();
        }
    }
    void SetFadesPaused(bool paused) override {
        cFadeRender::GetMe().SetPaused(paused);
        FE::gFadeScreen.SetPaused(paused);
    }
    [[nodiscard]] std::int32_t GetCameraZoomSetting() const override {
        // Without a hook the answer is 0, which callers read as not zoomed in.
        return gpSceneCameraZoomSetting != nullptr ? gpSceneCameraZoomSetting() : 0;
    }
};

// The installed screens, or the default ones.
[[nodiscard]] inline iMessageBoxScreens& MessageBoxScreens() {
    static cMessageBoxScreens sDefault;
    // Looked up on every call, so a service installed later takes over from the next call on.
    iMessageBoxScreens* installed = Service<iMessageBoxScreens>::Get();
    return installed != nullptr ? *installed : sDefault;
}

inline void cVNGameSceneMessageBox::GameMessageCallbck::OnClose(DialogBase*, DialogResult::Enum result) {
    cVNGameSceneMessageBox& box = gVNGameSceneMessageBox;
    // While the small dialog's package is still pushed, the pause and showing flags stay set; the
    // result is recorded either way.
    if (!MessageBoxScreens().IsPackagePushed(cFeTutorialSmallScalableDialog::kPackage)) {
        box.m_bPausedForMessage = false;
        box.m_bShowingDialog = false;
    }
    box.m_ChoiceResult = result;
}

inline bool cVNGameSceneMessageBox::TRCCallback::OnClosing(DialogBase*, DialogResult::Enum result) {
    cVNGameSceneMessageBox& box = gVNGameSceneMessageBox;
    // A notice without a closing callback may always close; otherwise the callback's false keeps
    // it open.
    if (box.m_TRCPopup.OnClosingResponseCallBack == nullptr || box.m_TRCPopup.OnClosingResponseCallBack(result)) {
        return true;
    }
    // The notice stays open, but the game runs on under it.
    box.ReleaseTRCPause();
    return false;
}

inline void cVNGameSceneMessageBox::TRCCallback::OnClose(DialogBase*, DialogResult::Enum result) {
    gVNGameSceneMessageBox.TRCClosed(result);
}

// Leaves mTRCShown and the popup record alone, so a notice that refused to close can still be
// answered and reach TRCClosed later.
inline void cVNGameSceneMessageBox::ReleaseTRCPause() {
    if (mTRCFlowPaused) {
        MessageBoxScreens().RestoreGameFlow();
        mTRCFlowPaused = false;
    }
    MessageBoxScreens().SetFadesPaused(false);
}

inline void cVNGameSceneMessageBox::TRCClosed(long result) {
    // A second close report for the same notice ends here, so its callback is not run twice.
    if (!mTRCShown) {
        return;
    }
    // Copied out first, because the reset below wipes the record that holds it.
    const Callback1<long> onClose = m_TRCPopup.OnCloseResponseCallBack;
    mTRCShown = false;
    m_TRCPopup = TRCPopup{};
    mTRCMessage.clear();
    mTRCButton0.clear();
    mTRCButton1.clear();
    if (mTRCFlowPaused) {
        MessageBoxScreens().RestoreGameFlow();
        mTRCFlowPaused = false;
    }
    // Runs after the reset, so a notice shown from inside it starts from empty fields and is not
    // erased on return.
    onClose(result);  // may show the next notice
    // If the callback showed another notice, mTRCShown is true again and the fades are left as
    // that notice set them.
    if (!mTRCShown) {
        MessageBoxScreens().SetFadesPaused(false);
    }
}

}  // namespace Vant
