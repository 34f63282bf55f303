// The geometry shapes' parameter records as they lie in an effect image (or are built on the heap the same
// way): big-endian, each beginning with the link to the next record of its descriptor; and the flags of a
// geometry descriptor.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "effects/pyra_runtime/pyra_image.h"

namespace Pyra::Geom {

inline constexpr std::uint32_t kFlagInfinite = 0x1;
inline constexpr std::uint32_t kFlagRepeat = 0x2;
inline constexpr std::uint32_t kFlagTrajPos = 0x4;
inline constexpr std::uint32_t kFlagTrajScale = 0x8;
inline constexpr std::uint32_t kFlagTrajRot = 0x10;
inline constexpr std::uint32_t kFlagPivot = 0x20;
inline constexpr std::uint32_t kFlagAxis = 0x40;
inline constexpr std::uint32_t kFlagDotProd = 0x80;
inline constexpr std::uint32_t kFlagCamFace = 0x100;
inline constexpr std::uint32_t kFlagDisabled = 0x200;
inline constexpr std::uint32_t kFlagLit = 0x400;

// The most rings and gores a sphere, and sides a cylinder, is built with: the sphere's strip array holds
// 2 x 32 + 2 vertices.
inline constexpr std::uint32_t kMaxSubdivisions = 32;

// The defaults of a new descriptor, for the runtime and the effect text alike: infinite, no fades, unit
// scale, centred pivot, waves off.
inline void DescriptorInit(Bin::cPyraGeomDescriptor& d) {
    d = Bin::cPyraGeomDescriptor{};
    d.mDotProdMax.Set(1.0f);
    d.mDotProdMin.Set(1.0f);
    d.mDotProdMul.Set(1.0f);
    d.mFlags.Set(kFlagInfinite);
    for (Bin::cPyraTrajectory* tr : {&d.mPos, &d.mScale, &d.mRot}) {
        for (Bin::cParticleWaveForm* w : {&tr->mWaveFormX, &tr->mWaveFormY, &tr->mWaveFormZ}) {
            w->mFreq.Set(1.0f);
            w->mAmp.Set(1.0f);
            w->mClampMax.Set(1.0f);
        }
    }
    d.mScale.mPosBase.Set(1.0f, 1.0f, 1.0f, 0.0f);
    d.mPivot.Set(0.5f, 0.5f, 0.5f, 0.0f);
}

struct cPyraGeomBehaviourCube {
    Bin::Link mpNext;
    Bin::BeF32 mWidth, mHeight, mDepth;
};
struct cPyraGeomBehaviourCylinder {
    Bin::Link mpNext;
    Bin::BeF32 mBotWidth, mTopWidth, mHeight;
    Bin::BeU32 mSubdivisions;
};
struct cPyraGeomBehaviourQuad {
    Bin::Link mpNext;
    Bin::BeF32 mWidth, mHeight, mDotProdBase, mDotProdScale;
};
struct cPyraGeomBehaviourSphere {
    Bin::Link mpNext;
    Bin::BeF32 mRadius, mHeight, mU0, mU1, mV0, mV1;
    Bin::BeU32 mSubdivisions;
};
struct cPyraGeomBehaviourSpline {
    Bin::Link mpNext;
    Bin::BeU32 mControlPointCount;
    Bin::BeF32 mWidth, mWobble;
};
static_assert(sizeof(cPyraGeomBehaviourCube) == Bin::kGeomPlugins[0].mSize);
static_assert(sizeof(cPyraGeomBehaviourCylinder) == Bin::kGeomPlugins[1].mSize);
static_assert(sizeof(cPyraGeomBehaviourQuad) == Bin::kGeomPlugins[2].mSize);
static_assert(sizeof(cPyraGeomBehaviourSpline) == Bin::kGeomPlugins[3].mSize);
static_assert(sizeof(cPyraGeomBehaviourSphere) == Bin::kGeomPlugins[4].mSize);

}  // namespace Pyra::Geom
