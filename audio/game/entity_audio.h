// What the entity plug-ins use of game audio: emitters by sound category, the ambience, collision-sound and
// music managers of the audio manager. Each manager is absent (null) until game audio installs it, and
// then the calls do nothing and make no emitters.
#pragma once
#include <cstdint>

#include "audio/game/game_audio_services.h"
#include "audio/runtime/audio_main.h"

struct AudioCollisionInfo;

namespace AudioPriority {
enum EAudioPriority : std::int32_t { ePriorityLow = 0, ePriorityNormal = 1, ePriorityHigh = 2 };
}

class AmbienceManager {
public:
    virtual ~AmbienceManager() = default;
    // The emitter of the slot that plays the event, or null.
    virtual audio::IEmitter* Play(std::uint32_t category, std::uint32_t event, AudioPriority::EAudioPriority priority,
                                  bool flag, const cVector& position) = 0;
    // Moves a playing stream; false when no such stream plays.
    virtual bool SetEmitterPosition(std::uint32_t /*category*/, std::uint32_t /*event*/, const cVector& /*position*/) {
        return false;
    }
    virtual void StopStream(std::uint32_t /*category*/, std::uint32_t /*event*/) {}
    virtual void SetFadeTime(std::uint32_t /*ms*/) {}
    virtual void Pause(bool /*pause*/) {}
};

class AudioCollisionManager {
public:
    virtual ~AudioCollisionManager() = default;
    virtual void Notify(AudioCollisionInfo* info, bool flag) = 0;
};

class MusicConductor {
public:
    virtual ~MusicConductor() = default;
    virtual void PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t eventId) = 0;
    // Passes a trigger's line to the wander music, which does nothing with it in this game.
    virtual void ExitedTrigger(std::uint32_t /*id*/) {}
};

class EmitterPool {
public:
    virtual ~EmitterPool() = default;
    virtual audio::IEmitter* CreateSFXEmitter(std::uint32_t category) = 0;
    virtual void RemoveEmitter(audio::IEmitter* emitter) = 0;
};

struct AudioManager {
    MusicConductor* mpMusicConductor = nullptr;
    AmbienceManager* mpAmbienceManager = nullptr;
    AudioCollisionManager* mpCollisionManager = nullptr;
    EmitterPool* mpEmitters = nullptr;
};

inline AudioManager gAudioManager;

namespace audio::helper {

// Null without audio.
[[nodiscard]] inline IEmitter* CreateSFXEmitter(std::uint32_t category) {
    return gAudioManager.mpEmitters != nullptr ? gAudioManager.mpEmitters->CreateSFXEmitter(category) : nullptr;
}
[[nodiscard]] inline IEmitter* CreateStreamingEmitter(std::uint32_t category, std::uint32_t event,
                                                      AudioPriority::EAudioPriority priority) {
    return gAudioManager.mpAmbienceManager != nullptr
               ? gAudioManager.mpAmbienceManager->Play(category, event, priority, false,
                                                       cVector(0.0f, 0.0f, 0.0f, 1.0f))
               : nullptr;
}
inline void RemoveEmitter(IEmitter* emitter) {
    if (emitter != nullptr && gAudioManager.mpEmitters != nullptr) {
        gAudioManager.mpEmitters->RemoveEmitter(emitter);
    }
}

}  // namespace audio::helper
