/*
 * Creates one fog map in cFogMapRender from a seed and lets single settings be changed later. Init
 * and Tweak pass values through the same setters and the same conversions, so a value means the
 * same in the seed and in a tweak. The position is the exception: Init takes it from the hybrid
 * and Tweak has no id for it. mpFogMapInstance ties the methods together, and while it is null
 * Tweak and DeInit do nothing.
 */
#include "entities/plugins/post/plugin_fog_map.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"

void HybridPluginSeedFogMap_Init(HybridPluginSeed* seed) {
    auto* fog = static_cast<cPluginSeedFogMap*>(seed);
    fog->mTexture = nullptr;
    fog->mColour = 0x80808080u;
    // The near and far distances and the bottom and top heights below are this projection's
    // default extent.
    fog->mProjectionType = cFogMapRender::FOGMAP_PROJ_CAMERA_Z_WORLD_Y;
    fog->mZnear = 50.0f;
    fog->mZfar = 100.0f;
    fog->mYbottom = 0.0f;
    fog->mYtop = 100.0f;
    fog->mRadius = 100.0f;
    fog->mFalloffStart = 50.0f;
}

cVector FogMapColour(std::uint32_t argb) {
    // The scale maps a byte of 0 to 0, 128 to about 1.004 and 255 to 2, so a channel can go above
    // 1.
    constexpr float kScale = 2.0f / 255.0f;
    // The top byte, alpha, goes last in the vector: 0x80FF4000 becomes about (2, 0.502, 0, 1.004).
    return {static_cast<float>((argb >> 16) & 0xFFu) * kScale, static_cast<float>((argb >> 8) & 0xFFu) * kScale,
            static_cast<float>(argb & 0xFFu) * kScale, static_cast<float>(argb >> 24) * kScale};
}

void cPluginFogMap::Init(HybridPluginSeed* seed) {
    mpFogMapInstance = cFogMapRender::GetMe().CreateFogMap();
    // If no instance was created the seed is left unread and the plug-in stays idle.
    if (mpFogMapInstance == nullptr) {
        return;
    }
    const auto* fog = static_cast<const cPluginSeedFogMap*>(seed);
    cFogMapRender::FogMapInstance* f = mpFogMapInstance;
    cFogMapRender::SetPosition(f, mpHybrid->mPosition.wa);
    cFogMapRender::SetRadius(f, fog->mRadius);
    // The seed gives the falloff start in percent and the pass takes a fraction: the default 50
    // becomes 0.5. The radius is passed separately and not multiplied in.
    cFogMapRender::SetFalloffStart(f, 0.01f * fog->mFalloffStart);
    cFogMapRender::SetTextureName(f, fog->mTexture, 0);
    cFogMapRender::SetColour(f, FogMapColour(fog->mColour));
    cFogMapRender::SetProjectionType(f, static_cast<cFogMapRender::ProjectionType>(fog->mProjectionType));
    cFogMapRender::SetNear(f, fog->mZnear);
    cFogMapRender::SetFar(f, fog->mZfar);
    cFogMapRender::SetBottom(f, fog->mYbottom);
    cFogMapRender::SetTop(f, fog->mYtop);
}

void cPluginFogMap::Tweak(std::uint32_t attribute, const void* value) {
    cFogMapRender::FogMapInstance* f = mpFogMapInstance;
    if (f == nullptr) {
        return;
    }
    switch (attribute) {
        case kTexture:
            // Here value is the text itself, not a pointer to a string pointer, unlike the numeric
            // attributes, which are read through TweakWord or TweakFloat.
            cFogMapRender::SetTextureName(f, static_cast<const char*>(value), 0);
            break;
        case kColour:
            cFogMapRender::SetColour(f, FogMapColour(TweakWord(value)));
            break;
        case kProjection:
            // The word is cast without a range check, so the sender must give a valid
            // ProjectionType.
            cFogMapRender::SetProjectionType(f, static_cast<cFogMapRender::ProjectionType>(TweakWord(value)));
            break;
        case kNear:
            cFogMapRender::SetNear(f, TweakFloat(value));
            break;
        case kFar:
            cFogMapRender::SetFar(f, TweakFloat(value));
            break;
        case kBottom:
            cFogMapRender::SetBottom(f, TweakFloat(value));
            break;
        case kTop:
            cFogMapRender::SetTop(f, TweakFloat(value));
            break;
        case kRadius:
            cFogMapRender::SetRadius(f, TweakFloat(value));
            break;
        case kFalloffStart:
            // Needs the same percent conversion as in Init; without it a tweak of 50 would be
            // taken as fifty times the radius instead of half.
            cFogMapRender::SetFalloffStart(f, 0.01f * TweakFloat(value));
            break;
        default:
            break;
    }
}

void cPluginFogMap::DeInit() {
    if (mpFogMapInstance != nullptr) {
        cFogMapRender::GetMe().DestroyFogMap(mpFogMapInstance);
        // With the pointer cleared, a later Tweak returns early and a second DeInit does not
        // destroy the instance twice.
        mpFogMapInstance = nullptr;
    }
}

namespace {

// Texture is the one string entry, matching the const char* in the seed; the rest are 32-bit
// words, floats included. Ids must agree with the cases in Tweak.
HybridAttributeEntry gPluginFogMapMetaTags[] = {
    AttrString(cPluginFogMap::kTexture, "Texture", SeedOffset(&cPluginSeedFogMap::mTexture)),
    AttrU32(cPluginFogMap::kColour, "Colour", SeedOffset(&cPluginSeedFogMap::mColour)),
    AttrU32(cPluginFogMap::kProjection, "Projection", SeedOffset(&cPluginSeedFogMap::mProjectionType)),
    AttrU32(cPluginFogMap::kNear, "Near", SeedOffset(&cPluginSeedFogMap::mZnear)),
    AttrU32(cPluginFogMap::kFar, "Far", SeedOffset(&cPluginSeedFogMap::mZfar)),
    AttrU32(cPluginFogMap::kBottom, "Bottom", SeedOffset(&cPluginSeedFogMap::mYbottom)),
    AttrU32(cPluginFogMap::kTop, "Top", SeedOffset(&cPluginSeedFogMap::mYtop)),
    AttrU32(cPluginFogMap::kRadius, "Radius", SeedOffset(&cPluginSeedFogMap::mRadius)),
    AttrU32(cPluginFogMap::kFalloffStart, "Falloff start", SeedOffset(&cPluginSeedFogMap::mFalloffStart)),
    AttrEnd(),
};
HybridAttributeTable gPluginFogMapAttributeTable(gPluginFogMapMetaTags);
// Built last, because it takes the address of the attribute table, which in turn is built from the
// entries above.
HybridPluginInfo gPluginFogMapInfo("cPluginFogMap", &cPluginFogMap::mBaseID, cPluginFogMap::kEnum,
                                   sizeof(cPluginFogMap), sizeof(cPluginSeedFogMap), &gPluginFogMapAttributeTable,
                                   &HybridPluginSeedFogMap_Init);

}  // namespace
