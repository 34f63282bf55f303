/*
 * Ties a hybrid to one image-backed light modulator. Init takes the range and, when the seed names
 * an image, adds the plug-in's asset client; SimUpdate passes the hybrid's placement to the
 * modulator that client holds, and DeInit takes the client away again. The tables at the end
 * describe the seed and the class to the hybrid system.
 */
#include "entities/plugins/lights/plugin_light_modulator.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"
#include "render/framework/lights/light_modulator.h"

void HybridPluginSeedLightModulator_Init(HybridPluginSeed* seed) {
    auto* modulator = static_cast<cPluginSeedLightModulator*>(seed);
    modulator->mTexture.Clear();
    modulator->mMin = 0.0f;
    modulator->mMax = 2.0f;
}

void cPluginLightModulator::Init(HybridPluginSeed* seed) {
    const auto* modulator = static_cast<const cPluginSeedLightModulator*>(seed);
    mMin = modulator->mMin;
    mMax = modulator->mMax;
    const std::uint32_t image = modulator->mTexture.m_Data[0];
    // A zero hash means no image: no client is added and mClientAdded stays false, which later
    // tells DeInit there is nothing to remove.
    if (image != 0) {
        cVoskFileIdentifier id;
        id.SetFileName("cPluginLightModulator/Client", image, kImageType);
        gVoskAssetManager.AssetClientAdd(&mModClient, id);
        mClientAdded = true;
    }
}

void cPluginLightModulator::DeInit() {
    if (mClientAdded) {
        gVoskAssetManager.AssetClientRemove(&mModClient);
        mClientAdded = false;
    }
}

void cPluginLightModulator::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute == kMin) {
        mMin = TweakFloat(value);
    } else if (attribute == kMax) {
        mMax = TweakFloat(value);
    }
}

void cPluginLightModulator::SimUpdate(const cTime&) {
    cLightModulator* modulator = mModClient.GetModulator();
    // Null while the client has no modulator, so such ticks are skipped. The whole placement is
    // sent again each tick, so a late load needs no catching up.
    if (modulator != nullptr) {
        modulator->SetPos(mpHybrid->mPosition.wa, mpHybrid->mPosition.xa, mpHybrid->mPosition.za);
    }
}

namespace {

HybridAttributeEntry gPluginLightModulatorMetaTags[] = {
    Attr16(cPluginLightModulator::kTexture, "Texture", SeedOffset(&cPluginSeedLightModulator::mTexture)),
    AttrU32(cPluginLightModulator::kMin, "Min", SeedOffset(&cPluginSeedLightModulator::mMin)),
    AttrU32(cPluginLightModulator::kMax, "Max", SeedOffset(&cPluginSeedLightModulator::mMax)),
    AttrEnd(),
};
HybridAttributeTable gPluginLightModulatorAttributeTable(gPluginLightModulatorMetaTags);
// Takes the address of mBaseID, not its value, so GetTypeID returns whatever is stored there
// later.
HybridPluginInfo gPluginLightModulatorInfo("cPluginLightModulator", &cPluginLightModulator::mBaseID,
                                           cPluginLightModulator::kEnum, sizeof(cPluginLightModulator),
                                           sizeof(cPluginSeedLightModulator), &gPluginLightModulatorAttributeTable,
                                           &HybridPluginSeedLightModulator_Init);

}  // namespace
