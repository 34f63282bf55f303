// The game's listener: each step it hands the camera's position and axes to the audio module's listener.
#pragma once

namespace audio {
class ListenerHandler;
}

class AudioListener {
public:
    // Hands the game's units to the listener handler.
    void Init(audio::ListenerHandler* handler);
    // The camera manager's view: position row wa, front row za, up row ya.
    void Update(audio::ListenerHandler* handler) const;

    float mGameUnitsPerMeter = 1.0f;
    bool mDisplay = false;
};
