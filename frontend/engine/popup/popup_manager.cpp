/*
 * Keeps a single popup manager, made on demand, also through a service hook, and driven by the
 * running tick. Activate makes a message current and the tick completes it once no result callback
 * is waiting; a shared blank message stands for none, so the current pointer is never null. An
 * attached prompt reports its choice through OnPromptChoice. Pauses are counted, and completing a
 * freezing message takes one off.
 */
#include "frontend/engine/popup/popup_manager.h"

#include "foundation/memory/named_new.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/loop/loop_messages.h"
#include "framework/services/service_hooks.h"
#include "frontend/engine/feng/fe_object.h"

PopupMessage gTempHardcodedMessageStrings[ePopupMessage_Count] = {};
PopupMessage gPopupTitleMessage("GUI_POPUP_TITLE", "GUI_NEWGAME", "GUI_LOADGAME", false, false, "Confirm.fng");
PopupMessage gPopupMemoryCardMessage("MEMCARD_TRC", "MEMCARD_TRC_0", "MEMCARD_TRC_1", true, false, "Confirm.fng");

namespace {

bool OpenPopupManager(const char* /*allocationName*/) {
    return PopupManager::Create() != nullptr;
}

// The value itself is not used; initialising it installs the hook.
const bool gPopupHookInstalled = [] {
    KRELL::InstallServiceHook(KRELL::ExternalService::PopupManager, {&OpenPopupManager, nullptr});
    return true;
}();

}  // namespace

PopupManager* PopupManager::Create() {
    if (mInstance == nullptr) {
        mInstance = new ("TEV::PopupManager") PopupManager();
        mInstance->LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, kPriority);
        mInstance->LinkMsg(ZTS::iMsgDoRender, nullptr, kPriority);
    }
    return mInstance;
}

void PopupManager::Destroy() {
    if (mInstance == nullptr) {
        return;
    }
    // The active message is completed first, since that may have to resume the game flow and needs
    // the manager alive.
    if (mInstance->IsActive()) {
        mInstance->Deactivate();
    }
    if (mInstance->m_MessageBox != nullptr) {
        mInstance->m_MessageBox->SetPromptCallback({});  // its context is about to go
    }
    mInstance->UnLinkMsg(ZTS::iMsgGSCRunningTick);
    mInstance->UnLinkMsg(ZTS::iMsgDoRender);
    delete mInstance;
    mInstance = nullptr;
}

PopupManager::~PopupManager() = default;

void PopupManager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgGSCRunningTick.Is(msg)) {
        SimUpdate();
    } else if (ZTS::iMsgDoRender.Is(msg)) {
        RenderUpdate();
    }
}

// An active message is not replaced, and a hint is dropped while hints are off or once it has been
// played. Accepting a message lets go of a prompt attached earlier.
void PopupManager::Activate(PopupMessage& message, const Callback1<long>& /*callback*/) {
    if ((!mHintsEnabled && message.m_PlayOnce) || IsActive()) {
        return;
    }
    mCurrentMessage = &message;
    if (message.m_PlayOnce && message.m_BeenPlayed) {
        mCurrentMessage = &noMessage;
        return;
    }
    // No prompt screen is ever attached: nothing shows, the callback is not kept, nothing pauses.
    m_MessageBox = nullptr;
}

// Callers check IsActive first; otherwise the shared blank message would be marked as played. The
// freeze flag must be read before the current message is reset.
void PopupManager::Complete() {
    mCurrentMessage->m_BeenPlayed = true;
    if (mCurrentMessage->m_FreezeGame) {
        UnpauseSim();
    }
    mCurrentMessage = &noMessage;
}

void PopupManager::SimUpdate() {
    // Activate keeps no callback, so a popup ends on the first tick after it. A callback that was
    // set would hold it until OnPromptChoice clears it.
    if (IsActive() && mResultCallback.IsEmpty()) {
        Complete();
    }
}

void PopupManager::Deactivate() {
    if (IsActive()) {
        Complete();
    }
}

void PopupManager::PauseSim() {
    if (++mSimPaused != 1) {
        return;
    }
    if (auto* flow = GameFlowStateController::GetInstance()) {
        (void)flow->SetTemporaryState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, nullptr);
    }
}

void PopupManager::UnpauseSim() {
    // The zero test keeps the unsigned count from wrapping. After two pauses the first call leaves
    // 1 and returns; the second reaches 0 and resumes.
    if (mSimPaused == 0 || --mSimPaused != 0) {
        return;
    }
    if (auto* flow = GameFlowStateController::GetInstance()) {
        (void)flow->RestoreFromTemporaryState();
    }
}

PopupMessage& PopupManager::Get(const EPopupMessage which) {
    const auto index = static_cast<std::int32_t>(which);
    // Numbers out of range fall back to entry 0: -1 and 18 do, while 17 is the last valid one.
    return gTempHardcodedMessageStrings[index >= 0 && index < ePopupMessage_Count ? index : 0];
}

namespace {

void LabelPromptText(iPopupPrompt& prompt, const iPopupPrompt::EText which, const char* key) {
    FEObject* const object = prompt.PromptText(which);
    // The type is tested before the cast, and a null key leaves the text as it is.
    if (key != nullptr && object != nullptr && object->Type == FE_String) {
        static_cast<FEString*>(object)->SetLabel(key);
    }
}

}  // namespace

void PopupManager::UpdateMessage(PopupMessage& message) {
    if (m_MessageBox == nullptr) {
        return;
    }
    LabelPromptText(*m_MessageBox, iPopupPrompt::kMessage, message.m_Message);
    LabelPromptText(*m_MessageBox, iPopupPrompt::kResponse0, message.m_ResponseStringId[0]);
    LabelPromptText(*m_MessageBox, iPopupPrompt::kResponse1, message.m_ResponseStringId[1]);
}

void PopupManager::IgnoreButton(const int which, const bool ignore) {
    if (m_MessageBox == nullptr || (which != 0 && which != 1)) {
        return;
    }
    FEObject* const object = m_MessageBox->PromptText(which == 0 ? iPopupPrompt::kResponse0 : iPopupPrompt::kResponse1);
    if (object == nullptr) {
        return;
    }
    if (ignore) {
        object->Flags |= kIgnoreFlag;
    } else {
        object->Flags &= ~kIgnoreFlag;
    }
}

void PopupManager::AttachPrompt(iPopupPrompt* prompt) {
    m_MessageBox = prompt;
    if (prompt != nullptr) {
        Callback1<EPromptResponse> choice;
        choice.function = [](void* context, const EPromptResponse response) {
            OnPromptChoice(static_cast<PopupManager*>(context), response);
        };
        choice.context = this;
        prompt->SetPromptCallback(choice);
    }
}

void PopupManager::DetachPrompt(const iPopupPrompt* prompt) {
    // The comparison lets an old prompt detach late without dropping a newer one that took its
    // place.
    if (prompt != nullptr && m_MessageBox == prompt) {
        m_MessageBox = nullptr;
    }
}

void PopupManager::OnPromptChoice(PopupManager* manager, const EPromptResponse response) {
    if (manager == nullptr) {
        return;
    }
    // The choice does not end the popup here: clearing the callback lets the next tick complete
    // it.
    manager->mResultCallback(response);
    manager->mResultCallback.Clear();
}
