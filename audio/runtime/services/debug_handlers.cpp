/*
 * Connects the GUI handlers to the audio services and to the handlers they drive. Each Init
 * returns false before storing anything when a pointer it requires is null. The effect and speech
 * handlers also create emitters through the SFX handler and hand them back in DeInit, so that
 * handler must still exist by then.
 */
#include "audio/runtime/services/debug_handlers.h"

#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/sfx_handler.h"

namespace audio {

bool GUISFXHandler::Init(AudioServicesHandler* services, services::SFXHandler* sfx) {
    if (services == nullptr || sfx == nullptr) {
        return false;
    }
    mpAudioServicesHandler = services;
    mpSFXHandler = sfx;
    for (GUISFXEmitter& slot : mEmitterPool) {
        int none = 0;
        slot.mpEmitter = sfx->CreateEmitter(none);
    }
    return true;
}

bool GUISFXHandler::DeInit() {
    for (GUISFXEmitter& slot : mEmitterPool) {
        // A slot is empty if Init never ran or no emitter was made for it.
        if (slot.mpEmitter != nullptr && mpSFXHandler != nullptr) {
            mpSFXHandler->RemoveEmitter(slot.mpEmitter);
        }
        // Emptying the slot keeps a second DeInit from removing the same emitter again.
        slot = {};
    }
    return true;
}

bool GUISpeechHandler::Init(AudioServicesHandler* services, services::SFXHandler* sfx) {
    if (services == nullptr || sfx == nullptr) {
        return false;
    }
    mpAudioServicesHandler = services;
    mpSFXHandler = sfx;
    int none = 0;
    mpEmitter = sfx->CreateEmitter(none);
    return true;
}

bool GUISpeechHandler::DeInit() {
    if (mpEmitter != nullptr && mpSFXHandler != nullptr) {
        mpSFXHandler->RemoveEmitter(mpEmitter);
    }
    mpEmitter = nullptr;
    return true;
}

bool GUIMusicHandler::Init(AudioServicesHandler* services, ChannelMusicHandler* music) {
    if (services == nullptr || music == nullptr) {
        return false;
    }
    mpAudioServicesHandler = services;
    mpMusicHandler = music;
    return true;
}

bool GUIMixerHandler::Init(AudioServicesHandler* services, services::MixerHandler* mixer) {
    if (services == nullptr || mixer == nullptr) {
        return false;
    }
    mpAudioServicesHandler = services;
    mpMixerHandler = mixer;
    return true;
}

bool GUIAudioEventHandler::Init(AudioServicesHandler* services, GUISFXHandler* sfx, GUIMusicHandler* music,
                                GUISpeechHandler* speech, GUIMixerHandler* mixer) {
    // Only the services are required; the other four pointers are stored as given and may be null.
    if (services == nullptr) {
        return false;
    }
    mpAudioServicesHandler = services;
    mpGUISFXHandler = sfx;
    mpGUIMusicHandler = music;
    mpGUISpeechHandler = speech;
    mpGUIMixerHandler = mixer;
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        // Hashed once here, with each hash at the index of its command, so a matching hash also
        // gives the command's position in kCommands.
        mCommandHash[i] = AudioServicesHandler::MakeHash(kCommands[i]);
    }
    return true;
}

}  // namespace audio
