// The multi and stitched kinds of playing instance.
#include <algorithm>

#include "audio/engine/core/snd_system.h"
#include "audio/runtime/brisel/map_streamer.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/placeholder.h"
#include "audio/runtime/brisel/placeholder_manager.h"
#include "audio/runtime/brisel/runtime_rand.h"
#include "audio/runtime/brisel/sound_semaphore.h"
#include "audio/runtime/brisel/stream_player.h"

namespace audio::BriselRT {

namespace {

bool ValidSoundIndex(const std::int8_t index) {
    return index >= 0 && static_cast<std::uint32_t>(index) < kMaxSoundsPerEvent;
}

}  // namespace

// --- own marks ----------------------------------------------------------------------------------------

std::int8_t PlaceHolderOwnMarks::ChooseStartOrStopSound(CSoundData* sounds, PlaceHolder* child) {
    PlaceHolderProperties& target = child != nullptr ? child->Properties() : mProperties;
    const std::uint32_t n = mProperties.mpEventData != nullptr ? mProperties.mpEventData->mNumberOfSounds.Get() : 0;
    if (sounds == nullptr || n == 0) {
        return -1;
    }
    const auto take = [&](const std::int8_t index) {
        // Indices run against the array order: with n = 4, sounds[0] has index 3 and sounds[3] has
        // index 0. The same formula turns a position into an index and back.
        target.mpSoundData = &sounds[n - 1 - static_cast<std::uint32_t>(index)];
        return index;
    };
    // The flag limits the scan to the first call that has sounds, and only that call can answer
    // with the start sound. If several entries carry the same flag, the last one in the array
    // wins.
    if (!mProperties.IsFlagSet(kPhStartStopLooked)) {
        for (std::uint32_t p = 0; p < n; ++p) {
            const std::uint16_t flags = sounds[p].mFlags.Get();
            const auto index = static_cast<std::int8_t>(n - 1 - p);
            if ((flags & kSoundStart) != 0) {
                mProperties.mStartSoundId = index;
            }
            if ((flags & kSoundStop) != 0) {
                mProperties.mStopSoundId = index;
            }
        }
        mProperties.SetFlag(kPhStartStopLooked);
        if (mProperties.mStartSoundId >= 0) {
            return take(mProperties.mStartSoundId);
        }
    }
    if (mProperties.IsFlagSet(kPhNextIsLast) && mProperties.mStopSoundId >= 0) {
        return take(mProperties.mStopSoundId);
    }
    return -1;
}

bool PlaceHolderOwnMarks::IsStartOrStopSound(const std::int8_t index) const {
    return index >= 0 && (index == mProperties.mStartSoundId || index == mProperties.mStopSoundId);
}

bool PlaceHolderOwnMarks::IsSoundFlagSet(const std::int8_t index, const CSoundData*, const std::uint32_t flag) const {
    // Reads the mark from this instance's own array and ignores the sound data, so two instances
    // of one event do not see each other's marks.
    return ValidSoundIndex(index) && (mSoundManager.mSoundInfo[static_cast<std::size_t>(index)].mFlags & flag) != 0;
}

void PlaceHolderOwnMarks::SetSoundFlag(const std::int8_t index, CSoundData*, const std::uint32_t flag) {
    if (ValidSoundIndex(index)) {
        mSoundManager.mSoundInfo[static_cast<std::size_t>(index)].mFlags |= static_cast<std::uint8_t>(flag);
    }
}

void PlaceHolderOwnMarks::RemoveSoundFlag(const std::int8_t index, CSoundData*, const std::uint32_t flag) {
    if (ValidSoundIndex(index)) {
        mSoundManager.mSoundInfo[static_cast<std::size_t>(index)].mFlags &= static_cast<std::uint8_t>(~flag);
    }
}

// --- multi --------------------------------------------------------------------------------------------

int PlaceHolderMulti::PlaySample(const std::uint32_t now) {
    const int early = CheckBeforeStart(now);
    if (early >= 0) {
        return early;
    }
    SetPlayingFlag(true);
    return PlaySound(now);
}

int PlaceHolderMulti::PlaySound(const std::uint32_t now) {
    PlaceHolderSoundManager& state = mSoundManager;
    const std::uint32_t n = mProperties.mpEventData->mNumberOfSounds.Get();
    const bool continuous = mProperties.IsContinuous();
    // A finite sequence ends on the call after its last child: with n = 3, the call that finds
    // mPlayedCount at 3 starts nothing and sets mState to 1. ProcessPositionAndPriority then waits
    // for the children to end and stops the instance.
    if (state.mpCurrent != nullptr && !continuous && state.mPlayedCount >= n) {
        state.mpCurrent = nullptr;
        state.mState = 1;
        return 0;
    }
    auto free =
        std::find_if(state.mItems.begin(), state.mItems.end(), [](const SoundItem& i) { return i.mHandle == 0; });
    SoundItem* item = nullptr;
    if (free != state.mItems.end()) {
        item = &*free;
        item->mNextStartTime = now;
    } else {
        item = &*std::min_element(state.mItems.begin(), state.mItems.end(),
                                  [](const SoundItem& a, const SoundItem& b) { return a.mStartTime < b.mStartTime; });
        if (PlaceHolder* oldest = mManager.FindPlaceHolder(item->mHandle)) {
            oldest->Stop();  // with the event's fade-out
        }
    }
    item->mStartTime = now;
    item->mHandle = 0;
    // Must precede CreatePlaceHolder: the child has its sound by the time it is created, and the
    // stop sound is chosen only with this flag set. With n = 3 that happens when mPlayedCount is
    // 2.
    if (!continuous && state.mPlayedCount + 1 == n) {
        mProperties.SetFlag(kPhNextIsLast);
    }
    // A child that cannot be created ends the sequence instead of being retried: the children
    // still sounding play out, then the instance is stopped.
    if (!CreatePlaceHolder(*item)) {
        state.mState = 1;
        return 1;
    }
    PlaceHolder* child = mManager.FindPlaceHolder(item->mHandle);
    if (child == nullptr) {
        return 0;
    }
    std::uint32_t delay = 0;
    CSoundData* sound = child->Properties().mpSoundData;
    if (CSoundDataData* data = sound != nullptr ? Variation(*sound) : nullptr) {
        if (data->mMaxTime.Get() < data->mMinTime.Get()) {
            const std::uint16_t lo = data->mMaxTime.Get();
            data->mMaxTime.Set(data->mMinTime.Get());
            data->mMinTime.Set(lo);
        }
        const int span = data->mMaxTime.Get() - data->mMinTime.Get();
        // The upper limit is exclusive: limits of 200 and 500 give a span of 300, and a random
        // 1000 gives 200 + 1000 % 300 = 300. Equal limits skip the remainder, which would divide
        // by zero.
        delay = data->mMinTime.Get() + static_cast<std::uint32_t>(span > 0 ? RuntimeRand() % span : 0);
    }
    // Counted from this child's start, not its end, so a delay shorter than the sound makes two
    // children overlap.
    item->mNextStartTime = now + delay;
    state.mpCurrent = item;
    ++state.mPlayedCount;
    return 1;
}

bool PlaceHolderMulti::CreatePlaceHolder(SoundItem& item) {
    CCategoryContainer* container = mProperties.mpCatContainer;
    TbAudioEvent request(container != nullptr ? container->mOwnIndex : 0, mProperties.mpEventData->mEventID.Get());
    request.mPosition = mProperties.mPosition;
    request.mFlags = 2;
    request.mGain = static_cast<float>(mProperties.mVolume) / 100.0f;
    CEventData* event = container != nullptr ? container->MapEvent(request) : nullptr;
    // The child plays this instance's own event. Passing this as the parent makes the manager
    // build a single voice; the event's multi flag would otherwise nest another sequence.
    item.mHandle = mManager.CreatePlaceHolder(container, event, request, this);
    return item.mHandle != 0;
}

void PlaceHolderMulti::StopChildren() {
    for (SoundItem& item : mSoundManager.mItems) {
        if (PlaceHolder* child = mManager.FindPlaceHolder(item.mHandle)) {
            child->StopNoFade();
        }
        item.mHandle = 0;
    }
}

bool PlaceHolderMulti::AnyChildAlive() const {
    return std::any_of(mSoundManager.mItems.begin(), mSoundManager.mItems.end(),
                       [](const SoundItem& i) { return i.mHandle != 0; });
}

bool PlaceHolderMulti::HoldChildren(const std::uint32_t now) {
    // A multi instance sounds only through its children, which a pause of the instance does not reach: a
    // paused continuous event (the home menu holds every sound) would play on, starting child after child.
    // Having no voice, it is never respatialised: its own pause request is taken here.
    if (mProperties.IsFlagSet(kPhPauseRequest)) {
        // The request is a toggle: it must be cleared once taken, or the pause state would flip on
        // every pass.
        mProperties.RemoveFlag(kPhPauseRequest);
        if (mProperties.IsFlagSet(kPhPaused)) {
            mProperties.RemoveFlag(kPhPaused);
        } else {
            mProperties.SetFlag(kPhPaused);
        }
    }
    const bool paused = mProperties.IsFlagSet(kPhPaused);
    for (const SoundItem& item : mSoundManager.mItems) {
        if (PlaceHolder* child = mManager.FindPlaceHolder(item.mHandle)) {
            static_cast<void>(paused ? child->Pause() : child->UnPause());
        }
    }
    if (paused) {
        mPausedAt = mPausedAt == 0 ? std::max<std::uint32_t>(now, 1) : mPausedAt;
        return true;
    }
    if (mPausedAt != 0) {
        for (SoundItem& item : mSoundManager.mItems) {
            // Start times move on by the length of the pause: paused at 1000 and resumed at 1600,
            // a child due at 1200 becomes due at 1800, still 200 away.
            item.mNextStartTime += now - mPausedAt;
        }
        mPausedAt = 0;
    }
    return false;
}

// Drives the sequence on each pass: starts the next child when its time has come or, once mState
// is 1, stops the instance after its last child. The base result is dropped because the manager
// calls StopPlaying on unranked instances, which would silence the children.
bool PlaceHolderMulti::ProcessPositionAndPriority() {
    (void)PlaceHolder::ProcessPositionAndPriority();
    PlaceHolderSoundManager& state = mSoundManager;
    const std::uint32_t now = Now();
    const bool held = HoldChildren(now);
    if (!held && state.mState == 1) {
        if (!AnyChildAlive()) {
            StopNoFade();
        }
    } else if (!held && state.mpCurrent != nullptr && now > state.mpCurrent->mNextStartTime) {
        PlaySound(now);
    }
    // The sweep follows the check above, so the end of the last child is acted on in the following
    // pass.
    for (SoundItem& item : state.mItems) {
        if (item.mHandle != 0 && mManager.FindPlaceHolder(item.mHandle) == nullptr) {
            item.mHandle = 0;
        }
    }
    return true;  // always a candidate
}

int PlaceHolderMulti::Stop() {
    // Without a stop sound the base class ends the instance; the id is known only after
    // ChooseStartOrStopSound has scanned the sounds. With one, the children are cut and a last
    // child plays it, while mState 1 keeps the sequence from going on and ends the instance once
    // that child is gone.
    if (mProperties.mStopSoundId < 0) {
        return PlaceHolder::Stop();
    }
    mProperties.SetFlag(kPhNextIsLast);
    StopChildren();
    mSoundManager.mState = 1;
    SoundItem& item = mSoundManager.mItems[0];  // all are free now
    item = SoundItem{};
    if (!CreatePlaceHolder(item)) {
        return 0;
    }
    mSoundManager.mpCurrent = &item;
    return 1;
}

void PlaceHolderMulti::StopPlaying() {
    StopChildren();
    if (mProperties.mVoiceHandle >= 0) {
        Orvik().StopChannel(mProperties.mVoiceHandle);
    }
    SetPlayingFlag(false);
    // A pending request has to go as well, or HoldChildren would take it on the next pass and
    // pause the instance.
    mProperties.RemoveFlag(kPhPauseRequest | kPhPaused);
}

// --- stitched -----------------------------------------------------------------------------------------

bool PlaceHolderStitched::FillBasicSampleInfo(TbSoundSampleInfo& info) {
    if (!PlaceHolder::FillBasicSampleInfo(info)) {
        return false;
    }
    info.mCallback = this;
    info.mMask |= TbSoundSampleInfo::kMaskBackToBack;
    return true;
}

int PlaceHolderStitched::PlaySample(const std::uint32_t now) {
    if (mProperties.mpSoundData == nullptr) {
        return 0;
    }
    const int early = CheckBeforeStart(now);
    if (early >= 0) {
        return early;
    }
    const int started = StartVoice(now, TbSoundSampleInfo::kMaskSegmented);
    if (started == 1) {
        ++mSoundManager.mPlayedCount;
    }
    return started;
}

void PlaceHolderStitched::InitFadeIn() {
    // The callbacks raise mPlayedCount before InitSound, so it is already 2 when the second
    // segment is set up and the sound does not fade in again in mid-stream.
    if (mSoundManager.mPlayedCount < 2) {
        PlaceHolder::InitFadeIn();  // the first segment only
    }
}

bool PlaceHolderStitched::NoFurtherSegment() {
    const std::uint32_t n = mProperties.mpEventData != nullptr ? mProperties.mpEventData->mNumberOfSounds.Get() : 0;
    // With n = 3 this holds once three segments are counted; a continuous event never gets there.
    // kPhLastSegment tells OnSoundFinishedPlaying that the next end is the end of the event.
    if (!mProperties.IsContinuous() && mSoundManager.mPlayedCount >= n) {
        mProperties.SetFlag(kPhLastSegment);
        return true;
    }
    return false;
}

bool PlaceHolderStitched::GetNextSampleCallback(int& streamOffset, int& sampleNumber) {
    if (NoFurtherSegment()) {
        return false;
    }
    ++mSoundManager.mPlayedCount;
    (void)InitSound();
    TbSoundSampleInfo info;
    // The type is tested last because FillBasicSampleInfo supplies mpBank, and the cast to
    // CSRMBank below relies on type 0.
    if (mProperties.mpSampleData == nullptr || !FillBasicSampleInfo(info) || info.mpBank->GetType() != 0) {
        return false;  // only a streamed bank has sections to seek
    }
    sampleNumber = static_cast<int>(info.mNumber);
    streamOffset = static_cast<int>(SectionStart(*static_cast<const Bank::CSRMBank*>(info.mpBank), info.mNumber));
    return true;
}

void PlaceHolderStitched::SoundCallback(Bank::CBank*& bank, int& sampleNumber) {
    if (NoFurtherSegment()) {
        return;
    }
    const std::uint32_t n = mProperties.mpEventData->mNumberOfSounds.Get();
    if (!mProperties.IsContinuous() && mSoundManager.mPlayedCount + 1 == n) {
        // Set before InitSound so that the stop sound can be chosen for the final segment: with n
        // = 4, when three are counted.
        mProperties.SetFlag(kPhNextIsLast);
    }
    ++mSoundManager.mPlayedCount;
    (void)InitSound();
    TbSoundSampleInfo info;
    if (mProperties.mpSampleData != nullptr && FillBasicSampleInfo(info)) {
        sampleNumber = static_cast<int>(info.mNumber);
        bank = info.mpBank;
    }
}

void PlaceHolderStitched::StartedCallback(const int result) {
    if (result < 0) {
        StopNoFade();
    }
}

void PlaceHolderStitched::OnSoundFinishedPlaying() {
    // FinishedPlaying is constantly false for this kind, so it is kPhFinished that makes the
    // manager release the instance.
    if (mProperties.IsFlagSet(kPhLastSegment)) {
        mProperties.RemoveFlag(kPhLastSegment);
        mProperties.SetFlag(kPhFinished);
        return;
    }
    // The event goes on, so the same channel gets a fresh description instead of a new voice being
    // started.
    TbSoundSampleInfo info;
    if (!FillSampleInfo(Now(), info)) {
        return;
    }
    const CMTLockMain guard(__FILE__, __LINE__);
    const SNDSYSCRITICAL critical;
    if (Orvik().SetChannelInfo(mProperties.mVoiceHandle, nullptr, info) == -2) {
        mProperties.SetFlag(kPhFinished);
        SetPlayingFlag(false);
    }
}

}  // namespace audio::BriselRT
