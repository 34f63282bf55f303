// The handlers an external audio tool would drive: they hold the service handlers it would reach, the hashes
// of its commands, and a few idle emitters of their own. Nothing in the game sends them commands; they live
// from the audio module's start to its end.
#pragma once
#include <array>
#include <cstdint>

namespace audio {

class AudioServicesHandler;
class ChannelMusicHandler;
class IEmitter;
namespace services {
class SFXHandler;
class MixerHandler;
}  // namespace services

class GUISFXHandler {
public:
    static constexpr std::size_t kEmitters = 10;
    struct GUISFXEmitter {
        IEmitter* mpEmitter = nullptr;
        unsigned int mEvent = 0;
    };

    // Makes its emitters with no category; false without the services or the handler.
    bool Init(AudioServicesHandler* services, services::SFXHandler* sfx);
    bool DeInit();
    [[nodiscard]] const std::array<GUISFXEmitter, kEmitters>& Emitters() const { return mEmitterPool; }

private:
    AudioServicesHandler* mpAudioServicesHandler = nullptr;
    services::SFXHandler* mpSFXHandler = nullptr;
    std::array<GUISFXEmitter, kEmitters> mEmitterPool{};
};

class GUISpeechHandler {
public:
    bool Init(AudioServicesHandler* services, services::SFXHandler* sfx);
    bool DeInit();

private:
    AudioServicesHandler* mpAudioServicesHandler = nullptr;
    services::SFXHandler* mpSFXHandler = nullptr;
    IEmitter* mpEmitter = nullptr;
};

class GUIMusicHandler {
public:
    bool Init(AudioServicesHandler* services, ChannelMusicHandler* music);
    bool DeInit() { return true; }

private:
    AudioServicesHandler* mpAudioServicesHandler = nullptr;
    ChannelMusicHandler* mpMusicHandler = nullptr;
};

class GUIMixerHandler {
public:
    bool Init(AudioServicesHandler* services, services::MixerHandler* mixer);
    bool DeInit() { return true; }

private:
    AudioServicesHandler* mpAudioServicesHandler = nullptr;
    services::MixerHandler* mpMixerHandler = nullptr;
};

class GUIAudioEventHandler {
public:
    // The tool's commands, in the order of their hashes.
    static constexpr std::array<const char*, 14> kCommands = {
        "musicevent",    "ambienceevent", "sfxevent",     "speechevent",    "stopallsfx",
        "stopsfx",       "stopspeech",    "stopmusic",    "pausemusic",     "stopambience",
        "pauseambience", "setsnapshot",   "holdsnapshot", "releasesnapshot"};

    bool Init(AudioServicesHandler* services, GUISFXHandler* sfx, GUIMusicHandler* music, GUISpeechHandler* speech,
              GUIMixerHandler* mixer);
    bool DeInit() { return true; }
    [[nodiscard]] const std::array<unsigned int, kCommands.size()>& CommandHashes() const { return mCommandHash; }

private:
    AudioServicesHandler* mpAudioServicesHandler = nullptr;
    GUISFXHandler* mpGUISFXHandler = nullptr;
    GUIMusicHandler* mpGUIMusicHandler = nullptr;
    GUISpeechHandler* mpGUISpeechHandler = nullptr;
    GUIMixerHandler* mpGUIMixerHandler = nullptr;
    std::array<unsigned int, kCommands.size()> mCommandHash{};
};

}  // namespace audio
