// What the screens read of the in-game message box: the dialog text the message overlays copy, whether a
// reminder is up (the property overlay fades it while it shows) and the player the controller mask follows.
// The box derives from the record and installs itself in the slot during static construction; an empty slot
// reads as a box that shows nothing.
#pragma once

#include "foundation/core/service.h"

namespace Vant {

class cVNBasePlayer;

struct cMessageBoxRecord {
    static constexpr int kTitleLength = 64;
    static constexpr int kMessageLength = 256;

    char16_t m_paCurrentDialogTitle[kTitleLength] = {};
    char16_t m_paCurrentDialogMessage[kMessageLength] = {};
    cVNBasePlayer* m_pMessageFocusPlayer = nullptr;  // null when the message concerns nobody
    bool m_ShowingReminder = false;                  // the property overlay asks it to fade while the overlay is in
};

[[nodiscard]] inline const cMessageBoxRecord& ShownMessageBox() {
    static const cMessageBoxRecord kNone{};
    const cMessageBoxRecord* const box = Service<cMessageBoxRecord>::Get();
    return box != nullptr ? *box : kNone;
}

}  // namespace Vant
