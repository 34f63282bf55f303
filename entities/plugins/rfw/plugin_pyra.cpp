/*
 * Runs one effect instance for a hybrid. Init binds the instance to the seed's effect file, sets
 * the trigger, places the locator and assigns the world; SimUpdate then moves the locator to the
 * hybrid's matrix and updates the instance. Each path that switches the effect changes the
 * switch-on flag first and the trigger after it. mDesiredActive holds the wanted state apart from
 * the hybrid's own, so a hybrid turned off and on again gets its effect back only if it was
 * wanted.
 */
#include "entities/plugins/rfw/plugin_pyra.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_time.h"
#include "entities/plugins/plugin_values.h"

void HybridPluginSeedPyra_Init(HybridPluginSeed* seed) {
    auto* pyra = static_cast<PluginSeedPyra*>(seed);
    pyra->mPefName.Clear();
    pyra->mStartOn = 1;
    pyra->mOffInDebug = 0;
    pyra->mWorldIndex = 0;
}

// Creates the effect only when a definition is bound and none exists yet, so repeated calls reuse
// it. The trigger comes last, to use whatever mpTrigger holds after the instantiation.
void PluginPyra::SwitchOn() {
    mPyraEffect.SetFlags(mPyraEffect.GetFlags() | cPyraInstance::kFlagSwitchOn);
    if (mPyraEffect.mpEff == nullptr && mPyraEffect.mpDef != nullptr) {
        mPyraEffect.EffectInstantiate();
    }
    cPyraFX::TriggerUpdate(mPyraEffect.mpTrigger, 1, PluginNow());
}

// Without a locator the placed flag stays clear, which makes SimUpdate try again on the next tick.
void PluginPyra::PlaceLocator() {
    if (mPyraEffect.mpLocator != nullptr) {
        mPyraEffect.SetFlags(mPyraEffect.GetFlags() | cPyraInstance::kFlagLocatorPlaced);
        mPyraEffect.mpLocator->Update(mpHybrid->mPosition, PluginNow());
    }
}

void PluginPyra::Init(HybridPluginSeed* seed) {
    const auto* pyra = static_cast<const PluginSeedPyra*>(seed);
    mPyraEffect.Init();
    mPefName = pyra->mPefName;
    // Only the identifier's first word selects the effect file; the whole identifier is kept for
    // Clone.
    mPyraEffect.SetPef(mPefName.m_Data[0]);
    if (pyra->mStartOn != 0) {
        mPyraEffect.SetFlags(mPyraEffect.GetFlags() | cPyraInstance::kFlagSwitchOn);
        if (mPyraEffect.mpEff == nullptr && mPyraEffect.mpDef != nullptr) {
            mPyraEffect.EffectInstantiate();
        }
    } else {
        mPyraEffect.SetFlags(mPyraEffect.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
    }
    const cTime now = PluginNow();
    cPyraFX::TriggerUpdate(mPyraEffect.mpTrigger, pyra->mStartOn, now);
    cPyraFX::ScalerUpdate(mPyraEffect.mpScaler, 0.0f, now);
    PlaceLocator();
    // Only the low byte counts, so 0x102 selects world 2. The instance and the effect are both
    // told.
    mPyraEffect.SetWorldIndex(pyra->mWorldIndex & 0xFFu);
    cPyraFX::EffectSetWorldIndex(mPyraEffect.mpEff, pyra->mWorldIndex & 0xFFu);
    m_UpdatePosition = true;
    mDesiredActive = pyra->mStartOn != 0;
    mHybridOff = false;
}

void PluginPyra::SimUpdate(const cTime& time) {
    // Init sets m_UpdatePosition, so the locator follows each tick; with it cleared, placing goes
    // on only until the flag is raised.
    if (m_UpdatePosition || (mPyraEffect.GetFlags() & cPyraInstance::kFlagLocatorPlaced) == 0) {
        PlaceLocator();
    }
    mPyraEffect.Update(time);
}

void PluginPyra::TurnOn() {
    mDesiredActive = true;
    SwitchOn();
}

void PluginPyra::TurnOff() {
    mDesiredActive = false;
    mPyraEffect.SetFlags(mPyraEffect.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
    cPyraFX::TriggerUpdate(mPyraEffect.mpTrigger, 0, PluginNow());
}

void PluginPyra::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute != kStartOn) {
        return;
    }
    const std::uint32_t on = TweakWord(value);
    if (on != 0) {
        mPyraEffect.SetFlags(mPyraEffect.GetFlags() | cPyraInstance::kFlagSwitchOn);
        if (mPyraEffect.mpEff == nullptr && mPyraEffect.mpDef != nullptr) {
            mPyraEffect.EffectInstantiate();
        }
    } else {
        mPyraEffect.SetFlags(mPyraEffect.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
    }
    cPyraFX::TriggerUpdate(mPyraEffect.mpTrigger, on, PluginNow());
}

// mDesiredActive is left alone here, because HybridTurnedOn reads it to decide whether to switch
// back on.
void PluginPyra::HybridTurnedOff() {
    if (IsOn()) {
        mPyraEffect.SetFlags(mPyraEffect.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
        cPyraFX::TriggerUpdate(mPyraEffect.mpTrigger, 0, PluginNow());
    }
    mHybridOff = true;
}

void PluginPyra::HybridTurnedOn() {
    mHybridOff = false;
    if (mDesiredActive) {
        SwitchOn();
    }
}

void PluginPyra::DeInit() {
    mPyraEffect.DeInit();
}

void PluginPyra::Clone(PluginPyra& target, Hybrid& hybrid) const {
    PluginSeedPyra seed{};
    seed.mType = kHybridSeedPlugin;
    seed.mID = kEnum;
    seed.mSize = RoundUp16(sizeof seed);
    seed.mPefName = mPefName;
    // Taken from the wish and not from IsOn(), so a copy made while the hybrid is off still starts
    // on.
    seed.mStartOn = mDesiredActive ? 1u : 0u;
    // Must precede Init, which reads the hybrid's matrix to place the locator.
    target.mpHybrid = &hybrid;
    target.Init(&seed);
}

namespace {

HybridAttributeEntry gPluginPyraMetaTags[] = {
    Attr16(PluginPyra::kPefName, "PefName", SeedOffset(&PluginSeedPyra::mPefName)),
    AttrU32(PluginPyra::kStartOn, "StartOn", SeedOffset(&PluginSeedPyra::mStartOn)),
    AttrU32(PluginPyra::kOffInDebug, "OffInDebug", SeedOffset(&PluginSeedPyra::mOffInDebug)),
    AttrU32(PluginPyra::kWorldIndex, "WorldIndex", SeedOffset(&PluginSeedPyra::mWorldIndex)),
    AttrEnd(),
};
HybridAttributeTable gPluginPyraAttributeTable(gPluginPyraMetaTags);
HybridPluginInfo gPluginPyraInfo("PluginPyra", &PluginPyra::mBaseID, PluginPyra::kEnum, sizeof(PluginPyra),
                                 sizeof(PluginSeedPyra), &gPluginPyraAttributeTable, &HybridPluginSeedPyra_Init);

}  // namespace
