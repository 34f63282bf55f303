/*
 * Starts a transition and advances the wind-up meter. Init stores the request and hands over to
 * DerivedInit; from then on DoWindup sets the power, and Update lets it decay and adds it to the
 * amount until the meter fills or the attempt fails. The outcome shows in the transition state,
 * and a failure turns the target back to the start state on the following Update.
 */
#include "framework/fsm/state_transition.h"

#include <algorithm>

bool BaseStateTransition::Init(PossibleStates::EPossibleStates start, PossibleStates::EPossibleStates target,
                               ProdTypes::EProdTypes prod, PluginAnimateBase* animate, iStateReactions* statePlugin) {
    m_StartState = start;
    m_TargetState = target;
    m_Prodtype = prod;
    m_pPluginAnimate = animate;
    m_pPluginStartState = statePlugin;
    m_ErrorOccured = false;
    return DerivedInit();
}

bool WindupStateTransition::DerivedInit() {
    // Without reactions the previous total stays, which is 1.0 on a new object.
    if (m_pPluginStartState != nullptr) {
        m_WindupTotalAmount = m_pPluginStartState->GetWindupTotalAmount(m_Prodtype);
    }
    m_CurrentWindupAmount = 0.0f;
    m_PrevWindupAmount = 0.0f;
    m_WindupPower = kMaxPower;
    m_TransitionState = WINDING_WINDUP;
    m_StartFailTime = cTime(0);
    return true;
}

void WindupStateTransition::DoWindup(ProdTypes::EProdTypes prod, float power) {
    if (prod == m_Prodtype) {
        // A prod replaces the power and does not add to it: 1.0 is stored as 0.7, and the next
        // Update decays that to 0.525 before adding it.
        m_WindupPower = std::min(power, kMaxPower);
    }
}

float WindupStateTransition::GetWindupDoneRatio() const {
    return std::clamp(m_CurrentWindupAmount / m_WindupTotalAmount, 0.0f, 1.0f);
}

void WindupStateTransition::Update(const cTime& now) {
    switch (m_TransitionState) {
        case WINDING_WINDUP: {
            if (m_WindupPower <= 0.03f) {
                // The prods have stopped: the meter runs back and fails after two seconds.
                const float t = static_cast<float>((now - m_StartFailTime).mTicks) * (1.0f / 3000.0f);
                if (t > 2.0f || GetWindupDoneRatio() <= 0.0f) {
                    m_TransitionState = FAILED_WINDUP;
                }
                // t is in seconds. The power is still positive until 0.75 s, so the meter creeps
                // up first, then falls ever faster: at 2 s the power is -0.05.
                m_WindupPower = 0.03f - 0.04f * t;
            } else {
                // From 0.7 without new prods, eleven updates bring the power down to about 0.0296,
                // and the twelfth starts the run-back from this time.
                m_StartFailTime = now;
                m_WindupPower *= 0.75f;
            }
            // 0.05 lies above the 0.03 limit, so the next update decays it to 0.0375 and lifts it
            // here again.
            if (m_WindupPower < 0.05f && GetWindupDoneRatio() >= 0.85f) {
                m_WindupPower = 0.05f;  // a nearly full meter always finishes
            }
            // Tested before the addition, so a full meter passes one update later. With a total of
            // 1.0 the amount goes 0.525, 0.919, 1.214; the fourth update passes and the fifth
            // trims the overshoot to 1.0.
            if (m_CurrentWindupAmount >= m_WindupTotalAmount) {
                m_TransitionState = PASSED_WINDUP;
            }
            m_CurrentWindupAmount += m_WindupPower;
            m_PrevWindupAmount = m_CurrentWindupAmount;
            break;
        }
        case FAILED_WINDUP:
            m_TargetState = m_StartState;
            break;
        case FINISHED_WINDING_DOWN:
            m_CurrentWindupAmount = 0.0f;
            break;
        case PASSED_WINDUP:
            m_CurrentWindupAmount = m_WindupTotalAmount;
            break;
        case WINDING_DOWN:
            break;
    }
}
