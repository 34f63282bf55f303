// Plays a sound event from emitters at the hybrid (or at a given position): up to five overlapping plays.
#pragma once
#include <array>

#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid.h"

struct alignas(16) PluginSeedAudio : HybridPluginSeed {
    const char* mCategory;
    const char* mEvent;
    std::uint32_t mStartOn;
};

class PluginAudio final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 21;
    static constexpr std::uint32_t kSlots = 5;

    PluginAudio() = default;
    void DeInit() override { Stop(); }
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void Play();
    void PlayStreamed(AudioPriority::EAudioPriority priority);
    void Stop();
    [[nodiscard]] bool IsPlaying() const;
    // The audio module reports the category loaded; never without audio.
    [[nodiscard]] bool IsReady() const;
    void SimUpdate(std::uint32_t slot);

    std::uint32_t mCategory = 0;
    std::uint32_t mEvent = 0;
    std::array<audio::IEmitter*, kSlots> mpEmitter{};
    const cVector* mpPosition = nullptr;  // null: the hybrid's position
    bool mMultiInstance = true;
    bool mPlayOnStart = false;
    bool mInternalPause = false;

    static inline std::uint32_t mBaseID = 0;

private:
    [[nodiscard]] cVector Position() const;
};
