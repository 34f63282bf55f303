// Shared pieces of the segment tests: fractions compared without dividing, the plane, sphere and
// infinite-cylinder crossings every shape is built from, and the move between a volume's own frame and the
// query's.
//
// The crossing helpers answer 1 for a contact within the segment (frac set; {0, 1} when the start is
// already inside), 0 for a contact beyond its end or none, −1 when the segment moves away.
#pragma once
#include <cstdint>

#include "physics/collision/vol_ref.h"
#include "physics/collision/volume.h"

namespace zt::collision {

struct Fraction {
    float num = 0.0f;
    float den = 1.0f;
};

[[nodiscard]] inline bool FracLT(const Fraction& a, const Fraction& b) {
    return a.num * b.den < b.num * a.den;
}

[[nodiscard]] float ztc_SumAbs(const Volume::Vector3& v);

// The coordinate x + t·dx against the plane x·sign = offset, approached from where x·sign > offset.
std::int32_t ztcPlaneLineSegIntersect(Fraction* frac, float x, float dx, float sign, float offset);
std::int32_t ztcSphereLineSegIntersect(Fraction* frac, const Volume::Vector3& start, const Volume::Vector3& delta,
                                       const Volume::Vector3& centre, float r);
// The infinite cylinder of radius r around base + s·axis; exitMode asks for the way out instead of in,
// noStartTest skips the start-inside answer.
std::int32_t ztcCylinderLineSegIntersect(Fraction* frac, const Volume::Vector3& start, const Volume::Vector3& delta,
                                         const Volume::Vector3& base, const Volume::Vector3& axis, float axisLenSq,
                                         float r, std::uint32_t exitMode, std::uint32_t noStartTest);

// A segment taken into a volume's own frame (the volume's transform, then tm when given).
struct LocalSegment {
    LocalSegment(const Volume& volume, const Volume::Vector3& pt1, const Volume::Vector3& pt2,
                 const Volume::Matrix* tm);

    Volume::Matrix frame;  // own frame to query space
    Volume::Vector3 p;
    Volume::Vector3 q;
};

// Writes a hit found in a volume's frame in query space, the position moved back by the line's fatness onto
// the padded surface.
void FinishLocalHit(VolumeLineSegIntersectResult& result, const Volume::Matrix& frame, const Volume::Vector3& position,
                    const Volume::Vector3& normal, float fatness);

}  // namespace zt::collision
