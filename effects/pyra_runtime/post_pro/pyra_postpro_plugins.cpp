/*
 * Defines the post-processing plug-ins, the starting values of their behaviour records and the way
 * two records are blended into one. A record is first filled by BehaviourInit or
 * BehaviourSetDefaults; RenderInit then takes a shared material and writes its handle into two
 * neighbouring fields. Lerp mixes quantities, switches or copies kinds, and takes the drawing
 * handle from the second record, which RenderMaterial later turns back into a material.
 * RenderDeInit gives the reference back through the first field. Initialising must come before
 * RenderInit, because it clears both handles.
 */
#include "effects/pyra_runtime/post_pro/pyra_postpro_plugins.h"

#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_member_lerp.h"
#include "foundation/maths/colour8.h"
#include "foundation/maths/float_convert.h"

cPyraState gPyraState;

// Bloom and gloom are two objects of one class, told apart by name, keyword table, material pool
// and default luminance.
cPyraPostProPluginBloom gPyraPostProPluginBloom("BLOOM", &gPyraPostProPluginBloomTokenTable,
                                                &gPyraPostProBloomMaterialManager, 1.0f);
cPyraPostProPluginBulge gPyraPostProPluginBulge;
cPyraPostProPluginCameraShake gPyraPostProPluginCameraShake;
cPyraPostProPluginFastTint gPyraPostProPluginFastTint;
cPyraPostProPluginFlexibleTint gPyraPostProPluginFlexibleTint;
cPyraPostProPluginBloom gPyraPostProPluginGloom("GLOOM", &gPyraPostProPluginGloomTokenTable,
                                                &gPyraPostProGloomMaterialManager, 0.5f);
cPyraPostProPluginLens gPyraPostProPluginLens;
cPyraPostProPluginMotionBlur gPyraPostProPluginMotionBlur;
cPyraPostProPluginTextureTint gPyraPostProPluginTextureTint;

namespace {

using namespace Pyra::PostPro;

// A null pointer stays null through the cast, which is what the callers' null tests rely on.
template <class Record>
Record* As(void* b) {
    return static_cast<Record*>(b);
}
template <class Record>
const Record* As(const void* b) {
    return static_cast<const Record*>(b);
}

// Gives a at t = 0 and b at t = 1; 2 and 6 at 0.25 give 1.5 + 1.5 = 3. t is not clamped, so values
// outside 0 to 1 extrapolate.
float PostProMix(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}

// Both inputs are read before out is written, so out may be the same field as a or b.
void PostProMix(Pyra::Bin::BeF32& out, const Pyra::Bin::BeF32& a, const Pyra::Bin::BeF32& b, float t) {
    out.Set(PostProMix(a.Get(), b.Get(), t));
}

// The colours are unpacked for the blend: mixing the packed words as plain numbers would carry
// from one channel into the next.
std::uint32_t PostProColour(const Pyra::Bin::BeU32& a, const Pyra::Bin::BeU32& b, float t) {
    return cColour8::Lerp(cColour8(a.Get()), cColour8(b.Get()), t).m_RGBA;
}

// Truncated toward zero into an unsigned count (negative values are 0).
std::uint32_t PostProUnsigned(float f) {
    // The limits are tested before the cast because converting a float outside the target's range
    // is undefined in C++. 7.9 gives 7, -3 gives 0 and 5e9 gives 0xFFFFFFFF.
    return f <= 0.0f ? 0u : (f >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(f));
}

// The same byte, 128 of 255, in all four channels, so the value does not depend on channel order.
constexpr std::uint32_t kGrey = 0x80808080u;

}  // namespace

// Takes one reference but writes its handle twice: the first field stands for the reference, the
// second is the one drawing reads. The record must therefore hold these two 32-bit fields side by
// side at mMaterialAt. When the pool is full, Register gives null and both fields become 0. Pair
// each call with RenderDeInit, since a repeat overwrites the handle of the reference already held.
void cPyraPostProPluginSC::RenderInit(void* behaviour, Pyra::Bin::cPyraPostProDescriptor& descriptor) const {
    if (mpMaterials == nullptr || behaviour == nullptr) {
        return;
    }
    const std::uint32_t handle = mpMaterials->HandleOf(mpMaterials->Register(&descriptor));
    auto* const fields = reinterpret_cast<Pyra::Bin::BeU32*>(static_cast<std::byte*>(behaviour) + mMaterialAt);
    fields[0].Set(handle);
    fields[1].Set(handle);
}

void cPyraPostProPluginSC::RenderDeInit(void* behaviour, Pyra::Bin::cPyraPostProDescriptor&) const {
    if (mpMaterials == nullptr || behaviour == nullptr) {
        return;
    }
    // Releases through the first field, because the second may be a copy that Lerp took from
    // another record.
    auto* const field = reinterpret_cast<Pyra::Bin::BeU32*>(static_cast<std::byte*>(behaviour) + mMaterialAt);
    if (cPyraPostProPluginMaterialSC* const m = mpMaterials->FromHandle(field->Get())) {
        mpMaterials->UnRegister(m);
        // With the field at 0, FromHandle gives null, so a repeated call does not drop a reference
        // that belongs to someone else.
        field->Set(0);
    }
}

cPyraPostProPluginMaterialSC* cPyraPostProPluginSC::RenderMaterial(const void* behaviour) const {
    if (mpMaterials == nullptr || behaviour == nullptr) {
        return nullptr;
    }
    const auto* const fields =
        reinterpret_cast<const Pyra::Bin::BeU32*>(static_cast<const std::byte*>(behaviour) + mMaterialAt);
    // Reads the second field, the one Lerp fills in, so a blended record draws with the material
    // of its second source. Handle 0 gives null.
    return mpMaterials->FromHandle(fields[1].Get());
}

// Bloom and gloom.
cPyraPostProPluginBloom::cPyraPostProPluginBloom(const char* name, const cPyraTokenTable* table,
                                                 cPyraPostProPluginMaterialManagerSC* materials, float luminance)
    : cPyraPostProPluginSC(name, sizeof(cPyraPostProBehaviourBloom), table, true, materials,
                           offsetof(cPyraPostProBehaviourBloom, mpMaterials)),
      mDefaultLuminance(luminance) {}

void cPyraPostProPluginBloom::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourBloom>(behaviour)) {
        // Each mip starts out spanning the full 0 to 1 texture range with a zero colour; the
        // defaults then give a colour to the first one only.
        for (sMip& mip : b->mMips) {
            mip.mU0.Set(0.0f);
            mip.mU1.Set(1.0f);
            mip.mV0.Set(0.0f);
            mip.mV1.Set(1.0f);
            mip.mRGBA.Set(0);
        }
        b->mLuminance.Set(0.0f);
        // Only clears the handles and releases nothing, so a record that still holds a material
        // must go through RenderDeInit first.
        b->mpMaterials.Set(0);
        b->mpRenderMaterials.Set(0);
    }
}

void cPyraPostProPluginBloom::BehaviourSetDefaults(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourBloom>(behaviour)) {
        // Comes first because it resets every field written below; the other defaults in this file
        // that call it rely on the same order.
        BehaviourInit(b);
        b->mMips[0].mRGBA.Set(kGrey);
        b->mLuminance.Set(mDefaultLuminance);
    }
}

void cPyraPostProPluginBloom::Lerp(void* out, const void* a, const void* b, float t) const {
    // The base blend covers the members in the keyword table. The drawing handle is a slot number,
    // where a mix of 2 and 4 would name the unrelated slot 3, so it is copied from b afterwards.
    cPyraPostProPlugin::Lerp(out, a, b, t);
    if (out != nullptr && a != nullptr && b != nullptr) {
        As<cPyraPostProBehaviourBloom>(out)->mpRenderMaterials = As<cPyraPostProBehaviourBloom>(b)->mpRenderMaterials;
    }
}

// Bulge.
cPyraPostProPluginBulge::cPyraPostProPluginBulge()
    : cPyraPostProPluginSC("BULGE", sizeof(cPyraPostProBehaviourBulge), &gPyraPostProPluginBulgeTokenTable, false,
                           &gPyraPostProBulgeMaterialManager, offsetof(cPyraPostProBehaviourBulge, mpMaterials)) {}

void cPyraPostProPluginBulge::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourBulge>(behaviour)) {
        // Starts with no amplitude and no size, clamped to 0 to 1; BehaviourSetDefaults gives it a
        // visible shape and widens the clamp to -1 to 1.
        b->mBase.Set(0.0f);
        b->mFreq.Set(0.0f);
        b->mAmp.Set(0.0f);
        b->mSize.Set(0.0f);
        b->mClampMin.Set(0.0f);
        b->mClampMax.Set(1.0f);
        b->mRadSteps.Set(16);
        b->mArcSteps.Set(16);
        b->mpMaterials.Set(0);
        b->mpRenderMaterials.Set(0);
    }
}

void cPyraPostProPluginBulge::BehaviourSetDefaults(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourBulge>(behaviour)) {
        BehaviourInit(b);
        b->mFreq.Set(1.0f);
        b->mAmp.Set(0.5f);
        b->mSize.Set(0.5f);
        b->mClampMin.Set(-1.0f);
    }
}

// Blends member by member without the keyword table. A missing b is replaced by a, so the result
// keeps a's values; a missing out or a leaves everything untouched.
void cPyraPostProPluginBulge::Lerp(void* out, const void* a, const void* b, float t) const {
    auto* const o = As<cPyraPostProBehaviourBulge>(out);
    const auto* const pa = As<cPyraPostProBehaviourBulge>(a);
    const auto* const pb = b != nullptr ? As<cPyraPostProBehaviourBulge>(b) : pa;
    if (o == nullptr || pa == nullptr) {
        return;
    }
    PostProMix(o->mAmp, pa->mAmp, pb->mAmp, t);
    PostProMix(o->mBase, pa->mBase, pb->mBase, t);
    PostProMix(o->mClampMin, pa->mClampMin, pb->mClampMin, t);
    PostProMix(o->mClampMax, pa->mClampMax, pb->mClampMax, t);
    PostProMix(o->mSize, pa->mSize, pb->mSize, t);
    // Step counts are mixed as floats and cut to whole steps: 16 and 8 at t = 0.3 give 11.2 + 2.4
    // = 13.6, so 13.
    o->mArcSteps.Set(TruncateToInt32(
        PostProMix(static_cast<float>(pa->mArcSteps.Get()), static_cast<float>(pb->mArcSteps.Get()), t)));
    o->mRadSteps.Set(TruncateToInt32(
        PostProMix(static_cast<float>(pa->mRadSteps.Get()), static_cast<float>(pb->mRadSteps.Get()), t)));
    // The frequency is not mixed: b's value holds for the whole blend, from t = 0 on.
    o->mFreq = pb->mFreq;
    o->mpRenderMaterials = pb->mpRenderMaterials;
}

// Camera shake.
cPyraPostProPluginCameraShake::cPyraPostProPluginCameraShake()
    : cPyraPostProPluginSC("CAMERASHAKE", sizeof(cPyraPostProBehaviourCameraShake),
                           &gPyraPostProPluginCameraShakeTokenTable, true) {}

void cPyraPostProPluginCameraShake::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourCameraShake>(behaviour)) {
        for (Pyra::Bin::cParticleWaveForm& w : b->mWaveForms) {
            // The wave form is reset as a whole first, so nothing of its earlier contents survives
            // in members not set below.
            w = Pyra::Bin::cParticleWaveForm{};
            w.mType.Set(6);  // SIN
            w.mFreq.Set(1.0f);
            w.mAmp.Set(1.0f);
            w.mClampMax.Set(1.0f);
        }
        b->mFlags.Set(0);
        b->mDecayRadiusMin.Set(0.0f);
        b->mDecayRadiusMax.Set(0.0f);
        b->mPosBase.Set(0.0f, 0.0f, 0.0f, 0.0f);
        b->mRotBase.Set(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void cPyraPostProPluginCameraShake::BehaviourSetDefaults(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourCameraShake>(behaviour)) {
        // The wave forms keep their values from BehaviourInit; only the outer decay radius and one
        // component each of the position and rotation bases are raised from 0.
        BehaviourInit(b);
        b->mDecayRadiusMax.Set(25.0f);
        b->mPosBase.Set(0.0f, 0.1f, 0.0f, 0.0f);
        b->mRotBase.Set(0.0f, 0.0f, 0.2f, 0.0f);
    }
}

void cPyraPostProPluginCameraShake::Lerp(void* out, const void* a, const void* b, float t) const {
    // Runs before the copies below, so that they replace whatever it wrote to the wave types and
    // flags.
    cPyraPostProPlugin::Lerp(out, a, b, t);
    if (out == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    auto* const o = As<cPyraPostProBehaviourCameraShake>(out);
    const auto* const pb = As<cPyraPostProBehaviourCameraShake>(b);
    for (int i = 0; i < 6; ++i) {
        // A wave type is a code, not an amount: halfway between 6 and 2 would be 4, a different
        // wave altogether. It is taken from b, as are the flags.
        o->mWaveForms[i].mType = pb->mWaveForms[i].mType;
    }
    o->mFlags = pb->mFlags;
}

// Fast tint.
cPyraPostProPluginFastTint::cPyraPostProPluginFastTint()
    : cPyraPostProPluginSC("FASTTINT", sizeof(cPyraPostProBehaviourFastTint), &gPyraPostProPluginFastTintTokenTable,
                           true) {}

void cPyraPostProPluginFastTint::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourFastTint>(behaviour)) {
        b->mRGBA.Set(kGrey);
    }
}

void cPyraPostProPluginFastTint::Lerp(void* out, const void* a, const void* b, float t) const {
    auto* const o = As<cPyraPostProBehaviourFastTint>(out);
    const auto* const pa = As<cPyraPostProBehaviourFastTint>(a);
    // Without b, a is blended with itself, so the caller gets a's colour rather than a failure.
    const auto* const pb = b != nullptr ? As<cPyraPostProBehaviourFastTint>(b) : pa;
    if (o != nullptr && pa != nullptr) {
        o->mRGBA.Set(PostProColour(pa->mRGBA, pb->mRGBA, t));
    }
}

// Flexible tint.
cPyraPostProPluginFlexibleTint::cPyraPostProPluginFlexibleTint()
    : cPyraPostProPluginSC("FLEXIBLETINT", sizeof(cPyraPostProBehaviourFlexibleTint),
                           &gPyraPostProPluginFlexibleTintTokenTable, false, &gPyraPostProFlexibleTintMaterialManager,
                           offsetof(cPyraPostProBehaviourFlexibleTint, mpMaterials)) {}

void cPyraPostProPluginFlexibleTint::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourFlexibleTint>(behaviour)) {
        b->mRGBA.Set(kGrey);
        b->mBlendMode.Set(0);  // COPYRGB
        // 0 means no material yet; RenderInit fills in both handles once the descriptor is known.
        b->mpMaterials.Set(0);
        b->mpRenderMaterials.Set(0);
    }
}

void cPyraPostProPluginFlexibleTint::Lerp(void* out, const void* a, const void* b, float t) const {
    auto* const o = As<cPyraPostProBehaviourFlexibleTint>(out);
    const auto* const pa = As<cPyraPostProBehaviourFlexibleTint>(a);
    const auto* const pb = b != nullptr ? As<cPyraPostProBehaviourFlexibleTint>(b) : pa;
    if (o == nullptr || pa == nullptr) {
        return;
    }
    o->mRGBA.Set(PostProColour(pa->mRGBA, pb->mRGBA, t));
    // A blend mode cannot be mixed, so it switches halfway: a's mode at t = 0.49, b's from 0.5.
    // The drawing handle does not wait for that and is b's throughout.
    o->mBlendMode = t < 0.5f ? pa->mBlendMode : pb->mBlendMode;
    o->mpRenderMaterials = pb->mpRenderMaterials;
}

// Lens.
cPyraPostProPluginLens::cPyraPostProPluginLens()
    : cPyraPostProPluginSC("LENS", sizeof(cPyraPostProBehaviourLens), &gPyraPostProPluginLensTokenTable, false,
                           &gPyraPostProLensMaterialManager, offsetof(cPyraPostProBehaviourLens, mpMaterials)) {}

void cPyraPostProPluginLens::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourLens>(behaviour)) {
        // No stretch and no zoom, on a grid of 16 by 16 steps.
        b->mStretch.Set(0.0f);
        b->mZoom.Set(0.0f);
        b->mStepsX.Set(16);
        b->mStepsY.Set(16);
        b->mpMaterials.Set(0);
        b->mpRenderMaterials.Set(0);
    }
}

void cPyraPostProPluginLens::Lerp(void* out, const void* a, const void* b, float t) const {
    auto* const o = As<cPyraPostProBehaviourLens>(out);
    const auto* const pa = As<cPyraPostProBehaviourLens>(a);
    const auto* const pb = b != nullptr ? As<cPyraPostProBehaviourLens>(b) : pa;
    if (o == nullptr || pa == nullptr) {
        return;
    }
    PostProMix(o->mStretch, pa->mStretch, pb->mStretch, t);
    PostProMix(o->mZoom, pa->mZoom, pb->mZoom, t);
    // The counts are unsigned, so the mix goes through the clamping conversion: 16 and 32 at t =
    // 0.4 give 9.6 + 12.8 = 22.4, so 22, and an extrapolated negative becomes 0.
    o->mStepsX.Set(
        PostProUnsigned(PostProMix(static_cast<float>(pa->mStepsX.Get()), static_cast<float>(pb->mStepsX.Get()), t)));
    o->mStepsY.Set(
        PostProUnsigned(PostProMix(static_cast<float>(pa->mStepsY.Get()), static_cast<float>(pb->mStepsY.Get()), t)));
    o->mpRenderMaterials = pb->mpRenderMaterials;
}

// Motion blur.
cPyraPostProPluginMotionBlur::cPyraPostProPluginMotionBlur()
    : cPyraPostProPluginSC("MOTIONBLUR", sizeof(cPyraPostProBehaviourMotionBlur),
                           &gPyraPostProPluginMotionBlurTokenTable, true) {}

void cPyraPostProPluginMotionBlur::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourMotionBlur>(behaviour)) {
        b->mBlurriness.Set(0.0f);
    }
}

void cPyraPostProPluginMotionBlur::BehaviourSetDefaults(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourMotionBlur>(behaviour)) {
        // BehaviourInit is not called first, because this is the only member it sets.
        b->mBlurriness.Set(0.5f);
    }
}

void cPyraPostProPluginMotionBlur::Lerp(void* out, const void* a, const void* b, float t) const {
    auto* const o = As<cPyraPostProBehaviourMotionBlur>(out);
    const auto* const pa = As<cPyraPostProBehaviourMotionBlur>(a);
    const auto* const pb = b != nullptr ? As<cPyraPostProBehaviourMotionBlur>(b) : pa;
    if (o != nullptr && pa != nullptr) {
        PostProMix(o->mBlurriness, pa->mBlurriness, pb->mBlurriness, t);
    }
}

// Texture tint (its drawing is with the camera shake's in pyra_postpro_render.cpp).
cPyraPostProPluginTextureTint::cPyraPostProPluginTextureTint()
    : cPyraPostProPluginSC("TEXTURETINT", sizeof(cPyraPostProBehaviourTextureTint),
                           &gPyraPostProPluginTextureTintTokenTable, true, &gPyraPostProTextureTintMaterialManager,
                           offsetof(cPyraPostProBehaviourTextureTint, mpMaterial)) {}

void cPyraPostProPluginTextureTint::BehaviourInit(void* behaviour) const {
    if (auto* b = As<cPyraPostProBehaviourTextureTint>(behaviour)) {
        b->mRGBA.Set(kGrey);
        // The same mode the tint's material is given in its Init, so a fresh record and a fresh
        // material agree.
        b->mBlendMode.Set(24);  // DESTMINUSSRC
        b->mTintType.Set(cPyraPostProBehaviourTextureTint::kFull);
        b->mDivisions.Set(0);
        b->mInnerRadius.Set(0.5f);
        b->mOuterRadius.Set(2.0f);
        b->mTexRepeat.Set(1);
        b->mpMaterial.Set(0);
        b->mpRenderMaterial.Set(0);
    }
}

void cPyraPostProPluginTextureTint::Lerp(void* out, const void* a, const void* b, float t) const {
    auto* const o = As<cPyraPostProBehaviourTextureTint>(out);
    const auto* const pa = As<cPyraPostProBehaviourTextureTint>(a);
    const auto* const pb = b != nullptr ? As<cPyraPostProBehaviourTextureTint>(b) : pa;
    if (o == nullptr || pa == nullptr) {
        return;
    }
    o->mRGBA.Set(PostProColour(pa->mRGBA, pb->mRGBA, t));
    o->mBlendMode = t < 0.5f ? pa->mBlendMode : pb->mBlendMode;
    // The tint type is a kind like the blend mode, and both switch at the same t, so the result
    // never pairs one record's mode with the other's type.
    o->mTintType = t < 0.5f ? pa->mTintType : pb->mTintType;
    // The difference is taken in float because the counts are unsigned: from 8 to 2, y - x would
    // wrap to a huge number, while here t = 0.5 gives 8 - 3 = 5. Fractions are cut, so 1 to 4 at
    // 0.5 gives 2.
    const auto step = [t](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint32_t>(
            TruncateToInt32(static_cast<float>(x) + t * (static_cast<float>(y) - static_cast<float>(x))));
    };
    o->mDivisions.Set(step(pa->mDivisions.Get(), pb->mDivisions.Get()));
    o->mTexRepeat.Set(step(pa->mTexRepeat.Get(), pb->mTexRepeat.Get()));
    o->mInnerRadius.Set(pa->mInnerRadius.Get() + t * (pb->mInnerRadius.Get() - pa->mInnerRadius.Get()));
    o->mOuterRadius.Set(pa->mOuterRadius.Get() + t * (pb->mOuterRadius.Get() - pa->mOuterRadius.Get()));
    // Only the drawing handle is copied; mpMaterial in out is left alone, so blending does not
    // make out an owner of b's reference.
    o->mpRenderMaterial = pb->mpRenderMaterial;
}
