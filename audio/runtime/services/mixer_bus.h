// Mixer buses: one per fader of the loaded mixer data. A bus scales everything routed to it by its
// effective value, its own value times the values of all buses above it; it fades linearly over time,
// can be held (to return to a value on release), muted by the mix and muted by solo mode.
#pragma once
#include <cstdint>
#include <forward_list>

#include "audio/runtime/brisel/fixed_allocation.h"

namespace audio {

class IMixerBus {
public:
    virtual ~IMixerBus() = default;
    virtual void SetPosition(float value) = 0;
    [[nodiscard]] virtual float GetPosition() const = 0;
    virtual void SetParentBus(IMixerBus* parent) = 0;
    [[nodiscard]] virtual IMixerBus* GetParentBus() = 0;
    [[nodiscard]] virtual int GetTagId() const = 0;
    [[nodiscard]] virtual std::uint32_t GetTypeId() const = 0;
    [[nodiscard]] virtual float GetValue() const = 0;
    virtual void Update(unsigned int now) = 0;
};

class MixerBus : public IMixerBus {
public:
    explicit MixerBus(int tag) : mTagId(tag) {}
    void SetPosition(float value) override { mPosition = value; }
    [[nodiscard]] float GetPosition() const override { return mPosition; }
    void SetParentBus(IMixerBus* parent) override { mpParent = parent; }
    [[nodiscard]] IMixerBus* GetParentBus() override { return mpParent; }
    [[nodiscard]] int GetTagId() const override { return mTagId; }

protected:
    IMixerBus* mpParent = nullptr;
    float mPosition = 1.0f;
    int mTagId = 0;
};

class MixerImpl final : public MixerBus, public FixedAllocation<MixerImpl, 50> {
public:
    static constexpr std::uint32_t kTypeId = 0x4D495831;  // "MIX1"
    static constexpr float kNotHeld = -1.0f;

    using FixedAllocation<MixerImpl, 50>::operator new;
    using FixedAllocation<MixerImpl, 50>::operator delete;

    explicit MixerImpl(int tag) : MixerBus(tag) {}

    // Jumps to the value: no fade.
    void SetPosition(float value) override;
    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    // 0 while muted by the mix or by solo mode, else the position times the parent's value.
    [[nodiscard]] float GetValue() const override;
    // Moves the position along the fade.
    void Update(unsigned int now) override;

    // A fade from the current position to `value`, from `now` over `fadeTime` milliseconds.
    void StartFade(float value, unsigned int now, int fadeTime);
    [[nodiscard]] bool IsHeld() const { return mHoldPoint != kNotHeld; }
    [[nodiscard]] float GetHoldPoint() const { return mHoldPoint; }
    void SetHoldPoint(float value) { mHoldPoint = value; }
    [[nodiscard]] float GetFadeStart() const { return mStart; }
    void SetMute(bool muted) { mMute = muted; }
    [[nodiscard]] bool IsSoloMuted() const { return mSoloMute; }
    // Unmuting also unmutes every bus above, so that the whole path is heard.
    void SetSoloMuteState(bool muted);

private:
    float mStart = 0.0f;
    float mEnd = 0.0f;
    float mHoldPoint = kNotHeld;
    unsigned int mStartTime = 0;
    unsigned int mEndTime = 0;
    bool mMute = false;
    bool mSoloMute = false;
};

// The bus list, newest first.
using MixerManager = std::forward_list<IMixerBus*>;

// The first bus of the list with that tag, or null (also without a list).
[[nodiscard]] IMixerBus* FindBusByTag(const MixerManager* buses, int tag);
// True, with `last` set to it, when the bus's level differs from `last`; false without a bus.
[[nodiscard]] bool BusLevelChanged(const IMixerBus* bus, float& last);

}  // namespace audio
