// Long streamed background sounds: five fading stream emitters, of which at most two are audible at once. A
// request queues a stream; each step starts the most urgent queued one while an audible place is free.
// Higher priorities push lower ones out, and a new high-priority ambience fades the other one out.
#pragma once
#include <array>
#include <cstdint>

#include "entities/entity_audio.h"

namespace audio {

// A stream with its own volume fades, playing through an ordinary sound-effect emitter made on first use.
class StreamEmitter final : public IEmitter {
public:
    enum EEmitterState : std::int32_t {
        eState_Idle = 0,
        eState_Queued = 1,
        eState_Cued = 2,
        eState_FadingIn = 3,
        eState_Playing = 4,
        eState_Paused = 5,
        eState_FadingOut = 6,
        eState_FadingOutToPause = 7,
        eState_ManualFade = 8
    };
    static constexpr std::int32_t kCueGiveUpMs = 2500;

    StreamEmitter() = default;
    ~StreamEmitter() override { DeInit(); }
    StreamEmitter(const StreamEmitter&) = delete;
    StreamEmitter& operator=(const StreamEmitter&) = delete;

    void DeInit();
    void Step(std::int32_t nowMs);  // the emitter's Update with the time in milliseconds

    void SetPos(const cVector& position) override;
    void SetVolume(float volume) override;
    void SetPitch(float pitch) override;
    [[nodiscard]] cVector GetPos() const override;
    void PlayEvent(std::uint32_t /*event*/) override { (void)Start(); }
    [[nodiscard]] bool Start();  // PlayEvent's result: whether the stream plays
    void Stop() override { StartFadeOut(mFadeOutTime, false); }
    void Pause() override;
    void UnPause() override;
    [[nodiscard]] bool IsPlaying() const override;
    void AttachResource(const ResourceId& resource) override;
    void DetachResource() override;

    bool StartFadeIn(std::uint32_t category, std::uint32_t event, std::int32_t fadeTime);
    void StartFadeOut(std::int32_t fadeTime, bool toPause);
    bool StartStream();
    bool StopStream(std::uint32_t category, std::uint32_t event);
    // The inner emitter plays that category's event.
    [[nodiscard]] bool Matches(std::uint32_t category, std::uint32_t event) const;

    [[nodiscard]] static const char* GetEmitterState(std::int32_t state);
    [[nodiscard]] static std::uint32_t FadeInAmount(std::int32_t now, std::int32_t start, std::int32_t end,
                                                    std::uint32_t startVolume);
    [[nodiscard]] static std::uint32_t FadeOutAmount(std::int32_t now, std::int32_t start, std::int32_t end,
                                                     std::uint32_t startVolume);

    IEmitter* mpEmitter = nullptr;
    std::uint32_t mVolume = 0;  // percent
    std::uint32_t mEventId = 0;
    std::uint32_t mCatId = 0;
    EEmitterState mState = eState_Idle;
    AudioPriority::EAudioPriority mPriority = AudioPriority::ePriorityLow;
    cVector mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t mCurrentTime = 0;
    std::int32_t mStartTime = 0;
    std::int32_t mEndTime = 0;
    std::uint32_t mStartVol = 0;
    std::int32_t mFadeOutTime = 0;
};

}  // namespace audio

class StreamAmbienceManager final : public AmbienceManager {
public:
    static constexpr std::size_t kNumStreams = 5;
    static constexpr std::size_t kNumActive = 2;
    static constexpr std::int32_t kStopFadeMs = 2000;
    static constexpr std::int32_t kPreemptFadeMs = 2000;
    static constexpr std::int32_t kMakeRoomFadeMs = 500;

    void Init();
    void DeInit();
    audio::IEmitter* Play(std::uint32_t category, std::uint32_t event, AudioPriority::EAudioPriority priority,
                          bool leaveCurrentPlaying, const cVector& position) override;
    void SimUpdate(std::int32_t nowTicks);
    bool SetEmitterPosition(std::uint32_t category, std::uint32_t event, const cVector& position) override;
    void StopStream(std::uint32_t category, std::uint32_t event) override;
    void SetFadeTime(std::uint32_t ms) override { mFadeTime = static_cast<std::int32_t>(ms); }
    void Pause(bool pause) override;
    void SetDisabled(bool disabled) { mDisabled = disabled; }

    [[nodiscard]] const audio::StreamEmitter& Stream(std::size_t i) const { return mEmitters.at(i); }
    [[nodiscard]] const audio::StreamEmitter* Active(std::size_t i) const { return mActiveStreams.at(i); }

private:
    [[nodiscard]] audio::StreamEmitter** GetFreeStream();
    [[nodiscard]] audio::StreamEmitter* FindPlaying(std::uint32_t category, std::uint32_t event);

    std::array<audio::StreamEmitter, kNumStreams> mEmitters;
    std::array<audio::StreamEmitter*, kNumActive> mActiveStreams{};
    bool mDisabled = false;
    std::int32_t mFadeTime = 2000;
};
