/*
 * Ties a string plug-in's visibility to the states of a presentation interface. The hybrid owns
 * both, and the interface points back to the hybrid to answer for its name, its plug-ins and
 * itself. Init and DeInit of the hybrid carry the interface along.
 */
#include "entities/hybrids/presentation_text.h"

#include <cstddef>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"

bool cHybridPresentationTextBasic::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    // Comes before the interface's Init, because OnStateEnter does nothing without an owner and a
    // state entered during that call would be lost.
    m_Interface.mpHybrid = this;
    m_Interface.Init();
    return true;
}

int cHybridPresentationTextBasic::DeInit() {
    // The interface goes first, while the hybrid it points to is still set up.
    m_Interface.DeInit();
    return Hybrid::DeInit();
}

void cHybridPresentationTextBasic::PresentationInterface::OnStateEnter(State state, Event /*event*/) {
    if (mpHybrid == nullptr) {
        return;
    }
    // Other states leave the flag alone, which keeps the string visible through the active and
    // closing phases until INACTIVE is entered.
    if (state == INACTIVE_TO_ACTIVE) {
        mpHybrid->mString.m_Visible = true;
    } else if (state == INACTIVE) {
        mpHybrid->mString.m_Visible = false;
    }
}

const char* cHybridPresentationTextBasic::PresentationInterface::GetName() const {
    // Callers never get null: a missing owner and an unnamed entity have different fallback
    // strings.
    if (mpHybrid == nullptr) {
        return "INVALID_NAME";
    }
    return mpHybrid->mpEntityName != nullptr ? mpHybrid->mpEntityName : "";
}

HybridPlugin* cHybridPresentationTextBasic::PresentationInterface::GetPlugin(unsigned long pluginType) const {
    return mpHybrid != nullptr ? gHybridManager.GetpPlugin(mpHybrid, static_cast<std::uint32_t>(pluginType)) : nullptr;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gHybridPresentationTextBasicOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridPresentationTextBasic, mString), PluginPresentationString::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// The type has no attributes, so the plain HybridSeed is enough.
HybridAttributeTable gHybridPresentationTextBasicAttributeTable(nullptr);
HybridInfo gHybridPresentationTextBasicInfo("HybridPresentationTextBasic",
                                            &ConstructHybrid<cHybridPresentationTextBasic>,
                                            gHybridPresentationTextBasicOffsetEntries,
                                            &cHybridPresentationTextBasic::mBaseID,
                                            sizeof(cHybridPresentationTextBasic), sizeof(HybridSeed),
                                            &gHybridPresentationTextBasicAttributeTable, nullptr);

}  // namespace
