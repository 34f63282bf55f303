/*
 * Turns the zone manager's tracked position into zone requests and an inside/outside flag. The
 * load zone tests the position on each update, asks for its named zone on a hit, and sends one
 * null request after leaving if its last request succeeded. The no-load box follows the same
 * position but only keeps a flag. Walk regions do no work per update: Init links them into a
 * class-wide list of raw pointers, and DeInit must unlink them before the object goes away.
 */
#include "entities/hybrids/zone_hybrids.h"

#include <cstring>

#include "assets/zone/zone_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/cutscene_zone_services.h"
#include "entities/hybrids/scripts/script_base.h"
#include "render/framework/visibility/visibility.h"

bool cHybridLoadZone::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    // The load zone notices the position only by polling in SimUpdate, so it has to go on being
    // updated.
    SetState(HybridState::kDontSleep, true);
    const auto* zone = static_cast<const cHybridLoadZoneSeed*>(seed);
    // A name that fills the buffer is cut to the buffer, terminator included, rather than left open.
    if (zone->m_LoadZone != nullptr) {
        // Copies at most 119 characters and fills the rest with zeros, so a 130-character name
        // keeps its first 119 and the terminator sits at index 119.
        std::strncpy(m_LoadZone, zone->m_LoadZone, kZoneNameSize - 1);
    }
    m_LoadZone[kZoneNameSize - 1] = 0;
    m_PlayerRef.Register(zone->m_PlayerEntity);
    m_FirstUpdate = true;
    return true;
}

void cHybridLoadZone::PostInit() {
    m_ShowText = false;
    m_leftTrigger = true;
    m_LoadSucceed = false;
}

void cHybridLoadZone::SimUpdate(const cTime& time) {
    Hybrid::SimUpdate(time);
    // PostInit runs once per Init, ahead of the first containment test. It clears m_LoadSucceed,
    // so a first update outside the box sends no null request.
    if (m_FirstUpdate) {
        m_FirstUpdate = false;
        PostInit();
    }
    SOV::ZoneManager& zones = SOV::ZoneManager::It();
    HybridRef self;
    self.Register(this);
    if (cHybridScriptBase::TriggerContains(self, zones.mTrackedPosition)) {
        RequestZone();
    } else if (m_LoadSucceed) {
        // Cleared before the call, so leaving sends a single null request. With a successful
        // request, inside on updates 1 to 3 and outside on 4 and 5, it goes out on update 4 only.
        m_LoadSucceed = false;
        (void)zones.LoadZoneFromScript(nullptr);
    }
}

// Called on every update spent inside. Once the zone is resident or pending no new request is made
// and m_LoadSucceed keeps its value, so leaving still sends the null request. A zone that was
// resident before the position arrived leaves the flag false, and leaving then sends nothing.
void cHybridLoadZone::RequestZone() {
    SOV::ZoneManager& zones = SOV::ZoneManager::It();
    const int index = Visibility::VisibilityModule::msSingleton.FindZoneIndex(m_LoadZone);
    if (!zones.mCutsceneManagingZones) {
        // An unknown zone (-1) has no resident bit: it is asked for like one that is not resident.
        if (!zones.mResidentZonesMask.Test(index)) {
            m_LoadSucceed = zones.LoadZoneFromScript(m_LoadZone);
        }
        return;
    }
    const iCutsceneZoneServices* cutscenes = Service<iCutsceneZoneServices>::Get();
    // While a cutscene manages zones, its service decides in place of the resident mask. With no
    // service registered the zone is asked for on every update inside.
    if (cutscenes == nullptr || !cutscenes->IsZoneLoadedOrPending(m_LoadZone)) {
        m_LoadSucceed = zones.LoadZoneFromScript(m_LoadZone);
    }
}

bool cHybridNoLoadBox::Init(HybridSeed* seed) {
    m_LeftTrigger = true;
    return Hybrid::Init(seed);
}

void cHybridNoLoadBox::SimUpdate(const cTime& /*time*/) {
    const cVector& position = SOV::ZoneManager::It().mTrackedPosition;
    // Both tests use the same position, so at most one of them changes the flag in an update, and
    // it changes only when the box's edge is crossed.
    if (m_LeftTrigger && m_Region.Contains(position)) {
        m_LeftTrigger = false;
    }
    if (!m_LeftTrigger && !m_Region.Contains(position)) {
        m_LeftTrigger = true;
    }
}

bool cHybridWalkRegion::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    m_pNext = m_pPrev = nullptr;
    RegisterWalkRegion(this);
    return true;
}

int cHybridWalkRegion::DeInit() {
    // Unlinked before the base class tears down, while the neighbours' pointers to this region are
    // still good.
    UnregisterWalkRegion(this);
    return Hybrid::DeInit();
}

void cHybridWalkRegion::RegisterWalkRegion(cHybridWalkRegion* region) {
    if (region == nullptr) {
        return;
    }
    // Pushes at the front: registering A, B, then C gives C, B, A. The region must not be on the
    // list already, since registering the head again would make it its own successor.
    region->m_pPrev = nullptr;
    region->m_pNext = m_WalkRegionList;
    if (m_WalkRegionList != nullptr) {
        m_WalkRegionList->m_pPrev = region;
    }
    m_WalkRegionList = region;
}

void cHybridWalkRegion::UnregisterWalkRegion(cHybridWalkRegion* region) {
    if (region == nullptr) {
        return;
    }
    if (region->m_pPrev != nullptr) {
        // Taking B out of C, B, A makes A follow C, and the step below points A back at C.
        region->m_pPrev->m_pNext = region->m_pNext;
    } else if (m_WalkRegionList == region) {
        // A region without a predecessor is either the head or not listed at all; comparing with
        // the head leaves the list untouched in the second case.
        m_WalkRegionList = region->m_pNext;
    }
    if (region->m_pNext != nullptr) {
        region->m_pNext->m_pPrev = region->m_pPrev;
    }
    // Cleared links make a second unregister of the same region do nothing.
    region->m_pNext = region->m_pPrev = nullptr;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gLoadZoneOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridLoadZone, mTriggerBox), PluginRegion::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gNoLoadBoxOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridNoLoadBox, m_Region), PluginRegion::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gWalkRegionOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridWalkRegion, mRegion), PluginRegion::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop

// These entries name the two seed strings that Init reads: the zone to request and the entity
// registered in m_PlayerRef.
HybridAttributeEntry gLoadZoneMetaTags[] = {
    AttrString(0, "Zone", SeedOffset(&cHybridLoadZoneSeed::m_LoadZone)),
    AttrString(1, "PlayerEntity", SeedOffset(&cHybridLoadZoneSeed::m_PlayerEntity)),
    AttrEnd(),
};
HybridAttributeTable gLoadZoneAttributeTable(gLoadZoneMetaTags);
HybridInfo gLoadZoneInfo("HybridLoadZone", &ConstructHybrid<cHybridLoadZone>, gLoadZoneOffsets,
                         &cHybridLoadZone::mBaseID, sizeof(cHybridLoadZone), sizeof(cHybridLoadZoneSeed),
                         &gLoadZoneAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gNoLoadBoxMetaTags[] = {AttrEnd()};
HybridAttributeTable gNoLoadBoxAttributeTable(gNoLoadBoxMetaTags);
// The no-load box, like the walk region below, has no attributes of its own and uses the plain
// seed.
HybridInfo gNoLoadBoxInfo("HybridNoLoadBox", &ConstructHybrid<cHybridNoLoadBox>, gNoLoadBoxOffsets,
                          &cHybridNoLoadBox::mBaseID, sizeof(cHybridNoLoadBox), sizeof(HybridSeed),
                          &gNoLoadBoxAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gWalkRegionMetaTags[] = {AttrEnd()};
HybridAttributeTable gWalkRegionAttributeTable(gWalkRegionMetaTags);
HybridInfo gWalkRegionInfo("HybridWalkRegion", &ConstructHybrid<cHybridWalkRegion>, gWalkRegionOffsets,
                           &cHybridWalkRegion::mBaseID, sizeof(cHybridWalkRegion), sizeof(HybridSeed),
                           &gWalkRegionAttributeTable, &HybridSeed_Init);

}  // namespace
