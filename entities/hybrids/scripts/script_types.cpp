/*
 * Implements the global script and the chapter transition script, and registers these two and the
 * script trigger as hybrid types. The global script resets its references and flag bits in Init,
 * refreshes the script manager's progress in PostInit and counts down a fade delay in Update. Its
 * flags sit in a private bit array, apart from the static flag getter of the base class.
 * Registration goes through HybridInfo objects built at start-up, which tie a type name to its
 * constructor, plug-in offsets, base id, sizes and attribute table.
 */
#include "entities/hybrids/scripts/script_types.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cstddef>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/scripts/script_manager_services.h"
#include "framework/commandline/command_line.h"

namespace {

// The default wait before the global script's fade in, in seconds.
constexpr float kDefaultTimeTillFadeIn = 1.0f;

}  // namespace

bool cHybridScriptGlobal::Init(HybridSeed* seed) {
    const bool result = cHybridScriptBase::Init(seed);
    for (HybridRef& character : mCharacters) {
        character.UnRegister();
    }
    Data.fill(0);
    // Sets the lowest bit of byte 0, so after Init flag 0 reads true and flags 1 to 1599 read
    // false.
    Data[0] = 1;
    // The earlier games' mission links are not carried: this game has no missions to make available.
    mDiscoveryLevel = -1;
    mPowerUpSwitch = true;
    return result;
}

void cHybridScriptGlobal::PostInit() {
    mFadeIn = false;
    mTimeTillFadeIn = kDefaultTimeTillFadeIn;
    if (iScriptManagerServices* scripts = Service<iScriptManagerServices>::Get()) {
        // Progress updates stay suspended while the chapter is written back and missions and
        // chapter are refreshed. The closing call with false must stay last, or updates remain
        // suspended.
        scripts->SetSuspendProgressUpdate(true);
        scripts->SetCurrentChapter(scripts->GetCurrentChapter());
        scripts->UpdateAvailableMissions();
        scripts->UpdateChapter();
        scripts->SetSuspendProgressUpdate(false);
    }
    for (HybridRef& extra : mExtraCharacters) {
        extra.UnRegister();
    }
    mExtraPosition.UnRegister();
}

void cHybridScriptGlobal::Update(const cTime& time) {
    // Counts down by the time since the previous step and stops once the value is no longer
    // positive, so it can end slightly below zero: steps of 0.4 s take 1.0 to 0.6, 0.2 and -0.2.
    if (mTimeTillFadeIn > 0.0f) {
        mTimeTillFadeIn -= static_cast<float>((time - mLastProcessTime).mTicks) / cTime::kTicksPerSecond;
    }
    mLastProcessTime = time;  // no lead character exists, so no distance accrues
}

// Eight flags share a byte, lowest bit first: flag 10 is bit 2 of Data[1]. Valid flags run from 0
// to 1599, and others read false. This hides the static getter of the base class, which base code
// keeps calling.
bool cHybridScriptGlobal::GetSaveFlag(EGlobalSaveFlags flag) const {
    if (flag < 0 || static_cast<std::uint32_t>(flag) >= kDataSize * 8) {
        return false;
    }
    return (Data[static_cast<std::size_t>(flag) / 8] >> (flag % 8) & 1u) != 0;
}

void cHybridScriptGlobal::SetSaveFlag(EGlobalSaveFlags flag, bool value, bool award) {
    // An unchanged value returns here too, so setting a flag that is already set does not reach
    // the award call again.
    if (flag < 0 || static_cast<std::uint32_t>(flag) >= kDataSize * 8 || GetSaveFlag(flag) == value) {
        return;
    }
    const auto bit = static_cast<std::uint8_t>(1u << (flag % 8));
    std::uint8_t& byte = Data[static_cast<std::size_t>(flag) / 8];
    byte = static_cast<std::uint8_t>(value ? (byte | bit) : (byte & ~bit));
    if (award) {
        AwardAchievements(flag);
    }
}

bool DispatchGainedReward(EGlobalSaveFlags flag, std::int32_t count, EGlobalSaveFlags first,
                          std::uint32_t /*achievement*/, bool /*award*/) {
    // With first 20 and count 3, flags 20 to 22 pass the range test and 23 fails. The group is
    // counted after that test, through the base class getter that reads every flag as false.
    return flag >= first && flag < first + count &&
           ScriptUtils::GetNumberOfTrueGlobalSaveFlagsInGroup(first, count) == count;
}

void cHybridScriptChapterTransitions::PostInit() {
    // The party's move to its start is skipped for the debugging options; there is no party to move
    // in this game either way.
    mSkippedPartyMove = KRELL::Framework::CommandLine::FindOption("Navigation") ||
                        KRELL::Framework::CommandLine::FindOption("DbgTeleport");
    if (!mSkippedPartyMove) {
        TeleportParty(mPosition);
    }
}

namespace {

HybridAttributeEntry gHybridScriptTriggerMetaTags[] = {AttrEnd()};
HybridAttributeTable gHybridScriptTriggerAttributeTable(gHybridScriptTriggerMetaTags);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gHybridScriptTriggerOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridScriptTrigger, mTriggerBox), PluginRegion::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// Defined after the tables it points to, since objects in one file are constructed in order. The
// type adds no seed fields, so it uses the size and initialiser of the plain HybridSeed.
HybridInfo gHybridScriptTriggerInfo("HybridScriptTrigger", &ConstructHybrid<cHybridScriptTrigger>,
                                    gHybridScriptTriggerOffsetEntries, &cHybridScriptTrigger::mBaseID,
                                    sizeof(cHybridScriptTrigger), sizeof(HybridSeed),
                                    &gHybridScriptTriggerAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gHybridScriptGlobalMetaTags[] = {AttrEnd()};
HybridAttributeTable gHybridScriptGlobalAttributeTable(gHybridScriptGlobalMetaTags);
HybridPluginOffset gHybridScriptGlobalOffsetEntries[] = {HybridPluginOffset::End()};
}  // namespace

// The local static is built on the first call, whoever makes it, so the start-up table and this
// file share a single registration.
HybridInfo& HybridScriptGlobalRegistration() {
    static HybridInfo info("HybridScriptGlobal", &ConstructHybrid<cHybridScriptGlobal>,
                           gHybridScriptGlobalOffsetEntries, &cHybridScriptGlobal::mBaseID, sizeof(cHybridScriptGlobal),
                           sizeof(HybridSeed), &gHybridScriptGlobalAttributeTable, &HybridSeed_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gHybridScriptGlobalInfo = HybridScriptGlobalRegistration();

HybridAttributeEntry gHybridScriptChapterTransitionsMetaTags[] = {AttrEnd()};
HybridAttributeTable gHybridScriptChapterTransitionsAttributeTable(gHybridScriptChapterTransitionsMetaTags);
// Holds just the end marker, as this script has no plug-in members.
HybridPluginOffset gHybridScriptChapterTransitionsOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridScriptChapterTransitionsInfo("HybridScriptChapterTransitions",
                                               &ConstructHybrid<cHybridScriptChapterTransitions>,
                                               gHybridScriptChapterTransitionsOffsetEntries,
                                               &cHybridScriptChapterTransitions::mBaseID,
                                               sizeof(cHybridScriptChapterTransitions), sizeof(HybridSeed),
                                               &gHybridScriptChapterTransitionsAttributeTable, &HybridSeed_Init);

}  // namespace
