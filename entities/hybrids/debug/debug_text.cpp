/*
 * Registers the debug-text hybrid, whose one plug-in is listed by its offset and whose seed is a
 * plain HybridSeed.
 */
#include "entities/hybrids/debug/debug_text.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cstddef>

#include "entities/hybrid_system/hybrid_registry.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gHybridRenderDebugTextOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridRenderDebugText_OnlyUseInSandbox, mDebugText), PluginDebugText::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// Built from a null entry list, as the type offers no attributes.
HybridAttributeTable gHybridRenderDebugTextAttributeTable(nullptr);
}  // namespace

// Creates the type description on first use and returns the same object afterwards, so an early
// call from the start-up table and the one below do not register twice. The last argument is null
// where the other hybrid types hand over a seed initialiser.
HybridInfo& HybridRenderDebugText_OnlyUseInSandboxRegistration() {
    static HybridInfo info("HybridRenderDebugText_OnlyUseInSandbox",
                           &ConstructHybrid<cHybridRenderDebugText_OnlyUseInSandbox>,
                           gHybridRenderDebugTextOffsetEntries, &cHybridRenderDebugText_OnlyUseInSandbox::mBaseID,
                           sizeof(cHybridRenderDebugText_OnlyUseInSandbox), sizeof(HybridSeed),
                           &gHybridRenderDebugTextAttributeTable, nullptr);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gHybridRenderDebugTextInfo = HybridRenderDebugText_OnlyUseInSandboxRegistration();

}  // namespace
