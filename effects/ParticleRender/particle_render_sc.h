// The particle renderer through the shader core: the one implementation of iParticleRender, owned by the
// effects module, which hands it the render view of every update and render pass.
#pragma once
#include "effects/PyraRuntime/particle_render.h"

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

private:
    const sRenderView* mpView = nullptr;
};

extern cParticleRenderSC gParticleRenderSC;
