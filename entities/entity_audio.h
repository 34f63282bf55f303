// What the entity plug-ins use of game audio: emitters by sound category from the audio module's sound-effect
// handler, and the ambience, collision-sound and music managers of the audio manager. The audio manager module
// ("AudioManager", audio_manager.h) fills this record; each manager is absent (null) until it is made, and
// without the audio module the calls do nothing and make no emitters.
#pragma once
#include <cstdint>

#include "framework/services/audio_main.h"
#include "framework/services/game_audio_services.h"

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

struct MusicEvent;

class MusicConductor {
public:
    virtual ~MusicConductor() = default;
    virtual void PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t eventId) = 0;
    // Passes a trigger's line to the wander music, which does nothing with it in this game.
    virtual void ExitedTrigger(std::uint32_t /*id*/) {}
    // A wander event for the wander music (the level's wander script adds them).
    virtual void AddWanderEvent(std::uint16_t /*chapter*/, const MusicEvent& /*event*/, const char* /*location*/,
                                const char* /*prevlocation*/, std::uint32_t /*replayDelay*/, bool (* /*criteria*/)()) {}
};

struct AudioManager {
    MusicConductor* mpMusicConductor = nullptr;
    AmbienceManager* mpAmbienceManager = nullptr;
    AudioCollisionManager* mpCollisionManager = nullptr;
};

inline AudioManager gAudioManager;

namespace audio::helper {

// Null without the audio module, its sound-effect handler or room for an emitter.
[[nodiscard]] inline IEmitter* CreateSFXEmitter(std::uint32_t category) {
    SFXHandler* sfx = KRELL::Framework::gAudioMain != nullptr ? KRELL::Framework::gAudioMain->GetSFXHandler() : nullptr;
    int tag = static_cast<int>(category);
    return sfx != nullptr ? sfx->CreateSFXEmitter(tag) : nullptr;
}
[[nodiscard]] inline IEmitter* CreateStreamingEmitter(std::uint32_t category, std::uint32_t event,
                                                      AudioPriority::EAudioPriority priority) {
    return gAudioManager.mpAmbienceManager != nullptr
               ? gAudioManager.mpAmbienceManager->Play(category, event, priority, false,
                                                       cVector(0.0f, 0.0f, 0.0f, 1.0f))
               : nullptr;
}
// Stops the emitter; destroys it when the sound-effect handler made it.
inline void RemoveEmitter(IEmitter* emitter) {
    SFXHandler* sfx = KRELL::Framework::gAudioMain != nullptr ? KRELL::Framework::gAudioMain->GetSFXHandler() : nullptr;
    if (emitter != nullptr && sfx != nullptr) {
        sfx->RemoveEmitter(emitter);
    }
}

}  // namespace audio::helper
