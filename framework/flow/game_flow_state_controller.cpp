/*
 * Drives the top-level states from one loop message per step. HandleEvents passes
 * iMsgGSCRunningTick to Process, which either advances a level load directly or sends the pre,
 * main and post ticks; the main tick comes back to HandleEvents and advances the state machine
 * there. A state change replaces m_StateData and applies the pause rule before it asks the
 * machine, so the entered state reads its own data. Nothing is linked or registered until
 * Initialise runs.
 */
#include "framework/flow/game_flow_state_controller.h"

#include <cstring>
#include <new>

#include "foundation/memory/named_new.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/game_state.h"
#include "framework/flow/game_states.h"
#include "framework/flow/load_level_state.h"
#include "framework/loop/loop_messages.h"
#include "framework/modules/module_manager.h"
#include "framework/services/input_services.h"

void GameFlowStateController::LoadLevelData::SetDefaults() {
    m_LargeLevelCollision = false;
    m_LoadType = LT_LOADING_LEVEL_ONLY;
    m_LevelConfiguration = 0;
}

// A null name gives an empty string. A 300-character name is cut to 255, and the terminator then
// lands at index 255, the last element.
void GameFlowStateController::LoadLevelData::SetLevelName(const char* name) {
    std::size_t length = 0;
    if (name != nullptr) {
        length = strnlen(name, kLevelNameSize - 1);
        std::memcpy(m_LevelName, name, length);
    }
    m_LevelName[length] = '\0';
}

void GameFlowStateController::PauseData::SetDefaults() {
    m_JoypadId = 255;
    m_ControllerId = 255;
    m_IsDropIn = false;
    m_IsDeath = false;
}

void GameFlowStateController::StateData::SetDefaults() {
    m_LoadLevelData.SetDefaults();
    m_PauseData.SetDefaults();
}

const GameFlowStateController::StackEntry& GameFlowStateController::StackData::Top() const {
    static const StackEntry kEmpty{};
    return m_Positon >= 0 ? m_Data[m_Positon] : kEmpty;
}

void GameFlowStateController::StackData::Push(const StackEntry& entry) {
    if (m_Positon < kStackSize - 1) {
        m_Data[++m_Positon] = entry;
    }
}

void GameFlowStateController::StackData::Pop() {
    if (m_Positon >= 0) {
        --m_Positon;
    }
}

void GameFlowStateController::LoadLevelStateInfo::SetDefaults() {
    m_LoadLevelState = 0;
    m_IsLoadingFromMenu = false;
    m_IsChapterLoaded = false;
    m_FmvFading = false;
    m_HasFMVPlaybackBeenAttempted = false;
    m_HasFMVBegunPreparing = false;
    m_HasFMVStartedPlaying = false;
}

GameFlowStateController::GameFlowStateController() {
    SetInstance(this);
}

GameFlowStateController::~GameFlowStateController() {
    ZTS::CEventId* const ids[] = {&ZTS::iMsgGSCRunningTick, &ZTS::iMsgPausedTick, &ZTS::iMsgRunningTick,
                                  &ZTS::iMsgStartSystem};
    for (ZTS::CEventId* id : ids) {
        // Repeats until the link is gone, since a second Initialise calls LinkEvents again and may
        // link an id more than once.
        while (id->m_linked_count > 0 && IsLinked(*id) != 0) {
            UnLinkMsg(*id);
        }
    }
    // The machine is declared before the state data, so its own destructor would run only after
    // those members are gone.
    m_GameFlowStateMachine.DeInitialise();  // the states still point at this controller
}

namespace {

template <class T, class... Args>
T* FlowNewState(Args... args) {
    void* const block = operator new(sizeof(T), "FiniteStateMachine::RegisterState");
    return block != nullptr ? new (block) T(args...) : nullptr;
}

template <class T>
void FlowRegister(FiniteStateMachine& machine, T* state) {
    // A refused state still belongs to this function, which deletes it through its concrete type.
    if (state != nullptr && !machine.RegisterState(state)) {
        delete state;
    }
}

}  // namespace

void GameFlowStateController::Initialise() {
    m_StartMessageCount = 0;
    m_StateStack.m_Positon = -1;
    LinkEvents();
    m_GameFlowStateMachine.Initialise(GAMESTATE_AMOUNT, 1, "GameFlowStateMachine");
    FlowRegister(m_GameFlowStateMachine, FlowNewState<GameState::Idle>());
    FlowRegister(m_GameFlowStateMachine, FlowNewState<GameState::GuiControlGamePaused>());
    FlowRegister(m_GameFlowStateMachine, FlowNewState<GameState::GameRunning>());
    FlowRegister(m_GameFlowStateMachine, FlowNewState<GameState::EnterLoadingState>(this));
    FlowRegister(m_GameFlowStateMachine, FlowNewState<GameState::LoadLevelState>(this));
    // Goes straight to the machine, so the pause flag and m_StateData stay as they were. It comes
    // last because Idle has to be registered first.
    m_GameFlowStateMachine.SetState(GAMESTATE_IDLE, GAMESTATE_NULL);
}

void GameFlowStateController::LinkEvents() {
    LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, kPriority);
    LinkMsg(ZTS::iMsgPausedTick, nullptr, kPriority);
    LinkMsg(ZTS::iMsgRunningTick, nullptr, kPriority);
    LinkMsg(ZTS::iMsgStartSystem, "iMsgStartSystem", kPriority);
}

void GameFlowStateController::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgGSCRunningTick.Is(msg)) {
        Process();
    } else if (ZTS::iMsgRunningTick.Is(msg) || ZTS::iMsgPausedTick.Is(msg)) {
        m_GameFlowStateMachine.Process();
    } else if (ZTS::iMsgStartSystem.Is(msg)) {
        ++m_StartMessageCount;
    }
}

void GameFlowStateController::Process() {
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->InputManagerUpdate();
    }
    const std::int32_t step = m_LoadLevelState.m_LoadLevelState;
    // Steps 12 to 15 fall through to the ticks below. Entering GAMESTATE_LOAD_LEVEL has set the
    // game pause, so they send the paused triple, and the machine advances through iMsgPausedTick
    // instead of here.
    if (GetState() == GAMESTATE_LOAD_LEVEL && (step < 12 || step > 15)) {
        // Unloading, defragmenting or starting a level: the game systems do not tick.
        m_GameFlowStateMachine.Process();
        cModuleManager::GetMe()->LoadUpdate(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        return;
    }
    // Read once, so the three messages stay of one kind even if a handler changes the pause during
    // the step.
    const bool paused = GameState::IsPaused();
    const ZTS::CEventId& pre = paused ? ZTS::iMsgPausedPreTick : ZTS::iMsgRunningPreTick;
    const ZTS::CEventId& main = paused ? ZTS::iMsgPausedTick : ZTS::iMsgRunningTick;
    const ZTS::CEventId& post = paused ? ZTS::iMsgPausedPostTick : ZTS::iMsgRunningPostTick;
    ZTS::SendMsg(pre, nullptr);
    // The frame number travels inside the pointer value and is not an address to follow. It is
    // raised after the post tick, and load steps that return early do not count.
    ZTS::SendMsg(main, reinterpret_cast<void*>(static_cast<std::uintptr_t>(s_FrameNumber)));
    ZTS::SendMsg(post, nullptr);
    ++s_FrameNumber;
}

void GameFlowStateController::ApplyPauseRule(GameFlowStateId id) {
    switch (id) {
        case GAMESTATE_GUI_CONTROL_GAME_PAUSED:
        case GAMESTATE_LOAD_LEVEL:
            GameState::SetPausedONLYCallFromGameFlowStateController(true);
            break;
        case GAMESTATE_GAME_RUNNING:
        case GAMESTATE_ENTER_LOADING:
            GameState::SetPausedONLYCallFromGameFlowStateController(false);
            break;
        default:
            break;
    }
}

// data must not point at m_StateData, because the reset would wipe it before the copy. Null leaves
// the defaults.
bool GameFlowStateController::SetState(GameFlowStateId id, const StateData* data) {
    m_StateData.SetDefaults();
    if (data != nullptr) {
        m_StateData = *data;
    }
    ApplyPauseRule(id);  // stays even when the machine refuses the state
    return m_GameFlowStateMachine.SetState(id, GAMESTATE_NULL);
}

// From running, a temporary pause saves state 3 at index 0; the restore re-enters 3, clears the
// game pause and returns the index to -1. With ten entries saved the state still changes, but
// nothing is pushed.
bool GameFlowStateController::SetTemporaryState(GameFlowStateId id, const StateData* data) {
    if (m_StateStack.m_Positon < kStackSize - 1) {
        StackEntry entry;
        entry.m_State = GetState();
        entry.m_StateData = m_StateData;
        m_StateStack.Push(entry);
    }
    return SetState(id, data);
}

bool GameFlowStateController::RestoreFromTemporaryState() {
    if (m_StateStack.m_Positon < 0) {
        return false;
    }
    const StackEntry entry = m_StateStack.Top();
    m_StateData.SetDefaults();
    m_StateData = entry.m_StateData;
    ApplyPauseRule(entry.m_State);
    const bool entered = m_GameFlowStateMachine.SetState(entry.m_State, GAMESTATE_NULL);
    // Popped after the change, so the entry still counts in GetStateStack while the machine
    // switches. It goes even when the machine refuses.
    m_StateStack.Pop();
    return entered;
}
