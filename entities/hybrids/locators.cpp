/*
 * Fills plain and camera locators from their seeds and registers both types. Each Init runs the
 * base Init, then converts the seed's 32-bit words to the types the hybrid works with: flags to
 * bool, float bits to float, and the camera's field of view to a rescaled value. The hybrids do no
 * further work here, so the converted members simply wait for whoever asks for them.
 * IsALocatorCamera lets a caller check a Hybrid pointer before casting it.
 */
#include "entities/hybrids/locators.h"

#include <bit>

#include "entities/hybrid_system/hybrid_registry.h"

namespace {

// Level data's field of view is scaled so that 29.5 gives 50 and 66.5 gives 100.
constexpr float kFovScale = 1.3513514f;

// Keeps the bit pattern instead of converting the number: the word 0x3F800000 becomes 1.0, where a
// plain cast would give about 1.07e9.
[[nodiscard]] float AsFloat(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

}  // namespace

bool cHybridLocator::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* locator = static_cast<const cHybridSeedLocator*>(seed);
    // A nonzero word of whatever value counts as a set flag.
    m_StaircaseNode = locator->m_StaircaseNode != 0;
    m_PartyNode1 = locator->m_PartyNode1 != 0;
    m_PartyNode2 = locator->m_PartyNode2 != 0;
    m_PartyNode3 = locator->m_PartyNode3 != 0;
    m_CombatNode = locator->m_CombatNode != 0;
    m_NPCConverstationPoint = locator->m_NPCConverstationPoint != 0;
    m_CombatNodeRadius = AsFloat(locator->m_CombatNodeRadius);
    m_CombatPlayerRestrainRadius = AsFloat(locator->m_CombatPlayerRestrainRadius);
    return true;
}

bool cHybridLocatorCamera::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* camera = static_cast<const cHybridSeedLocatorCamera*>(seed);
    // A linear map through the point (29.5, 50): an input of 48 gives 50 + 18.5 * 1.3513514, about
    // 75. The result is not clamped, so inputs outside 29.5 to 66.5 carry on along the same line.
    m_Fov = 50.0f + (AsFloat(camera->m_Fov) - 29.5f) * kFovScale;
    m_DepthOfField = AsFloat(camera->m_DepthOfField);
    m_Range = AsFloat(camera->m_Range);
    return true;
}

bool IsALocatorCamera(const Hybrid* hybrid) {
    // Compares for the exact type id, which the camera's registration below ties to mBaseID. A
    // null pointer gives false.
    return hybrid != nullptr && hybrid->mTypeID == cHybridLocatorCamera::mBaseID;
}

namespace {

// The three party-member keys are the names of earlier games' characters; ours are our own.
HybridAttributeEntry gHybridLocatorMetaTags[] = {
    AttrU32(0, "Staircase Node", SeedOffset(&cHybridSeedLocator::m_StaircaseNode)),
    AttrU32(1, "Party Node 1", SeedOffset(&cHybridSeedLocator::m_PartyNode1)),
    AttrU32(2, "Party Node 2", SeedOffset(&cHybridSeedLocator::m_PartyNode2)),
    AttrU32(3, "Party Node 3", SeedOffset(&cHybridSeedLocator::m_PartyNode3)),
    AttrU32(4, "Combat Node", SeedOffset(&cHybridSeedLocator::m_CombatNode)),
    AttrU32(5, "Combat Node Radius", SeedOffset(&cHybridSeedLocator::m_CombatNodeRadius)),
    AttrU32(6, "Additional Player Restrain Radius", SeedOffset(&cHybridSeedLocator::m_CombatPlayerRestrainRadius)),
    AttrU32(7, "NPC Converstation Point", SeedOffset(&cHybridSeedLocator::m_NPCConverstationPoint)),
    AttrEnd(),
};
// Entries, table and info are defined in the order in which they refer to one another, because
// objects in one source file are initialised from top to bottom.
HybridAttributeTable gHybridLocatorAttributeTable(gHybridLocatorMetaTags);
HybridPluginOffset gHybridLocatorOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridLocatorInfo("HybridLocator", &ConstructHybrid<cHybridLocator>, gHybridLocatorOffsetEntries,
                              &cHybridLocator::mBaseID, sizeof(cHybridLocator), sizeof(cHybridSeedLocator),
                              &gHybridLocatorAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gHybridLocatorCameraMetaTags[] = {
    AttrU32(0, "Field of View", SeedOffset(&cHybridSeedLocatorCamera::m_Fov)),
    AttrU32(1, "Depth of Field", SeedOffset(&cHybridSeedLocatorCamera::m_DepthOfField)),
    AttrU32(2, "Range", SeedOffset(&cHybridSeedLocatorCamera::m_Range)),
    AttrEnd(),
};
// The lens values are declared as plain words, like the radii above; that is why Init has to turn
// their bits into floats.
HybridAttributeTable gHybridLocatorCameraAttributeTable(gHybridLocatorCameraMetaTags);
HybridPluginOffset gHybridLocatorCameraOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridLocatorCameraInfo("HybridLocatorCamera", &ConstructHybrid<cHybridLocatorCamera>,
                                    gHybridLocatorCameraOffsetEntries, &cHybridLocatorCamera::mBaseID,
                                    sizeof(cHybridLocatorCamera), sizeof(cHybridSeedLocatorCamera),
                                    &gHybridLocatorCameraAttributeTable, &HybridSeed_Init);

}  // namespace
