/*
 * Shows the save layer's card messages in the system notice and returns the player's answer.
 * Update polls for a message, opens a notice without texts and raises a static flag, which the
 * storage callback raises too. While that flag is up, Update publishes the current texts as
 * dynamic strings and hands them to the popup. HandlePopupInput closes the loop by selecting the
 * option and clearing the messages.
 */
#include "world/presentation/popup_trc.h"

#include "world/presentation/storage_game.h"
#include "world/presentation/string_manager.h"
#include "world/presentation/trc_popup_services.h"

namespace Presentation {

PopupTRC gPopupTRC;

namespace {

// Null becomes an empty text because AddOrUpdateDynamicString ignores null, which would leave the
// previous notice's text under the id.
const char16_t* OrEmpty(const char16_t* text) {
    return text != nullptr && text[0] != 0 ? text : EmptyString;
}

Vant::TRCPopup Popup(const char16_t* message, const char16_t* button0, const char16_t* button1) {
    Vant::TRCPopup popup;
    popup.pMessage = message;
    popup.pButton0Message = button0;
    popup.pButton1Message = button1;
    popup.OnCloseResponseCallBack = {&HandlePopupInput, &gPopupTRC};
    return popup;
}

}  // namespace

void PopupTRC::Start() {
    if (NStorage::System* system = NStorage::System::Get()) {
        system->SetOnUpdateGuidelineCallback(&PopupTRC::OnUpdateGuildlineCallback);
    }
    // Drops a refresh requested before this start, since the messages are emptied next.
    ms_bOnUpdateGuildlineCallback = false;
    if (NStorage::MemvoGame* game = StorageGame()) {
        game->m_TRCMessages.Clear(true);
    }
}

void PopupTRC::Update() {
    NStorage::MemvoGame* game = StorageGame();
    if (game == nullptr) {
        return;
    }
    const char16_t* message = game->m_TRCMessages.GetTRCMessage();
    Vant::iTRCPopupServices* const notices = Service<Vant::iTRCPopupServices>::Get();
    if (notices != nullptr && !notices->IsTRCShown() && message != nullptr && message[0] != 0) {
        // The popup opens without texts; raising the flag makes the block below fill them in
        // during the same call.
        notices->DisplayTRCPopup(Popup(nullptr, nullptr, nullptr));
        ms_bOnUpdateGuildlineCallback = true;
    }
    if (ms_bOnUpdateGuildlineCallback) {
        const KRELL::MEMCARD::TRCMessages& m = game->m_TRCMessages;
        const char16_t* const text = OrEmpty(m.GetTRCMessage());
        const char16_t* const option0 = OrEmpty(m.GetMessageOption(0));
        const char16_t* const option1 = OrEmpty(m.GetMessageOption(1));
        // Packages showing the notice read these ids rather than the popup's own copies.
        StringManager::Manager& strings = StringManager::Manager::m_Singleton;
        strings.AddOrUpdateDynamicString("MEMCARD_TRC", text);
        strings.AddOrUpdateDynamicString("MEMCARD_TRC_0", option0);
        strings.AddOrUpdateDynamicString("MEMCARD_TRC_1", option1);
        // The request counts as handled even without a popup service, as the dynamic strings are
        // already up to date.
        ms_bOnUpdateGuildlineCallback = false;
        if (notices != nullptr) {
            notices->UpdateTRCPopup(Popup(text, option0, option1));
        }
    }
}

void PopupTRC::Stop() {
    if (Vant::iTRCPopupServices* const notices = Service<Vant::iTRCPopupServices>::Get()) {
        notices->ClearTRC();
    }
}

void HandlePopupInput(void*, long answer) {
    NStorage::MemvoGame* game = StorageGame();
    if (game == nullptr) {
        return;
    }
    KRELL::MEMCARD::TRCMessages& m = game->m_TRCMessages;
    // With two options, answers 0 and 1 pass, while -1 and 2 are ignored and leave the message
    // waiting.
    if (m.m_bWaitingForResponse && answer >= 0 && answer < m.m_nOptions) {
        game->SelectOption(static_cast<int>(answer));
        m.Clear(true);
    }
}

}  // namespace Presentation
