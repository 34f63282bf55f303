/*
 * Acts on polled state at each simulation update instead of waiting for trigger messages. The
 * first hybrid compares the tracked position with its region, asks the cut-scene services for
 * zones while it is inside, and cancels the preload once it has been outside long enough. A static
 * id names the one trigger in control, so that a trigger gives up only what it still holds. The
 * second hybrid alternates between waiting and running, draws both times from its own generator,
 * and switches its listed effects at each change. The tables at the end tie both types to their
 * seeds, attributes and plug-ins.
 */
#include "entities/hybrids/triggers/timed_triggers.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "assets/zone/zone_manager.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/cutscene_zone_services.h"
#include "entities/plugins/rfw/plugin_pyra.h"

namespace {

// Copies at most 63 characters and terminates by hand, since strncpy adds no terminator when the
// source fills the space. A null name becomes an empty one, which SimUpdate reads as not named.
void CopyZone(char* out, const char* in) {
    if (in == nullptr) {
        out[0] = '\0';
        return;
    }
    std::strncpy(out, in, cHybridCutscenePreloadTrigger::kZoneNameSize - 1);
    out[cHybridCutscenePreloadTrigger::kZoneNameSize - 1] = '\0';
}

[[nodiscard]] float Seconds(const cTime& time) {
    return static_cast<float>(time.mTicks) * (1.0f / static_cast<float>(cTime::kTicksPerSecond));
}

[[nodiscard]] cTime Ticks(float seconds) {
    cTime t(0);
    t.SetTimeSeconds(seconds);
    return t;
}

}  // namespace

bool cHybridCutscenePreloadTrigger::Init(HybridSeed* seed) {
    // Ids run from 1 to 65535 and then start at 1 again. 0 is left out because
    // s_TriggerIdInControl uses it for nobody in control.
    m_MyUniqueId = s_NextUniqueId++;
    if (s_NextUniqueId == 0) {
        s_NextUniqueId = 1;
    }
    for (auto& zone : mLoadZone) {
        zone[0] = '\0';
    }
    for (auto& zone : mUnloadZone) {
        zone[0] = '\0';
    }
    mReturnControlSlowly = 0;
    const bool result = Hybrid::Init(seed);
    SetState(HybridState::kDontSleep, true);
    const auto* preload = static_cast<const HybridSeedCutscenePreloadTrigger*>(seed);
    for (std::size_t i = 0; i < 4; ++i) {
        CopyZone(mLoadZone[i], preload->mLoadZone[i]);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        CopyZone(mUnloadZone[i], preload->mUnloadZone[i]);
    }
    mStartOff = static_cast<std::uint8_t>(preload->mStartOff & 0xFFu);
    return result;
}

// Cancels the preload only while this trigger's id is the one in control; if another trigger has
// taken over since, its preload is left running. The id is cleared even when no service is
// present.
void cHybridCutscenePreloadTrigger::ReleaseIfInControl() {
    if (s_TriggerIdInControl != m_MyUniqueId) {
        return;
    }
    if (iCutsceneZoneServices* cutscenes = Service<iCutsceneZoneServices>::Get()) {
        cutscenes->CancelPreload();
    }
    s_TriggerIdInControl = 0;
}

int cHybridCutscenePreloadTrigger::DeInit() {
    ReleaseIfInControl();
    return Hybrid::DeInit();
}

void cHybridCutscenePreloadTrigger::TurnedOff() {
    ReleaseIfInControl();
    Hybrid::TurnedOff();
}

void cHybridCutscenePreloadTrigger::SimUpdate(const cTime& /*time*/) {
    // Done on the first update and then cleared, so that a trigger switched on later is not
    // switched off again.
    if (mStartOff != 0) {
        SetOff(1);
        mStartOff = 0;
        return;
    }
    if (!mRegion.Contains(SOV::ZoneManager::It().mTrackedPosition)) {
        // The delay counts updates spent outside: from 3 it goes to 2, 1 and 0, and the third such
        // update releases control. With the counter already at 0 the release comes at once.
        if (mReturnControlSlowly > 0) {
            --mReturnControlSlowly;
        }
        if (mReturnControlSlowly == 0) {
            ReleaseIfInControl();
        }
        return;
    }
    // Taken on every update inside, so where two regions overlap the trigger updated last holds
    // control.
    s_TriggerIdInControl = m_MyUniqueId;
    iCutsceneZoneServices* cutscenes = Service<iCutsceneZoneServices>::Get();
    if (cutscenes == nullptr) {
        return;
    }
    const bool allNamed =
        mLoadZone[0][0] != '\0' && mLoadZone[1][0] != '\0' && mLoadZone[2][0] != '\0' && mLoadZone[3][0] != '\0';
    // With at least one load zone unnamed, the first three load and unload names are handed over
    // in pairs. The preload bit gates this, so the requests stop once it is set, and the release
    // delay starts only if the bit is set after these calls.
    if (!allNamed) {
        if ((cutscenes->ZoneControlBits() & iCutsceneZoneServices::kCutscenePreload) == 0) {
            for (std::size_t i = 0; i < 3; ++i) {
                cutscenes->PreloadCutsceneZone(mLoadZone[i], mUnloadZone[i]);
            }
            if ((cutscenes->ZoneControlBits() & iCutsceneZoneServices::kCutscenePreload) != 0) {
                mReturnControlSlowly = RETURN_CONTROL_SLOWLY_FRAMES;
            }
        }
        return;
    }
    if ((cutscenes->ZoneControlBits() & iCutsceneZoneServices::kCutsceneControl) != 0) {
        return;
    }
    if ((cutscenes->ZoneControlBits() & iCutsceneZoneServices::kCutscenePreload) == 0) {
        cutscenes->TakeControlFromZoneManager(iCutsceneZoneServices::kCutscenePreload);
        mReturnControlSlowly = RETURN_CONTROL_SLOWLY_FRAMES;
    }
    // Control is taken only when the preload bit is clear, but this request is made anew on each
    // update that gets here.
    cutscenes->RequestForceLoadZones(iCutsceneZoneServices::kCutscenePreload, mLoadZone[0], mLoadZone[1], mLoadZone[2],
                                     mLoadZone[3], true);
}

void HybridSeedPyraEffectTimerTrigger_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);
    auto* timer = static_cast<cHybridSeedPyraEffectTimerTrigger*>(seed);
    timer->mRepeatBase = timer->mRepeatVariance = timer->mDurationBase = timer->mDurationVariance = 1.0f;
}

bool cHybridPyraEffectTimerTrigger::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* timer = static_cast<const cHybridSeedPyraEffectTimerTrigger*>(seed);
    mRepeatBase = timer->mRepeatBase;
    mRepeatVariance = timer->mRepeatVariance;
    mDurationBase = timer->mDurationBase;
    mDurationVariance = timer->mDurationVariance;
    mEntityGUIDs = timer->mEffect;
    mState = 0;
    mRepeatNext = cTime(0);
    mDurationNext = cTime(0);
    // Each timer starts its own sequence from its entity name, so that placed timers do not burst together
    // and a level replays the same.
    mRandomSeed = mEntityNameHash;
    return result;
}

// Steps the seed modulo 2^32, puts its low 23 bits into the mantissa of a float in [1, 2) and
// takes 1 away. From seed 0 the first step gives 41, or about 0.000005; the next gives 2831870,
// and 2831870 / 8388608 is about 0.338.
float cHybridPyraEffectTimerTrigger::NextRandom() {
    mRandomSeed = mRandomSeed * 69069u + 41u;
    return std::bit_cast<float>(0x3F800000u | (mRandomSeed & 0x007FFFFFu)) - 1.0f;
}

// Both times count from the start of a run. With a repeat of 1.0 s and a duration of 1.3 s, the
// effects go off after 1.3 s, the repeat time has already passed, and the following update starts
// them again. mRepeatNext begins at 0, so the first run does not wait for a repeat time.
void cHybridPyraEffectTimerTrigger::SimUpdate(const cTime& now) {
    // While the four values are not negative, no time drawn from them exceeds this sum, which is 4
    // s with the seed defaults. A longer remainder means that the clock went back or the values
    // were lowered, and the state then changes at once instead of waiting it out.
    const float bound = mRepeatBase + mRepeatVariance + mDurationBase + mDurationVariance;
    if (mState == 0) {
        const float r = Seconds(mRepeatNext - now);
        if (r >= bound || r <= 0.0f) {
            mRepeatNext = now + Ticks(mRepeatBase + NextRandom() * mRepeatVariance);
            mDurationNext = now + Ticks(mDurationBase + NextRandom() * mDurationVariance);
            mState = 1;
            EffectsUpdate(now, 1);
        }
        return;
    }
    const float r = Seconds(mDurationNext - now);
    if (r > bound || r < 0.0f) {
        mState = 0;
        EffectsUpdate(now, 0);
    }
}

// Targets are looked up by GUID at each switch and no pointer is kept between switches. An entry
// for which no effect plug-in is found is passed over, and the others are still switched.
void cHybridPyraEffectTimerTrigger::EffectsUpdate(const cTime& /*now*/, std::uint32_t on) {
    for (const ResourceIdentifier& id : mEntityGUIDs) {
        Hybrid* hybrid = gHybridManager.GetpHybridFromGUID(id.m_Data);
        auto* pyra = static_cast<PluginPyra*>(gHybridManager.GetpPlugin(hybrid, PluginPyra::kEnum));
        if (pyra == nullptr) {
            continue;
        }
        if (on != 0) {
            pyra->TurnOn();
        } else {
            pyra->TurnOff();
        }
    }
}

// Attributes 0 to 3 are the times and 4 to 8 the effects, as in the table below: 6 goes to entry
// 2, which is Effect3. Numbers from 9 up are ignored. New times count from the next draw; end
// times already set stay.
void cHybridPyraEffectTimerTrigger::Tweak(std::uint32_t attribute, const void* value) {
    if (value == nullptr) {
        return;
    }
    float* const times[] = {&mRepeatBase, &mRepeatVariance, &mDurationBase, &mDurationVariance};
    if (attribute < 4) {
        std::memcpy(times[attribute], value, sizeof(float));
    } else if (attribute < 9) {
        std::memcpy(&mEntityGUIDs[attribute - 4], value, sizeof(ResourceIdentifier));
    }
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gHybridCutscenePreloadTriggerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridCutscenePreloadTrigger, mRegion), PluginRegion::kEnum),
    HybridPluginOffset::End()};
#pragma GCC diagnostic pop

void HybridSeedCutscenePreloadTrigger_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);  // the start-off value and the seven zone names cleared
}

// The offsets step by 8, the size of one pointer in the name arrays.
HybridAttributeEntry gHybridCutscenePreloadTriggerMetaTags[] = {
    AttrU32(0, "StartOff", SeedOffset(&HybridSeedCutscenePreloadTrigger::mStartOff)),
    AttrString(1, "LoadZone1", SeedOffset(&HybridSeedCutscenePreloadTrigger::mLoadZone)),
    AttrString(2, "LoadZone2", SeedOffset(&HybridSeedCutscenePreloadTrigger::mLoadZone) + 8),
    AttrString(3, "LoadZone3", SeedOffset(&HybridSeedCutscenePreloadTrigger::mLoadZone) + 16),
    AttrString(4, "LoadZone4", SeedOffset(&HybridSeedCutscenePreloadTrigger::mLoadZone) + 24),
    AttrString(5, "UnloadZone1", SeedOffset(&HybridSeedCutscenePreloadTrigger::mUnloadZone)),
    AttrString(6, "UnloadZone2", SeedOffset(&HybridSeedCutscenePreloadTrigger::mUnloadZone) + 8),
    AttrString(7, "UnloadZone3", SeedOffset(&HybridSeedCutscenePreloadTrigger::mUnloadZone) + 16),
    AttrEnd(),
};
HybridAttributeTable gHybridCutscenePreloadTriggerAttributeTable(gHybridCutscenePreloadTriggerMetaTags);
HybridInfo gHybridCutscenePreloadTriggerInfo(
    "HybridCutscenePreloadTrigger", &ConstructHybrid<cHybridCutscenePreloadTrigger>,
    gHybridCutscenePreloadTriggerOffsets, &cHybridCutscenePreloadTrigger::mBaseID,
    sizeof(cHybridCutscenePreloadTrigger), sizeof(HybridSeedCutscenePreloadTrigger),
    &gHybridCutscenePreloadTriggerAttributeTable, &HybridSeedCutscenePreloadTrigger_Init);

HybridPluginOffset gHybridPyraEffectTimerTriggerOffsets[] = {HybridPluginOffset::End()};
// The times are floats entered as plain 32-bit values. The effects step by 16 bytes, one
// identifier each.
HybridAttributeEntry gHybridPyraEffectTimerTriggerMetaTags[] = {
    AttrU32(0, "RepeatBase", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mRepeatBase)),
    AttrU32(1, "RepeatVariance", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mRepeatVariance)),
    AttrU32(2, "DurationBase", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mDurationBase)),
    AttrU32(3, "DurationVariance", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mDurationVariance)),
    Attr16(4, "Effect1", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mEffect)),
    Attr16(5, "Effect2", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mEffect) + 16),
    Attr16(6, "Effect3", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mEffect) + 32),
    Attr16(7, "Effect4", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mEffect) + 48),
    Attr16(8, "Effect5", SeedOffset(&cHybridSeedPyraEffectTimerTrigger::mEffect) + 64),
    AttrEnd(),
};
HybridAttributeTable gHybridPyraEffectTimerTriggerAttributeTable(gHybridPyraEffectTimerTriggerMetaTags);
HybridInfo gHybridPyraEffectTimerTriggerInfo(
    "HybridPyraEffectTimerTrigger", &ConstructHybrid<cHybridPyraEffectTimerTrigger>,
    gHybridPyraEffectTimerTriggerOffsets, &cHybridPyraEffectTimerTrigger::mBaseID,
    sizeof(cHybridPyraEffectTimerTrigger), sizeof(cHybridSeedPyraEffectTimerTrigger),
    &gHybridPyraEffectTimerTriggerAttributeTable, &HybridSeedPyraEffectTimerTrigger_Init);

}  // namespace
