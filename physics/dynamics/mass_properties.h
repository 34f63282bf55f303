// The inertia and body frame a part definition takes from its collision volume.
#pragma once
#include "physics/dynamics/assembly.h"

namespace zt::physics {

// The definition's inverse tensor, inverse mass and largest moment, and its body frame, from its volume
// (the collision library's mass properties). A mass below the smallest normal float takes density times
// the volume. False when no volume gave the properties (the unit cube's moments are used).
bool ComputeMassProperties(PartDefinition& pd, float mass, float density, float* volumeOut);

}  // namespace zt::physics
