// The zone streaming system's view of the visibility module.
#include "assets/zone/zone_visibility.h"

#include "render/framework/visibility/visibility.h"

namespace Visibility {

namespace {

// Adapter that forwards to the module's singleton and keeps no state of its own, so a level set
// through this interface is at once the one the module uses.
class cZoneVisibility final : public SOV::iZoneVisibility {
public:
    // Constructing the object registers it. The constructor does not touch the module singleton,
    // which is defined in another source file and may be constructed later.
    cZoneVisibility() { Service<SOV::iZoneVisibility>::Install(this); }

    const Level* GetCurrentLevel() const override { return Module().GetLevel(); }
    void SetCurrentLevel(const Level* level) override { Module().SetLevel(level); }
    // Just loads. The level is not used by the queries until it is passed to SetCurrentLevel.
    const Level* LoadLevel(void* data, std::uint32_t size) override { return Level::Load(data, size, "SOV level"); }

    int ZoneFromPoint(const cVector& point) const override { return Module().ZoneFromPoint(point); }
    const Zone* FindZone(const char* name) const override { return Module().FindZone(name); }
    // Negative indices are stopped here because the cast would turn -1 into a huge unsigned
    // number.
    const Zone* ZoneAt(int index) const override {
        const Level* level = Module().GetLevel();
        return level != nullptr && index >= 0 ? level->GetZone(static_cast<std::uint32_t>(index)) : nullptr;
    }
    // The address check comes first, so a pointer that is not a zone of the current level gives -1
    // instead of a meaningless index.
    int ZoneIndex(const Zone* zone) const override {
        const Level* level = Module().GetLevel();
        return level != nullptr && Module().DynamicCastToZone(zone) != nullptr ? level->GetIndex(zone) : -1;
    }
    const char* ZoneName(const Zone* zone) const override {
        const Level* level = Module().GetLevel();
        return level != nullptr && zone != nullptr ? level->Name(zone->mName) : "";
    }
    int NeighbourCount(const Zone* zone) const override {
        return zone != nullptr ? static_cast<int>(zone->mNumNeighbours) : 0;
    }
    const Zone* Neighbour(const Zone* zone, int index) const override {
        const Level* level = Module().GetLevel();
        return level != nullptr && zone != nullptr && index >= 0
                   ? level->GetNeighbour(*zone, static_cast<std::uint32_t>(index))
                   : nullptr;
    }
    // Converts the zone's cell list into the streaming system's own mask type, one cell at a time.
    // The result is empty without a level or a zone.
    SOV::CellMask Cells(const Zone* zone) const override {
        SOV::CellMask mask;
        const Level* level = Module().GetLevel();
        for (std::uint32_t i = 0; level != nullptr && zone != nullptr && i < zone->mNumCells; ++i) {
            mask.Set(level->GetIndex(level->GetZoneCell(*zone, i)));
        }
        return mask;
    }
    // Four byte-sized values are packed in mOverrides. For 0x04030201, which = 0 gives 1 and which
    // = 2 gives 3. The cast to unsigned keeps the shift free of sign bits.
    int Override(const Zone* zone, int which) const override {
        if (zone == nullptr || which < 0 || which > 3) {
            return SOV::kNoZoneOverride;
        }
        return static_cast<int>((static_cast<std::uint32_t>(zone->mOverrides) >> (8 * which)) &
                                0xFF);  // low byte first
    }
    bool CullEnabled() const override { return CVisibilityCull::bcullenable; }
    // Copies both words as they stand now. The mask means something just while CullEnabled is
    // true, since a disabled cull leaves it uncomputed.
    SOV::CellMask VisibleCells() const override {
        return SOV::CellMask{{CVisibilityCull::mvisiblecells.v[0], CVisibilityCull::mvisiblecells.v[1]}};
    }

private:
    [[nodiscard]] static VisibilityModule& Module() { return VisibilityModule::msSingleton; }
};

// This global exists for its constructor, which installs the service during program start-up.
cZoneVisibility gZoneVisibility;

}  // namespace

}  // namespace Visibility
