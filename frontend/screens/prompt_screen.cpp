/*
 * Passes the popup's two response messages on to the callback set through the prompt interface,
 * and hands out the text objects by role.
 */
#include "frontend/screens/prompt_screen.h"

#include "frontend/engine/feng/fe_object.h"

cFePrompt::~cFePrompt() {
    // Detaching keeps the manager from holding a pointer to a destroyed prompt; the manager itself
    // may already be gone.
    if (PopupManager* manager = PopupManager::Instance()) {
        manager->DetachPrompt(this);
    }
}

FEObject* cFePrompt::PromptText(const EText which) {
    switch (which) {
        case kMessage:
            return m_Message.object;
        case kResponse0:
            return m_Response0.object;
        case kResponse1:
            return m_Response1.object;
    }
    return nullptr;
}

void cFePrompt::Respond(const GUIString& text, const EPromptResponse response) const {
    // A response without a text object still counts as available; only an object flagged as
    // ignored blocks the callback.
    if (text.object == nullptr || (text.object->Flags & kFlagIgnore) == 0) {
        m_Callback(response);
    }
}

void cFePrompt::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                    FEPackage* package) {
    if (msg == kMsgResponse0) {
        Respond(m_Response0, PROMPT_RESPONSE0);
    } else if (msg == kMsgResponse1) {
        Respond(m_Response1, PROMPT_RESPONSE1);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}
