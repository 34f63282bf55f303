// The collision layer's axis-aligned box: two corners, m_min then m_max. It lives beside the engine maths
// because the serialized collision data reads it. A box is valid when m_min <= m_max on every axis; nothing
// enforces it.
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

    [[nodiscard]] const VectorT& Min() const { return m_min; }
    [[nodiscard]] const VectorT& Max() const { return m_max; }

    // Touching boxes overlap: a shared face, edge or corner counts.
    [[nodiscard]] bool Overlaps(const AABBoxTemplate& other) const {
        return other.m_max.x >= m_min.x && other.m_min.x <= m_max.x && other.m_max.y >= m_min.y &&
               other.m_min.y <= m_max.y && other.m_max.z >= m_min.z && other.m_min.z <= m_max.z;
    }

    // The box of this box under tm (centre moved as a point, half extents through the absolute rows);
    // a null tm gives a copy.
    [[nodiscard]] AABBoxTemplate Transform(const MatrixT* tm) const {
        if (tm == nullptr) {
            return *this;
        }
        const VectorT centre = (m_min + m_max) * 0.5f;
        const VectorT half = (m_max - m_min) * 0.5f;
        const VectorT c = zt::math::fpu::TransformPoint(centre, *tm);
        const VectorT h = zt::math::fpu::Abs(tm->xAxis) * half.x + zt::math::fpu::Abs(tm->yAxis) * half.y +
                          zt::math::fpu::Abs(tm->zAxis) * half.z;
        return AABBoxTemplate(c - h, c + h);
    }

    // Archive form: m_min then m_max, each a class-typed 3-vector.
    template <class Archive>
    void Serialize(Archive& archive, unsigned int /*version*/) {
        archive& QV::Serialization::MakeNamedValue(m_min, "m_min");
        archive& QV::Serialization::MakeNamedValue(m_max, "m_max");
    }

    VectorT m_min;
    VectorT m_max;
};

template <typename MatrixT, typename VectorT, typename PolicyT>
[[nodiscard]] inline AABBoxTemplate<MatrixT, VectorT, PolicyT> Union(const AABBoxTemplate<MatrixT, VectorT, PolicyT>& a,
                                                                    const AABBoxTemplate<MatrixT, VectorT, PolicyT>& b) {
    return AABBoxTemplate<MatrixT, VectorT, PolicyT>(zt::math::fpu::Min(a.m_min, b.m_min),
                                                     zt::math::fpu::Max(a.m_max, b.m_max));
}

static_assert(sizeof(AABBoxTemplate<zt::math::fpu::Matrix44AffineTemplate<float>, zt::math::fpu::Vector3Template<float>,
                                    AABBoxMemoryDumpPolicy>) == 24);

}  // namespace zt::collision
