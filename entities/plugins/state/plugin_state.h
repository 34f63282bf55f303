// One state of a hybrid's state machine: its name, looping, physics option, timers, centre of mass and
// how it answers three groups of prod types. The state manager of the same hybrid reads it.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "framework/fsm/plugin_state.h"

// Authored data of one state, filled through the offsets in the attribute table. Flags and enums
// are plain 32-bit words that PluginState::Init converts, and strings are pointers the seed does
// not own. The A, B and C blocks repeat the same seven fields in the same order.
struct alignas(16) PluginSeedState : HybridPluginSeed {
    const char* m_StateName;
    float m_CentreOfMassOffsetY;
    std::uint32_t m_SpellReactions;
    std::uint32_t m_ProdTypesA;
    std::uint32_t m_ProdResponseA;
    std::uint32_t m_AnimNumA;
    std::uint32_t m_TransitionTypeA;
    float m_WindupTotalAmountA;
    const char* m_AudioLoopCategoryA;
    const char* m_AudioLoopEventA;
    std::uint32_t m_ProdTypesB;
    std::uint32_t m_ProdResponseB;
    std::uint32_t m_AnimNumB;
    std::uint32_t m_TransitionTypeB;
    float m_WindupTotalAmountB;
    const char* m_AudioLoopCategoryB;
    const char* m_AudioLoopEventB;
    std::uint32_t m_ProdTypesC;
    std::uint32_t m_ProdResponseC;
    std::uint32_t m_AnimNumC;
    std::uint32_t m_TransitionTypeC;
    float m_WindupTotalAmountC;
    const char* m_AudioLoopCategoryC;
    const char* m_AudioLoopEventC;
    std::uint32_t m_PhysicsOption;
    std::uint32_t m_IsCycling;
    std::uint32_t m_IsCyclingInterruptable;
    float m_DelayTimerMin;
    float m_DelayTimerMax;
    float m_RandomTimerMin;
    float m_RandomTimerMax;
};

// Runs on a raw seed through the plug-in's registration; the seed must really be a
// PluginSeedState, since the cast is unchecked.
void HybridPluginSeedState_Init(HybridPluginSeed* seed);

namespace ProdResponses {
// The TO_STATE values must stay consecutive and in state order, because the state manager
// subtracts TO_STATE_A to get the target: TO_STATE_C is 7 - 5 = 2, the third state. NUDGE must
// stay directly below them, as the manager tests NUDGE to TO_STATE_E as one range.
enum EProdResponses : std::uint32_t {
    NO_EFFECT = 0,
    START_LOOPING = 1,
    STOP_LOOPING = 2,
    TOGGLE_LOOPING = 3,
    NUDGE = 4,
    TO_STATE_A = 5,
    TO_STATE_B = 6,
    TO_STATE_C = 7,
    TO_STATE_D = 8,
    TO_STATE_E = 9,
};
}  // namespace ProdResponses

namespace StateTransitions {
// The values index the state manager's array of transitions. eStateTransitions_LIMIT is the bound
// checked before indexing, so a new kind goes before it.
enum EStateTransitions : std::uint32_t { ANIMATION = 0, WINDUP = 1, eStateTransitions_LIMIT = 2 };
}  // namespace StateTransitions

namespace StatePhysicsOptions {
// KEYFRAMED keeps the physics on but makes the body static; PHYSICS_OFF turns it off.
enum EStatePhysicsOptions : std::uint32_t { PHYSICS_DEFAULT = 0, PHYSICS_OFF = 1, KEYFRAMED = 2 };
}  // namespace StatePhysicsOptions

// Runtime form of one seed group, with enums typed and audio names hashed. The defaults describe a
// group that matches no prod.
struct StateReactionData {
    // A bit mask: one group can answer several prods, and it matches when any bit is shared.
    std::uint32_t m_ProdTypes = ProdTypes::PROD_NONE;
    ProdResponses::EProdResponses m_ProdResponse = ProdResponses::NO_EFFECT;
    std::uint32_t m_ProdResponseAnim = 0;
    StateTransitions::EStateTransitions m_ProdTransitionType = StateTransitions::ANIMATION;
    float m_WindupAmount = 0.0f;
    std::uint32_t m_AudioLoopCategory = 0;
    std::uint32_t m_AudioLoopEvent = 0;
};

class PluginState final : public HybridPlugin, public iStateReactions {
public:
    static constexpr std::uint32_t kEnum = 52;
    static constexpr int kReactionGroups = 3;
    // Size of the name buffer with its closing zero, so 63 characters fit.
    static constexpr int kNameLength = 64;

    void Init(HybridPluginSeed* seed) override;
    // 1-30 the fields of the table; any other number names the state.
    void Tweak(std::uint32_t attribute, const void* value) override;
    // The state is passive data; the state manager reads it and does the work per tick.
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // The last of the three groups whose mask shares a bit with the prod; none for NONE.
    [[nodiscard]] const StateReactionData* GetReactionDataFromProdType(ProdTypes::EProdTypes prod) const;
    [[nodiscard]] ProdResponses::EProdResponses GetResponse(ProdTypes::EProdTypes prod) const;
    [[nodiscard]] std::uint32_t GetResponseAnim(ProdTypes::EProdTypes prod) const;
    [[nodiscard]] StateTransitions::EStateTransitions GetTransitionType(ProdTypes::EProdTypes prod) const;
    [[nodiscard]] float GetWindupTotalAmount(ProdTypes::EProdTypes prod) const override;
    // Outputs are left as they were when no group answers.
    void GetAudioLoopData(ProdTypes::EProdTypes prod, std::uint32_t& category, std::uint32_t& event) const;

    [[nodiscard]] StatePhysicsOptions::EStatePhysicsOptions GetPhysicsOption() const { return m_PhysicsOption; }
    [[nodiscard]] bool IsStateCycling() const { return m_IsCycling; }
    [[nodiscard]] bool IsStateCyclingInterruptable() const { return m_IsCyclingInterruptable; }
    // Slot 0 is the minimum and slot 1 the maximum, as authored. Order and sign are not checked
    // here; the manager can clamp its own copy.
    void GetDelayTimerParams(float& min, float& max) const {
        min = m_DelayTimerParams[0];
        max = m_DelayTimerParams[1];
    }
    void GetRandomTimerParams(float& min, float& max) const {
        min = m_RandomTimerParams[0];
        max = m_RandomTimerParams[1];
    }
    [[nodiscard]] float GetCentreOfMassOffsetY() const { return m_CentreOfMassOffsetY; }
    // Points into this object, so it is valid only while the plug-in lives, and its text changes
    // when the name is tweaked.
    [[nodiscard]] const char* GetName() const { return m_Name; }

    char m_Name[kNameLength] = {};
    bool m_IsCycling = false;
    bool m_IsCyclingInterruptable = false;
    StatePhysicsOptions::EStatePhysicsOptions m_PhysicsOption = StatePhysicsOptions::PHYSICS_DEFAULT;
    float m_DelayTimerParams[2] = {};
    float m_RandomTimerParams[2] = {};
    std::uint32_t m_SpellReactions = 0;
    float m_CentreOfMassOffsetY = 0.0f;
    // In the order A, B, C. The order matters: where masks overlap, the later group wins.
    StateReactionData m_ReactionData[kReactionGroups];

    // One value for the whole class. Its address goes to the plug-in's registration, and GetTypeID
    // returns what it holds.
    static inline std::uint32_t mBaseID = 0;

private:
    void SetName(const char* name);
};
