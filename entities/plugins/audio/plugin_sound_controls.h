// The sound plug-ins that act on request: one sound event (sfx), a mixer action, a music event, an
// ambience event kept at the hybrid, and a reverb choice. None of them loads sound data.
#pragma once
#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid.h"
#include "framework/mail/mailbox.h"

// Names as text; PluginSfx::Init keeps only their hashes, so the plug-in does not need the strings
// afterwards.
struct alignas(16) PluginSeedSfx : HybridPluginSeed {
    const char* mpPlayMsgName;
    const char* mpStopMsgName;
    const char* mpCatName;
    const char* mpEventName;
};

// Plays one sound at a time through an emitter it owns from the first Play until DeInit. A moving
// hybrid's sound stays where it was started unless the caller runs UpdatePosition.
class PluginSfx final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 41;

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void Play();
    void Stop();
    void UpdatePosition();

    // Created in Init and destroyed in DeInit, so the two calls must be paired.
    cMailboxHandle mMailBoxHandle;
    std::uint32_t mPlayMsgId = 0;
    std::uint32_t mStopMsgId = 0;
    std::uint32_t mCategoryId = 0;
    std::uint32_t mEventId = 0;
    // Null until the first successful Play; stays set after Stop.
    audio::IEmitter* mpEmitter = nullptr;

    static inline cMailbox mMailBox;  // shared by every instance
    static inline std::uint32_t mBaseID = 0;
};

// HybridPluginSeedMixer_Init fills in the defaults. Which fields matter depends on mEventType.
struct alignas(16) PluginSeedMixer : HybridPluginSeed {
    const char* mName;
    std::uint32_t mEventType;
    std::uint32_t mTime;
    float mVolume;
    // A whole word read as a flag: zero is off, anything else on.
    std::uint32_t mEnable;
};

void HybridPluginSeedMixer_Init(HybridPluginSeed* seed);

// Holds the settings of one mixer action. Init and Tweak only prepare it; nothing reaches the
// mixer until Apply, which can be repeated.
class PluginMixer final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 24;

    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // By event type: 0 fader, 1 mute, 2 solo, 3 set, 4 hold, 5 release snapshot; others nothing.
    void Apply();

    // Hash of a fader name for event types 0 to 2 and of a snapshot name for 3 to 5.
    std::uint32_t mNameId = 0;
    std::uint32_t mTypeId = 0;
    std::uint32_t mTime = 0;
    float mVolume = 0.0f;
    bool mEnable = true;

    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) PluginSeedMusic : HybridPluginSeed {
    const char* mMpfName;
    const char* mEvent;
};

// Forwards one event to the music conductor and keeps no handle to it.
class PluginMusic final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 22;

    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void Play();
    void Stop() {}
    [[nodiscard]] bool IsPlaying() const { return false; }
    void Pause() {}
    void UnPause() {}

    std::uint32_t mMpfNameId = 0;
    std::uint32_t mEventId = 0;

    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) PluginSeedAmbience : HybridPluginSeed {
    const char* mCategory;
    const char* mEvent;
};

// Starts a sound in an emitter lent by the ambience manager and moves it with the hybrid each
// tick. Because the emitter is borrowed, it is stopped here but not removed.
class PluginAmbience final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 23;

    void DeInit() override { Stop(); }
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void Play(bool flag, AudioPriority::EAudioPriority priority);
    // False before Play, after a Play that got no emitter, and once the sound has ended.
    [[nodiscard]] bool IsPlaying() const { return mpEmitter != nullptr && mpEmitter->IsPlaying(); }
    void Stop();

    std::uint32_t mCategory = 0;
    std::uint32_t mEvent = 0;
    // Borrowed from the ambience manager; SimUpdate drops it when the sound is over.
    audio::IEmitter* mpEmitter = nullptr;

    static inline std::uint32_t mBaseID = 0;
};

// The software reverb is given by name and hashed in Init; the hardware one is a plain number.
struct alignas(16) PluginSeedReverb : HybridPluginSeed {
    const char* mSoftware;
    std::uint32_t mHardware;
    float mNGDecay;
    float mNGRoomSize;
    float mNGBrightness;
};

// Stores a reverb choice that takes effect only when SetLevel is called.
class PluginReverb final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 25;

    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Applies both the software and the hardware choice at this level; without the audio module's
    // reverb handler it does nothing.
    void SetLevel(float level);

    std::uint32_t mSoftware = 0;
    std::uint32_t mHardware = 0;
    float mNGDecay = 0.0f;
    float mNGRoomSize = 0.0f;
    float mNGBrightness = 0.0f;

    static inline std::uint32_t mBaseID = 0;
};
