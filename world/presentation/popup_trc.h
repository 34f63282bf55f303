// The card-status popup: shows the save memory's current notice through the message box's system
// notice, refreshes it when the texts change, and hands the player's answer back.
#pragma once

namespace Presentation {

class PopupTRC {
public:
    // Registers for text changes and empties the card-status messages.
    void Start();
    // Opens the notice when a message is present, refreshes it after a change.
    void Update();
    void Stop();
    static void OnUpdateGuildlineCallback() { ms_bOnUpdateGuildlineCallback = true; }

    static inline bool ms_bOnUpdateGuildlineCallback = false;
};

extern PopupTRC gPopupTRC;
inline constexpr const char16_t* EmptyString = u"";

// The notice's answer: passed to the save memory when a message waits and the answer is one of its
// options.
void HandlePopupInput(void* popup, long answer);

}  // namespace Presentation
