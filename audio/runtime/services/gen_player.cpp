/*
 * Plays the first track of a music project through the generic player. The resource holds the
 * project, builds the track's path and starts it from the file or from a copy in memory; the
 * emitter finds the resource by its id, holds a reference to it and polls the player for the
 * state. Each class has its own static player pointer, and both must name the same player, or the
 * emitter would poll one that its resource never started. Calls into the player are made inside
 * the sound system's critical section.
 */
#include "audio/runtime/services/gen_player.h"

#include <cstdio>

#include "assets/file/file_operations.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/streams/snd_generic_player.h"

namespace audio {

namespace {

constexpr const char* kTrackMemoryName = "Audio::GenPlayerResource::LoadBank::TrackMemory";
constexpr int kSyncPriority = 100;

}  // namespace

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// With 3 tracks, 0 to 2 give a track and 3 gives none.
std::optional<GPTrackInfo> GPProjectInfo::GetTrackInfo(const int i) const {
    if (i < 0 || static_cast<std::uint32_t>(i) >= TrackCount()) {
        return std::nullopt;
    }
    return Track(static_cast<std::uint32_t>(i));
}

GenPlayerResource::~GenPlayerResource() {
    // The copy of the track goes with the resource.
    if (mpMemTrack != nullptr && mpAlloc != nullptr) {
        mpAlloc->Free(mpMemTrack, mMemTrackSz);
    }
}

void GenPlayerResource::DeleteMe() {
    delete this;
}

// A resource takes one project in its life. The project pointer and the valid flag are set last,
// so a refused file leaves the resource invalid and the other methods see no project.
bool GenPlayerResource::OnLoaded(void* data, const std::uint32_t size, const char* dir) {
    if (mProject.IsSet()) {
        return false;
    }
    const char* const folder = dir != nullptr ? dir : "";
    if (!TakeInProject(mProject, data, size, folder)) {
        return false;
    }
    std::snprintf(mDir, sizeof mDir, "%s", folder);
    std::snprintf(mpMusName, sizeof mpMusName, "%s", folder);
    std::snprintf(mpBankMusName, sizeof mpBankMusName, "%s", folder);
    mpGPProjectInfo = &mProject;
    mValid = true;
    return true;
}

// The result does not tell success: the call that registers the track also returns 0, and
// PlayEvent ignores it.
int GenPlayerResource::RegisterTrack() {
    if (mRegistered) {
        return 1;
    }
    const std::optional<GPTrackInfo> track = mpGPProjectInfo != nullptr && mpGPProjectInfo->MapImage() != nullptr
                                                 ? mpGPProjectInfo->GetTrackInfo(0)
                                                 : std::nullopt;
    if (track.has_value() && track->mName != nullptr) {
        // No separator is put in, so the folder must end with its own: "music/" and "theme" give
        // "music/theme.mus".
        const int written = std::snprintf(mpMusName, sizeof mpMusName, "%s%s.mus", mDir, track->mName);
        if (written < 0 || written >= static_cast<int>(sizeof mpMusName)) {
            return 0;  // a cut name would name another file
        }
        // Streaming needs no preparation and counts as registered at once. In memory mode a failed
        // load leaves the flag false, so the next play tries again.
        mRegistered = mPlayFromMemory ? LoadMemTrack(mpMusName) : true;
    }
    return 0;
}

bool GenPlayerResource::LoadMemTrack(const char* name) {
    const int file = FILESYS_opensync(name, 1, kSyncPriority);
    if (file == 0) {
        return false;
    }
    // Nothing returns early from here on, so the opened file is closed whether or not the read
    // works.
    const int size = FILESYS_sizesync(file, kSyncPriority);
    if (mpMemTrack == nullptr && size > 0 && mpAlloc != nullptr) {
        const QV::TagValuePair tag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kTrackMemoryName),
                                   nullptr};
        mpMemTrack = mpAlloc->Alloc(static_cast<std::size_t>(size), &tag);
    }
    // A copy made earlier is read again only when the file still fits it.
    const int read = mpMemTrack != nullptr && (mMemTrackSz == 0 || static_cast<int>(mMemTrackSz) >= size)
                         ? FILESYS_readsync(file, 0, mpMemTrack, size, kSyncPriority)
                         : 0;
    // A failed or empty read leaves size 0, which PlayEvent takes as having no copy.
    mMemTrackSz = static_cast<std::uint32_t>(read > 0 ? read : 0);
    (void)FILESYS_closesync(file, kSyncPriority);
    return mpMemTrack != nullptr && mMemTrackSz != 0;
}

// Registers on each call, which costs nothing once it has worked. In memory mode without a usable
// copy the track is streamed from its file instead. File reading is finished before the critical
// section is entered.
int GenPlayerResource::PlayEvent(int) {
    (void)RegisterTrack();
    if (mpGPProjectInfo == nullptr) {
        return 0;
    }
    const SNDSYSCRITICAL critical;
    // A refusal is passed on, so that the emitter does not wait for a start that never comes.
    const int played = mPlayFromMemory && mpMemTrack != nullptr && mMemTrackSz != 0
                           ? Snd::GenericPlayer::PlayMem(mpPlayer, mpMemTrack, static_cast<int>(mMemTrackSz))
                           : Snd::GenericPlayer::PlayFile(mpPlayer, mpMusName);
    return played < 0 ? played : 0;
}

GenPlayerEmitter::~GenPlayerEmitter() {
    if (mpResource != nullptr) {
        mpResource->DecRef();
        mpResource = nullptr;
    }
}

void GenPlayerEmitter::AttachResource(const ResourceId& resource) {
    if (mpResource != nullptr) {
        return;
    }
    // The id is kept even when the lookup finds nothing, so that Play can look again later.
    mResId = static_cast<int>(resource.mCategory);
    mpResource = mpResourceManager != nullptr ? mpResourceManager->FindOfType<GenPlayerResource>(mResId) : nullptr;
    if (mpResource != nullptr) {
        mpResource->AddRef();
    }
}

// The player is stopped before the reference is given back: in memory mode it reads from a buffer
// that is freed with the resource. The id stays, so a later Play attaches the same resource again.
void GenPlayerEmitter::DetachResource() {
    if (mpResource != nullptr) {
        Stop();
        mpResource->DecRef();
        mpResource = nullptr;
    }
}

void GenPlayerEmitter::AttachMixerBus(const std::uint32_t tag) {
    mMixId = static_cast<int>(tag);
    mpMixerBus = FindBusByTag(mpMixerManager, mMixId);
}

void GenPlayerEmitter::DetachMixerBus() {
    mpMixerBus = nullptr;
    mMixId = 0;
}

void GenPlayerEmitter::Update() {
    if (mpResource == nullptr) {
        return;
    }
    if (!mpResource->IsValid()) {
        DetachResource();
        return;
    }
    // The volume is sent only when the bus level has moved; the test also stores the new level as
    // the last one sent.
    if (BusLevelChanged(mpMixerBus, mLastMixBusValue)) {
        const SNDSYSCRITICAL critical;
        (void)Snd::GenericPlayer::SetVolume(mpPlayer, mLastMixBusValue);
    }
}

int GenPlayerEmitter::Play(const std::uint32_t event) {
    if (IsPlaying()) {
        return 0;  // a track that plays is never restarted
    }
    if (mpResource == nullptr) {
        AttachResource(ResourceId{static_cast<std::uint32_t>(mResId)});
    }
    if (mpResource == nullptr || !mpResource->IsValid()) {
        return 1;
    }
    // Makes the next Update send the bus level for the new track even if it is the same as before.
    mLastMixBusValue = -1.0f;
    if (mpResource->PlayEvent(static_cast<int>(event)) < 0) {
        return 0;
    }
    // Set only once the player has accepted the track; a refusal leaves the emitter idle.
    mEventPending = true;
    return 1;
}

void GenPlayerEmitter::Stop() {
    const SNDSYSCRITICAL critical;
    (void)Snd::GenericPlayer::Stop(mpPlayer);
}

void GenPlayerEmitter::Pause() {
    const SNDSYSCRITICAL critical;
    (void)Snd::GenericPlayer::Pause(mpPlayer);
}

void GenPlayerEmitter::UnPause() {
    const SNDSYSCRITICAL critical;
    (void)Snd::GenericPlayer::Resume(mpPlayer);
}

// Closes the gap between a request and the player's start. After Play the status may still read
// stopped, but the pending flag gives true; once the player is seen playing or paused the flag is
// cleared and the status alone decides. This is why the flag is mutable and changes in a const
// method.
bool GenPlayerEmitter::IsPlaying() const {
    if (mpResource == nullptr) {
        return false;
    }
    Snd::Status status = Snd::STATUS_STOPPED;
    {
        const SNDSYSCRITICAL critical;
        if (Snd::GenericPlayer::GetPlayStatus(mpPlayer, &status) < 0) {
            status = Snd::STATUS_STOPPED;
        }
    }
    const bool running = status == Snd::STATUS_PLAYING || status == Snd::STATUS_PAUSED;
    // Over with nothing left to read: the play has ended, started or not, and the emitter is idle again.
    const bool ended = status == Snd::STATUS_OVER && mpPlayer != nullptr && mpPlayer->requestId == 0;
    if (mEventPending && (running || ended)) {
        mEventPending = false;
    }
    return mEventPending || running;
}

}  // namespace audio
