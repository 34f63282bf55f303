/*
 * Drives the presentation entities from the game's tick messages. Each SimUpdate reads the input,
 * updates the active screens and the top of the focus stack, then works through the pending
 * deactivations and activations. The list and stack methods mostly just queue screens; the state
 * changes themselves come from events that SimUpdate repeats until an entity reports the wanted
 * state. An entity can therefore stay queued for several ticks, and its pointer must remain valid
 * until RemoveEntity has taken it out.
 */
#include "world/presentation/presentation_manager.h"

#include <algorithm>
#include <cstring>

#include "framework/flow/game_flow_state_controller.h"
#include "framework/loop/loop_messages.h"
#include "framework/modules/render_scene.h"
#include "framework/services/game_audio_services.h"
#include "input/input_manager.h"
#include "world/cli_menu_services.h"
#include "world/presentation/presentation_debug.h"

namespace Presentation {

namespace {

// Takes out every occurrence, so an entity queued twice goes completely; an absent one changes
// nothing.
template <class Container>
void RemoveAll(Container& list, PresentationBase* entity) {
    list.erase(std::remove(list.begin(), list.end(), entity), list.end());
}

template <class Container>
bool Contains(const Container& list, const PresentationBase* entity) {
    return std::find(list.begin(), list.end(), entity) != list.end();
}

void TraceLine(long level, const char* a, const char* b = "", const char* c = "") {
    m_TraceSingleton << a << b << c;
    m_TraceSingleton.OutputString(level);
}

}  // namespace

constinit StartUpObject<iManager> gPresentationModuleStartUp{"Presentation::iManager::m_Singleton"};
// The reference is bound at compile time, so other files' static initialisers can already use its
// address.
constinit iManager& iManager::m_Singleton = gPresentationModuleStartUp.Object();
namespace {
const StartUpFallback gPresentationModuleOwnStartUp(gPresentationModuleStartUp);
}  // namespace

eCallResult iManager::Render(sRenderView& view, const cTime& time) {
    if (Manager* manager = Manager::GetSingletonPtr()) {
        (void)manager->Render(view, time);
    }
    return eCALL_SUCCESS;
}

Manager::~Manager() {
    UnLinkMsg(ZTS::iMsgRunningPostTick);
    UnLinkMsg(ZTS::iMsgGSCRunningTick);
}

int Manager::Init() {
    // Makes the first SimUpdate rebuild the variable commands.
    m_UpdateVariableCLICommands = true;
    m_FirstUpdate = true;
    AddCLICommands();
    LinkMsg(ZTS::iMsgRunningPostTick, nullptr, kLinkPriority);
    LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, kLinkPriority);
    return 0;
}

// The two messages lead to the same update; the second one counts only in the state where the
// interface has paused the game.
void Manager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgRunningPostTick.Is(msg)) {
        (void)SimUpdate();
    } else if (ZTS::iMsgGSCRunningTick.Is(msg)) {
        // Keeps the interface alive while it has paused the game.
        const GameFlowStateController* flow = GameFlowStateController::GetInstance();
        if (flow != nullptr && flow->GetState() == GAMESTATE_GUI_CONTROL_GAME_PAUSED) {
            (void)SimUpdate();
        }
    }
}

int Manager::SimUpdate() {
    if (m_UpdateVariableCLICommands) {
        RemoveVariableCLICommands();
        AddVariableCLICommands();
        m_UpdateVariableCLICommands = false;
    }
    HandleInput();
    for (PresentationBase* screen : m_ActiveScreenList) {
        Send(screen, PresentationBase::UPDATE);
    }
    // Read after the active screens' updates, as these may have changed the stack.
    PresentationBase* const top = m_ScreenFocusStack.empty() ? nullptr : m_ScreenFocusStack.back();
    if (top != nullptr) {
        // FOCUS is repeated each tick until the screen has at least begun its focus transition;
        // the test relies on the order of the state values.
        if (top->GetState() < PresentationBase::ACTIVE_TO_FOCUSSED) {
            Send(top, PresentationBase::FOCUS);
        }
        Send(top, PresentationBase::UPDATE);
    }
    for (auto it = m_DeactivateList.begin(); it != m_DeactivateList.end();) {
        PresentationBase* const entity = *it;
        Send(entity, PresentationBase::DESELECT);
        Send(entity, PresentationBase::UNFOCUS);
        // A newly focussed screen still in its focus transition holds the deactivation back.
        const bool heldBack =
            !m_ScreenFocusStack.empty() && m_ScreenFocusStack.back()->GetState() < PresentationBase::FOCUSSED;
        if (!heldBack) {
            Send(entity, PresentationBase::DEACTIVATE);
        }
        Send(entity, PresentationBase::UPDATE);
        it = entity->GetState() == PresentationBase::INACTIVE ? m_DeactivateList.erase(it) : std::next(it);
    }
    for (auto it = m_ActivateList.begin(); it != m_ActivateList.end();) {
        PresentationBase* const entity = *it;
        // The state is tested before sending, so an entity that reacts to ACTIVATE at once still
        // leaves the list only on the next tick.
        if (entity->GetState() != PresentationBase::INACTIVE) {
            it = m_ActivateList.erase(it);
        } else {
            Send(entity, PresentationBase::ACTIVATE);
            ++it;
        }
    }
    // Cleared only after HandleInput, which uses it to set the starting button states.
    m_FirstUpdate = false;
    m_DebugSingleton.DisplayHierarchy();
    return 0;
}

int Manager::Render(sRenderView& view, const cTime& /*time*/) {
    m_LastCamera = view.mCam;
    return 0;
}

// Only the pointer is kept, without a check for duplicates; the entity must be removed before it
// is destroyed.
void Manager::AddEntity(PresentationBase* entity) {
    TraceLine(3, "PresentationManager received entity ", entity->GetName(), " to add");
    m_Entities.push_back(entity);
}

void Manager::RemoveEntity(PresentationBase* entity) {
    TraceLine(3, "PresentationManager asked to remove entity ", entity->GetName());
    RemoveScreenFromActiveScreenList(entity);
    RemoveScreenFromFocussedScreenStack(entity);
    // The two calls above queue the entity for deactivation, so the pending lists have to be
    // cleaned after them or a dangling pointer would stay behind.
    RemoveAll(m_DeactivateList, entity);
    RemoveAll(m_ActivateList, entity);
    RemoveAll(m_Entities, entity);
}

PresentationBase* Manager::FindNamedEntity(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (PresentationBase* entity : m_Entities) {
        if (std::strcmp(entity->GetName(), name) == 0) {
            return entity;
        }
    }
    return nullptr;
}

// Searches m_Screens, not m_Entities, so registering with AddEntity alone does not make an entity
// reachable by the commands.
PresentationBase* Manager::FindScreen(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (PresentationBase* screen : m_Screens) {
        if (std::strcmp(screen->GetName(), name) == 0) {
            return screen;
        }
    }
    return nullptr;
}

void Manager::RemoveScreenFromActiveScreenList(PresentationBase* screen) {
    RemoveAll(m_ActiveScreenList, screen);
    RemoveAll(m_ActivateList, screen);
    // Queued even when the screen was not in the active list.
    m_DeactivateList.push_back(screen);
}

void Manager::RemoveScreenFromFocussedScreenStack(PresentationBase* screen) {
    if (m_ScreenFocusStack.empty()) {
        return;
    }
    // The top goes through the pop, which also brings back the screen beneath it. A screen further
    // down is just taken out and queued, as the focus does not change.
    if (m_ScreenFocusStack.back() == screen) {
        PopScreenFromFocussedScreenStack();
        return;
    }
    const auto found = std::find(m_ScreenFocusStack.begin(), m_ScreenFocusStack.end(), screen);
    if (found != m_ScreenFocusStack.end()) {
        m_ScreenFocusStack.erase(found);
        m_DeactivateList.push_back(screen);
    }
}

void Manager::PopScreenFromFocussedScreenStack() {
    if (m_ScreenFocusStack.empty()) {
        return;
    }
    PresentationBase* const top = m_ScreenFocusStack.back();
    // With A below B, popping queues B for deactivation and A for activation, and records A as a
    // breadcrumb. An activation still pending for B is cancelled first, so B is not in both lists.
    RemoveAll(m_ActivateList, top);
    m_DeactivateList.push_back(top);
    m_ScreenFocusStack.pop_back();
    if (!m_ScreenFocusStack.empty()) {
        PresentationBase* const newTop = m_ScreenFocusStack.back();
        m_ActivateList.push_back(newTop);
        // A may still be waiting for deactivation from an earlier removal; left there, it would be
        // shut down while on top.
        RemoveAll(m_DeactivateList, newTop);
        m_StackTopBreadcrumbs.push_back(newTop);
        // The sixth breadcrumb pushes out the oldest.
        if (m_StackTopBreadcrumbs.size() > kBreadcrumbs) {
            m_StackTopBreadcrumbs.pop_front();
        }
        return;
    }
    // Reached only by the pop that empties the stack; a call on an empty stack returned earlier,
    // so the game is not unpaused again.
    m_StackTopBreadcrumbs.clear();
    if (iGameAudioServices* audio = Service<iGameAudioServices>::Get()) {
        audio->UnPauseGame();
    }
}

void Manager::ClearFocussedScreenStack() {
    // Popping one at a time queues every screen for deactivation. Each uncovered screen is briefly
    // queued for activation, and its own pop cancels that.
    while (!m_ScreenFocusStack.empty()) {
        PopScreenFromFocussedScreenStack();
    }
}

int Manager::AddEntityToDisplayList(const char* name) {
    TraceLine(1, "CLI searching for screen ", name != nullptr ? name : "", " to activate");
    PresentationBase* const screen = FindScreen(name);
    if (screen == nullptr) {
        return -1;
    }
    // The name cannot be null here, because FindScreen finds nothing for null.
    TraceLine(1, "CLI activating screen ", name);
    // A screen that is already active is not queued again, and the command still returns 0.
    if (!Contains(m_ActiveScreenList, screen)) {
        m_ActiveScreenList.push_back(screen);
        RemoveAll(m_DeactivateList, screen);
        m_ActivateList.push_back(screen);
    }
    return 0;
}

int Manager::RemoveEntityFromDisplayList(const char* name) {
    TraceLine(1, "CLI deactivating screen ", name != nullptr ? name : "");
    PresentationBase* const screen = FindScreen(name);
    if (screen == nullptr) {
        return -1;
    }
    RemoveAll(m_ActiveScreenList, screen);
    RemoveAll(m_ActivateList, screen);
    m_DeactivateList.push_back(screen);
    return 0;
}

int Manager::AddEntityToDisplayStack(const char* /*name*/) {
    return 0;
}

int Manager::RemoveEntityFromDisplayStack() {
    TraceLine(1, "CLI deactivating (defocussing) top-most screen");
    PopScreenFromFocussedScreenStack();
    return 0;
}

int Manager::ClearDisplayStack() {
    TraceLine(1, "CLI clearing all screens from focus stack ");
    ClearFocussedScreenStack();
    return 0;
}

void Manager::HandleInput() {
    // While the command menu is open no input is read, and m_CurrentInput keeps the button states
    // from before.
    if (const iCLIMenuServices* menu = Service<iCLIMenuServices>::Get(); menu != nullptr && menu->IsActive()) {
        return;
    }
    const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(0);
    CreateAndPassInputMessage(static_cast<unsigned char>(controller));
}

void Manager::CreateAndPassInputMessage(unsigned char controller) {
    const sLocalMenuInput& menu = InputManager::GetControllerMenuInput(controller);
    // The entries must follow the button order of PresentationInput; the last button has no source
    // and stays released.
    const bool now[PresentationInput::kButtonCount] = {
        menu.SelectState || menu.MouseSelectState,
        menu.BackState,
        menu.UpState,
        menu.DownState,
        menu.LeftState,
        menu.RightState,
        menu.StartState,
        false,
    };
    for (int b = 0; b < PresentationInput::kButtonCount; ++b) {
        PresentationInput::Button& button = m_CurrentInput.buttons[b];
        if (m_FirstUpdate) {
            button.Pressed = now[b];  // the first tick reports no edges
        }
        // Edges compare with the previous tick, so Pressed is overwritten last. A button held for
        // ticks 2 and 3 gives Down on tick 2, then Up and Click on tick 4.
        button.Down = now[b] && !button.Pressed;
        button.Up = !now[b] && button.Pressed;
        button.Click = button.Up;
        button.Pressed = now[b];
    }
    // The buttons above are tracked even when no screen is ready, so one held through a focus
    // transition does not arrive as a new Down.
    if (!m_ScreenFocusStack.empty() && m_ScreenFocusStack.back()->GetState() >= PresentationBase::FOCUSSED) {
        PresentationBase* const top = m_ScreenFocusStack.back();
        // The local pointer sends both calls to the same screen, even if TestInput changes the
        // stack.
        top->TestInput(&m_CurrentInput);
        top->OnInput(&m_CurrentInput);
    }
}

}  // namespace Presentation
