/*
 * Plays long ambience sounds from a fixed pool of stream emitters, of which only a limited number
 * are active at once. Play reserves a pool entry and queues it; SimUpdate later steps the pool and
 * starts the best queued stream when an active slot is free. Each stream is a small state machine
 * whose Step turns the clock into a fade volume from 0 to 100 and passes it to the underlying
 * emitter. mEmitters holds the streams themselves, while mActiveStreams only points at those that
 * occupy a slot. Slots are recycled once their stream is idle, so stepping regularly is what makes
 * room for waiting sounds.
 */
#include "audio/game/ambience_manager.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

[[nodiscard]] std::uint32_t QuarterSine(float x) {
    const float clamped = std::clamp(x, 0.0f, 1.0f);
    return static_cast<std::uint32_t>(100.0f * std::sin(1.5707964f * clamped));
}

// A fade of no length is already complete.
[[nodiscard]] float FadeFraction(std::int32_t now, std::int32_t start, std::int32_t end) {
    return end == start ? 1.0f : static_cast<float>(now - start) / static_cast<float>(end - start);
}

}  // namespace

std::uint32_t StreamEmitter::FadeInAmount(std::int32_t now, std::int32_t start, std::int32_t end,
                                          std::uint32_t startVolume) {
    // A start volume of 0 to 99 counts as silence, so the fade rises from zero; halfway through it
    // gives 70.
    const float s = static_cast<float>(startVolume / 100);  // deliberately whole: 1 only from full volume
    return QuarterSine((1.0f - s) * FadeFraction(now, start, end));
}

std::uint32_t StreamEmitter::FadeOutAmount(std::int32_t now, std::int32_t start, std::int32_t end,
                                           std::uint32_t startVolume) {
    // From 100 the fade falls along the curve, with 70 at half time. From 99 or less the factor is
    // 0, so the amount is 0 from the first step.
    const float s = static_cast<float>(startVolume / 100);
    return QuarterSine(s * (1.0f - FadeFraction(now, start, end)));
}

const char* StreamEmitter::GetEmitterState(std::int32_t state) {
    // Indexed by the state number, so the order must match the state enum, and a new state needs
    // both an entry and a higher bound below.
    static constexpr const char* kNames[] = {"Idle",   "Queued",    "Cued",          "FadingIn",   "Playing",
                                             "Paused", "FadingOut", "FadingToPause", "Maunal Fade"};
    return state >= 0 && state < 9 ? kNames[state] : "#Error";
}

void StreamEmitter::DeInit() {
    helper::RemoveEmitter(mpEmitter);
    // The other methods test this pointer, so after this they leave the removed emitter alone.
    mpEmitter = nullptr;
}

void StreamEmitter::SetPos(const cVector& position) {
    // Kept even without an emitter, because StartStream applies it when the sound begins.
    mPosition = position;
    if (mpEmitter != nullptr) {
        mpEmitter->SetPos(position);
    }
}

void StreamEmitter::SetVolume(float volume) {
    // Reaches the emitter only; mVolume is unchanged, so the next step of a running fade overrides
    // this level.
    if (mpEmitter != nullptr) {
        mpEmitter->SetVolume(volume);
    }
}

void StreamEmitter::SetPitch(float pitch) {
    if (mpEmitter != nullptr) {
        mpEmitter->SetPitch(pitch);
    }
}

cVector StreamEmitter::GetPos() const {
    return mpEmitter != nullptr ? mpEmitter->GetPos() : mPosition;
}

bool StreamEmitter::Start() {
    return StartFadeIn(mCatId, mEventId, 1000);
}

void StreamEmitter::Pause() {
    // The state and fade times stay as they are, so a fade under way goes on counting against the
    // clock.
    if (mpEmitter != nullptr) {
        mpEmitter->Pause();
    }
}

void StreamEmitter::UnPause() {
    if (mpEmitter != nullptr) {
        mpEmitter->UnPause();
    }
}

bool StreamEmitter::IsPlaying() const {
    // A queued or cued stream counts as playing although nothing is heard yet.
    return (mpEmitter != nullptr && mpEmitter->IsPlaying()) || mState == eState_Queued || mState == eState_Cued;
}

void StreamEmitter::AttachResource(const ResourceId& resource) {
    if (mpEmitter != nullptr) {
        mpEmitter->AttachResource(resource);
    }
}

void StreamEmitter::DetachResource() {
    if (mpEmitter != nullptr) {
        mpEmitter->DetachResource();
    }
}

bool StreamEmitter::Matches(std::uint32_t category, std::uint32_t event) const {
    // The category is read from the resource the emitter holds, the event from the stream's own
    // record.
    return mpEmitter != nullptr && mpEmitter->GetResourceId().mCategory == category && mEventId == event;
}

bool StreamEmitter::StartStream() {
    // An existing emitter is kept and given the new category's resource; one is created only when
    // there is none.
    if (mpEmitter != nullptr) {
        mpEmitter->AttachResource(ResourceId{mCatId});
    } else {
        mpEmitter = helper::CreateSFXEmitter(mCatId);
    }
    if (mpEmitter == nullptr) {
        return false;
    }
    mpEmitter->SetPos(mPosition);
    mpEmitter->PlayEvent(mEventId);
    // The emitter is kept on failure, so a cued stream can still be watched by Step until it
    // sounds.
    if (!mpEmitter->IsPlaying()) {
        return false;
    }
    mpEmitter->SetVolume(static_cast<float>(mVolume));
    return true;
}

bool StreamEmitter::StopStream(std::uint32_t category, std::uint32_t event) {
    if (!Matches(category, event)) {
        return false;
    }
    mpEmitter->Stop();
    return true;
}

// Turns a fade-out round, or starts a waiting stream from silence. The result tells whether the
// emitter is sounding now, which SimUpdate uses to decide if the stream takes an active slot.
bool StreamEmitter::StartFadeIn(std::uint32_t category, std::uint32_t event, std::int32_t fadeTime) {
    switch (mState) {
        case eState_Paused:
        case eState_FadingOut:
        case eState_FadingOutToPause:
        case eState_ManualFade:
            mStartVol = mVolume;
            mStartTime = mCurrentTime;
            // The new fade lasts fadeTime less what was left of the old one. With an old end of
            // 1000, now 400 and fadeTime 1000, the end is 800: 400 ms, as long as the old fade had
            // run.
            mEndTime = 2 * mCurrentTime - mEndTime + fadeTime;
            mState = mState == eState_ManualFade ? eState_FadingOut : eState_FadingIn;
            break;
        case eState_Idle:
            // An idle stream starts only for the sound it was set up with; Play writes these ids
            // beforehand.
            if (mCatId != category || mEventId != event) {
                return false;
            }
            [[fallthrough]];
        case eState_Queued:
        case eState_Cued:
            if ((mpEmitter != nullptr && mpEmitter->IsPlaying()) || StartStream()) {
                mState = eState_FadingIn;
                mStartTime = mCurrentTime;
                mEndTime = mCurrentTime + fadeTime;
                mVolume = 0;
                mStartVol = 0;
                return true;
            }
            // The sound has not begun, so this marks the start of the wait that Step measures
            // against kCueGiveUpMs.
            mStartTime = mCurrentTime;
            mState = eState_Cued;
            break;
        case eState_FadingIn:
        case eState_Playing:
            break;
    }
    return mpEmitter != nullptr && mpEmitter->IsPlaying();
}

void StreamEmitter::StartFadeOut(std::int32_t fadeTime, bool toPause) {
    if (mpEmitter == nullptr) {
        return;
    }
    const EEmitterState target = toPause ? eState_FadingOutToPause : eState_FadingOut;
    switch (mState) {
        case eState_Queued:
        case eState_Cued:
            // Nothing has been faded in yet, so the stream is dropped at once without a fade.
            mpEmitter->Stop();
            mState = eState_Idle;
            break;
        case eState_FadingIn:
        case eState_ManualFade:
            mStartVol = mVolume;
            mStartTime = mCurrentTime;
            mEndTime = 2 * mCurrentTime - mEndTime + fadeTime;
            mState = target;
            break;
        case eState_Playing:
            // A playing stream is at full volume, and FadeOutAmount needs exactly 100 here to
            // follow the curve.
            mStartVol = 100;
            mStartTime = mCurrentTime;
            mEndTime = mCurrentTime + fadeTime;
            mState = target;
            break;
        case eState_Paused:
            (void)StopStream(mCatId, mEventId);
            break;
        // A stream already fading out keeps its end time, so repeated requests do not prolong the
        // fade.
        default:
            break;
    }
}

void StreamEmitter::Step(std::int32_t nowMs) {
    if (mpEmitter == nullptr) {
        return;
    }
    // StartFadeIn and StartFadeOut time their fades from this stored clock, not from a time of
    // their own.
    mCurrentTime = nowMs;
    switch (mState) {
        case eState_FadingOut:
        case eState_FadingOutToPause:
            mVolume = FadeOutAmount(mCurrentTime, mStartTime, mEndTime, mStartVol);
            mpEmitter->SetVolume(static_cast<float>(mVolume));
            if (mVolume == 0) {
                mpEmitter->Stop();
            }
            // Also catches a sound that ended by itself before the fade was over.
            if (!mpEmitter->IsPlaying()) {
                mState = eState_Idle;
            }
            break;
        case eState_Cued:
            if (mpEmitter->IsPlaying()) {
                mState = eState_FadingIn;
            } else if (mCurrentTime - mStartTime > kCueGiveUpMs) {
                mpEmitter->Stop();
                mState = eState_Idle;
            }
            [[fallthrough]];
        case eState_FadingIn:
            mVolume = FadeInAmount(mCurrentTime, mStartTime, mEndTime, mStartVol);
            mpEmitter->SetVolume(static_cast<float>(mVolume));
            // An exact comparison works because the curve is clamped: a step at or after the end
            // of a fade from silence gives 100.
            if (mVolume == 100) {
                mState = eState_Playing;
            }
            break;
        case eState_Playing:
            // The sound has run out; going idle is what lets GetFreeStream recycle its slot.
            if (!mpEmitter->IsPlaying()) {
                mState = eState_Idle;
            }
            break;
        default:
            break;
    }
}

}  // namespace audio

using audio::StreamEmitter;

void StreamAmbienceManager::Init() {
    mActiveStreams = {};
}

void StreamAmbienceManager::DeInit() {
    for (StreamEmitter& stream : mEmitters) {
        stream.DeInit();
    }
}

// Returns the address of the slot so the caller can fill it, or null when the slots are taken. It
// also changes state: an idle stream found on the way is dropped from its slot, but only the first
// one per call.
StreamEmitter** StreamAmbienceManager::GetFreeStream() {
    for (StreamEmitter*& active : mActiveStreams) {
        if (active == nullptr || active->mState == StreamEmitter::eState_Idle) {
            active = nullptr;
            return &active;
        }
    }
    return nullptr;
}

audio::IEmitter* StreamAmbienceManager::Play(std::uint32_t category, std::uint32_t event,
                                             AudioPriority::EAudioPriority priority, bool leaveCurrentPlaying,
                                             const cVector& position) {
    const KRELL::Framework::AudioMain* module = KRELL::Framework::gAudioMain;
    if (mDisabled || module == nullptr || !module->IsCategoryLoaded(category)) {
        return nullptr;
    }
    StreamEmitter* slot = nullptr;
    // An entry that already holds this sound comes first, whatever its state, so the same sound
    // does not take a second one.
    for (StreamEmitter& stream : mEmitters) {
        if (stream.mCatId == category && stream.mEventId == event) {
            slot = &stream;
            break;
        }
    }
    if (slot == nullptr) {
        for (StreamEmitter& stream : mEmitters) {
            if (stream.mState == StreamEmitter::eState_Idle) {
                slot = &stream;
                break;
            }
        }
    }
    if (slot == nullptr) {
        return nullptr;
    }
    if (slot->mpEmitter == nullptr || !slot->mpEmitter->IsPlaying()) {
        if (slot->mpEmitter == nullptr) {
            slot->mpEmitter = audio::helper::CreateSFXEmitter(category);
        }
        // Only marks the stream as waiting; SimUpdate starts it once a slot is free.
        if (slot->mState == StreamEmitter::eState_Idle) {
            slot->mState = StreamEmitter::eState_Queued;
        }
        slot->mCatId = category;
        slot->mEventId = event;
        slot->mPriority = priority;
        slot->mFadeOutTime = kStopFadeMs;
        // StartStream hands mVolume to the emitter before StartFadeIn resets it, so an old level
        // here would be heard at the start.
        slot->mVolume = 0;
        slot->mPosition = position;
    } else {
        (void)slot->StartFadeIn(category, event, mFadeTime);
    }
    StreamEmitter* lowest = nullptr;
    AudioPriority::EAudioPriority lowestPriority = AudioPriority::ePriorityHigh;
    for (StreamEmitter* active : mActiveStreams) {
        if (active == nullptr) {
            continue;
        }
        // A new high-priority sound replaces other high-priority ones unless the caller asks to
        // leave them; the stream being requested is spared.
        if (!leaveCurrentPlaying && priority == AudioPriority::ePriorityHigh && active != slot &&
            active->mPriority == AudioPriority::ePriorityHigh) {
            active->StartFadeOut(kPreemptFadeMs, false);
        }
        if (active->mState == StreamEmitter::eState_Idle || active->mPriority < lowestPriority) {
            lowest = active;
            lowestPriority = active->mPriority;
        }
    }
    // Room is made only when no slot is free and the newcomer ranks strictly higher. A sound of
    // equal priority displaces nothing and stays queued.
    if (lowestPriority < priority && lowest != nullptr && GetFreeStream() == nullptr) {
        lowest->StartFadeOut(kMakeRoomFadeMs, false);
    }
    // The result points into the pool and may still be silent. The manager keeps ownership, and
    // the entry can later be reused for another sound once idle.
    return slot;
}

void StreamAmbienceManager::SimUpdate(std::int32_t nowTicks) {
    // Nothing is stepped while disabled, but fade ends are fixed times, so a fade jumps ahead when
    // updates resume.
    if (mDisabled) {
        return;
    }
    // Looked up before stepping, so a stream that goes idle during this pass frees its slot for a
    // later update.
    StreamEmitter** free = GetFreeStream();
    StreamEmitter* candidate = nullptr;
    for (StreamEmitter& stream : mEmitters) {
        // Three ticks make a millisecond: 3000 ticks are 1000 ms. Stepping comes before Start
        // below, so the new fade is timed from the current clock.
        stream.Step(nowTicks / 3);
        // At most one stream is started per update, the highest priority first; on a tie the
        // earlier pool entry wins.
        if (free != nullptr && stream.mState == StreamEmitter::eState_Queued &&
            (candidate == nullptr || stream.mPriority > candidate->mPriority)) {
            candidate = &stream;
        }
    }
    if (candidate != nullptr && candidate->Start()) {
        *free = candidate;  // a stream that could only be cued is not audible yet
    }
    (void)GetFreeStream();
}

StreamEmitter* StreamAmbienceManager::FindPlaying(std::uint32_t category, std::uint32_t event) {
    for (StreamEmitter& stream : mEmitters) {
        // Only sounding streams are found, so moving or stopping by category and event does not
        // touch one that is still queued.
        if (stream.mpEmitter != nullptr && stream.mpEmitter->IsPlaying() && stream.Matches(category, event)) {
            return &stream;
        }
    }
    return nullptr;
}

bool StreamAmbienceManager::SetEmitterPosition(std::uint32_t category, std::uint32_t event, const cVector& position) {
    StreamEmitter* stream = FindPlaying(category, event);
    if (stream != nullptr) {
        stream->mpEmitter->SetPos(position);  // the stream's own position stays where it started
    }
    return stream != nullptr;
}

void StreamAmbienceManager::StopStream(std::uint32_t category, std::uint32_t event) {
    if (StreamEmitter* stream = FindPlaying(category, event)) {
        stream->mpEmitter->Stop();  // at once: the stream goes idle at its next step
    }
}

void StreamAmbienceManager::Pause(bool pause) {
    // Goes through the active slots, not the whole pool, and empty slots are skipped.
    for (StreamEmitter* active : mActiveStreams) {
        if (active == nullptr) {
            continue;
        }
        if (pause) {
            active->Pause();
        } else {
            active->UnPause();
        }
    }
}
