// The script hybrid types of the level data: the script trigger (a region that scripts ask about), and
// two leftover scripts of earlier games that keep the script lifecycle and change nothing in this game.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrids/scripts/script_base.h"
#include "entities/plugins/behaviour/plugin_region.h"

class cHybridScriptTrigger final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    PluginRegion mTriggerBox;
};

class cHybridScriptGlobal final : public cHybridScriptBase {
public:
    static constexpr std::int32_t kScriptId = 1;
    static constexpr std::uint32_t kDataSize = 200;
    static constexpr std::uint32_t kCharacterCount = 99;
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    [[nodiscard]] std::int32_t GetScriptId() const override { return kScriptId; }
    void PostInit() override;
    void Update(const cTime& time) override;

    [[nodiscard]] bool GetSaveFlag(EGlobalSaveFlags flag) const;
    void SetSaveFlag(EGlobalSaveFlags flag, bool value, bool award);
    // No group of saved flags is ever complete here, so nothing is awarded.
    void AwardAchievements(EGlobalSaveFlags /*flag*/) {}
    void ResetGameState() { Data.fill(0); }
    [[nodiscard]] Hybrid* GetCharacter(std::int32_t /*id*/) const { return nullptr; }

    std::array<std::uint8_t, kDataSize> Data{};
    std::array<HybridRef, kCharacterCount> mCharacters;
    cVector mLastLeadPosition{0.0f, 0.0f, 0.0f, 1.0f};
    bool mFadeIn = false;
    float mTimeTillFadeIn = 0.0f;
    cTime mLastProcessTime{0};
    std::int32_t mDiscoveryLevel = 0;
    bool mPowerUpSwitch = false;
    std::array<HybridRef, 4> mExtraCharacters;
    HybridRef mExtraPosition;
};

// True when flag lies in [first, first + count) and all count flags read true.
[[nodiscard]] bool DispatchGainedReward(EGlobalSaveFlags flag, std::int32_t count, EGlobalSaveFlags first,
                                        std::uint32_t achievement, bool award);

class cHybridScriptChapterTransitions final : public cHybridScriptBase {
public:
    static constexpr std::int32_t kScriptId = 68;
    static inline std::uint32_t mBaseID = 0;

    [[nodiscard]] std::int32_t GetScriptId() const override { return kScriptId; }
    void PostInit() override;

    // Set when the last PostInit skipped the party's move for a debugging option.
    bool mSkippedPartyMove = false;
};
