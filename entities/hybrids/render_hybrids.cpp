/*
 * Registers the hybrids that wrap render plug-ins and gives the billboard its behaviour. A
 * billboard fades in once its load zones are resident and drops back to level 0 as soon as one of
 * them is not. Init resolves the zone names to indices, GetLoadedZoneNum tests these against the
 * resident mask, and SimUpdate turns the answer and the elapsed time into a fade level.
 * mFadeStartTime links the steps: 0 ticks means that no fade has begun.
 */
#include "entities/hybrids/render_hybrids.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cstddef>

#include "assets/zone/zone_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "foundation/maths/float_convert.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/visibility/visibility.h"

bool cHybridBillboard::Init(HybridSeed* seed) {
    // An unnamed slot keeps -1, which GetLoadedZoneNum counts as loaded. A billboard without zone
    // names therefore counts as complete at once.
    for (std::int32_t& zone : mLoadZoneArray) {
        zone = -1;
    }
    mFadeStartTime = cTime(0);
    Hybrid::Init(seed);
    SetState(HybridState::kDontSleep, true);
    const auto* billboard = static_cast<const HybridSeedBillboard*>(seed);
    // Needed before the residency check at the end of Init, which computes the start time from it.
    mFadeOutTimeInSec = billboard->mFadeOutTimeInSec;
    const char* const names[kZones] = {billboard->mpLoadZone1, billboard->mpLoadZone2, billboard->mpLoadZone3,
                                       billboard->mpLoadZone4};
    const Visibility::VisibilityModule& visibility = Visibility::VisibilityModule::msSingleton;
    for (int i = 0; i < kZones; ++i) {
        if (names[i] != nullptr) {
            mLoadZoneArray[i] = visibility.FindZoneIndex(names[i]);
        }
    }
    // With a fade time of 1.0 the start becomes 3000 * -2 = -6000 ticks. For a fade time of zero
    // or more the result is at most -3000, so it cannot be mistaken for the 0 that marks a fade
    // not yet begun.
    if (GetLoadedZoneNum() == kZones) {
        // Far enough in the past that the billboard shows fully from its first step.
        mFadeStartTime = cTime(TruncateToInt32(3000.0f * (-mFadeOutTimeInSec - 1.0f)));
    }
    return true;
}

// Counts the slots up to the first zone that is not resident, not the total. If the second of four
// zones is missing the result is 1, even when the last two are resident. Comparing the result with
// kZones is sound, but it is no measure of loading progress.
int cHybridBillboard::GetLoadedZoneNum() const {
    const SOV::ZoneMask& resident = SOV::ZoneManager::It().mResidentZonesMask;
    int count = 0;
    for (const std::int32_t zone : mLoadZoneArray) {
        if (zone != -1 && !resident.Test(zone)) {
            break;
        }
        ++count;
    }
    return count;
}

void cHybridBillboard::PreUpdate() {
    // Checked again in each PreUpdate, so a mesh that becomes valid after Init still gets its
    // culling switched off.
    if (mRender.mDynamicMesh.IsValid()) {
        cModelPropManager::SetEnableCulling(mRender.mDynamicMesh.Prop(), false);
    }
}

void cHybridBillboard::SimUpdate(const cTime& time) {
    float level = 0.0f;
    if (GetLoadedZoneNum() == kZones) {
        // The first step with the zones complete starts the clock; later steps keep that start.
        // The value Init sets for zones that were already resident is nonzero and so survives this
        // test.
        if (mFadeStartTime.mTicks == 0) {
            mFadeStartTime = time;
        }
        const float elapsed = static_cast<float>((time - mFadeStartTime).mTicks) / cTime::kTicksPerSecond;
        // Despite the member's name the level rises: with a fade time of 2 seconds, 0.5 seconds
        // after the start gives 0.25. A fade time of 0 fails the comparison and yields 1.0, so the
        // division never sees a zero divisor.
        level = elapsed < mFadeOutTimeInSec ? elapsed / mFadeOutTimeInSec : 1.0f;
    } else {
        // Losing a zone cuts the level to 0 without a fade, and the next complete set starts again
        // from the beginning.
        mFadeStartTime = cTime(0);
    }
    if (mRender.mDynamicMesh.IsValid()) {
        // Both values are written on every step with a valid mesh, so a mesh that appears halfway
        // through a fade picks up the current level.
        cModelPropManager::SetFadeEnable(mRender.mDynamicMesh.Prop(), true);
        cModelPropManager::SetFadeLevel(mRender.mDynamicMesh.Prop(), level);
    }
}

namespace {

void HybridSeedBillboard_Init(HybridSeed* seed) {
    // The base initialiser runs first, so nothing it writes can replace the default fade time set
    // below.
    HybridSeed_Init(seed);
    auto* billboard = static_cast<HybridSeedBillboard*>(seed);
    billboard->mFadeOutTimeInSec = 1.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each of these lists pairs the offset of a plug-in member with its kind, and End() closes the
// list because no count is passed along. A plug-in added to a class needs an entry here to be
// found through the list.
HybridPluginOffset gHybridModelOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridModel, mModel), cPluginModel::kEnum),
    HybridPluginOffset::End(),
};
// The one container here with two plug-ins: the model, then the fade.
HybridPluginOffset gHybridModelFadingOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridModelFading, mModel), cPluginModel::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridModelFading, mFade), PluginFade::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridLightOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridLight, mLight), cPluginLight::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridLightModulatorOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridLightModulator, mLightModulator), cPluginLightModulator::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridBloomOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridBloom, mBloom), cPluginBloom::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridBloomRayOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridBloomRay, mBloomRay), cPluginBloomRay::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridFogMapOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridFogMap, mFogMap), cPluginFogMap::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridRenderOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridRender, mRender), PluginRender::kEnum),
    HybridPluginOffset::End(),
};
// Lists the same plug-in kind as HybridRender; the billboard differs in its seed and in the
// updates above.
HybridPluginOffset gHybridBillboardOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridBillboard, mRender), PluginRender::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop

// The containers have no attributes of their own.
HybridAttributeTable gHybridRenderContainerAttributeTable(nullptr);

// The constructor, the id and the size in a registration must name the same class, otherwise the
// hybrid would be built in storage measured for another type. The containers share one attribute
// table and take the plain HybridSeed.
HybridInfo gHybridModelInfo("HybridModel", &ConstructHybrid<cHybridModel>, gHybridModelOffsetEntries,
                            &cHybridModel::mBaseID, sizeof(cHybridModel), sizeof(HybridSeed),
                            &gHybridRenderContainerAttributeTable, nullptr);
HybridInfo gHybridModelFadingInfo("HybridModelFading", &ConstructHybrid<cHybridModelFading>,
                                  gHybridModelFadingOffsetEntries, &cHybridModelFading::mBaseID,
                                  sizeof(cHybridModelFading), sizeof(HybridSeed),
                                  &gHybridRenderContainerAttributeTable, nullptr);
HybridInfo gHybridLightInfo("HybridLight", &ConstructHybrid<cHybridLight>, gHybridLightOffsetEntries,
                            &cHybridLight::mBaseID, sizeof(cHybridLight), sizeof(HybridSeed),
                            &gHybridRenderContainerAttributeTable, nullptr);
HybridInfo gHybridLightModulatorInfo("HybridLightModulator", &ConstructHybrid<cHybridLightModulator>,
                                     gHybridLightModulatorOffsetEntries, &cHybridLightModulator::mBaseID,
                                     sizeof(cHybridLightModulator), sizeof(HybridSeed),
                                     &gHybridRenderContainerAttributeTable, nullptr);
HybridInfo gHybridBloomInfo("HybridBloom", &ConstructHybrid<cHybridBloom>, gHybridBloomOffsetEntries,
                            &cHybridBloom::mBaseID, sizeof(cHybridBloom), sizeof(HybridSeed),
                            &gHybridRenderContainerAttributeTable, nullptr);
HybridInfo gHybridBloomRayInfo("HybridBloomRay", &ConstructHybrid<cHybridBloomRay>, gHybridBloomRayOffsetEntries,
                               &cHybridBloomRay::mBaseID, sizeof(cHybridBloomRay), sizeof(HybridSeed),
                               &gHybridRenderContainerAttributeTable, nullptr);
}  // namespace

// The static inside is built on the first call and returned by later ones, so the type is
// registered once whichever caller comes first. The function stands outside the unnamed namespace
// so that other source files can call it.
HybridInfo& HybridFogMapRegistration() {
    static HybridInfo info("HybridFogMap", &ConstructHybrid<cHybridFogMap>, gHybridFogMapOffsetEntries,
                           &cHybridFogMap::mBaseID, sizeof(cHybridFogMap), sizeof(HybridSeed),
                           &gHybridRenderContainerAttributeTable, nullptr);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gHybridFogMapInfo = HybridFogMapRegistration();
// Registered directly as a static object, without a function through which it could be requested
// earlier.
HybridInfo gHybridRenderInfo("HybridRender", &ConstructHybrid<cHybridRender>, gHybridRenderOffsetEntries,
                             &cHybridRender::mBaseID, sizeof(cHybridRender), sizeof(HybridSeed),
                             &gHybridRenderContainerAttributeTable, nullptr);

HybridAttributeEntry gHybridBillboardMetaTags[] = {
    AttrU32(0, "FadeOutTimeInSec", SeedOffset(&HybridSeedBillboard::mFadeOutTimeInSec)),
    AttrString(1, "LoadZone1", SeedOffset(&HybridSeedBillboard::mpLoadZone1)),
    AttrString(2, "LoadZone2", SeedOffset(&HybridSeedBillboard::mpLoadZone2)),
    AttrString(3, "LoadZone3", SeedOffset(&HybridSeedBillboard::mpLoadZone3)),
    AttrString(4, "LoadZone4", SeedOffset(&HybridSeedBillboard::mpLoadZone4)),
    AttrEnd(),
};
// The four zone names arrive in the seed as string pointers, and Init skips those that are null.
HybridAttributeTable gHybridBillboardAttributeTable(gHybridBillboardMetaTags);
}  // namespace

// Works like HybridFogMapRegistration, but passes the billboard's own seed size and initialiser.
// Both are needed: the seed holds the fade time and zone names beyond the base fields, and the
// initialiser supplies the one-second default.
HybridInfo& HybridBillboardRegistration() {
    static HybridInfo info("HybridBillboard", &ConstructHybrid<cHybridBillboard>, gHybridBillboardOffsetEntries,
                           &cHybridBillboard::mBaseID, sizeof(cHybridBillboard), sizeof(HybridSeedBillboard),
                           &gHybridBillboardAttributeTable, &HybridSeedBillboard_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gHybridBillboardInfo = HybridBillboardRegistration();

}  // namespace
