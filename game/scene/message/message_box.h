// The in-game message and dialog box of a board game. It turns a game message number into text and shows
// it in the small dialog, deciding by the message's table entry and the player whether the game waits
// while it is read; shows free-text popups, two- and three-way questions whose answer it keeps until read
// once, non-modal reminders, tutorial popups once per profile, and the console's system notices (disc and
// save problems) over the game. The dialogs are screens of the screen layer: the box fills their static
// records, pushes their packages and hears their closing through its callback objects. What the screens
// read of the box itself (its dialog text, reminder and focus player) is the record it derives from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "game/scene/game_mode.h"

#include "foundation/containers/callback.h"
#include "foundation/core/service.h"
#include "foundation/maths/vector.h"
#include "frontend/screens/dialog_base.h"
#include "frontend/screens/message_box_record.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "game/rules/services/board_scene_services.h"
#include "world/presentation/trc_popup_services.h"

namespace Vant {

class cVNBasePlayer;
namespace Locale {
class Param;
}  // namespace Locale

// What the box does on the screen layer and the game flow; a test installs its own.
class iMessageBoxScreens {
public:
    virtual ~iMessageBoxScreens() = default;
    [[nodiscard]] virtual bool IsPackagePushed(const char* name) const = 0;
    // Pushed, but its pop is queued: it goes before it shows anything new.
    [[nodiscard]] virtual bool IsPackageBeingPopped(const char* name) const = 0;
    virtual void PushDialogPackage(const char* name, bool flag) = 0;
    // An ordinary package, with the current control mask.
    virtual void PushPackage(const char* name) = 0;
    virtual void PopPackage(const char* name) = 0;
    // The system notice's dialog: whether one is open, closing it, having it take new content.
    [[nodiscard]] virtual bool TRCDialogExists() const = 0;
    virtual void CloseTRCDialog() = 0;
    virtual void RebuildTRCDialog() = 0;
    // The game flow's temporary pause and the two fades' pause flags.
    virtual void PauseGameFlow() = 0;
    virtual void RestoreGameFlow() = 0;
    virtual void SetFadesPaused(bool paused) = 0;
    // The scene camera's zoom setting (1: zoomed in).
    [[nodiscard]] virtual std::int32_t GetCameraZoomSetting() const = 0;
};

class cVNGameSceneMessageBox : public cMessageBoxRecord {
public:
    using Param = Locale::Param;

    static constexpr std::uint32_t kNoPopup = 42;  // eQPGP_NumOfGamePopupMessages
    static constexpr std::uint32_t kNumPopups = 42;
    static constexpr int kPopupTextLength = 512;
    static constexpr float kPause = 2.0f;          // seconds a pausing message holds the game
    static constexpr float kNoPlayerPause = 1.0f;  // seconds a message for nobody holds it
    static constexpr std::int32_t kComputerTimeoutMs = 3000;
    static constexpr std::int32_t kBriefTimeoutMs = 2000;

    using TRCPopup = ::Vant::TRCPopup;

    // Questions and tutorial popups.
    class DialogCallbck final : public IScalableDialogCallback {
    public:
        void OnUpdate(DialogBase*) override {}
        bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
        void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    };
    // Game message popups.
    class GameMessageCallbck final : public IScalableDialogCallback {
    public:
        void OnUpdate(DialogBase*) override {}
        bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
        void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    };
    // The system notice.
    class TRCCallback final : public IScalableDialogCallback {
    public:
        void OnUpdate(DialogBase*) override {}
        bool OnClosing(DialogBase* dialog, DialogResult::Enum result) override;
        void OnClose(DialogBase* dialog, DialogResult::Enum result) override;
    };

    // Set-up and update.
    void Init(eVNGameMode mode);
    void Deinit();
    void Update();
    void ShowingDialog(bool showing);

    // Game messages.
    void DisplayGameMessage(eVN_GAME_MESSAGE_POS position, cVNBasePlayer* player, std::uint32_t message,
                            std::uint32_t paramCount, const Param* const* params);
    void SetCurrentDialogMessage(std::uint32_t message, std::uint32_t paramCount, const Param* const* params);
    void DisplayCurrentGameMessage(cVNBasePlayer* player);
    void DisplayBriefGameMessage(std::uint32_t message, std::uint32_t paramCount, const Param* const* params);
    void ClearGameMessage();
    [[nodiscard]] cVector GetTextBoxScreenPos(eVN_GAME_MESSAGE_POS position) const;
    void SetTextBoxScreenPos(const cVector& position, eVN_GAME_MESSAGE_POS index);
    [[nodiscard]] const char* GetMessageString(std::uint32_t message) const;

    // Message popups.
    void SetupMessagePopup(TitleBarType::Enum titleBar, CardType::Enum card, CardColour::Enum colour,
                           cVNBasePlayer* player);
    void SetupMessagePopupForGameMessage(TitleBarType::Enum titleBar, CardType::Enum card, CardColour::Enum colour,
                                         cVNBasePlayer* player);
    void DisplayMessagePopup(const char16_t* text);
    void DisplayMessagePopupFormat(const char16_t* format, std::uint32_t paramCount, const Param* const* params);
    void DisplayMessagePopupKey(const char* key, std::uint32_t paramCount, const Param* const* params);
    [[nodiscard]] bool IsMessagePopupDisplayed() const;
    void SetupTitlebar(TitleBarType::Enum titleBar);

    // Questions: one key gives the OK button, two give buttons 1 and 2, three all of them.
    void DisplayChoicePopup(cVNBasePlayer* player, std::uint32_t message, const char* key1, const char* key2,
                            std::uint32_t paramCount, const Param* const* params);
    void DisplayChoicePopup(TitleBarType::Enum titleBar, cVNBasePlayer* player, std::uint32_t message, const char* key1,
                            const char* key2, const char* key3, std::uint32_t paramCount, const Param* const* params);
    // The answer, once: DialogResult::UNINITIALISED until the question has closed, and after it is read.
    [[nodiscard]] DialogResult::Enum GetChoicePopupResult();
    void ClearChoicePopup();
    [[nodiscard]] std::int32_t DeterminePlayerId() const;

    // Reminders.
    bool SetupReminder(cVNBasePlayer* player, std::uint32_t message, std::uint32_t paramCount,
                       const Param* const* params);
    void DisplayReminder();
    void HideReminder();
    void UnhideReminder();
    [[nodiscard]] bool IsReminderVisible() const;
    void ClearReminder();

    // Tutorial popups: false when the profile records the popup as shown.
    bool DisplayGamePopup(std::uint32_t popup, cVNBasePlayer* player, long param);
    void ClearGamePopup();

    // System notices.
    void DisplayTRCPopup(const TRCPopup& popup);
    void UpdateTRCPopup(const TRCPopup& popup);
    void ClearTRC();
    // The player's answer, as the notice's dialog reports it: closing (which its callback may refuse),
    // then closed.
    void AnswerTRC(long button);
    [[nodiscard]] bool IsTRCShown() const { return mTRCShown; }
    [[nodiscard]] const std::u16string& TRCMessage() const { return mTRCMessage; }
    [[nodiscard]] const std::u16string& TRCButton(int button) const { return button == 0 ? mTRCButton0 : mTRCButton1; }
    // The notice has gone: the game flow and the fades run again, then its close callback hears the result.
    void TRCClosed(long result);
    // The game runs on under the notice.
    void ReleaseTRCPause();

    eVNGameMode m_eActiveGameMode = eVNGM_Classic;
    cVector mTextBoxScreenPos[eVNGMPos_NUM_POS] = {};
    // A message holds the game; the dialog shown now or in the previous frame; it does not hold input.
    bool m_bPausedForMessage = false;
    float m_fPauseEndTime = 0.0f;  // seconds; -1 for questions, reminders and tutorials
    bool m_bShowingDialog = false;
    bool m_bShowingDialogLastFrame = false;
    bool m_bNonModal = false;
    bool m_bClearWhenDone = false;
    std::uint32_t m_GameMessage = 0;
    DialogResult::Enum m_ChoiceResult = DialogResult::UNINITIALISED;
    std::uint32_t m_eCurrentPopup = kNoPopup;
    TRCPopup m_TRCPopup;
    TRCCallback m_TRCScalableDialogCallback;
    DialogCallbck m_ScalableDialogCallback;
    GameMessageCallbck m_GameMessageCallback;

private:
    void InternalDisplayGameMessage(const cVector& position, cVNBasePlayer* player, std::uint32_t message,
                                    const char16_t* text);
    // The message's text formatted into out; false (out empty) for a number outside the table.
    bool FormatMessage(char16_t* out, std::uint32_t capacity, std::uint32_t message, std::uint32_t paramCount,
                       const Param* const* params) const;
    void FillTRCRecord();
    // Whether the small dialog is up and staying, so that new content can go to it.
    [[nodiscard]] bool SmallDialogTakesContent() const;
    void PushSmallDialog();

    // Texts the open dialogs point at, kept while they show them.
    char16_t mPopupText[kPopupTextLength] = {};
    char16_t mChoiceText[kMessageLength] = {};
    static constexpr std::size_t kButtonKeyLength = 64;
    char16_t mButtonKeyText[3][kButtonKeyLength] = {};  // the keys of buttons without a text
    char16_t mReminderText[kMessageLength] = {};
    bool mTRCShown = false;
    bool mTRCFlowPaused = false;  // the notice holds the game flow
    std::u16string mTRCMessage, mTRCButton0, mTRCButton1;
};

inline cVNGameSceneMessageBox gVNGameSceneMessageBox;

// The call-backs run inside the screen layer's update of the dialog.
inline void cVNGameSceneMessageBox::DialogCallbck::OnClose(DialogBase*, DialogResult::Enum result) {
    gVNGameSceneMessageBox.m_bPausedForMessage = false;
    gVNGameSceneMessageBox.m_bShowingDialog = false;
    gVNGameSceneMessageBox.m_ChoiceResult = result;
}

}  // namespace Vant

#include "game/scene/message/message_box_screens.h"  // the call-backs' bodies
