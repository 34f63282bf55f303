// Every modal message box is a dialog: a screen whose content comes from its class's static data record,
// filled by the caller before the package is pushed. The dialog fades in and out over 500 front-end
// units, closes itself after an optional time-out, holds input while its opening speech plays, takes the
// remote pointers over while open, and reports to an optional callback: OnClosing may refuse a close,
// OnClose hears the result once the package has gone.
#pragma once
#include <cstdint>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/fe_menu_screen.h"

namespace DialogResult {
enum Enum : std::int32_t {
    UNINITIALISED = -1000,  // no choice: timed out or not yet closed
    OKBUTTON = -1,
    BUTTON1 = 0,
    BUTTON2 = 1,
    BUTTON3 = 2,
    BUTTON4 = 3,
};
}

namespace DialogFadeState {
enum Enum : std::int32_t { None = 0, FadingUp = 1, FadingDownToClose = 2, FadingDownToHide = 3 };
}

class DialogBase;

class IScalableDialogCallback {
public:
    virtual ~IScalableDialogCallback() = default;
    virtual void OnUpdate(DialogBase* dialog) = 0;
    // False keeps the dialog open.
    virtual bool OnClosing(DialogBase* dialog, DialogResult::Enum result) = 0;
    virtual void OnClose(DialogBase* dialog, DialogResult::Enum result) = 0;
};

// Writes one alpha into the colour of every object it visits.
class SetAlphaCallback final : public FEObjectCallback {
public:
    explicit SetAlphaCallback(std::int32_t alpha) : m_Alpha(alpha) {}
    bool Callback(FEObject* object) override;
    std::int32_t m_Alpha;
};

class DialogBase : public cFeMenuScreen, public Vorble2Callback {
public:
    static constexpr std::int32_t kFadeTime = 500;

    struct DialogDataBase {
        virtual ~DialogDataBase() = default;
        virtual void Clear();
        // The text of a string key, or null when it has none.
        [[nodiscard]] static const char16_t* GetLocalisedText(const char* key);

        std::int32_t m_PlayerId = -1;  // -1: anybody
        float m_InternalWidth = 0.0f;
        DialogResult::Enum m_Result = DialogResult::UNINITIALISED;
        const BrimboAudio::AudioHash* m_pAudioHash = nullptr;  // spoken when the dialog opens; not owned
        IScalableDialogCallback* m_pCallback = nullptr;        // not owned
        bool m_TurnOffPointerOnClose = true;
        std::int32_t m_TimeoutMs = 0;  // front-end units of update time; 0 never
        bool m_Restart = false;        // re-show and restart the time-out
        bool m_Hidden = false;         // fade out (true) or back in (false) without closing
    };

    explicit DialogBase(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~DialogBase() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override { Initialize(0, 0); }
    void Initialize(std::uint32_t defaultButtonHash, std::uint32_t defaultButtonTextHash);
    void VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) override;
    virtual void BuildOrUpdateDialog() {}
    [[nodiscard]] virtual DialogDataBase* GetDialogDataInternal() = 0;

    void ClosingDialog(DialogResult::Enum result);
    // A press of one of the dialog's buttons: the select sound, then the close with its result.
    void PressButton(DialogResult::Enum result);
    void CloseDialog();
    void UpdateHiddenStatus();
    void StartFade(DialogFadeState::Enum state);
    void CheckFade(std::int32_t elapsed);

    [[nodiscard]] DialogFadeState::Enum FadeState() const { return m_DialogFadeState; }
    [[nodiscard]] std::int32_t RemainingFadeTime() const { return m_DialogRemainingFadeTime; }
    [[nodiscard]] std::int32_t TimeoutRemaining() const { return m_TimeoutRemainingMs; }
    [[nodiscard]] bool IsFading() const { return m_DialogFadeState != DialogFadeState::None; }

protected:
    std::uint32_t m_uiDefaultButtonHash = 0;
    std::uint32_t m_uiDefaultButtonTextHash = 0;
    DialogFadeState::Enum m_DialogFadeState = DialogFadeState::None;
    std::int32_t m_DialogRemainingFadeTime = 0;
    bool m_bPointerEnabled[4] = {};
    IScalableDialogCallback* mpCallback = nullptr;
    DialogResult::Enum mResult = DialogResult::UNINITIALISED;
    bool m_UnpauseOnExit = false;
    std::int32_t m_TimeoutRemainingMs = 0;
    bool m_Hidden = false;
    bool m_SpeechHoldsInput = false;  // the opening speech plays: the buttons wait for its end
};
