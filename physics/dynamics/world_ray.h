// A segment against one volume placed by a transform: the first entry point's fraction along the segment
// and the surface normal there. Spheres exactly; boxes, capsules and aggregates by their box in their
// own frame until the volume line queries are built.
#pragma once
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "physics/collision/volume.h"

namespace zt::physics {

// False when the segment misses or starts inside; fraction in 0..1 otherwise.
[[nodiscard]] bool SegmentHitsVolume(const zt::collision::Volume& volume, const cMatrix& transform, const cVector& from,
                                     const cVector& to, float& fraction, cVector& normal);

}  // namespace zt::physics
