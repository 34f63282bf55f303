/*
 * Runs the pause menu from one global controller, whose m_Data says who paused and which choices
 * are offered. AllocateAndPush stores that data and pushes the dialog, SetupDialogData turns it
 * into a title and buttons, OnUpdate keeps the pausing player's pointer on, and OnClosing and
 * OnClose act on the button pressed. Choices that need a further dialog are caught in OnClosing,
 * while OnClose does the quitting, unpausing and pointer restoring. Button meanings depend on the
 * mode, so the setup and both closing methods must agree.
 */
#include "frontend/screens/pause_menu.h"

#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/options_state.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/format/locale.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor.h"
#include "save/save_services.h"

constinit StartUpObject<Pause> gPauseStartUp{"gPause"};
// Bound during constant initialisation, so the reference can be used by other static initialisers,
// even though the Pause behind it is constructed separately.
constinit Pause& gPause = gPauseStartUp.Object();
namespace {
const StartUpFallback gPauseOwnStartUp(gPauseStartUp);
}  // namespace

namespace pause_menu_detail {

[[nodiscard]] FEInterface* Interface() {
    return gFEngManager.mpFEInterface;
}

[[nodiscard]] cMiniGameManagerData* MiniGames() {
    iMiniGameServices* games = Service<iMiniGameServices>::Get();
    return games != nullptr ? &games->GetManager() : nullptr;
}

[[nodiscard]] bool InMiniGame() {
    const cMiniGameManagerData* manager = MiniGames();
    return manager != nullptr && manager->mbInMiniGame;
}

// A missing save service or slot counts as autosave off, so ConfirmExit then picks the
// ExitNoAutoSave dialog.
[[nodiscard]] bool AutoSaveOn() {
    iSaveServices* save = Service<iSaveServices>::Get();
    const cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr && (profile->mOptions.mFlags & cVantorProfile::Options::kAutosave) != 0;
}

void ConfirmExit(const Pause::Data& data) {
    if (AutoSaveOn()) {
        ExitAutoSave::AllocateAndPush(data);
    } else {
        ExitNoAutoSave::AllocateAndPush(data);
    }
}

}  // namespace pause_menu_detail

void Pause::AllocateAndPush(const Data data) {
    // Stored before the push because the dialog callbacks read the mode and player from here. The
    // dialog data is static and shared between pauses, hence the clear before it is filled.
    gPause.m_Data = data;
    cPauseScalableDialog::sm_PauseDialogData.Clear();
    cPauseScalableDialog::sm_PauseDialogData.SetMixerSnapshotByName("pause-mute");
    gPause.PushThis(nullptr, kPackage, cPauseScalableDialog::sm_PauseDialogData, false, true);
}

void Pause::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace Vant::Locale;
    const char16_t* title = DialogBase::DialogDataBase::GetLocalisedText("$PauseTitle");
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    // A player index outside the seats gives an empty name, not a read past the name table. With
    // the title "Pause" the result is then "Pause - ".
    const bool seated = m_Data.playerIdx >= 0 && m_Data.playerIdx < cVantorProfile::LoadData::kNumSeats;
    const StringParam titleParam(title != nullptr ? title : u"");
    const StringParam nameParam(options != nullptr && seated ? options->mPlayerNames[m_Data.playerIdx] : u"");
    if (!Format(sm_Title, kTitleCapacity, u"%1 - %2", 2, static_cast<const Param*>(&titleParam),
                static_cast<const Param*>(&nameParam))) {
        sm_Title[0] = u'\0';
    }
    data.m_TitleText = sm_Title;

    // Drops the pointer states of an earlier pause; otherwise OnClose could restore them although
    // this pause changed nothing.
    m_bBadPointerFound = false;
    for (bool& state : m_bOldPointerState) {
        state = false;
    }
    data.m_SingleColumnButtons = true;
    data.m_TurnOffPointerOnClose = false;
    data.m_PlayerId = m_Data.playerIdx;

    const auto button = [&data](const int index, const char* key) {
        data.SetButtonText(index, DialogBase::DialogDataBase::GetLocalisedText(key));
    };
    button(0, "$PauseResponseContinue");
    // Index 0 is continue in each mode, and index n comes back as BUTTON(n+1). Quit is therefore
    // BUTTON3 beside options but BUTTON2 in CONTINUE_QUIT, which OnClosing and OnClose rely on.
    switch (m_Data.mode) {
        case Data::CONTINUE_OPTIONS_QUIT:
            button(1, "$PauseResponseOptions");
            button(2, "$PauseResponseQuit");
            break;
        case Data::CONTINUE_RESIGN:
            button(1, "$PauseResponseResign");
            break;
        case Data::CONTINUE_QUIT:
            button(1, "$PauseResponseQuit");
            break;
        case Data::CONTINUE:
            break;
    }
}

void Pause::OnUpdate(DialogBase*) {
    using namespace pause_menu_detail;
    FEInterface* iface = Interface();
    const std::int32_t player = m_Data.playerIdx;
    if (iface == nullptr || player < 0 || player > 3 || iface->GetPointerEnabled(player)) {
        return;
    }
    // All four states are saved before the player's pointer is switched on, so its off state is
    // part of the record. If only pointer 0 was on and player 2 paused, {on, off, off, off} is
    // saved, 2 is enabled, and OnClose turns 2 off again.
    m_bBadPointerFound = true;
    for (long p = 0; p < 4; ++p) {
        m_bOldPointerState[p] = iface->GetPointerEnabled(p);
    }
    iface->SetPointerEnabled(player, true);
}

// Returning false holds the menu open while the options or a confirmation dialog is on top;
// returning true lets the close go ahead to OnClose.
bool Pause::OnClosing(DialogBase*, const DialogResult::Enum result) {
    using namespace pause_menu_detail;
    switch (m_Data.mode) {
        case Data::CONTINUE_OPTIONS_QUIT:
            if (result == DialogResult::BUTTON2) {
                // Set before the push, so the options screen already finds it when it opens.
                cFeOptions::sIsDialog = true;
                (void)VantorFEng::PushDialogPackage("Options.fng", true);
                return false;
            }
            if (result == DialogResult::BUTTON3) {
                ConfirmExit(m_Data);
                return false;
            }
            return true;
        case Data::CONTINUE_RESIGN:
            if (result == DialogResult::BUTTON2) {
                ConfirmResign::AllocateAndPush(m_Data);
                return false;
            }
            return true;
        case Data::CONTINUE_QUIT:
            // Quitting out of a mini-game needs no confirmation here: the close goes through and
            // OnClose leaves the mini-game. Elsewhere ConfirmExit asks first.
            if (result == DialogResult::BUTTON2 && !InMiniGame()) {
                ConfirmExit(m_Data);
                return false;
            }
            return true;
        case Data::CONTINUE:
            return true;
    }
    return true;
}

void Pause::OnClose(DialogBase*, const DialogResult::Enum result) {
    using namespace pause_menu_detail;
    // These results skip the unpausing and the pointer restore below as well as the quit.
    if (result != DialogResult::BUTTON1 && result != DialogResult::BUTTON2 && result != DialogResult::BUTTON3) {
        return;  // closed without a choice
    }
    if (m_Data.mode == Data::CONTINUE_QUIT && result == DialogResult::BUTTON2) {
        iMiniGameServices* games = Service<iMiniGameServices>::Get();
        // InMiniGame is true only when the service exists, so games is not null in this branch.
        if (InMiniGame()) {
            games->ExitMiniGame(false);
            games->QuitToQuitStateInFlow();
        } else {
            // A mini-game can still be current while mbInMiniGame is false; it is ended before the
            // whole game quits.
            if (games != nullptr && games->GetManager().mpCurrentMiniGame != nullptr) {
                games->ExitMiniGame(false);
            }
            gVantor.QuitGame();
        }
    }
    gVantor.UnpauseGame();
    if (m_bBadPointerFound) {
        m_bBadPointerFound = false;
        if (FEInterface* iface = Interface(); iface != nullptr) {
            for (long p = 0; p < 4; ++p) {
                iface->SetPointerEnabled(p, m_bOldPointerState[p]);
            }
        }
    }
}

// Asks for the dialog instance and not for gPause, since the controller exists whether or not a
// menu is up.
bool IsPauseOpen() {
    return cPauseScalableDialog::sm_PauseInstance != nullptr;
}

void ClosePause() {
    if (cPauseScalableDialog* pause = cPauseScalableDialog::sm_PauseInstance; pause != nullptr) {
        pause->CloseDialog();
    }
}

void PushPause(const std::int32_t mode, const std::int32_t player) {
    Pause::Data data;
    // The game module passes a plain integer, so it is checked before the cast. A value such as 7
    // becomes CONTINUE, the menu with a single button. The player index is not checked here but
    // where it is used.
    data.mode = mode >= Pause::Data::CONTINUE_OPTIONS_QUIT && mode <= Pause::Data::CONTINUE
                    ? static_cast<Pause::Data::Mode>(mode)
                    : Pause::Data::CONTINUE;
    data.playerIdx = player;
    Pause::AllocateAndPush(data);
}
