// The collision layer's axis-aligned box: two corners, m_min then m_max. It lives beside the engine maths
// because the serialized collision data reads it; the collision library adds its box operations here.
#pragma once
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/serialization/archive_records.h"

namespace zt::collision {

// Policy tag of the box's memory-dump form; carries no data.
struct AABBoxMemoryDumpPolicy {};

template <typename MatrixT, typename VectorT, typename PolicyT>
class AABBoxTemplate {
public:
    AABBoxTemplate() = default;  // deliberately uninitialised
    constexpr AABBoxTemplate(const VectorT& min, const VectorT& max) : m_min(min), m_max(max) {}

    // Archive form: m_min then m_max, each a class-typed 3-vector.
    template <class Archive>
    void Serialize(Archive& archive, unsigned int /*version*/) {
        archive& QV::Serialization::MakeNamedValue(m_min, "m_min");
        archive& QV::Serialization::MakeNamedValue(m_max, "m_max");
    }

    VectorT m_min;
    VectorT m_max;
};

static_assert(sizeof(AABBoxTemplate<zt::math::fpu::Matrix44AffineTemplate<float>, zt::math::fpu::Vector3Template<float>,
                                    AABBoxMemoryDumpPolicy>) == 24);

}  // namespace zt::collision
