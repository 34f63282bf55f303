// Directions between closest points of cylinder rims (circles), segments and the cylinder's axis line:
// the candidates a curved side adds to the separating-direction search. Their sign does not matter.
#pragma once
#include <cstdint>

#include "foundation/maths/fpu/vector3.h"

namespace zt::collision {

using RimVector3 = zt::math::fpu::Vector3Template<float>;

// The rim point closest to C + v.
void ProjectOntoRim(RimVector3& out, const RimVector3& v, const RimVector3& C, const RimVector3& N, const float& r);
// Unit direction from p (on a rim) to q; when they coincide, one built from D.
void NormalSeparation(RimVector3& out, const RimVector3& p, const RimVector3& q, const RimVector3& C,
                      const RimVector3& N, const RimVector3& D);
void RimToEdge(RimVector3& out, const RimVector3& C, const RimVector3& N, const float& r, const RimVector3& E0,
               const RimVector3& E1);
// False (out unwritten) for a vanishing radius, unreachable start points or no bracket.
bool RimToRim(const RimVector3& C1, const RimVector3& N1, const float& r1, const RimVector3& C2, const RimVector3& N2,
              const float& r2, const RimVector3& W, RimVector3& out);
void AddRimToEdgeCandidate(const RimVector3& C, const RimVector3& N, const float& r, const RimVector3& P,
                           const RimVector3& L, float m, float h, RimVector3* candidates, std::uint32_t& count);
void AddLineToEdgeCandidate(const RimVector3& P, const RimVector3& L, const RimVector3& Q, const RimVector3& M,
                            float m, float h, RimVector3* candidates, std::uint32_t& count);

template <typename T>
void Swap(T& a, T& b) {
    const T t = a;
    a = b;
    b = t;
}

}  // namespace zt::collision
