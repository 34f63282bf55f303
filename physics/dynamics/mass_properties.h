// Mass properties of a part from its collision volume: principal moments per unit mass and the volume of
// the primitives in closed form, and the inertia and body frame they give a part definition.
#pragma once
#include "physics/collision/volume.h"
#include "physics/dynamics/assembly.h"

namespace zt::physics {

// Each returns the volume and writes the principal moments per unit mass about the shape's own axes.
float ComputeSphereInertia(float r, Vector3& inertia);
float ComputeCapsuleInertia(float r, float hh, Vector3& inertia);  // axis z
float ComputeCylinderInertia(float innerRadius, float r, float hh, Vector3& inertia);  // axis z
float ComputeFatBoxInertia(float hx, float hy, float hz, float r, Vector3& inertia);
// One moment per unit mass of a box of half extents a and b grown by r.
[[nodiscard]] float FatBoxMoment(float a, float b, float r);
// Spheres, capsules, boxes and cylinders; false, with inertia and volume unchanged, for any other type.
bool ComputeSimpleInertia(const zt::collision::Volume& v, Vector3& inertia, float& volume);

// The definition's inverse tensor, inverse mass and largest moment, and its body frame, from its volume.
// A mass below the smallest normal float takes density times the volume. Other shapes than the
// primitives are approximated by their box. False when no volume gave the properties (the unit cube's
// moments are used).
bool ComputeMassProperties(PartDefinition& pd, float mass, float density, float* volumeOut);

}  // namespace zt::physics
