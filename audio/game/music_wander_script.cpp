/*
 * Hands a fixed table of wander events to the music conductor when the level script starts. Init
 * walks kEvents, turns each event name into a MusicEvent of the shared category, and passes it on
 * with the areas, delay and condition of its row. The descriptors at the end register the script
 * class with the hybrid system, which constructs it through ConstructHybrid.
 */
#include "audio/game/music_wander_script.h"

#include "audio/game/music_conductor.h"
#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid_registry.h"

namespace {

// Delays are in milliseconds: 10 * 60 * 1000 = 600000.
constexpr std::uint32_t kTenMinutes = 600000;
constexpr std::uint32_t kFifteenMinutes = 900000;
constexpr std::uint32_t kTwentyMinutes = 1200000;
constexpr const char* kWanderCategory = "WanderMusic";

}  // namespace

// Rows follow the field order of WanderEvent. An area may appear twice with different previous
// areas: Market has one event for arrivals from Orchard, with a ten-minute delay, and another for
// arrivals from Canal, with fifteen. Both share one condition.
const cHybridScriptWanderMusicActions::WanderEvent
    cHybridScriptWanderMusicActions::kEvents[cHybridScriptWanderMusicActions::kEventCount] = {
        {"Wander_QuayDawn", "Quay", "NULL", kTenMinutes, &QuayIsQuiet},
        {"Wander_MillRace", "Mill", "Quay", kFifteenMinutes, &MillIsTurning},
        {"Wander_OrchardWalk", "Orchard", "NULL", kTenMinutes, &OrchardInBloom},
        {"Wander_MarketBustle", "Market", "Orchard", kTenMinutes, &MarketIsOpen},
        {"Wander_MarketAfternoon", "Market", "Canal", kFifteenMinutes, &MarketIsOpen},
        {"Wander_BellTower", "BellTower", "NULL", kTwentyMinutes, &BellTowerRang},
        {"Wander_CanalDrift", "Canal", "Mill", kFifteenMinutes, &CanalIsCalm},
        {"Wander_Fairground", "Fairground", "NULL", kTenMinutes, &FairgroundIsLit},
        {"Wander_Observatory", "Observatory", "BellTower", kTwentyMinutes, &ObservatoryIsOpen},
        {"Wander_Foundry", "Foundry", "NULL", kFifteenMinutes, &FoundryIsHot},
        {"Wander_Gardens", "Gardens", "Orchard", kTenMinutes, &GardensAreTended},
        {"Wander_GardensEvening", "Gardens", "Common", kTwentyMinutes, &GardensAreTended},
        {"Wander_Viaduct", "Viaduct", "Foundry", kFifteenMinutes, &ViaductIsClear},
        {"Wander_Lighthouse", "Lighthouse", "NULL", kTwentyMinutes, &LighthouseIsLit},
        {"Wander_Arcade", "Arcade", "Fairground", kTenMinutes, &ArcadeIsBusy},
        {"Wander_Common", "Common", "NULL", kFifteenMinutes, &CommonIsEmpty},
};

bool cHybridScriptWanderMusicActions::Init(HybridSeed* seed) {
    // A missing conductor only skips the table; the base Init below still decides the result.
    if (MusicConductor* conductor = gAudioManager.mpMusicConductor) {
        for (const WanderEvent& e : kEvents) {
            conductor->AddWanderEvent(kChapterBits, MusicEvent(kWanderCategory, e.mEvent), e.mLocation, e.mPrevLocation,
                                      e.mReplayDelayMs, e.mCriteria);
        }
    }
    return cHybridScriptBase::Init(seed);
}

namespace {

// Just the end mark, since the script has no attributes of its own; the offset table below is
// empty in the same way.
HybridAttributeEntry gHybridScriptWanderMusicActionsMetaTags[] = {AttrEnd()};
HybridAttributeTable gHybridScriptWanderMusicActionsAttributeTable(gHybridScriptWanderMusicActionsMetaTags);
HybridPluginOffset gHybridScriptWanderMusicActionsOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridScriptWanderMusicActionsInfo("HybridScriptWanderMusicActions",
                                               &ConstructHybrid<cHybridScriptWanderMusicActions>,
                                               gHybridScriptWanderMusicActionsOffsetEntries,
                                               &cHybridScriptWanderMusicActions::mBaseID,
                                               sizeof(cHybridScriptWanderMusicActions), sizeof(HybridSeed),
                                               &gHybridScriptWanderMusicActionsAttributeTable, &HybridSeed_Init);

}  // namespace
