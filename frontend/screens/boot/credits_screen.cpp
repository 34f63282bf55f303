/*
 * Scrolls two texts up the screen as one column and goes back to a game select package when the
 * exit message arrives. Initialize sets the column to its start height and turns four pointers
 * off; each Update then lowers m_CreditsTextY and derives both text positions from it.
 * NotificationMessage handles the exit and sound restart messages itself, then passes what it got
 * on to the base class.
 */
#include "frontend/screens/boot/credits_screen.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/fe_text_layout.h"
#include "frontend/screens/vantor_feng.h"
#include "platform/dvd/dvd.h"
#include "render/shader/screen.h"

cFeMenuScreen* CreateCreditsScreen(const ScreenConstructorData& data) {
    return new CreditsScreen(data);
}

void CreditsScreen::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    if (msg == kMsgExit) {
        Exit();
    } else if (msg == kMsgRestartMusic) {
        gAudioInterface.StopSFX(&Sounds::SFX::GUI::g_PageBack);
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_PageBack, false);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void CreditsScreen::Initialize() {
    m_CreditsTextY = kStartY;
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        for (long c = 0; c < 4; ++c) {
            fe->SetPointerEnabled(c, false);
        }
    }
    cFeMenuScreen::Initialize();
    UpdateStrings();
    if (FEPackage* package = GetPackage()) {
        package->SetCurrentButton(FindObject(kStartButton), true, true, nullptr);
    }
}

void CreditsScreen::Update() {
    FEString* first = FindString(kFirstText);
    FEString* second = FindString(kSecondText);
    // The height is measured afresh on each update from the laid-out text; a missing text counts
    // as zero, so the other one still scrolls and wraps.
    const auto height = [](const FEString* text) {
        if (text == nullptr) {
            return 0.0f;
        }
        const FETextLayout layout = CreateRenderInfo(*text);
        return layout.bottom - layout.top;
    };
    const float h1 = height(first);
    const float h2 = height(second);
    m_CreditsTextY -= kStep;
    // The limit grows with the column: with heights 400 and 200 it is -300 - 600 = -900. The test
    // is strict, so -900 itself is still drawn and the next step, to -902, puts the column back at
    // 300.
    if (-kStartY - (h1 + h2) > m_CreditsTextY) {
        m_CreditsTextY = kStartY;
    }
    if (first != nullptr) {
        FEVector3 at = first->GetPosition();
        at.y = m_CreditsTextY;
        first->SetPosition(at, false);
    }
    if (second != nullptr) {
        FEVector3 at = second->GetPosition();
        // The second text hangs directly below the first: with the column at 100 and a first text
        // 400 high it sits at 500.
        at.y = m_CreditsTextY + h1;
        second->SetPosition(at, false);
    }
}

void CreditsScreen::Exit() {
    m_ifEnteredCredits = true;
    gAudioInterface.StopSFX(&Sounds::SFX::GUI::g_PageBack);
    Fade(1.0f, 0);
    // The same layout rule as the opening splash: by the disc's region and the screen's aspect.
    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* package = cFeOpeningSplashKPW::GameSelectPackage(disc != nullptr ? disc->gameName : nullptr,
                                                                 ::Screen::m_TVAspectType == eTVASPECT_16_9);
    gAudioInterface.StopSFX(&Sounds::SFX::GUI::g_PageBack);
    VantorFEng::SwitchPackage(package);
}
