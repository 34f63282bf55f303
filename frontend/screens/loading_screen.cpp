#include "frontend/screens/loading_screen.h"

#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/frontend_engine_services.h"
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
    m_bReturning = false;
}

// The set-up goes back to the main board, whose theme the front end shows, and the players choose again.
void LoadingScreen::ReturnToBoardChoice() {
    m_bReturning = true;
    if (cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions(); options != nullptr) {
        options->SetTheme(cVantorProfile::LoadData::THEME_TELLUS);
    }
    cFeChooseBoard::sm_bLoadFailedNotice = true;
    sm_DialogData.m_SwitchToPackage = kBoardChoicePackage;
    gVantor.LoadGUITheme();
}

void LoadingScreen::Update() {
    if (!gVantor.CheckThemeLoaded()) {
        if (gVantor.ThemeLoadFailed()) {
            if (!m_bReturning) {
                ReturnToBoardChoice();
            } else if (sm_DialogData.m_SwitchToPackage != nullptr) {
                // Not even the main board's theme loads: the board choice comes back without it.
                EnableCurrentPointer(true);
                VantorFEng::SwitchPackage(sm_DialogData.m_SwitchToPackage);
                sm_DialogData.m_SwitchToPackage = nullptr;
                Fade(0.0f, 100, false);
            }
        }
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
