// The presenter as the client of the lines the auction screen plays for him: the screen marks him waiting
// for the line's stream and passes him as its callback, and the line's end clears the wait and marks it
// played. The presenter derives from it and installs himself in the slot during static construction, with
// his behaviour; with the slot empty a line plays without a client.
#pragma once

#include "audio/game/game_sound_services.h"
#include "foundation/core/service.h"

namespace Vant {

class cMrVantSpeechClient : public Vorble2Callback {
public:
    void VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) override {
        (void)element;
        (void)state;
        mWaitingForSpeechStream = false;
        mPlayedSound = true;
    }

    bool mPlayedSound = false;
    bool mWaitingForSpeechStream = false;
};

}  // namespace Vant
