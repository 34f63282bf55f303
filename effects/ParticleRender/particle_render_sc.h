// The particle renderer through the shader core: the one implementation of iParticleRender, owned by the
// effects module, which hands it the render view of every update and render pass. It answers the driver's
// camera and visibility questions from that view; the particles themselves are not drawn yet.
#pragma once
#include <cstdint>

#include "effects/PyraRuntime/particle_render.h"
#include "foundation/maths/matrix.h"

struct sRenderView;

class cParticleRenderSC final : public iParticleRender {
public:
    void Init() { mpView = nullptr; }
    void DeInit() { mpView = nullptr; }
    void SetView(const sRenderView* view) { mpView = view; }
    [[nodiscard]] const sRenderView* GetView() const { return mpView; }

    void Render(sParticle*, cMatrix**, std::uint32_t, std::uint32_t, cParticleEmitter*) override {}
    void TextureRegister(Pyra::Bin::cParticleMaterial*, const char*) override {}
    void TextureUnRegister(Pyra::Bin::cParticleMaterial*) override {}
    // The camera's axes for the emitter's billboards; the ribbon state starts afresh.
    void RenderGroupBegin(std::uint32_t group, cParticleEmitter* emitter) override;
    // Within the group's distance and not wholly outside a side or the near plane of the view's camera.
    [[nodiscard]] bool IsVisible(const cVector& position, float radius, std::uint32_t lodGroup) override;
    // The view matrix's axes with the camera position; identity without a view.
    [[nodiscard]] cMatrix GetCameraMatrix() override;

    [[nodiscard]] const cMatrix& BackMat() const { return mBackMat; }
    [[nodiscard]] const cMatrix& ViewMat() const { return mViewMat; }

    static inline std::uint8_t gPyraCullDisable = 0;  // non-zero: everything is visible

private:
    cMatrix mBackMat = Identity();
    cMatrix mViewMat = Identity();
    const sRenderView* mpView = nullptr;
    float mPrevUCoord = 0.0f;
    std::uint32_t mPrevEmitNumber = 0;
    std::uint8_t mFirstRibbonPointFlag = 1;

    static cMatrix Identity() {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }
};

extern cParticleRenderSC gParticleRenderSC;
