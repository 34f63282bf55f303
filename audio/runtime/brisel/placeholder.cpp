/*
 * Carries one instance of a sound event from its request to its end. Init picks a sound and
 * sample, rolls volume and pitch and works out when the sample should end. After that
 * ProcessPositionAndPriority decides whether the instance may be heard, and ProcessPlaying fades
 * it, notices a finished voice, updates a running one or starts a new one through the back end.
 * The kPh flags hold the state between passes. The event record, with its playing count and last
 * start time, is shared by the instances of that event, so count changes go through
 * SetPlayingFlag.
 */
#include "audio/runtime/brisel/placeholder.h"

#include <algorithm>
#include <cmath>

#include "audio/engine/core/snd_voice.h"
#include "audio/runtime/brisel/map_streamer.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/placeholder_manager.h"
#include "audio/runtime/brisel/runtime_rand.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/brisel/sound_manager.h"

namespace audio::BriselRT {

namespace {

// Assumed sample length when the bank gave none, so that the elapsed-time sums in FillSampleInfo
// have something to divide by.
constexpr std::int32_t kUnknownLengthMs = 5000;
constexpr std::uint32_t kLoopForEver = 9999;
// A one-shot with this much or less of its sample left is not given a new voice.
constexpr std::int32_t kLastSecondMs = 1000;
constexpr std::uint8_t kMaxPercent = 100;
// Larger than any distance expected in a map. It survives the search in ChangeDistPriority when
// there is no listener array, which then yields the lowest closeness.
constexpr float kNearestStart = 1.0e13f;

// The sign test has to come first: -1, the handle for no voice, has every bit set and would
// otherwise pass as a stream. IsPacketStream needs it for the same reason.
bool IsStream(const std::int32_t voice) {
    return voice >= 0 && (static_cast<std::uint32_t>(voice) & kStreamHandleBit) != 0;
}

bool IsPacketStream(const std::int32_t voice) {
    return voice >= 0 && (static_cast<std::uint32_t>(voice) & kPacketHandleBit) != 0;
}

// Height is left out, so a sound straight above a listener counts as distance 0 for range and
// priority.
float HorizontalDistance(const TbSoundPosition& a, const TbSoundPosition& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A random offset below span, 0 for no span.
int RandomBelow(const int span) {
    // The span itself is excluded: a volume range of 40 to 60 rolls 40 to 59, and a range of one
    // value gives that value. The test also avoids a remainder by zero.
    return span > 0 ? RuntimeRand() % span : 0;
}

// Orders a sound's volume range and cuts it to 100 percent (in the loaded data).
void OrderVolumes(CSoundDataData& data) {
    // A range loaded as 120 to 80 becomes 80 to 100. SetVolume subtracts the bounds as unsigned
    // numbers and depends on this order.
    std::uint8_t lo = data.mMinVolume;
    std::uint8_t hi = data.mMaxVolume;
    if (hi < lo) {
        std::swap(lo, hi);
    }
    data.mMinVolume = std::min(lo, kMaxPercent);
    data.mMaxVolume = std::min(hi, kMaxPercent);
}

// Swaps a reversed pitch range in the loaded data. Pitches are signed and, unlike volumes, are not
// cut to a limit.
void OrderPitches(CSoundDataData& data) {
    if (data.mMaxPitch < data.mMinPitch) {
        const std::int8_t lo = data.mMaxPitch;
        data.mMaxPitch = data.mMinPitch;
        data.mMinPitch = lo;
    }
}

std::uint16_t PanAzimuth(const float pan) {
    // Maps pan to a 16-bit angle where a full turn is 65536. Pan 0 gives -0x4000, which wraps to
    // 0xC000, pan 0.5 gives 0 and pan 1 gives 0x4000. The cast goes through int because a negative
    // float cannot be converted straight to an unsigned type.
    return static_cast<std::uint16_t>(static_cast<int>(32768.0f * pan) - 0x4000);
}

}  // namespace

// --- properties ---------------------------------------------------------------------------------------

bool PlaceHolderProperties::IsContinuous() const {
    // An instance with a parent is treated as a one-shot even when its event is flagged
    // continuous.
    return mpParent == nullptr && IsEventFlag(kEventContinuous);
}

std::uint32_t PlaceHolderProperties::GetCategoryId() const {
    return mpCatContainer != nullptr ? mpCatContainer->mGameIndex : 0;
}

void PlaceHolderProperties::SetGain(const float gain) {
    // Gain is kept as a whole percentage. The clamp to 2.0 limits it to 200, which still fits the
    // byte; 0.5 is stored as 50.
    mGain = static_cast<std::uint8_t>(100.0f * std::clamp(gain, 0.0f, 2.0f));
}

// The event's own distance wins, and the override from the request is read only without event
// data. Both are scaled by the manager's multiplier: 50 with a multiplier of 2 gives 100.
float PlaceHolderProperties::GetMaxDistance(const TbSoundManager& sound) const {
    if (mpEventData != nullptr) {
        return static_cast<float>(mpEventData->mMaxDistance) * sound.mDistanceMultiplier;
    }
    return mMaxDistanceOverride > 0.0f ? mMaxDistanceOverride * sound.mDistanceMultiplier : 0.0f;
}

float PlaceHolderProperties::GetMinDistance(const TbSoundManager& sound) const {
    // Without an override the minimum is a tenth of the maximum. GetMaxDistance has already
    // applied the multiplier, so it must not be applied again here.
    return mMinDistanceOverride > 0.0f ? mMinDistanceOverride * sound.mDistanceMultiplier
                                       : 0.1f * GetMaxDistance(sound);
}

void PlaceHolderProperties::GetDistanceParams(const TbSoundManager& sound, float& minDistance, float& maxDistance,
                                              float& scale, float& maxGain) const {
    maxDistance = GetMaxDistance(sound);
    minDistance = GetMinDistance(sound);
    scale = sound.GetRolloffFactorToMinMaxDistance(minDistance, maxDistance);
    maxGain = GetMaxDistanceGain();
}

// --- the instance -------------------------------------------------------------------------------------

TbSoundManager& PlaceHolder::Sound() const {
    return mManager.Sound();
}

TbOrvik& PlaceHolder::Orvik() const {
    return mManager.Orvik();
}

TbMapStreamer& PlaceHolder::MapStreamer() const {
    return mManager.MapStreamer();
}

std::uint32_t PlaceHolder::Now() {
    return RuntimeNowMs();
}

// Children of one parent draw from the parent's choice state, so their picks are made against one
// common record. Init therefore stores mpParent before anything else.
PlaceHolderSoundManager& PlaceHolder::ChoiceState() {
    return mProperties.mpParent != nullptr ? mProperties.mpParent->mSoundManager : mSoundManager;
}

// Returns the new handle, or 0 on failure. InitSound also fails while the sample's bank is not
// loaded; that case leaves kPhWaitingForBank set, and CheckBeforeStart clears it once the bank is
// there.
std::uint32_t PlaceHolder::Init(CCategoryContainer* container, CEventData* eventData, const TbAudioEvent& request,
                                PlaceHolder* parent) {
    mProperties.mpParent = parent;
    if (container == nullptr) {
        return 0;
    }
    mProperties.mpCatContainer = container;
    if (eventData == nullptr) {
        return 0;
    }
    mProperties.mpEventData = eventData;

    mProperties.mPosition = request.GetPosition();
    if (request.GainValid()) {
        mProperties.SetGain(request.GetGain());
    }
    mProperties.mMaxDistanceOverride = request.mMinMaxDist.mMaxDist;
    mProperties.mMinDistanceOverride = request.mMinMaxDist.mMinDist;
    mProperties.mMaxDistanceGainOverride = request.mMinMaxDist.mMaxDistGain;

    if (parent == nullptr) {
        const std::uint32_t now = Now();
        // The unsigned difference stays right when the millisecond clock wraps. A refused request
        // does not move the stored time: with a 200 ms minimum and a last play at 1000, a request
        // at 1150 is refused and one at 1250 is accepted.
        if (now - eventData->mTimeLastPlayed.Get() < eventData->mMinRetriggerTime.Get()) {
            mProperties.SetFilterFlag(kPhFilterTooSoon);  // never sounds; ends by its time
            StopPlaying();
        } else {
            eventData->mTimeLastPlayed.Set(now);
        }
    }
    // Has to happen before InitSound, which sets kPhPitchValid, kPhFadingIn and kPhWaitingForBank.
    // The too-soon mark is held in the filter flags and survives this.
    mProperties.mFlags = 0;
    if (!InitSound()) {
        return 0;
    }
    // Handles run from 1 to kMaxPlaceHolderHandle and then start at 1 again; 0 is kept for failure
    // and for an instance that was shut down.
    mHandleIndex = mHandleIndex >= kMaxPlaceHolderHandle ? 1 : mHandleIndex + 1;
    mProperties.mPhHandle = mHandleIndex;
    return mHandleIndex;
}

void PlaceHolder::Deinit() {
    StopPlaying();
    mProperties.mPhHandle = 0;
}

// The order matters: InitFadeIn saves the volume that InitVolume rolled, and CheckForBankReady
// adds the length that SetLengthms found to the current time. Any failed step ends the set-up with
// false.
bool PlaceHolder::InitSound() {
    PlaceHolderSoundManager& state = ChoiceState();
    const std::int8_t index = state.ChooseSound(this);
    if (index < 0) {
        return false;
    }
    InitVolume();
    InitPitch();
    InitFadeIn();
    CSampleData* sample = mSamplePicker.ChooseSample(index, mProperties, state);
    if (sample == nullptr) {
        return false;
    }
    mProperties.mpSampleData = sample;
    if (!SetLengthms()) {
        return false;
    }
    return CheckForBankReady();
}

void PlaceHolder::InitVolume() {
    if (mProperties.mpSoundData == nullptr) {
        return;
    }
    CSoundDataData* data = Variation(*mProperties.mpSoundData);
    if (data == nullptr) {
        return;
    }
    OrderVolumes(*data);
    const int lo = data->mMinVolume;
    const int hi = data->mMaxVolume;
    // A sound whose volume the game controls starts at the top of its range until SetVolume is
    // called; others roll a value within it.
    if ((mProperties.mpSoundData->mFlags.Get() & kSoundGameVolume) != 0) {
        mProperties.mVolume = static_cast<std::uint8_t>(hi);
    } else {
        mProperties.mVolume = static_cast<std::uint8_t>(lo + RandomBelow(hi - lo));
    }
}

void PlaceHolder::InitPitch() {
    if (mProperties.mpSoundData == nullptr) {
        return;
    }
    CSoundDataData* data = Variation(*mProperties.mpSoundData);
    if (data == nullptr) {
        return;
    }
    OrderPitches(*data);
    const int lo = data->mMinPitch;
    const int hi = data->mMaxPitch;
    if ((mProperties.mpSoundData->mFlags.Get() & kSoundGamePitch) != 0) {
        mProperties.mPitch = static_cast<std::int16_t>(hi);
    } else {
        mProperties.mPitch = static_cast<std::int16_t>(lo + RandomBelow(hi - lo));
    }
    // Without this flag FillSampleInfo sends no pitch, so a sound with no variation data plays at
    // the back end's own pitch.
    mProperties.SetFlag(kPhPitchValid);
}

void PlaceHolder::InitFadeIn() {
    const std::uint32_t fade = mProperties.mpEventData != nullptr ? mProperties.mpEventData->mLoopFadeinTime.Get() : 0;
    if (fade == 0) {
        return;
    }
    const std::uint32_t now = Now();
    mProperties.mStartFadeTime = now;
    mProperties.mEndFadeTime = now + fade;
    // The rolled volume becomes the fade's target and the instance starts silent.
    // UpdateLoopAutoFade raises it from there. Since a fade time of 0 has already returned, the
    // end lies after the start and the fade's division is sound.
    mProperties.mFadeStartVolume = mProperties.mVolume;
    mProperties.mVolume = 0;
    mProperties.SetFlag(kPhFadingIn);
}

// Gives the bank's sample number and whether it can be played. A name that resolves to 8 is stored
// as patch 7, and the next call returns 7 + 1 = 8 without a lookup. Patch 0 looks the same as
// unknown, so that sample is looked up by name on each call.
bool PlaceHolder::ResolveSampleNumber(std::uint32_t& number) {
    // The record holds the sample's patch in its bank, 0 until known; a bank numbers its samples from 1,
    // patch p being number p + 1. A sample looked up by name keeps its patch, so that the next play of it
    // reads the record as the first did.
    CSampleData* sample = mProperties.mpSampleData;
    std::uint16_t patch = sample->mSampleIndex.Get();
    if (patch == 0) {
        Bank::CBank* bank = MapStreamer().GetBank(sample->mBankIndex.Get());
        if (bank != nullptr) {
            const std::uint16_t resolved = bank->ResolveSample(sample->mNameHash.Get());
            if (resolved == 0 || resolved == Bank::kNoSample) {
                // Remembers the failed lookup, so later plays fail at once instead of searching
                // the bank again.
                sample->mSampleIndex.Set(Bank::kNoSample);
                number = 0;
                return false;
            }
            patch = static_cast<std::uint16_t>(resolved - 1);
            sample->mSampleIndex.Set(patch);
            number = resolved;
            return true;
        }
    }
    // Reached with a patch already known, or with no bank to ask. In the latter case patch is
    // still 0 and the result is false, whatever number holds.
    number = patch == Bank::kNoSample ? 0u : static_cast<std::uint32_t>(patch) + 1u;
    return patch != 0 && patch != Bank::kNoSample;
}

// True means the sample is known, not that its length is: with the bank still unloaded the length
// stays 0. FillBasicSampleInfo calls this again at the start of a voice, when the bank may have
// arrived.
bool PlaceHolder::SetLengthms() {
    mProperties.mSampleLength = 0;
    if (mProperties.mpSampleData == nullptr) {
        return false;
    }
    std::uint32_t number = 0;
    if (!ResolveSampleNumber(number)) {
        return false;
    }
    const Bank::CBank* bank = MapStreamer().GetBank(mProperties.mpSampleData->mBankIndex.Get());
    if (bank != nullptr && bank->IsLoaded()) {
        mProperties.mSampleLength = bank->GetPatchLengthms(static_cast<int>(number));
    }
    return true;
}

bool PlaceHolder::CheckForBankReady() {
    if (mProperties.mpSampleData == nullptr) {
        return false;
    }
    if (MapStreamer().IsBankLoaded(mProperties.mpSampleData->mBankIndex.Get())) {
        // The end time is counted from now even though no voice runs yet. FinishedPlaying and the
        // late-start test in FillSampleInfo both measure from it.
        mProperties.mSampleEndTime = Now() + static_cast<std::uint32_t>(mProperties.mSampleLength);
        mProperties.RemoveFlag(kPhWaitingForBank);
        return true;
    }
    mProperties.SetFlag(kPhWaitingForBank);
    return false;
}

// Returns the distance to the nearest listener, 0 for a 2D sound, and stores a priority with the
// event's value in the upper half and closeness in the lower. Event priority 3 at distance 100
// gives 0x0003FF9B. The event's priority therefore decides first and distance only breaks ties.
float PlaceHolder::ChangeDistPriority() {
    const std::uint32_t eventPriority =
        mProperties.mpEventData != nullptr ? mProperties.mpEventData->mPriority.Get() & 0xFFFFu : 0;
    std::uint32_t closeness = 0xFFFF;
    float d = 0.0f;
    if (!mProperties.Is2D()) {
        const TbSoundManager& sound = Sound();
        const TbSoundPosition origin;
        const TbSoundPosition* listeners = sound.mpListenerPosition;
        if (sound.mUsedListeners <= 1) {
            d = HorizontalDistance(mProperties.mPosition, listeners != nullptr ? listeners[0] : origin);
        } else {
            d = kNearestStart;
            for (std::uint32_t i = 0; i < sound.mUsedListeners && i < kMaxListeners && listeners != nullptr; ++i) {
                d = std::min(d, HorizontalDistance(mProperties.mPosition, listeners[i]));
            }
        }
        // Converting a float too large for the integer type is undefined, and kNearestStart is
        // such a value, hence the limit before the cast.
        const std::uint32_t whole = d < 4.0e9f ? static_cast<std::uint32_t>(d) : 0xFFFFFFFFu;
        closeness = 0xFFFFu - (whole & 0xFFFFu);
    }
    mProperties.mDistPriority = (eventPriority << 16) | closeness;
    return d;
}

void PlaceHolder::SetOutOfRange(const bool out) {
    if (out) {
        // Only a sound that fades to nothing at its maximum distance is stopped. One with some
        // gain left there goes on playing beyond it.
        if (!mProperties.IsFlagSet(kPhOutOfRange) && mProperties.GetMaxDistanceGain() == 0.0f) {
            mProperties.SetFlag(kPhOutOfRange);
            StopPlaying();
        }
    } else if (mProperties.IsFlagSet(kPhOutOfRange)) {
        // Back in range the sample counts as starting afresh: the end time moves to a full length
        // from now, so FillSampleInfo does not reject the new voice as finished or nearly over.
        mProperties.mSampleEndTime = static_cast<std::uint32_t>(mProperties.mSampleLength) + Now();
        mProperties.RemoveFlag(kPhOutOfRange);
    }
}

void PlaceHolder::SetTooManyPlaying(const bool tooMany) {
    if (tooMany) {
        mProperties.SetFilterFlag(kPhFilterTooMany);
    } else if (mProperties.IsContinuous()) {
        mProperties.RemoveFilterFlag(kPhFilterTooMany);  // a one-shot once over the limit stays silent
    }
}

// True when the instance is in range and no filter holds it back. The limit is tested only while
// it is not playing, because a playing instance is itself part of the count and would filter
// itself out. Instances with a parent are not counted and so not tested.
bool PlaceHolder::ProcessPositionAndPriority() {
    const float d = ChangeDistPriority();
    SetOutOfRange(d > mProperties.GetMaxDistance(Sound()) && !mProperties.Is2D());
    if (mProperties.mpParent == nullptr && !mProperties.IsFlagSet(kPhPlaying) && mProperties.mpEventData != nullptr) {
        SetTooManyPlaying(InstanceLimitReached());
    }
    return !mProperties.IsFlagSet(kPhOutOfRange) && mProperties.mFilterFlags == 0;
}

bool PlaceHolder::InstanceLimitReached() const {
    const CEventData* event = mProperties.mpEventData;
    const std::uint8_t limit = event != nullptr ? event->mInstanceLimit : 0;
    // A limit of 0 means no limit.
    return limit != 0 && event->mCurrentlyPlaying >= limit;
}

// Moves the volume along a linear fade; a start time of 0 means none is running. With a fade from
// 1000 to 3000 and a saved volume of 80, at time 1500 a fade-in gives 20 and a fade-out 60.
// Limiting the time to the end keeps the fraction within 1 after a late pass.
void PlaceHolder::UpdateLoopAutoFade(const std::uint32_t now) {
    PlaceHolderProperties& p = mProperties;
    if (p.mStartFadeTime == 0) {
        return;
    }
    const std::uint32_t t = std::min(now, p.mEndFadeTime);
    const float f = static_cast<float>(t - p.mStartFadeTime) / static_cast<float>(p.mEndFadeTime - p.mStartFadeTime);
    const bool fadingIn = p.IsFlagSet(kPhFadingIn);
    const float fraction = fadingIn ? f : 1.0f - f;
    p.mVolume = static_cast<std::uint8_t>(fraction * static_cast<float>(p.mFadeStartVolume));
    if (fadingIn && fraction >= 1.0f) {
        p.mVolume = p.mFadeStartVolume;
        p.mStartFadeTime = 0;
        p.RemoveFlag(kPhFadingIn);
    } else if (!fadingIn && fraction <= 0.001f) {
        p.mVolume = 0;
        p.mStartFadeTime = 0;
        StopPlaying();
        p.SetFlag(kPhFinished);
    }
}

// With a fade-out time the voice plays on, and kPhFinished is set only when UpdateLoopAutoFade
// reaches silence. Clearing kPhFadingIn is what turns the fade downwards. It starts from the
// current volume, so a stop halfway through a fade-in does not jump.
int PlaceHolder::Stop() {
    mProperties.RemoveFlag(kPhFadingIn);
    const std::uint32_t fade = mProperties.mpEventData != nullptr ? mProperties.mpEventData->mLoopFadeoutTime.Get() : 0;
    if (fade != 0) {
        const std::uint32_t now = Now();
        mProperties.mStartFadeTime = now;
        mProperties.mEndFadeTime = now + fade;
        mProperties.mFadeStartVolume = mProperties.mVolume;
    } else {
        StopPlaying();
        mProperties.SetFlag(kPhFinished);
    }
    return 1;
}

void PlaceHolder::StopNoFade() {
    StopPlaying();
    mProperties.SetFlag(kPhFinished);
}

void PlaceHolder::StopPlaying() {
    if (mProperties.mVoiceHandle >= 0) {
        Orvik().StopChannel(mProperties.mVoiceHandle);
    }
    SetPlayingFlag(false);
    // A pause still pending or in force belongs to the voice just stopped. Left set, it would make
    // Respatialise toggle the next voice.
    mProperties.RemoveFlag(kPhPauseRequest | kPhPaused);
}

// Keeps the event's playing count in step with kPhPlaying: the count changes only when the flag
// does, so repeated calls do no harm. Instances with a parent leave the count alone. Clearing also
// stops the voice and forgets its handle, in that order since the stop needs the handle.
void PlaceHolder::SetPlayingFlag(const bool playing) {
    CEventData* event = mProperties.mpParent == nullptr ? mProperties.mpEventData : nullptr;
    if (playing) {
        if (!mProperties.IsFlagSet(kPhPlaying)) {
            mProperties.SetFlag(kPhPlaying);
            if (event != nullptr && event->mCurrentlyPlaying <= 127) {
                event->mCurrentlyPlaying = static_cast<std::uint8_t>(event->mCurrentlyPlaying + 1);
            }
        }
        return;
    }
    if (mProperties.mVoiceHandle >= 0) {
        Orvik().StopChannel(mProperties.mVoiceHandle);
    }
    if (mProperties.IsFlagSet(kPhPlaying)) {
        mProperties.RemoveFlag(kPhPlaying);
        if (event != nullptr && event->mCurrentlyPlaying != 0) {
            event->mCurrentlyPlaying = static_cast<std::uint8_t>(event->mCurrentlyPlaying - 1);
        }
    }
    mProperties.mVoiceHandle = -1;
}

// Tells whether a one-shot's time is up and its voice has ended. Without a voice the clock alone
// decides. Stream and packet handles are not put to SNDover, so they are reported as not finished
// here.
bool PlaceHolder::FinishedPlaying(const std::uint32_t now) {
    if (mProperties.IsContinuous() || mProperties.IsFlagSet(kPhWaitingForBank) || now <= mProperties.mSampleEndTime) {
        return false;
    }
    const std::int32_t voice = mProperties.mVoiceHandle;
    if (voice < 0) {
        return true;
    }
    if (IsStream(voice) || IsPacketStream(voice)) {
        return false;
    }
    if (SNDover(voice) != 0) {
        SetPlayingFlag(false);
        mProperties.SetFlag(kPhFinished);
        return true;
    }
    return false;
}

bool PlaceHolder::ProcessFinishedVoice() {
    const std::int32_t voice = mProperties.mVoiceHandle;
    if (IsStream(voice)) {
        // A stream is over once no slot of the stream player holds its handle any longer.
        const StreamPlayer& streams = Orvik().GetStreamPlayer();
        for (int i = 0; i < kStreamSlots; ++i) {
            if (streams.GetSlot(i).mHandle == voice) {
                return false;
            }
        }
    } else if (IsPacketStream(voice) || (voice >= 0 && SNDover(voice) == 0)) {
        return false;
    }
    if (!(mProperties.IsContinuous() && IsStream(voice))) {
        mProperties.SetFlag(kPhFinished);  // a looping stream starts again instead
    }
    // Clearing the flag lets PlaySample, called later in the same pass, start a continuous stream
    // again. For the others kPhFinished, set above, holds that back.
    SetPlayingFlag(false);
    return true;
}

int PlaceHolder::Pause() {
    if (!mProperties.IsFlagSet(kPhPaused)) {
        // The request means toggle and is carried out by the next Respatialise, so calling this
        // twice before then still pauses once.
        mProperties.SetFlag(kPhPauseRequest);
    }
    return 1;
}

int PlaceHolder::UnPause() {
    if (mProperties.IsFlagSet(kPhPaused)) {
        mProperties.SetFlag(kPhPauseRequest);
    } else {
        // The pause was asked for but not yet carried out, so withdrawing the request is enough.
        mProperties.RemoveFlag(kPhPauseRequest);
    }
    return 1;
}

// Places a percentage within the sound's range: 50 in a range of 40 to 80 gives 60. Values over
// 100 are ignored, as are sounds whose volume the game does not control.
void PlaceHolder::SetVolume(const std::uint32_t volume) {
    CSoundData* sound = mProperties.mpSoundData;
    CSoundDataData* data = sound != nullptr ? Variation(*sound) : nullptr;
    if (volume > 100 || data == nullptr || (sound->mFlags.Get() & kSoundGameVolume) == 0) {
        return;
    }
    OrderVolumes(*data);
    const std::uint32_t lo = data->mMinVolume;
    const std::uint32_t hi = data->mMaxVolume;
    mProperties.mVolume = static_cast<std::uint8_t>(lo + (hi - lo) * volume / 100u);
}

std::uint32_t PlaceHolder::GetVolume() const {
    const CSoundData* sound = mProperties.mpSoundData;
    const CSoundDataData* data = sound != nullptr ? Variation(*sound) : nullptr;
    if (data == nullptr || data->mMaxVolume <= data->mMinVolume) {
        return 100;  // a fixed volume is all there is
    }
    const std::uint32_t lo = data->mMinVolume;
    const std::uint32_t hi = data->mMaxVolume;
    const std::uint32_t volume = mProperties.mVolume;
    // During a fade the volume can lie below the range, which would wrap as an unsigned
    // difference; it reads as 0 percent instead.
    const std::uint32_t above = volume > lo ? volume - lo : 0;
    return 100u * above / (hi - lo);
}

void PlaceHolder::SetPitch(const std::uint32_t pitch) {
    CSoundData* sound = mProperties.mpSoundData;
    CSoundDataData* data = sound != nullptr ? Variation(*sound) : nullptr;
    if (pitch > 100 || data == nullptr || (sound->mFlags.Get() & kSoundGamePitch) == 0) {
        return;
    }
    OrderPitches(*data);
    const int lo = data->mMinPitch;
    const int hi = data->mMaxPitch;
    // Worked in signed numbers because the range may start below zero: 25 percent of -10 to 30
    // gives 0.
    mProperties.mPitch = static_cast<std::int16_t>(lo + (hi - lo) * static_cast<int>(pitch) / 100);
    mProperties.SetFlag(kPhPitchValid);
}

bool PlaceHolder::IsEventFlagSet(const std::uint32_t flag) const {
    return mProperties.mpEventData != nullptr && (mProperties.mpEventData->mFlags.Get() & flag) != 0;
}

void PlaceHolder::SetEventFlag(const std::uint32_t flag) {
    if (mProperties.mpEventData != nullptr) {
        // Writes to the event record, not to this instance, so other instances using the same
        // event see the flag too.
        mProperties.mpEventData->mFlags.Set(static_cast<std::uint16_t>(mProperties.mpEventData->mFlags.Get() | flag));
    }
}

bool PlaceHolder::IsSoundFlagSet(std::int8_t, const CSoundData* sound, const std::uint32_t flag) const {
    return sound != nullptr && (sound->mFlags.Get() & flag) != 0;
}

void PlaceHolder::SetSoundFlag(std::int8_t, CSoundData* sound, const std::uint32_t flag) {
    if (sound != nullptr) {
        sound->mFlags.Set(static_cast<std::uint16_t>(sound->mFlags.Get() | flag));
    }
}

void PlaceHolder::RemoveSoundFlag(std::int8_t, CSoundData* sound, const std::uint32_t flag) {
    if (sound != nullptr) {
        sound->mFlags.Set(static_cast<std::uint16_t>(sound->mFlags.Get() & ~flag));
    }
}

float PlaceHolder::CalcRandomPan() const {
    const CSoundDataData* data = mProperties.mpSoundData != nullptr ? Variation(*mProperties.mpSoundData) : nullptr;
    if (data == nullptr) {
        return 0.0f;
    }
    const int a = data->mMinPan;
    const int b = data->mMaxPan;
    // Pan limits are stored in hundredths and may come in either order: -50 and 50 give -0.5 up to
    // 0.49.
    return static_cast<float>(std::min(a, b) + RandomBelow(std::abs(a - b))) / 100.0f;
}

// Needs event data; FillSampleInfo checks for it first. The limits are put in order before the 3D
// return because FillSampleInfo then reads them from the same record.
std::int8_t PlaceHolder::CalcRandomReverb() {
    CEventData& event = *mProperties.mpEventData;
    if (event.mMaxReverb < event.mMinReverb) {
        const std::uint8_t lo = event.mMaxReverb;
        event.mMaxReverb = event.mMinReverb;
        event.mMinReverb = lo;
    }
    if (!mProperties.Is2D()) {
        return -1;  // the back end derives it from the distance
    }
    const int lo = event.mMinReverb;
    return static_cast<std::int8_t>(lo + RandomBelow(event.mMaxReverb - lo));
}

void PlaceHolder::FillOffScreenDucking(TbSoundSampleInfo& info) const {
    info.mOffScreenDucking = Sound().mOffScreenDucking;
    // The settings are the manager's except for the volume, which the event supplies. The event
    // must exist, so callers check for it.
    info.mOffScreenDucking.mDuckVolume = mProperties.mpEventData->mOffScreenDuckingVol;
}

bool PlaceHolder::FillBasicSampleInfo(TbSoundSampleInfo& info) {
    CSampleData* sample = mProperties.mpSampleData;
    Bank::CBank* bank = MapStreamer().GetBank(sample->mBankIndex.Get());
    std::uint32_t number = 0;
    if (bank == nullptr || !ResolveSampleNumber(number)) {
        return false;
    }
    info.mNumber = number;
    info.mpBank = bank;
    info.mMask |= TbSoundSampleInfo::kMaskSample;
    info.mReverbLevel = mProperties.mReverbLevel;
    SetLengthms();
    info.mpVoiceVolume = &mProperties.mVoiceVolume;
    info.mFlags |= !mProperties.Is2D() && mProperties.IsDopplerOn() ? TbSoundSampleInfo::kFlagDoppler
                                                                    : TbSoundSampleInfo::kFlagNoDoppler;
    return true;
}

// Builds the full request for a new voice, setting a mask bit for the optional values it supplies.
// False means nothing should be started, and StartVoice then ends the instance.
bool PlaceHolder::FillSampleInfo(const std::uint32_t now, TbSoundSampleInfo& info) {
    PlaceHolderProperties& p = mProperties;
    if (p.mpEventData == nullptr || p.mpSampleData == nullptr || p.mpSoundData == nullptr ||
        !FillBasicSampleInfo(info)) {
        return false;
    }
    const CEventData& event = *p.mpEventData;
    if (p.Is2D()) {
        // The pan is rolled once per start and kept, so that Respatialise repeats it instead of
        // moving the sound on each pass.
        p.mPan = CalcRandomPan();
        info.mPan = PanAzimuth(p.mPan);
        info.mMask |= TbSoundSampleInfo::kMaskPan;
    }
    // Volume and gain are both percentages, hence the division by 10000: volume 80 with gain 50
    // gives 0.4.
    info.mVolume = static_cast<float>(p.mVolume * p.mGain / 10000.0);
    info.mMask |= TbSoundSampleInfo::kMaskVolume;
    if (p.IsFlagSet(kPhPitchValid)) {
        info.mPitch = p.mPitch;
        info.mMask |= TbSoundSampleInfo::kMaskPitch;
    }
    if (p.IsReverbOn()) {
        p.mReverbLevel = CalcRandomReverb();
        info.mReverbLevel = p.mReverbLevel;
        info.mMask |= TbSoundSampleInfo::kMaskReverb;
        if (!p.Is2D()) {
            info.mReverbMin = static_cast<std::int8_t>(std::max<int>(static_cast<std::int8_t>(event.mMinReverb), 0));
            info.mReverbMax = static_cast<std::int8_t>(std::max<int>(event.mMaxReverb, info.mReverbMin));
        }
    }
    info.mPriority = p.mDistPriority;
    info.mMask |= TbSoundSampleInfo::kMaskPriority;
    if (p.mSampleLength == 0) {
        p.mSampleLength = kUnknownLengthMs;
    }
    if (FinishedPlaying(now)) {
        return false;
    }
    if (p.Is2D()) {
        info.mFlags |= TbSoundSampleInfo::kFlag2D;
    } else {
        // Works back from the end time to how far the sample would be by now. With an end of 12000
        // and a length of 4000, time 9500 is 1500 ms in and may start; time 11200 is 3200 ms in,
        // past 3000, and may not. The signed cast makes a start still in the future negative,
        // which counts as 0.
        const std::int64_t length = p.mSampleLength;
        const std::int64_t since =
            static_cast<std::int32_t>(now - (p.mSampleEndTime - static_cast<std::uint32_t>(length)));
        const std::int64_t at = since < 0 || length <= 0 ? 0 : since % length;
        // A one-shot that lost its voice late in its sample is not started again.
        if (!p.IsContinuous() && length > kLastSecondMs && at > kLastSecondMs && at >= length - kLastSecondMs) {
            return false;
        }
        FillOffScreenDucking(info);
        p.GetDistanceParams(Sound(), info.mDistance.mMinDistance, info.mDistance.mMaxDistance, info.mDistance.mScale,
                            info.mDistance.mMaxDistanceGain);
        info.mMask |= TbSoundSampleInfo::kMaskOwnDistances;
        info.mFlags |= TbSoundSampleInfo::kFlag3D;
    }
    info.mPosition = p.mPosition;
    info.mVelocity = p.mVelocity;
    info.mMask |= TbSoundSampleInfo::kMaskPosition | TbSoundSampleInfo::kMaskVelocity;
    if (p.IsContinuous()) {
        info.mLoopCount = kLoopForEver;
        info.mMask |= TbSoundSampleInfo::kMaskLoopCount;
    }
    return true;
}

// Sends a running voice its current volume and placement, and carries out a pending pause or
// resume. Velocity and pitch are left out while paused.
void PlaceHolder::Respatialise() {
    PlaceHolderProperties& p = mProperties;
    if (p.mVoiceHandle < 0 || !p.IsFlagSet(kPhPlaying)) {
        return;
    }
    TbSoundSampleInfo info;
    info.mpVoiceVolume = &p.mVoiceVolume;
    info.mVolume = static_cast<float>(p.mVolume * p.mGain / 10000.0);
    info.mMask |= TbSoundSampleInfo::kMaskVolume;
    if (p.Is2D()) {
        info.mFlags |= TbSoundSampleInfo::kFlag2D;
        info.mPan = PanAzimuth(p.mPan);
        info.mMask |= TbSoundSampleInfo::kMaskPan;
    } else {
        p.GetDistanceParams(Sound(), info.mDistance.mMinDistance, info.mDistance.mMaxDistance, info.mDistance.mScale,
                            info.mDistance.mMaxDistanceGain);
        info.mPosition = p.mPosition;
        info.mMask |= TbSoundSampleInfo::kMaskPosition | TbSoundSampleInfo::kMaskOwnDistances;
        if (p.mpEventData != nullptr) {
            FillOffScreenDucking(info);
        }
    }
    if (!p.IsFlagSet(kPhPaused) && p.IsDopplerOn()) {
        info.mVelocity = p.mVelocity;
        info.mPitch = p.mPitch;
        info.mMask |= TbSoundSampleInfo::kMaskVelocity | TbSoundSampleInfo::kMaskPitch;
        info.mFlags |= TbSoundSampleInfo::kFlagDoppler;
    }
    if (p.IsFlagSet(kPhPauseRequest)) {
        p.RemoveFlag(kPhPauseRequest);
        if (p.IsFlagSet(kPhPaused)) {
            p.RemoveFlag(kPhPaused);
            info.mFlags |= TbSoundSampleInfo::kFlagResendPitch;  // resume
        } else {
            p.SetFlag(kPhPaused);
            info.mFlags |= TbSoundSampleInfo::kFlagFrozen;  // pause
        }
    }
    // A result of -2 ends the instance. Setting kPhFinished keeps CheckBeforeStart from starting a
    // new voice in the same pass.
    if (Orvik().SetChannelInfo(p.mVoiceHandle, nullptr, info) == -2) {
        p.SetFlag(kPhFinished);
        SetPlayingFlag(false);
    }
}

void PlaceHolder::ProcessPlaying(const std::uint32_t now) {
    // The fade runs first so that Respatialise sends this pass's volume, and a fade-out that has
    // just ended has already cleared kPhPlaying.
    UpdateLoopAutoFade(now);
    if (mProperties.IsFlagSet(kPhPlaying) && !ProcessFinishedVoice()) {
        Respatialise();
    }
    // Instances admitted in one pass were all measured against the count before any of them started: each
    // that would start meets the limit again as the count stands now.
    if (mProperties.mpParent == nullptr && !mProperties.IsFlagSet(kPhPlaying) && InstanceLimitReached()) {
        SetTooManyPlaying(true);
        return;
    }
    PlaySample(now);
}

// Returns -1 when a voice may be started; 0 (no event data) and 1 (waiting, already playing or
// finished) go straight back to the caller of PlaySample.
int PlaceHolder::CheckBeforeStart(const std::uint32_t now) {
    PlaceHolderProperties& p = mProperties;
    if (p.mpEventData == nullptr) {
        return 0;
    }
    const int slot = p.mpCatContainer != nullptr ? p.mpCatContainer->mBankIndex : -1;
    const Bank::CBank* bank = slot >= 0 && slot < static_cast<int>(kBankSlots) ? MapStreamer().GetBank(slot) : nullptr;
    if (bank != nullptr && bank->GetType() == 0 && !Orvik().GetStreamPlayer().IsStreamAvailible()) {
        return 1;  // a streamed bank waits for a free stream
    }
    if (p.IsFlagSet(kPhWaitingForBank)) {
        if (p.mpSampleData == nullptr || !MapStreamer().IsBankLoaded(p.mpSampleData->mBankIndex.Get())) {
            return 1;
        }
        p.RemoveFlag(kPhWaitingForBank);
        // The end time set earlier ignored the wait for the bank, so it is counted again from now.
        // Otherwise a long load would make the sample look finished before it was heard.
        p.mSampleEndTime = static_cast<std::uint32_t>(p.mSampleLength) + now;
    }
    if (p.IsFlagSet(kPhPlaying) || p.IsFlagSet(kPhFinished)) {
        return 1;
    }
    return -1;
}

// The instance is counted as playing before the request is built. On failure StopNoFade takes the
// count back and marks it finished, so it is not tried again on the next pass.
int PlaceHolder::StartVoice(const std::uint32_t now, const std::uint32_t extraMask) {
    SetPlayingFlag(true);
    TbSoundSampleInfo info;
    // Kept for 2D sounds only; FillSampleInfo replaces these values for a 3D one.
    info.mOffScreenDucking = {0, 0, 40, 90, 25, 50, 100};
    if (FillSampleInfo(now, info)) {
        info.mMask |= extraMask;
        const int handle = Orvik().PlaySample(info);
        if (handle >= 0) {
            mProperties.mVoiceHandle = handle;
            return 1;
        }
    }
    StopNoFade();
    return 0;
}

int PlaceHolderSingle::PlaySample(const std::uint32_t now) {
    if (mProperties.mpSoundData == nullptr) {
        return 0;
    }
    const int early = CheckBeforeStart(now);
    return early >= 0 ? early : StartVoice(now, 0);
}

}  // namespace audio::BriselRT
