/*
 * Fills a dialog record in two passes, shared defaults first and the derived class's
 * SetupDialogData second, so a derived class can override any default. The record must be complete
 * before the open dialog is rebuilt or the package is pushed or switched to.
 */
#include "frontend/screens/dialog_wrapper.h"

#include "frontend/screens/vantor_feng.h"
#include "input/input_manager.h"

void DialogWrapper::SetupDefaultDialogData(cFeScalableDialog::DialogData& data, const bool clear) {
    if (clear) {
        data.Clear();
    }
    data.m_pCallback = this;
    data.m_TurnOffPointerOnClose = false;
    // Without a controller for player 0, m_PlayerId keeps what the record already held.
    if (InputManager::GetControllerIndexFromPlayerIndex(0) != -1) {
        data.m_PlayerId = 0;
    }
}

void DialogWrapper::PushThis(DialogBase* open, const char* package, cFeScalableDialog::DialogData& data,
                             const bool clear, const bool flag) {
    SetupDefaultDialogData(data, clear);
    SetupDialogData(data);
    if (open != nullptr) {
        open->BuildOrUpdateDialog();
    } else {
        (void)VantorFEng::PushDialogPackage(package, flag);
    }
}

void DialogWrapper::SwitchToThis(DialogBase* open, const char* package, cFeScalableDialog::DialogData& data,
                                 const bool clear) {
    SetupDefaultDialogData(data, clear);
    SetupDialogData(data);
    if (open != nullptr) {
        open->BuildOrUpdateDialog();
    } else {
        SwitchToThat(package);
    }
}

void DialogWrapper::SwitchToThat(const char* package) {
    VantorFEng::SwitchPackage(package);
}
