// What the serialized collision data needs of the collision types before their own layouts: the
// descriptors stored ahead of each object, from which the object is sized and created, and the class
// versions their readers understand.
#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/maths/fpu/aabbox.h"
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/serialization/archive_records.h"
#include "physics/collision/volume.h"

namespace zt::collision {

// A clustered triangle mesh: until its clusters are read, the mesh stands for its descriptor's box.
class ClusteredMesh : public Aggregate {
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

    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t /*version*/) {
        archive& QV::Serialization::MakeNamedValue(m_descriptor, "m_descriptor");
        m_min = cVector(m_descriptor.m_bbox.m_min.x, m_descriptor.m_bbox.m_min.y, m_descriptor.m_bbox.m_min.z);
        m_max = cVector(m_descriptor.m_bbox.m_max.x, m_descriptor.m_bbox.m_max.y, m_descriptor.m_bbox.m_max.z);
    }

    ObjectDescriptor m_descriptor;
};

// Plain volumes side by side, each in the array's frame; the array's box covers them.
class SimpleMappedArray : public Aggregate {
public:
    struct ObjectDescriptor {
        template <class Archive>
        void Serialize(Archive& archive, std::uint32_t /*version*/) {
            archive& QV::Serialization::MakeNamedValue(m_numVols, "m_numVols");
        }

        std::uint32_t m_numVols = 0;
    };

    // Recomputes the array's box from its volumes; an empty array keeps a point at the origin.
    void UpdateThis() {
        const cMatrix identity = IdentityMatrix();
        for (std::uint32_t i = 0; i < m_numVols; ++i) {
            cVector min;
            cVector max;
            m_volumes[i].GetBBox(identity, min, max);
            if (i == 0) {
                m_min = min;
                m_max = max;
                continue;
            }
            m_min = cVector(std::fmin(m_min.x, min.x), std::fmin(m_min.y, min.y), std::fmin(m_min.z, min.z));
            m_max = cVector(std::fmax(m_max.x, max.x), std::fmax(m_max.y, max.y), std::fmax(m_max.z, max.z));
        }
    }

    // A box with min equal to max on every axis was never filled in.
    [[nodiscard]] bool HasDegenerateBox() const {
        return m_min.x == m_max.x && m_min.y == m_max.y && m_min.z == m_max.z;
    }

    std::uint32_t m_numVols = 0;
    Volume* m_volumes = nullptr;  // in the object memory of the asset

private:
    [[nodiscard]] static cMatrix IdentityMatrix() {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }
};

}  // namespace zt::collision
