// The small-number guards of the collision code.
#pragma once

namespace zt::collision {

inline constexpr float kFloatEpsilon = 1.1920929e-07f;  // single-precision epsilon
inline constexpr float kFloatMin = 1.1754944e-38f;      // smallest normal float

}  // namespace zt::collision
