// What a playing instance holds: its handle and voice, state flags, volume, gain, pitch, pan, reverb,
// fades, position, distance overrides, the ranking key and the event, sound and sample chosen for it.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/category_data.h"
#include "audio/runtime/brisel/system_info.h"

namespace audio::BriselRT {

class CCategoryContainer;
class PlaceHolder;
class TbSoundManager;

// Instance state flags.
enum EPlaceHolderFlag : std::uint16_t {
    kPhCycleReset = 0x0001,
    kPhStartStopLooked = 0x0002,
    kPhPlaying = 0x0004,
    kPhFinished = 0x0008,
    kPhSuperseded = 0x0020,
    kPhPauseRequest = 0x0040,
    kPhOutOfRange = 0x0080,
    kPhPitchValid = 0x0100,
    kPhLastSegment = 0x0200,
    kPhWaitingForBank = 0x0800,
    kPhPaused = 0x1000,
    kPhNextIsLast = 0x4000,
    kPhFadingIn = 0x8000,
};

// Why an instance must stay silent.
enum EPlaceHolderFilter : std::uint8_t {
    kPhFilterTooMany = 0x1,
    kPhFilterTooSoon = 0x2,
};

// Flags of the event record.
enum EEventFlag : std::uint16_t {
    kEventCycleReset = 0x0001,
    kEventMulti = 0x0008,
    kEventStitched = 0x0010,
    kEventShuffle = 0x0040,
    kEventTopToBottom = 0x0080,
    kEventContinuous = 0x0100,
    kEvent2D = 0x0200,
    kEventDoppler = 0x0400,
    kEventReverb = 0x0800,
};

// Flags of a sound record.
enum ESoundFlag : std::uint16_t {
    kSoundPlayed = 0x0001,
    kSoundStart = 0x0010,
    kSoundStop = 0x0020,
    kSoundGameVolume = 0x0040,
    kSoundGamePitch = 0x0080,
};

class PlaceHolderProperties {
public:
    virtual ~PlaceHolderProperties() = default;

    [[nodiscard]] bool IsContinuous() const;
    [[nodiscard]] bool Is2D() const { return IsEventFlag(kEvent2D); }
    [[nodiscard]] bool IsDopplerOn() const { return IsEventFlag(kEventDoppler); }
    [[nodiscard]] bool IsReverbOn() const { return IsEventFlag(kEventReverb); }
    [[nodiscard]] bool IsFlagSet(std::uint16_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(std::uint16_t flag) { mFlags = static_cast<std::uint16_t>(mFlags | flag); }
    void RemoveFlag(std::uint16_t flag) { mFlags = static_cast<std::uint16_t>(mFlags & ~flag); }
    [[nodiscard]] bool IsFilterFlagSet(std::uint8_t flag) const { return (mFilterFlags & flag) != 0; }
    void SetFilterFlag(std::uint8_t flag) { mFilterFlags = static_cast<std::uint8_t>(mFilterFlags | flag); }
    void RemoveFilterFlag(std::uint8_t flag) { mFilterFlags = static_cast<std::uint8_t>(mFilterFlags & ~flag); }
    [[nodiscard]] std::uint32_t GetCategoryId() const;
    // 100 x gain, the gain held to 0 ... 2.
    void SetGain(float gain);
    void SetPosition(const TbSoundPosition& position) { mPosition = position; }

    [[nodiscard]] float GetMaxDistance(const TbSoundManager& sound) const;
    [[nodiscard]] float GetMinDistance(const TbSoundManager& sound) const;
    [[nodiscard]] float GetMaxDistanceGain() const { return mMaxDistanceGainOverride; }
    void GetDistanceParams(const TbSoundManager& sound, float& minDistance, float& maxDistance, float& scale,
                           float& maxGain) const;

    std::uint32_t mPhHandle = 0;
    std::int32_t mVoiceHandle = -1;  // bit 30: a stream, bit 29: a packet stream
    std::uint16_t mFlags = 0;
    std::uint8_t mFilterFlags = 0;
    std::uint8_t mVolume = 100;  // percent
    std::uint8_t mGain = 100;    // percent, 0 to 200
    std::uint8_t mVoiceVolume = 128;
    std::int16_t mPitch = 0;
    float mPan = 0.0f;
    std::int8_t mReverbLevel = -1;
    std::uint32_t mStartFadeTime = 0;  // 0: no fade running
    std::uint32_t mEndFadeTime = 0;
    std::uint8_t mFadeStartVolume = 0;
    TbSoundPosition mPosition;
    TbSoundPosition mVelocity;
    float mMaxDistanceOverride = 0.0f;
    float mMinDistanceOverride = 0.0f;
    float mMaxDistanceGainOverride = 0.0f;
    std::uint32_t mDistPriority = 0;  // upper 16 bits the event's priority, lower the closeness
    CEventData* mpEventData = nullptr;
    CCategoryContainer* mpCatContainer = nullptr;
    CSoundData* mpSoundData = nullptr;
    CSampleData* mpSampleData = nullptr;
    std::int8_t mLastSampleIndex = -1;
    std::int32_t mSampleLength = 0;  // ms
    std::uint32_t mSampleEndTime = 0;
    std::int8_t mStartSoundId = -1;
    std::int8_t mStopSoundId = -1;
    PlaceHolder* mpParent = nullptr;

private:
    [[nodiscard]] bool IsEventFlag(std::uint16_t flag) const {
        return mpEventData != nullptr && (mpEventData->mFlags.Get() & flag) != 0;
    }
};

}  // namespace audio::BriselRT
