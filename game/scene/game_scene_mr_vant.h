// The presenter's speech state as the screens see it: a screen that plays one of his lines marks him
// waiting for the stream and passes him as the line's callback, so he holds his next move until the
// line has ended.
#pragma once
#include "audio/game/audio_interface.h"

namespace Vant {

class cVNGameSceneMrVant : public Vorble2Callback {
public:
    void VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) override {
        (void)element;
        (void)state;
        mWaitingForSpeechStream = false;
        mPlayedSound = true;
    }

    bool mWaitingForSpeechStream = false;
    bool mPlayedSound = false;
};

inline cVNGameSceneMrVant gVNGameSceneMrVant;

}  // namespace Vant
