// The sixteen sound-effect emitter slots that timeline sounds play on: a sound takes the first slot whose
// emitter is not playing; while all sixteen play, a further sound is dropped.
#pragma once
#include <cstdint>

namespace audio {
class IEmitter;
}

class cMiniGameSfxSlots {
public:
    static constexpr std::uint32_t kNumSlots = 16;

    // False when every slot is playing (nothing is started).
    bool Play(const char* category, const char* event);
    // Gives every emitter back.
    void Reset();

private:
    audio::IEmitter* mapEmitters[kNumSlots] = {};
    std::uint32_t mauCategory[kNumSlots] = {};
};

extern cMiniGameSfxSlots gMiniGameSfxSlots;
