/*
 * Implements a hybrid that turns itself off once, and registers its type with three plug-ins. Init
 * arms m_TurnOff, and the first SimUpdate acts on it and clears it.
 */
#include "entities/hybrids/cutscene_object.h"

#include "entities/hybrid_system/start_up_types.h"

#include "entities/hybrid_system/hybrid_registry.h"

bool cHybridCorvelObject::Init(HybridSeed* seed) {
    // The base result is not passed on; Init reports success regardless.
    Hybrid::Init(seed);
    m_TurnOff = true;
    SetState(HybridState::kDontSleep, true);
    return true;
}

void cHybridCorvelObject::SimUpdate(const cTime& time) {
    if (m_TurnOff) {
        // The flag is cleared along with the switch-off, so later updates leave the on state
        // alone. The base update still runs in this same call.
        SetOff(1);
        m_TurnOff = false;
    }
    Hybrid::SimUpdate(time);
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gCorvelObjectOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridCorvelObject, mSkin), PluginRenderSkinned::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridCorvelObject, mSkinSubordinate), PluginRenderSkinnedSubordinate::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridCorvelObject, mGroper), PluginGroper::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop

HybridAttributeEntry gCorvelObjectMetaTags[] = {
    AttrString(0, "Identifier", SeedOffset(&HybridSeedCorvelObject::mIdentifier)),
    AttrEnd(),
};
HybridAttributeTable gCorvelObjectAttributeTable(gCorvelObjectMetaTags);
}  // namespace

// Built on the first call and shared by later ones. The seed size must be that of
// HybridSeedCorvelObject, since the Identifier attribute lies beyond the base seed.
HybridInfo& HybridCorvelObjectRegistration() {
    static HybridInfo info("HybridCorvelObject", &ConstructHybrid<cHybridCorvelObject>, gCorvelObjectOffsets,
                           &cHybridCorvelObject::mBaseID, sizeof(cHybridCorvelObject), sizeof(HybridSeedCorvelObject),
                           &gCorvelObjectAttributeTable, &HybridSeed_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gCorvelObjectInfo = HybridCorvelObjectRegistration();

}  // namespace
