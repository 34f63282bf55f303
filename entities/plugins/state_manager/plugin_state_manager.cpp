/*
 * Runs the state machine of a hybrid whose states are PluginState plug-ins. Prods from timers,
 * collisions and callers enter a small queue; each SimUpdate looks up the current state's answers
 * and switches looping or starts a transition object. m_TransitionState carries the phase between
 * ticks: 0 at rest, 1 while a transition runs, 2 when a state was entered by force and still needs
 * its cleanup. The cleanup tells the listener, sets the physics and rearms the timers. Script
 * callbacks are kept in one static table shared by all managers.
 */
#include "entities/plugins/state_manager/plugin_state_manager.h"

#include <cmath>
#include <cstdio>

#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/physics/physics_contacts.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/plugin_animate_base.h"
#include "framework/fsm/state_transition.h"
#include "framework/random/random_number.h"

namespace {

using PossibleStates::EPossibleStates;

// Ticks from now after a random number of seconds in [min, max) of the critical stream.
cTime StateManagerRandomTime(const cTime& now, float min, float max) {
    // Without a generator the delay is simply the minimum.
    RandomNumberManager* random = RandomNumberManager::GetInstance();
    const float seconds = random != nullptr ? random->FRand(min, max) : min;
    cTime delay;
    delay.SetTimeSeconds(seconds);
    return now + delay;
}

// Guards StateManagerTarget, which gives a usable state only for these five responses.
[[nodiscard]] bool StateManagerIsToState(ProdResponses::EProdResponses r) {
    return r >= ProdResponses::TO_STATE_A && r <= ProdResponses::TO_STATE_E;
}

// TO_STATE_A becomes index 0 and TO_STATE_E index 4. Any lower response would wrap around, since
// the values are unsigned.
[[nodiscard]] EPossibleStates StateManagerTarget(ProdResponses::EProdResponses r) {
    return static_cast<EPossibleStates>(r - ProdResponses::TO_STATE_A);
}

}  // namespace

void HybridPluginSeedStateManager_Init(HybridPluginSeed* seed) {
    auto* manager = static_cast<PluginSeedStateManager*>(seed);
    manager->m_InitialState = PossibleStates::STATE_A;
    manager->m_PlayTransitions = 1;
    manager->m_PlayStaticLoop = 1;
    manager->m_BreakFactor = BreakFactors::MEDIUM_BREAK;
}

// Resets the manager from its seed. Listener and transitions are cleared too, so they must be set
// after this call. The state plug-ins are not fetched here but on the first SimUpdate; until then
// the slots are null and Current returns null.
void PluginStateManager::Init(HybridPluginSeed* seed) {
    const auto* manager = static_cast<const PluginSeedStateManager*>(seed);
    m_pAnimationPlugin = static_cast<PluginAnimateBase*>(gHybridManager.GetpPlugin(mpHybrid, kAnimatePluginEnum));
    m_pListener = nullptr;
    m_pAudioEmitter = nullptr;
    // All three start equal, so the first entry counts as a re-entry and not a change. The seed
    // value is not range checked here; IsStateIndex does that at each use.
    m_PrevState = m_CurrentState = m_ExpectedState = static_cast<EPossibleStates>(manager->m_InitialState);
    m_BreakFactor = static_cast<BreakFactors::EBreakFactor>(manager->m_BreakFactor);
    m_PlayTransitions = manager->m_PlayTransitions != 0;
    m_PlayStaticLoop = manager->m_PlayStaticLoop != 0;
    m_CoverObject = manager->m_CoverObject != 0;
    for (PluginState*& state : m_pStatePlugins) {
        state = nullptr;
    }
    for (BaseStateTransition*& transition : m_pStateTransitions) {
        transition = nullptr;
    }
    m_FirstUpdate = true;
    m_CheckSetupStaticOrCyclingAnim = true;
    m_PhysicsPluginSetKeyframed = false;
    m_NonCombatSpellReactionOverride = false;
    ClearProdQueue();
}

// Looked up on each call and not cached. Null when the hybrid has no physics plug-in, which
// callers must check.
PluginPhysics* PluginStateManager::Physics() const {
    return static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum));
}

// Null for an index out of range as well as for an empty slot, so one null test covers both.
PluginState* PluginStateManager::Current() const {
    return IsStateIndex(m_CurrentState) ? m_pStatePlugins[m_CurrentState] : nullptr;
}

// Fetches the state plug-ins by index and enters the initial state. ForceEnterState leaves phase
// 2, so the same SimUpdate goes on to run the cleanup.
void PluginStateManager::FirstUpdate(const cTime& now) {
    for (std::uint32_t i = 0; i < kStates; ++i) {
        m_pStatePlugins[i] = static_cast<PluginState*>(gHybridManager.GetpPluginIndexed(mpHybrid, kStatePluginEnum, i));
    }
    if (IsStateIndex(m_CurrentState)) {
        ForceEnterState(m_CurrentState, now);
        SetupStaticOrCyclingAnim(m_CurrentState);
        // Prods queued before the state was entered are dropped.
        ClearProdQueue();
    }
    // Read before any UpdatePhysicsState call can change the flag. A body that is static from the
    // start is remembered, and its static setting is then left alone by every state.
    const PluginPhysics* physics = Physics();
    if (physics != nullptr && physics->GetStatic()) {
        m_PhysicsPluginSetKeyframed = true;
    }
}

// One tick: first-time setup, timers, prods, then the current phase. The timers come before
// UpdateProdResponse so that a prod they raise is handled in the same tick.
void PluginStateManager::SimUpdate(const cTime& now) {
    if (m_FirstUpdate) {
        FirstUpdate(now);
        m_FirstUpdate = false;
    }
    // Fires once per arming, as the flag stays set until LoadTimers clears it. The comparison is
    // strict: a delay of 0 gives a time equal to now and fires on the first later tick.
    if (m_NextDelayTime.mTicks < now.mTicks && !m_HasDelayTimerPassed) {
        m_HasDelayTimerPassed = true;
        ProdAny(ProdTypes::DELAY_TIMER);
    }
    if (m_NextRandomTime.mTicks < now.mTicks && m_UsesRandomTimer) {
        ProdAny(ProdTypes::RANDOM_TIMER);
        // Unlike the delay timer this one draws a new time after each firing and so repeats while
        // the state lasts.
        m_NextRandomTime = StateManagerRandomTime(now, m_RandomTimerParams[0], m_RandomTimerParams[1]);
    }
    UpdateProdResponse();
    switch (m_TransitionState) {
        case 0:
            // At rest the static or loop animation waits until the one playing is complete, so it
            // does not cut it short. Without an animation plug-in there is nothing to wait for.
            if (m_CheckSetupStaticOrCyclingAnim &&
                (m_pAnimationPlugin == nullptr || m_pAnimationPlugin->IsAnimationComplete())) {
                SetupStaticOrCyclingAnim(m_CurrentState);
                m_CheckSetupStaticOrCyclingAnim = false;
            }
            break;
        case 1: {
            // The index is within bounds because StartTransition checks the kind before it sets
            // phase 1.
            BaseStateTransition* transition = m_pStateTransitions[m_TransitionType];
            // The transition can be taken away through SetTransition while it runs; the machine
            // then goes back to rest in the state it had.
            if (transition == nullptr) {
                m_TransitionState = 0;
                break;
            }
            if (!transition->HasFinished()) {
                transition->Update(now);
                if (const PluginState* state = Current()) {
                    // Zeroed first because GetAudioLoopData leaves them untouched when no group
                    // answers.
                    std::uint32_t category = 0;
                    std::uint32_t event = 0;
                    state->GetAudioLoopData(m_AudioProdType, category, event);
                    // Starting the event again whenever the emitter has fallen silent is what
                    // makes the sound loop for the length of the transition.
                    if (m_pAudioEmitter == nullptr || !m_pAudioEmitter->IsPlaying()) {
                        PlayLoopAudio(category, event);
                    }
                }
                // On an error the target is entered directly. That sets phase 2, and the cleanup
                // follows on the next tick.
                if (transition->HasErrorOccured()) {
                    ForceEnterState(transition->GetTargetState(), now);
                }
            } else {
                StopLoopAudio();
                // The previous state must be saved before the current one changes, and both must
                // be set before the callbacks and the cleanup, which report the pair.
                m_PrevState = m_CurrentState;
                m_CurrentState = transition->GetTargetState();
                UpdateCallbacks();
                TransitionFinishCleanup(now);
                // The cleanup has just set this flag, so the new state's animation starts in this
                // tick and not after a wait at rest.
                if (m_CheckSetupStaticOrCyclingAnim) {
                    SetupStaticOrCyclingAnim(m_CurrentState);
                    m_CheckSetupStaticOrCyclingAnim = false;
                }
            }
            break;
        }
        case 2:
            TransitionFinishCleanup(now);
            break;
        default:
            break;
    }
}

// Handles the queue in one of two ways. A single prod outside a transition gets its full response.
// Several prods, or any prod during a transition, are followed as a chain of moves from state to
// state, and looping and nudge responses are ignored.
void PluginStateManager::UpdateProdResponse() {
    const PluginState* current = Current();
    if (m_CurrentSizeOfProdQueue == 1 && m_TransitionState != 1) {
        const ProdTypes::EProdTypes prod = DequeueProdFromQueue();
        if (prod == ProdTypes::PROD_NONE || current == nullptr) {
            return;
        }
        const ProdResponses::EProdResponses r = current->GetResponse(prod);
        switch (r) {
            case ProdResponses::START_LOOPING:
                // The change lasts until the next looping prod or forced entry; the state
                // plug-in's own setting is not altered.
                m_IsCycling = true;
                SetupStaticOrCyclingAnim(m_CurrentState);
                break;
            case ProdResponses::STOP_LOOPING:
                m_IsCycling = false;
                SetupStaticOrCyclingAnim(m_CurrentState);
                break;
            case ProdResponses::TOGGLE_LOOPING:
                m_IsCycling = !m_IsCycling;
                SetupStaticOrCyclingAnim(m_CurrentState);
                break;
            case ProdResponses::NO_EFFECT:
                break;
            default:
                // A move to the state already current is ignored, but a nudge passes and runs as a
                // transition.
                if (r >= ProdResponses::NUDGE && r <= ProdResponses::TO_STATE_E &&
                    !(StateManagerIsToState(r) && StateManagerTarget(r) == m_CurrentState)) {
                    StartTransition(prod);
                }
                break;
        }
        return;
    }
    if (m_CurrentSizeOfProdQueue == 0) {
        return;
    }
    // During an animation transition the prods are judged from the state it is heading for, as if
    // it had already arrived. A windup may still fail to arrive, so there the current state
    // counts.
    EPossibleStates candidate =
        (m_TransitionState == 1 && m_TransitionType == StateTransitions::ANIMATION) ? m_ExpectedState : m_CurrentState;
    EPossibleStates before = candidate;
    ProdTypes::EProdTypes chosen = ProdTypes::PROD_NONE;
    // Drains the queue completely. From A, a first prod answered with B and a second that B
    // answers with C end with before = B, candidate = C and the second prod chosen.
    while (!IsProdQueueEmpty()) {
        const ProdTypes::EProdTypes prod = DequeueProdFromQueue();
        const PluginState* state = IsStateIndex(candidate) ? m_pStatePlugins[candidate] : nullptr;
        if (state == nullptr) {
            continue;
        }
        const ProdResponses::EProdResponses r = state->GetResponse(prod);
        // A move that needs a windup cannot be chained, so it is passed over.
        if (StateManagerIsToState(r) && state->GetTransitionType(prod) != StateTransitions::WINDUP) {
            chosen = prod;
            before = candidate;
            candidate = StateManagerTarget(r);
        }
    }
    if (chosen == ProdTypes::PROD_NONE) {
        return;
    }
    // Only the last hop is played. In the example the machine is placed in B and moves to C; the
    // hop from A to B reaches neither listener nor callbacks.
    m_CurrentState = before;
    m_ExpectedState = candidate;
    if (m_CurrentState != m_ExpectedState) {
        StartTransition(chosen);
    }
}

// Sets up the transition object for the current state's answer to prod. Phase 1 is set only at the
// end, so a missing target, an unknown kind or an absent transition object does not start
// anything.
void PluginStateManager::StartTransition(ProdTypes::EProdTypes prod) {
    PluginState* current = Current();
    if (current == nullptr) {
        return;
    }
    const ProdResponses::EProdResponses r = current->GetResponse(prod);
    // Only a move names a new target. For a nudge m_ExpectedState is used as it stands.
    if (StateManagerIsToState(r)) {
        m_ExpectedState = StateManagerTarget(r);
    }
    if (!IsStateIndex(m_ExpectedState) || m_pStatePlugins[m_ExpectedState] == nullptr) {
        return;
    }
    m_TransitionType = current->GetTransitionType(prod);
    if (m_TransitionType >= StateTransitions::eStateTransitions_LIMIT) {
        return;
    }
    BaseStateTransition* transition = m_pStateTransitions[m_TransitionType];
    if (transition == nullptr) {
        return;
    }
    transition->Init(m_CurrentState, m_ExpectedState, prod, m_pAnimationPlugin, current);
    m_AudioProdType = prod;
    m_TransitionState = 1;
}

// Copies the state's limits and rearms both timers from now. With clamp, negative minimums become
// 0 and a maximum below its minimum is raised to it: (-1, -2) becomes (0, 0) and (2, 1) becomes
// (2, 2).
void PluginStateManager::LoadTimers(const PluginState& state, const cTime& now, bool clamp) {
    state.GetDelayTimerParams(m_DelayTimerParams[0], m_DelayTimerParams[1]);
    state.GetRandomTimerParams(m_RandomTimerParams[0], m_RandomTimerParams[1]);
    if (clamp) {
        for (float* limits : {m_DelayTimerParams, m_RandomTimerParams}) {
            limits[0] = std::fmax(limits[0], 0.0f);
            limits[1] = std::fmax(limits[1], limits[0]);
        }
    }
    m_HasDelayTimerPassed = false;
    m_NextDelayTime = StateManagerRandomTime(now, m_DelayTimerParams[0], m_DelayTimerParams[1]);
    // With both limits at 0 or below the random timer is off. Without this test it would raise a
    // prod on nearly every tick.
    m_UsesRandomTimer = m_RandomTimerParams[0] > 0.0f || m_RandomTimerParams[1] > 0.0f;
    m_NextRandomTime = StateManagerRandomTime(now, m_RandomTimerParams[0], m_RandomTimerParams[1]);
}

// Common end of a transition and of a forced entry. It expects m_PrevState and m_CurrentState to
// be final and returns the machine to rest.
void PluginStateManager::TransitionFinishCleanup(const cTime& now) {
    if (m_pListener != nullptr) {
        // Equal states mean the state was entered again, as after a nudge or on the first update.
        if (m_PrevState != m_CurrentState) {
            m_pListener->OnStateChanged(mpHybrid, m_PrevState, m_CurrentState);
        } else {
            m_pListener->OnStateReentered(mpHybrid, m_CurrentState, m_CurrentState);
        }
    }
    UpdatePhysicsState();
    if (const PluginState* state = Current()) {
        LoadTimers(*state, now, false);
    }
    // Asks for the static or loop animation of the state; SimUpdate starts it at once or when the
    // playing animation is complete.
    m_CheckSetupStaticOrCyclingAnim = true;
    m_AudioProdType = ProdTypes::PROD_NONE;
    m_TransitionState = 0;
}

// Enters a state without a transition. Looping flags and timers are taken over at once, while
// listener and physics follow in the cleanup that phase 2 requests. An index out of range or an
// empty slot leaves the current state as it is.
void PluginStateManager::ForceEnterState(EPossibleStates state, const cTime& now) {
    m_PrevState = m_CurrentState;
    if (!IsStateIndex(state) || m_pStatePlugins[state] == nullptr) {
        return;
    }
    m_CurrentState = state;
    const PluginState& entered = *m_pStatePlugins[state];
    m_IsCycling = entered.IsStateCycling();
    m_IsCyclingInterruptable = entered.IsStateCyclingInterruptable();
    LoadTimers(entered, now, true);
    m_TransitionState = 2;
}

// Applies the current state's centre of mass and physics option. The static flag is changed only
// if the body was not static at the first update.
void PluginStateManager::UpdatePhysicsState() {
    PluginPhysics* physics = Physics();
    const PluginState* state = Current();
    if (physics == nullptr || state == nullptr) {
        return;
    }
    physics->SetCentreOfMass(cVector(0.0f, state->GetCentreOfMassOffsetY(), 0.0f, 0.0f));
    switch (state->GetPhysicsOption()) {
        case StatePhysicsOptions::PHYSICS_DEFAULT:
            physics->TurnOn();
            if (!m_PhysicsPluginSetKeyframed) {
                physics->SetStatic(false);
            }
            break;
        case StatePhysicsOptions::PHYSICS_OFF:
            physics->TurnOff();
            if (!m_PhysicsPluginSetKeyframed) {
                physics->SetStatic(false);
            }
            break;
        case StatePhysicsOptions::KEYFRAMED:
            physics->TurnOn();
            if (!m_PhysicsPluginSetKeyframed) {
                physics->SetStatic(true);
            }
            break;
    }
}

// Starts the animation for resting in a state, chosen by m_IsCycling and found by name. State
// index 2 gives "_C_Loop" when looping and "_C_Static" otherwise. A model without that animation
// keeps playing what it has.
void PluginStateManager::SetupStaticOrCyclingAnim(EPossibleStates state) {
    if (!m_PlayStaticLoop || m_pAnimationPlugin == nullptr || !IsStateIndex(state)) {
        return;
    }
    char name[16];
    std::snprintf(name, sizeof name, m_IsCycling ? "_%c_Loop" : "_%c_Static", 'A' + state);
    const std::int32_t id = m_pAnimationPlugin->GetAnimationIdFromNameNoAssert(name);
    if (id >= 0) {
        m_pAnimationPlugin->StartAnimationById(id, true, false);
    }
}

// Puts the machine into a state from outside, with no transition. An index out of range does
// nothing, and the queue is kept.
void PluginStateManager::ResetIntoState(std::uint32_t state, const cTime& now) {
    if (state >= kStates) {
        return;
    }
    // Before the first update the slots are still empty and ForceEnterState would refuse, so the
    // state is only noted and FirstUpdate enters it.
    if (m_FirstUpdate) {
        m_CurrentState = static_cast<EPossibleStates>(state);
    } else {
        ForceEnterState(static_cast<EPossibleStates>(state), now);
        SetupStaticOrCyclingAnim(static_cast<EPossibleStates>(state));
    }
    // Waiting prods were meant for the state just left.
    ClearProdQueue();
}

// The spell number is the position in the table, so the order of the entries must not change: 3
// gives PROD_FIRE, and 6 or more gives PROD_NONE.
ProdTypes::EProdTypes PluginStateManager::SpellTypeToProdType(std::uint32_t spell) {
    constexpr ProdTypes::EProdTypes kProds[] = {ProdTypes::THARN,     ProdTypes::PEMMIN,     ProdTypes::OSTREL,
                                                ProdTypes::PROD_FIRE, ProdTypes::PROD_BLAST, ProdTypes::PROD_REPAIR};
    return spell < std::size(kProds) ? kProds[spell] : ProdTypes::PROD_NONE;
}

// Takes 0 for SPECIAL_A and 1 for SPECIAL_B; any other number queues nothing and returns false.
bool PluginStateManager::ProdSpecial(long which) {
    if (which == 0) {
        return ProdAny(ProdTypes::SPECIAL_A);
    }
    if (which == 1) {
        return ProdAny(ProdTypes::SPECIAL_B);
    }
    return false;
}

// Asks whether the current state would react, without queueing anything.
bool PluginStateManager::IsValidProd(ProdTypes::EProdTypes prod) const {
    const PluginState* current = Current();
    return prod != ProdTypes::PROD_NONE && current != nullptr && current->GetResponse(prod) != ProdResponses::NO_EFFECT;
}

// Queues the prod even when the current state ignores it, since a state later in a chain may
// answer. The result speaks for the current state only, not for what the queue finally does.
bool PluginStateManager::ProdAny(ProdTypes::EProdTypes prod) {
    const PluginState* current = Current();
    if (prod == ProdTypes::PROD_NONE || current == nullptr) {
        return false;
    }
    AddProdToQueue(prod);
    return current->GetResponse(prod) != ProdResponses::NO_EFFECT;
}

// Free slots hold PROD_NONE, a rule DequeueProdFromQueue keeps as well.
void PluginStateManager::ClearProdQueue() {
    for (ProdTypes::EProdTypes& prod : m_ProdQueue) {
        prod = ProdTypes::PROD_NONE;
    }
    m_CurrentSizeOfProdQueue = 0;
}

// A prod already waiting is not added again and keeps its earlier place. When the queue is full
// the oldest prod gives way to the new one.
void PluginStateManager::AddProdToQueue(ProdTypes::EProdTypes prod) {
    for (int i = 0; i < m_CurrentSizeOfProdQueue; ++i) {
        if (m_ProdQueue[i] == prod) {
            return;
        }
    }
    if (m_CurrentSizeOfProdQueue == kProdQueueSize) {
        (void)DequeueProdFromQueue();
    }
    m_ProdQueue[m_CurrentSizeOfProdQueue++] = prod;
}

// Takes the oldest prod and moves the rest down, so slot 0 is always the head. An empty queue
// gives PROD_NONE.
ProdTypes::EProdTypes PluginStateManager::DequeueProdFromQueue() {
    if (m_CurrentSizeOfProdQueue == 0) {
        return ProdTypes::PROD_NONE;
    }
    const ProdTypes::EProdTypes head = m_ProdQueue[0];
    for (int i = 1; i < kProdQueueSize; ++i) {
        m_ProdQueue[i - 1] = m_ProdQueue[i];
    }
    m_ProdQueue[kProdQueueSize - 1] = ProdTypes::PROD_NONE;
    --m_CurrentSizeOfProdQueue;
    return head;
}

// Answers for the machine as it is now; the argument is not used. Only a looping state that is not
// marked interruptable has to ask the animation plug-in.
bool PluginStateManager::IsStateInterruptable(EPossibleStates /*state*/) const {
    if (!m_IsCycling || m_IsCyclingInterruptable) {
        return true;
    }
    return m_pAnimationPlugin == nullptr || m_pAnimationPlugin->IsInterruptable();
}

// Finds the first empty slot after A and returns the state before it, so it expects slots filled
// without gaps: with A, B and C present the answer is C. Before the first update all slots are
// empty and it gives A.
EPossibleStates PluginStateManager::GetLastState() const {
    for (int state = PossibleStates::STATE_B; state < kStates; ++state) {
        if (m_pStatePlugins[state] == nullptr) {
            return static_cast<EPossibleStates>(state - 1);
        }
    }
    return PossibleStates::STATE_E;
}

float PluginStateManager::GetCentreOfMassOffsetY() const {
    const PluginState* current = Current();
    return current != nullptr ? current->GetCentreOfMassOffsetY() : 0.0f;
}

// Stores the pointer without taking ownership; nothing here deletes the old or new object. Null
// removes a transition, and StartTransition then refuses that kind.
void PluginStateManager::SetTransition(BaseStateTransition* transition, StateTransitions::EStateTransitions kind) {
    if (kind < StateTransitions::eStateTransitions_LIMIT) {
        m_pStateTransitions[kind] = transition;
    }
}

void PluginStateManager::DoWindup(ProdTypes::EProdTypes prod, float seconds) {
    // The cast is unchecked, so only a WindupStateTransition may be set under WINDUP. The two
    // queries below rely on the same rule.
    if (auto* windup = static_cast<WindupStateTransition*>(m_pStateTransitions[StateTransitions::WINDUP])) {
        windup->DoWindup(prod, seconds);
    }
}

float PluginStateManager::GetWindupDoneRatio() const {
    const auto* windup = static_cast<const WindupStateTransition*>(m_pStateTransitions[StateTransitions::WINDUP]);
    // Without a windup transition the ratio counts as complete, in step with HasCompletedWindup
    // returning true.
    return windup != nullptr ? windup->GetWindupDoneRatio() : 1.0f;
}

bool PluginStateManager::HasCompletedWindup() const {
    const auto* windup = static_cast<const WindupStateTransition*>(m_pStateTransitions[StateTransitions::WINDUP]);
    return windup == nullptr || windup->HasWindupSuccessfullyCompleted();
}

// Estimates the energy of an impact from the body's own mass and velocity and passes it to the
// break test. Contacts whose other side is a bound hybrid are left out.
void PluginStateManager::CollisionDamage(cCollisionInfo& info) {
    if (info.m_OtherId.IsBound()) {
        return;
    }
    const PluginPhysics* physics = Physics();
    if (physics == nullptr) {
        return;
    }
    cVector v;
    physics->GetLinearVelocity(v);
    const float speedSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (speedSquared <= 0.0f) {
        return;  // a body at rest brings no energy, and has no direction to divide by
    }
    const float speed = std::sqrt(speedSquared);
    // With a normal of unit length this is the cosine between the motion and the line into the
    // surface: 1 for a head-on hit, 0 for a glancing one, negative when moving away.
    const float along =
        -(v.x * info.m_ImpactNormal.x + v.y * info.m_ImpactNormal.y + v.z * info.m_ImpactNormal.z) / speed;
    // A mass of 10 at speed 10 head-on gives 0.5 * 10 * 100 * 1 = 500, enough for MEDIUM_BREAK but
    // not for HARD_BREAK, which needs more than 500. At 60 degrees it is 250 and only EASY_BREAK
    // or ALWAYS_BREAKS gives way. Negative results become 0.
    const float energy = std::fmax(0.5f * physics->GetMass() * speedSquared * along, 0.0f);
    BreakTest(m_BreakFactor, energy);
}

// Breaking is only a PROD_BLAST in the queue; what happens is up to the current state's response.
// The result tells whether the limit was passed, even if there was no state to receive the prod.
// An unlisted factor never breaks.
bool PluginStateManager::BreakTest(BreakFactors::EBreakFactor factor, float energy) {
    bool breaks = false;
    switch (factor) {
        case BreakFactors::ALWAYS_BREAKS:
            breaks = true;
            break;
        case BreakFactors::EASY_BREAK:
            breaks = energy > 100.0f;
            break;
        case BreakFactors::MEDIUM_BREAK:
            breaks = energy > 300.0f;
            break;
        case BreakFactors::HARD_BREAK:
            breaks = energy > 500.0f;
            break;
        default:
            break;
    }
    if (breaks && Current() != nullptr) {
        AddProdToQueue(ProdTypes::PROD_BLAST);
    }
    return breaks;
}

// Tells the scripts watching this hybrid about the change from m_PrevState to m_CurrentState.
// Marking comes first and calling second, so a record added by a callback, which starts unmarked,
// is not called for this change.
void PluginStateManager::UpdateCallbacks() {
    for (int i = 0; i < sCallbackCount; ++i) {
        if (sCallbacks[i].mTarget.GetHybrid() == mpHybrid) {
            sCallbacks[i].mPending = true;
        }
    }
    // A callback may add or remove records; each pending one is called once.
    for (int i = 0; i < sCallbackCount; ++i) {
        StateScriptCallback& record = sCallbacks[i];
        if (!record.mPending || record.mTarget.GetHybrid() != mpHybrid) {
            continue;
        }
        // Cleared before the call, because the callback may remove this record and another may
        // move into its slot. For the same reason the record is not touched after the call.
        record.mPending = false;
        HybridRef self;
        self.Register(mpHybrid);
        if (record.mCallback != nullptr) {
            record.mCallback(record.mScript.GetHybrid(), self, m_PrevState, m_CurrentState);
        }
    }
}

// Keeps one record per script and target. A second request for the same pair changes nothing, even
// with another callback, and a full table ignores the request.
void PluginStateManager::EnableScriptCallback(Hybrid* script, const HybridRef& target, StateChangeCallback callback) {
    for (int i = 0; i < sCallbackCount; ++i) {
        // Targets are compared by name hash, scripts by the hybrid itself.
        if (sCallbacks[i].mTarget.GetNameHash() == target.GetNameHash() &&
            sCallbacks[i].mScript.GetHybrid() == script) {
            return;
        }
    }
    if (sCallbackCount >= kMaxScriptCallbacks) {
        return;
    }
    StateScriptCallback& record = sCallbacks[sCallbackCount++];
    record.mTarget.Register(target);
    record.mScript.Register(script);
    record.mCallback = callback;
    record.mPending = false;
}

namespace {

// Moves the last record into slot i and releases the last.
template <class Records>
void StateManagerRemoveCallbackAt(Records& records, int& count, int i) {
    // With the count lowered first, records[count] is the last record. Removing slot 1 of 4 copies
    // slot 3 into slot 1 and releases slot 3; removing the last one skips the copy. The order of
    // records is not kept.
    --count;
    if (i != count) {
        records[i].mTarget.Register(records[count].mTarget);
        records[i].mScript.Register(records[count].mScript);
        records[i].mCallback = records[count].mCallback;
        records[i].mPending = records[count].mPending;
    }
    // The freed slot must let go of its references, or it would go on referring to hybrids nobody
    // watches.
    records[count].mTarget.UnRegister();
    records[count].mScript.UnRegister();
    records[count].mCallback = nullptr;
    records[count].mPending = false;
}

}  // namespace

// Script and target identify the record; the callback is not compared. EnableScriptCallback allows
// one record per pair, so the search ends at the first match.
void PluginStateManager::DisableScriptCallback(Hybrid* script, const HybridRef& target, StateChangeCallback /*cb*/) {
    for (int i = 0; i < sCallbackCount; ++i) {
        if (sCallbacks[i].mTarget.GetNameHash() == target.GetNameHash() &&
            sCallbacks[i].mScript.GetHybrid() == script) {
            StateManagerRemoveCallbackAt(sCallbacks, sCallbackCount, i);
            return;
        }
    }
}

void PluginStateManager::RemoveAllScriptCallbacks(Hybrid* script) {
    for (int i = 0; i < sCallbackCount;) {
        if (sCallbacks[i].mScript.GetHybrid() == script) {
            // The slot now holds the former last record, which has not been tested yet, so i stays
            // where it is.
            StateManagerRemoveCallbackAt(sCallbacks, sCallbackCount, i);
        } else {
            ++i;
        }
    }
}

// The category matters only when the emitter is made; later calls reuse that emitter until
// StopLoopAudio removes it.
void PluginStateManager::PlayLoopAudio(std::uint32_t category, std::uint32_t event) {
    if (m_pAudioEmitter == nullptr) {
        m_pAudioEmitter = audio::helper::CreateSFXEmitter(category);
        if (m_pAudioEmitter == nullptr) {
            return;
        }
    }
    // Placed anew at each start, as the hybrid may have moved since. Without a hybrid the sound
    // plays at the origin.
    m_pAudioEmitter->SetPos(mpHybrid != nullptr ? mpHybrid->mPosition.wa : cVector(0.0f, 0.0f, 0.0f, 1.0f));
    m_pAudioEmitter->PlayEvent(event);
}

void PluginStateManager::StopLoopAudio() {
    if (m_pAudioEmitter != nullptr) {
        m_pAudioEmitter->Stop();
        audio::helper::RemoveEmitter(m_pAudioEmitter);
        // Null makes the next PlayLoopAudio create a new emitter with the category of its own
        // transition.
        m_pAudioEmitter = nullptr;
    }
}

// Builds the names of the animations the states can ask for and counts lookups that fail. Each
// prod is looked up separately, so one missing animation used by two prods counts twice. It gives
// 0 without an animation plug-in and before the first update, when no states are known.
int PluginStateManager::CountMissingAnims() const {
    if (m_pAnimationPlugin == nullptr) {
        return 0;
    }
    int missing = 0;
    char name[32];
    const auto need = [&](const char* format, auto... args) {
        std::snprintf(name, sizeof name, format, args...);
        if (m_pAnimationPlugin->GetAnimationIdFromNameNoAssert(name) < 0) {
            ++missing;
        }
    };
    for (int x = 0; x < kStates; ++x) {
        const PluginState* state = m_pStatePlugins[x];
        if (state == nullptr) {
            continue;
        }
        const char letter = static_cast<char>('A' + x);
        bool needsStatic = !state->IsStateCycling();
        bool needsLoop = state->IsStateCycling();
        // Tests every prod type as a single bit, so overlapping masks resolve exactly as they do
        // at runtime.
        for (int bit = 0; bit < ProdTypes::kProdTypeCount; ++bit) {
            const auto prod = static_cast<ProdTypes::EProdTypes>(1u << bit);
            const ProdResponses::EProdResponses r = state->GetResponse(prod);
            const unsigned anim = state->GetResponseAnim(prod);
            // State 0 answering with TO_STATE_B and animation 1 needs "_A_to_B1". A move to the
            // state itself needs none, because it is never played.
            if (StateManagerIsToState(r) && StateManagerTarget(r) != x) {
                need("_%c_to_%c%u", letter, static_cast<char>('A' + StateManagerTarget(r)), anim);
            } else if (r == ProdResponses::NUDGE) {
                need("_%c_Nudge%u", letter, anim);
            }
            // A state that can stop looping needs the static animation although it starts in the
            // loop, and one that can start needs the loop. Toggling needs both.
            needsStatic = needsStatic || r == ProdResponses::STOP_LOOPING || r == ProdResponses::TOGGLE_LOOPING;
            needsLoop = needsLoop || r == ProdResponses::START_LOOPING || r == ProdResponses::TOGGLE_LOOPING;
        }
        if (needsStatic) {
            need("_%c_Static", letter);
        }
        if (needsLoop) {
            need("_%c_Loop", letter);
        }
    }
    return missing;
}

namespace {

// Attribute numbers of the manager's seed. Init reads all five fields, and their defaults, except
// for the cover flag, come from HybridPluginSeedStateManager_Init.
HybridAttributeEntry gPluginStateManagerMetaTags[] = {
    AttrU32(0, "Initial State", SeedOffset(&PluginSeedStateManager::m_InitialState)),
    AttrU32(1, "Play Transitions", SeedOffset(&PluginSeedStateManager::m_PlayTransitions)),
    AttrU32(2, "Play Static/Loop", SeedOffset(&PluginSeedStateManager::m_PlayStaticLoop)),
    AttrU32(3, "Break Factor", SeedOffset(&PluginSeedStateManager::m_BreakFactor)),
    AttrU32(4, "Combat cover", SeedOffset(&PluginSeedStateManager::m_CoverObject)),
    AttrEnd(),
};
HybridAttributeTable gPluginStateManagerAttributeTable(gPluginStateManagerMetaTags);
HybridPluginInfo gPluginStateManagerInfo("PluginStateManager", &PluginStateManager::mBaseID, PluginStateManager::kEnum,
                                         sizeof(PluginStateManager), sizeof(PluginSeedStateManager),
                                         &gPluginStateManagerAttributeTable, &HybridPluginSeedStateManager_Init);

}  // namespace
