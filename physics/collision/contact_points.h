// Contact points between two primitive instances: a separating-axis test, then the facing features'
// point pairs, vetted by triangle flags, as one record with a common normal.
#pragma once
#include <cstdint>

#include "physics/collision/gp_instance.h"

namespace zt::collision {

// Returns the number of point pairs written (0: farther apart than tolerance, or rejected by a
// triangle; out is then left as it was). The normal points from b toward a.
std::uint32_t ComputeContactPoints(const GPInstance& a, const GPInstance& b, const float& tolerance,
                                   GPInstance::ContactPoints& out, float maxSnapEdgeCosine,
                                   float edgeCosineTolerance);

}  // namespace zt::collision
