// Ribbon particles: each particle gives a pair of edge points, and every new pair closes one textured
// segment with the pair before it, so an emitter's particles draw as one strip across its buckets.
#include <array>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/particle_render/particle_vertices.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "framework/modules/render_scene.h"
#include "render/shader/primitive_builder.h"

namespace {

using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleMaterial;

constexpr std::uint32_t kRibbonReleased = 0x4;  // of a particle's flag word: no longer attached to the emitter

// Vertices 0 and 1 hold the strip's previous pair from one point to the next; 2 and 3 take the new pair.
std::array<PRIM_VERTEX, 4> gRibbonVertCache{};

void RibbonVertex(PRIM_VERTEX& v, const cVector& at, std::int16_t u, std::int16_t t, std::uint32_t colour) {
    v.pos.xyz32[0] = at.x;
    v.pos.xyz32[1] = at.y;
    v.pos.xyz32[2] = at.z;
    v.uv[0].uv16s.u = u;
    v.uv[0].uv16s.v = t;
    v.colour.rgba32 = colour;
}

}  // namespace

void cParticleRenderSC::RenderRibbonTilts(sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                          std::uint32_t stripOffset, cParticleEmitter& emitter, std::uint32_t pass) {
    const cParticleBehaviour& b = *emitter.Behaviour();
    const auto& material = *Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    const cVector pivot = Pyra::Get(b.mPivotPoint);
    const ParticleVertices::sEndOn endOn = ParticleVertices::EndOnOf(b);
    Orient(emitter);
    for (std::uint32_t i = 0; i < count; ++i) {
        sParticle p = particles[i];
        const ParticleVertices::sTiltFrame t =
            ParticleVertices::TiltFrame(p, Placement(matrices, i), pivot, mViewMat.wa, endOn);
        p.mRGBA = t.rgba;
        // The tail end of the tilted quad.
        const cVector points[2] = {t.tail - t.width * pivot.x, t.tail + t.width * (1.0f - pivot.x)};
        RibbonDraw(material, p, points, stripOffset + i, b.mRibbonParticleCount.Get(), pass);
    }
}

void cParticleRenderSC::RenderRibbonQuads(sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                          std::uint32_t stripOffset, cParticleEmitter& emitter, std::uint32_t pass) {
    const cParticleBehaviour& b = *emitter.Behaviour();
    const auto& material = *Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    const cVector pivot = Pyra::Get(b.mPivotPoint);
    Orient(emitter);
    for (std::uint32_t i = 0; i < count; ++i) {
        const sParticle& p = particles[i];
        // Deliberately the pivot's own y, not scaled by a size.
        cVector points[2] = {cVector(-p.mSizeX * pivot.x, pivot.y, pivot.z * p.mSizeZ, 0.0f),
                             cVector(p.mSizeX * (1.0f - pivot.x), pivot.y, pivot.z * p.mSizeZ, 0.0f)};
        if (p.mRotX != 0.0f || p.mRotY != 0.0f) {
            cMatrix r;
            r.BuildRotate(cVector(p.mRotX, p.mRotY, p.mRotZ));
            for (cVector& v : points) {
                v = r.xa * v.x + r.ya * v.y + r.za * v.z;
            }
        } else if (p.mRotZ != 0.0f) {
            const float cs = qcosf(p.mRotZ);
            const float sn = qsinf(p.mRotZ);
            for (cVector& v : points) {
                v = ParticleVertices::TurnedAboutZ(v, cs, sn);
            }
        }
        const cMatrix& m = Placement(matrices, i);
        for (cVector& v : points) {
            v = ParticleVertices::Place(m, v + p.mPos);
        }
        RibbonDraw(material, p, points, stripOffset + i, b.mRibbonParticleCount.Get(), pass);
    }
}

void cParticleRenderSC::RibbonDraw(const cParticleMaterial& material, const sParticle& particle, const cVector* points,
                                   std::uint32_t n, std::uint32_t ribbonCount, std::uint32_t pass) {
    // The first points of a strip fade in.
    std::uint32_t alpha = particle.mRGBA >> 24;
    if (n < ribbonCount) {
        alpha = static_cast<std::uint32_t>(
            TruncateToInt32(static_cast<float>(n) / static_cast<float>(ribbonCount) * static_cast<float>(alpha)));
    }
    const std::uint32_t colour = ParticleVertices::VertexColour(ParticleVertices::WithAlpha(particle.mRGBA, alpha));
    // A released point sits at its own strip number; the head slides on from the previous point.
    const auto flags = static_cast<std::uint32_t>(TruncateToInt32(particle.mPos1.w));
    const float stretch = material.mRibbonStretch.Get();
    const float u = (flags & kRibbonReleased) != 0 ? static_cast<float>(n) * stretch
                                                   : (static_cast<float>(mPrevEmitNumber) + particle.mPos.w) * stretch;
    const float f = u - static_cast<float>(TruncateToInt32(u));
    const std::int16_t uFixed = ParticleVertices::Fixed12(f);
    std::array<PRIM_VERTEX, 4>& v = gRibbonVertCache;
    if (mFirstRibbonPointFlag != 0) {
        mFirstRibbonPointFlag = 0;
    } else {
        std::int16_t uNew = uFixed;
        if (f <= mPrevUCoord) {
            // The texture wrapped between the two points: the segment runs on past 1.
            const std::int16_t uOld = ParticleVertices::Fixed12(mPrevUCoord);
            v[0].uv[0].uv16s.u = uOld;
            v[1].uv[0].uv16s.u = uOld;
            uNew = ParticleVertices::Fixed12(1.0f + f);
        }
        v[0].uv[0].uv16s.v = 4096;
        v[1].uv[0].uv16s.v = 0;
        RibbonVertex(v[2], points[1], uNew, 0, colour);
        RibbonVertex(v[3], points[0], uNew, 4096, colour);
        PRIMITIVE_BUILDER builder;
        builder.Begin(kQuadFormat, 0, PBT_DYNAMIC);
        builder.AddQuad(v.data());
        Submit(builder, material, pass, false);
    }
    RibbonVertex(v[0], points[0], uFixed, 4096, colour);
    RibbonVertex(v[1], points[1], uFixed, 0, colour);
    mPrevUCoord = f;
    mPrevEmitNumber = n;
}
