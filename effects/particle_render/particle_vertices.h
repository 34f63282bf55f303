// What the particle shapes share when they turn particles into vertices: placing a point with a matrix,
// the vertex colour rule, texture coordinates in 4096ths and the tilted-quad frame that tilts and ribbon
// tilts are both built on.
#pragma once
#include <algorithm>
#include <cstdint>

#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/maths/float_convert.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

namespace ParticleVertices {

inline constexpr std::uint32_t kEndOnSprite = 0x400000;
inline constexpr std::uint32_t kEndOnActive = 0x800000;

// p.x row 0 + p.y row 1 + p.z row 2 + row 3, w 0.
[[nodiscard]] inline cVector Place(const cMatrix& m, const cVector& p) {
    return m.xa * p.x + m.ya * p.y + m.za * p.z + m.wa;
}

// (x, y) turned about z in the sense of cMatrix::BuildRotate.
[[nodiscard]] inline cVector TurnedAboutZ(const cVector& v, float cs, float sn) {
    return cVector(v.x * cs + v.y * sn, v.y * cs - v.x * sn, v.z, v.w);
}

using Pyra::VertexColour;

[[nodiscard]] inline std::uint32_t WithAlpha(std::uint32_t rgba, std::uint32_t alpha) {
    return (rgba & 0x00FFFFFFu) | (alpha & 0xFFu) << 24;
}

[[nodiscard]] inline std::uint32_t ScaledAlpha(std::uint32_t rgba, float f) {
    return WithAlpha(rgba, static_cast<std::uint32_t>(TruncateToInt32(f * static_cast<float>(rgba >> 24))));
}

// A texture coordinate in 4096ths, truncated.
[[nodiscard]] inline std::int16_t Fixed12(float v) {
    return static_cast<std::int16_t>(TruncateToInt32(v * 4096.0f));
}

// A tilted particle's frame: its tail S and head S + L along the direction of travel, its width W' across
// the line of sight, and its colour after the end-on fade.
struct sTiltFrame {
    cVector tail, head, width;
    std::uint32_t rgba;
};

// The end-on values of the behaviour that tilts read.
struct sEndOn {
    bool active;
    float start, end, scale, alphaFade;
};

[[nodiscard]] inline sEndOn EndOnOf(const Pyra::Bin::cParticleBehaviour& b) {
    return {(b.mFlags.Get() & kEndOnActive) != 0, b.mEndOnStartAngle.Get(), b.mEndOnEndAngle.Get(), b.mEndOnScale.Get(),
            b.mEndOnAlphaFade.Get()};
}

// A tilted particle placed with m: its position P0, the offset D to its look-ahead point, the direction of
// travel (up when it stands still), its length L along it and its tail S.
struct sTiltAxis {
    cVector p0, d, dir, l, s;
};

[[nodiscard]] inline sTiltAxis TiltAxis(const sParticle& p, const cMatrix& m, const cVector& pivot) {
    const cVector p0 = Place(m, p.mPos);
    const cVector d = Place(m, p.mPos1) - p0;
    const float length = d.Length();
    const cVector dir = length != 0.0f ? d / length : VectorYAxis;
    const cVector l = dir * p.mSizeY;
    return {p0, d, dir, l, p0 - l * pivot.y};
}

// Placed with m and seen from cam: the direction runs from the particle towards its look-ahead point; with
// the end-on flag the width keeps a minimum and the colour fades as the particle is seen end-on.
[[nodiscard]] inline sTiltFrame TiltFrame(const sParticle& p, const cMatrix& m, const cVector& pivot,
                                          const cVector& cam, const sEndOn& endOn) {
    const auto [p0, d, dir, l, s] = TiltAxis(p, m, pivot);
    const cVector view = Normalised(cam - (p0 + d * pivot.y));
    cVector w = dir * view;
    std::uint32_t rgba = p.mRGBA;
    if (endOn.active) {
        w = Normalised(w) * std::max(w.Length(), endOn.scale);
        const cVector view2 = Normalised(cam - (s + ((s + l) - s) * 0.5f));
        const float k = dir.Dot(view2) * dir.Dot(view2);
        const float f =
            k <= endOn.start ? 1.0f : (k >= endOn.end ? 0.0f : 1.0f - (k - endOn.start) / (endOn.end - endOn.start));
        rgba = ScaledAlpha(rgba, std::max(f, endOn.alphaFade));
    }
    return {s, s + l, w * p.mSizeX, rgba};
}

}  // namespace ParticleVertices
