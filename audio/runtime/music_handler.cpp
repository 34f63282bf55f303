/*
 * Drives one music channel through a PathEmitter and passes loaded projects through a registration
 * turn with two slots. CreateResource offers a resource in mpResources, SetCurrentRes moves it to
 * mpCurResLoading and registers its track, and Pending polls it until its bank is ready or has
 * failed, then takes the next. Channel calls do not depend on the turn: they act on mpEmitter,
 * while mPaused records pauses made through the handler. Init comes first, because the resource
 * and emitter managers are reached through the services it stores.
 */
#include "audio/runtime/music_handler.h"

#include "audio/engine/core/snd_system.h"
#include "audio/engine/music/path_player.h"
#include "audio/runtime/services/path_emitter.h"
#include "audio/runtime/services/path_resource.h"
#include "platform/os/os_report.h"

namespace audio {

ChannelMusicHandler::~ChannelMusicHandler() {
    // Closes under the emitter's own category, since CloseChannel ignores an id that does not
    // match it.
    if (mpEmitter != nullptr) {
        CloseChannel(static_cast<int>(mpEmitter->GetResourceId().mCategory));
    }
}

bool ChannelMusicHandler::Init(AudioServicesHandler* services) {
    mpAudioServicesHandler = services;
    return services != nullptr;
}

bool ChannelMusicHandler::CreateResource(const int id, void* data, const std::uint32_t size, const char* dir) {
    ResourceManager* const resources =
        mpAudioServicesHandler != nullptr ? mpAudioServicesHandler->GetResourceManager() : nullptr;
    if (resources == nullptr) {
        return false;
    }
    auto* const resource = new PathResource(id);
    if (resource == nullptr) {
        return false;
    }
    bool made = false;
    if (resource->OnLoaded(data, size, dir)) {
        AddToResList(resource);
        // This reference outlasts the DecRef below and is the one RemoveResource gives back. When
        // OnLoaded refuses the file nothing is added, so that DecRef drops the creator's
        // reference.
        resource->AddRef();
        resources->Add(resource);
        made = true;
    }
    resource->DecRef();
    return made;
}

bool ChannelMusicHandler::RemoveResource(const int id) {
    ResourceManager* const resources =
        mpAudioServicesHandler != nullptr ? mpAudioServicesHandler->GetResourceManager() : nullptr;
    Resource* const found = resources != nullptr ? resources->Find(id) : nullptr;
    // The manager returns a plain Resource, so the type id has to match before the cast to
    // PathResource.
    if (found == nullptr || found->GetTypeId() != PathResource::kTypeId) {
        return false;
    }
    auto* const resource = static_cast<PathResource*>(found);
    // The turn must not reach a resource that is gone.
    if (mpResources == resource) {
        mpResources = nullptr;
    }
    if (mpCurResLoading == resource) {
        mpCurResLoading = nullptr;
    }
    // Unloading and removal come before DecRef, after which the resource may no longer exist.
    if (resource->IsValid()) {
        resource->OnUnloaded();
    }
    (void)resources->Remove(resource);
    resource->DecRef();
    return true;
}

int ChannelMusicHandler::CreateChannel(const int id) {
    if (id == 0 || mpEmitter != nullptr) {
        return -1;
    }
    EmitterManager* const emitters =
        mpAudioServicesHandler != nullptr ? mpAudioServicesHandler->GetEmitterManager() : nullptr;
    if (emitters == nullptr) {
        return 0;
    }
    auto* const emitter = new PathEmitter(id);
    if (emitter != nullptr) {
        if (const KRELL::audio::Mixer* mixer = mpAudioServicesHandler->GetMixer()) {
            // The key pairs the hash of "track" with the project id, so the fader is looked up per
            // project. Without a mixer the emitter is still added, with no bus attached.
            const KRELL::audio::CriteriaNode key{AudioServicesHandler::MakeHash("track"),
                                                 static_cast<std::uint32_t>(id)};
            emitter->AttachMixerBus(static_cast<std::uint32_t>(mixer->FindFader(key)));
        }
        emitters->Add(emitter);
    }
    mpEmitter = emitter;
    mPaused = false;
    mLastEventPlayed = -1;
    return 0;
}

void ChannelMusicHandler::CloseChannel(const int id) {
    // The id here is the project's, not the channel number 0 that the playing calls take.
    if (id == 0 || mpEmitter == nullptr || static_cast<int>(mpEmitter->GetResourceId().mCategory) != id) {
        return;
    }
    // The emitter is stopped and taken off the manager before it is deleted, so the manager is not
    // left holding a dead pointer.
    mpEmitter->Stop();
    if (EmitterManager* emitters =
            mpAudioServicesHandler != nullptr ? mpAudioServicesHandler->GetEmitterManager() : nullptr) {
        (void)emitters->Remove(mpEmitter);
    }
    delete mpEmitter;
    mpEmitter = nullptr;
    mPaused = false;
    mLastEventPlayed = -1;
}

int ChannelMusicHandler::GetChannel(const unsigned int category) const {
    // 0 is the channel number and means success; callers must compare with -1 and not test for
    // zero as failure.
    return mpEmitter != nullptr && mpEmitter->GetResourceId().mCategory == category ? 0 : -1;
}

void ChannelMusicHandler::PlayEvent(const int channel, const int event) {
    if (channel != 0 || event == 0 || mpEmitter == nullptr) {
        return;
    }
    // Clearing the flag along with the pause matters: left set, it would make UnHoldAll skip a
    // channel that is playing.
    if (mPaused) {
        mpEmitter->UnPause();
        mPaused = false;
    }
    mpEmitter->PlayEvent(static_cast<std::uint32_t>(event));
    mLastEventPlayed = event;
}

int ChannelMusicHandler::GetCurrentEvent(const int channel) const {
    // The last event is still reported after its music has ended by itself; only stopping, closing
    // or opening the channel sets it back to -1.
    return channel == 0 && mpEmitter != nullptr ? mLastEventPlayed : -1;
}

void ChannelMusicHandler::PauseChannel(const int channel) {
    if (channel == 0 && mpEmitter != nullptr) {
        mpEmitter->Pause();
        mPaused = true;
    }
}

void ChannelMusicHandler::UnPauseChannel(const int channel) {
    if (channel == 0 && mpEmitter != nullptr) {
        mpEmitter->UnPause();
        mPaused = false;
    }
}

void ChannelMusicHandler::StopChannel(const int channel) {
    if (channel != 0 || mpEmitter == nullptr) {
        return;
    }
    if (mPaused) {
        mpEmitter->UnPause();
        mPaused = false;
    }
    mpEmitter->Stop();
    mLastEventPlayed = -1;
}

bool ChannelMusicHandler::IsPlaying() const {
    return mpEmitter != nullptr && mpEmitter->IsPlaying();
}

void ChannelMusicHandler::UnHoldAll() {
    if (mpEmitter != nullptr && !mPaused) {
        mpEmitter->UnPause();
    }
}

void ChannelMusicHandler::PathBranch(const int value) {
    // Held until the function returns, so PATH_control runs inside the sound system's critical
    // section.
    const SNDSYSCRITICAL critical;
    if (PATH_control(-1, static_cast<unsigned>(value)) < 0) {
        OSReport("Failed to jump to PATH position\n");
    }
}

// A resource already waiting keeps the slot; one offered meanwhile is not queued behind it.
void ChannelMusicHandler::AddToResList(PathResource* resource) {
    if (mpResources == nullptr) {
        mpResources = resource;
    }
}

// Answers 1 when a resource was taken from the waiting slot, even if its track then failed to
// register, and 0 only when none waited. The slot is emptied first, which lets AddToResList accept
// the next resource.
int ChannelMusicHandler::SetCurrentRes() {
    mpCurResLoading = mpResources;
    mpResources = nullptr;
    if (mpCurResLoading == nullptr) {
        return 0;
    }
    if (!mpCurResLoading->RegisterTrack()) {
        // Reported by the resource; the turn goes on without it.
        OSReport("music project %s not registered; its events will not play\n",
                 mpCurResLoading->Project().Name() != nullptr ? mpCurResLoading->Project().Name() : "");
        mpCurResLoading = nullptr;
    }
    return 1;
}

// Moves the turn on as well as reporting it. If the current resource is ready and another waits,
// the waiting one is taken and the answer is true once it registers; if none waits, the answer is
// false. With nothing current it only reports a waiting resource and leaves the start to
// StartBankLoading.
bool ChannelMusicHandler::Pending() {
    if (mpCurResLoading != nullptr) {
        if (mpCurResLoading->IsReady()) {
            (void)SetCurrentRes();
        } else if (mpCurResLoading->BankLoadFailed()) {
            OSReport("music project %s: its first sub-bank did not load; its events will not play\n",
                     mpCurResLoading->Project().Name());
            mpCurResLoading = nullptr;
            (void)SetCurrentRes();
        }
        return mpCurResLoading != nullptr;
    }
    return mpResources != nullptr;
}

void ChannelMusicHandler::StartBankLoading() {
    // A resource whose bank is still loading keeps the turn; taking another here would overwrite
    // it.
    if (mpCurResLoading == nullptr) {
        (void)SetCurrentRes();
    }
}

}  // namespace audio
