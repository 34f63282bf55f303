/*
 * Runs a prop that reacts to spells and answers physics hits with sound and controller rumble.
 * Init prepares the state and the handler's back pointer, and the first SimUpdate hands the audio
 * plug-ins to the reaction plug-in and registers the handler. From then on the physics plug-in's
 * hits reach HandlePhysicsHit, which measures the impact and compares it with two thresholds.
 */
#include "entities/hybrids/non_combat_basic.h"

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "framework/chapters/agent_manager.h"
#include "framework/services/input_services.h"

bool cHybridNonCombatBasic::Init(HybridSeed* seed) {
    // Both state bits are set before Hybrid::Init, so the base set-up already runs with them in
    // place.
    SetState(HybridState::kDontSleep, true);
    SetState(HybridState::kAsleep, false);
    Hybrid::Init(seed);
    m_FirstUpdate = true;
    // Must be set before the handler is registered, since HandlePhysicsHit ignores hits while it
    // is null.
    m_NonCombatHitHandler.mpHybrid = this;
    return true;
}

void cHybridNonCombatBasic::SimUpdate(const cTime& time) {
    Hybrid::SimUpdate(time);
    if (!m_FirstUpdate) {
        return;
    }
    m_FirstUpdate = false;
    // The calls from here on give out addresses of this hybrid's own members, which hold only
    // while the hybrid stays where it is in memory.
    m_NonCombat.SetUpOstrelLoopAudio(&m_Audio[0], &m_CollisionAudio);
    m_NonCombat.SetUpOstrelLiftAudio(&m_Audio[1]);
    m_NonCombat.SetUpPemminAudio(&m_CollisionAudio);
    m_NonCombat.SetUpTharnAudio(&m_CollisionAudio);
    m_Physics.RegisterPhysicsHitHandler(&m_NonCombatHitHandler);
}

void cHybridNonCombatBasic::NonCombatHitHandler::HandlePhysicsHit(cCollisionInfo& info) {
    // A hit at exactly zero speed is dropped early and leaves mLastImpact at its former value.
    if (info.m_MySpeedSquared == 0.0f || mpHybrid == nullptr) {
        return;
    }
    cVector velocity;
    mpHybrid->m_Physics.GetLinearVelocity(velocity);
    const cVector& n = info.m_ImpactNormal;
    // The speed into the surface, along the normal. A velocity of (0, -2, 0) against a normal of
    // (0, 1, 0) gives 2; sliding along the surface gives 0, and moving away gives a negative value
    // that passes neither threshold.
    const float impact = -(velocity.x * n.x + velocity.y * n.y + velocity.z * n.z);
    mLastImpact = impact;
    if (impact > kSoundImpact) {
        mpHybrid->m_CollisionAudio.Send(info.m_OtherId, info.m_ImpactNormal, impact, true);
        mpHybrid->m_CollisionAudio.Send(0u, true);
    }
    // Both comparisons are strict: an impact of 0.5 is heard without rumble, and exactly 0.85 does
    // not rumble either.
    if (impact <= kRumbleImpact) {
        return;
    }
    const auto* reaction =
        static_cast<const PluginNonCombat*>(gHybridManager.GetpPlugin(mpHybrid, PluginNonCombat::kEnum));
    // Rumble needs the player to be casting and the prop's current reaction to be QUONDA; a hard
    // knock at other times gives sound alone.
    if (reaction == nullptr || !reaction->IsPlayerCasting() || reaction->m_CurrentReaction != PluginNonCombat::QUONDA) {
        return;
    }
    const AgentManager* agents = AgentManager::GetInstance();
    const AgentInterface* player = agents != nullptr ? agents->GetAgentInterfaceFromPlayerContoller() : nullptr;
    iInputServices* input = Service<iInputServices>::Get();
    if (player != nullptr && input != nullptr) {
        input->DoRumble(player->m_JoypadId, 0.35f, 0.45f);
    }
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The three audio plug-ins share one kind, so each array element needs an entry with its own
// offset. The array size in the class and the entries here must change together. The class has
// virtual functions, for which offsetof draws the warning silenced above.
HybridPluginOffset gNonCombatBasicOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_Render), PluginRender::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_Groper), PluginGroper::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_Physics), PluginPhysics::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_Audio) + 0 * sizeof(PluginAudio), PluginAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_Audio) + 1 * sizeof(PluginAudio), PluginAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_Audio) + 2 * sizeof(PluginAudio), PluginAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_NonCombat), PluginNonCombat::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_CollisionAudio), PluginCollisionAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridNonCombatBasic, m_NavLock), PluginNavLock::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop

// The one attribute is the hybrid's own flags word.
HybridAttributeEntry gNonCombatBasicMetaTags[] = {
    AttrU32(0, "FilterFlags", SeedOffset(&HybridSeed::mFlags)),
    AttrEnd(),
};
HybridAttributeTable gNonCombatBasicAttributeTable(gNonCombatBasicMetaTags);
HybridInfo gNonCombatBasicInfo("HybridNonCombatBasic", &ConstructHybrid<cHybridNonCombatBasic>, gNonCombatBasicOffsets,
                               &cHybridNonCombatBasic::mBaseID, sizeof(cHybridNonCombatBasic), sizeof(HybridSeed),
                               &gNonCombatBasicAttributeTable, &HybridSeed_Init);

}  // namespace
