/*
 * Keeps a hybrid's descriptive values, first filled from the level seed and later changed one at a
 * time through Tweak. Seed flags are 32-bit words that become bools, with any non-zero word
 * counting as true. The attribute table at the end ties names and numbers to seed fields.
 */
#include "entities/plugins/information/plugin_information.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"

void PluginInformation::Init(HybridPluginSeed* seed) {
    const auto* information = static_cast<const PluginSeedInformation*>(seed);
    m_CharId = information->m_CharId;
    m_CombatThreat = information->m_CombatThreat;
    m_CanBeThrown = information->m_CanBeThrown != 0;
    m_ThrowableWeapon = information->m_ThrowableWeapon != 0;
    m_ThrowTarget = information->m_ThrowTarget != 0;
    m_PilotingInteractable = information->m_PilotingInteractable != 0;
    m_DisableHeadLoading = information->m_DisableHeadLoading != 0;
    // The links and update state have no seed fields, so they are reset here to start afresh on
    // every Init. The first-update flag stays true until SimUpdate clears it.
    m_pRSSHead = nullptr;
    m_pRSSHair = nullptr;
    m_pGroper = nullptr;
    m_GenericHeadLinked = false;
    m_FirstUpdate = true;
}

// The case numbers are those of the attribute table below, so the two must change together.
// Disabling head loading, number 6, is taken from the seed only.
void PluginInformation::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case 0:
            m_CharId = TweakWord(value);
            break;
        case 1:
            m_CombatThreat = TweakFloat(value);
            break;
        case 2:
            m_CanBeThrown = TweakWord(value) != 0;
            break;
        case 3:
            m_ThrowableWeapon = TweakWord(value) != 0;
            break;
        case 4:
            m_ThrowTarget = TweakWord(value) != 0;
            break;
        case 5:
            m_PilotingInteractable = TweakWord(value) != 0;
            break;
        default:
            break;
    }
}

namespace {

HybridAttributeEntry gPluginInformationMetaTags[] = {
    AttrU32(0, "CharId", SeedOffset(&PluginSeedInformation::m_CharId)),
    AttrU32(1, "CombatThreat", SeedOffset(&PluginSeedInformation::m_CombatThreat)),
    AttrU32(2, "CanBeThrown", SeedOffset(&PluginSeedInformation::m_CanBeThrown)),
    AttrU32(3, "ThrowableWeapon", SeedOffset(&PluginSeedInformation::m_ThrowableWeapon)),
    AttrU32(4, "ThrowTarget", SeedOffset(&PluginSeedInformation::m_ThrowTarget)),
    AttrU32(5, "PilotingInteractable", SeedOffset(&PluginSeedInformation::m_PilotingInteractable)),
    AttrU32(6, "DisableHeadLoading", SeedOffset(&PluginSeedInformation::m_DisableHeadLoading)),
    AttrEnd(),
};
HybridAttributeTable gPluginInformationAttributeTable(gPluginInformationMetaTags);
// The null last argument means that no seed initialiser is registered here, so this file supplies
// no defaults.
HybridPluginInfo gPluginInformationInfo("PluginInformation", &PluginInformation::mBaseID, PluginInformation::kEnum,
                                        sizeof(PluginInformation), sizeof(PluginSeedInformation),
                                        &gPluginInformationAttributeTable, nullptr);

}  // namespace
