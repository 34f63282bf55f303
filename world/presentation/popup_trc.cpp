#include "world/presentation/popup_trc.h"

#include "game/scene/message/message_box.h"
#include "world/presentation/storage_game.h"

namespace Presentation {

PopupTRC gPopupTRC;

namespace {

const char16_t* OrEmpty(const char16_t* text) {
    return text != nullptr && text[0] != 0 ? text : EmptyString;
}

Vant::cVNGameSceneMessageBox::TRCPopup Popup(const char16_t* message, const char16_t* button0,
                                             const char16_t* button1) {
    Vant::cVNGameSceneMessageBox::TRCPopup popup;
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
    if (!Vant::gVNGameSceneMessageBox.IsTRCShown() && message != nullptr && message[0] != 0) {
        Vant::gVNGameSceneMessageBox.DisplayTRCPopup(Popup(nullptr, nullptr, nullptr));
        ms_bOnUpdateGuildlineCallback = true;
    }
    if (ms_bOnUpdateGuildlineCallback) {
        const KRELL::MEMCARD::TRCMessages& m = game->m_TRCMessages;
        ms_bOnUpdateGuildlineCallback = false;
        Vant::gVNGameSceneMessageBox.UpdateTRCPopup(
            Popup(OrEmpty(m.GetTRCMessage()), OrEmpty(m.GetMessageOption(0)), OrEmpty(m.GetMessageOption(1))));
    }
}

void PopupTRC::Stop() {
    Vant::gVNGameSceneMessageBox.ClearTRC();
}

void HandlePopupInput(void*, long answer) {
    NStorage::MemvoGame* game = StorageGame();
    if (game == nullptr) {
        return;
    }
    KRELL::MEMCARD::TRCMessages& m = game->m_TRCMessages;
    if (m.m_bWaitingForResponse && answer >= 0 && answer < m.m_nOptions) {
        game->SelectOption(static_cast<int>(answer));
        m.Clear(true);
    }
}

}  // namespace Presentation
