// The records of a binary effect image, as they lie in the image: big-endian, every link a signed byte
// offset from the record that holds it until the loader turns it into a console address. Sizes and the
// offsets that the loader and the runtime read are pinned below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "platform/os/os_address_space.h"

namespace Pyra::Bin {

using Image::BeF32;
using Image::BeI32;
using Image::BeU32;
using Link = Image::BeI32;  // an offset in the file, a console address once loaded; 0 = none

// The loader compares this for equality before it follows any link, so an image of a higher or a
// lower version is refused alike.
inline constexpr std::uint32_t kVersion = 0x0001000F;

// Sixteen bytes with no padding, which the offsets of the larger records rely on. Set goes through
// the components' own Set, so values end up in the image's byte order.
struct Vec {
    BeF32 x, y, z, w;
    void Set(float vx, float vy, float vz, float vw) {
        x.Set(vx);
        y.Set(vy);
        z.Set(vz);
        w.Set(vw);
    }
};

// Six values, then their six variances in the same order. It holds no links, so loading writes
// nothing into it, and several behaviours may lead to the same waveform.
struct cParticleWaveForm {
    BeU32 mID;
    BeU32 mType;
    BeF32 mBase;
    BeF32 mPhase;
    BeF32 mFreq;
    BeF32 mAmp;
    BeF32 mClampMin;
    BeF32 mClampMax;
    BeF32 mBaseVariance;
    BeF32 mPhaseVariance;
    BeF32 mFreqVariance;
    BeF32 mAmpVariance;
    BeF32 mClampMinVariance;
    BeF32 mClampMaxVariance;
};
static_assert(sizeof(cParticleWaveForm) == 56);

// The root record, which has to lie at offset 0: its links count from there, so a stored 0x240 is
// simply file offset 0x240. Loading relocates the five effect links and sets mpBindings and mpNext
// to null, whatever the image stored.
struct cPyraEffectDefinition {
    BeU32 mVersion;     // 0x00
    BeU32 mNameHash;    // 0x04
    Link mpParticles;   // 0x08
    Link mpPostPro;     // 0x0C
    Link mpGeom;        // 0x10
    Link mpForces;      // 0x14
    Link mpLights;      // 0x18
    Link mpBindings;    // 0x1C
    Link mpNext;        // 0x20
};
static_assert(sizeof(cPyraEffectDefinition) == 36);

struct cPyraParticleEffect {
    BeU32 mHash;
    Link mpDescriptors;
    // Set to null on loading, so a definition has at most one particle effect record. Its
    // descriptors form the list.
    Link mpNext;
};
static_assert(sizeof(cPyraParticleEffect) == 12);

// Descriptor flags the loader and the image checks read.
inline constexpr std::uint32_t kDescriptorDisabled = 0x4000;

// A node of a tree: mpNext leads to the next sibling and mpChild to the first child, whose
// siblings follow through their own mpNext. The loader handles a node's behaviours and material,
// then its children, then the next sibling.
struct cParticleDescriptor {
    BeU32 mCycles;                   // 0x00
    BeF32 mPauseTime;                // 0x04
    BeF32 mPauseTimeVariance;        // 0x08
    BeF32 mRepeatTime;               // 0x0C
    BeF32 mRepeatTimeVariance;       // 0x10
    BeF32 mEmitterLifeBase;          // 0x14
    BeF32 mEmitterLifeVariance;      // 0x18
    BeU32 mEmitterLifeInfiniteFlag;  // 0x1C
    BeU32 mFlags;                    // 0x20
    BeU32 mLodGroup;                 // 0x24
    BeU32 mRenderGroup;              // 0x28
    BeU32 mShape;                    // 0x2C
    BeF32 mBlendLast;                // 0x30
    BeI32 mBehaviourCount;           // 0x34
    Link mpBehaviours;               // 0x38
    // A behaviour outside the mpBehaviours list. Its links are relocated like the others, but the
    // loader does not walk on from its mpNext.
    Link mpBehaviourTemp;            // 0x3C
    // Loading overwrites this with the relocated mpBehaviours, so the list starts at its first
    // entry. As with every rewritten field, the image is refused if another record's link, string
    // or checked value shares the word.
    Link mpBehaviour;                // 0x40
    Link mpMaterial;                 // 0x44
    Link mpName;                     // 0x48
    // At the top level loading always fills this in. In a child it must be null or lead back to
    // offset 0, and a null stays null.
    Link mpDef;                      // 0x4C
    // The stored value is ignored: loading writes null at the top level and the address of the
    // enclosing descriptor in a child.
    Link mpParent;                   // 0x50
    Link mpChild;                    // 0x54
    Link mpNext;                     // 0x58
};
static_assert(sizeof(cParticleDescriptor) == 92);
static_assert(offsetof(cParticleDescriptor, mpBehaviours) == 56 && offsetof(cParticleDescriptor, mpNext) == 88);

// 47 pairs of floats take 376 bytes and the two words after them bring it to 384, a multiple of
// 16. The loader neither checks nor changes the contents.
struct cParticleBehaviourBaseVarianceCompiled {
    BeF32 aData[47][2];
    BeU32 size;
    BeU32 dummy;
};
static_assert(sizeof(cParticleBehaviourBaseVarianceCompiled) == 384);

struct cParticleBehaviour {
    // The record size, 1168, is 73 times 16, so records laid end to end keep this alignment.
    static constexpr std::uint32_t kAlignment = 16;
    Vec mAccBase, mAccVariance, mAxisBase;
    Vec mOffsetRotXYZBase, mOffsetRotXYZVariance, mOffsetRotXYZVelBase, mOffsetRotXYZVelVariance;
    Vec mOffsetRotXYZAccBase, mOffsetRotXYZAccVariance;
    Vec mRotXYZBase, mRotXYZVariance, mRotXYZVelBase, mRotXYZVelVariance, mRotXYZAccBase, mRotXYZAccVariance;
    Vec mPivotPoint, mPosBase, mPosVariance, mRingRadius;
    Vec mSizeXYZBase, mSizeXYZVariance, mSizeXYZVelBase, mSizeXYZVelVariance, mSizeXYZAccBase, mSizeXYZAccVariance;
    Vec mVelBase, mVelVariance;       // 0x190
    Vec mRGBADiff;                    // 0x1B0
    Vec mColourStepsRGBAv[4];         // 0x1C0
    BeF32 mDivisors[4];               // 0x200
    BeU32 mRGBA0;                     // 0x210
    BeU32 mRGBA1;
    BeU32 mRGBABase;
    BeU32 mRGBAVar;
    BeU32 mColour[4];                 // 0x220
    BeF32 mColourTime[4];             // 0x230
    BeU32 mColourStepRGBA[4];         // 0x240
    BeF32 mRGBATime[4];               // 0x250
    BeU32 mColourSteps;               // 0x260
    BeU32 mRGBAVarianceMode;
    BeF32 mZero;
    BeF32 mAlphaFadeOutPlusInvOneMinusAlphaFadeOut;
    BeF32 mAlphaFadeInInv;            // 0x270
    BeF32 mNegInvOneMinusAlphaFadeOut;
    BeF32 mAlphaFadeIn;
    BeF32 mAlphaFadeOut;
    BeF32 mCellSize;                  // 0x280
    BeF32 mCloneScaleInTime;
    BeF32 mDragFactor;
    BeF32 mMass;
    BeF32 mSizeBase;                  // 0x290
    BeF32 mSizeVariance;
    BeF32 mSizeVelBase;
    BeF32 mSizeVelVariance;
    BeF32 mSizeAccBase;               // 0x2A0
    BeF32 mSizeAccVariance;
    BeF32 mEmissionRateBase;
    BeF32 mEmissionRateVariance;
    BeF32 mLifeBase;                  // 0x2B0
    BeF32 mLifeVariance;
    BeF32 mRadius;
    BeF32 mScale;
    BeU32 mEmissionCountClamp;        // 0x2C0
    BeU32 mFlags;
    // Each of the five waveform links counts from the start of the behaviour, not from the link
    // field: in a behaviour at 0x400, a stored 0x500 leads to 0x900.
    Link mpWaveFormX;                 // 0x2C8
    Link mpWaveFormY;
    Link mpWaveFormZ;
    Link mpWaveFormAlpha;
    Link mpWaveFormRGB;
    Link mpNext;                      // 0x2DC
    cParticleBehaviourBaseVarianceCompiled mBVCompiled;  // 0x2E0
    BeU32 mEmissionRateHasBeenScaled;  // 0x460
    BeU32 mEmissionCountClampVariance;
    BeF32 mEndOnAlphaFade;
    BeF32 mEndOnScale;
    BeF32 mEndOnStartAngle;           // 0x470
    BeF32 mEndOnEndAngle;
    BeF32 mTimeScale;
    BeF32 mTimeScaleVariance;
    BeU32 mRibbonParticleCount;       // 0x480
    // The fields end at 1156 bytes; these 12 round the record up to 1168.
    std::byte mPad[12];
};
static_assert(sizeof(cParticleBehaviour) == 1168);
static_assert(offsetof(cParticleBehaviour, mRGBA0) == 528 && offsetof(cParticleBehaviour, mFlags) == 708);
static_assert(offsetof(cParticleBehaviour, mpWaveFormX) == 712 && offsetof(cParticleBehaviour, mpNext) == 732);
static_assert(offsetof(cParticleBehaviour, mBVCompiled) == 736 && offsetof(cParticleBehaviour, mTimeScale) == 1144);

// Material flags the image checks read.
inline constexpr std::uint32_t kMaterialMultiFrame = 0x1;
// Equals the length of the mesh arrays in cParticleMaterial, which spell out their own 5. Raising
// it alone would let a count index past them, and lengthening them changes the record layout.
inline constexpr std::uint32_t kMaxMeshes = 5;

struct cParticleMaterial {
    BeU32 mID;                 // 0x00
    BeU32 mTextureHandle;
    BeU32 mMaterialHandle;
    BeU32 mMeshHandle;
    Link mpTextureName;        // 0x10
    Link mpMeshName;
    Link mpLayerGroupName;
    BeU32 mFlags;              // 0x1C
    BeU32 mFrameMask;          // 0x20
    BeI32 mFrameBase;
    BeI32 mFrameVariance;
    BeI32 mFrameCount;         // 0x2C
    // Single bytes need no byte swapping. The loader marks this and mYFrames as one two-byte
    // range, so they must stay adjacent. For a particle material with kMaterialMultiFrame set,
    // neither may be 0.
    std::uint8_t mXFrames;     // 0x30
    std::uint8_t mYFrames;
    std::uint8_t mFPS;
    std::uint8_t mBlendMode;
    std::uint8_t mAlphaTestMode;
    std::uint8_t mAlphaTestValue;
    std::uint8_t mZTestMode;
    std::uint8_t mPad;
    std::uint8_t mUCoordOption;  // 0x38
    std::uint8_t mVCoordOption;
    std::byte mPad2[2];
    BeU32 mLayer;              // 0x3C
    BeF32 mRibbonStretch;      // 0x40
    BeF32 mDistortionFactor;
    Link mpNormalMapName;      // 0x48
    BeU32 mMeshHandles[5];     // 0x4C
    // All five are relocated whatever mMeshCount says, so unused entries must be null or lead to a
    // sound string. Each counts from the start of the material, not from its place in the array.
    Link mpMeshNames[5];       // 0x60
    BeU32 mMeshPercentages[5];  // 0x74
    BeF32 mMeshIntervals[5];   // 0x88
    // The loader holds this to kMaxMeshes only in the material of a child descriptor.
    BeU32 mMeshCount;          // 0x9C
};
static_assert(sizeof(cParticleMaterial) == 160);
static_assert(offsetof(cParticleMaterial, mXFrames) == 48 && offsetof(cParticleMaterial, mpNormalMapName) == 72);
static_assert(offsetof(cParticleMaterial, mpMeshNames) == 96 && offsetof(cParticleMaterial, mMeshCount) == 156);

// Forces have no link to a next one: they lie as an array, so the 32-byte size is also the stride
// from one force to the next.
struct cParticleForce {
    static constexpr std::uint32_t kAlignment = 16;
    Vec mVector;
    BeU32 mFlags;
    BeF32 mSize;
    BeU32 mType;
    std::byte mPad[4];
};
static_assert(sizeof(cParticleForce) == 32);

struct cPyraForceEffect {
    BeU32 mID;
    // Checked against the image size before the array is looked up, which keeps count times 32
    // within the image: 4096 bytes allow at most 128 forces.
    BeU32 mForceCount;
    Link mpForces;
    // Null, or a link back to the definition at offset 0: an effect record at 0x200 must store
    // -0x200. Any other value fails the load.
    Link mpDef;
    Link mpNext;
};
static_assert(sizeof(cPyraForceEffect) == 20);

struct cPyraGeomEffect {
    BeU32 mHash;
    BeU32 mFlags;
    BeU32 mDescriptorCount;
    BeU32 mRenderGroup;
    Link mpDescriptors;
    Link mpNext;
};
static_assert(sizeof(cPyraGeomEffect) == 24);

// Six vectors and three embedded waveforms make 264 bytes. The padding brings that to 272, so
// trajectories placed one after another keep their vectors on 16-byte boundaries.
struct cPyraTrajectory {
    Vec mPosBase, mPosVariance, mVelBase, mVelVariance, mAccBase, mAccVariance;
    cParticleWaveForm mWaveFormX, mWaveFormY, mWaveFormZ;
    std::byte mPad[8];
};
static_assert(sizeof(cPyraTrajectory) == 272);

struct cPyraGeomDescriptor {
    static constexpr std::uint32_t kAlignment = 16;
    cPyraTrajectory mPos, mScale, mRot;
    Vec mPivot;                // 0x330
    Vec mAxis;
    BeU32 mBlendMode;          // 0x350
    BeF32 mDotProdBase, mDotProdAdd, mDotProdMax, mDotProdMin, mDotProdMul;
    BeF32 mDuration;           // 0x368
    BeF32 mDurationTotal;
    BeF32 mFadeInTime;
    BeF32 mFadeOutTime;
    BeU32 mFrameLerpMode;      // 0x378
    BeU32 mFlags;
    BeF32 mLoopTime;           // 0x380
    BeF32 mPauseTime;
    BeU32 mRenderGroup;
    BeI32 mPriority;
    Link mpMaterial;           // 0x390
    Link mpBehaviour;
    // At most one behaviour: the loader refuses an image in which the first one's mpNext is not
    // null.
    Link mpBehaviours;
    Link mpBehaviourTemp;
    // Set to null on loading. The loader uses the name in mpPluginName to find the size and
    // alignment to check the behaviours against.
    Link mpPlugin;             // 0x3A0
    Link mpPluginName;
    Link mpDef;
    Link mpNext;
    Link mpRenderGroupNext;    // 0x3B0
    std::byte mPad[12];
};
static_assert(sizeof(cPyraGeomDescriptor) == 960);
static_assert(offsetof(cPyraGeomDescriptor, mDuration) == 872 && offsetof(cPyraGeomDescriptor, mpMaterial) == 912);
static_assert(offsetof(cPyraGeomDescriptor, mpRenderGroupNext) == 944);

struct cPyraLightBehaviour {
    static constexpr std::uint32_t kAlignment = 16;
    Vec mDir;
    Vec mPos;
    cParticleWaveForm mRGBAWave;
    BeF32 mSize;
    BeF32 mConeAngle;
    BeU32 mRGBA0;
    BeU32 mRGBA1;
    BeU32 mRGBA;
    Link mpNext;  // 0x6C
};
static_assert(sizeof(cPyraLightBehaviour) == 112 && offsetof(cPyraLightBehaviour, mpNext) == 108);

struct cPyraLightEffect {
    BeU32 mHash;
    BeU32 mFlags;
    // Must equal the number of descriptors reached through mpDescriptors, or the image is refused.
    BeU32 mDescriptorCount;
    Link mpDescriptors;
    Link mpEffect;
    Link mpNext;
};
static_assert(sizeof(cPyraLightEffect) == 24);

struct cPyraLightDescriptor {
    static constexpr std::uint32_t kAlignment = 16;
    BeF32 mDuration;
    BeF32 mFadeInTime;
    BeF32 mFadeOutTime;
    BeU32 mFlags;
    BeU32 mSet;            // 0x10
    BeU32 mType;
    BeI32 mPriority;
    Link mpBehaviour;
    Link mpBehaviours;     // 0x20
    std::byte mPad[12];
    // Embedded rather than linked, so its mpNext counts from this record and not from the
    // descriptor: in a descriptor at 0x100 the base is 0x130.
    cPyraLightBehaviour mBehaviourTemp;  // 0x30
    Link mpDef;            // 0xA0
    Link mpNext;
    std::byte mPad2[8];
};
static_assert(sizeof(cPyraLightDescriptor) == 176 && offsetof(cPyraLightDescriptor, mBehaviourTemp) == 48);
static_assert(offsetof(cPyraLightDescriptor, mpNext) == 164);

struct cPyraPostProEffect {
    BeU32 mHash;
    BeU32 mFlags;
    BeU32 mDescriptorCount;
    BeU32 mRenderGroup;
    Link mpDescriptors;
    Link mpNext;
};
static_assert(sizeof(cPyraPostProEffect) == 24);

struct cPyraPostProDescriptor {
    BeF32 mDuration;
    BeF32 mDurationTotal;
    BeF32 mFadeInTime;
    BeF32 mFadeOutTime;
    BeU32 mFlags;           // 0x10
    BeF32 mLoopTime;
    BeF32 mPauseTime;
    BeI32 mPriority;
    BeU32 mRenderGroup;     // 0x20
    Link mpTextureName;
    Link mpLayerGroupName;
    Link mpBehaviour;
    // Links between these behaviours count from this descriptor, unlike those of particle and
    // light behaviours. With the descriptor at 0x200 and a second behaviour at 0x300, the first
    // stores 0x100 wherever it lies itself.
    Link mpBehaviours;      // 0x30
    Link mpBehaviourTemp;
    Link mpDef;
    Link mpPlugin;
    Link mpPluginName;      // 0x40
    Link mpNext;
    Link mpRenderGroupNext;
};
static_assert(sizeof(cPyraPostProDescriptor) == 76 && offsetof(cPyraPostProDescriptor, mpPluginName) == 64);

// A plug-in behaviour: its link first, then the plug-in's own fields.
struct cPyraPluginBehaviourHead {
    // Must stay at offset 0, since the loader reads it there before looking at anything specific
    // to the plug-in.
    Link mpNext;
};

// The plug-ins by name, with the size of their behaviour records.
struct PluginRecord {
    const char* mName;
    // The whole record, link included. The loader requires this many bytes between the behaviour's
    // offset and the end of the image.
    std::uint32_t mSize;
    // Tested against the console address, not the file offset, so where the image is placed
    // matters too.
    std::uint32_t mAlignment;
};
// Searched from the front without regard to case, so names must differ by more than case.
inline constexpr PluginRecord kGeomPlugins[] = {
    {"Cube", 16, 4}, {"Cylinder", 20, 4}, {"Quad", 20, 4}, {"Spline", 16, 4}, {"Sphere", 32, 4},
};
inline constexpr PluginRecord kPostProPlugins[] = {
    {"BLOOM", 96, 4},         {"BULGE", 44, 4}, {"CAMERASHAKE", 400, 16}, {"FASTTINT", 8, 4},
    {"FLEXIBLETINT", 20, 4}, {"GLOOM", 96, 4}, {"LENS", 28, 4},          {"MOTIONBLUR", 8, 4},
    {"TEXTURETINT", 40, 4},
};

}  // namespace Pyra::Bin

namespace Pyra {

// The record a loaded (relocated) link leads to; null for a null link.
template <class T>
[[nodiscard]] inline T* Follow(const Bin::Link& link) {
    // Only meaningful after loading, since before that the link holds an offset. The cast restores
    // addresses from 0x80000000 up, which a signed link holds as negative: 0x82000000 is stored as
    // -2113929216.
    return static_cast<T*>(Host::AddressSpace::ToHost(static_cast<std::uint32_t>(link.Get())));
}

// The text is not copied: the pointer leads into the image and lasts no longer than its memory.
[[nodiscard]] inline const char* FollowString(const Bin::Link& link) {
    return Follow<const char>(link);
}

// A new waveform's defaults: a sine of amplitude and frequency 1, clamped to 0..1, without variance.
inline void WaveFormInit(Bin::cParticleWaveForm& wave) {
    // Clearing the whole record first drops any earlier contents, mID included, so only non-zero
    // defaults need setting below.
    wave = Bin::cParticleWaveForm{};
    wave.mType.Set(6);  // SIN
    wave.mFreq.Set(1.0f);
    wave.mAmp.Set(1.0f);
    wave.mClampMax.Set(1.0f);
}

// A new descriptor's defaults: one emitter life of a second, without end, repeating each second.
inline void DescriptorInit(Bin::cParticleDescriptor& d) {
    // This also nulls every link, so behaviours, material and name have to be attached after the
    // call.
    d = Bin::cParticleDescriptor{};
    d.mRepeatTime.Set(1.0f);
    d.mEmitterLifeBase.Set(1.0f);
    d.mEmitterLifeInfiniteFlag.Set(1);
}

// A new behaviour's defaults: particles of size 1 living a second, seven a second, rising, grey.
inline void BehaviourInit(Bin::cParticleBehaviour& b) {
    // Waveform links and mpNext become null here, so resetting a behaviour that is already in a
    // list cuts the list after it.
    b = Bin::cParticleBehaviour{};
    b.mPivotPoint.Set(0.5f, 0.5f, 0.5f, 0.0f);
    b.mSizeXYZBase.Set(0.5f, 0.5f, 0.0f, 0.0f);
    b.mVelBase.Set(0.0f, 1.0f, 0.0f, 0.0f);
    // Four is the length of all three arrays. mColourSteps is left at 0 even though the colours
    // are filled in.
    for (int i = 0; i < 4; ++i) {
        b.mColour[i].Set(0xFFFFFFFFu);
        b.mColourStepRGBA[i].Set(0xFFFFFFFFu);
        b.mDivisors[i].Set(1.0f);
    }
    b.mRGBA0.Set(0x80808080u);
    b.mRGBA1.Set(0x80808080u);
    for (Bin::BeF32* one : {&b.mCellSize, &b.mLifeBase, &b.mScale, &b.mTimeScale, &b.mSizeBase, &b.mEndOnAlphaFade,
                            &b.mEndOnEndAngle}) {
        one->Set(1.0f);
    }
    // With a life of one second and no variance, this rate keeps about seven particles alive at a
    // time.
    b.mEmissionRateBase.Set(7.0f);
}

}  // namespace Pyra
