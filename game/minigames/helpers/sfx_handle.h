// A looping sound held on an emitter of its own, so that its pitch can follow what makes it: started
// unless it plays, restarted when it has gone idle, and given back when stopped.
#pragma once

namespace audio {
class IEmitter;
}

class cSFXHandle {
public:
    void Set(const char* category, const char* event) {
        mpCategory = category;
        mpEvent = event;
    }
    void Play(float pitch);
    void Stop();
    [[nodiscard]] bool IsHeld() const { return mpEmitter != nullptr; }

private:
    const char* mpCategory = nullptr;
    const char* mpEvent = nullptr;
    audio::IEmitter* mpEmitter = nullptr;
};
