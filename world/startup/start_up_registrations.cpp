#include "world/startup/start_up_registrations.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrid_system/start_up_types.h"

namespace {

constexpr std::size_t kStartUpTypes = StartUpRegistrations::kUnitFour.size() + StartUpRegistrations::kUnitEight.size();

// Registers each unit's types in its order and notes the names as their records hold them.
class StartUpRegistrationTables {
public:
    StartUpRegistrationTables() {
        // The first unit.
        Note(HybridBillboardRegistration().mpName);
        Note(HybridCorvelObjectRegistration().mpName);
        Note(HybridScriptGlobalRegistration().mpName);
        Note(HybridMixerPlayerRegistration().mpName);
        Note(cPluginAnimModelRegistration().mpName);
        Note(PluginAmbienceRegistration().mpName);
        Note(PluginRegionRegistration().mpName);
        Note(HybridVNTokenRegistration().mpName);
        // The second unit.
        Note(HybridBrimboRailCameraRegistration().mpName);
        Note(HybridFogMapRegistration().mpName);
        Note(HybridWorldRegistration().mpName);
        Note(HybridRenderDebugText_OnlyUseInSandboxRegistration().mpName);
        Note(PluginNonCombatRegistration().mpName);
        Note(cPluginLightRegistration().mpName);
        Note(PluginMusicRegistration().mpName);
        Note(PluginNavLockRegistration().mpName);
        Note(VNCameraHybridRegistration().mpName);
    }

    const char* mNames[kStartUpTypes] = {};
    std::size_t mCount = 0;

private:
    void Note(const char* name) {
        if (mCount < kStartUpTypes) {
            mNames[mCount++] = name;
        }
    }
};

// Constructed before the program's other start-up objects (default priority), so before each type's own
// file asks for its record.
[[gnu::init_priority(1000)]] StartUpRegistrationTables gStartUpRegistrationTables;

}  // namespace

const char* const* StartUpRegistrations::RegisteredOrder(std::size_t& count) {
    count = gStartUpRegistrationTables.mCount;
    return gStartUpRegistrationTables.mNames;
}
