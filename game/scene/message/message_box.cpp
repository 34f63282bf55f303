#include "game/scene/message/message_box.h"

namespace Vant {

void cVNGameSceneMessageBox::DisplayTRCPopup(const TRCPopup& popup) {
    mShown = true;
    UpdateTRCPopup(popup);
}

void cVNGameSceneMessageBox::UpdateTRCPopup(const TRCPopup& popup) {
    mMessage = popup.pMessage != nullptr ? popup.pMessage : u"";
    mButton0 = popup.pButton0Message != nullptr ? popup.pButton0Message : u"";
    mButton1 = popup.pButton1Message != nullptr ? popup.pButton1Message : u"";
    mOnClosing = popup.OnClosingResponseCallBack;
    mOnClose = popup.OnCloseResponseCallBack;
}

void cVNGameSceneMessageBox::ClearTRC() {
    mShown = false;
    mMessage.clear();
    mButton0.clear();
    mButton1.clear();
    mOnClosing = nullptr;
    mOnClose = Callback1<long>{};
}

void cVNGameSceneMessageBox::AnswerTRC(long button) {
    if (!mShown) {
        return;
    }
    void (*onClosing)() = mOnClosing;
    const Callback1<long> onClose = mOnClose;
    ClearTRC();  // a callback may show the next notice
    if (onClosing != nullptr) {
        onClosing();
    }
    onClose(button);
}

}  // namespace Vant
