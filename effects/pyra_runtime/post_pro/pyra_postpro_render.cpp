// The two plug-ins that act when rendered: the camera shake's offsets for the camera, and the texture
// tint's screen overlay.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_render.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_plugins.h"
#include "foundation/maths/fast_trig.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace {

using Pyra::PostPro::cPyraPostProBehaviourCameraShake;
using Pyra::PostPro::cPyraPostProBehaviourTextureTint;

constexpr std::uint32_t kOverlayFormat = 0x1A;
constexpr std::uint32_t kOverlayFlags = 0x8030;
// The overlay's flags without bit 0x10; the texture tint's Render passes these for the ring and
// kOverlayFlags for the other two shapes.
constexpr std::uint32_t kRingFlags = 0x8020;
// One whole texture width in signed 16-bit coordinates, which therefore reach just under eight
// repeats.
constexpr std::int16_t kTintOne = 4096;

// Positions are pixels of the render region. Depth is fixed at -1, and the fields not set here
// stay zero.
PRIM_VERTEX TintVertex(float x, float y, std::int16_t u, std::int16_t v, std::uint32_t colour) {
    PRIM_VERTEX out{};
    out.pos.xyz32[0] = x;
    out.pos.xyz32[1] = y;
    out.pos.xyz32[2] = -1.0f;
    out.uv[0].uv16s.u = u;
    out.uv[0].uv16s.v = v;
    out.colour.rgba32 = colour;
    return out;
}

}  // namespace

void cPyraPostProPluginCameraShake::Render(const void* behaviour, const Pyra::Bin::cPyraPostProDescriptor&,
                                           cPyraBindings& bindings, float time) const {
    iParticleRender* const renderer = cParticleRender::mpRenderer;
    const auto* const b = static_cast<const cPyraPostProBehaviourCameraShake*>(behaviour);
    if (b == nullptr || renderer == nullptr) {
        return;
    }
    float w[6];
    // Waves 0 to 2 scale the position base and 3 to 5 the rotation base, axis by axis, so a zero
    // base component silences its wave.
    for (int i = 0; i < 6; ++i) {
        w[i] = Pyra::NativeWaveForm(b->mWaveForms[i]).Evaluate(time);
    }
    const cVector pos = Pyra::Get(b->mPosBase), rot = Pyra::Get(b->mRotBase);
    cVector p(pos.x * w[0], pos.y * w[1], pos.z * w[2], 0.0f);
    cVector r(rot.x * w[3], rot.y * w[4], rot.z * w[5], 0.0f);
    // Without the flag or a locator to measure from, the shake keeps its full strength at any
    // distance.
    if ((b->mFlags.Get() & cPyraPostProBehaviourCameraShake::kFlagDecay) != 0 && bindings.mpLocator != nullptr) {
        const cMatrix camera = renderer->GetCameraMatrix();
        const cVector at = bindings.mpLocator->GetMat().wa;
        const float dx = at.x - camera.wa.x, dy = at.y - camera.wa.y, dz = at.z - camera.wa.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float lo = b->mDecayRadiusMin.Get(), hi = b->mDecayRadiusMax.Get();
        // f is the share of the shake taken away: 0 up to the minimum radius, 1 from the maximum.
        // With radii 10 and 30 and a distance of 15, f is 0.25 and three quarters of the shake
        // remain.
        float f = d - lo;
        // Equal radii would divide by zero; left undivided, the fade runs over the one unit beyond
        // the radius.
        if (hi != lo) {
            f /= hi - lo;
        }
        f = std::max(std::min(f, 1.0f), 0.0f);
        p = cVector(p.x * (1.0f - f), p.y * (1.0f - f), p.z * (1.0f - f), 0.0f);
        r = cVector(r.x * (1.0f - f), r.y * (1.0f - f), r.z * (1.0f - f), 0.0f);
    }
    // Reached even when the fade has brought both offsets to zero, so the renderer still gets an
    // update.
    renderer->CameraShakeUpdate(p, r);
}

// The caller must provide room for kMaxVertices, and must draw the result by the same tint type,
// since the layout differs for each.
std::uint32_t cPyraPostProPluginTextureTint::Vertices(const cPyraPostProBehaviourTextureTint& b, std::uint32_t width,
                                                      std::uint32_t height, PRIM_VERTEX* out) {
    const std::uint32_t colour = Pyra::VertexColour(b.mRGBA.Get());
    const auto W = static_cast<float>(width), H = static_cast<float>(height);
    const auto halfW = static_cast<float>(width / 2), halfH = static_cast<float>(height / 2);
    const cPyraState& s = gPyraState;
    switch (b.mTintType.Get()) {
        case cPyraPostProBehaviourTextureTint::kFull: {
            const float xl = s.CalculateX0(0.0f, W), xr = std::min(s.CalculateX1(0.0f, W), W);
            const float yt = s.CalculateY0(0.0f, H), yb = s.CalculateY1(0.0f, H);
            // The corners go round the quad: top left, bottom left, bottom right, top right.
            out[0] = TintVertex(xl, yt, 0, 0, colour);
            out[1] = TintVertex(xl, yb, 0, kTintOne, colour);
            out[2] = TintVertex(xr, yb, kTintOne, kTintOne, colour);
            out[3] = TintVertex(xr, yt, kTintOne, 0, colour);
            return 4;
        }
        case cPyraPostProBehaviourTextureTint::kQuadrant: {
            // With the default state, a region of 640 by 480 gives columns 0, 320, 640 and rows 0,
            // 240, 480.
            const float x[3] = {s.CalculateX0(0.0f, W), s.CalculateX1(0.0f, halfW),
                                std::min(s.CalculateX1(0.0f, W), W)};
            const float y[3] = {s.CalculateY0(0.0f, H), s.CalculateY1(0.0f, halfH), s.CalculateY1(0.0f, H)};
            // Mirrored about both centre lines: u and v are 1 at the edges and 0 at the centre.
            const std::int16_t u[3] = {kTintOne, 0, kTintOne};
            // Each strip holds three top and bottom pairs. The two meet on the middle row, where
            // both have v = 0, so the texture joins there.
            for (int strip = 0; strip < 2; ++strip) {
                const std::int16_t vTop = strip == 0 ? kTintOne : 0, vBottom = strip == 0 ? 0 : kTintOne;
                for (int column = 0; column < 3; ++column) {
                    out[6 * strip + 2 * column] = TintVertex(x[column], y[strip], u[column], vTop, colour);
                    out[6 * strip + 2 * column + 1] = TintVertex(x[column], y[strip + 1], u[column], vBottom, colour);
                }
            }
            return 12;
        }
        // Every type other than full and quadrant becomes a ring, which matches the
        // greater-than-kQuadrant tests in Render.
        default: {
            // Deliberately at most 32 divisions: the overlay's buffer holds the vertices of that many.
            const std::uint32_t divisions = std::min(b.mDivisions.Get(), kMaxDivisions);
            // Segments round the ring, four at the least. At 32 divisions n is 132, and 2 * 133 =
            // 266 vertices fill kMaxVertices exactly.
            const std::uint32_t n = 4 * (divisions + 1);
            const float cx = s.CalculateX1(0.0f, halfW), cy = s.CalculateY1(0.0f, halfH);
            // Distances from the centre to the right and bottom edges, so a radius of 1 touches
            // them and the ring is an ellipse on a region that isn't square.
            const float ex = s.CalculateX1(0.0f, W) - cx, ey = s.CalculateY1(0.0f, H) - cy;
            const float inner = b.mInnerRadius.Get(), outer = b.mOuterRadius.Get();
            const auto repeat = static_cast<std::int16_t>(b.mTexRepeat.Get() * 4096u);
            const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
            // The last step, k = n, repeats the first angle to close the strip. As n is even, it
            // also gets the same u as k = 0.
            for (std::uint32_t k = 0; k <= n; ++k) {
                const float a = static_cast<float>(k) * step;
                const float sn = qsinf(a), cs = qcosf(a);
                const std::int16_t u = k % 2 == 0 ? repeat : 0;
                out[2 * k] = TintVertex(cx + sn * ex * inner, cy + cs * ey * inner, u, 0, colour);
                out[2 * k + 1] = TintVertex(cx + sn * ex * outer, cy + cs * ey * outer, u, kTintOne, colour);
            }
            return 2 * (n + 1);
        }
    }
}

void cPyraPostProPluginTextureTint::Render(const void* behaviour, const Pyra::Bin::cPyraPostProDescriptor&,
                                           cPyraBindings&, float) const {
    const auto* const b = static_cast<const cPyraPostProBehaviourTextureTint*>(behaviour);
    const cPyraPostProPluginMaterialSC* const material = RenderMaterial(behaviour);
    const long region = RenderRegionManager::active_RenderRegion;
    // The region is a signed index, so both ends are checked before it reads RenderRegionList.
    if (b == nullptr || material == nullptr || material->mMaterial < 0 || region < 0 ||
        region >= RenderRegionManager::kMaxRegions) {
        return;
    }
    const std::int16_t m = material->mMaterial;
    // The material is shared between records, so its blending and wrapping are set again before
    // each draw. Blend mode 0 in the record becomes alpha mode 1.
    EngineMaterialManager::SetAlphaMode(m, b->mBlendMode.Get() + 1);
    const std::uint32_t type = b->mTintType.Get();
    // Only the ring's u can go past 1, through mTexRepeat; the other shapes stay within 0 to 1.
    EngineMaterialManager::SetIsWrapping(m, type > cPyraPostProBehaviourTextureTint::kQuadrant ? 1 : 0, 0);
    PRIM_VERTEX vertices[kMaxVertices];
    const RenderRegion& r = RenderRegionManager::RenderRegionList[region];
    const std::uint32_t count =
        Vertices(*b, static_cast<std::uint32_t>(r.Width), static_cast<std::uint32_t>(r.Height), vertices);
    PRIMITIVE_BUILDER builder;
    builder.Begin(kOverlayFormat, 0, PBT_DYNAMIC);
    if (type == cPyraPostProBehaviourTextureTint::kFull) {
        builder.AddQuad(vertices);
    } else if (type == cPyraPostProBehaviourTextureTint::kQuadrant) {
        // Two separate strips, as Vertices wrote them: vertices 0 to 5 are the upper half, 6 to 11
        // the lower.
        builder.AddStrip(6, vertices);
        builder.AddStrip(6, vertices + 6);
    } else {
        builder.AddStrip(static_cast<int>(count), vertices);
    }
    // A null list from the builder means nothing is added to the scene.
    if (const std::uint32_t* const list = builder.End()) {
        Scene::Add2DPrimitiveNP2T(m, list,
                                  type > cPyraPostProBehaviourTextureTint::kQuadrant ? kRingFlags : kOverlayFlags);
    }
}
