// The post-processing plug-ins' behaviour records as they lie in an effect image: big-endian, each beginning
// with the link to the next record of its descriptor. A record's shared material is kept as a handle: its
// place in its plug-in's material manager, one-based, 0 for none.
#pragma once
#include <cstddef>
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"

namespace Pyra::PostPro {

using Bin::BeF32;
using Bin::BeI32;
using Bin::BeU32;

struct sMip {
    BeF32 mU0, mU1, mV0, mV1;
    BeU32 mRGBA;
};

// Bloom and gloom share the layout.
struct cPyraPostProBehaviourBloom {
    Bin::Link mpNext;
    sMip mMips[4];
    BeF32 mLuminance;  // 0x54
    BeU32 mpMaterials;
    BeU32 mpRenderMaterials;
};
using cPyraPostProBehaviourGloom = cPyraPostProBehaviourBloom;

struct cPyraPostProBehaviourBulge {
    Bin::Link mpNext;
    BeF32 mBase, mFreq, mAmp, mSize, mClampMin, mClampMax;
    BeI32 mRadSteps, mArcSteps;  // 0x1C
    BeU32 mpMaterials, mpRenderMaterials;
};

struct cPyraPostProBehaviourCameraShake {
    static constexpr std::uint32_t kAlignment = 16;
    static constexpr std::uint32_t kFlagDecay = 0x1;
    Bin::Link mpNext;
    std::byte mPad[12];
    Bin::Vec mPosBase;      // 0x10
    Bin::Vec mRotBase;      // 0x20
    BeF32 mDecayRadiusMin;  // 0x30
    BeF32 mDecayRadiusMax;
    BeU32 mFlags;                          // 0x38
    Bin::cParticleWaveForm mWaveForms[6];  // 0x3C: position x, y, z, rotation x, y, z
    std::byte mPad2[4];
};

struct cPyraPostProBehaviourFastTint {
    Bin::Link mpNext;
    BeU32 mRGBA;
};

struct cPyraPostProBehaviourFlexibleTint {
    Bin::Link mpNext;
    BeU32 mRGBA, mBlendMode;
    BeU32 mpMaterials, mpRenderMaterials;
};

struct cPyraPostProBehaviourLens {
    Bin::Link mpNext;
    BeF32 mStretch, mZoom;
    BeU32 mStepsX, mStepsY;
    BeU32 mpMaterials, mpRenderMaterials;
};

struct cPyraPostProBehaviourMotionBlur {
    Bin::Link mpNext;
    BeF32 mBlurriness;
};

struct cPyraPostProBehaviourTextureTint {
    enum eTintType : std::uint32_t { kFull, kQuadrant, kProcedural };
    Bin::Link mpNext;
    BeU32 mRGBA, mBlendMode, mTintType, mDivisions;
    BeF32 mInnerRadius, mOuterRadius;
    BeU32 mTexRepeat;  // 0x1C
    BeU32 mpMaterial, mpRenderMaterial;
};

static_assert(sizeof(cPyraPostProBehaviourBloom) == Bin::kPostProPlugins[0].mSize);
static_assert(sizeof(cPyraPostProBehaviourBulge) == Bin::kPostProPlugins[1].mSize);
static_assert(sizeof(cPyraPostProBehaviourCameraShake) == Bin::kPostProPlugins[2].mSize);
static_assert(offsetof(cPyraPostProBehaviourCameraShake, mWaveForms) == 60);
static_assert(sizeof(cPyraPostProBehaviourFastTint) == Bin::kPostProPlugins[3].mSize);
static_assert(sizeof(cPyraPostProBehaviourFlexibleTint) == Bin::kPostProPlugins[4].mSize);
static_assert(sizeof(cPyraPostProBehaviourLens) == Bin::kPostProPlugins[6].mSize);
static_assert(sizeof(cPyraPostProBehaviourMotionBlur) == Bin::kPostProPlugins[7].mSize);
static_assert(sizeof(cPyraPostProBehaviourTextureTint) == Bin::kPostProPlugins[8].mSize);
static_assert(offsetof(cPyraPostProBehaviourBloom, mLuminance) == 84 &&
              offsetof(cPyraPostProBehaviourBulge, mRadSteps) == 28);

}  // namespace Pyra::PostPro
