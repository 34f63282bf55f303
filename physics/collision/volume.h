// Collision volumes as the serialized collision data names them: the volume's type travels as a number,
// mapped through the table of volume function tables. Only ids with an entry map; any other id is refused,
// so data can never index past the table.
//
// The shapes themselves (sphere, capsule, box, aggregate) and their bounds are header-only: the entity
// plug-ins, below collision in the library order, hold volumes inside their physics entities.
#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

namespace zt::collision {

// One volume type's function table; the volume types fill in their operations.
struct VolumeVTable {
    std::uint32_t m_typeId;
};

// Surface response: static friction, dynamic friction, restitution.
struct Material {
    float m_mus = 0.0f;
    float m_mud = 0.0f;
    float m_res = 0.0f;
};

// What an aggregate volume stands over: its own box in the volume's frame. The clustered mesh and the
// simple mapped array keep their contents behind it.
struct Aggregate {
    cVector m_min{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_max{0.0f, 0.0f, 0.0f, 0.0f};
};

class Volume {
public:
    enum Type : std::uint32_t {
        kTypeNone = 0,
        kTypeSphere = 1,
        kTypeCapsule = 2,
        kTypeTriangle = 3,
        kTypeBox = 4,
        kTypeCylinder = 5,
        kTypeAggregate = 6,
        kNumTypes = 7,
    };

    // Indexed by type id; entry 0 is empty.
    static const VolumeVTable* const vTableArray[kNumTypes];

    // Mapping for the archive's mapped values: false for an id without an entry.
    [[nodiscard]] static bool VTableIDToPtr(std::uint32_t id, const VolumeVTable*& vTable);
    // The id of a table, 0 when it is none of the volume types'.
    [[nodiscard]] static std::uint32_t VTablePtrToID(const VolumeVTable* const& vTable);

    void InitSphere(float radius) { Set(kTypeSphere, radius, 0.0f, 0.0f, 0.0f); }
    // Axis along the volume's own y; halfLength is the half of the straight part.
    void InitCapsule(float radius, float halfLength) { Set(kTypeCapsule, radius, 0.0f, halfLength, 0.0f); }
    void InitBox(float halfX, float halfY, float halfZ) { Set(kTypeBox, 0.0f, halfX, halfY, halfZ); }

    [[nodiscard]] Type GetType() const { return m_type; }
    [[nodiscard]] float GetRadius() const { return m_radius; }
    [[nodiscard]] const cVector& GetDimensions() const { return m_dimensions; }
    [[nodiscard]] const Aggregate* GetAggregate() const { return m_aggregate; }

    // The box of the volume in its own frame; an empty volume is a point at the origin.
    void GetLocalBBox(cVector& min, cVector& max) const {
        switch (m_type) {
            case kTypeSphere:
                max = cVector(m_radius, m_radius, m_radius);
                break;
            case kTypeCapsule:
                max = cVector(m_radius, m_radius + m_dimensions.y, m_radius);
                break;
            case kTypeBox:
                max = cVector(m_dimensions.x, m_dimensions.y, m_dimensions.z);
                break;
            case kTypeAggregate:
                if (m_aggregate != nullptr) {
                    min = cVector(m_aggregate->m_min.x, m_aggregate->m_min.y, m_aggregate->m_min.z);
                    max = cVector(m_aggregate->m_max.x, m_aggregate->m_max.y, m_aggregate->m_max.z);
                    return;
                }
                max = cVector(0.0f, 0.0f, 0.0f);
                break;
            default:
                max = cVector(0.0f, 0.0f, 0.0f);
                break;
        }
        min = -max;
    }

    // The axis-aligned box of the volume under a transform (rows x, y, z, position).
    void GetBBox(const cMatrix& transform, cVector& min, cVector& max) const {
        cVector localMin;
        cVector localMax;
        GetLocalBBox(localMin, localMax);
        const cVector centre = (localMin + localMax) * 0.5f;
        const cVector half = (localMax - localMin) * 0.5f;
        const cVector worldCentre = transform.Apply(centre);
        const cVector extent(half.x * std::fabs(transform.xa.x) + half.y * std::fabs(transform.ya.x) +
                                 half.z * std::fabs(transform.za.x),
                             half.x * std::fabs(transform.xa.y) + half.y * std::fabs(transform.ya.y) +
                                 half.z * std::fabs(transform.za.y),
                             half.x * std::fabs(transform.xa.z) + half.y * std::fabs(transform.ya.z) +
                                 half.z * std::fabs(transform.za.z));
        min = worldCentre - extent;
        max = worldCentre + extent;
    }

private:
    friend class AggregateVolume;

    void Set(Type type, float radius, float x, float y, float z) {
        m_type = type;
        m_radius = radius;
        m_dimensions = cVector(x, y, z);
        m_aggregate = nullptr;
    }

    Type m_type = kTypeNone;
    float m_radius = 0.0f;
    cVector m_dimensions{0.0f, 0.0f, 0.0f, 0.0f};  // box: half extents; capsule: y is the half length
    const Aggregate* m_aggregate = nullptr;
};

class AggregateVolume {
public:
    // Makes the volume an aggregate over the clustered mesh or mapped array; false for none.
    static bool Initialize(Volume& volume, const Aggregate* aggregate) {
        if (aggregate == nullptr) {
            return false;
        }
        volume.Set(Volume::kTypeAggregate, 0.0f, 0.0f, 0.0f, 0.0f);
        volume.m_aggregate = aggregate;
        return true;
    }
};

}  // namespace zt::collision
