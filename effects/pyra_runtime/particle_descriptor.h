// Preparing loaded particle descriptors for the emitters: derived values (Build), keyframe blends (Lerp),
// the bounding radius and the flags a descriptor derives from its shape and material. The records stay
// in their image, big-endian.
#pragma once
#include <cstdint>

#include "effects/particle_waveform.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/vector.h"

namespace Pyra {

// Descriptor flags.
inline constexpr std::uint32_t kDoLighting = 0x1;
inline constexpr std::uint32_t kDoRepeat = 0x4;
inline constexpr std::uint32_t kCellRender = 0x8;
inline constexpr std::uint32_t kDynamicPlacement = 0x10;
inline constexpr std::uint32_t kDoUseMatrices = 0x20;
inline constexpr std::uint32_t kOrientToCamera = 0x40;
inline constexpr std::uint32_t kDoWorldAcc = 0x80;
inline constexpr std::uint32_t kDoIgnoreRot = 0x100;
inline constexpr std::uint32_t kDoPreform = 0x2000;
inline constexpr std::uint32_t kDisabled = 0x4000;
inline constexpr std::uint32_t kRibbon = 0x8000;
inline constexpr std::uint32_t kMesh = 0x10000;

// Shapes.
enum eShape : std::uint32_t {
    kSprite,
    kQuad,
    kBox,
    kTilt,
    kAxis,
    kRibbonQuad,
    kRibbonTilt,
    kRibbonAxis,
    kMeshShape,
    kMeshSprites,
    kTilt2
};

// Behaviour flags.
inline constexpr std::uint32_t kDoRotate = 0x1;
inline constexpr std::uint32_t kDoReverse = 0x8;
inline constexpr std::uint32_t kDoRadial = 0x10;
inline constexpr std::uint32_t kDoOffsetRot = 0x20;
inline constexpr std::uint32_t kDoRotXYZ = 0x40;
inline constexpr std::uint32_t kDoSizeXYZ = 0x80;
inline constexpr std::uint32_t kDoDrag = 0x100;
inline constexpr std::uint32_t kDoBurst = 0x200;
inline constexpr std::uint32_t kDoInheritVel = 0x800;
inline constexpr std::uint32_t kDoClone = 0x1000;
inline constexpr std::uint32_t kDoWaveAlpha = 0x2000;
inline constexpr std::uint32_t kDoWaveRGB = 0x4000;
inline constexpr std::uint32_t kDoWaveX = 0x8000;
inline constexpr std::uint32_t kDoWaveY = 0x10000;
inline constexpr std::uint32_t kDoWaveZ = 0x20000;
inline constexpr std::uint32_t kDoColourStep0 = 0x40000;
inline constexpr std::uint32_t kDoProportional = 0x1000000;

// Colour variance modes.
enum eRGBAVariance : std::uint32_t { kVarianceNone, kVarianceIndependent, kVarianceLinear };

// Material flags.
inline constexpr std::uint32_t kMaterialInterFrameBlend = 0x2;
inline constexpr std::uint32_t kMaterialDoMesh0 = 0x800;
inline constexpr std::uint32_t kMaterialUVAnimNormalise = 0x10000;
inline constexpr std::uint32_t kMaterialPlayOnce = 0x20000;

// Each channel of a colour word times the same channel of another, 128 meaning one half.
[[nodiscard]] inline std::uint32_t ChannelScale(std::uint32_t rgba, std::uint32_t key) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t c = (rgba >> (8 * i)) & 0xFFu;
        const std::uint32_t k = (key >> (8 * i)) & 0xFFu;
        const std::uint32_t scaled = (c * k) >> 8;
        out |= (scaled < 255u ? scaled : 255u) << (8 * i);
    }
    return out;
}

// A colour word (red low) as a shader-core vertex colour (red high), its alpha doubled: 128 is opaque.
[[nodiscard]] inline std::uint32_t VertexColour(std::uint32_t rgba) {
    const std::uint32_t alpha = 2u * (rgba >> 24) < 255u ? 2u * (rgba >> 24) : 255u;
    return (rgba & 0xFFu) << 24 | ((rgba >> 8) & 0xFFu) << 16 | ((rgba >> 16) & 0xFFu) << 8 | alpha;
}

// The index of the highest set bit of a non-zero word.
[[nodiscard]] inline std::uint32_t HighestBit(std::uint32_t bits) {
    return 31u - static_cast<std::uint32_t>(__builtin_clz(bits));
}

[[nodiscard]] inline cVector Get(const Bin::Vec& v) {
    return cVector(v.x.Get(), v.y.Get(), v.z.Get(), v.w.Get());
}
inline void Set(Bin::Vec& v, const cVector& c) {
    v.Set(c.x, c.y, c.z, c.w);
}

[[nodiscard]] ::cParticleWaveForm NativeWaveForm(const Bin::cParticleWaveForm& w);
// The waveform a behaviour links to, in native form; false without one.
[[nodiscard]] bool WaveForm(const Bin::Link& link, ::cParticleWaveForm& out);

// Extremes of p + v t + a t^2 over [0, T] for every mix of base and base + variance.
struct cParticleRadiusBuilder {
    float mMin = 0.0f;
    float mMax = 0.0f;
    cVector mVecMin{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mVecMax{0.0f, 0.0f, 0.0f, 0.0f};

    void Build(float base, float variance, float velBase, float velVariance, float accBase, float accVariance, float t);
    void Build(const cVector& base, const cVector& variance, const cVector& velBase, const cVector& velVariance,
               const cVector& accBase, const cVector& accVariance, float t);
};

void BehaviourBuild(Bin::cParticleBehaviour& b);
// Blends two keyframes into out (a scratch behaviour), then builds it.
void BehaviourLerp(Bin::cParticleBehaviour& out, const Bin::cParticleBehaviour& a, const Bin::cParticleBehaviour& b,
                   float t);
// The defaults of a new material, every name and handle cleared: one frame at 15 a second, alpha and depth
// tests on, alpha blending.
void MaterialInit(Bin::cParticleMaterial& m);
// Gives the material's names back to the small-block allocator and clears them.
void MaterialDeInit(Bin::cParticleMaterial& m);
void MaterialBuild(Bin::cParticleMaterial& m);
// Derived flags, the material (registered with the renderer) and every behaviour; the behaviour count is taken from the
// list itself.
void DescriptorBuild(Bin::cParticleDescriptor& d);
// Gives the material's texture and meshes back to the renderer.
void DescriptorUnBuild(Bin::cParticleDescriptor& d);

}  // namespace Pyra
