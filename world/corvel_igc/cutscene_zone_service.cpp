// The cut-scene preload trigger's view of zone control: the memory manager's control bits and requests, and
// the cut-scene manager's preload operations, which need no cut-scene manager of their own.
#include "entities/hybrids/cutscene_zone_services.h"
#include "world/corvel_igc/cutscene_memory_manager.h"

namespace {

// Keeps no state of its own: the bits live in gCutsceneMemoryManager, so each call reads or
// changes them there.
class cCutsceneZoneService final : public iCutsceneZoneServices {
public:
    [[nodiscard]] std::uint32_t ZoneControlBits() const override {
        return gCutsceneMemoryManager.mZoneControlReferenceBitfield;
    }
    // Control is taken first and the requests are made in its name. Either zone may be null to
    // skip its request; with both null, control is still taken.
    void PreloadCutsceneZone(const char* loadZone, const char* unloadZone) override {
        constexpr std::uint32_t kPreload = CutsceneMemoryManager::ZMC_CORVEL_PRELOAD;
        gCutsceneMemoryManager.TakeControlFromZoneManager(kPreload);
        // TakeControlFromZoneManager's outcome is read back from the bitfield: without the preload
        // bit no request is made.
        if ((gCutsceneMemoryManager.mZoneControlReferenceBitfield & kPreload) == 0) {
            return;
        }
        // The unload is asked for before the load. Both results are dropped, so the caller is not
        // told of a refused request.
        if (unloadZone != nullptr) {
            (void)gCutsceneMemoryManager.RequestZoneUnload(kPreload, unloadZone);
        }
        if (loadZone != nullptr) {
            (void)gCutsceneMemoryManager.RequestZoneLoad(kPreload, loadZone, true, nullptr);
        }
    }
    void CancelPreload() override {
        constexpr std::uint32_t kPreload = CutsceneMemoryManager::ZMC_CORVEL_PRELOAD;
        // Control goes back only while the preload bit is set, so a cancel with no preload does
        // nothing.
        if ((gCutsceneMemoryManager.mZoneControlReferenceBitfield & kPreload) != 0) {
            gCutsceneMemoryManager.ReturnControlToZoneManager(kPreload, false, nullptr);
        }
    }
    [[nodiscard]] bool IsZoneLoadedOrPending(const char* zone) const override {
        return gCutsceneMemoryManager.IsZoneLoadedOrPending(zone);
    }
    void TakeControlFromZoneManager(std::uint32_t bits) override {
        gCutsceneMemoryManager.TakeControlFromZoneManager(bits);
    }
    void RequestForceLoadZones(std::uint32_t bits, const char* zone1, const char* zone2, const char* zone3,
                               const char* zone4, bool flag) override {
        (void)gCutsceneMemoryManager.RequestForceLoadZones(bits, zone1, zone2, zone3, zone4, flag);
    }
};

cCutsceneZoneService gCutsceneZoneService;
// Initialised only for its side effect, the installation. It stands after the object because
// globals of one source file are initialised in order of definition.
const bool gCutsceneZoneServiceInstalled = [] {
    Service<iCutsceneZoneServices>::Install(&gCutsceneZoneService);
    return true;
}();

}  // namespace
