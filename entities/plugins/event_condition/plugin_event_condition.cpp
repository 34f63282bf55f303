/*
 * Copies a condition's type and value from its seed into the plug-in and registers both as level
 * attributes. The seed initialiser is registered along with them to supply the defaults; Init then
 * takes the seed as it stands, without checking the type.
 */
#include "entities/plugins/event_condition/plugin_event_condition.h"

#include "entities/hybrid_system/hybrid_registry.h"

void HybridPluginSeedEventCondition_Init(HybridPluginSeed* seed) {
    auto* condition = static_cast<PluginEventConditionSeed*>(seed);
    condition->mEventConditionType = 0;
    condition->mEventConditionValue = 0.0f;
}

void PluginEventCondition::Init(HybridPluginSeed* seed) {
    const auto* condition = static_cast<const PluginEventConditionSeed*>(seed);
    mEventConditionType = condition->mEventConditionType;
    mEventConditionValue = condition->mEventConditionValue;
}

namespace {

// The float value uses the same 32-bit entry as the integer type. Each offset must point into the
// seed, not into the plug-in.
HybridAttributeEntry gPluginEventConditionMetaTags[] = {
    AttrU32(0, "EventConditionType", SeedOffset(&PluginEventConditionSeed::mEventConditionType)),
    AttrU32(1, "Value", SeedOffset(&PluginEventConditionSeed::mEventConditionValue)),
    AttrEnd(),
};
HybridAttributeTable gPluginEventConditionAttributeTable(gPluginEventConditionMetaTags);
HybridPluginInfo gPluginEventConditionInfo("PluginEventCondition", &PluginEventCondition::mBaseID,
                                           PluginEventCondition::kEnum, sizeof(PluginEventCondition),
                                           sizeof(PluginEventConditionSeed), &gPluginEventConditionAttributeTable,
                                           &HybridPluginSeedEventCondition_Init);

}  // namespace
