// Lets a world object react to the player's spells outside combat: up to five casters, the reaction
// sounds, the start and end of a lift, a short memory of hitting a character and a tilt read from the
// first controller. The spell system that drives it is not part of this game, so it mostly waits.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "foundation/maths/matrix.h"
#include "framework/random/game_timer.h"

class PluginAudio;
class PluginCollisionAudio;
struct PadDataRecord;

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

    static constexpr float kCasterLingerSeconds = 1.0f;
    static constexpr float kHitMemorySeconds = 0.5f;
    static constexpr float kOstrelFadeSeconds = 3.0f;
    static constexpr float kTiltDeadZone = 0.1f;

    struct CasterInfo {
        HybridRef m_Character;
        BasicGameTimer m_TimeSinceCastFinished;
        bool m_ToBeRemoved = false;
    };

    ~PluginNonCombat() override;
    void Init(HybridPluginSeed* seed) override;
    // 0-13 overwrite their fields; the rest are ignored.
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Reactions: only a change does anything.
    void SetCurrentReaction(std::uint32_t reaction);
    void PlayRepairedAudio();
    void StartOstrel();
    void EndOstrel();

    // Casters: a removed caster lingers for a second and may come back to its slot before then.
    void AddCaster(Hybrid* hybrid);
    void RemoveCaster(Hybrid* hybrid);
    void UpdateCasters();
    [[nodiscard]] int GetCurrentNumberOfCasters() const;
    [[nodiscard]] bool IsACaster(const Hybrid* hybrid) const;
    // The first caster not leaving, else the first leaving one, else null.
    [[nodiscard]] Hybrid* GetCaster() const;
    // Whether the player controller's agent is one of the recorded casters.
    [[nodiscard]] bool IsPlayerCasting() const;
    void CancelCurrentSpellOnAllSpellCasters() {}

    void HitCharacter(const cVector& position);
    // While the half-second memory runs: true, with the position.
    bool HasHitCharacter(cVector& position);

    // The first controller's tilt, turned by the camera; out is left alone without pad data.
    void GetQuondaTilt(cVector& out) const;
    // The tilt from a record, then turned by the camera's view; zero at or under the dead zone.
    static void QuondaTiltFromAxes(float x, float z, const cMatrix& view, cVector& out);
    static void QuondaTiltAxes(const PadDataRecord& pad, float& x, float& z);

    [[nodiscard]] bool OstrelCloseToSnapTo() const { return false; }
    [[nodiscard]] bool IsOstrelSnaptoDone() const { return true; }
    [[nodiscard]] bool UpdateOstrel() const { return true; }

    // The sound plug-ins of the lift loop, the lift, the summon and the push-away reactions.
    void SetUpOstrelLoopAudio(PluginAudio* loop, PluginCollisionAudio* collision);
    void SetUpOstrelLiftAudio(PluginAudio* lift) { m_pAudio[1] = lift; }
    void SetUpPemminAudio(PluginCollisionAudio* collision) { m_pCollisionAudio = collision; }
    void SetUpTharnAudio(PluginCollisionAudio* collision) { m_pCollisionAudio = collision; }
    void SetUpRepairAudio(PluginAudio* start, PluginAudio* repaired, PluginAudio* third) {
        m_pAudio[2] = start;
        m_pAudio[3] = repaired;
        m_pAudio[4] = third;
    }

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
    bool m_bSixaxisQuonda = false;
    bool m_OstrelLand = false;
    bool m_OstrelSnapTo = false;
    bool m_OstrelSnapToLevitate = false;
    bool m_OstrelSnapToYOnlyReorient = false;
    bool m_OstrelVerticalActive = false;
    float m_OldQuondaHeight = 0.0f;
    float m_LastFrameVel = 0.0f;
    std::uint32_t m_QuondaMoveHash = 0;
    std::uint32_t m_CollisionMoveHash = 0;
    std::uint32_t m_CollisionScrapeHash = 0;
    cVector m_OstrelCasterPreviousPosition{0.0f, 0.0f, 0.0f, 0.0f};
    HybridRef mTargetingArea;
    BasicGameTimer m_HitCharacterTimer;
    cVector m_HitCharacterPosition{0.0f, 0.0f, 0.0f, 0.0f};
    CasterInfo m_Casters[kMaxCasters];

    static inline std::uint32_t mBaseID = 0;
};
