// What the popup manager needs of a prompt screen: its three text objects and where its responses go.
// The prompt screen lives above the engine and implements this.
#pragma once
#include <cstdint>

#include "foundation/containers/callback.h"

class FEObject;

enum EPromptResponse : std::int32_t { PROMPT_RESPONSE0 = 0, PROMPT_RESPONSE1 = 1 };

class iPopupPrompt {
public:
    enum EText : int { kMessage, kResponse0, kResponse1 };

    virtual ~iPopupPrompt() = default;
    // The screen's text object, or null when the package has none.
    [[nodiscard]] virtual FEObject* PromptText(EText which) = 0;
    virtual void SetPromptCallback(const Callback1<EPromptResponse>& callback) = 0;
};
