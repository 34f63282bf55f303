// Lets a world object react to the player's spells outside combat. The spell system that records casters
// and starts reactions is not part of this game, so the plug-in keeps its settings and sound plug-ins and
// waits: nobody casts and no reaction starts.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"

class PluginAudio;
class PluginCollisionAudio;

struct alignas(16) PluginSeedNonCombat : HybridPluginSeed {
    std::uint32_t mSpellReactions;
    std::uint32_t mCastersRequired;
    std::uint32_t mTargetable;
    float mTargetRangeOverride;
    float mQuondaHeight;
    std::uint32_t mUseAbsoluteHeight;
    float mOstrelLandReorientForce;
    std::uint32_t mUseOstrelSnapto;
    float mSnapToRadius;
    std::uint32_t mEnableVerticalSnapping;
    std::uint32_t mEnableOstrelVertical;
    float mMaxVerticalSnapHeight;
    std::uint32_t mOstrelSnapToType;
    std::uint32_t mUseOstrelGravityWell;
    std::uint32_t mOnlyTargetableFromInFront;
};

void HybridPluginSeedNonCombat_Init(HybridPluginSeed* seed);

class PluginNonCombat final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 30;
    static constexpr int kMaxCasters = 5;
    enum ENonCombatReactions : std::uint32_t {
        THARN = 0x1,
        PEMMIN = 0x2,
        QUONDA = 0x4,  // levitation
        FIRE = 0x8,
        BLAST = 0x10,
        REPAIR = 0x20,
        LIGHT = 0x40,
        NONE = 0x80,
    };

    void Init(HybridPluginSeed* seed) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Whether the player controller's agent is one of the recorded casters.
    [[nodiscard]] bool IsPlayerCasting() const;

    // The sound plug-ins of the lift loop, the lift, the summon and the push-away reactions.
    void SetUpOstrelLoopAudio(PluginAudio* loop, PluginCollisionAudio* collision);
    void SetUpOstrelLiftAudio(PluginAudio* lift) { m_pAudio[1] = lift; }
    void SetUpPemminAudio(PluginCollisionAudio* collision) { m_pCollisionAudio = collision; }
    void SetUpTharnAudio(PluginCollisionAudio* collision) { m_pCollisionAudio = collision; }

    PluginAudio* m_pAudio[5] = {};  // lift loop, lift start, three repair sounds
    PluginCollisionAudio* m_pCollisionAudio = nullptr;
    std::int32_t m_CastersRequired = 0;
    std::uint32_t m_SpellReactions = 0;
    std::uint32_t m_CurrentReaction = NONE;
    float m_QuondaHeight = 0.0f;
    float m_TargetRangeOverride = 0.0f;
    bool m_Targetable = false;
    bool m_TargetableFromInFrontOnly = false;
    float m_OstrelLandReorientForce = 0.0f;
    bool m_UseOstrelSnapto = false;
    float m_SnapToRadius = 0.0f;
    bool m_EnableVerticalSnapping = false;
    bool m_EnableOstrelVertical = false;
    bool m_UseOstrelGravityWell = false;
    float m_MaxVerticalSnapHeight = 0.0f;
    bool m_UseAbsoluteHeight = false;
    std::uint32_t m_OstrelSnapToType = 0;
    HybridRef m_Casters[kMaxCasters];

    static inline std::uint32_t mBaseID = 0;
};
