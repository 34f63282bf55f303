#include "frontend/screens/loading_screen.h"

#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/frontend_engine_services.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"

namespace {

void EnableCurrentPointer(bool enabled) {
    if (gFEngManager.mpFEInterface != nullptr) {
        gFEngManager.mpFEInterface->SetCurrentPointerEnabled(enabled);
    }
}

}  // namespace

cFeMenuScreen* CreateLoadingScreen(const ScreenConstructorData& data) {
    return new LoadingScreen(data);
}

void LoadingScreen::Initialize() {
    Fade(1.0f, 100, true);
    EnableCurrentPointer(false);
    gVantor.LoadGUITheme();
    m_WaitOneMoreUpdate = true;
}

void LoadingScreen::Update() {
    if (!gVantor.CheckThemeLoaded()) {
        return;
    }
    // The theme's textures bind one update after the stream reports it parsed.
    if (m_WaitOneMoreUpdate) {
        m_WaitOneMoreUpdate = false;
        return;
    }
    VantorFEng::FixupAfterThemeChange();
    EnableCurrentPointer(true);
    if (sm_DialogData.m_SwitchToPackage != nullptr) {
        VantorFEng::SwitchPackage(sm_DialogData.m_SwitchToPackage);
    }
    Fade(0.0f, 100, false);
}
