// The front end's yes/no questions: quitting with or without the autosave, resigning, losing changed
// rules, too few controllers, loading or overwriting the saved game. Each is a small wrapper class with
// one global instance that fills the wrapper dialog's record and reacts to the answer. The autosave
// warning is a plain screen whose OK starts the save memory's boot-up check.
#pragma once
#include <cstdint>

#include "audio/game/audio_interface.h"
#include "frontend/screens/dialog_wrapper.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/splash_sounds.h"

class ExitAutoSave final : public DialogWrapper {
public:
    static void AllocateAndPush(Pause::Data data);
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
    Pause::Data m_PauseData;
};

class ExitNoAutoSave final : public DialogWrapper {
public:
    static void AllocateAndPush(Pause::Data data);
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
    Pause::Data m_PauseData;
};

class ConfirmResign final : public DialogWrapper {
public:
    static void AllocateAndPush(Pause::Data data);
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
    Pause::Data m_PauseData;
};

class ConfirmLoseRuleChange final : public DialogWrapper {
public:
    static void AllocateAndPush(bool flag);
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
    Pause::Data m_PauseData;
    static inline bool sOptions = false;  // the options screen's rules (true) or the house rules' (false)
};

class ControllerCheckDialog final : public DialogWrapper {
public:
    static void AllocateAndSwitchTo(DialogBase* open);
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
};

class LoadGameQueryDialog final : public DialogWrapper {
public:
    static void AllocateAndSwitchTo(DialogBase* open);
    bool OnClosing(DialogBase* dialog, DialogResult::Enum result) override;
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
};

class OverwriteWarningDialog final : public DialogWrapper {
public:
    static void AllocateAndSwitchTo(DialogBase* open);
    bool OnClosing(DialogBase* dialog, DialogResult::Enum result) override;
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    void SetupDialogData(cFeScalableDialog::DialogData& data) override;
};

// A fresh game over the saved one of the current game type: the board save's turn cleared and the slot
// reset; in a Classic game every seat starts with the reset rules' start cash.
void ResetCurrentGameSlot();

// Set as the pause menu's callback once a resignation is confirmed: closing the menu resumes the game.
class ConfirmResignQuitGame final : public IScalableDialogCallback {
public:
    void OnUpdate(DialogBase*) override {}
    bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
    void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
};

extern ExitAutoSave gExitAutoSave;
extern ExitNoAutoSave gExitNoAutoSave;
extern ConfirmResign gConfirmResign;
extern ConfirmLoseRuleChange gConfirmLoseRuleChange;
extern ControllerCheckDialog gControllerCheckDialog;
extern LoadGameQueryDialog gLoadGameQueryDialog;
extern OverwriteWarningDialog gOverwriteWarningDialog;
extern ConfirmResignQuitGame gConfirmResignQuitGame;

class cFeAutoSaveWarning final : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "AutoSaveWarning.fng";
    static constexpr std::uint32_t kOkBody = 0x1B9525A3u;
    static constexpr std::uint32_t kMsgOk = 0xB701D5CAu;
    static constexpr std::uint32_t kMsgRenewLoop = SplashSounds::kMsgRenewLoop;
    static constexpr std::uint32_t kMsgRenewLoopA = SplashSounds::kMsgRenewLoopA;
    static constexpr std::uint32_t kMsgLogoShowUp = SplashSounds::kMsgLogoShowUp;

    explicit cFeAutoSaveWarning(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override;
    void Update() override {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;

private:
    // A press and a pointer press of OK can come in one frame; the check starts once.
    bool mClosed = false;
};

[[nodiscard]] cFeMenuScreen* CreateAutoSaveWarningScreen(const ScreenConstructorData& data);
