/*
 * Describes the rail-camera hybrid to the hybrid system: one embedded plug-in, no attributes of
 * its own, and a plain HybridSeed as its seed.
 */
#include "entities/hybrids/camera/rail_camera_hybrid.h"

#include "entities/hybrid_system/start_up_types.h"

#include "entities/hybrid_system/hybrid_registry.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Pairs the plug-in's byte offset inside the hybrid with its kind; the End entry must stay last.
HybridPluginOffset gRailCameraOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridBrimboRailCamera, mBrimboRailCamera), PluginBrimboRailCamera::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop

HybridAttributeEntry gRailCameraMetaTags[] = {AttrEnd()};
HybridAttributeTable gRailCameraAttributeTable(gRailCameraMetaTags);
}  // namespace

// The function-local static is built on the first call, so start-up table and file-scope reference
// share one object whichever comes first.
HybridInfo& HybridBrimboRailCameraRegistration() {
    static HybridInfo info("HybridBrimboRailCamera", &ConstructHybrid<cHybridBrimboRailCamera>, gRailCameraOffsets,
                           &cHybridBrimboRailCamera::mBaseID, sizeof(cHybridBrimboRailCamera), sizeof(HybridSeed),
                           &gRailCameraAttributeTable, &HybridSeed_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gRailCameraInfo = HybridBrimboRailCameraRegistration();

}  // namespace
