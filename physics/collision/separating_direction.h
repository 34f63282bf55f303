// The best separating direction of two primitive cores over a fixed candidate set (face normals, edge
// crosses and constructed directions), with the separation along it: positive a gap, negative an overlap.
#pragma once
#include <limits>

#include "physics/collision/gp_instance.h"

namespace zt::collision {

// The direction points from a toward b. With apartAbove, the search may stop at a candidate scoring above
// it: the pair is apart beyond it whatever the rest, and the result is then a score above it (a best so
// far) and its direction.
float FindBestSeparatingDirection(GPInstance::Vector3& dir, const GPInstance& a, const GPInstance& b,
                                  float apartAbove = std::numeric_limits<float>::infinity());
// The same with a cylinder first; the direction points from cyl toward other.
float FindBestSepDirWithCylinder(GPInstance::Vector3& dir, const GPCylinder& cyl, const GPInstance& other);

// Scores candidates: for each, the larger of a.min - b.max (flipped) and b.min - a.max; the first best wins.
float ScoreSeparatingCandidates(GPInstance::Vector3& dir, const GPInstance& a, const GPInstance& b,
                                const GPInstance::Vector3* candidates, std::uint32_t count, Interval* intervalsA,
                                Interval* intervalsB);

}  // namespace zt::collision
