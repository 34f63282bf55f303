#include "effects/ParticleRender/particle_render_sc.h"

cParticleRenderSC gParticleRenderSC;
