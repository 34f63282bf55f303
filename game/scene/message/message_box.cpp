/*
 * Shows game messages, popups, questions, reminders, hints and system notices through dialogs that
 * read shared records. Each path fills its record first and then pushes the dialog's package, or
 * asks an open dialog to refresh. A message that holds the game sets the pause flag, which Update
 * drops once neither the small nor the tutorial package is pushed. Game messages, questions and
 * reminders share one small dialog and one record, so the newest content replaces the rest. System
 * notices have a record, flags and a pause of their own.
 */
#include "game/scene/message/message_box.h"

#include <algorithm>

#include "entities/presentation/string_manager_services.h"
#include "framework/clocks/clocks.h"
#include "framework/text/wide_format.h"
#include "game/rules/board/player_state.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/vantor_profile.h"
#include "game/scene/message/game_message_table.h"
#include "save/save_services.h"

namespace Vant {

namespace {

using Record = SmallScalableDialogData;

// The record is static data of the dialog class. It holds pointers to texts, so what they point at
// has to live as long as the dialog; that is why the box keeps member buffers.
Record& SmallRecord() {
    return cFeSmallScalableDialog::sm_DialogData;
}

Record& TutorialRecord() {
    return cFeTutorialSmallScalableDialog::sm_TutorialDialogData;
}

// Game clock ticks turned into seconds. Pause end times are made and measured with this one clock,
// so they must not be mixed with times from another.
float NowSeconds() {
    return static_cast<float>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks) *
           (1.0f / static_cast<float>(cTime::kTicksPerSecond));
}

bool IsHuman(const cVNBasePlayer* player) {
    return player != nullptr && player->GetPlayerType() == ePT_Human;
}

// The messages that do not hold the game or the controller queries.
bool IsNonModal(std::uint32_t message) {
    // The numbers are table rows, in Classic for example 1 for PressAToRollDice and 5 for
    // PropertyBought. The mode is not looked at, so the same numbers count in the other mode too.
    return message == 1 || message == 5 || message == 6 || message == 7 || message == 23;
}

// Classic messages that keep the dialog at its own height.
bool KeepsClassicOrigin(std::uint32_t message) {
    // Classic rows, such as 12 for ThreeDoubleInARowRollGoToJail and 20 for PayTax. The numbers
    // mean other messages in another table, so the caller asks only in Classic mode.
    switch (message) {
        case 12:
        case 15:
        case 16:
        case 20:
        case 21:
        case 22:
        case 27:
        case 28:
            return true;
        default:
            return false;
    }
}

// Tutorial popups shown every time: the Zevaderiz Odive variants, trading, player order and bankruptcy.
bool ShowsEveryTime(std::uint32_t popup) {
    return (popup >= 2 && popup <= 7) || popup == 33 || popup == 38 || popup == 39 || popup == 41;
}

// Null means that the dialog gets no title text.
const char* TitleKey(TitleBarType::Enum type) {
    switch (type) {
        case TitleBarType::PayRent:
            return "$PayRentTitle";
        case TitleBarType::PayBail:
            return "PayBailTitle";
        case TitleBarType::Ziruru:
            return "ZiruruTitle";
        case TitleBarType::ZevOdive:
            return "ZevOdiveTitle";
        case TitleBarType::GoToJail:
            return "CLA_GO_TO_JAIL_TITLE";
        case TitleBarType::GetOutOfJail:
            return "CLA_GET_OUT_OF_JAIL_TITLE";
        default:
            return nullptr;
    }
}

// The OK button's text; a string table without it still leaves the player a button to close the dialog.
const char16_t* OkText() {
    const char16_t* text = DialogBase::DialogDataBase::GetLocalisedText("OK");
    return text != nullptr ? text : u"OK";
}

constexpr const char* kSmall = cFeSmallScalableDialog::kPackage;
constexpr const char* kTutorial = cFeTutorialSmallScalableDialog::kPackage;

// The save flows' system notices go to the one message box.
class cTRCPopupServices final : public iTRCPopupServices {
public:
    [[nodiscard]] bool IsTRCShown() const override { return gVNGameSceneMessageBox.IsTRCShown(); }
    void DisplayTRCPopup(const TRCPopup& popup) override { gVNGameSceneMessageBox.DisplayTRCPopup(popup); }
    void UpdateTRCPopup(const TRCPopup& popup) override { gVNGameSceneMessageBox.UpdateTRCPopup(popup); }
    void ClearTRC() override { gVNGameSceneMessageBox.ClearTRC(); }
};

cTRCPopupServices gTRCPopupServices;

// The lambda runs during static initialisation, which installs the service without a call from
// elsewhere. The bool exists only to give it something to initialise. The service object is
// defined above it, so it is ready first.
const bool s_TRCPopupsInstalled = [] {
    (void)Service<iTRCPopupServices>::Install(&gTRCPopupServices);
    return true;
}();

// The screens read the one box's dialog text, reminder and focus player.
const bool s_RecordInstalled = [] {
    (void)Service<cMessageBoxRecord>::Install(&gVNGameSceneMessageBox);
    return true;
}();

}  // namespace

void cVNGameSceneMessageBox::Init(eVNGameMode mode) {
    // The mode chooses the table that message numbers are looked up in, so it has to be set before
    // a message is shown.
    m_eActiveGameMode = mode;
    m_bPausedForMessage = false;
    m_pMessageFocusPlayer = nullptr;
    m_bClearWhenDone = false;
    m_bShowingDialog = false;
    m_bShowingDialogLastFrame = false;
    m_GameMessage = 0;
    m_fPauseEndTime = NowSeconds();
    m_ChoiceResult = DialogResult::UNINITIALISED;
    m_eCurrentPopup = kNoPopup;
}

void cVNGameSceneMessageBox::Deinit() {
    ClearGameMessage();
    ClearGamePopup();
    m_bShowingDialogLastFrame = false;
    m_TRCPopup = TRCPopup{};
}

void cVNGameSceneMessageBox::Update() {
    // The hold ends when the dialogs are gone, not when m_fPauseEndTime is reached; that time only
    // feeds the dialog's own timeout.
    if (m_bPausedForMessage && !IsMessagePopupDisplayed()) {
        m_bPausedForMessage = false;
        if (m_bClearWhenDone) {
            ClearGameMessage();
            m_bClearWhenDone = false;
        }
        ClearGamePopup();
    }
    // Copied last, so that during the next update it still tells whether a dialog was showing in
    // this one.
    m_bShowingDialogLastFrame = m_bShowingDialog;
}

// Sets both flags together. InternalDisplayGameMessage sets only the pause flag, so a plain game
// message does not count as a showing dialog here.
void cVNGameSceneMessageBox::ShowingDialog(bool showing) {
    m_bPausedForMessage = showing;
    m_bShowingDialog = showing;
}

// ---- Game messages ----

const char* cVNGameSceneMessageBox::GetMessageString(std::uint32_t message) const {
    const sGameMessageLookup* entry = GetGameMessageLookup(m_eActiveGameMode, message);
    return entry != nullptr ? entry->pString : nullptr;
}

bool cVNGameSceneMessageBox::FormatMessage(char16_t* out, std::uint32_t capacity, std::uint32_t message,
                                           std::uint32_t paramCount, const Param* const* params) const {
    // Emptied first, so that the buffer is a valid string even when the function returns false.
    // The capacity must be at least one.
    out[0] = 0;
    const char* key = GetMessageString(message);
    // The only failure is a number outside the mode's table. A key without a text still succeeds.
    if (key == nullptr) {
        return false;
    }
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(key) : nullptr;
    std::u16string keyText;
    if (text == nullptr) {
        keyText.assign(key, key + std::char_traits<char>::length(key));  // a key without a text shows itself
        text = keyText.c_str();
    }
    // The text from the data is the template; names and numbers come in only as its parameters.
    if (!Locale::FormatParams(out, capacity, text, paramCount, params)) {
        KRELL::Text::Copy(out, capacity, text);
    }
    return true;
}

void cVNGameSceneMessageBox::DisplayGameMessage(eVN_GAME_MESSAGE_POS position, cVNBasePlayer* player,
                                                std::uint32_t message, std::uint32_t paramCount,
                                                const Param* const* params) {
    char16_t text[kMessageLength];
    if (FormatMessage(text, kMessageLength, message, paramCount, params)) {
        InternalDisplayGameMessage(GetTextBoxScreenPos(position), player, message, text);
    }
}

void cVNGameSceneMessageBox::SetCurrentDialogMessage(std::uint32_t message, std::uint32_t paramCount,
                                                     const Param* const* params) {
    char16_t text[kMessageLength];
    if (FormatMessage(text, kMessageLength, message, paramCount, params)) {
        // Only stores the text and its number; DisplayCurrentGameMessage shows them later.
        KRELL::Text::Copy(m_paCurrentDialogMessage, kMessageLength, text);
        m_GameMessage = message;
    }
}

void cVNGameSceneMessageBox::DisplayCurrentGameMessage(cVNBasePlayer* player) {
    char16_t text[kMessageLength];
    // Copied out first because InternalDisplayGameMessage writes its text into
    // m_paCurrentDialogMessage, and the member would otherwise be both source and target of that
    // copy.
    KRELL::Text::Copy(text, kMessageLength, m_paCurrentDialogMessage);
    InternalDisplayGameMessage(GetTextBoxScreenPos(eVNGMPos_ZOOMED_OUT_BOARD_SCREEN), player, m_GameMessage, text);
}

void cVNGameSceneMessageBox::DisplayBriefGameMessage(std::uint32_t message, std::uint32_t paramCount,
                                                     const Param* const* params) {
    char16_t text[kMessageLength];
    if (FormatMessage(text, kMessageLength, message, paramCount, params)) {
        // With no player the message takes the path that always pauses, for kNoPlayerPause.
        InternalDisplayGameMessage(GetTextBoxScreenPos(eVNGMPos_ZOOMED_OUT_BOARD_SCREEN), nullptr, message, text);
        m_bClearWhenDone = true;
    }
}

void cVNGameSceneMessageBox::ClearGameMessage() {
    // Releases the game but does not close a dialog that is still open.
    m_bPausedForMessage = false;
    m_pMessageFocusPlayer = nullptr;
}

cVector cVNGameSceneMessageBox::GetTextBoxScreenPos(eVN_GAME_MESSAGE_POS position) const {
    if (position < 0 || position >= eVNGMPos_NUM_POS) {
        return cVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // With the camera zoom setting at 1, a request for the zoomed-out place is answered with the
    // zoomed-in one. Other positions are returned as asked.
    if (position == eVNGMPos_ZOOMED_OUT_BOARD_SCREEN && MessageBoxScreens().GetCameraZoomSetting() == 1) {
        return mTextBoxScreenPos[eVNGMPos_ZOOMED_IN_BOARD_SCREEN];
    }
    return mTextBoxScreenPos[position];
}

void cVNGameSceneMessageBox::SetTextBoxScreenPos(const cVector& /*position*/, eVN_GAME_MESSAGE_POS /*index*/) {
    // Deliberate: the positions are never stored; the popup places itself wherever they are asked for.
}

void cVNGameSceneMessageBox::InternalDisplayGameMessage(const cVector& /*position*/, cVNBasePlayer* player,
                                                        std::uint32_t message, const char16_t* text) {
    // Set before the decision below, so the focus player and the modal flag change even for a
    // message that is then not shown.
    m_pMessageFocusPlayer = player;
    m_bNonModal = IsNonModal(message);
    const float now = NowSeconds();
    if (player == nullptr) {
        m_bPausedForMessage = true;
        m_fPauseEndTime = now + kNoPlayerPause;
    } else {
        const sGameMessageLookup* entry = GetGameMessageLookup(m_eActiveGameMode, message);
        // A message without an entry counts as standard.
        const eGameMessageType type = entry != nullptr ? entry->ePauseType : eGMType_Standard;
        const eVNPlayerType playerType = player->GetPlayerType();
        // The entry's pause type is matched with the kind of player. For example, a human-pause
        // message for a computer player is shown without setting the pause, while a standard
        // message for that player returns below before the dialog is touched.
        const bool pause = type == eGMType_AllPause || (type == eGMType_HumanPause && playerType == ePT_Human) ||
                           (type == eGMType_CPUPause && playerType == ePT_AI);
        if (pause) {
            m_bPausedForMessage = true;
            m_fPauseEndTime = now + kPause;
        } else if (type != eGMType_HumanPause && type != eGMType_CPUPause && playerType != ePT_Human) {
            return;  // a standard message is for human eyes only
        }
    }
    KRELL::Text::Copy(m_paCurrentDialogMessage, kMessageLength, text);
    // The end time set above has to be in place by now, since this call turns it into the timeout.
    // It also clears the record, so the adjustments for single messages must come after it.
    SetupMessagePopupForGameMessage(TitleBarType::Default, CardType::None, CardColour::None, player);
    Record& record = SmallRecord();
    const bool classic = m_eActiveGameMode == eVNGM_Classic;
    // Message 1 keeps the default height in either mode, and the listed ones keep it only in
    // Classic: message 12 stays in Classic but moves in the other mode. Messages 51 and 52 are set
    // again in the switch below.
    if (message != 1 && !(classic && KeepsClassicOrigin(message))) {
        record.m_OriginY = -200.0f;
    }
    switch (message) {
        case 5:
        case 6:
        case 7:
        case 23:
        case 49:
        case 50:
            // No button to press, so the short timeout has to take the dialog away.
            record.m_OkButtonText = nullptr;
            record.m_TimeoutMs = kBriefTimeoutMs;
            break;
        case 51:
        case 52:
            record.m_OriginY = 0.0f;
            record.m_OkButtonText = nullptr;
            break;
        default:
            break;
    }
    if (message == 1) {
        record.m_TimeoutMs = -1;  // never times out
    }
    record.m_ScreenFade = false;
    // Pushes or refreshes the dialog, so the record must be complete before this line.
    DisplayMessagePopup(m_paCurrentDialogMessage);
    if (player != nullptr) {
        KRELL::Text::Copy(m_paCurrentDialogTitle, kTitleLength, player->GetName());
    }
}

// ---- Message popups ----

void cVNGameSceneMessageBox::SetupMessagePopup(TitleBarType::Enum titleBar, CardType::Enum card,
                                               CardColour::Enum colour, cVNBasePlayer* player) {
    ShowingDialog(true);
    m_bNonModal = false;
    // A negative end time means no fixed pause, so the call below chooses between a timeout and an
    // OK button by the kind of player. The text follows in a separate DisplayMessagePopup call,
    // which relies on this setup.
    m_fPauseEndTime = -1.0f;
    m_pMessageFocusPlayer = player;
    SetupMessagePopupForGameMessage(titleBar, card, colour, player);
}

void cVNGameSceneMessageBox::SetupMessagePopupForGameMessage(TitleBarType::Enum titleBar, CardType::Enum card,
                                                             CardColour::Enum colour, cVNBasePlayer* player) {
    Record& record = SmallRecord();
    // Clearing comes first because the record may still hold a question or a reminder, and because
    // it would wipe the fields set below.
    record.Clear();
    // A message for nobody goes to the generic pointer.
    record.m_PlayerId = player != nullptr ? player->GetPlayerID() : -1;
    record.m_CardType = card;
    record.m_CardColour = colour;
    record.m_pCallback = &m_GameMessageCallback;
    SetupTitlebar(titleBar);
    // A positive end time wins over the kind of player. With an end at 12.5 s and the clock at
    // 10.0 s the timeout is 2500 ms. The OK text is set here only for a human without such a time;
    // a computer player gets its own timeout instead.
    if (m_fPauseEndTime > 0.0f) {
        record.m_TimeoutMs = static_cast<std::int32_t>(1000.0f * (m_fPauseEndTime - NowSeconds()));
    } else if (player != nullptr && player->GetPlayerType() != ePT_Human) {
        record.m_TimeoutMs = kComputerTimeoutMs;
    } else if (player != nullptr) {
        record.m_OkButtonText = OkText();
    }
}

void cVNGameSceneMessageBox::DisplayMessagePopup(const char16_t* text) {
    iMessageBoxScreens& screens = MessageBoxScreens();
    // A hint has priority: while the tutorial dialog is up, the text is dropped and not queued.
    if (screens.IsPackagePushed(kTutorial)) {
        return;
    }
    Record& record = SmallRecord();
    // DisplayMessagePopupFormat passes mPopupText itself, which must not be copied onto itself.
    if (text != mPopupText) {
        KRELL::Text::Copy(mPopupText, kPopupTextLength, text);
    }
    record.m_BodyText = mPopupText;
    // Without an OK button there is nothing to point at, so the dialog leaves the pointer alone.
    if (record.m_OkButtonText == nullptr) {
        record.m_bTakePointerControl = false;
    }
    if (!SmallDialogTakesContent()) {
        PushSmallDialog();
    } else {
        record.m_Refresh = true;
    }
}

void cVNGameSceneMessageBox::DisplayMessagePopupFormat(const char16_t* format, std::uint32_t paramCount,
                                                       const Param* const* params) {
    // A format that fails is shown as its unfilled template.
    if (format == nullptr || !Locale::FormatParams(mPopupText, kPopupTextLength, format, paramCount, params)) {
        KRELL::Text::Copy(mPopupText, kPopupTextLength, format);
    }
    DisplayMessagePopup(mPopupText);
}

void cVNGameSceneMessageBox::DisplayMessagePopupKey(const char* key, std::uint32_t paramCount,
                                                    const Param* const* params) {
    const char16_t* text = key != nullptr ? DialogBase::DialogDataBase::GetLocalisedText(key) : nullptr;
    DisplayMessagePopupFormat(text != nullptr ? text : u"", paramCount, params);
}

bool cVNGameSceneMessageBox::IsMessagePopupDisplayed() const {
    const iMessageBoxScreens& screens = MessageBoxScreens();
    // Either package counts, because Update ends the pause only when both are gone.
    return screens.IsPackagePushed(kSmall) || screens.IsPackagePushed(kTutorial);
}

void cVNGameSceneMessageBox::SetupTitlebar(TitleBarType::Enum titleBar) {
    Record& record = SmallRecord();
    const char* key = TitleKey(titleBar);
    record.m_TitleText = key != nullptr ? DialogBase::DialogDataBase::GetLocalisedText(key) : nullptr;
    // A value past the table would pick a bar that is not there.
    record.m_TitleBarType =
        titleBar >= TitleBarType::Default && titleBar < TitleBarType::Count ? titleBar : TitleBarType::Default;
}

// ---- Questions ----

void cVNGameSceneMessageBox::DisplayChoicePopup(cVNBasePlayer* player, std::uint32_t message, const char* key1,
                                                const char* key2, std::uint32_t paramCount,
                                                const Param* const* params) {
    DisplayChoicePopup(TitleBarType::Default, player, message, key1, key2, nullptr, paramCount, params);
}

void cVNGameSceneMessageBox::DisplayChoicePopup(TitleBarType::Enum titleBar, cVNBasePlayer* player,
                                                std::uint32_t message, const char* key1, const char* key2,
                                                const char* key3, std::uint32_t paramCount,
                                                const Param* const* params) {
    char16_t text[kMessageLength];
    // A number outside the table asks nothing and leaves the record and the earlier result
    // untouched, so no answer will follow.
    if (!FormatMessage(text, kMessageLength, message, paramCount, params)) {
        return;
    }
    ShowingDialog(true);
    m_bNonModal = false;
    m_fPauseEndTime = -1.0f;
    m_pMessageFocusPlayer = player;
    m_ChoiceResult = DialogResult::UNINITIALISED;
    // The record keeps only a pointer to the body, so the text moves from the local buffer into a
    // member.
    KRELL::Text::Copy(mChoiceText, kMessageLength, text);
    Record& record = SmallRecord();
    record.Clear();
    // Reads m_pMessageFocusPlayer, so the focus has to be set first.
    record.m_PlayerId = DeterminePlayerId();
    record.m_BodyText = mChoiceText;
    // A key without a text shows the key itself, so that the question can still be answered.
    std::size_t slot = 0;
    auto localised = [this, &slot](const char* key) -> const char16_t* {
        if (const char16_t* text = DialogBase::DialogDataBase::GetLocalisedText(key)) {
            return text;
        }
        // Each missing text takes its own buffer, because the record keeps pointers and a shared
        // one would give the buttons the same label. If key1 and key3 have no text, they take
        // slots 0 and 1.
        char16_t* const out = mButtonKeyText[slot++];
        KRELL::Text::Copy(out, kButtonKeyLength, KRELL::Text::Widen(key).c_str());
        return out;
    };
    // Two or three keys fill the two choice buttons, with the third key on the OK button. A single
    // key goes on the OK button alone.
    if (key2 != nullptr) {
        record.m_Button1Text = localised(key1);
        record.m_Button2Text = localised(key2);
        if (key3 != nullptr) {
            record.m_OkButtonText = localised(key3);
        }
    } else if (key1 != nullptr) {
        record.m_OkButtonText = localised(key1);
    }
    record.m_pCallback = &m_ScalableDialogCallback;
    SetupTitlebar(titleBar);
    if (!SmallDialogTakesContent()) {
        PushSmallDialog();
    } else if (m_ShowingReminder) {
        // The reminder's dialog lies under the packages pushed since (the property card), which hold the
        // remote: the question replaces it as a dialog of its own, on top and with the remote.
        PushSmallDialog();
        m_ShowingReminder = false;
    } else {
        record.m_Refresh = true;  // one small dialog at a time: the open one takes the question
    }
    m_ChoiceResult = DialogResult::UNINITIALISED;  // not the close of a dialog the push replaced
}

bool cVNGameSceneMessageBox::SmallDialogTakesContent() const {
    const iMessageBoxScreens& screens = MessageBoxScreens();
    // A dialog whose pop is queued would take the new content away with it, unshown.
    return screens.IsPackagePushed(kSmall) && !screens.IsPackageBeingPopped(kSmall);
}

void cVNGameSceneMessageBox::PushSmallDialog() {
    // The push unloads a small dialog still on its way out at once, and its call-back reports that old
    // close: what the new content set holds.
    const bool paused = m_bPausedForMessage;
    const bool showing = m_bShowingDialog;
    MessageBoxScreens().PushDialogPackage(kSmall, false);
    m_bPausedForMessage = paused;
    m_bShowingDialog = showing;
}

DialogResult::Enum cVNGameSceneMessageBox::GetChoicePopupResult() {
    const DialogResult::Enum result = m_ChoiceResult;
    // Reading the answer uses it up: until another arrives, the next call gives UNINITIALISED, so
    // a caller that polls has to keep what it gets.
    m_ChoiceResult = DialogResult::UNINITIALISED;
    return result;
}

void cVNGameSceneMessageBox::ClearChoicePopup() {
    ShowingDialog(false);
    Record& record = SmallRecord();
    // The package is not popped here; the open dialog is given a timeout of one millisecond and
    // closes by itself.
    record.m_TimeoutMs = 1;
    record.m_Restart = true;
}

std::int32_t cVNGameSceneMessageBox::DeterminePlayerId() const {
    // No focus player, or a computer player, gives -1, which stands for the generic pointer.
    return IsHuman(m_pMessageFocusPlayer) ? m_pMessageFocusPlayer->GetPlayerID() : -1;
}

// ---- Reminders ----

bool cVNGameSceneMessageBox::SetupReminder(cVNBasePlayer* player, std::uint32_t message, std::uint32_t paramCount,
                                           const Param* const* params) {
    char16_t text[kMessageLength];
    // An unknown number returns false before anything changes, so a dialog already open keeps its
    // content.
    if (!FormatMessage(text, kMessageLength, message, paramCount, params)) {
        return false;
    }
    KRELL::Text::Copy(mReminderText, kMessageLength, text);
    // A reminder does not hold the game: the pause is dropped and the dialog is marked as not
    // modal.
    m_bPausedForMessage = false;
    m_bNonModal = true;
    m_fPauseEndTime = -1.0f;
    m_pMessageFocusPlayer = player;
    Record& record = SmallRecord();
    record.Clear();
    record.m_PlayerId = DeterminePlayerId();
    record.m_BodyText = mReminderText;
    // Lets a small dialog that is already open take the new text. DisplayReminder fills nothing
    // in, so this setup has to come before it.
    record.m_Refresh = true;
    record.m_ScreenFade = false;
    record.m_bTakePointerControl = false;
    return true;
}

void cVNGameSceneMessageBox::DisplayReminder() {
    MessageBoxScreens().PushPackage(kSmall);
    // Marks the small dialog as a reminder. The hide and clear methods act only under this flag,
    // and a question shown later checks it to decide on a push of its own.
    m_ShowingReminder = true;
}

void cVNGameSceneMessageBox::HideReminder() {
    // The record is shared with messages and questions, so without this test another dialog could
    // be hidden.
    if (m_ShowingReminder) {
        SmallRecord().m_Hidden = true;
    }
}

void cVNGameSceneMessageBox::UnhideReminder() {
    if (m_ShowingReminder) {
        SmallRecord().m_Hidden = false;
    }
}

bool cVNGameSceneMessageBox::IsReminderVisible() const {
    return m_ShowingReminder && !SmallRecord().m_Hidden;
}

void cVNGameSceneMessageBox::ClearReminder() {
    // DisplayChoicePopup resets the flag when a question replaces the reminder, so this does not
    // pop the question.
    if (m_ShowingReminder) {
        MessageBoxScreens().PopPackage(kSmall);
        m_ShowingReminder = false;
    }
}

// ---- Tutorial popups ----

bool cVNGameSceneMessageBox::DisplayGamePopup(std::uint32_t popup, cVNBasePlayer* player, long param) {
    if (popup >= kNumPopups) {
        return false;  // no such popup
    }
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    // A hint marked as shown in the profile is not repeated. Without a save service or a profile
    // nothing is remembered, and the hint shows each time.
    if (profile != nullptr && profile->mMetaGame.mbfShownPopups.IsShown(popup)) {
        return false;
    }
    ShowingDialog(true);
    m_bNonModal = false;
    m_fPauseEndTime = -1.0f;
    m_eCurrentPopup = popup;
    m_pMessageFocusPlayer = player;
    Record& record = TutorialRecord();
    // Fills the record from the popup's number; the button, the player and the call-back are set
    // after it so that they are not overwritten.
    record.InitialiseFromPopup(static_cast<std::int32_t>(popup), param);
    record.m_OkButtonText = OkText();
    record.m_PlayerId = IsHuman(player) ? player->GetPlayerID() : -1;
    record.m_pCallback = &m_ScalableDialogCallback;
    MessageBoxScreens().PushDialogPackage(kTutorial, false);
    VantPrint(u"Hint %u shows\n", popup);  // a remote script waits on it to answer the hint
    // The hints that repeat are left unmarked, so the test above lets them through the next time.
    if (profile != nullptr && !ShowsEveryTime(popup)) {
        profile->mMetaGame.mbfShownPopups.SetShown(popup);
    }
    return true;
}

void cVNGameSceneMessageBox::ClearGamePopup() {
    Record& record = TutorialRecord();
    // As with a question, the dialog closes through a one-millisecond timeout and not through a
    // pop.
    record.m_TimeoutMs = 1;
    record.m_Restart = true;
    m_eCurrentPopup = kNoPopup;
    m_bPausedForMessage = false;
    m_pMessageFocusPlayer = nullptr;
}

// ---- System notices ----

void cVNGameSceneMessageBox::FillTRCRecord() {
    cFeScalableDialog::DialogData& record = cTRCScalableDialog::sm_TRCDialogData;
    record.Clear();
    record.m_PlayerId = 0;
    record.m_TitleText = u"";
    record.m_pCallback = &m_TRCScalableDialogCallback;
    record.m_DefaultButtonEnabled = false;
    // The record points at the box's own copies: the caller's texts need not outlive the call.
    if (m_TRCPopup.pMessage != nullptr) {
        record.m_BodyText = mTRCMessage.c_str();
    }
    if (m_TRCPopup.pButton0Message != nullptr) {
        record.SetButtonText(0, mTRCButton0.c_str());
    }
    if (m_TRCPopup.pButton1Message != nullptr) {
        record.SetButtonText(1, mTRCButton1.c_str());
    }
}

void cVNGameSceneMessageBox::DisplayTRCPopup(const TRCPopup& popup) {
    iMessageBoxScreens& screens = MessageBoxScreens();
    // Only one system notice exists at a time: a second one takes over the open dialog, and the
    // game stays paused as it was.
    if (mTRCShown || screens.TRCDialogExists()) {
        UpdateTRCPopup(popup);
        return;
    }
    mTRCShown = true;
    // No dialog exists yet on this path, so the call only fills the record, which the push below
    // then shows.
    UpdateTRCPopup(popup);
    screens.PushDialogPackage(cTRCScalableDialog::kPackage, true);
    // The flag pairs one pause with one release, so a repeated notice cannot pause the flow twice.
    if (!mTRCFlowPaused) {
        screens.PauseGameFlow();
        mTRCFlowPaused = true;
    }
    screens.SetFadesPaused(true);
}

void cVNGameSceneMessageBox::UpdateTRCPopup(const TRCPopup& popup) {
    m_TRCPopup = popup;
    mTRCMessage = popup.pMessage != nullptr ? popup.pMessage : u"";
    mTRCButton0 = popup.pButton0Message != nullptr ? popup.pButton0Message : u"";
    mTRCButton1 = popup.pButton1Message != nullptr ? popup.pButton1Message : u"";
    // Assigning the strings may move their buffers, so the record has to be filled again before
    // the dialog is rebuilt from it.
    FillTRCRecord();
    iMessageBoxScreens& screens = MessageBoxScreens();
    if (screens.TRCDialogExists()) {
        screens.RebuildTRCDialog();
    }
}

void cVNGameSceneMessageBox::ClearTRC() {
    iMessageBoxScreens& screens = MessageBoxScreens();
    // The dialog is closed before the texts are cleared, because its record points into them.
    if (screens.TRCDialogExists()) {
        screens.CloseTRCDialog();
    }
    mTRCShown = false;
    m_TRCPopup = TRCPopup{};
    mTRCMessage.clear();
    mTRCButton0.clear();
    mTRCButton1.clear();
    // Without a dialog to report its closing, the notice still gives the game back.
    if (mTRCFlowPaused) {
        ReleaseTRCPause();
    }
}

void cVNGameSceneMessageBox::AnswerTRC(long button) {
    // An answer that arrives with no notice up is ignored.
    if (!mTRCShown) {
        return;
    }
    const auto result = static_cast<DialogResult::Enum>(button);
    // The call-back decides whether the answer closes the notice; on false it stays open.
    if (m_TRCScalableDialogCallback.OnClosing(nullptr, result)) {
        TRCClosed(button);
    }
}

}  // namespace Vant
