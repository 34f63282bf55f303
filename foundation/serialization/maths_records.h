// How the engine maths types are stored in an archive: a 3-vector is its three floats as one run; an
// affine matrix is its four axes, each a class-typed 3-vector (version, then the floats).
#pragma once
#include <cstdint>

#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/serialization/archive_records.h"

namespace zt::math::fpu {

template <class Archive>
void Serialize(Archive& archive, Vector3Template<float>& v, std::uint32_t /*version*/) {
    float xyz[3] = {v.x, v.y, v.z};
    archive& QV::Serialization::MakeNamedStaticArray(xyz, 3, "xyz");
    v.Set(xyz[0], xyz[1], xyz[2]);
}

template <class Archive>
void Serialize(Archive& archive, Matrix44AffineTemplate<float>& m, std::uint32_t /*version*/) {
    archive& QV::Serialization::MakeNamedValue(m.xAxis, "xAxis");
    archive& QV::Serialization::MakeNamedValue(m.yAxis, "yAxis");
    archive& QV::Serialization::MakeNamedValue(m.zAxis, "zAxis");
    archive& QV::Serialization::MakeNamedValue(m.wAxis, "wAxis");
}

}  // namespace zt::math::fpu
