// The particle renderer through the shader core: the one implementation of iParticleRender, owned by the
// effects module, which hands it the render view of every update and render pass. It answers the driver's
// camera, visibility and lighting questions from that view, registers the particle materials on their
// layers, writes each bucket's particles as quads into the frame's display lists and keeps the effects'
// lights in the render framework's effect light table.
#pragma once
#include <array>
#include <cstdint>

#include "effects/pyra_runtime/particle_render.h"
#include "foundation/maths/matrix.h"

struct sRenderView;
struct sParticle;
class PRIMITIVE_BUILDER;
struct PRIM_VERTEX;
struct cPlane;
class cModelInstance;

class cParticleRenderSC final : public iParticleRender {
public:
    // Statistics of the effect light table; read by nothing but tests.
    struct sLightCounters {
        std::uint32_t created_lights = 0;
        std::uint32_t destroyed_lights = 0;
        std::uint32_t max_lights = 0;
        std::uint32_t lights_overflow = 0;
        std::uint32_t lights_underflow = 0;
        std::uint32_t lights_not_removed = 0;
    };
    static constexpr std::uint32_t kInvalidLight = 0xFFFFFFFFu;
    static constexpr std::int16_t kDistortionLayer = 51;  // where every distortion material of "FX" goes
    static constexpr std::uint32_t kQuadFormat = 0x1A;    // positions as floats, colour words, 16-bit UVs
    static constexpr std::uint32_t kPrimFlags3D = 0x8020;
    static constexpr std::uint32_t kPrimFlags2D = 0x8030;
    static constexpr std::uint32_t kMeshSlots = 64;  // mesh instances the loaded effects may hold at once

    // The renderer's own materials on the "FX" group; DeInit gives them back.
    void Init();
    void DeInit();
    void SetView(const sRenderView* view) { mpView = view; }
    [[nodiscard]] const sRenderView* GetView() const { return mpView; }

    // One bucket of an emitter, in its shape; a distortion material is drawn into the distortion pass first.
    void Render(sParticle* particles, cMatrix** matrices, std::uint32_t count, std::uint32_t stripOffset,
                cParticleEmitter* emitter) override;
    void RenderUpdate() override { DistortUpdate(); }
    void TextureRegister(Pyra::Bin::cParticleMaterial* material, const char* name) override;
    void TextureUnRegister(Pyra::Bin::cParticleMaterial* material) override;
    // A model instance for mesh index of the material (hidden, fading, lit), kept in its mesh handles.
    void MeshRegister(Pyra::Bin::cParticleMaterial* material, const char* name, std::uint32_t index) override;
    void MeshUnRegister(Pyra::Bin::cParticleMaterial* material, std::uint32_t index) override;
    // The instance a mesh handle names; null for 0, a handle out of range or one given back.
    [[nodiscard]] cModelInstance* MeshInstance(std::uint32_t handle) const;
    // The camera's axes for the emitter's billboards; the ribbon state starts afresh.
    void RenderGroupBegin(std::uint32_t group, cParticleEmitter* emitter) override;
    // Within the group's distance and not wholly outside a side or the near plane of the view's camera.
    [[nodiscard]] bool IsVisible(const cVector& position, float radius, std::uint32_t lodGroup) override;
    // The view matrix's axes with the camera position; identity without a view.
    [[nodiscard]] cMatrix GetCameraMatrix() override;
    // Ambient and overhead directional light at the matrix, 128 a channel being full.
    [[nodiscard]] std::uint32_t GetLightingValue(const cMatrix& matrix) override;
    [[nodiscard]] std::uint32_t LightRegister(std::uint32_t type,
                                              const Pyra::Bin::cPyraLightDescriptor* descriptor) override;
    void LightUnRegister(std::uint32_t handle, std::uint32_t type) override;
    void LightUpdate(std::uint32_t handle, std::uint32_t type, const Pyra::Bin::cPyraLightBehaviour* behaviour,
                     const cMatrix& matrix) override;
    void CameraShakeUpdate(const cVector& position, const cVector& rotation) override;

    // The emitter's locator turned to face the camera: rows side, up and towards the camera.
    void BuildCameraOrientatedLocator(cMatrix& out, const cParticleEmitter& emitter) const;
    // The quad in[0..3] clipped against the camera's near plane one unit in; the count of points in out.
    [[nodiscard]] static std::uint32_t ClipPoints(const cVector* in, cVector* out, const cPlane& front);

    [[nodiscard]] const cMatrix& BackMat() const { return mBackMat; }
    [[nodiscard]] const cMatrix& ViewMat() const { return mViewMat; }
    [[nodiscard]] std::int16_t DistortMaterial() const { return mDistortMaterial; }
    [[nodiscard]] const sLightCounters& LightCounters() const { return mLightCounters; }

    static inline std::uint8_t gPyraCullDisable = 0;   // non-zero: everything is visible
    static inline std::uint32_t gPyraClipDisable = 0;  // non-zero: no near-plane clipping of distortion quads
    static inline cVector gPRLightMax{0.0f, 0.0f, 0.0f, 0.0f};
    static inline cVector gPRLightMin{0.0f, 0.0f, 0.0f, 0.0f};

private:
    // 0 normal; 1 distortion at screen positions; 2 distortion at world positions.
    enum eQuadMode : std::uint32_t { kNormal = 0, kDistortScreen = 1, kDistortWorld = 2 };

    void DistortUpdate();
    void RenderSprites(sParticle* particles, cMatrix** matrices, std::uint32_t count, cParticleEmitter& emitter,
                       std::uint32_t pass);
    void RenderQuads(sParticle* particles, cMatrix** matrices, std::uint32_t count, cParticleEmitter& emitter,
                     std::uint32_t pass);
    void RenderTilts(sParticle* particles, cMatrix** matrices, std::uint32_t count, cParticleEmitter& emitter,
                     std::uint32_t pass);
    void RenderTilt2s(sParticle* particles, cMatrix** matrices, std::uint32_t count, cParticleEmitter& emitter,
                      std::uint32_t pass);
    void QuadDraw(const Pyra::Bin::cParticleMaterial& material, const sParticle& particle, const cVector* corners,
                  PRIMITIVE_BUILDER& builder, std::uint32_t mode) const;
    // Ribbons: each particle's two edge points join the strip of its emitter, one segment a point.
    void RenderRibbonTilts(sParticle* particles, cMatrix** matrices, std::uint32_t count, std::uint32_t stripOffset,
                           cParticleEmitter& emitter, std::uint32_t pass);
    void RenderRibbonQuads(sParticle* particles, cMatrix** matrices, std::uint32_t count, std::uint32_t stripOffset,
                           cParticleEmitter& emitter, std::uint32_t pass);
    void RibbonDraw(const Pyra::Bin::cParticleMaterial& material, const sParticle& particle, const cVector* points,
                    std::uint32_t n, std::uint32_t ribbonCount, std::uint32_t pass);
    // A model a particle, from the material's meshes; the pass does not matter.
    void RenderMeshes(const sParticle* particles, cMatrix** matrices, std::uint32_t count,
                      const cParticleEmitter& emitter);
    // With the emitter's camera-facing flag, every particle is placed with the camera-oriented locator.
    void Orient(const cParticleEmitter& emitter);
    // The matrix particle i is placed with: its own, or the camera-oriented locator.
    [[nodiscard]] const cMatrix& Placement(cMatrix** matrices, std::uint32_t i) const;
    void BeginShape(const cParticleEmitter& emitter, PRIMITIVE_BUILDER& builder);
    void Submit(PRIMITIVE_BUILDER& builder, const Pyra::Bin::cParticleMaterial& material, std::uint32_t pass,
                bool sprites) const;
    void ReleaseMaterial(std::int16_t& material) const;

    cMatrix mBackMat = Identity();
    cMatrix mViewMat = Identity();
    cMatrix mOrientedLocator = Identity();
    bool mOriented = false;
    const sRenderView* mpView = nullptr;
    float mPrevUCoord = 0.0f;
    std::uint32_t mPrevEmitNumber = 0;
    std::uint8_t mFirstRibbonPointFlag = 1;
    std::int16_t mAlphaClearMaterial = 0;
    std::int32_t mDistortTexture = -1;
    std::int32_t mDistortDebugTexture = -1;
    std::int16_t mDistortMaterial = 0;
    std::int16_t mDistortDebugMaterial = 0;
    float mDistortScaleU = 0.0f;
    float mDistortScaleV = 0.0f;
    std::int16_t mPSMSwapToRGBA = 0;
    std::int16_t mPSMSwapToRGB = 0;
    sLightCounters mLightCounters;
    // A mesh handle is its place here plus one. The renderer keeps its own table, because the instance
    // manager sends instances past its slot table to the heap, where no slot number names them.
    std::array<cModelInstance*, kMeshSlots> mMeshes{};

    static cMatrix Identity() {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }
};

extern cParticleRenderSC gParticleRenderSC;
