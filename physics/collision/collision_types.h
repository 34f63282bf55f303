// What the serialized collision data needs of the collision types before their own layouts: the
// descriptors stored ahead of each object, from which the object is sized and created, and the class
// versions their readers understand.
#pragma once
#include <cstdint>

#include "foundation/maths/fpu/aabbox.h"
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/serialization/archive_records.h"

namespace zt::collision {

using AABBox = AABBoxTemplate<zt::math::fpu::Matrix44AffineTemplate<float>, zt::math::fpu::Vector3Template<float>,
                              AABBoxMemoryDumpPolicy>;

class ClusteredMesh {
public:
    static constexpr std::uint32_t kSerializeVersion = 2;  // versions 0 to 2 are read

    struct ObjectDescriptor {
        ObjectDescriptor()
            : m_bbox(zt::math::fpu::Vector3Template<float>(0, 0, 0), zt::math::fpu::Vector3Template<float>(0, 0, 0)) {}

        template <class Archive>
        void Serialize(Archive& archive, std::uint32_t /*version*/) {
            archive& QV::Serialization::MakeNamedValue(m_maxClusters, "m_maxClusters");
            archive& QV::Serialization::MakeNamedValue(m_clusterDataSize, "m_clusterDataSize");
            archive& QV::Serialization::MakeNamedValue(m_numBranchNodes, "m_numBranchNodes");
            archive& QV::Serialization::MakeNamedValue(m_maxUnits, "m_maxUnits");
            archive& QV::Serialization::MakeNamedValue(m_bbox, "m_bbox");
        }

        std::uint32_t m_maxClusters = 0;
        std::uint32_t m_clusterDataSize = 0;
        std::uint32_t m_numBranchNodes = 0;
        std::uint32_t m_maxUnits = 0;
        AABBox m_bbox;
    };
};

class SimpleMappedArray {
public:
    struct ObjectDescriptor {
        template <class Archive>
        void Serialize(Archive& archive, std::uint32_t /*version*/) {
            archive& QV::Serialization::MakeNamedValue(m_numVols, "m_numVols");
        }

        std::uint32_t m_numVols = 0;
    };
};

}  // namespace zt::collision
