// A question dialog declared as a small class: it fills the scalable dialog's record, is the dialog's
// callback, and pushes the dialog package (or refreshes the dialog already showing).
#pragma once
#include "frontend/screens/scalable_dialog.h"

class DialogWrapper : public IScalableDialogCallback {
public:
    void OnUpdate(DialogBase*) override {}
    bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
    void OnClose(DialogBase*, DialogResult::Enum) override {}
    virtual void SetupDialogData(cFeScalableDialog::DialogData& data) = 0;

    // This wrapper as callback, the pointer left on at the close, and player 0 when it has a controller.
    void SetupDefaultDialogData(cFeScalableDialog::DialogData& data, bool clear);
    // Refreshes the open dialog of that class, or pushes its package as a dialog.
    void PushThis(DialogBase* open, const char* package, cFeScalableDialog::DialogData& data, bool clear, bool flag);
    // As PushThis, but without an open dialog it replaces the package that has control.
    void SwitchToThis(DialogBase* open, const char* package, cFeScalableDialog::DialogData& data, bool clear);
    static void SwitchToThat(const char* package);
};
