// Sprite, quad, tilt and tilt2 particles: four world-space corners a particle, written as one textured quad
// (two when frames blend) into the frame's display list.
#include <algorithm>
#include <array>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/particle_render/particle_vertices.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/maths/float_convert.h"
#include "framework/modules/render_scene.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"

namespace {

using namespace ParticleVertices;
using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleMaterial;

constexpr std::uint32_t kMaterialMultiFrame = Pyra::Bin::kMaterialMultiFrame;
// Any other option value leaves the axis as it is; 1 mirrors it for every particle, 2 mirrors it
// only for particles whose own flip bit is set.
constexpr std::uint8_t kCoordFlipped = 1;
constexpr std::uint8_t kCoordRandom = 2;

// The rectangle of a particle's sizes about its pivot: left-bottom, left-top, right-bottom, right-top.
void CornerRectangle(const sParticle& p, const cVector& pivot, float z, std::array<cVector, 4>& c) {
    // The pivot is a fraction of the size, measured from the left-bottom corner. With mSizeX 2 and
    // pivot.x 0.25 the corners lie at -0.5 and 1.5; a pivot of 0.5 centres the rectangle on the
    // particle.
    const float left = -p.mSizeX * pivot.x;
    const float right = p.mSizeX * (1.0f - pivot.x);
    const float bottom = -p.mSizeY * pivot.y;
    const float top = p.mSizeY * (1.0f - pivot.y);
    c = {cVector(left, bottom, z), cVector(left, top, z), cVector(right, bottom, z), cVector(right, top, z)};
}

// Turns the corners about the origin, which is the pivot as long as the particle's position has
// not been added yet, so it must run before the corners are placed.
void RotateZ(float a, std::array<cVector, 4>& c) {
    if (a == 0.0f) {
        return;
    }
    const float cs = qcosf(a);
    const float sn = qsinf(a);
    for (cVector& v : c) {
        v = TurnedAboutZ(v, cs, sn);
    }
}

// Edges in fixed point, where 4096 is one whole texture. Mirroring swaps two edges, so uLeft may
// be greater than uRight and vTop greater than vBottom.
struct sFrameUV {
    std::int16_t uLeft, uRight, vTop, vBottom;
};

// The cell of frame n on the material's grid, rows from the top; the whole texture for one frame.
[[nodiscard]] sFrameUV FrameUV(const cParticleMaterial& m, std::int32_t n, std::uint32_t flips) {
    sFrameUV uv{0, 4096, 0, 4096};
    if ((m.mFlags.Get() & kMaterialMultiFrame) != 0) {
        const std::int32_t frames = m.mFrameCount.Get();
        // A grid count of 0 is read as 1, which keeps the divisions below from dividing by zero.
        const std::int32_t xFrames = std::max<std::int32_t>(m.mXFrames, 1);
        const std::int32_t yFrames = std::max<std::int32_t>(m.mYFrames, 1);
        // A frame past either end shows frame 0. Frame blending relies on this: on the last frame
        // it asks for the one after it and so blends back into the first.
        if (n >= frames || n < 0) {
            n = 0;
        }
        // On a grid of 4 by 2, frame 6 is row 1, column 2: u runs from 0.5 to 0.75 and v from 0.5
        // to 1.
        const std::int32_t row = n / xFrames;
        const std::int32_t column = n - row * xFrames;
        const float left = static_cast<float>(column) / static_cast<float>(xFrames);
        const float top = static_cast<float>(row) / static_cast<float>(yFrames);
        uv.uLeft = Fixed12(left);
        uv.uRight = Fixed12(left + 1.0f / static_cast<float>(xFrames));
        uv.vTop = Fixed12(top);
        uv.vBottom = Fixed12(top + 1.0f / static_cast<float>(yFrames));
    }
    // Bit 0 of the particle's flips mirrors u and bit 1 mirrors v, so a value of 3 mirrors both
    // when both options are random.
    if (m.mUCoordOption == kCoordFlipped || (m.mUCoordOption == kCoordRandom && (flips & 1u) != 0)) {
        std::swap(uv.uLeft, uv.uRight);
    }
    if (m.mVCoordOption == kCoordFlipped || (m.mVCoordOption == kCoordRandom && (flips & 2u) != 0)) {
        std::swap(uv.vTop, uv.vBottom);
    }
    return uv;
}

void SetUV(PRIM_VERTEX& v, std::int16_t u, std::int16_t t) {
    v.uv[0].uv16s.u = u;
    v.uv[0].uv16s.v = t;
}

}  // namespace

// Depends on the flag that Orient set for the current emitter. When it is on, every particle
// shares the one camera-facing locator and the matrices array is not read at all.
const cMatrix& cParticleRenderSC::Placement(cMatrix** matrices, std::uint32_t i) const {
    return mOriented ? mOrientedLocator : *matrices[i];
}

// Has to run before the first Placement of each emitter, since the flag and the locator are
// members and would otherwise still describe the emitter drawn before.
void cParticleRenderSC::Orient(const cParticleEmitter& emitter) {
    mOriented = (emitter.Descriptor()->mFlags.Get() & Pyra::kOrientToCamera) != 0;
    if (mOriented) {
        BuildCameraOrientatedLocator(mOrientedLocator, emitter);
    }
}

// Opens the builder that Submit closes. Each pass opens one of its own, so the orientation is
// worked out again for each pass too.
void cParticleRenderSC::BeginShape(const cParticleEmitter& emitter, PRIMITIVE_BUILDER& builder) {
    Orient(emitter);
    builder.Begin(kQuadFormat, 0, PBT_DYNAMIC);
}

// Closes the list and queues it. Which queue it goes to must agree with the space QuadDraw wrote
// the corners in: screen positions for the distortion pass of shapes other than sprites, world
// positions for the rest.
void cParticleRenderSC::Submit(PRIMITIVE_BUILDER& builder, const cParticleMaterial& material, std::uint32_t pass,
                               bool sprites) const {
    const std::uint32_t* const list = builder.End();
    if (list == nullptr) {
        return;
    }
    // These corners were already projected by QuadDraw, so the list needs no view matrix and goes
    // in as a 2D primitive.
    if (pass == 1 && !sprites) {
        Scene::Add2DPrimitive(mDistortMaterial, list, kPrimFlags2D);
        return;
    }
    if (mpView == nullptr) {
        return;  // no view matrix to draw with
    }
    PrimitiveParameters fields{};
    fields.matref1 = mpView->mRenderMatRef;
    fields.flags = kPrimFlags3D;
    fields.prim = list;
    // TextureRegister stored the 16-bit handle sign-extended to 32 bits; the low half gives it
    // back, negative values included.
    const auto handle =
        pass == 1 ? mDistortMaterial : static_cast<std::int16_t>(material.mMaterialHandle.Get() & 0xFFFFu);
    (void)Scene::AddPrimitiveEntry(handle, list, fields);
}

// The locator only moves a sprite's centre. Its corners are turned by mBackMat, whose rows are the
// camera's axes, so the sprite faces the view however the locator is turned.
void cParticleRenderSC::RenderSprites(sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                      cParticleEmitter& emitter, std::uint32_t pass) {
    // Neither pointer is tested here: Render has already turned away emitters without a behaviour
    // or a material.
    const cParticleBehaviour& b = *emitter.Behaviour();
    const auto& material = *Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    const cVector pivot = Pyra::Get(b.mPivotPoint);
    PRIMITIVE_BUILDER builder;
    BeginShape(emitter, builder);
    std::array<cVector, 4> c;
    for (std::uint32_t i = 0; i < count; ++i) {
        const sParticle& p = particles[i];
        CornerRectangle(p, pivot, 0.0f, c);
        RotateZ(p.mRotZ, c);
        // Only the translation row changes from particle to particle; the rotation is the one
        // RenderGroupBegin built. The row keeps the last particle's position afterwards, so code
        // that wants the rotation alone must reset it, as RenderMeshes does on its copy.
        mBackMat.wa = Place(Placement(matrices, i), p.mPos);
        mBackMat.wa.w = 1.0f;
        for (cVector& v : c) {
            v = Place(mBackMat, v);
        }
        // Doubling the pass gives mode 0 or 2, never the 1 that other shapes use for distortion: a
        // sprite's corners must stay in the world, because Submit draws its list through the view.
        QuadDraw(material, p, c.data(), builder, 2 * pass);
    }
    Submit(builder, material, pass, true);
}

void cParticleRenderSC::RenderQuads(sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                    cParticleEmitter& emitter, std::uint32_t pass) {
    const cParticleBehaviour& b = *emitter.Behaviour();
    const auto& material = *Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    const cVector pivot = Pyra::Get(b.mPivotPoint);
    PRIMITIVE_BUILDER builder;
    BeginShape(emitter, builder);
    std::array<cVector, 4> c;
    for (std::uint32_t i = 0; i < count; ++i) {
        const sParticle& p = particles[i];
        // The third pivot component lifts the whole rectangle off the particle's plane by that
        // share of mSizeZ, before the rotation, so the offset turns with the quad.
        CornerRectangle(p, pivot, pivot.z * p.mSizeZ, c);
        // The full matrix is needed only when the quad leaves its own plane; a turn about z alone
        // takes the cheaper path.
        if (p.mRotX != 0.0f || p.mRotY != 0.0f) {
            cMatrix r;
            r.BuildRotate(cVector(p.mRotX, p.mRotY, p.mRotZ));
            for (cVector& v : c) {
                v = r.xa * v.x + r.ya * v.y + r.za * v.z;
            }
        } else {
            RotateZ(p.mRotZ, c);
        }
        const cMatrix& m = Placement(matrices, i);
        for (cVector& v : c) {
            // The position is added in the locator's space and the sum is then placed, so the
            // locator turns both the corner and the offset. That is what sets quads apart from
            // sprites.
            v = Place(m, v + p.mPos);
        }
        QuadDraw(material, p, c.data(), builder, pass);
    }
    Submit(builder, material, pass, false);
}

void cParticleRenderSC::RenderTilts(sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                    cParticleEmitter& emitter, std::uint32_t pass) {
    const cParticleBehaviour& b = *emitter.Behaviour();
    const auto& material = *Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    const cVector pivot = Pyra::Get(b.mPivotPoint);
    const sEndOn endOn = EndOnOf(b);
    const bool endOnSprite = endOn.active && (b.mFlags.Get() & kEndOnSprite) != 0;
    PRIMITIVE_BUILDER builder;
    BeginShape(emitter, builder);
    const cVector cam = mViewMat.wa;
    std::array<cVector, 4> c;
    for (std::uint32_t i = 0; i < count; ++i) {
        sParticle p = particles[i];
        const cMatrix& m = Placement(matrices, i);
        if (endOnSprite) {
            const auto [p0, d, dir, l, s] = TiltAxis(p, m, pivot);
            // Seen from the middle of the axis, s + l * 0.5, rather than from the particle's own
            // position.
            const cVector view = Normalised(cam - (s + l * 0.5f));
            // The squared cosine of the angle between the axis and the line to the camera: 0 seen
            // from the side, 1 seen end on. Squaring makes both ends of the axis count alike.
            const float k = dir.Dot(view) * dir.Dot(view);
            // With start 0.5 and end 0.9, a k of 0.7 gives 0.5. Equal limits never reach the
            // division, because one of the first two tests then holds.
            const float e =
                k <= endOn.start ? 0.0f : (k >= endOn.end ? 1.0f : (k - endOn.start) / (endOn.end - endOn.start));
            p.mRGBA = ScaledAlpha(p.mRGBA, e);
            CornerRectangle(p, pivot, 0.0f, c);
            RotateZ(p.mRotZ, c);
            // A copy of the camera's axes moved to the particle, so the rectangle faces the camera
            // and mViewMat keeps the camera position that later particles read.
            cMatrix at = mViewMat;
            at.wa = p0;
            at.wa.w = 1.0f;
            for (cVector& v : c) {
                v = Place(at, v);
            }
        } else {
            const sTiltFrame t = TiltFrame(p, m, pivot, cam, endOn);
            p.mRGBA = t.rgba;
            // The tail stands for the bottom and the head for the top, in the order
            // CornerRectangle uses. With pivot.x 0.25 the edges lie a quarter of the width to one
            // side of the axis and three quarters to the other.
            c = {t.tail - t.width * pivot.x, t.head - t.width * pivot.x, t.tail + t.width * (1.0f - pivot.x),
                 t.head + t.width * (1.0f - pivot.x)};
        }
        particles[i].mRGBA = p.mRGBA;
        QuadDraw(material, p, c.data(), builder, pass);
    }
    Submit(builder, material, pass, false);
}

// Starts from a square facing the camera with half side hx and stretches it along the line from
// mPos to mPos1, so that its length becomes mSizeY while its width stays mSizeX.
void cParticleRenderSC::RenderTilt2s(sParticle* particles, cMatrix** matrices, std::uint32_t count,
                                     cParticleEmitter& emitter, std::uint32_t pass) {
    const cParticleBehaviour& b = *emitter.Behaviour();
    const auto& material = *Pyra::Follow<const cParticleMaterial>(emitter.Descriptor()->mpMaterial);
    const cVector pivot = Pyra::Get(b.mPivotPoint);
    PRIMITIVE_BUILDER builder;
    BeginShape(emitter, builder);
    const cVector cam = mViewMat.wa;
    std::array<cVector, 4> c;
    for (std::uint32_t i = 0; i < count; ++i) {
        const sParticle& p = particles[i];
        const cMatrix& m = Placement(matrices, i);
        const cVector p0 = Place(m, p.mPos);
        const cVector d = Place(m, p.mPos1) - p0;
        const float length = d.Length();
        // When both points coincide there is no direction to divide out, and the world's y axis
        // stands in.
        const cVector dir = length != 0.0f ? d / length : VectorYAxis;
        const float hx = 0.5f * p.mSizeX;
        const float hy = 0.5f * p.mSizeY;
        // A width of 0 would divide by zero; a ratio of 1 means no stretch.
        const float ratio = hx != 0.0f ? hy / hx : 1.0f;
        const cVector side = mViewMat.xa * hx;
        const cVector up = mViewMat.ya * hx;
        const std::array<cVector, 4> q = {-side - up, -side + up, side - up, side + up};
        // A pivot.y of 0.5 centres the quad on p0; 0 moves the centre half a length forward, so
        // that the quad starts at p0.
        const cVector centre = p0 + dir * (p.mSizeY * (0.5f - pivot.y));
        const cVector v = cam - p0;
        // The double cross product keeps the part of dir at right angles to the line of sight,
        // which is the axis as the camera sees it.
        const cVector n = Normalised(v * (dir * v));
        for (std::size_t k = 0; k < 4; ++k) {
            // With hx 1 and hy 3 the ratio is 3: a corner 1 along n moves 2 further along dir and,
            // for an axis square to the view, ends at 3, which is hy.
            c[k] = centre + q[k] + dir * (n.Dot(q[k]) * (ratio - 1.0f));
        }
        QuadDraw(material, p, c.data(), builder, pass);
    }
    Submit(builder, material, pass, false);
}

void cParticleRenderSC::QuadDraw(const cParticleMaterial& material, const sParticle& particle, const cVector* corners,
                                 PRIMITIVE_BUILDER& builder, std::uint32_t mode) const {
    // Callers pass left-bottom, left-top, right-bottom, right-top, which would cross over as an
    // outline; this order walks round the edge. The texture corners written below follow the same
    // order.
    static constexpr std::array<std::size_t, 4> kOrder = {2, 0, 1,
                                                          3};  // right-bottom, left-bottom, left-top, right-top
    std::array<PRIM_VERTEX, 4> v{};
    for (std::size_t k = 0; k < 4; ++k) {
        const cVector& at = corners[kOrder[k]];
        v[k].pos.xyz32[0] = at.x;
        v[k].pos.xyz32[1] = at.y;
        v[k].pos.xyz32[2] = at.z;
    }
    // The w of the second point carries the flip bits; it is no part of the position.
    const auto flips = static_cast<std::uint32_t>(TruncateToInt32(particle.mPos1.w));
    if (mode == kNormal) {
        const auto write = [&](std::int32_t frame, std::uint32_t rgba) {
            const sFrameUV uv = FrameUV(material, frame, flips);
            SetUV(v[0], uv.uRight, uv.vBottom);
            SetUV(v[1], uv.uLeft, uv.vBottom);
            SetUV(v[2], uv.uLeft, uv.vTop);
            SetUV(v[3], uv.uRight, uv.vTop);
            for (PRIM_VERTEX& vertex : v) {
                vertex.colour.rgba32 = VertexColour(rgba);
            }
            builder.AddQuad(v.data());
        };
        const std::int32_t n = TruncateToInt32(particle.mFrame);
        if ((material.mFlags.Get() & Pyra::kMaterialInterFrameBlend) == 0) {
            write(n, particle.mRGBA);
            return;
        }
        // The two quads share the particle's alpha so that the parts always add up to it. Frame
        // 2.25 with alpha 128 gives frame 3 a share of 32 and leaves 96 to frame 2.
        const std::uint32_t alpha = particle.mRGBA >> 24;
        const float frac = particle.mFrame - static_cast<float>(n);
        const auto blend = static_cast<std::uint32_t>(TruncateToInt32(frac * static_cast<float>(alpha)));
        write(n, WithAlpha(particle.mRGBA, alpha - blend));
        write(TruncateToInt32(particle.mFrame + 1.0f), WithAlpha(particle.mRGBA, blend));
        return;
    }
    // Distortion: texture coordinates from where the corners fall on the screen, pulled towards their centre.
    std::array<cVector, 4> screen;
    if (mode == kDistortWorld) {
        for (std::size_t k = 0; k < 4; ++k) {
            screen[k] = corners[kOrder[k]];
        }
    } else {
        std::array<cVector, 4> ordered;
        for (std::size_t k = 0; k < 4; ++k) {
            ordered[k] = corners[kOrder[k]];
        }
        std::array<cVector, 5> clipped;
        // Filled beforehand so that, without a view to clip against, the corners go on as they
        // came. The fifth slot is for the corner that clipping can add.
        std::copy(ordered.begin(), ordered.end(), clipped.begin());
        const std::uint32_t kept =
            mpView != nullptr ? ClipPoints(ordered.data(), clipped.data(), mpView->mCam.mFront) : 4;
        if (kept == 0) {
            return;  // wholly behind the near plane
        }
        // Fewer than four points left: the last one closes the quad.
        for (std::size_t k = 0; k < 4; ++k) {
            screen[k] = clipped[std::min<std::size_t>(k, kept - 1)];
        }
    }
    const cMatrix& viewProj = mpView != nullptr ? mpView->mViewProjMat : mBackMat;
    cVector centre(0.0f, 0.0f, 0.0f, 0.0f);
    for (cVector& s : screen) {
        (void)Scene::Get2D_Coord(viewProj, s);  // x and y become the region's; z stays
        centre = centre + s * 0.25f;
    }
    // 1 leaves the picture behind the quad in place and 0 shrinks the sample to its centre point.
    // At 0.5 a corner 40 units from the centre samples 20 units from it.
    const float factor = material.mDistortionFactor.Get();
    for (std::size_t k = 0; k < 4; ++k) {
        // Only this mode replaces the world positions set above; in the world mode the projected
        // points serve the texture coordinates alone.
        if (mode == kDistortScreen) {
            v[k].pos.xyz32[0] = screen[k].x;
            v[k].pos.xyz32[1] = screen[k].y;
            v[k].pos.xyz32[2] = screen[k].z;
        }
        const cVector pulled = centre + (screen[k] - centre) * factor;
        // The scales come from DistortUpdate: in a region 640 wide, x 320 becomes 2048, half of
        // the texture.
        v[k].uv[0].uv16s.u = static_cast<std::int16_t>(TruncateToInt32(pulled.x * mDistortScaleU));
        v[k].uv[0].uv16s.v = static_cast<std::int16_t>(TruncateToInt32(pulled.y * mDistortScaleV));
        v[k].colour.rgba32 = VertexColour(particle.mRGBA);
    }
    builder.AddQuad(v.data());
}
