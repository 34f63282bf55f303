/*
 * Builds the screens and flows from tables and passes the running tick and render messages on to
 * the current screen. Initialise starts the implementations, fills the screens, resolves the
 * flows' names against them, starts the overlays and links the messages last, so no tick meets a
 * half-built layer. From then on HandleEvents drives everything, and Process and Render act only
 * in the game states that run screens. The current screen is a pointer into this controller's own
 * array.
 */
#include "frontend/engine/screen/screen_flow.h"

#include <cstring>

#include "framework/flow/game_flow_state_controller.h"
#include "framework/loop/loop_messages.h"

namespace FE {

const char* gpScreenName_Play = "9.0_Game";
// Only the first row is filled; the null pointers in the rest end the loops that read these
// tables.
ScreenImplementation gScreenImplementationList[kScreenTableRows] = {{&gDefaultScreenImp}};
ScreenImplementationAssignment gScreenImplementationAssignment[kScreenTableRows] = {
    {gpScreenName_Play, &gDefaultScreenImp, ""}};
ScreenFlowData gScreenFlowData[kScreenTableRows] = {};

ScreenFlowController::~ScreenFlowController() {
    // A controller whose Initialise returned false never linked, so it has nothing to unlink.
    if (mLinked) {
        UnLinkMsg(ZTS::iMsgGSCRunningTick);
        UnLinkMsg(ZTS::iMsgDoRender);
    }
    // The screens die with this object, so a current-screen pointer into the array must not
    // outlive it. A pointer to some other screen is left alone.
    if (Screen::m_spCurrentScreen >= m_Screen.data() && Screen::m_spCurrentScreen < m_Screen.data() + m_Screen.size()) {
        Screen::m_spCurrentScreen = nullptr;
    }
}

bool ScreenFlowController::Initialise(const ScreenImplementation* implementations,
                                      const ScreenImplementationAssignment* assignments, const ScreenFlowData* flows) {
    // A screen layer without a screen would drive a null implementation every frame.
    if (assignments == nullptr || assignments[0].m_ScreenName == nullptr) {
        return false;
    }
    (void)IScreenImplementation::PreInitialise();
    for (std::size_t i = 0; implementations != nullptr && i < kScreenTableRows; ++i) {
        if (implementations[i].m_pScreenImplementation == nullptr) {
            break;
        }
        (void)implementations[i].m_pScreenImplementation->Initialise();
    }
    m_ScreenCount = 0;
    // The row limit is tested first, so a table with all ten rows filled needs no empty row at its
    // end.
    while (m_ScreenCount < static_cast<int>(kScreenTableRows) && assignments[m_ScreenCount].m_ScreenName != nullptr) {
        m_Screen[static_cast<std::size_t>(m_ScreenCount)].Initialise(&assignments[m_ScreenCount]);
        ++m_ScreenCount;
    }
    // Flows come after the screens because AddFlow looks their ends up by the names just copied.
    for (std::size_t i = 0; flows != nullptr && i < kScreenTableRows; ++i) {
        if (flows[i].m_ScreenFlowName == nullptr) {
            break;
        }
        AddFlow(flows[i].m_ScreenFlowName, flows[i].m_SourceScreenName, flows[i].m_DestinationScreenName);
    }
    // The first row is the starting screen; the check at the top made sure that it has a name.
    Screen::m_spCurrentScreen = &m_Screen[0];
    (void)IScreenImplementation::PostInitialise();
    LinkEvents();
    return true;
}

void ScreenFlowController::AddFlow(const char* name, const char* source, const char* destination) {
    const auto add = [&](Screen* from, Screen* to) {
        // Flows beyond the tenth are dropped.
        if (m_ScreenFlowCount >= static_cast<int>(kScreenTableRows)) {
            return;
        }
        ScreenFlow& flow = m_ScreenFlow[static_cast<std::size_t>(m_ScreenFlowCount)];
        // A name of 32 characters or more is not copied, but the flow is still added, with its
        // name left empty.
        if (name != nullptr && std::strlen(name) < Screen::kNameSize) {
            std::strcpy(flow.m_Name, name);
        }
        flow.m_pSourceScreen = from;
        flow.m_pDestScreen = to;
        ++m_ScreenFlowCount;
    };
    Screen* from = nullptr;
    Screen* to = nullptr;
    // The search does not stop at a match, so with duplicate names the last screen wins.
    for (Screen& s : m_Screen) {
        if (source != nullptr && std::strcmp(s.Name(), source) == 0) {
            from = &s;
        }
        if (destination != nullptr && std::strcmp(s.Name(), destination) == 0) {
            to = &s;
        }
    }
    // One known end is enough and the other stays null; a flow with neither end found is not
    // stored.
    if (from != nullptr || to != nullptr) {
        add(from, to);
    }
}

void ScreenFlowController::LinkEvents() {
    LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, kPriority);
    LinkMsg(ZTS::iMsgDoRender, nullptr, kPriority);
    mLinked = true;
}

void ScreenFlowController::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgGSCRunningTick.Is(msg)) {
        Process();
    } else if (ZTS::iMsgDoRender.Is(msg)) {
        Render();
    }
}

bool ScreenFlowController::StateRunsScreens() {
    const GameFlowStateController* flow = GameFlowStateController::GetInstance();
    if (flow == nullptr) {
        return false;
    }
    const auto state = flow->GetState();
    // This range test relies on the order of the state enumeration: a state inserted between these
    // two would run screens as well.
    return state >= GAMESTATE_IDLE && state <= GAMESTATE_LOAD_LEVEL;
}

void ScreenFlowController::Process() {
    if (StateRunsScreens() && Screen::m_spCurrentScreen != nullptr) {
        Screen::m_spCurrentScreen->Process();
    }
}

void ScreenFlowController::Render() {
    // No test for a current screen is needed here, since Screen::Render copes with null and still
    // draws the overlays.
    if (StateRunsScreens()) {
        Screen::Render();
    }
}

}  // namespace FE
