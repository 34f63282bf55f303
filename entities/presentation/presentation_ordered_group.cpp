/*
 * Resolves the group's references to presentation entities and keeps the pointers in reference
 * order. Init stores the seed's array and arms a flag; the first SimUpdate looks up each bound,
 * named hybrid through the presentation service, and later updates return at once.
 */
#include "entities/presentation/presentation_ordered_group.h"

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/presentation/presentation_services.h"

void PluginPresentationOrderedGroup::Init(HybridPluginSeed* seed) {
    const auto* group = static_cast<const PluginSeedPresentationOrderedGroup*>(seed);
    // A null array forces the count to zero, so the loop never indexes it. The references are not
    // copied and must stay alive until the first update.
    m_RefCount = group->m_HybridRefs.mpData != nullptr ? group->m_HybridRefs.mCount : 0;
    m_HybridRefs = static_cast<const HybridRef*>(group->m_HybridRefs.mpData);
    m_FirstUpdate = true;
}

void PluginPresentationOrderedGroup::SimUpdate(const cTime&) {
    if (!m_FirstUpdate) {
        return;
    }
    // Cleared before the lookup, so an entity or service missing now is not tried again.
    m_FirstUpdate = false;
    iPresentationServices* presentation = Service<iPresentationServices>::Get();
    for (std::uint32_t i = 0; presentation != nullptr && i < m_RefCount; ++i) {
        const Hybrid* hybrid = m_HybridRefs[i].GetHybrid();
        // Skipped references leave no gap: with three references and the second unbound, the list
        // holds at most two elements.
        if (hybrid == nullptr || hybrid->mpEntityName == nullptr) {
            continue;
        }
        if (PresentationBase* element = presentation->FindNamedEntity(hybrid->mpEntityName)) {
            m_presentationInterfaces.push_back(element);
        }
    }
}

namespace {

HybridAttributeEntry gPluginPresentationOrderedGroupMetaTags[] = {
    AttrArray(PluginPresentationOrderedGroup::kHybridRefs, "HybridRefs",
              SeedOffset(&PluginSeedPresentationOrderedGroup::m_HybridRefs)),
    AttrEnd(),
};
HybridAttributeTable gPluginPresentationOrderedGroupAttributeTable(gPluginPresentationOrderedGroupMetaTags);
HybridPluginInfo gPluginPresentationOrderedGroupInfo("PluginPresentationOrderedGroup",
                                                     &PluginPresentationOrderedGroup::mBaseID,
                                                     PluginPresentationOrderedGroup::kEnum,
                                                     sizeof(PluginPresentationOrderedGroup),
                                                     sizeof(PluginSeedPresentationOrderedGroup),
                                                     &gPluginPresentationOrderedGroupAttributeTable, nullptr);

}  // namespace
