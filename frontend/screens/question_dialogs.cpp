/*
 * Asks the front end's yes/no questions and acts on the answers. A static AllocateAndPush or
 * AllocateAndSwitchTo hands the matching global instance to the wrapper dialog, SetupDialogData
 * writes the texts into the dialog's record, and OnClosing or OnClose reacts to the button. The
 * questions share one package and one record, so that record describes one question at a time.
 * Starting a game is a chain: agreeing to load leads to the controller check, while refusing leads
 * to the overwrite warning, then to a slot reset and the board selection. The autosave warning
 * screen stands apart and enters itself in the screen table at start-up.
 */
#include "frontend/screens/question_dialogs.h"

#include "frontend/screens/splash_sounds.h"

#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/options_state.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/format/locale.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "save/save_services.h"
#include "world/world_services.h"

// Global lifetime matters here: the pause dialog's record, for one, keeps a plain pointer to
// gConfirmResignQuitGame.
ExitAutoSave gExitAutoSave;
ExitNoAutoSave gExitNoAutoSave;
ConfirmResign gConfirmResign;
ConfirmLoseRuleChange gConfirmLoseRuleChange;
ControllerCheckDialog gControllerCheckDialog;
LoadGameQueryDialog gLoadGameQueryDialog;
OverwriteWarningDialog gOverwriteWarningDialog;
ConfirmResignQuitGame gConfirmResignQuitGame;

namespace question_dialogs_detail {

constexpr const char* kWrapper = cWrapperScalableDialog::kPackage;

cFeScalableDialog::DialogData& WrapperData() {
    return cWrapperScalableDialog::sm_WrapperDialogData;
}

// Button index 0 comes back as DialogResult::BUTTON1 and index 1 as BUTTON2, so the order of the
// last two arguments decides which result OnClose must test. Swapping the texts of a question
// without changing its OnClose would reverse the answer.
void SetTexts(cFeScalableDialog::DialogData& data, const char* title, const char* body, const char* button0,
              const char* button1) {
    data.m_TitleText = DialogBase::DialogDataBase::GetLocalisedText(title);
    data.m_BodyText = DialogBase::DialogDataBase::GetLocalisedText(body);
    data.SetButtonText(0, DialogBase::DialogDataBase::GetLocalisedText(button0));
    data.SetButtonText(1, DialogBase::DialogDataBase::GetLocalisedText(button1));
}

// Only Classic has its own splash; the other game types share the second one.
const char* SplashForGameType() {
    return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic ? "vant_KPW_Tellus_splash.fng"
                                                                        : "vant_KPW_Richlist_splash.fng";
}

}  // namespace question_dialogs_detail

// Quitting, with or without the autosave.

void ExitAutoSave::AllocateAndPush(const Pause::Data data) {
    using namespace question_dialogs_detail;
    // Stored before the push, so that the data is in place by the time the dialog calls back.
    gExitAutoSave.m_PauseData = data;
    gExitAutoSave.PushThis(nullptr, kWrapper, WrapperData(), true, true);
}

void ExitAutoSave::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace question_dialogs_detail;
    SetTexts(data, "$ExitWithAutoSaveTitle", "$ExitWithAutoSaveBody", "No", "Yes");
    data.m_PlayerId = 0;
}

void ExitAutoSave::OnClose(DialogBase*, const DialogResult::Enum result) {
    // The second button is "Yes" here; another result leaves the game running.
    if (result == DialogResult::BUTTON2) {
        gVantor.QuitGame();
    }
}

void ExitNoAutoSave::AllocateAndPush(const Pause::Data data) {
    using namespace question_dialogs_detail;
    gExitNoAutoSave.m_PauseData = data;
    gExitNoAutoSave.PushThis(nullptr, kWrapper, WrapperData(), true, true);
}

void ExitNoAutoSave::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace question_dialogs_detail;
    SetTexts(data, "$ExitWithoutAutoSaveTitle", "$ExitWithoutAutoSaveBody", "$ExitWithoutAutoSaveResponse1",
             "$ExitWithoutAutoSaveResponse2");
    data.m_PlayerId = 0;
}

void ExitNoAutoSave::OnClose(DialogBase*, const DialogResult::Enum result) {
    // As in ExitAutoSave, the quitting answer is the second button, index 1.
    if (result == DialogResult::BUTTON2) {
        gVantor.QuitGame();
    }
}

// Resigning.

void ConfirmResign::AllocateAndPush(const Pause::Data data) {
    using namespace question_dialogs_detail;
    gConfirmResign.m_PauseData = data;
    gConfirmResign.PushThis(nullptr, kWrapper, WrapperData(), true, true);
}

void ConfirmResign::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace question_dialogs_detail;
    SetTexts(data, "$AreYouSureYouWantToResignTitle", "$AreYouSureYouWantToResignBody", "YES", "NO");
    data.m_DefaultButtonIdx = 1;  // a slip of the finger must not resign
    // The question belongs to the player who opened the pause menu, not to a fixed player 0 as in
    // the exit questions.
    data.m_PlayerId = m_PauseData.playerIdx;
}

// Here "YES" is index 0, so BUTTON1 confirms. The pause menu is closed first if one exists, and
// the resignation itself happens with or without it.
void ConfirmResign::OnClose(DialogBase*, const DialogResult::Enum result) {
    if (result != DialogResult::BUTTON1) {
        return;
    }
    // The callback must be replaced before CloseDialog, because the closing menu reports to
    // whatever the record points to at that time.
    if (cPauseScalableDialog* pause = cPauseScalableDialog::sm_PauseInstance; pause != nullptr) {
        // The pause menu goes at once; its close then only resumes the game.
        cPauseScalableDialog::sm_PauseDialogData.m_pCallback = &gConfirmResignQuitGame;
        pause->CloseDialog();
    }
    gVantor.ResignPlayer(m_PauseData.playerIdx);
}

void ConfirmResignQuitGame::OnClose(DialogBase*, DialogResult::Enum) {
    gVantor.UnpauseGame();
}

// Leaving changed rules unsaved.

void ConfirmLoseRuleChange::AllocateAndPush(const bool flag) {
    using namespace question_dialogs_detail;
    // The caller's flag takes the place of the last argument, which the exit and resign questions
    // fix at true.
    gConfirmLoseRuleChange.PushThis(nullptr, kWrapper, WrapperData(), true, flag);
}

void ConfirmLoseRuleChange::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace question_dialogs_detail;
    SetTexts(data, "$AreYouSureChangesWillNotBeAppliedTitle", "$AreYouSureChangesWillNotBeAppliedBody", "YES", "NO");
}

// Confirming leaves the rules screen, and the way out depends on how it was opened. House rules
// are popped, options shown as a dialog are popped, and options shown as a full screen are
// replaced by the game selection. sOptions must therefore be set to match the open screen before
// the answer arrives.
void ConfirmLoseRuleChange::OnClose(DialogBase*, const DialogResult::Enum result) {
    if (result != DialogResult::BUTTON1) {
        return;
    }
    if (!sOptions) {
        VantorFEng::PopPackage("ClassicHouseRules.fng");
    } else if (cFeOptions::sIsDialog) {
        VantorFEng::PopPackage("Options.fng");
    } else {
        VantorFEng::SwitchPackage("game_select_KPW_16_9.fng");
    }
}

// Too few controllers for the human seats.

void ControllerCheckDialog::AllocateAndSwitchTo(DialogBase* open) {
    using namespace question_dialogs_detail;
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    const bool eachOwn = options != nullptr && options->mControllerMode == 1;
    const auto type = eachOwn ? InputManager::eOwnController : InputManager::eSharePlayer0;
    // All three seats are cleared before the first assignment, so a mapping from an earlier try
    // does not linger while seats are handed out.
    for (std::int32_t p = 1; p < 4; ++p) {
        InputManager::ClearPlayerToControllerInputMapping(p);
    }
    bool assigned = true;
    for (std::int32_t p = 1; p < 4; ++p) {
        if (options != nullptr && options->mPlayerTypes[p] == cVantorProfile::LoadData::ePT_Human) {
            // The call stands left of && on purpose: with the operands swapped, one failure would
            // short-circuit the rest, and later human seats would get no attempt.
            assigned = InputManager::AssignControllerToPlayer(p, type) && assigned;
        }
    }
    if (assigned && InputManager::IsControllerInputMappingValidForPlayers()) {
        DialogWrapper::SwitchToThat(
            gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_QuickPlay ? "vant_KPW_intro.fng" : "XKIntroFMV.fng");
        return;
    }
    gControllerCheckDialog.SwitchToThis(open, kWrapper, WrapperData(), true);
}

void ControllerCheckDialog::SetupDialogData(cFeScalableDialog::DialogData& data) {
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    // With mode 1 each human needs a controller, so three humans give 3; in another mode, or
    // without options, the players share one and the text says 1.
    const std::int32_t needed =
        options != nullptr && options->mControllerMode == 1 ? options->GetNumberHumanPlayers() : 1;
    const Vant::Locale::IntParam count(needed, Vant::Locale::g_pDefaultNumberFormat);
    data.SetBodyTextLocalised("NOT_ENOUGH_CONTROLLERS_BODY", 1, static_cast<const Vant::Locale::Param*>(&count));
    data.m_TitleText = DialogBase::DialogDataBase::GetLocalisedText("NOT_ENOUGH_CONTROLLERS_TITLE");
    data.SetButtonText(0, DialogBase::DialogDataBase::GetLocalisedText("TryAgain"));
    data.SetButtonText(1, DialogBase::DialogDataBase::GetLocalisedText("Back"));
}

void ControllerCheckDialog::OnClose(DialogBase*, const DialogResult::Enum result) {
    using namespace question_dialogs_detail;
    if (result == DialogResult::BUTTON1) {
        // "TryAgain" repeats the whole mapping, so a controller connected meanwhile is counted; if
        // it still fails, the question is put again.
        AllocateAndSwitchTo(nullptr);
    } else if (result == DialogResult::BUTTON2) {
        DialogWrapper::SwitchToThat(SplashForGameType());
    }
}

// Loading the saved game, or starting afresh over it.

void LoadGameQueryDialog::AllocateAndSwitchTo(DialogBase* open) {
    using namespace question_dialogs_detail;
    gLoadGameQueryDialog.SwitchToThis(open, kWrapper, WrapperData(), true);
}

void LoadGameQueryDialog::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace question_dialogs_detail;
    SetTexts(data, "$LoadGameQueryDialogTitle_revolution", "$LoadGameQueryDialogBody_revolution", "Yes", "No");
}

// "No" is handled here and not in OnClose, because the dialog has to be still open to be handed to
// the overwrite question.
bool LoadGameQueryDialog::OnClosing(DialogBase* dialog, const DialogResult::Enum result) {
    if (result == DialogResult::BUTTON2) {
        OverwriteWarningDialog::AllocateAndSwitchTo(dialog);  // the same dialog asks the next question
        return false;
    }
    return true;
}

void LoadGameQueryDialog::OnClose(DialogBase*, const DialogResult::Enum result) {
    if (result == DialogResult::BUTTON1) {
        // The saved game is not touched on this path; the controller check decides whether the
        // intro can start.
        ControllerCheckDialog::AllocateAndSwitchTo(nullptr);
    }
}

void OverwriteWarningDialog::AllocateAndSwitchTo(DialogBase* open) {
    using namespace question_dialogs_detail;
    gOverwriteWarningDialog.SwitchToThis(open, kWrapper, WrapperData(), true);
}

void OverwriteWarningDialog::SetupDialogData(cFeScalableDialog::DialogData& data) {
    using namespace question_dialogs_detail;
    SetTexts(data, "$OverwriteWarningDialogTitle", "$OverwriteWarningDialogBody_revolution", "Yes", "No");
}

// Declining goes back to the splash screen of the current game type, and the saved game stays
// untouched because the reset sits in OnClose.
bool OverwriteWarningDialog::OnClosing(DialogBase*, const DialogResult::Enum result) {
    using namespace question_dialogs_detail;
    if (result == DialogResult::BUTTON2) {
        DialogWrapper::SwitchToThat(SplashForGameType());
        return false;
    }
    return true;
}

void OverwriteWarningDialog::OnClose(DialogBase*, const DialogResult::Enum result) {
    if (result != DialogResult::BUTTON1) {
        return;
    }
    // The slot is reset before the board selection is requested, so the new game's choices start
    // from the cleared save.
    ResetCurrentGameSlot();
    DialogWrapper::SwitchToThat("SelectBoard.fng");
}

// Works with whatever is available: a null save, service or slot skips just the steps that need
// it.
void ResetCurrentGameSlot() {
    if (cVNBoardSaveData* save = gVantor.GetProfileSaveData(); save != nullptr) {
        save->ClearTurn();
    }
    iSaveServices* saves = Service<iSaveServices>::Get();
    if (gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic) {
        if (saves != nullptr) {
            saves->ResetGameSlot(-1);
        }
        // Read after ResetGameSlot, so the start cash comes from the rules as the reset left them.
        // With a start cash of 1500, each entry of m_pPlayers gets 1500, whether or not that seat
        // will be played.
        const cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
        cVNBoardSaveData* save = gVantor.GetProfileSaveData();
        if (slot != nullptr && save != nullptr) {
            for (cVNBoardSaveData::cPlayerInfo& player : save->m_pPlayers) {
                player.m_Money = slot->mHouseRules.mStartCash;
            }
        }
    } else if (saves != nullptr) {
        // Other game types select their slot by game mode and leave the players' money alone.
        saves->ResetGameSlot(gVantor.m_StartGameOptions.m_GameMode);
    }
}

// The autosave warning.

void cFeAutoSaveWarning::Initialize() {
    cFeMenuScreen::Initialize();
    if (FEInterface* iface = gFEngManager.mpFEInterface; iface != nullptr) {
        iface->SetCurrentPointerEnabled(true);
    }
    SetInitialButton(kOkBody);
}

void cFeAutoSaveWarning::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                             FEPackage* package) {
    switch (msg) {
        case kMsgOk:
            // A repeated OK skips the pop and the command but still reaches the base class below.
            if (mClosed) {
                break;
            }
            // Set before the package is popped, so a second OK arriving from then on finds the
            // latch closed.
            mClosed = true;
            SoundPress();
            VantorFEng::PopPackage(GetPackage());
            if (iWorldServices* world = Service<iWorldServices>::Get(); world != nullptr) {
                (void)world->RunCommandString("Storage.Bootup");
            }
            break;
        default:
            (void)SplashSounds::Play(msg);
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

cFeMenuScreen* CreateAutoSaveWarningScreen(const ScreenConstructorData& data) {
    return new cFeAutoSaveWarning(data);
}

namespace question_dialogs_detail {

// Fills the autosave warning's registry row when the library is linked.
struct RegisterAutoSaveWarning {
    RegisterAutoSaveWarning() {
        for (ScreenFactoryDatum& row : ScreenFactoryData) {
            // The null test must come first, since a string_view cannot be built from a null
            // pointer. The view compares characters, not addresses, so equal names match wherever
            // they are stored.
            if (row.FEngPackageFilename != nullptr &&
                std::string_view(row.FEngPackageFilename) == cFeAutoSaveWarning::kPackage) {
                row.ConstructorFunction = &CreateAutoSaveWarningScreen;
            }
        }
    }
};
// Constructing this object does the registration during static initialisation; ScreenFactoryData
// must already hold its filenames by then.
const RegisterAutoSaveWarning gRegisterAutoSaveWarning;

}  // namespace question_dialogs_detail
