/*
 * Mirrors a hybrid's light settings into a slot of the world lights. Init copies the seed, takes a
 * slot and publishes; Tweak and TweakPosition change the plug-in's own copy and publish again
 * through SettingsUpdate. The light's position and direction come from the hybrid's matrix, so
 * ReadPlacement has to run before publishing. DeInit gives the slot back.
 */
#include "entities/plugins/lights/plugin_light.h"

#include "entities/hybrid_system/start_up_types.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"
#include "render/framework/lights/lights.h"
#include "render/framework/visibility/visibility.h"

// The default intensity of 2 is the one at which a full colour channel packs to exactly 255.
void HybridPluginSeedLight_Init(HybridPluginSeed* seed) {
    auto* light = static_cast<cPluginSeedLight*>(seed);
    light->mType = cPluginLight::kDirectional;
    light->mShadowCast = 0;
    light->mShadowLevel = 0.5f;
    light->mModulation = 0.0f;
    light->mRadius = 100.0f;
    light->mFallOffStart = 0.0f;
    light->mLSGlobal = 1;
    light->mLSPeople = 0;
    light->mLSProp = 0;
    light->mOffsetH = 45.0f;
    light->mOffsetV = 45.0f;
    light->mRimAsKey = 0;
    light->mColour = 0xFFFFFFFFu;
    light->mIntensity = 2.0f;
    light->mLocalLight = cLight::LOCALMASK_ON;
}

// Red comes from bits 16 to 23 and lands in x, then green, blue and alpha, each scaled to 0..1.
// 0xFF800000 gives x of about 0.502, y and z of 0 and w of 1.
cVector UnpackLightColour(std::uint32_t argb) {
    constexpr float kScale = 1.0f / 255.0f;
    return {static_cast<float>((argb >> 16) & 0xFFu) * kScale, static_cast<float>((argb >> 8) & 0xFFu) * kScale,
            static_cast<float>(argb & 0xFFu) * kScale, static_cast<float>(argb >> 24) * kScale};
}

// The byte order is the reverse of the seed colour's: x goes to the low byte and z to bits 16 to
// 23, with no alpha. SettingsUpdate unpacks in this same order, so the two must stay in step.
std::uint32_t PackLightColour(const cVector& colour, float intensity) {
    const float k = 127.5f * intensity;
    // Through a wide signed integer, so that a negative or huge product keeps its low byte without
    // overflowing the conversion.
    const auto channel = [k](float c) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(k * c)) & 0xFFu; };
    return channel(colour.z) << 16 | channel(colour.y) << 8 | channel(colour.x);
}

// The direction is normalised, so a scaled matrix does not change its length; the position is
// taken as it is.
void cPluginLight::ReadPlacement() {
    mPosition = mpHybrid->mPosition.wa;
    mDirection = Normalised(mpHybrid->mPosition.za);
}

// Any non-zero word switches the bit on, and the other bits keep their state.
void cPluginLight::SetLightSetBit(std::uint32_t bit, std::uint32_t on) {
    mLightSet = on != 0 ? (mLightSet | bit) : (mLightSet & ~bit);
}

void cPluginLight::Init(HybridPluginSeed* seed) {
    const auto* light = static_cast<const cPluginSeedLight*>(seed);
    mColour = UnpackLightColour(light->mColour);
    ReadPlacement();
    mType = light->mType;
    mShadowCast = light->mShadowCast;
    mShadowLevel = light->mShadowLevel;
    mModulation = light->mModulation;
    mRadius = light->mRadius;
    mFallOffStart = light->mFallOffStart;
    mHorizOffset = light->mOffsetH;
    mVertOffset = light->mOffsetV;
    mRimAsKey = light->mRimAsKey;
    mIntensity = light->mIntensity;
    mLocalLight = light->mLocalLight;
    // Emptied first because the calls below change one bit each and would otherwise keep bits from
    // an earlier Init.
    mLightSet = 0;
    SetLightSetBit(cLight::LIGHTSET_GLOBAL, light->mLSGlobal);
    SetLightSetBit(cLight::LIGHTSET_PEOPLE, light->mLSPeople);
    SetLightSetBit(cLight::LIGHTSET_CREATURE, light->mLSCreature);
    SetLightSetBit(cLight::LIGHTSET_PROP, light->mLSProp);
    // Needs the colour and intensity set above, and must come before SettingsUpdate, which reads
    // only the packed form.
    mRGBA = PackLightColour(mColour, mIntensity);
    // The slot is taken before publishing, because SettingsUpdate finds the light through this
    // handle.
    mLightHandle = cLights::Singleton.world_lights.CreateLight();
    SettingsUpdate();
}

// Each case changes only the plug-in's copy; the shared tail then repacks the colour, reads the
// placement again and publishes everything. The tail runs for an unknown attribute too.
void cPluginLight::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case kType:
            mType = TweakWord(value);
            break;
        case kShadowCast:
            mShadowCast = TweakWord(value);
            break;
        case kShadowLevel:
            mShadowLevel = TweakFloat(value);
            break;
        case kModulation:
            mModulation = TweakFloat(value);
            break;
        case kRadius:
            mRadius = TweakFloat(value);
            break;
        case kFallOffStart:
            mFallOffStart = TweakFloat(value);
            break;
        case kLightAll:
            SetLightSetBit(cLight::LIGHTSET_GLOBAL, TweakWord(value));
            break;
        case kLightPeople:
            SetLightSetBit(cLight::LIGHTSET_PEOPLE, TweakWord(value));
            break;
        case kLightCreature:
            SetLightSetBit(cLight::LIGHTSET_CREATURE, TweakWord(value));
            break;
        case kLightProp:
            SetLightSetBit(cLight::LIGHTSET_PROP, TweakWord(value));
            break;
        case kHorizontalOffset:
            mHorizOffset = TweakFloat(value);
            break;
        case kVerticalOffset:
            mVertOffset = TweakFloat(value);
            break;
        case kRimAsKey:
            mRimAsKey = TweakWord(value);
            break;
        case kColour:
            mColour = UnpackLightColour(TweakWord(value));
            break;
        case kIntensity:
            mIntensity = TweakFloat(value);
            break;
        case kLocal:
            mLocalLight = TweakWord(value);
            break;
        default:
            break;
    }
    // Repacked whatever changed, since both the colour and the intensity feed it.
    mRGBA = PackLightColour(mColour, mIntensity);
    ReadPlacement();
    SettingsUpdate();
}

// Only the placement can have changed, so the packed colour is used as it stands.
void cPluginLight::TweakPosition() {
    ReadPlacement();
    SettingsUpdate();
}

// Rewrites the whole slot from the plug-in's fields. The level's cell mask is worked out first,
// then the type picks the setter, and fields that the setter takes no argument for are written
// directly.
void cPluginLight::SettingsUpdate() {
    cLightSettings& settings = cLights::Singleton.world_lights;
    cLight* light = settings.GetLight(mLightHandle);
    if (light == nullptr) {
        return;  // every slot was taken when this light was made
    }
    // A byte of 128 stands for 1.0, so the brightest channel is 255 / 128, about 1.99. White at
    // intensity 1 packs to 127 and comes out at about 0.99.
    cVector colour(static_cast<float>(mRGBA & 0xFFu) / 128.0f, static_cast<float>((mRGBA >> 8) & 0xFFu) / 128.0f,
                   static_cast<float>((mRGBA >> 16) & 0xFFu) / 128.0f, 0.0f);
    light->lightset = static_cast<cLight::LightSet>(mLightSet);
    std::uint32_t flags = mShadowCast != 0 ? cLight::FLAG_SHADOW : 0u;
    // A modulation of exactly 0 leaves the flag off; any other value, even a negative one, sets
    // it.
    if (mModulation != 0.0f) {
        flags |= cLight::FLAG_MODULATED;
    }
    Visibility::CellMask mask;
    const Visibility::VisibilityModule& visibility = Visibility::VisibilityModule::msSingleton;
    // Without a local light or a loaded level the mask keeps its default value.
    if (mLocalLight != 0 && visibility.GetLevel() != nullptr) {
        // The radius counts only for the with-radius kind; other local lights use a sphere of
        // radius 0, which is just their position.
        const float radius = mLocalLight == cLight::LOCALMASK_WITH_RADIUS ? mRadius : 0.0f;
        mask = visibility.CellMaskFromSphere(cVector(mPosition.x, mPosition.y, mPosition.z, radius));
    }
    const auto localType = static_cast<cLight::LocalMaskType>(mLocalLight);
    // The hybrid's direction is the way the light shines, so it is negated to point back towards
    // the source.
    const cVector lightward(-mDirection.x, -mDirection.y, -mDirection.z, 0.0f);
    switch (mType) {
        case kAmbient:
            colour.w = 1.0f;
            settings.SetAmbientLight(mLightHandle, colour);
            light->modulation = mModulation;
            // The ambient setter takes no flags, so they are stored here.
            light->flags = flags;
            break;
        case kDirectional:
            settings.SetDirectionalLight(mLightHandle, colour, lightward, flags);
            light->modulation = mModulation;
            light->shadow_level = mShadowLevel;
            light->position = mPosition;
            light->size = mRadius;
            // The fall-off start is a percentage of the radius: 25 with a radius of 80 starts at
            // 20.
            light->falloff_start = 0.01f * mFallOffStart * mRadius;
            break;
        case kPoint:
            settings.SetPointLight(mLightHandle, colour, mPosition, mRadius, 0.01f * mFallOffStart * mRadius, flags);
            light->modulation = mModulation;
            light->shadow_level = mShadowLevel;
            break;
        case kRim:
            // A zero vector is passed unless the rim light is to act as a key light, so the
            // hybrid's direction matters only in that case.
            settings.SetRimLight(mLightHandle, colour, mRimAsKey != 0 ? lightward : VectorZero, mHorizOffset,
                                 mVertOffset, flags);
            light->modulation = mModulation;
            light->shadow_level = mShadowLevel;
            break;
        default:
            // An unknown type turns the light off but keeps its slot, so a later tweak to a known
            // type can bring it back. The change is still signalled, and the mask fields are left
            // alone.
            settings.SetLightType(mLightHandle, cLight::eNONE);
            cLights::Singleton.SetChanged(true);
            return;
    }
    light->localmask_type = localType;
    light->localmask = mask;
    cLights::Singleton.SetChanged(true);
}

// Clearing the handle makes a second call do nothing, so a slot that has since gone to another
// light is not destroyed.
void cPluginLight::DeInit() {
    if (mLightHandle != cLightSettings::kNone) {
        cLights::Singleton.world_lights.DestroyLight(mLightHandle);
        mLightHandle = cLightSettings::kNone;
        cLights::Singleton.SetChanged(true);
    }
}

namespace {

// Float settings go through the same 32-bit entries as the integers. The numbers come from the
// enum that Tweak switches on, which keeps the two in step.
HybridAttributeEntry gPluginLightMetaTags[] = {
    AttrU32(cPluginLight::kType, "Type", SeedOffset(&cPluginSeedLight::mType)),
    AttrU32(cPluginLight::kShadowCast, "ShadowCast", SeedOffset(&cPluginSeedLight::mShadowCast)),
    AttrU32(cPluginLight::kShadowLevel, "ShadowLevel", SeedOffset(&cPluginSeedLight::mShadowLevel)),
    AttrU32(cPluginLight::kModulation, "Modulation", SeedOffset(&cPluginSeedLight::mModulation)),
    AttrU32(cPluginLight::kRadius, "Radius", SeedOffset(&cPluginSeedLight::mRadius)),
    AttrU32(cPluginLight::kFallOffStart, "FallOffStart", SeedOffset(&cPluginSeedLight::mFallOffStart)),
    AttrU32(cPluginLight::kLightAll, "LightAll", SeedOffset(&cPluginSeedLight::mLSGlobal)),
    AttrU32(cPluginLight::kLightPeople, "LightPeople", SeedOffset(&cPluginSeedLight::mLSPeople)),
    AttrU32(cPluginLight::kLightCreature, "LightCreature", SeedOffset(&cPluginSeedLight::mLSCreature)),
    AttrU32(cPluginLight::kLightProp, "LightProp", SeedOffset(&cPluginSeedLight::mLSProp)),
    AttrU32(cPluginLight::kHorizontalOffset, "HorizontalOffset", SeedOffset(&cPluginSeedLight::mOffsetH)),
    AttrU32(cPluginLight::kVerticalOffset, "VerticalOffset", SeedOffset(&cPluginSeedLight::mOffsetV)),
    AttrU32(cPluginLight::kRimAsKey, "RimAsKey", SeedOffset(&cPluginSeedLight::mRimAsKey)),
    AttrU32(cPluginLight::kColour, "Colour", SeedOffset(&cPluginSeedLight::mColour)),
    AttrU32(cPluginLight::kIntensity, "Intensity", SeedOffset(&cPluginSeedLight::mIntensity)),
    AttrU32(cPluginLight::kLocal, "Local", SeedOffset(&cPluginSeedLight::mLocalLight)),
    AttrEnd(),
};
HybridAttributeTable gPluginLightAttributeTable(gPluginLightMetaTags);
}  // namespace

HybridPluginInfo& cPluginLightRegistration() {
    // A function-local static is built on the first call and only once, so the light registers a
    // single time whichever caller comes first.
    static HybridPluginInfo info("cPluginLight", &cPluginLight::mBaseID, cPluginLight::kEnum, sizeof(cPluginLight),
                                 sizeof(cPluginSeedLight), &gPluginLightAttributeTable, &HybridPluginSeedLight_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gPluginLightInfo = cPluginLightRegistration();

}  // namespace
