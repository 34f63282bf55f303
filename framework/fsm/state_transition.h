// Transitions between entity states triggered by a kind of prod; the wind-up transition completes only
// while the prods keep filling its meter.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/fsm/plugin_state.h"

// A caller starts it with Init, then runs Update until HasFinished and reads GetTargetState, which
// the transition may have changed on the way.
class BaseStateTransition {
public:
    virtual ~BaseStateTransition() = default;
    [[nodiscard]] virtual bool HasFinished() const = 0;
    virtual void Update(const cTime& now) = 0;
    [[nodiscard]] virtual bool CanBeInterruptedByProd(ProdTypes::EProdTypes prod) const = 0;

    // The common fields are set before DerivedInit runs, so a derived class can read them there;
    // its result is returned. The same object can be started again.
    bool Init(PossibleStates::EPossibleStates start, PossibleStates::EPossibleStates target, ProdTypes::EProdTypes prod,
              PluginAnimateBase* animate, iStateReactions* statePlugin);
    [[nodiscard]] bool HasErrorOccured() const { return m_ErrorOccured; }
    [[nodiscard]] PossibleStates::EPossibleStates GetTargetState() const { return m_TargetState; }

protected:
    // Has to reset whatever the derived class keeps from an earlier run.
    virtual bool DerivedInit() = 0;

    PossibleStates::EPossibleStates m_StartState = PossibleStates::STATE_A;
    PossibleStates::EPossibleStates m_TargetState = PossibleStates::STATE_A;
    ProdTypes::EProdTypes m_Prodtype = ProdTypes::PROD_NONE;
    // Both plug-ins are borrowed: nothing here deletes them.
    PluginAnimateBase* m_pPluginAnimate = nullptr;
    iStateReactions* m_pPluginStartState = nullptr;
    bool m_ErrorOccured = false;
};

// The power is an amount per Update, not per second, so filling speed depends on how often Update
// runs. Only the power of the run-back is worked out from time.
class WindupStateTransition final : public BaseStateTransition {
public:
    // Update leaves only WINDING_WINDUP by itself, for FAILED_WINDUP or PASSED_WINDUP. The two
    // winding-down states are entered through SetTransitionState.
    enum TransitionState : std::int32_t {
        WINDING_WINDUP = 0,
        FAILED_WINDUP = 1,
        WINDING_DOWN = 2,
        FINISHED_WINDING_DOWN = 3,
        PASSED_WINDUP = 4,
    };
    static constexpr float kMaxPower = 0.7f;

    // FAILED_WINDUP does not count as finished; GetTransitionState shows it.
    [[nodiscard]] bool HasFinished() const override {
        return m_TransitionState == FINISHED_WINDING_DOWN || m_TransitionState == PASSED_WINDUP;
    }
    void Update(const cTime& now) override;
    // The transition's own kind feeds the meter through DoWindup, so it must not interrupt.
    [[nodiscard]] bool CanBeInterruptedByProd(ProdTypes::EProdTypes prod) const override { return prod != m_Prodtype; }

    // Only prods of the transition's own kind count; the power is capped.
    void DoWindup(ProdTypes::EProdTypes prod, float power);
    [[nodiscard]] float GetWindupDoneRatio() const;
    [[nodiscard]] bool HasWindupSuccessfullyCompleted() const { return m_TransitionState == PASSED_WINDUP; }

    [[nodiscard]] TransitionState GetTransitionState() const { return m_TransitionState; }
    [[nodiscard]] float GetWindupPower() const { return m_WindupPower; }
    [[nodiscard]] float GetCurrentWindupAmount() const { return m_CurrentWindupAmount; }
    [[nodiscard]] float GetWindupTotalAmount() const { return m_WindupTotalAmount; }
    void SetTransitionState(TransitionState state) { m_TransitionState = state; }

protected:
    bool DerivedInit() override;

private:
    TransitionState m_TransitionState = WINDING_WINDUP;
    float m_CurrentWindupAmount = 0.0f;
    float m_PrevWindupAmount = 0.0f;
    // Starts at the cap, so the meter moves even before the first DoWindup.
    float m_WindupPower = kMaxPower;
    float m_WindupTotalAmount = 1.0f;
    // Time of the last Update that began with power above 0.03; the run-back is measured from it.
    cTime m_StartFailTime{0};
};
