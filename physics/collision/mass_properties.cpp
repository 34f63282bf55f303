/*
 * Turns a collision volume into the inverse mass, inverse principal moments and inverse
 * centre-of-mass frame that a body uses. ComputeMassProperties first tries the closed forms, which
 * give moments per unit mass about the shape's own axes, so the volume's transform serves directly
 * as the frame. Other volumes go through a 4x4 integral: built centred by ConstructIntegral, moved
 * into the parent's space by TransformIntegral, summed over array children, then split by
 * DiagonaliseVolumeIntegral into centre, principal axes and moments. Several steps raise very thin
 * sizes to a floor, because the moments end up as divisors.
 */
#include "physics/collision/mass_properties.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "physics/collision/collision_types.h"

namespace zt::collision {

namespace {

constexpr float kMassPi = 3.14159274f;

float MassAxis(const MassVector& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Multiplies m on the right by a rotation in the p-q plane, touching only columns p and q. The old
// m[i][p] is held in mp because the second assignment still needs it.
void JacobiUpdateCols(float m[3][3], int p, int q, float c, float s) {
    for (int i = 0; i < 3; ++i) {
        const float mp = m[i][p];
        m[i][p] = c * mp - s * m[i][q];
        m[i][q] = s * mp + c * m[i][q];
    }
}

}  // namespace

float ComputeSphereInertia(float r, MassVector& inertia) {
    // The floor keeps a point-like sphere from giving a zero moment, which ComputeMassProperties
    // would divide by.
    r = std::max(r, 1e-7f);
    inertia = MassVector(0.4f * r * r, 0.4f * r * r, 0.4f * r * r);
    return 4.0f * (r * r * r * kMassPi) / 3.0f;
}

float ComputeCapsuleInertia(float r, float hh, MassVector& inertia) {
    // The radius counts as at least 5% of hh, so a needle keeps a usable moment about z: hh = 1
    // with r = 0 is treated as r = 0.05, giving 0.4 * 0.0025 = 0.001. The 1e-7 floor also keeps
    // the divisor below above zero. With hh = 0 the side moment reduces to the sphere's 0.4 * r *
    // r.
    r = std::max(std::max(r, 1e-7f), 0.05f * hh);
    const float side =
        (hh * hh * hh + 4.0f * r * hh * hh + 0.75f * r * r * hh + 1.6f * r * r * r) / (4.0f * r + 3.0f * hh);
    inertia = MassVector(side, side, 0.4f * r * r);
    return kMassPi * r * r * (2.0f * hh + 4.0f * r / 3.0f);
}

// The rounding radius r is added to both the radius and the half height, and the result is treated
// as a sharp-edged cylinder of those outer sizes. For innerRadius, r and hh all 0.5, radius and
// half are 1, the side moments 7/12, the axial moment 0.5 and the volume 2 pi.
float ComputeCylinderInertia(float innerRadius, float r, float hh, MassVector& inertia) {
    const float radius = innerRadius + r;
    const float half = hh + r;
    const float side = (3.0f * radius * radius + 4.0f * half * half) / 12.0f;
    inertia = MassVector(side, side, radius * radius / 2.0f);
    return 2.0f * kMassPi * radius * radius * half;
}

// Moment about one axis from the half extents a and b along the other two. With r = 0 it is the
// plain box formula: a = b = 0.5 gives 0.5 / 3, the unit cube's 1/6.
float FatBoxMoment(float a, float b, float r) {
    return r * r / 2.0f + (a * a + b * b + 2.0f * r * (a + b)) / 3.0f;
}

float ComputeFatBoxInertia(float hx, float hy, float hz, float r, MassVector& inertia) {
    const float most = std::max({hx, hy, hz});
    // Each half extent plus r must reach 5% of the largest one plus r. A 1 x 1 x 0 plate with r =
    // 0 gets hz = 0.05, so its volume is 0.4 and not zero. A large r makes the floor negative, and
    // then non-negative extents stay as they are.
    const float floor = std::max(0.05f * (r + most), 1e-7f) - r;
    hx = std::max(hx, floor);
    hy = std::max(hy, floor);
    hz = std::max(hz, floor);
    inertia = MassVector(FatBoxMoment(hy, hz, r), FatBoxMoment(hz, hx, r), FatBoxMoment(hx, hy, r));
    // The terms are the core box, a slab of thickness r on each face, the quarter cylinders along
    // the edges and the eight corner pieces that make up one sphere.
    return 8.0f * hx * hy * hz + 8.0f * r * (hy * hz + hx * hy + hx * hz) +
           2.0f * kMassPi * r * r * (2.0f * r / 3.0f + hx + hy + hz);
}

// The moments come out in the shape's own frame and volume.transform is not applied; both callers
// handle it themselves.
bool ComputeSimpleInertia(const Volume& volume, MassVector& inertia, float& volumeOut) {
    switch (volume.GetType()) {
        case VOLUMETYPESPHERE:
            volumeOut = ComputeSphereInertia(volume.radius, inertia);
            return true;
        case VOLUMETYPECAPSULE:
            volumeOut = ComputeCapsuleInertia(volume.radius, volume.capsuleData.hh, inertia);
            return true;
        case VOLUMETYPEBOX:
            volumeOut =
                ComputeFatBoxInertia(volume.boxData.hx, volume.boxData.hy, volume.boxData.hz, volume.radius, inertia);
            return true;
        case VOLUMETYPECYLINDER:
            volumeOut =
                ComputeCylinderInertia(volume.cylinderData.innerRadius, volume.radius, volume.cylinderData.hh, inertia);
            return true;
        default:
            return false;
    }
}

// Inverts Ixx = y² + z² and its two siblings: the mean of x² is (Iyy + Izz - Ixx) / 2, then scaled
// by the volume. A unit cube, with moments of 1/6 and volume 1, gets 1/12 on the diagonal. The
// other entries stay zero, which is right only for a shape centred on the origin and aligned with
// its principal axes, so placement must come afterwards.
void ConstructIntegral(VolumeIntegral& j, const MassVector& inertia, float volume) {
    j = VolumeIntegral{};
    j.m[0][0] = volume / 2.0f * (inertia.y + inertia.z - inertia.x);
    j.m[1][1] = volume / 2.0f * (inertia.z + inertia.x - inertia.y);
    j.m[2][2] = volume / 2.0f * (inertia.x + inertia.y - inertia.z);
    j.m[3][3] = volume;
}

// Computes Tᵀ J T, with points as row vectors. A unit cube's integral moved by 2 along x gets
// m[3][0] = 2 and m[0][0] = 1/12 + 4, while m[3][3] stays 1.
void TransformIntegral(VolumeIntegral& j, const Volume::Matrix* t) {
    if (t == nullptr) {
        return;
    }
    const MassVector rows[4] = {t->xAxis, t->yAxis, t->zAxis, t->wAxis};
    float m[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = MassAxis(rows[r], c);
        }
        m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    // The first product goes to a temporary because every entry of j is read for it before j can
    // be overwritten.
    float jm[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += j.m[r][k] * m[k][c];
            }
            jm[r][c] = sum;
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += m[k][r] * jm[k][c];
            }
            j.m[r][c] = sum;
        }
    }
}

bool ComputeVolumeIntegral(const Volume& volume, VolumeIntegral& j) {
    const VolumeType type = volume.GetType();
    if (type == VOLUMETYPENULL) {
        return false;
    }
    MassVector inertia(0, 0, 0);
    float v = 0.0f;
    if (ComputeSimpleInertia(volume, inertia, v)) {
        ConstructIntegral(j, inertia, v);
        TransformIntegral(j, &volume.transform);
        return true;
    }
    const Aggregate* agg = volume.GetAggregate();
    if (agg != nullptr && agg->m_vTable != nullptr &&
        (agg->m_vTable->m_type == ZTCOBJECTTYPE_SIMPLEMAPPEDARRAY ||
         agg->m_vTable->m_type == ZTCOBJECTTYPE_KDTREEMAPPEDARRAY)) {
        // Children are summed in the array's own space, each already placed by its own transform,
        // and the array's transform is then applied once to the sum. The result is true even when
        // no child counted; j is then all zero and DiagonaliseVolumeIntegral rejects it.
        const auto* array = static_cast<const MappedArray*>(agg);
        j = VolumeIntegral{};
        bool any = false;
        for (std::uint32_t i = 0; i < array->m_numVolumes; ++i) {
            VolumeIntegral child;
            if (ComputeVolumeIntegral(array->m_volumes[i], child)) {
                for (int r = 0; r < 4; ++r) {
                    for (int c = 0; c < 4; ++c) {
                        j.m[r][c] += child.m[r][c];
                    }
                }
                any = true;
            }
        }
        if (any) {
            TransformIntegral(j, &volume.transform);
        }
        return true;
    }
    AABBox box;
    bool boxed = false;
    if (type == VOLUMETYPETRIANGLE && volume.vTable->getBBox != nullptr) {
        boxed = volume.vTable->getBBox(volume, nullptr, 0, box) != 0;
    }
    if (!boxed) {
        const Volume::Matrix own = volume.transform;
        boxed = volume.vTable != nullptr && volume.vTable->getBBox != nullptr &&
                volume.vTable->getBBox(volume, &own, 0, box) != 0;
    }
    if (!boxed) {
        return false;
    }
    // The box is already in the parent's space, so its integral only needs moving to the box
    // centre. With no rounding radius, a flat box gets its thickness from the 5% floor in
    // ComputeFatBoxInertia.
    const MassVector half = (box.m_max - box.m_min) * 0.5f;
    v = ComputeFatBoxInertia(half.x, half.y, half.z, 0.0f, inertia);
    ConstructIntegral(j, inertia, v);
    const Volume::Matrix at = zt::math::fpu::Matrix44AffineFromTranslation(box.m_min + half);
    TransformIntegral(j, &at);
    return true;
}

unsigned long JacobiRowCyclic(float a[3][3], float vecs[3][3], unsigned long maxSweeps, float tol) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            vecs[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
    const int pairs[3][2] = {{1, 0}, {2, 0}, {2, 1}};
    while (true) {
        const float off = a[1][0] * a[1][0] + a[2][0] * a[2][0] + a[2][1] * a[2][1];
        const float big = std::max({a[0][0] * a[0][0], a[1][1] * a[1][1], a[2][2] * a[2][2]});
        // Both sides are squared, so tol is relative to the largest diagonal entry. The sweep
        // limit ends the loop for input that never meets the test, such as NaN.
        if (off <= tol * tol * big || maxSweeps == 0) {
            return maxSweeps;
        }
        for (const auto& pq : pairs) {
            const int p = pq[0];
            const int q = pq[1];
            float c = 1.0f;
            float s = 0.0f;
            // A zero entry needs no rotation and would be a division by zero below. Otherwise t is
            // the smaller root, which keeps the angle within 45 degrees. With equal diagonals of 2
            // and an off-diagonal of 1, theta is 0 and t is -1, leaving 3 at p and 1 at q.
            if (a[p][q] != 0.0f) {
                const float theta = 0.5f * (a[q][q] - a[p][p]) / a[p][q];
                const float t = theta > 0.0f ? 1.0f / (theta + std::sqrt(theta * theta + 1.0f))
                                             : -1.0f / (-theta + std::sqrt(theta * theta + 1.0f));
                c = 1.0f / std::sqrt(t * t + 1.0f);
                s = t * c;
            }
            JacobiUpdateCols(vecs, p, q, c, s);
            JacobiUpdateCols(a, p, q, c, s);
            // The column update did only half of the similarity transform; rotating the rows as
            // well keeps a symmetric and clears a[p][q].
            for (int k = 0; k < 3; ++k) {
                const float ap = a[p][k];
                a[p][k] = c * ap - s * a[q][k];
                a[q][k] = s * ap + c * a[q][k];
            }
        }
        --maxSweeps;
    }
}

bool DiagonaliseVolumeIntegral(VolumeIntegral& j, Volume::Matrix& frame, MassVector& inertia, float& volumeOut) {
    // The test is written as a negation so that a NaN volume is refused too.
    const float v = j.m[3][3];
    // An empty integral (an aggregate none of whose volumes has a volume) has no centre to divide out.
    if (!(v > FLT_MIN)) {
        return false;
    }
    volumeOut = v;
    const MassVector centre = MassVector(j.m[3][0], j.m[3][1], j.m[3][2]) / v;
    // Moments must be taken about the centre of mass, so j itself is shifted there and no longer
    // describes the original placement afterwards.
    const Volume::Matrix toCentre = zt::math::fpu::Matrix44AffineFromTranslation(-centre);
    TransformIntegral(j, &toCentre);
    float tensor[3][3] = {
        {j.m[1][1] + j.m[2][2], -(j.m[0][1] + j.m[1][0]) / 2.0f, -(j.m[2][0] + j.m[0][2]) / 2.0f},
        {-(j.m[0][1] + j.m[1][0]) / 2.0f, j.m[2][2] + j.m[0][0], -(j.m[1][2] + j.m[2][1]) / 2.0f},
        {-(j.m[2][0] + j.m[0][2]) / 2.0f, -(j.m[1][2] + j.m[2][1]) / 2.0f, j.m[0][0] + j.m[1][1]},
    };
    float vecs[3][3];
    (void)JacobiRowCyclic(tensor, vecs, 10, 1e-12f);
    // Eigenvectors are columns of vecs but rows of frame. They are built from pure rotations, so
    // the frame stays right-handed and orthonormal up to rounding, as the inverse taken in
    // ComputeMassProperties requires.
    frame.xAxis = MassVector(vecs[0][0], vecs[1][0], vecs[2][0]);
    frame.yAxis = MassVector(vecs[0][1], vecs[1][1], vecs[2][1]);
    frame.zAxis = MassVector(vecs[0][2], vecs[1][2], vecs[2][2]);
    frame.wAxis = centre;
    const float most = std::max({tensor[0][0], tensor[1][1], tensor[2][2]});
    // No moment may fall below 0.005 of the largest, which bounds the ratio of the inverse
    // moments. Dividing by v afterwards gives moments per unit mass, as the closed forms do.
    const float floor = 0.05f * 0.05f * 2.0f * most;
    inertia =
        MassVector(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor)) / v;
    return true;
}

bool ComputeMassProperties(const Volume* volume, float mass, float density, BodyMassProperties& out) {
    // These unit cube values remain in use when there is no volume or its integral is empty, so
    // out is filled in even when the result is false.
    MassVector inertia(0.166666672f, 0.166666672f, 0.166666672f);
    float v = 1.0f;
    Volume::Matrix frame = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    bool result = false;
    if (volume != nullptr) {
        MassVector simple(0, 0, 0);
        float simpleVolume = 0.0f;
        VolumeIntegral j;
        if (ComputeSimpleInertia(*volume, simple, simpleVolume)) {
            inertia = simple;
            v = simpleVolume;
            frame = volume->transform;
            result = true;
        } else if (ComputeVolumeIntegral(*volume, j)) {
            Volume::Matrix principal;
            MassVector moments(0, 0, 0);
            float integralVolume = 0.0f;
            if (DiagonaliseVolumeIntegral(j, principal, moments, integralVolume)) {
                frame = principal;
                inertia = moments;
                v = integralVolume;
                result = true;
            }
        }
    }
    const float sum = inertia.x + inertia.y + inertia.z;
    const float tol = 0.001f;
    // The position tolerance scales with the size of the shape through the moments: for a unit
    // cube the sum is 0.5, so offsets below about 0.0007 count as none. Such a frame is stored as
    // an exact identity.
    const bool atOrigin = zt::math::fpu::MagnitudeSquared(frame.wAxis) < tol * tol * sum &&
                          zt::math::fpu::IsSimilar(frame.xAxis, MassVector(1, 0, 0), tol) &&
                          zt::math::fpu::IsSimilar(frame.yAxis, MassVector(0, 1, 0), tol) &&
                          zt::math::fpu::IsSimilar(frame.zAxis, MassVector(0, 0, 1), tol);
    out.hasInverseBodyLTM = !atOrigin;
    out.inverseBodyLTM = atOrigin ? zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>()
                                  : zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(frame);
    // Zero and negative masses also take this branch, so density must then be positive. Density 2
    // on the unit cube gives mass 2, invMass 0.5 and inverse moments of 3.
    if (mass < 1.17549435e-38f) {
        mass = density * v;
    }
    out.invTens = MassVector(1.0f / (inertia.x * mass), 1.0f / (inertia.y * mass), 1.0f / (inertia.z * mass));
    out.invMass = 1.0f / mass;
    // The smallest inverse moment belongs to the largest moment, so this is the largest principal
    // moment with the mass included.
    out.spherical = 1.0f / std::min({out.invTens.x, out.invTens.y, out.invTens.z});
    out.volume = v;
    return result;
}

}  // namespace zt::collision
