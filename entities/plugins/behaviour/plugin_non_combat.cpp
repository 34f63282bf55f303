#include "entities/plugins/behaviour/plugin_non_combat.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "framework/chapters/agent_manager.h"

void HybridPluginSeedNonCombat_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* nonCombat = static_cast<PluginSeedNonCombat*>(seed);
    nonCombat->mSpellReactions = 63;
    nonCombat->mCastersRequired = 1;
    nonCombat->mTargetable = 1;
    nonCombat->mQuondaHeight = 1.5f;
    nonCombat->mSnapToRadius = 2.5f;
    nonCombat->mMaxVerticalSnapHeight = 3.0f;
}

void PluginNonCombat::Init(HybridPluginSeed* seed) {
    const auto* nonCombat = static_cast<const PluginSeedNonCombat*>(seed);
    m_SpellReactions = nonCombat->mSpellReactions;
    m_CastersRequired = static_cast<std::int32_t>(nonCombat->mCastersRequired);
    m_Targetable = nonCombat->mTargetable != 0;
    m_TargetableFromInFrontOnly = nonCombat->mOnlyTargetableFromInFront != 0;
    m_TargetRangeOverride = nonCombat->mTargetRangeOverride;
    m_QuondaHeight = nonCombat->mQuondaHeight;
    m_UseAbsoluteHeight = nonCombat->mUseAbsoluteHeight != 0;
    m_OstrelLandReorientForce = nonCombat->mOstrelLandReorientForce;
    m_UseOstrelSnapto = nonCombat->mUseOstrelSnapto != 0;
    m_SnapToRadius = nonCombat->mSnapToRadius;
    m_EnableVerticalSnapping = nonCombat->mEnableVerticalSnapping != 0;
    m_EnableOstrelVertical = nonCombat->mEnableOstrelVertical != 0;
    m_MaxVerticalSnapHeight = nonCombat->mMaxVerticalSnapHeight;
    m_OstrelSnapToType = nonCombat->mOstrelSnapToType;
    m_UseOstrelGravityWell = nonCombat->mUseOstrelGravityWell != 0;
    m_CurrentReaction = NONE;
}

bool PluginNonCombat::IsPlayerCasting() const {
    const AgentManager* agents = AgentManager::GetInstance();
    const AgentInterface* player = agents != nullptr ? agents->GetAgentInterfaceFromPlayerContoller() : nullptr;
    if (player == nullptr) {
        return false;
    }
    for (const HybridRef& caster : m_Casters) {
        const Hybrid* hybrid = caster.GetHybrid();
        if (hybrid != nullptr && hybrid->mEntityNameHash == player->m_HybridRef) {
            return true;
        }
    }
    return false;
}

void PluginNonCombat::SetUpOstrelLoopAudio(PluginAudio* loop, PluginCollisionAudio* collision) {
    m_pAudio[0] = loop;
    m_pCollisionAudio = collision;
}

namespace {

HybridAttributeEntry gPluginNonCombatMetaTags[] = {
    AttrU32(0, "Spells To React With", SeedOffset(&PluginSeedNonCombat::mSpellReactions)),
    AttrU32(1, "Casters Required", SeedOffset(&PluginSeedNonCombat::mCastersRequired)),
    AttrU32(2, "Targetable", SeedOffset(&PluginSeedNonCombat::mTargetable)),
    AttrU32(3, "TargetRangeOverride", SeedOffset(&PluginSeedNonCombat::mTargetRangeOverride)),
    AttrU32(4, "QuondaHeight", SeedOffset(&PluginSeedNonCombat::mQuondaHeight)),
    AttrU32(5, "UseAbsoluteHeight", SeedOffset(&PluginSeedNonCombat::mUseAbsoluteHeight)),
    AttrU32(6, "OstrelLandReorientForce", SeedOffset(&PluginSeedNonCombat::mOstrelLandReorientForce)),
    AttrU32(7, "UseOstrelSnapto", SeedOffset(&PluginSeedNonCombat::mUseOstrelSnapto)),
    AttrU32(8, "Snap To Radius", SeedOffset(&PluginSeedNonCombat::mSnapToRadius)),
    AttrU32(9, "EnableVerticalSnapping", SeedOffset(&PluginSeedNonCombat::mEnableVerticalSnapping)),
    AttrU32(10, "EnableOstrelVertical", SeedOffset(&PluginSeedNonCombat::mEnableOstrelVertical)),
    AttrU32(11, "MaximumVerticalHeightSnap", SeedOffset(&PluginSeedNonCombat::mMaxVerticalSnapHeight)),
    AttrU32(12, "OstrelSnapToType", SeedOffset(&PluginSeedNonCombat::mOstrelSnapToType)),
    AttrU32(13, "UseOstrelGravityWell", SeedOffset(&PluginSeedNonCombat::mUseOstrelGravityWell)),
    AttrU32(14, "OnlyTargetableFromInFront", SeedOffset(&PluginSeedNonCombat::mOnlyTargetableFromInFront)),
    AttrEnd(),
};
HybridAttributeTable gPluginNonCombatAttributeTable(gPluginNonCombatMetaTags);
HybridPluginInfo gPluginNonCombatInfo("PluginNonCombat", &PluginNonCombat::mBaseID, PluginNonCombat::kEnum,
                                      sizeof(PluginNonCombat), sizeof(PluginSeedNonCombat),
                                      &gPluginNonCombatAttributeTable, &HybridPluginSeedNonCombat_Init);

}  // namespace
