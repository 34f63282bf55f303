// What a hybrid tells others about itself: its character, combat threat and whether it can be thrown or
// piloted. Nothing in this game reads it; it keeps the level's values.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

class PluginGroper;
class PluginRenderSkinnedSubordinate;

struct alignas(16) PluginSeedInformation : HybridPluginSeed {
    std::uint32_t m_CharId;
    float m_CombatThreat;
    std::uint32_t m_CanBeThrown;
    std::uint32_t m_ThrowableWeapon;
    std::uint32_t m_ThrowTarget;
    std::uint32_t m_PilotingInteractable;
    std::uint32_t m_DisableHeadLoading;
};

class PluginInformation final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 13;

    void Init(HybridPluginSeed* seed) override;
    // 0 the character, 1 the threat, 2-5 the four flags; others are ignored.
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime&) override { m_FirstUpdate = false; }
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    float m_CombatThreat = 0.0f;
    bool m_CanBeThrown = false;
    bool m_ThrowableWeapon = false;
    bool m_ThrowTarget = false;
    bool m_PilotingInteractable = false;
    bool m_DisableHeadLoading = false;
    bool m_GenericHeadLinked = false;
    bool m_FirstUpdate = false;
    PluginRenderSkinnedSubordinate* m_pRSSHead = nullptr;
    PluginRenderSkinnedSubordinate* m_pRSSHair = nullptr;
    PluginGroper* m_pGroper = nullptr;
    std::uint32_t m_CharId = 0;

    static inline std::uint32_t mBaseID = 0;
};
