// The popup's prompt screen: turns the package's "Response0" and "Response1" notifications into the
// popup's callback, unless that response's text object is set to be ignored. The popup manager reaches
// it through its prompt interface while it is attached.
#pragma once
#include <cstdint>

#include "foundation/containers/callback.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/popup/popup_manager.h"
#include "frontend/screens/fe_menu_screen.h"

// A wrapper of one text object of a screen.
struct GUIString {
    FEObject* object = nullptr;
};

class cFePrompt : public cFeMenuScreen, public iPopupPrompt {
public:
    static constexpr std::uint32_t kMsgResponse0 = FEHashUpper("Response0");
    static constexpr std::uint32_t kMsgResponse1 = FEHashUpper("Response1");
    static_assert(kMsgResponse0 == 0xAF10263Eu && kMsgResponse1 == 0xAF10263Fu);

    explicit cFePrompt(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFePrompt() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;

    [[nodiscard]] FEObject* PromptText(EText which) override;
    void SetPromptCallback(const Callback1<EPromptResponse>& callback) override { m_Callback = callback; }

    GUIString m_Message;
    GUIString m_Response0;
    GUIString m_Response1;
    Callback1<EPromptResponse> m_Callback;

private:
    void Respond(const GUIString& text, EPromptResponse response) const;
};
