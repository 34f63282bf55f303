/*
 * Provides small plugin and hybrid types for the entity tests, together with the tables that
 * describe them to the hybrid system. Values travel from the seed, which an initialiser fills with
 * defaults and the attribute tables can address by offset, through Init into the object. The
 * methods record their calls, so tests can check what ran and in which order.
 */
#include "entities/tests/probe_types.h"

#include <cstddef>
#include <cstring>

namespace probe {

// The value is untyped, so its four bytes are copied instead of read through a cast pointer, which
// might be misaligned. The word is only logged, not stored.
void PluginProbe::Tweak(std::uint32_t attribute, const void* value) {
    std::uint32_t word = 0;
    std::memcpy(&word, value, 4);
    Log(("Tweak" + std::to_string(attribute) + "=" + std::to_string(word)).c_str());
}

void PluginProbe::SimUpdate(const cTime&) {
    Log("SimUpdate");
    if (mSwitchOffInUpdate) {
        mpHybrid->SetOff(1);
    }
}

// Returns the number of bytes written, or 0 if four do not fit. Load gets no size, so its caller
// has to supply the full four bytes.
std::uint32_t PluginProbe::Save(void* buffer, std::uint32_t size) {
    if (size < 4) {
        return 0;
    }
    std::memcpy(buffer, &mValue, 4);
    return 4;
}

std::uint32_t PluginProbe::Load(const void* buffer) {
    std::memcpy(&mValue, buffer, 4);
    return 4;
}

// The cast relies on the seed being a SeedProbe, which holds because both plugin infos give that
// size. The logged index tells several plugins of one hybrid apart.
void PluginProbe::Init(HybridPluginSeed* seed) {
    const auto* probe = static_cast<const SeedProbe*>(seed);
    mValue = probe->mValue;
    mpLabel = probe->mpLabel;
    Log(("Init" + std::to_string(seed->mIndex)).c_str());
}

void cHybridProbe::Tweak(std::uint32_t attribute, const void* value) {
    std::uint32_t word = 0;
    std::memcpy(&word, value, 4);
    gLog.push_back("Hybrid.Tweak" + std::to_string(attribute) + "=" + std::to_string(word));
}

// The base class reads its part of the seed first, then the probe's own fields are copied.
bool cHybridProbe::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* probe = static_cast<const SeedHybridProbe*>(seed);
    mSpeed = probe->mSpeed;
    mpLabel = probe->mpLabel;
    mTargets = probe->mTargets;
    std::memcpy(mTint, probe->mTint, sizeof mTint);
    return true;
}

// The name is noted first, so hybrids sharing one string show their update order: "a" then "b"
// gives "ab". The other hybrid is switched off before the base update and this one after it, which
// lets tests change the set of active hybrids from within an update.
void cHybridProbe::SimUpdate(const cTime& time) {
    if (mpUpdates != nullptr) {
        *mpUpdates += mpEntityName != nullptr ? mpEntityName : "?";
    }
    if (mpSwitchOffOther != nullptr) {
        mpSwitchOffOther->SetOff(1);
    }
    Hybrid::SimUpdate(time);
    if (mSwitchOffInUpdate) {
        SetOff(1);
    }
}

namespace {

// Gives PluginProbeA seeds a value of 7 unless an attribute changes it. PluginProbeB has no
// initialiser and so gets no such default.
void SeedProbeInit(HybridPluginSeed* seed) {
    static_cast<SeedProbe*>(seed)->mValue = 7;
}

// The common part is initialised first, then the probe's own default is set on top.
void SeedHybridProbeInit(HybridSeed* seed) {
    HybridSeed_Init(seed);
    static_cast<SeedHybridProbe*>(seed)->mSpeed = 3;
}

HybridAttributeEntry gProbeMetaTags[] = {
    AttrU32(0, "Value", SeedOffset(&SeedProbe::mValue)),
    AttrString(1, "Label", SeedOffset(&SeedProbe::mpLabel)),
    AttrEnd(),
};
HybridAttributeTable gProbeAttributeTable(gProbeMetaTags);
HybridPluginInfo gPluginProbeAInfo("PluginProbeA", &PluginProbeA::mBaseID, kProbeAEnum, sizeof(PluginProbeA),
                                   sizeof(SeedProbe), &gProbeAttributeTable, &SeedProbeInit);
HybridPluginInfo gPluginProbeBInfo("PluginProbeB", &PluginProbeB::mBaseID, kProbeBEnum, sizeof(PluginProbeB),
                                   sizeof(SeedProbe), &gProbeAttributeTable, nullptr);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Lists the embedded plugins by offset and type, with type A on both sides of B, so a lookup by
// type has to cope with a repeat. The probe is not a standard-layout class, hence the silenced
// offsetof warning.
HybridPluginOffset gHybridProbeOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridProbe, mFirst), kProbeAEnum),
    HybridPluginOffset::Entry(offsetof(cHybridProbe, mOther), kProbeBEnum),
    HybridPluginOffset::Entry(offsetof(cHybridProbe, mSecond), kProbeAEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// The lowercase "speed" points at the tint, so a lookup that wrongly chose it would show up as a
// changed tint instead of a changed speed.
HybridAttributeEntry gHybridProbeMetaTags[] = {
    AttrU32(0, "Speed", SeedOffset(&SeedHybridProbe::mSpeed)),
    AttrString(1, "Label", SeedOffset(&SeedHybridProbe::mpLabel)),
    AttrArray(2, "Targets", SeedOffset(&SeedHybridProbe::mTargets)),
    Attr16(3, "Tint", SeedOffset(&SeedHybridProbe::mTint)),
    AttrU32(4, "speed", SeedOffset(&SeedHybridProbe::mTint)),  // same hash as "Speed": never reached
    AttrU32(5, "Flags", SeedOffset(&SeedHybridProbe::mFlags)),
    AttrEnd(),
};
HybridAttributeTable gHybridProbeAttributeTable(gHybridProbeMetaTags);
HybridInfo gHybridProbeInfo("HybridProbe", &ConstructHybrid<cHybridProbe>, gHybridProbeOffsetEntries,
                            &cHybridProbe::mBaseID, sizeof(cHybridProbe), sizeof(SeedHybridProbe),
                            &gHybridProbeAttributeTable, &SeedHybridProbeInit);

// A hybrid without plugins still needs a list, holding nothing but the end mark. It has no
// attributes, no initialiser and just the common seed.
HybridPluginOffset gHybridPlainOffsetEntries[] = {HybridPluginOffset::End()};
HybridAttributeTable gHybridPlainAttributeTable(nullptr);
HybridInfo gHybridPlainInfo("HybridPlain", &ConstructHybrid<cHybridPlain>, gHybridPlainOffsetEntries,
                            &cHybridPlain::mBaseID, sizeof(cHybridPlain), sizeof(HybridSeed),
                            &gHybridPlainAttributeTable, nullptr);

}  // namespace

}  // namespace probe
