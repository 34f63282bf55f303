/*
 * Gives two kinds of hybrid plug-in a slot in cBloomRender and keeps it up to date. Init takes the
 * slot and fills it from the seed, SimUpdate moves it with the hybrid, Tweak changes one value,
 * and DeInit hands it back. The methods share mpInstance, which is null before Init, after DeInit
 * and when no slot was free; SimUpdate, Tweak and DeInit then do nothing. The tables at the end
 * tie attribute ids and names to seed fields, and Tweak selects by the same ids.
 */
#include "entities/plugins/post/plugin_bloom.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"

void HybridPluginSeedBloom_Init(HybridPluginSeed* seed) {
    auto* bloom = static_cast<cPluginSeedBloom*>(seed);
    bloom->mActiveFlag = 1;
    // All four bytes are equal, so BloomColour's byte swap leaves this default unchanged.
    bloom->mColour0 = 0x80808080u;
    bloom->mActive0 = 1;
    bloom->mColour1 = 0x80808080u;
    bloom->mActive1 = 1;
    bloom->mColour2 = 0x80808080u;
    bloom->mColour3 = 0x80808080u;
}

void HybridPluginSeedBloomRay_Init(HybridPluginSeed* seed) {
    auto* ray = static_cast<cPluginSeedBloomRay*>(seed);
    ray->mActiveFlag = 1;
    ray->mColour0 = 0x80808080u;
    ray->mColour1 = 0x40404040u;
    ray->mScale0 = 0.99f;
    ray->mScale1 = 0.8f;
    ray->mLayerCount = 4;
    ray->mRadius0 = 20.0f;
    ray->mRadius1 = 50.0f;
}

// ---- bloom ----

void cPluginBloom::Place() {
    // mpInstance is not checked here, so callers must do it first, as Init and SimUpdate do.
    const cMatrix& m = mpHybrid->mPosition;
    mpInstance->mPosition = m.wa;
    // The radius is the mean of the matrix diagonal, which holds the axis scales while the hybrid
    // is unrotated: scales of 2, 3 and 4 give 3.
    mpInstance->mRadius = (m.xa.x + m.ya.y + m.za.z) / 3.0f;
}

void cPluginBloom::Init(HybridPluginSeed* seed) {
    mpInstance = cBloomRender::GetMe().BloomRegister();
    if (mpInstance == nullptr) {
        return;
    }
    const auto* bloom = static_cast<const cPluginSeedBloom*>(seed);
    // The seed interleaves colours and flags; gathering them into two arrays lets one loop fill
    // the four layers.
    const std::uint32_t colours[4] = {bloom->mColour0, bloom->mColour1, bloom->mColour2, bloom->mColour3};
    const std::uint32_t active[4] = {bloom->mActive0, bloom->mActive1, bloom->mActive2, bloom->mActive3};
    for (int i = 0; i < 4; ++i) {
        mpInstance->mLayers[i].mRGBA = BloomColour(colours[i]);
        mpInstance->mLayers[i].mActiveFlag = active[i];
    }
    mpInstance->mActiveFlag = bloom->mActiveFlag;
    // Placing here gives the slot its position and radius before the first SimUpdate.
    Place();
}

void cPluginBloom::SimUpdate(const cTime&) {
    if (mpInstance != nullptr) {
        Place();
    }
}

void cPluginBloom::Tweak(std::uint32_t attribute, const void* value) {
    // The upper bound protects the layer index below: ids 1 to 8 map to layers 0 to 3, while 9
    // would give layer 4.
    if (mpInstance == nullptr || attribute > kActive3) {
        return;
    }
    const std::uint32_t word = TweakWord(value);
    // Id 0 must be dealt with before the arithmetic below, because attribute - 1 is unsigned and
    // would wrap round to a huge index.
    if (attribute == kActive) {
        mpInstance->mActiveFlag = word;
        return;
    }
    // Ids after kActive come in colour and flag pairs. For kColour2, (5 - 1) / 2 is layer 2 with
    // remainder 0, a colour; for kActive2, (6 - 1) / 2 is layer 2 with remainder 1, a flag.
    sBloomLayer& layer = mpInstance->mLayers[(attribute - 1) / 2];
    if ((attribute - 1) % 2 == 0) {
        // Tweaked colours arrive in the seed's byte order and need the same conversion as in Init:
        // 0x11223344 is stored as 0x11443322.
        layer.mRGBA = BloomColour(word);
    } else {
        layer.mActiveFlag = word;
    }
}

void cPluginBloom::DeInit() {
    if (mpInstance != nullptr) {
        cBloomRender::GetMe().BloomUnRegister(mpInstance);
        // Clearing the pointer stops later calls from writing to a slot that has been given back,
        // and makes a second DeInit harmless.
        mpInstance = nullptr;
    }
}

// ---- bloom ray ----

void cPluginBloomRay::Init(HybridPluginSeed* seed) {
    mpInstance = cBloomRender::GetMe().BloomRayRegister();
    if (mpInstance == nullptr) {
        return;
    }
    const auto* ray = static_cast<const cPluginSeedBloomRay*>(seed);
    mpInstance->mActiveFlag = ray->mActiveFlag;
    // The slot holds converted colours, so both Init and Tweak go through BloomColour.
    mpInstance->mRGBA0 = BloomColour(ray->mColour0);
    mpInstance->mRGBA1 = BloomColour(ray->mColour1);
    mpInstance->mScale0 = ray->mScale0;
    mpInstance->mScale1 = ray->mScale1;
    mpInstance->mLayerCount = ray->mLayerCount;
    mpInstance->mRadius0 = ray->mRadius0;
    mpInstance->mRadius1 = ray->mRadius1;
    // A ray takes just the position from its hybrid. Its radii come from the seed or from Tweak,
    // so scaling the hybrid does not change them.
    mpInstance->mPosition = mpHybrid->mPosition.wa;
}

void cPluginBloomRay::SimUpdate(const cTime&) {
    if (mpInstance != nullptr) {
        mpInstance->mPosition = mpHybrid->mPosition.wa;
    }
}

void cPluginBloomRay::Tweak(std::uint32_t attribute, const void* value) {
    if (mpInstance == nullptr) {
        return;
    }
    // Ray ids do not form regular pairs as the bloom's do, so each has its own case, and an
    // unknown id changes nothing.
    switch (attribute) {
        case kActive:
            mpInstance->mActiveFlag = TweakWord(value);
            break;
        case kColour0:
            mpInstance->mRGBA0 = BloomColour(TweakWord(value));
            break;
        case kColour1:
            mpInstance->mRGBA1 = BloomColour(TweakWord(value));
            break;
        // Scales and radii are read as floats, the other attributes as integer words; the reader
        // must match the type of the field.
        case kScale0:
            mpInstance->mScale0 = TweakFloat(value);
            break;
        case kScale1:
            mpInstance->mScale1 = TweakFloat(value);
            break;
        case kLayerCount:
            mpInstance->mLayerCount = TweakWord(value);
            break;
        case kRadius0:
            mpInstance->mRadius0 = TweakFloat(value);
            break;
        case kRadius1:
            mpInstance->mRadius1 = TweakFloat(value);
            break;
        default:
            break;
    }
}

void cPluginBloomRay::DeInit() {
    if (mpInstance != nullptr) {
        // A ray slot must go back through the ray call, matching BloomRayRegister in Init.
        cBloomRender::GetMe().BloomRayUnRegister(mpInstance);
        mpInstance = nullptr;
    }
}

namespace {

// Each id must be the one Tweak handles for that field, and the offset must point at the same
// field in the seed, or the seed and later tweaks would set different things.
HybridAttributeEntry gPluginBloomMetaTags[] = {
    AttrU32(cPluginBloom::kActive, "Active", SeedOffset(&cPluginSeedBloom::mActiveFlag)),
    AttrU32(cPluginBloom::kColour0, "Colour0", SeedOffset(&cPluginSeedBloom::mColour0)),
    AttrU32(cPluginBloom::kActive0, "Active0", SeedOffset(&cPluginSeedBloom::mActive0)),
    AttrU32(cPluginBloom::kColour1, "Colour1", SeedOffset(&cPluginSeedBloom::mColour1)),
    AttrU32(cPluginBloom::kActive1, "Active1", SeedOffset(&cPluginSeedBloom::mActive1)),
    AttrU32(cPluginBloom::kColour2, "Colour2", SeedOffset(&cPluginSeedBloom::mColour2)),
    AttrU32(cPluginBloom::kActive2, "Active2", SeedOffset(&cPluginSeedBloom::mActive2)),
    AttrU32(cPluginBloom::kColour3, "Colour3", SeedOffset(&cPluginSeedBloom::mColour3)),
    AttrU32(cPluginBloom::kActive3, "Active3", SeedOffset(&cPluginSeedBloom::mActive3)),
    AttrEnd(),
};
// Keep the order of entries, table and info: objects in one source file are initialised from top
// to bottom, and each of these uses the one before.
HybridAttributeTable gPluginBloomAttributeTable(gPluginBloomMetaTags);
HybridPluginInfo gPluginBloomInfo("cPluginBloom", &cPluginBloom::mBaseID, cPluginBloom::kEnum, sizeof(cPluginBloom),
                                  sizeof(cPluginSeedBloom), &gPluginBloomAttributeTable, &HybridPluginSeedBloom_Init);

// Float fields also use AttrU32, as they are 32 bits wide; Tweak decides how to read the word.
HybridAttributeEntry gPluginBloomRayMetaTags[] = {
    AttrU32(cPluginBloomRay::kActive, "Active", SeedOffset(&cPluginSeedBloomRay::mActiveFlag)),
    AttrU32(cPluginBloomRay::kColour0, "Colour0", SeedOffset(&cPluginSeedBloomRay::mColour0)),
    AttrU32(cPluginBloomRay::kColour1, "Colour1", SeedOffset(&cPluginSeedBloomRay::mColour1)),
    AttrU32(cPluginBloomRay::kScale0, "Scale0", SeedOffset(&cPluginSeedBloomRay::mScale0)),
    AttrU32(cPluginBloomRay::kScale1, "Scale1", SeedOffset(&cPluginSeedBloomRay::mScale1)),
    AttrU32(cPluginBloomRay::kLayerCount, "LayerCount", SeedOffset(&cPluginSeedBloomRay::mLayerCount)),
    AttrU32(cPluginBloomRay::kRadius0, "Radius0", SeedOffset(&cPluginSeedBloomRay::mRadius0)),
    AttrU32(cPluginBloomRay::kRadius1, "Radius1", SeedOffset(&cPluginSeedBloomRay::mRadius1)),
    AttrEnd(),
};
HybridAttributeTable gPluginBloomRayAttributeTable(gPluginBloomRayMetaTags);
// Both sizes are taken with sizeof, so they follow changes to the plug-in or its seed.
HybridPluginInfo gPluginBloomRayInfo("cPluginBloomRay", &cPluginBloomRay::mBaseID, cPluginBloomRay::kEnum,
                                     sizeof(cPluginBloomRay), sizeof(cPluginSeedBloomRay),
                                     &gPluginBloomRayAttributeTable, &HybridPluginSeedBloomRay_Init);

}  // namespace
