// Mass properties of collision volumes: principal moments per unit mass, volume and the centre-of-mass
// frame, in closed form for the rounded primitives and by second-moment integrals for mapped arrays and
// box approximations of the rest; and what a body takes from them for a mass or a density.
#pragma once
#include <cstdint>

#include "physics/collision/volume.h"

namespace zt::collision {

using MassVector = Volume::Vector3;

// Volumes; I receives the moments per unit mass about the shape's own axes (capsule and cylinder along z).
float ComputeSphereInertia(float r, MassVector& inertia);
float ComputeCapsuleInertia(float r, float hh, MassVector& inertia);
float ComputeCylinderInertia(float innerRadius, float r, float hh, MassVector& inertia);
float ComputeFatBoxInertia(float hx, float hy, float hz, float r, MassVector& inertia);
[[nodiscard]] float FatBoxMoment(float a, float b, float r);
// False (I and V untouched) for triangles, aggregates and volumes of no type.
bool ComputeSimpleInertia(const Volume& volume, MassVector& inertia, float& volumeOut);

// J = ∫ v vᵀ dV with v = (x, y, z, 1): second moments, first moments in row and column 3, the volume at [3][3].
struct VolumeIntegral {
    float m[4][4] = {};
};
void ConstructIntegral(VolumeIntegral& j, const MassVector& inertia, float volume);
// J re-expressed through T (rows x, y, z, position); nothing for a null T.
void TransformIntegral(VolumeIntegral& j, const Volume::Matrix* t);
bool ComputeVolumeIntegral(const Volume& volume, VolumeIntegral& j);
// The principal frame (position at the centre of mass), moments and volume. False for an empty integral.
bool DiagonaliseVolumeIntegral(VolumeIntegral& j, Volume::Matrix& frame, MassVector& inertia, float& volumeOut);
// Cyclic Jacobi rotations of the symmetric A; vecs receives the eigenvectors as columns. The sweeps left.
unsigned long JacobiRowCyclic(float a[3][3], float vecs[3][3], unsigned long maxSweeps, float tol);

// What a body takes from its volume.
struct BodyMassProperties {
    MassVector invTens{0, 0, 0};
    float invMass = 0.0f;
    float spherical = 0.0f;
    bool hasInverseBodyLTM = false;
    Volume::Matrix inverseBodyLTM = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    float volume = 1.0f;
};
// From the volume (null: a unit cube's moments and volume 1) and the mass, or density × volume when the
// mass is below the smallest normal float. True when the volume gave the properties.
bool ComputeMassProperties(const Volume* volume, float mass, float density, BodyMassProperties& out);

}  // namespace zt::collision
