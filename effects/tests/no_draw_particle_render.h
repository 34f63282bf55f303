// A particle renderer that draws nothing, for tests of the effects runtime that only update.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/particle_render.h"

class NoDrawParticleRender final : public iParticleRender {
public:
    void Render(sParticle*, cMatrix**, std::uint32_t, std::uint32_t, cParticleEmitter*) override {}
    void TextureRegister(Pyra::Bin::cParticleMaterial*, const char*) override {}
    void TextureUnRegister(Pyra::Bin::cParticleMaterial*) override {}
};
