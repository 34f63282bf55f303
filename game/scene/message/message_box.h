// The board scene's message box: here, its system-notice dialog (card-status notices and questions of
// the save memory, with up to two buttons). The notice stays until the player answers or it is cleared.
#pragma once
#include <string>

#include "foundation/containers/callback.h"

namespace Vant {

class cVNBasePlayer;

class cVNGameSceneMessageBox {
public:
    struct TRCPopup {
        const char16_t* pMessage = nullptr;  // texts may be null
        const char16_t* pButton0Message = nullptr;
        const char16_t* pButton1Message = nullptr;
        void (*OnClosingResponseCallBack)() = nullptr;
        Callback1<long> OnCloseResponseCallBack;  // with the chosen button
    };

    // Shows the notice, or updates it when it is shown.
    void DisplayTRCPopup(const TRCPopup& popup);
    // Replaces its texts, buttons and callbacks.
    void UpdateTRCPopup(const TRCPopup& popup);
    void ClearTRC();
    // The player's answer: the notice closes first, then its callbacks run with the button.
    void AnswerTRC(long button);

    [[nodiscard]] bool IsTRCShown() const { return mShown; }
    [[nodiscard]] const std::u16string& TRCMessage() const { return mMessage; }
    [[nodiscard]] const std::u16string& TRCButton(int button) const { return button == 0 ? mButton0 : mButton1; }

    // The player whom the board's current message concerns; null when it concerns nobody.
    cVNBasePlayer* m_pMessageFocusPlayer = nullptr;
    // A reminder dialog is up; the property overlay asks it to fade while the overlay is in.
    bool m_ShowingReminder = false;
    // The title and text of the message now shown, which the message overlays copy.
    static constexpr int kTitleLength = 64;
    static constexpr int kMessageLength = 256;
    char16_t m_paCurrentDialogTitle[kTitleLength] = {};
    char16_t m_paCurrentDialogMessage[kMessageLength] = {};
    // A message holds the game; the dialog shown now or in the previous frame; it does not hold input.
    bool m_bPausedForMessage = false;
    bool m_bShowingDialog = false;
    bool m_bShowingDialogLastFrame = false;
    bool m_bNonModal = false;

private:
    bool mShown = false;
    std::u16string mMessage, mButton0, mButton1;
    void (*mOnClosing)() = nullptr;
    Callback1<long> mOnClose;
};

inline cVNGameSceneMessageBox gVNGameSceneMessageBox;

}  // namespace Vant
