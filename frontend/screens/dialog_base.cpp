/*
 * Runs a dialog's life from opening to the report of its result. Initialize takes the pointers,
 * starts any speech, builds the content and begins the fade up; from then on the update message
 * drives hiding, restarts, the time-out and the fade. A close has two stages: ClosingDialog asks
 * the callback and starts a fade down, and CloseDialog runs when that fade reaches its end. The
 * result goes from the shared data record into the dialog itself, and the destructor hands it to
 * the callback.
 */
#include "frontend/screens/dialog_base.h"

#include <algorithm>
#include <cstring>

#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"

namespace {

constexpr std::uint32_t kAlphaOffset = 12;  // b, g, r, a as 32-bit words

FEInterface* Interface() {
    return gFEngManager.mpFEInterface;
}

}  // namespace

// Copied as bytes because DataAt gives a byte pointer. Objects with no data at that offset are
// left alone.
bool SetAlphaCallback::Callback(FEObject* object) {
    if (std::uint8_t* alpha = object->DataAt(kAlphaOffset, 4); alpha != nullptr) {
        std::memcpy(alpha, &m_Alpha, 4);
    }
    return true;
}

// Puts the shared record back to its defaults, apart from m_InternalWidth, which keeps its value.
void DialogBase::DialogDataBase::Clear() {
    m_PlayerId = -1;
    m_pAudioHash = nullptr;
    m_Result = DialogResult::UNINITIALISED;
    m_pCallback = nullptr;
    m_TurnOffPointerOnClose = true;
    m_TimeoutMs = 0;
    m_Restart = false;
    m_Hidden = false;
}

const char16_t* DialogBase::DialogDataBase::GetLocalisedText(const char* key) {
    return key != nullptr ? KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key)) : nullptr;
}

// Works from the dialog's own copies: the derived part is already destroyed, so the pure virtual
// GetDialogDataInternal cannot be called here. The audio callback is cleared so that a speech
// still playing cannot call a dead dialog.
DialogBase::~DialogBase() {
    if (mpCallback != nullptr) {
        mpCallback->OnClose(this, mResult);
    }
    gAudioInterface.ClearCallback(this);
}

void DialogBase::Initialize(const std::uint32_t defaultButtonHash, const std::uint32_t defaultButtonTextHash) {
    cFeMenuScreen::Initialize();
    DialogDataBase* data = GetDialogDataInternal();
    FEPackage* package = GetPackage();
    if (FEInterface* iface = Interface(); m_bTakePointerControl && iface != nullptr) {
        for (long p = 0; p < 4; ++p) {
            // Saved before being switched off, so that CloseDialog can put back each pointer's
            // earlier state.
            m_bPointerEnabled[p] = iface->GetPointerEnabled(p);
            iface->SetPointerEnabled(p, false);
        }
        if (data->m_PlayerId == -1) {
            iface->SetCurrentPointerToGeneric();
            if (package != nullptr) {
                package->Controllers = 0xFF;
            }
        } else {
            iface->SetCurrentPointerToPlayer(data->m_PlayerId);
            if (package != nullptr) {
                package->Controllers = VantorFEng::DetermineControlMaskByPlayerId(data->m_PlayerId);
            }
        }
        iface->SetCurrentPointerEnabled(true);
    }
    m_uiDefaultButtonHash = defaultButtonHash;
    m_uiDefaultButtonTextHash = defaultButtonTextHash;
    if (data->m_pAudioHash != nullptr) {
        gAudioInterface.PlaySpeech(data->m_pAudioHash, this);
        // Input is held only when there is a default button to bring back; without one the speech
        // plays and input stays as it was.
        if (m_uiDefaultButtonHash != 0) {
            if (package != nullptr) {
                package->bInputEnabled = false;
            }
            m_SpeechHoldsInput = true;
            IgnoreAndHideObject(m_uiDefaultButtonHash);
            IgnoreAndHideObject(m_uiDefaultButtonTextHash);
        }
    }
    // Built before the fade starts, because StartFade writes alpha 0 at once and the new content
    // has to be covered by that.
    BuildOrUpdateDialog();
    m_TimeoutRemainingMs = data->m_TimeoutMs;
    StartFade(DialogFadeState::FadingUp);
}

// A zero hash means there is nothing to release. Both hashes are zeroed at the end, so a second
// call does nothing.
void DialogBase::VorblePlayEnd(Vorble2Element*, Vorble2CallState&) {
    if (m_uiDefaultButtonHash == 0) {
        return;
    }
    m_SpeechHoldsInput = false;
    if (FEPackage* package = GetPackage(); package != nullptr) {
        package->bInputEnabled = true;
    }
    UnIgnoreAndUnHideObject(m_uiDefaultButtonHash);
    UnIgnoreAndUnHideObject(m_uiDefaultButtonTextHash);
    SetInitialButton(0);
    SetInitialButton(m_uiDefaultButtonHash);
    m_uiDefaultButtonHash = 0;
    m_uiDefaultButtonTextHash = 0;
}

void DialogBase::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                     FEPackage* package) {
    if (msg == kMsgUpdate) {
        DialogDataBase* data = GetDialogDataInternal();
        const auto elapsed = static_cast<std::int32_t>(param);
        // Hiding is settled first, since the restart below acts on m_Hidden. A restart asked for
        // while hidden is dropped, as its flag is cleared either way.
        UpdateHiddenStatus();
        if (data->m_Restart) {
            if (!m_Hidden) {
                if (m_DialogFadeState == DialogFadeState::FadingDownToClose ||
                    m_DialogFadeState == DialogFadeState::FadingDownToHide) {
                    // A close called back: the dialog takes input again, unless its speech still holds it.
                    if (FEPackage* own = GetPackage();
                        own != nullptr && m_DialogFadeState == DialogFadeState::FadingDownToClose &&
                        !m_SpeechHoldsInput) {
                        own->bInputEnabled = true;
                    }
                    m_DialogFadeState = DialogFadeState::FadingUp;
                    // Mirrors the time left so that the brightness does not jump. With 200 of 500
                    // left the alpha is 102; turned round, 300 are left and the alpha is 255 -
                    // 153, again 102.
                    m_DialogRemainingFadeTime = kFadeTime - m_DialogRemainingFadeTime;
                }
                m_TimeoutRemainingMs = data->m_TimeoutMs;
            }
            data->m_Restart = false;
        }
        // Zero means no time-out, so one that has run out does not fire again, even if the
        // callback refuses the close, until a restart reloads it.
        if (m_TimeoutRemainingMs > 0) {
            m_TimeoutRemainingMs -= elapsed;
            if (m_TimeoutRemainingMs <= 0) {
                m_TimeoutRemainingMs = 0;
                ClosingDialog(DialogResult::UNINITIALISED);
            }
        }
        CheckFade(elapsed);
        // If CheckFade has just closed the dialog, the record's callback is already null and gets
        // no further update.
        if (data->m_pCallback != nullptr) {
            data->m_pCallback->OnUpdate(this);
        }
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

// The record holds the wish and m_Hidden what has been acted on, so a fade starts only when the
// two differ.
void DialogBase::UpdateHiddenStatus() {
    const DialogDataBase* data = GetDialogDataInternal();
    if (data->m_Hidden && !m_Hidden) {
        StartFade(DialogFadeState::FadingDownToHide);
        m_Hidden = true;
    } else if (!data->m_Hidden && m_Hidden) {
        StartFade(DialogFadeState::FadingUp);
        m_Hidden = false;
    }
}

// The zero-length step applies the first alpha at once: 0 when fading up, 255 when fading down.
void DialogBase::StartFade(const DialogFadeState::Enum state) {
    m_DialogFadeState = state;
    m_DialogRemainingFadeTime = kFadeTime;
    CheckFade(0);
}

void DialogBase::CheckFade(const std::int32_t elapsed) {
    if (m_DialogFadeState == DialogFadeState::None) {
        return;
    }
    m_DialogRemainingFadeTime = std::max(0, m_DialogRemainingFadeTime - elapsed);
    // Integer division rounds down: 125 left gives 63, so a fade down shows 63 and a fade up 192.
    // At 0 left they end on exactly 0 and 255.
    const std::int32_t b = m_DialogRemainingFadeTime * 255 / kFadeTime;
    if (const FEPackage* package = GetPackage(); package != nullptr) {
        SetAlphaCallback alpha(m_DialogFadeState == DialogFadeState::FadingUp ? 255 - b : b);
        (void)package->ForAllObjects(alpha);
    }
    if (m_DialogRemainingFadeTime == 0) {
        const DialogFadeState::Enum ended = m_DialogFadeState;
        m_DialogFadeState = DialogFadeState::None;
        if (ended == DialogFadeState::FadingDownToClose) {
            CloseDialog();
        }
    }
}

void DialogBase::PressButton(const DialogResult::Enum result) {
    SoundPress();
    ClosingDialog(result);
}

// A refusal returns before anything has changed. Otherwise input goes off during the fade, so no
// second button can be pressed.
void DialogBase::ClosingDialog(const DialogResult::Enum result) {
    DialogDataBase* data = GetDialogDataInternal();
    if (data->m_pCallback != nullptr && !data->m_pCallback->OnClosing(this, result)) {
        return;
    }
    data->m_Result = result;
    if (FEPackage* package = GetPackage(); package != nullptr) {
        package->bInputEnabled = false;
    }
    StartFade(DialogFadeState::FadingDownToClose);
}

void DialogBase::CloseDialog() {
    DialogDataBase* data = GetDialogDataInternal();
    if (FEPackage* package = GetPackage(); package != nullptr) {
        VantorFEng::PopPackage(package);
    }
    if (FEInterface* iface = Interface(); m_bTakePointerControl && iface != nullptr) {
        if (data->m_TurnOffPointerOnClose) {
            iface->SetCurrentPointerEnabled(false);
            iface->SetCurrentPointerToGeneric();
        }
        // The saved states go back last, after the current pointer has been dealt with.
        for (long p = 0; p < 4; ++p) {
            iface->SetPointerEnabled(p, m_bPointerEnabled[p]);
        }
    }
    // The copy keeps the result from being overwritten when the record is filled again before this
    // dialog is destroyed.
    if (data->m_pCallback != nullptr) {
        mpCallback = data->m_pCallback;
        mResult = data->m_Result;
        data->m_pCallback = nullptr;  // the record is free for the next dialog
    }
}
