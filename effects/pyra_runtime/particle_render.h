// The particle renderer interface and the render driver that feeds it. Header-only in its declarations,
// so that the effect hybrids below the effects runtime can set the driver's level-of-detail distances;
// the driver's passes are defined by the runtime.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

struct sParticle;
class cParticleEmitter;
namespace Pyra::Bin {
struct cParticleMaterial;
struct cPyraLightDescriptor;
struct cPyraLightBehaviour;
}  // namespace Pyra::Bin

class iParticleRender {
public:
    virtual ~iParticleRender() = default;
    virtual void Render(sParticle* particles, cMatrix** matrices, std::uint32_t count, std::uint32_t stripOffset,
                        cParticleEmitter* emitter) = 0;
    virtual void RenderUpdate() {}
    virtual void MeshRegister(Pyra::Bin::cParticleMaterial*, const char*, std::uint32_t) {}
    virtual void MeshUnRegister(Pyra::Bin::cParticleMaterial*, std::uint32_t) {}
    // A null name: the material's own settings over no texture.
    virtual void TextureRegister(Pyra::Bin::cParticleMaterial* material, const char* name) = 0;
    virtual void TextureUnRegister(Pyra::Bin::cParticleMaterial* material) = 0;
    virtual void RenderGroupBegin(std::uint32_t, cParticleEmitter*) {}
    virtual void RenderGroupEnd(std::uint32_t, cParticleEmitter*) {}
    // Closer to the camera than the group's distance, less the radius.
    [[nodiscard]] virtual bool IsVisible(const cVector& position, float radius, std::uint32_t lodGroup);
    virtual void Flush() {}
    [[nodiscard]] virtual cMatrix GetCameraMatrix() {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }
    [[nodiscard]] virtual std::uint32_t GetLightingValue(const cMatrix&) { return 0x80808080u; }
    [[nodiscard]] virtual std::uint32_t LightRegister(std::uint32_t, const Pyra::Bin::cPyraLightDescriptor*) {
        return 0;
    }
    virtual void LightUnRegister(std::uint32_t, std::uint32_t) {}
    virtual void LightUpdate(std::uint32_t, std::uint32_t, const Pyra::Bin::cPyraLightBehaviour*, const cMatrix&) {}
    virtual void CameraShakeUpdate(const cVector&, const cVector&) {}
};

// A particle material's texture and meshes, registered with the renderer while its effect is loaded.
struct cParticleRenderMaterial {
    static void Register(Pyra::Bin::cParticleMaterial& material);
    static void UnRegister(Pyra::Bin::cParticleMaterial& material);
    // A material that names no texture (a shape's, set back to its defaults when its effect is built) draws
    // with its own settings over no texture, not with the shader core's invalid material.
    static void RegisterUntextured(Pyra::Bin::cParticleMaterial& material);
    static void UnRegisterUntextured(Pyra::Bin::cParticleMaterial& material);

    static inline iParticleRender* mpRenderer = nullptr;
};

// The render driver: once a world and frame, Update decides which emitters are visible and ages them, and
// Render rebuilds their particles and hands them to the renderer.
struct cParticleRender {
    static constexpr std::uint32_t kLodGroups = 8;

    static void AppInit(iParticleRender* renderer);
    static void AppDeInit();
    static void Update(const cTime& now, std::uint32_t world);
    static void Render(const cTime& now, std::uint32_t world);

    static inline iParticleRender* mpRenderer = nullptr;
    static inline std::uint32_t mParticlesRenderedCount = 0;
    static inline cVector mCamPos{0.0f, 0.0f, 0.0f, 0.0f};
    static inline cVector mCamDir{0.0f, 0.0f, 0.0f, 0.0f};
    static inline std::array<float, kLodGroups> mLodDistances{};  // the effects-control entity may replace them
};
