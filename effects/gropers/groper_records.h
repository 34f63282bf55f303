// The records of gropers (animated multi-pass materials) and bind groups, as they lie in GPR and GBS files
// and as the text loaders build them: big-endian, every link an offset in the file until loading makes it
// a console address. Fields marked run time are written 0 and filled by loading or attaching.
#pragma once
#include <cstddef>
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/image/byte_order.h"
#include "platform/os/os_address_space.h"

namespace Groper::Bin {

using Image::BeF32;
using Image::BeI32;
using Image::BeU16;
using Image::BeU32;
using Link = Image::BeU32;  // 0 = none
using Pyra::Bin::cParticleWaveForm;

inline constexpr std::uint32_t kGroperVersion = 0x00010002;
inline constexpr std::uint32_t kBindGroupVersion = 0x00010000;
inline constexpr std::uint32_t kMaxPassTextures = 8;
inline constexpr std::uint32_t kPassWaves = 4;  // ALPHA, ALPHATEST, MIPMAPBIAS, RGB

enum ePassWave : std::uint32_t { PASSWAVE_ALPHA, PASSWAVE_ALPHATEST, PASSWAVE_MIPMAPBIAS, PASSWAVE_RGB };

// Pass flags.
inline constexpr std::uint32_t FLAG_DISABLED = 0x01;
inline constexpr std::uint32_t FLAG_ANIM_PINGPONG = 0x02;
inline constexpr std::uint32_t FLAG_INFINITE = 0x04;
inline constexpr std::uint32_t FLAG_INTERFRAMEBLEND = 0x08;
inline constexpr std::uint32_t FLAG_LOOPING = 0x10;
inline constexpr std::uint32_t FLAG_FOG = 0x20;
inline constexpr std::uint32_t FLAG_INTERFRAMECROSS = 0x40;
inline constexpr std::uint32_t FLAG_HOLD = 0x80;

// Material flags.
inline constexpr std::uint32_t FLAG_ALPHATESTENABLE = 0x001;
inline constexpr std::uint32_t FLAG_ALPHAWRITEDISABLE = 0x002;
inline constexpr std::uint32_t FLAG_BIND = 0x004;
inline constexpr std::uint32_t FLAG_LAYERGROUP = 0x008;
inline constexpr std::uint32_t FLAG_RGBWRITEDISABLE = 0x010;
inline constexpr std::uint32_t FLAG_VERTEXMOD = 0x020;
inline constexpr std::uint32_t FLAG_WRAPU = 0x040;
inline constexpr std::uint32_t FLAG_WRAPV = 0x080;
inline constexpr std::uint32_t FLAG_ZWRITE = 0x100;

// Bind-group flags, and the one binding flag.
inline constexpr std::uint32_t FLAG_GLOBAL = 1;
inline constexpr std::uint32_t FLAG_INSTANCING = 2;
inline constexpr std::uint32_t FLAG_BASEMATERIAL = 4;
inline constexpr std::uint32_t FLAG_CROSSFADE = 1;

enum eUVType : std::uint32_t { UV_NONE, UV_ROTATE, UV_SCALE, UV_SCROLL, UV_STRETCH, UV_TRANSFORM, UV_PROJECTED };
enum eGropeType : std::uint8_t { GROPE_NONE, GROPE_CONST, GROPE_WAVE };
enum eCullType : std::uint8_t { CULL_DEFAULT, CULL_DOUBLESIDED, CULL_BACKFACED, CULL_FRONTFACED };
enum eShaderType : std::uint8_t { SHADER_DEFAULT, SHADER_VLIT, SHADER_MASK_VLIT };
enum eSurface : std::uint32_t { SURFACE_TEXTURE, SURFACE_ENVMAP };

// How a pass material is set up on the shader core.
struct cGroperMaterialSettings {
    BeU32 mFlags;               // 0x00 (pass 164)
    BeI32 mLayer;               // 0x04
    BeF32 mMipMapBias;          // 0x08
    BeU32 mSurface;             // 0x0C
    BeI32 mZBias;               // 0x10
    Link mpRenderRegionName;    // 0x14
    Link mpLayerGroupName;      // 0x18
    BeU16 mBlendMode;           // 0x1C
    BeU16 mRegion;              // 0x1E
    BeU16 mBindWidth;           // 0x20
    BeU16 mBindHeight;          // 0x22
    std::uint8_t mTextureMode;  // 0x24
    std::uint8_t mAlphaTestMode;
    std::uint8_t mAlphaTestValue;
    std::uint8_t mZTestMode;
};
static_assert(sizeof(cGroperMaterialSettings) == 40);

struct cGroperUV {
    Link mpWaveForm;  // 0x00: in a file, an offset from the owning pass record
    std::byte mPad[12];
    BeF32 mMatrix[16];  // 0x10
    BeF32 mBaseU;       // 0x50
    BeF32 mBaseV;
    BeF32 mSpeedU;
    BeF32 mSpeedV;
    BeF32 mQuantiseU;  // 0x60
    BeF32 mQuantiseV;
    BeU32 mType;  // 0x68
    std::byte mPad2[4];
};
static_assert(sizeof(cGroperUV) == 112 && offsetof(cGroperUV, mType) == 104);

struct cGroperPass {
    BeF32 mRGBAVec0[4];                       // 0x00
    BeF32 mRGBAVar[4];                        // 0x10
    Link mpTextureNames[kMaxPassTextures];    // 0x20
    BeU32 mTextureHandles[kMaxPassTextures];  // 0x40, run time
    BeU32 mFlags;                             // 0x60
    BeU32 mBaseTextureFlags;                  // 0x64
    BeF32 mDuration;                          // 0x68
    BeF32 mFadeInTime;
    BeF32 mFadeOutTime;  // 0x70
    BeF32 mLoopTime;
    BeF32 mPauseTime;
    BeF32 mAnimSpeed;
    Link mpWaveForms[kPassWaves];  // 0x80
    Link mpUVs;                    // 0x90
    BeU32 mRGBA0;                  // 0x94
    BeU32 mRGBA1;
    std::uint8_t mCullType;  // 0x9C
    std::uint8_t mShaderType;
    std::uint8_t mTextureCount;
    std::uint8_t mUVCount;
    std::uint8_t mRGBGrope;  // 0xA0
    std::uint8_t mAlphaGrope;
    std::uint8_t mMipMapBiasGrope;
    std::uint8_t mAlphaTestGrope;
    cGroperMaterialSettings mMaterialSettings;  // 0xA4
    std::byte mPad[4];
};
static_assert(sizeof(cGroperPass) == 208);
static_assert(offsetof(cGroperPass, mFlags) == 96 && offsetof(cGroperPass, mpUVs) == 144);
static_assert(offsetof(cGroperPass, mMaterialSettings) == 164 && offsetof(cGroperPass, mpWaveForms) == 128);

struct cGroper {
    BeU32 mVersion;    // 0x00
    Link mpName;       // 0x04
    BeU32 mNameHash;   // 0x08, recomputed at load
    BeU32 mPassCount;  // 0x0C
    Link mpPasses;     // 0x10
    Link mpNext;       // 0x14, run time
};
static_assert(sizeof(cGroper) == 24);

struct cGroperState {
    Link mpGroperName;  // 0x00: in a file, an offset from the owning binding record
    Link mpGroper;      // 0x04, run time
    BeU32 mGroperHash;  // 0x08: how the state finds its groper; not recomputed at load
};
static_assert(sizeof(cGroperState) == 12);

struct cGroperBinding {
    BeU32 mFlags;          // 0x00
    BeF32 mCrossFadeTime;  // 0x04
    Link mpScubiVarName;   // 0x08
    BeU32 mScubiVarHash;   // 0x0C
    BeU32 mStateCount;     // 0x10
    Link mpStates;         // 0x14
};
static_assert(sizeof(cGroperBinding) == 24);

struct cGroperBindGroup {
    BeU32 mVersion;            // 0x00
    Link mpBaseTextureName;    // 0x04
    Link mpScubiNodeName;      // 0x08
    BeU32 mBaseTextureHash;    // 0x0C, recomputed at load
    BeU32 mScubiNodeHash;      // 0x10, recomputed at load
    BeU32 mFlags;              // 0x14
    BeU32 mBindingCount;       // 0x18
    BeU32 mpInstanceTemplate;  // 0x1C, run time: the renderer's handle
    Link mpBindings;           // 0x20
    Link mpInstances;          // 0x24, run time
    Link mpNext;               // 0x28, run time
};
static_assert(sizeof(cGroperBindGroup) == 44);

// The record a loaded link leads to; null for none.
template <class T>
[[nodiscard]] inline T* At(std::uint32_t address) {
    return static_cast<T*>(Host::AddressSpace::ToHost(address));
}
template <class T>
[[nodiscard]] inline std::uint32_t AddressOf(const T* record) {
    return Host::AddressSpace::ToConsole(record);
}

}  // namespace Groper::Bin
