// The console's system notices (disc and save problems) that the save flows show over the game: a notice's
// texts and the callbacks that hear the player's answer. The board scene's message box shows them and
// installs this during static construction; an empty slot shows nothing.
#pragma once

#include "foundation/containers/callback.h"
#include "foundation/core/service.h"

namespace Vant {

struct TRCPopup {
    const char16_t* pMessage = nullptr;  // texts may be null
    const char16_t* pButton0Message = nullptr;
    const char16_t* pButton1Message = nullptr;
    bool (*OnClosingResponseCallBack)(long result) = nullptr;  // false keeps the notice open
    Callback1<long> OnCloseResponseCallBack;                   // with the chosen button
};

class iTRCPopupServices {
public:
    virtual ~iTRCPopupServices() = default;
    [[nodiscard]] virtual bool IsTRCShown() const = 0;
    virtual void DisplayTRCPopup(const TRCPopup& popup) = 0;
    virtual void UpdateTRCPopup(const TRCPopup& popup) = 0;
    virtual void ClearTRC() = 0;
};

}  // namespace Vant
