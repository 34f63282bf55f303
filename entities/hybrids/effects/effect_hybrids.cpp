/*
 * Implements and registers the hybrids around the PluginPyra effect: a plain and a targetable
 * effect, one holding two blend values, one that drives its effect's scaler from a waveform, and
 * one that sets the particle level-of-detail distances. Seed initialisers write defaults, Init
 * copies the seed's values into the live object, and Tweak changes single values later by
 * attribute number. Those numbers, the seed arrays and the metadata tables at the end must agree
 * in order. The distances are static data of cParticleRender, not of one hybrid.
 */
#include "entities/hybrids/effects/effect_hybrids.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_time.h"

// Builds a second effect in storage supplied by the caller, which must be large and aligned enough
// for a cHybridPyraEffect and hold no live object, since nothing is destroyed first. A null target
// is ignored.
void cHybridPyraEffect::Clone(cHybridPyraEffect* copy) const {
    if (copy == nullptr) {
        return;
    }
    // Built before Create runs, so that no call reaches storage that is not yet an object.
    new (copy) cHybridPyraEffect();
    // The ID comes from the static member whose address the registration receives, and is set
    // before Create runs.
    copy->mTypeID = mBaseID;
    copy->Create();
    mPyra.Clone(copy->mPyra, *copy);
    // The effect plug-in is cloned, but the audio plug-in is set up afresh, so its owner pointer
    // must name the copy before Init is called.
    copy->mAudio.mpHybrid = copy;
    // Cloning has no level seed to read from, so a minimal audio seed is filled by hand: type, ID
    // and a size rounded up to a multiple of 16, with no category or event.
    PluginSeedAudio seed{};
    seed.mType = kHybridSeedPlugin;
    seed.mID = PluginAudio::kEnum;
    seed.mSize = RoundUp16(sizeof seed);
    seed.mCategory = nullptr;
    seed.mEvent = nullptr;
    seed.mStartOn = 0;  // a copy makes no sound of its own until asked
    copy->mAudio.Init(&seed);
}

bool cHybridBlendablePyra::Init(HybridSeed* seed) {
    // Both state bits are set before the base Init runs, so they already hold while it works.
    SetState(HybridState::kDontSleep, true);
    SetState(HybridState::kAsleep, false);
    const bool result = Hybrid::Init(seed);
    // The cast is unchecked: the seed must be a HybridSeedBlendablePyra, as the registered seed
    // size provides.
    const auto* blend = static_cast<const HybridSeedBlendablePyra*>(seed);
    m_BlendZeroValue = blend->m_BlendZeroValue;
    m_BlendOneValue = blend->m_BlendOneValue;
    return result;
}

void HybridPyraEffectBlender_SeedInit(HybridSeed* seed) {
    HybridSeed_Init(seed);
    auto* blender = static_cast<cHybridSeedPyraEffectBlender*>(seed);
    blender->mType = 0;
    // In the order of Floats(): base 0, phase 0, frequency 1, amplitude 1, clamp from 0 to 1, and
    // all six variances 0.
    blender->mValues = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// Gives the waveform's floats as an indexable list of pointers into mWaveForm, so writing through
// them changes the waveform itself. The order is shared with the seed's mValues and with
// attributes 1 to 12; moving an entry here means moving it there too.
std::array<float*, 12> cHybridPyraEffectBlender::Floats() {
    cParticleWaveForm& w = mWaveForm;
    return {&w.mBase,
            &w.mPhase,
            &w.mFreq,
            &w.mAmp,
            &w.mClampMin,
            &w.mClampMax,
            &w.mBaseVariance,
            &w.mPhaseVariance,
            &w.mFreqVariance,
            &w.mAmpVariance,
            &w.mClampMinVariance,
            &w.mClampMaxVariance};
}

bool cHybridPyraEffectBlender::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* blender = static_cast<const cHybridSeedPyraEffectBlender*>(seed);
    mWaveForm.mType = blender->mType;
    const std::array<float*, 12> floats = Floats();
    // Seed value i goes to float i, which is why both arrays need the same order and length.
    for (std::size_t i = 0; i < floats.size(); ++i) {
        *floats[i] = blender->mValues[i];
    }
    return result;
}

// Attribute 0 is the waveform type and 1 to 12 are the floats, one place further on than in the
// array: attribute 5 writes Floats()[4], the lower clamp. Other numbers and null values are
// ignored.
void cHybridPyraEffectBlender::Tweak(std::uint32_t attribute, const void* value) {
    if (value == nullptr) {
        return;
    }
    if (attribute == 0) {
        std::memcpy(&mWaveForm.mType, value, sizeof mWaveForm.mType);
    } else if (attribute <= 12) {
        // The value arrives untyped; copying its bytes assumes nothing about its alignment.
        std::memcpy(Floats()[attribute - 1], value, sizeof(float));
    }
}

void cHybridPyraEffectBlender::SimUpdate(const cTime& now) {
    // Turns ticks into seconds. The waveform runs on the clock passed in, not on time since this
    // hybrid was created.
    const float t = static_cast<float>(now.mTicks) * (1.0f / static_cast<float>(cTime::kTicksPerSecond));
    cPyraFX::ScalerUpdate(mPyra.mPyraEffect.mpScaler, mWaveForm.Evaluate(t), PluginNow());
}

void HybridPyraControl_SeedInit(HybridSeed* seed) {
    HybridSeed_Init(seed);
    // Defaults fall from 100 to 30 in steps of 10, one for each level.
    static_cast<cHybridSeedPyraControl*>(seed)->mLod = {100.0f, 90.0f, 80.0f, 70.0f, 60.0f, 50.0f, 40.0f, 30.0f};
}

bool cHybridPyraControl::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    // Replaces the whole shared array, so with several control hybrids the one initialised last
    // decides the distances for all.
    cParticleRender::mLodDistances = static_cast<const cHybridSeedPyraControl*>(seed)->mLod;
    return result;
}

void cHybridPyraControl::Tweak(std::uint32_t attribute, const void* value) {
    // The attribute number is the array index itself, without the offset of one used by the
    // blender. The size check keeps a larger number from writing past the array.
    if (value != nullptr && attribute < cParticleRender::mLodDistances.size()) {
        std::memcpy(&cParticleRender::mLodDistances[attribute], value, sizeof(float));
    }
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The offset tables list the plug-ins embedded in each hybrid. Entry and member must name the same
// plug-in type, and End closes each list.
HybridPluginOffset gPyraEffectOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffect, mPyra), PluginPyra::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffect, mAudio), PluginAudio::kEnum), HybridPluginOffset::End()};
HybridPluginOffset gPyraEffectTargetableOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffectTargetable, mPyra), PluginPyra::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffectTargetable, mAudio), PluginAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffectTargetable, mNonCombat), PluginNonCombat::kEnum),
    HybridPluginOffset::End()};
HybridPluginOffset gBlendablePyraOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridBlendablePyra, m_PyraEffect), PluginPyra::kEnum),
    HybridPluginOffset::End()};
HybridPluginOffset gPyraEffectBlenderOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridPyraEffectBlender, mPyra), PluginPyra::kEnum), HybridPluginOffset::End()};
#pragma GCC diagnostic pop
HybridPluginOffset gPyraControlOffsets[] = {HybridPluginOffset::End()};

HybridAttributeEntry gPyraEffectMetaTags[] = {AttrEnd()};
HybridAttributeTable gPyraEffectAttributeTable(gPyraEffectMetaTags);
// The infos in this file are plain globals, initialised from top to bottom, so each must follow
// the tags and table it refers to.
HybridInfo gPyraEffectInfo("HybridPyraEffect", &ConstructHybrid<cHybridPyraEffect>, gPyraEffectOffsets,
                           &cHybridPyraEffect::mBaseID, sizeof(cHybridPyraEffect), sizeof(HybridSeed),
                           &gPyraEffectAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gPyraEffectTargetableMetaTags[] = {AttrEnd()};
HybridAttributeTable gPyraEffectTargetableAttributeTable(gPyraEffectTargetableMetaTags);
HybridInfo gPyraEffectTargetableInfo("HybridPyraEffectTargetable", &ConstructHybrid<cHybridPyraEffectTargetable>,
                                     gPyraEffectTargetableOffsets, &cHybridPyraEffectTargetable::mBaseID,
                                     sizeof(cHybridPyraEffectTargetable), sizeof(HybridSeed),
                                     &gPyraEffectTargetableAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gBlendablePyraMetaTags[] = {
    AttrU32(0, "BlendZeroValue", SeedOffset(&HybridSeedBlendablePyra::m_BlendZeroValue)),
    AttrU32(1, "BlendOneValue", SeedOffset(&HybridSeedBlendablePyra::m_BlendOneValue)),
    AttrEnd(),
};
HybridAttributeTable gBlendablePyraAttributeTable(gBlendablePyraMetaTags);
HybridInfo gBlendablePyraInfo("HybridBlendablePyra", &ConstructHybrid<cHybridBlendablePyra>, gBlendablePyraOffsets,
                              &cHybridBlendablePyra::mBaseID, sizeof(cHybridBlendablePyra),
                              sizeof(HybridSeedBlendablePyra), &gBlendablePyraAttributeTable, &HybridSeed_Init);

// Byte offset of float n within the seed, at four bytes each: n = 4 lies 16 bytes into mValues and
// belongs to attribute 5, ClampMin.
std::uint32_t BlenderValue(std::uint32_t n) {
    return SeedOffset(&cHybridSeedPyraEffectBlender::mValues) + 4u * n;
}
// The numbers here are those Tweak receives. The floats are listed with AttrU32, which matches
// their four-byte width.
HybridAttributeEntry gPyraEffectBlenderMetaTags[] = {
    AttrU32(0, "Type", SeedOffset(&cHybridSeedPyraEffectBlender::mType)),
    AttrU32(1, "Base", BlenderValue(0)),
    AttrU32(2, "Phase", BlenderValue(1)),
    AttrU32(3, "Freq", BlenderValue(2)),
    AttrU32(4, "Amp", BlenderValue(3)),
    AttrU32(5, "ClampMin", BlenderValue(4)),
    AttrU32(6, "ClampMax", BlenderValue(5)),
    AttrU32(7, "BaseVariance", BlenderValue(6)),
    AttrU32(8, "PhaseVariance", BlenderValue(7)),
    AttrU32(9, "FreqVariance", BlenderValue(8)),
    AttrU32(10, "AmpVariance", BlenderValue(9)),
    AttrU32(11, "ClampMinVariance", BlenderValue(10)),
    AttrU32(12, "ClampMaxVariance", BlenderValue(11)),
    AttrEnd(),
};
HybridAttributeTable gPyraEffectBlenderAttributeTable(gPyraEffectBlenderMetaTags);
HybridInfo gPyraEffectBlenderInfo("HybridPyraEffectBlender", &ConstructHybrid<cHybridPyraEffectBlender>,
                                  gPyraEffectBlenderOffsets, &cHybridPyraEffectBlender::mBaseID,
                                  sizeof(cHybridPyraEffectBlender), sizeof(cHybridSeedPyraEffectBlender),
                                  &gPyraEffectBlenderAttributeTable, &HybridPyraEffectBlender_SeedInit);

// Byte offset of level n in the seed; the last, n = 7, lies 28 bytes into mLod.
std::uint32_t LodOffset(std::uint32_t n) {
    return SeedOffset(&cHybridSeedPyraControl::mLod) + 4u * n;
}
HybridAttributeEntry gPyraControlMetaTags[] = {
    AttrU32(0, "LOD0", LodOffset(0)), AttrU32(1, "LOD1", LodOffset(1)), AttrU32(2, "LOD2", LodOffset(2)),
    AttrU32(3, "LOD3", LodOffset(3)), AttrU32(4, "LOD4", LodOffset(4)), AttrU32(5, "LOD5", LodOffset(5)),
    AttrU32(6, "LOD6", LodOffset(6)), AttrU32(7, "LOD7", LodOffset(7)), AttrEnd(),
};
HybridAttributeTable gPyraControlAttributeTable(gPyraControlMetaTags);
HybridInfo gPyraControlInfo("HybridPyraControl", &ConstructHybrid<cHybridPyraControl>, gPyraControlOffsets,
                            &cHybridPyraControl::mBaseID, sizeof(cHybridPyraControl), sizeof(cHybridSeedPyraControl),
                            &gPyraControlAttributeTable, &HybridPyraControl_SeedInit);

}  // namespace
