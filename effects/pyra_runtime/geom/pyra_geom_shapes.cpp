// The shapes' frames: local points built from the behaviour and the transform, placed at the effect's
// locator (or turned to the camera), written as quads or strips into the frame's dynamic display list and
// drawn with the descriptor's material in the current view.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/geom/pyra_geom_plugin.h"
#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/maths/float_convert.h"
#include "framework/modules/render_scene.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"

namespace {

using Pyra::Bin::cPyraGeomDescriptor;

constexpr std::uint32_t kGeomFormat = 0x1A;       // positions as floats, colour words, 16-bit UVs
constexpr std::uint32_t kGeomLitFormat = 0x2012;  // positions, normals, 16-bit UVs
constexpr std::uint32_t kGeomPrimFlags = 0x8020;
constexpr std::uint32_t kGeomColour = 0x808080FFu;
// At this scale a signed 16-bit coordinate reaches from -8 to just under 8 (32767 / 4096 = 7.99).
constexpr std::int16_t kGeomOne = 4096;  // 1.0 in texture coordinates
// Beyond this many quads a list's 16-bit vertex count overflows and it is dropped whole, so a cylinder
// never builds more.
constexpr std::uint32_t kGeomMaxCylinderSides = 0xFFFF / 4;

// p.x row 0 + p.y row 1 + p.z row 2 + row 3, w 0.
cVector GeomPlace(const cMatrix& m, const cVector& p) {
    // The translation row is added whatever p.w is, so points can carry w 0 through several
    // placements and still be moved by each.
    const cVector v = m.xa * p.x + m.ya * p.y + m.za * p.z + m.wa;
    return cVector(v.x, v.y, v.z, 0.0f);
}

// p.x row 0 + p.y row 1 + p.z row 2: turned, not moved.
cVector GeomTurn(const cMatrix& m, const cVector& p) {
    const cVector v = m.xa * p.x + m.ya * p.y + m.za * p.z;
    return cVector(v.x, v.y, v.z, 0.0f);
}

cMatrix GeomRotation(const sPyraGeomDesTransform& t) {
    cMatrix r;
    r.BuildRotate(t.mRot);
    return r;
}

// R with the trajectory's position as its translation row.
cMatrix GeomLocal(const sPyraGeomDesTransform& t) {
    cMatrix r = GeomRotation(t);
    r.wa = cVector(t.mPos.x, t.mPos.y, t.mPos.z, 1.0f);
    return r;
}

// Null when no view is being drawn; the callers check for it.
const sRenderView* GeomView() {
    return gParticleRenderSC.GetView();
}

// Without a locator the identity is used, which leaves a shape where its trajectories put it in
// world space.
cMatrix GeomLocator(const cPyraBindings& bindings) {
    cMatrix m;
    m.BuildIdentity();
    if (bindings.mpLocator != nullptr) {
        m = bindings.mpLocator->GetMat();
    }
    return m;
}

// The camera's rotation: the upper 3 x 3 of the view matrix transposed; identity without a view.
cMatrix GeomCameraTurn() {
    cMatrix c;
    c.BuildIdentity();
    if (const sRenderView* view = GeomView()) {
        const cMatrix& v = view->mCam.mView;
        // The view matrix turns world to camera. For a pure rotation the transpose is the inverse,
        // so these rows turn camera axes back into world ones; the view's translation is left out.
        c.xa = cVector(v.xa.x, v.ya.x, v.za.x, 0.0f);
        c.ya = cVector(v.xa.y, v.ya.y, v.za.y, 0.0f);
        c.za = cVector(v.xa.z, v.ya.z, v.za.z, 0.0f);
    }
    return c;
}

// Where the shapes' points go: the locator, or with camera facing the camera's rotation at the locator's
// position.
cMatrix GeomPlacement(const cPyraGeomDescriptor& d, const cPyraBindings& bindings) {
    // With camera facing, the locator's own rotation and scale are dropped. The trajectory
    // position is still part of the local matrix applied before this one, so it then moves the
    // shape along the camera's axes.
    const cMatrix locator = GeomLocator(bindings);
    if ((d.mFlags.Get() & Pyra::Geom::kFlagCamFace) == 0) {
        return locator;
    }
    cMatrix w = GeomCameraTurn();
    w.wa = cVector(locator.wa.x, locator.wa.y, locator.wa.z, 1.0f);
    return w;
}

PRIM_VERTEX GeomVertex(const cVector& p, std::int16_t u, std::int16_t v) {
    PRIM_VERTEX out{};
    out.pos.xyz32[0] = p.x;
    out.pos.xyz32[1] = p.y;
    out.pos.xyz32[2] = p.z;
    out.uv[0].uv16s.u = u;
    out.uv[0].uv16s.v = v;
    out.colour.rgba32 = kGeomColour;
    return out;
}

// Four corners as one quad, with texture coordinates (0, 1), (1, 1), (1, 0), (0, 0).
void GeomQuad(PRIMITIVE_BUILDER& builder, const cVector& a, const cVector& b, const cVector& c, const cVector& d) {
    builder.AddQuad(GeomVertex(a, 0, kGeomOne), GeomVertex(b, kGeomOne, kGeomOne), GeomVertex(c, kGeomOne, 0),
                    GeomVertex(d, 0, 0));
}

// Ends the list and draws it with the descriptor's material in the current view.
void GeomSubmit(PRIMITIVE_BUILDER& builder, const cPyraGeomDescriptor& d) {
    // The list is ended before the checks, so one that was begun is closed even when nothing is
    // drawn.
    const std::uint32_t* const list = builder.End();
    const auto* const material = Pyra::Follow<const Pyra::Bin::cParticleMaterial>(d.mpMaterial);
    const sRenderView* const view = GeomView();
    if (list == nullptr || material == nullptr || view == nullptr) {
        return;
    }
    // Only the low 16 bits of the material handle are passed on, as a signed number: 0xFFFF
    // arrives as -1.
    PrimitiveParameters fields{};
    fields.matref1 = view->mRenderMatRef;
    fields.flags = kGeomPrimFlags;
    fields.prim = list;
    (void)Scene::AddPrimitiveEntry(static_cast<std::int16_t>(material->mMaterialHandle.Get() & 0xFFFFu), list, fields);
}

// The corner table of the six box faces.
constexpr std::uint8_t gPyraGeomQuadVertIndices[6][4] = {{2, 0, 1, 3}, {6, 2, 3, 7}, {4, 6, 7, 5},
                                                         {0, 4, 5, 1}, {6, 4, 0, 2}, {3, 1, 5, 7}};

}  // namespace

void cPyraGeomPluginCube::Render(const void* behaviour, const cPyraGeomDescriptor& d, const sPyraGeomDesTransform& t,
                                 cPyraBindings& bindings) const {
    // Cast without a check: behaviour must be this shape's own record and not null.
    const auto& b = *static_cast<const Pyra::Geom::cPyraGeomBehaviourCube*>(behaviour);
    const cVector pivot = Pyra::Get(d.mPivot);
    const float w = b.mWidth.Get() * t.mScale.x;
    const float h = b.mHeight.Get() * t.mScale.y;
    const float depth = b.mDepth.Get() * t.mScale.z;
    // The pivot is a fraction of the size and becomes the local origin, about which the shape
    // turns. A width of 2 with pivot 0.5 spans -1 to 1; with pivot 0 it spans 0 to 2.
    const float x0 = -w * pivot.x, y0 = -h * pivot.y, z0 = -depth * pivot.z;
    const float x[2] = {x0, x0 + w}, y[2] = {y0, y0 + h}, z[2] = {z0, z0 + depth};
    const cMatrix local = GeomLocal(t);
    const cMatrix place = GeomPlacement(d, bindings);
    cVector corners[8];
    for (std::uint32_t k = 0; k < 8; ++k) {
        // The bits of k choose the corner: bit 0 the y, bit 1 the x, bit 2 the z. Corner 5 (binary
        // 101) is low x, high y, high z. The face table depends on this numbering, so the two must
        // change together.
        corners[k] = GeomPlace(place, GeomPlace(local, cVector(x[(k >> 1) & 1u], y[k & 1u], z[(k >> 2) & 1u])));
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(kGeomFormat, 0, PBT_DYNAMIC);
    // Each face lists its corners in GeomQuad's order. The first, {2, 0, 1, 3}, is the low z side:
    // 2 and 0 have the low y and get v 1, 1 and 3 have the high y and get v 0.
    for (const auto& face : gPyraGeomQuadVertIndices) {
        GeomQuad(builder, corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]);
    }
    GeomSubmit(builder, d);
}

void cPyraGeomPluginQuad::Render(const void* behaviour, const cPyraGeomDescriptor& d, const sPyraGeomDesTransform& t,
                                 cPyraBindings& bindings) const {
    const auto& b = *static_cast<const Pyra::Geom::cPyraGeomBehaviourQuad*>(behaviour);
    const cVector pivot = Pyra::Get(d.mPivot);
    float w = b.mWidth.Get() * t.mScale.x;
    float h = b.mHeight.Get() * t.mScale.y;
    // Scales the quad by how far its axis agrees with the view direction; without a view, +Z
    // stands in for that direction. The axis is not normalised, so a scaled locator scales the
    // product too.
    if ((d.mFlags.Get() & Pyra::Geom::kFlagDotProd) != 0) {
        const cVector axis = GeomTurn(GeomRotation(t), GeomLocator(bindings).za);
        const sRenderView* const view = GeomView();
        const cVector dir = view != nullptr ? view->mCam.mDir : cVector(0.0f, 0.0f, 1.0f, 0.0f);
        // With multiplier 1, base 0 and limits 0 to 1, a product of 0.5 halves both sides and a
        // negative one shrinks the quad to nothing. With DescriptorInit's limits, both 1, the
        // factor is 1 at any angle. The minimum is applied last and wins if it exceeds the
        // maximum.
        float f = (axis.x * dir.x + axis.y * dir.y + axis.z * dir.z) * d.mDotProdMul.Get() + d.mDotProdBase.Get();
        f = std::min(f, d.mDotProdMax.Get());
        f = std::max(f, d.mDotProdMin.Get());
        w *= f;
        h *= f;
    }
    // Taken after the scaling above, so the quad shrinks about its pivot and not towards a corner.
    const float x0 = -w * pivot.x, x1 = x0 + w, y0 = -h * pivot.y, y1 = y0 + h;
    const cMatrix local = GeomLocal(t);
    const cMatrix place = GeomPlacement(d, bindings);
    // A quad has no depth to multiply, so pivot.z is itself the local z of the plane: 0.5 puts it
    // half a unit along z before it is turned.
    const auto at = [&](float px, float py) { return GeomPlace(place, GeomPlace(local, cVector(px, py, pivot.z))); };
    PRIMITIVE_BUILDER builder;
    builder.Begin(kGeomFormat, 0, PBT_DYNAMIC);
    // The x1 corners come first and get u 0, so u grows towards x0; the y0 edge gets v 1.
    GeomQuad(builder, at(x1, y0), at(x0, y0), at(x0, y1), at(x1, y1));
    GeomSubmit(builder, d);
}

void cPyraGeomPluginCylinder::Render(const void* behaviour, const cPyraGeomDescriptor& d,
                                     const sPyraGeomDesTransform& t, cPyraBindings& bindings) const {
    const auto& b = *static_cast<const Pyra::Geom::cPyraGeomBehaviourCylinder*>(behaviour);
    const cVector pivot = Pyra::Get(d.mPivot);
    // The widths act as radii. Scaling x and z apart lets the rings be ellipses, and different
    // bottom and top widths make a cone.
    const float rbx = b.mBotWidth.Get() * t.mScale.x, rbz = b.mBotWidth.Get() * t.mScale.z;
    const float rtx = b.mTopWidth.Get() * t.mScale.x, rtz = b.mTopWidth.Get() * t.mScale.z;
    const float h = b.mHeight.Get() * t.mScale.y;
    const float y0 = -h * pivot.y, y1 = y0 + h;
    // 16383 sides make 65532 vertices, which still fit 16 bits. With 0 sides the loop adds nothing
    // and step is not used.
    const std::uint32_t n = std::min(b.mSubdivisions.Get(), kGeomMaxCylinderSides);

    const cMatrix rotation = GeomRotation(t);
    const cMatrix locator = GeomLocator(bindings);
    const bool facing = (d.mFlags.Get() & Pyra::Geom::kFlagCamFace) != 0;
    const cMatrix camera = GeomCameraTurn();
    // Unlike GeomPlacement, camera facing here turns only the tube: the trajectory position still
    // goes through the whole locator, so its path keeps the locator's axes.
    const cVector moved = GeomPlace(locator, t.mPos);
    const auto at = [&](const cVector& p) {
        return facing ? GeomTurn(camera, GeomTurn(rotation, p)) + moved
                      : GeomPlace(locator, GeomTurn(rotation, p) + t.mPos);
    };

    PRIMITIVE_BUILDER builder;
    builder.Begin(kGeomFormat, 0, PBT_DYNAMIC);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
    const float c0 = qcosf(0.0f), s0 = qsinf(0.0f);
    cVector bottom = at(cVector(c0 * rbx, y0, s0 * rbz)), top = at(cVector(c0 * rtx, y1, s0 * rtz));
    for (std::uint32_t k = 1; k <= n; ++k) {
        // With 8 sides the last one ends at angle 0 instead of 8 * step, whose rounded sine and
        // cosine could leave a crack at the seam.
        const float a = k == n ? 0.0f : static_cast<float>(k) * step;  // the ring closes exactly
        const float c = qcosf(a), s = qsinf(a);
        const cVector newBottom = at(cVector(c * rbx, y0, s * rbz));
        const cVector newTop = at(cVector(c * rtx, y1, s * rtz));
        // Each side carries the whole texture, so it repeats n times around the tube. No caps are
        // built.
        GeomQuad(builder, bottom, newBottom, newTop, top);
        // The far edge becomes the next side's near edge, so neighbours share identical points and
        // each edge is computed once.
        bottom = newBottom;
        top = newTop;
    }
    GeomSubmit(builder, d);
}

// The sphere is placed by its transform alone: the bindings' locator and the camera facing flag
// have no part in it.
void cPyraGeomPluginSphere::Render(const void* behaviour, const cPyraGeomDescriptor& d, const sPyraGeomDesTransform& t,
                                   cPyraBindings&) const {
    const auto& b = *static_cast<const Pyra::Geom::cPyraGeomBehaviourSphere*>(behaviour);
    // Deliberately at most 32: the strip array is sized for that many rings.
    const std::uint32_t n = std::min(b.mSubdivisions.Get(), Pyra::Geom::kMaxSubdivisions);
    // One buffer serves all calls and is refilled for each gore, so two spheres must not be built
    // at the same time.
    static PRIM_VERTEX sVertices[2 * Pyra::Geom::kMaxSubdivisions + 2];

    cMatrix scale;
    scale.BuildScale(t.mScale);
    cMatrix m;
    m.Mul(scale, GeomRotation(t));
    // Set after the product, so the position is neither scaled nor turned.
    m.wa = cVector(t.mPos.x, t.mPos.y, t.mPos.z, 1.0f);
    const bool lit = (d.mFlags.Get() & Pyra::Geom::kFlagLit) != 0;
    const float radius = b.mRadius.Get(), height = b.mHeight.Get();
    const float u0 = b.mU0.Get(), u1 = b.mU1.Get(), v0 = b.mV0.Get(), v1 = b.mV1.Get();
    const float pi = std::numbers::pi_v<float>;
    // Truncates towards zero: 0.25 becomes 1024.
    const auto fixed = [](float f) { return static_cast<std::int16_t>(TruncateToInt32(4096.0f * f)); };
    // A point of the unit sphere at a polar angle from +Y and a longitude, on the shape's radii.
    const auto ring = [&](float polar, float longitude, cVector& unit) {
        // Polar angle 0 is +Y; a quarter turn at longitude 0 gives (1, 0, 0). unit is handed back
        // before the radii are applied, for use as the normal.
        unit = cVector(std::sin(polar) * std::cos(longitude), std::cos(polar), std::sin(polar) * std::sin(longitude));
        return cVector(unit.x * radius, unit.y * height, unit.z * radius);
    };
    const auto vertex = [&](const cVector& p, const cVector& normal, std::int32_t u, std::int16_t v) {
        // u is mirrored: 1024 is stored as 3072. It stays 32 bits wide until after the
        // subtraction.
        PRIM_VERTEX out = GeomVertex(GeomPlace(m, p), static_cast<std::int16_t>(kGeomOne - u), v);
        if (lit) {
            // A component of 1 becomes 64, well inside the signed byte.
            out.Set_Normal(static_cast<std::int8_t>(TruncateToInt32(normal.x * 64.0f)),
                           static_cast<std::int8_t>(TruncateToInt32(normal.y * 64.0f)),
                           static_cast<std::int8_t>(TruncateToInt32(normal.z * 64.0f)));
        }
        return out;
    };

    PRIMITIVE_BUILDER builder;
    builder.Begin(lit ? kGeomLitFormat : kGeomFormat, 0, PBT_DYNAMIC);
    const float nf = static_cast<float>(n);
    // The u width of one gore: 512 for 8 gores over the range 0 to 1.
    const std::int32_t du = TruncateToInt32(4096.0f * (u1 - u0) / nf);
    // Each pass builds one gore, a strip from the top pole to the bottom one: a pole, n pairs and
    // a pole. For n = 8 that is 18 vertices; for 32 it is 66, exactly the array's size.
    for (std::uint32_t i = 0; i < n; ++i) {
        const float s = static_cast<float>(i) / nf;
        const std::int32_t u = TruncateToInt32(4096.0f * (u0 + s * (u1 - u0)));
        const float longitude = 2.0f * pi * s;
        sVertices[0] = vertex(cVector(0.0f, height, 0.0f), cVector(0.0f, 1.0f, 0.0f), u, fixed(v0));
        for (std::uint32_t j = 0; j < n; ++j) {
            // The half step keeps the rings off the poles, which have vertices of their own: for n
            // = 8 they lie from 1/16 to 15/16 of the way down. A ring at 0 would collapse onto the
            // pole.
            const float f = (static_cast<float>(j) + 0.5f) / nf;
            const std::int16_t v = fixed(v0 + f * (v1 - v0));
            cVector unit;
            const cVector here = ring(pi * f, longitude, unit);
            // Odd entries follow the gore's near edge and even ones its far edge, giving the
            // zigzag a strip needs. The last pair lands at 2n - 1 and 2n, just before the bottom
            // pole.
            sVertices[2 * j + 1] = vertex(here, unit, u, v);
            const cVector next = ring(pi * f, longitude + 2.0f * pi / nf, unit);
            sVertices[2 * j + 2] = vertex(next, unit, u + du, v);
        }
        sVertices[2 * n + 1] = vertex(cVector(0.0f, -height, 0.0f), cVector(0.0f, -1.0f, 0.0f), u, fixed(v1));
        builder.AddStrip(static_cast<int>(2 * n + 2), sVertices);
    }
    GeomSubmit(builder, d);
}
