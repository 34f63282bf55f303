// A small state machine over a hybrid's state plug-ins (A to E): prods are queued and each tick resolved
// against the current state's reactions into a transition, a change of looping or a nudge. Entering a
// state sets its physics option, centre of mass, animation, loop sound and timers. Scripts may ask to be
// called when a hybrid's state changes.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/state/plugin_state.h"
#include "framework/fsm/plugin_state.h"

class BaseStateTransition;
class PluginAnimateBase;
class PluginPhysics;
struct cCollisionInfo;
namespace audio {
class IEmitter;
}

struct alignas(16) PluginSeedStateManager : HybridPluginSeed {
    std::uint32_t m_InitialState;
    std::uint32_t m_PlayTransitions;
    std::uint32_t m_PlayStaticLoop;
    std::uint32_t m_BreakFactor;
    std::uint32_t m_CoverObject;
};

void HybridPluginSeedStateManager_Init(HybridPluginSeed* seed);

namespace BreakFactors {
enum EBreakFactor : std::uint32_t {
    ALWAYS_BREAKS = 0,
    EASY_BREAK = 1,
    MEDIUM_BREAK = 2,
    HARD_BREAK = 3,
    INDESTRUCTABLE = 4,
};
}  // namespace BreakFactors

class StateManagerListener {
public:
    virtual ~StateManagerListener() = default;
    virtual void OnStateChanged(Hybrid* hybrid, PossibleStates::EPossibleStates previous,
                                PossibleStates::EPossibleStates now) = 0;
    virtual void OnStateReentered(Hybrid* hybrid, PossibleStates::EPossibleStates state,
                                  PossibleStates::EPossibleStates same) = 0;
};

using StateChangeCallback = void (*)(Hybrid* script, const HybridRef& target, PossibleStates::EPossibleStates previous,
                                     PossibleStates::EPossibleStates now);

// One record of the process-wide table of scripts waiting for a hybrid's state to change.
struct StateScriptCallback {
    HybridRef mTarget;
    HybridRef mScript;
    StateChangeCallback mCallback = nullptr;
    bool mPending = false;
};

class PluginStateManager final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 51;
    static constexpr std::uint32_t kStatePluginEnum = 52;
    static constexpr int kStates = PossibleStates::ePossibleStates_LIMIT;
    static constexpr int kProdQueueSize = 3;
    static constexpr int kMaxScriptCallbacks = 100;
    static constexpr float kTicksPerSecond = 3000.0f;

    void Init(HybridPluginSeed* seed) override;
    void SimUpdate(const cTime& now) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Each answers whether the current state reacts to the prod.
    bool ProdAny(ProdTypes::EProdTypes prod);
    bool ProdSpell(std::uint32_t spell) { return ProdAny(SpellTypeToProdType(spell)); }
    bool ProdInteraction() { return ProdAny(ProdTypes::INTERACTION); }
    bool ProdKnocked() { return ProdAny(ProdTypes::KNOCKED); }
    bool ProdSpecial(long which);
    [[nodiscard]] bool IsValidProd(ProdTypes::EProdTypes prod) const;
    [[nodiscard]] static ProdTypes::EProdTypes SpellTypeToProdType(std::uint32_t spell);

    void ResetIntoState(std::uint32_t state, const cTime& now);
    void ForceEnterState(PossibleStates::EPossibleStates state, const cTime& now);
    [[nodiscard]] PossibleStates::EPossibleStates GetLastState() const;
    [[nodiscard]] bool IsStateInterruptable(PossibleStates::EPossibleStates state) const;
    [[nodiscard]] float GetCentreOfMassOffsetY() const;
    void SetTransition(BaseStateTransition* transition, StateTransitions::EStateTransitions kind);
    void SetListener(StateManagerListener* listener) { m_pListener = listener; }
    void UnsetListener() { m_pListener = nullptr; }

    // Forwarded to the wind-up transition; neutral answers without one.
    void DoWindup(ProdTypes::EProdTypes prod, float seconds);
    [[nodiscard]] float GetWindupDoneRatio() const;
    [[nodiscard]] bool HasCompletedWindup() const;

    // Only scenery hits count.
    void CollisionDamage(cCollisionInfo& info);
    // Whether an impact of that energy breaks the object; breaking queues the blast prod.
    bool BreakTest(BreakFactors::EBreakFactor factor, float energy);

    static void EnableScriptCallback(Hybrid* script, const HybridRef& target, StateChangeCallback callback);
    static void DisableScriptCallback(Hybrid* script, const HybridRef& target, StateChangeCallback callback);
    static void RemoveAllScriptCallbacks(Hybrid* script);
    [[nodiscard]] static int GetScriptCallbackCount() { return sCallbackCount; }

    void ClearProdQueue();
    // A prod already queued is not added again; a full queue drops its oldest.
    void AddProdToQueue(ProdTypes::EProdTypes prod);
    ProdTypes::EProdTypes DequeueProdFromQueue();
    [[nodiscard]] ProdTypes::EProdTypes GetHeadOfProdQueue() const { return m_ProdQueue[0]; }
    [[nodiscard]] bool IsProdQueueEmpty() const { return m_CurrentSizeOfProdQueue == 0; }
    [[nodiscard]] int GetSizeOfProdQueue() const { return m_CurrentSizeOfProdQueue; }

    void PlayLoopAudio(std::uint32_t category, std::uint32_t event);
    void StopLoopAudio();
    // The animation names the states' reactions need that the animate plug-in does not know.
    [[nodiscard]] int CountMissingAnims() const;

    [[nodiscard]] PossibleStates::EPossibleStates GetCurrentState() const { return m_CurrentState; }
    [[nodiscard]] PossibleStates::EPossibleStates GetPrevState() const { return m_PrevState; }
    [[nodiscard]] PossibleStates::EPossibleStates GetExpectedState() const { return m_ExpectedState; }

    StateManagerListener* m_pListener = nullptr;
    PossibleStates::EPossibleStates m_PrevState = PossibleStates::STATE_A;
    PossibleStates::EPossibleStates m_CurrentState = PossibleStates::STATE_A;
    PossibleStates::EPossibleStates m_ExpectedState = PossibleStates::STATE_A;
    PluginState* m_pStatePlugins[kStates] = {};
    cTime m_NextDelayTime{0};
    cTime m_NextRandomTime{0};
    float m_DelayTimerParams[2] = {};
    float m_RandomTimerParams[2] = {};
    bool m_FirstUpdate = false;
    bool m_IsCycling = false;
    bool m_IsCyclingInterruptable = false;
    bool m_HasDelayTimerPassed = false;
    bool m_UsesRandomTimer = false;
    bool m_PlayTransitions = false;
    bool m_PlayStaticLoop = false;
    bool m_PhysicsPluginSetKeyframed = false;
    bool m_CheckSetupStaticOrCyclingAnim = false;
    bool m_NonCombatSpellReactionOverride = false;
    bool m_CoverObject = false;
    PluginAnimateBase* m_pAnimationPlugin = nullptr;
    BreakFactors::EBreakFactor m_BreakFactor = BreakFactors::MEDIUM_BREAK;
    BaseStateTransition* m_pStateTransitions[StateTransitions::eStateTransitions_LIMIT] = {};
    std::int32_t m_TransitionState = 0;  // 0 idle, 1 running, 2 finishing
    StateTransitions::EStateTransitions m_TransitionType = StateTransitions::ANIMATION;
    ProdTypes::EProdTypes m_AudioProdType = ProdTypes::PROD_NONE;
    audio::IEmitter* m_pAudioEmitter = nullptr;
    ProdTypes::EProdTypes m_ProdQueue[kProdQueueSize] = {ProdTypes::PROD_NONE, ProdTypes::PROD_NONE,
                                                         ProdTypes::PROD_NONE};
    std::int32_t m_CurrentSizeOfProdQueue = 0;

    static inline std::uint32_t mBaseID = 0;

private:
    void FirstUpdate(const cTime& now);
    void UpdateProdResponse();
    void StartTransition(ProdTypes::EProdTypes prod);
    void TransitionFinishCleanup(const cTime& now);
    void UpdateCallbacks();
    void UpdatePhysicsState();
    void SetupStaticOrCyclingAnim(PossibleStates::EPossibleStates state);
    // A state entered by force has its limits made sane: min not negative, max not below min.
    void LoadTimers(const PluginState& state, const cTime& now, bool clamp);
    [[nodiscard]] PluginPhysics* Physics() const;
    [[nodiscard]] PluginState* Current() const;
    [[nodiscard]] static bool IsStateIndex(std::int32_t state) { return state >= 0 && state < kStates; }

    static inline StateScriptCallback sCallbacks[kMaxScriptCallbacks];
    static inline int sCallbackCount = 0;
};
