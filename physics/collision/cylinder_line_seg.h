// The rim torus of a padded cylinder and the quartic solver behind it.
#pragma once
#include <cstdint>

#include "physics/collision/volume.h"

namespace zt::collision {

// One root of c[0] + c[1]·x + … + c[4]·x⁴ by damped Newton steps from 0; false when the residual stayed large.
bool SolveQuarticRoots(const float* c, float& root);
// p + t·d against the torus of major radius A and minor radius B around the z axis at the origin; 1 when the
// solver converged (t is then the root, which may lie outside [0, 1]).
std::uint32_t ztcTorusLineSegIntersect(float& t, const Volume::Vector3& p, const Volume::Vector3& d, float majorRadius,
                                       float minorRadius);

}  // namespace zt::collision
