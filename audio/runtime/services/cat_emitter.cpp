/*
 * Plays one event at a time from a category resource and keeps the playing instance in step with
 * the emitter's position, distances and bus level. Play binds the resource, picks a bus through
 * the mixer and stores the player's handle; Update passes that handle on and keeps the one it gets
 * back, and 0 means idle. The emitter holds a counted reference from a successful AttachResource
 * until DetachResource or its own destruction. It keeps a reference to AudioServiceLists, which
 * must outlive it.
 */
#include "audio/runtime/services/cat_emitter.h"

#include <algorithm>

#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/services/audio_resources.h"

namespace audio {

namespace {

std::uint32_t Percent(const float value) {
    // Clamped before the cast, as converting a negative float to unsigned is undefined. The
    // fraction is dropped: 72.9 gives 72, 150 gives 100 and -5 gives 0.
    return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 100.0f));
}

}  // namespace

bool EmitterManager::Remove(IEmitter* emitter) {
    // A singly linked list can only erase the node after a given one, so `before` trails `at` by
    // one step. Only the first match is removed.
    for (auto before = mList.before_begin(), at = mList.begin(); at != mList.end(); before = at++) {
        if (*at == emitter) {
            mList.erase_after(before);
            return true;
        }
    }
    return false;
}

void EmitterManager::PauseAll() {
    for (IEmitter* emitter : mList) {
        emitter->Pause();
    }
}

void EmitterManager::UnPauseAll() {
    for (IEmitter* emitter : mList) {
        emitter->UnPause();
    }
}

void EmitterManager::UpdateAll() {
    // An Update must not take its own emitter off this list, since erasing the current node would
    // invalidate the loop's iterator.
    for (IEmitter* emitter : mList) {
        emitter->Update();
    }
}

CatEmitter::CatEmitter(AudioServiceLists& services, const int categoryTag) : mServices(services) {
    if (categoryTag != 0) {
        AttachResource(ResourceId{static_cast<std::uint32_t>(categoryTag)});
    }
}

CatEmitter::~CatEmitter() {
    if (mpResource != nullptr) {
        mpResource->DecRef();
    }
}

void CatEmitter::AttachResource(const ResourceId& resource) {
    const auto tag = static_cast<int>(resource.mCategory);
    if (mpResource != nullptr && mResId != tag) {
        DetachResource();
    }
    // Still bound here means the tag is the same as before, so the reference is not counted a
    // second time.
    if (mpResource != nullptr) {
        return;
    }
    mResId = tag;  // kept even while no such resource has loaded
    mpResource = mServices.mpResources != nullptr ? mServices.mpResources->FindOfType<CatResource>(tag) : nullptr;
    if (mpResource != nullptr) {
        mpResource->AddRef();
    }
}

void CatEmitter::DetachResource() {
    if (mpResource == nullptr) {
        return;
    }
    // The event stops before the reference goes, because the last DecRef destroys the resource it
    // plays from. mResId is kept, so a later Play can bind to the same category again.
    Stop();
    mpResource->DecRef();
    mpResource = nullptr;
}

IMixerBus* CatEmitter::FindBus(const int tag) const {
    return FindBusByTag(mServices.mpBuses, tag);
}

int CatEmitter::Play(const std::uint32_t event) {
    if (mpResource == nullptr) {
        // Tries the remembered tag again, in case the category has loaded since the last attempt.
        AttachResource(ResourceId{static_cast<std::uint32_t>(mResId)});
    }
    if (mTbHandle != 0) {
        Stop();
    }
    if (mpResource == nullptr || !mpResource->IsValid() || mServices.mpRuntime == nullptr ||
        !mServices.mpRuntime->IsStarted()) {
        return 0;
    }
    if (mServices.mpMixer != nullptr) {
        // The two criteria form a chain, category first and then event, and live on the stack for
        // this lookup only. The result replaces a bus set earlier with AttachMixerBus.
        const KRELL::audio::CriteriaNode eventCriterion{mServices.mEventCriterion, event, nullptr};
        const KRELL::audio::CriteriaNode categoryCriterion{
            mServices.mCategoryCriterion, static_cast<std::uint32_t>(mpResource->GetTag()), &eventCriterion};
        AttachMixerBus(static_cast<std::uint32_t>(mServices.mpMixer->FindFader(categoryCriterion)));
    }
    const IMixerBus* bus = FindBus(mMixId);
    // With no bus found the event plays at gain 1. The value is remembered so that Update sends a
    // gain only after the level changes.
    mLastMixPos = bus != nullptr ? bus->GetValue() : 1.0f;

    BriselRT::TbAudioEvent request(static_cast<std::uint32_t>(mpResource->mCatId), event);
    request.mPosition = mPosition;
    request.mFlags = 0;
    request.mGain = mLastMixPos;
    request.mMinMaxDist = {mMinMaxDist.mMinDistance, mMinMaxDist.mMaxDistance, mMinMaxDist.mMaxDistanceGain};
    BriselRT::BriselMain& runtime = *mServices.mpRuntime;
    mTbHandle = runtime.GetBriselPlayer().PlayEvent(0, request);
    if (mTbHandle == 0) {
        return 0;
    }
    (void)runtime.SystemCommand(
        BriselRT::TbSysCommand::SetEventCategoryId({mTbHandle, static_cast<std::uint32_t>(mpResource->GetTag())}));
    return 1;
}

void CatEmitter::Update() {
    // The counted reference keeps the object readable even after its category slot has become
    // invalid.
    if (mpResource != nullptr && !mpResource->IsValid()) {
        DetachResource();  // its category went away
        return;
    }
    if (mTbHandle == 0 || mServices.mpRuntime == nullptr || !mServices.mpRuntime->IsStarted()) {
        return;
    }
    BriselRT::BriselPlayer& player = mServices.mpRuntime->GetBriselPlayer();
    if (mMixId != 0) {
        // If the last level was 1.0 and the bus now reads 0.5, 0.5 is sent once and later updates
        // stay silent until the bus moves again.
        if (const IMixerBus* bus = FindBus(mMixId); bus != nullptr && bus->GetValue() != mLastMixPos) {
            mLastMixPos = bus->GetValue();
            player.SetEventGain(mTbHandle, mLastMixPos);
        }
    }
    mTbHandle = player.UpdateEvent(mTbHandle, mPosition, mVelocity);
    // When the player has just returned 0 the flag stays set, so the override is sent again with a
    // later event.
    if (mTbHandle != 0 && mMinMaxDist.mDirty) {
        player.SetEventMinMaxDistances(mTbHandle, mMinMaxDist.mMinDistance, mMinMaxDist.mMaxDistance,
                                       mMinMaxDist.mMaxDistanceGain);
        mMinMaxDist.mDirty = false;
    }
}

void CatEmitter::Stop() {
    if (mTbHandle != 0 && mServices.mpRuntime != nullptr && mServices.mpRuntime->IsStarted()) {
        (void)mServices.mpRuntime->GetBriselPlayer().StopEvent(mTbHandle);
    }
    // Cleared even when the runtime is down and cannot be told, so the emitter still reads as
    // idle.
    mTbHandle = 0;
}

void CatEmitter::Pause() {
    if (mTbHandle != 0) {
        mServices.mpRuntime->GetBriselPlayer().PauseEvent(mTbHandle);
    }
}

void CatEmitter::UnPause() {
    if (mTbHandle != 0) {
        mServices.mpRuntime->GetBriselPlayer().UnPauseEvent(mTbHandle);
    }
}

void CatEmitter::SetVolume(const float percent) {
    if (mTbHandle != 0) {
        mServices.mpRuntime->GetBriselPlayer().SetEventVolume(mTbHandle, Percent(percent));
    }
}

void CatEmitter::SetPitch(const float percent) {
    if (mTbHandle != 0) {
        mServices.mpRuntime->GetBriselPlayer().SetEventPitch(mTbHandle, Percent(percent));
    }
}

float CatEmitter::GetVolume() const {
    return mTbHandle != 0 ? static_cast<float>(mServices.mpRuntime->GetBriselPlayer().GetEventVolume(mTbHandle))
                          : 100.0f;
}

void CatEmitter::SetMinMaxDistances(const float minDistance, const float maxDistance, const float maxDistanceGain) {
    mMinMaxDist = {true, minDistance, maxDistance, maxDistanceGain};
}

}  // namespace audio
