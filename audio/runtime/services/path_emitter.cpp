/*
 * Plays events of one music project and keeps the volume of its tracks in step with a mixer bus.
 * Play looks the resource up again when none is held, finds the bus if there is none yet and
 * passes the event on; Update then sends the bus level to the tracks when it has changed and lets
 * go of a resource that is no longer valid. One selector addresses the whole project, so nothing
 * here works on a single track. The emitter holds a reference on its resource, but keeps the bus
 * as a plain pointer.
 */
#include "audio/runtime/services/path_emitter.h"

#include "audio/engine/core/snd_system.h"
#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_player.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/debug_sink.h"
#include "audio/runtime/services/path_resource.h"
#include "platform/os/os_report.h"

namespace audio {

namespace {

// The top four bits of a track selector, above the project bits (24-27) and the track bits (0-23).
constexpr int kAllInstances = static_cast<int>(0xF0000000U);

}  // namespace

void PathEmitter::SetServices(AudioServicesHandler* services) {
    sServices = services;
    sTrackHash = AudioServicesHandler::MakeHash("track");
}

PathEmitter::PathEmitter(const int resourceId) {
    AttachResource(ResourceId{static_cast<std::uint32_t>(resourceId)});
}

PathEmitter::~PathEmitter() {
    if (mpResource != nullptr) {
        mpResource->DecRef();
        mpResource = nullptr;
    }
}

// A resource already held is kept, so call DetachResource first to switch projects. The id is
// stored even when the lookup finds nothing, which lets Play try again after the project has been
// loaded.
void PathEmitter::AttachResource(const ResourceId& resource) {
    if (mpResource != nullptr) {
        return;
    }
    mResId = static_cast<int>(resource.mCategory);
    const ResourceManager* const resources = sServices != nullptr ? sServices->GetResourceManager() : nullptr;
    mpResource = resources != nullptr ? resources->FindOfType<PathResource>(mResId) : nullptr;
    if (mpResource != nullptr) {
        mpResource->AddRef();
    }
}

void PathEmitter::DetachResource() {
    // Has to come before the reference is dropped: Stop gets its selector from mpResource and does
    // nothing without it. mResId stays, so a later Play attaches the same project again.
    Stop();
    if (mpResource != nullptr) {
        mpResource->DecRef();
        mpResource = nullptr;
    }
}

void PathEmitter::AttachMixerBus(const std::uint32_t tag) {
    mMixId = static_cast<int>(tag);
    mpMixerBus = FindBusByTag(sServices != nullptr ? sServices->GetMixerManager() : nullptr, mMixId);
}

void PathEmitter::DetachMixerBus() {
    mpMixerBus = nullptr;
    mMixId = 0;
}

void PathEmitter::FindMixerBus() {
    const KRELL::audio::Mixer* const mixer = sServices != nullptr ? sServices->GetMixer() : nullptr;
    if (mixer == nullptr) {
        return;
    }
    const int tag = mixer->FindFader(KRELL::audio::CriteriaNode{sTrackHash, static_cast<std::uint32_t>(mResId)});
    // Zero counts as no match and leaves the present bus in place; the tag already held needs no
    // second lookup.
    if (tag != 0 && tag != mMixId) {
        AttachMixerBus(static_cast<std::uint32_t>(tag));
    }
}

int PathEmitter::AllTracks() const {
    return mpResource != nullptr ? mpResource->AllTracksInProject() : 0;
}

void PathEmitter::LogEvent(const char* what, const std::uint32_t event) const {
    if (loggy::gLogLevel >= 1 && loggy::IsChannelOn(loggy::kPathEvents)) {
        OSReport("%s track:%s event:%s\n", what, AudioServicesHandler::GetHashName(static_cast<std::uint32_t>(mResId)),
                 AudioServicesHandler::GetHashName(event));
    }
}

int PathEmitter::Play(const std::uint32_t event) {
    if (mpResource == nullptr) {
        AttachResource(ResourceId{static_cast<std::uint32_t>(mResId)});
    }
    LogEvent("Trying to play", event);
    mLogEvent = event;
    if (mpResource != nullptr && mpResource->IsValid()) {
        if (mpMixerBus == nullptr) {
            FindMixerBus();
        }
        // Negative answers, such as -1 while the bank is still loading or -8 for an unknown event,
        // end in the return below; 0 counts as played.
        const int result = mpResource->PlayEvent(static_cast<int>(event));
        mLastMixBusValue = -1.0f;
        if (result >= 0) {
            return 1;
        }
    }
    return sServices != nullptr ? 0 : 1;
}

void PathEmitter::Update() {
    if (mpResource == nullptr) {
        return;
    }
    // The project has been unregistered. Dropping the reference here makes later updates return at
    // once until Play attaches again.
    if (!mpResource->IsValid()) {
        DetachResource();
        return;
    }
    if (BusLevelChanged(mpMixerBus, mLastMixBusValue)) {
        // The level is scaled to 0-127 and cut to a whole number: 0.5 gives 63.5, sent as 63.
        const SNDSYSCRITICAL critical;
        (void)PATH_volume(AllTracks(), static_cast<signed char>(static_cast<int>(mLastMixBusValue * 127.0f)));
    }
    // Cleared after the first update that finds music playing, so one Play logs "Playing" at most
    // once.
    if (mLogEvent != 0 && IsPlaying()) {
        LogEvent("Playing", mLogEvent);
        mLogEvent = 0;
    }
}

void PathEmitter::SetVolume(const float value) {
    // Values out of range are ignored, not clamped, and the fraction is dropped: 64.9 is sent as
    // 64.
    if (mpResource != nullptr && value >= 0.0f && value <= 127.0f) {
        const SNDSYSCRITICAL critical;
        (void)PATH_control(AllTracks(), static_cast<unsigned>(value));
    }
}

void PathEmitter::Stop() {
    if (mpResource != nullptr) {
        const SNDSYSCRITICAL critical;
        (void)PATH_stop(AllTracks());
    }
}

void PathEmitter::Pause() {
    if (mpResource != nullptr) {
        const SNDSYSCRITICAL critical;
        (void)PATH_pause(AllTracks(), 1);
    }
}

void PathEmitter::UnPause() {
    if (mpResource != nullptr) {
        const SNDSYSCRITICAL critical;
        (void)PATH_pause(AllTracks(), 0);
    }
}

bool PathEmitter::IsPlaying() const {
    if (mpResource == nullptr) {
        return false;
    }
    // An event waits in the player's queue until its next service (up to 50 ms): music asked for counts as
    // playing from the request, so that whoever waits for its end does not see it end before it starts. A
    // track's walk ends a lead time (up to 1.5 s) before its last node's end, and that node plays out: the
    // music still sounds until the track has nothing left to play.
    const SNDSYSCRITICAL critical;
    // For project 2, AllTracks gives 0x02FFFFFF and this makes it 0xF2FFFFFF. The queue check
    // takes it signed, the other two unsigned, with the same bits.
    const int tracks = AllTracks() | kAllInstances;
    const auto selected = static_cast<unsigned>(tracks);
    return PATH_trackstatus(selected) > 1 || PATH_eventsqueued(tracks) > 0 || PATH_timeremaining(selected) > 0;
}

}  // namespace audio
