/*
 * Ties a hybrid to the agent manager and filters the input that comes back from it. Init copies
 * the seed's settings and registers the agent, and DeInit unregisters it. In between, SimUpdate
 * finds the hybrid's cell and, unless the navigation service reports that cell as not loaded,
 * polls the input and passes it to BlankInput with the stored mode. BlankInput edits the polled
 * data in place through a reference. The tables at the end describe the seed's attributes and the
 * plug-in to the hybrid system.
 */
#include "entities/plugins/agent/plugin_agent.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/navigation_services.h"
#include "render/framework/visibility/visibility.h"

namespace {

void AgentBlankMovement(AgentInputData& input) {
    input.mAxes[AgentInputData::AXIS_MOVE_X] = 0.0f;
    input.mAxes[AgentInputData::AXIS_MOVE_Y] = 0.0f;
    input.mMoveDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    input.mMoveSpeed = 0.0f;
}

// Both groups are keep masks: BlankInput ANDs the buttons with them, so a button bit left out of
// them is cleared.
constexpr std::uint32_t kAgentCameraPairs = AgentInputData::kCameraLeftState | AgentInputData::kCameraLeftChanged |
                                            AgentInputData::kCameraRightState | AgentInputData::kCameraRightChanged;
constexpr std::uint32_t kAgentCombatPairs = AgentInputData::kDodgeState | AgentInputData::kDodgeChanged |
                                            AgentInputData::kAttackState | AgentInputData::kAttackChanged |
                                            AgentInputData::kDefendState | AgentInputData::kDefendChanged;

}  // namespace

// Zero in these fields means not player controllable, NONE and HUMAN.
void HybridPluginSeedAgent_Init(HybridPluginSeed* seed) {
    auto* agent = static_cast<PluginSeedAgent*>(seed);
    agent->mPlayerControllable = 0;
    agent->mIgnoreInput = 0;
    agent->mAgentType = 0;
}

void PluginAgent::Init(HybridPluginSeed* seed) {
    const auto* agent = static_cast<const PluginSeedAgent*>(seed);
    m_AgentType = static_cast<EAgentTypes>(agent->mAgentType);
    AgentManager* manager = AgentManager::GetInstance();
    // Without a manager the interface stays null, and DeInit, SimUpdate and ResetAll each test for
    // that before using it. A missing hybrid registers under name hash 0.
    m_pAgentInterface = manager != nullptr
                            ? manager->RegisterAgent(mpHybrid != nullptr ? mpHybrid->mEntityNameHash : 0, this,
                                                     &m_AgentInterface, agent->mPlayerControllable != 0)
                            : nullptr;
    m_IgnoreInput = static_cast<EIgnoreInput>(agent->mIgnoreInput);
    m_LastCellID = kNoCell;
    m_NavHeightCheck = kDefaultNavHeightCheck;
}

void PluginAgent::DeInit() {
    if (AgentManager* manager = AgentManager::GetInstance(); manager != nullptr && m_pAgentInterface != nullptr) {
        manager->UnregisterAgent(m_pAgentInterface);
    }
    m_pAgentInterface = nullptr;
}

void PluginAgent::SimUpdate(const cTime& /*time*/) {
    if (mpHybrid == nullptr) {
        return;
    }
    const cVector& at = mpHybrid->mPosition.wa;
    // The point looked up lies 0.5 above the hybrid's position, and the previous cell is passed
    // along with it.
    m_LastCellID =
        Visibility::VisibilityModule::msSingleton.CellFromPoint(cVector(at.x, at.y + 0.5f, at.z, 1.0f), m_LastCellID);
    const iNavigationServices* navigation = Service<iNavigationServices>::Get();
    // An unloaded cell ends the update before the poll, so the input is neither fetched nor
    // blanked on that tick. With no navigation service the update carries on.
    if (navigation != nullptr && !navigation->IsCellLoaded(m_LastCellID)) {
        return;
    }
    if (m_pAgentInterface != nullptr) {
        BlankInput(m_pAgentInterface->PollForAgentInput(), m_IgnoreInput);
    }
}

void PluginAgent::ResetAll() {
    if (m_pAgentInterface != nullptr) {
        BlankInput(m_pAgentInterface->PollForAgentInput(), ALL);
    }
}

void PluginAgent::BlankInput(AgentInputData& input, EIgnoreInput mode) {
    switch (mode) {
        case MOVEMENT:
        case POTION_MINIGAME_CONTROLS:
            AgentBlankMovement(input);
            break;
        case ALL:
        case ALL_FROM_DISCOVERY_VIEW:
        case ALL_EXCEPT_MAP:
            // Axes from kClearedAxes upwards keep their values.
            for (int axis = 0; axis < AgentInputData::kClearedAxes; ++axis) {
                input.mAxes[axis] = 0.0f;
            }
            input.mMoveDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            input.mWandDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            input.mFacingDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            // mButtons keeps just the listed bits, whereas mButtons2 below loses just the listed
            // bits, so a new flag is cleared by default in the first and kept in the second.
            input.mButtons &= kAgentCameraPairs;
            input.mButtons2 &= ~(AgentInputData::kWandKeyPairs | AgentInputData::kMouseGesturingState |
                                 AgentInputData::kLMBState | AgentInputData::kLMBChanged | AgentInputData::kRMBState);
            if (mode == ALL_EXCEPT_MAP) {
                input.mButtons2 &= ~(AgentInputData::kBidUp | AgentInputData::kBidUpPressed);
            }
            break;
        case ACTION:
            input.mButtons2 &= ~(AgentInputData::kTalkState | AgentInputData::kTalkChanged);
            break;
        case ALL_EXCEPT_WAND:
            // The wand and facing directions are left as polled, unlike in the ALL group.
            AgentBlankMovement(input);
            input.mButtons &= kAgentCameraPairs | kAgentCombatPairs;
            input.mButtons2 &= ~AgentInputData::kPinchState;
            break;
        // NONE, and a seed value outside the enum, leave the input untouched.
        default:
            break;
    }
}

namespace {

HybridAttributeEntry gPluginAgentMetaTags[] = {
    AttrU32(0, "PlayerControllable", SeedOffset(&PluginSeedAgent::mPlayerControllable)),
    AttrU32(1, "IgnoreInput", SeedOffset(&PluginSeedAgent::mIgnoreInput)),
    AttrU32(2, "AgentType", SeedOffset(&PluginSeedAgent::mAgentType)),
    AttrEnd(),
};
HybridAttributeTable gPluginAgentAttributeTable(gPluginAgentMetaTags);
HybridPluginInfo gPluginAgentInfo("PluginAgent", &PluginAgent::mBaseID, PluginAgent::kEnum, sizeof(PluginAgent),
                                  sizeof(PluginSeedAgent), &gPluginAgentAttributeTable, &HybridPluginSeedAgent_Init);

}  // namespace
