// Collision volumes: every shape that takes part in collision, with its placement in its holder's frame,
// padding radius (fatness), user ids, flags and the constant operation table of its type. The serialized
// collision data names a volume's type by number, mapped through the type tables; only numbers with a
// table map, so data can never index past them.
//
// Header-only records: the entity plug-ins, below collision in the library order, hold volumes by value.
// The operations themselves are the collision library's, filled into the tables by its initialiser.
#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/maths/fpu/aabbox.h"
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "foundation/resources/resource.h"

namespace zt::collision {

using AABBox = AABBoxTemplate<zt::math::fpu::Matrix44AffineTemplate<float>, zt::math::fpu::Vector3Template<float>,
                              AABBoxMemoryDumpPolicy>;

enum VolumeType : std::uint32_t {
    VOLUMETYPENULL = 0,
    VOLUMETYPESPHERE = 1,
    VOLUMETYPECAPSULE = 2,
    VOLUMETYPETRIANGLE = 3,
    VOLUMETYPEBOX = 4,
    VOLUMETYPECYLINDER = 5,
    VOLUMETYPEAGGREGATE = 6,
    VOLUMETYPENUMINTERNALTYPES = 7,
    VOLUMETYPEFORCEENUMSIZEINT = 0x7FFFFFFF,
};

// Volume flag bits; a primitive instance carries the same bits.
enum VolumeFlag : std::uint32_t {
    VOLUME_ENABLED = 0x001,
    TRI_NORMAL_STALE = 0x002,
    TRI_ONE_SIDED = 0x010,
    TRI_EDGE01_ACTIVE = 0x020,
    TRI_EDGE12_ACTIVE = 0x040,
    TRI_EDGE20_ACTIVE = 0x080,
    TRI_USE_EDGE_COSINES = 0x100,
    TRI_VERTEX0_DISABLED = 0x200,
    TRI_VERTEX1_DISABLED = 0x400,
    TRI_VERTEX2_DISABLED = 0x800,
};

// Surface response: static friction, dynamic friction, restitution.
struct Material {
    float m_mus = 0.0f;
    float m_mud = 0.0f;
    float m_res = 0.0f;
};

class VolumeLineQuery;
class VolumeBBoxQuery;

enum ObjectType : std::uint32_t {
    ZTCOBJECTTYPE_NA = 0x80000,
    ZTCOBJECTTYPE_VOLUME = 0x80001,
    ZTCOBJECTTYPE_SIMPLEMAPPEDARRAY = 0x80002,
    ZTCOBJECTTYPE_TRIANGLEKDTREEPROCEDURAL = 0x80003,
    ZTCOBJECTTYPE_KDTREEMAPPEDARRAY = 0x80004,
    ZTCOBJECTTYPE_BBOX = 0x80005,
    ZTCOBJECTTYPE_CLUSTEREDMESH = 0x80006,
    ZTCOBJECTTYPE_FORCEENUMSIZEINT = 0x7fffffff,
};

// Bits needed to hold x (0 for 0).
[[nodiscard]] constexpr std::uint32_t HowManyBits(std::uint32_t x) {
    std::uint32_t bits = 0;
    for (; x != 0; x >>= 1) {
        ++bits;
    }
    return bits;
}

// A child's tag: the parent's with (child number + 1) placed above the parent's bits. Bits past the word
// are dropped rather than shifted undefinedly.
[[nodiscard]] constexpr std::uint32_t ChildTag(std::uint32_t parentTag, std::uint32_t parentBits,
                                               std::uint32_t childKey) {
    return parentBits >= 32 ? parentTag : parentTag | (childKey << parentBits);
}

// What an aggregate volume stands over: many volumes at once, stored or made on demand, with its bounds in
// its own space and the constant table of its type's operations (null until the collision library fills
// the aggregate in).
class Aggregate {
public:
    using Matrix = zt::math::fpu::Matrix44AffineTemplate<float>;

    struct VTable {
        ObjectType m_type;
        std::uint32_t (*m_GetSize)(const Aggregate&);
        std::uint32_t m_alignment;
        std::uint32_t m_isProcedural;
        void (*m_Update)(Aggregate&);
        // 1 when the aggregate has nothing more to give, 0 when a buffer of the query ran short.
        std::uint32_t (*m_LineIntersectionQuery)(Aggregate&, VolumeLineQuery*, const Matrix*);
        std::uint32_t (*m_BBoxOverlapQuery)(Aggregate&, VolumeBBoxQuery*, const Matrix*);
    };

    AABBox m_AABB{zt::math::fpu::Vector3Template<float>(0, 0, 0), zt::math::fpu::Vector3Template<float>(0, 0, 0)};
    const VTable* m_vTable = nullptr;
    std::uint32_t m_numTagBits = 0;
    std::uint32_t m_numVolumes = 0;
};

class GPInstance;
struct Interval;
struct Feature;
struct VolumeLineSegIntersectResult;

class Volume {
public:
    using Vector3 = zt::math::fpu::Vector3Template<float>;
    using Matrix = zt::math::fpu::Matrix44AffineTemplate<float>;

    // One type's operations; the volume is the first argument.
    struct VTable {
        VolumeType typeID;
        std::uint32_t (*getBBox)(const Volume&, const Matrix* tm, std::uint32_t tight, AABBox& bBox);
        Vector3 (*getBBoxDiag)(const Volume&);
        std::uint32_t (*getInterval)(const Volume&, const Vector3& dir, Interval& interval);
        std::uint32_t (*getMaximumFeature)(const Volume&, std::uint32_t ccw, const Vector3& dir, Feature& feature);
        std::uint32_t (*createGPInstance)(const Volume&, GPInstance& instance, const Matrix* tm);
        std::uint32_t (*lineSegIntersect)(const Volume&, const Vector3& pt1, const Vector3& pt2, const Matrix* tm,
                                          VolumeLineSegIntersectResult& result, float fatness);
        void (*release)(const Volume&);
        const char* name;
        std::uint32_t flags;
    };

    // Former short names of the type numbers.
    using Type = VolumeType;
    static constexpr VolumeType kTypeNone = VOLUMETYPENULL;
    static constexpr VolumeType kTypeSphere = VOLUMETYPESPHERE;
    static constexpr VolumeType kTypeCapsule = VOLUMETYPECAPSULE;
    static constexpr VolumeType kTypeTriangle = VOLUMETYPETRIANGLE;
    static constexpr VolumeType kTypeBox = VOLUMETYPEBOX;
    static constexpr VolumeType kTypeCylinder = VOLUMETYPECYLINDER;
    static constexpr VolumeType kTypeAggregate = VOLUMETYPEAGGREGATE;
    static constexpr std::uint32_t kNumTypes = VOLUMETYPENUMINTERNALTYPES;

    // Indexed by type; zero until InitializeVTable runs, entry 0 always null.
    static inline const VTable* vTableArray[kNumTypes] = {};
    static std::uint32_t InitializeVTable();

    // Mapping for the archive's mapped values: false for a number without a table.
    [[nodiscard]] static bool VTableIDToPtr(std::uint32_t id, const VTable*& vTable);
    // The number of a table, 0 when it is none of the volume types'.
    [[nodiscard]] static std::uint32_t VTablePtrToID(const VTable* const& vTable);

    // A volume that is no shape yet (no table).
    Volume() = default;
    // Takes its table from vTableArray: a volume made before the tables are set up has none.
    explicit Volume(VolumeType type);

    // Holder-side set-ups that take the type's table straight away (no dependence on vTableArray).
    void InitSphere(float radius) { Reset(VOLUMETYPESPHERE, radius); }
    // Upright: the core segment runs along the holder's y (the volume's own z turned onto y).
    void InitCapsule(float radius, float halfLength) {
        Reset(VOLUMETYPECAPSULE, radius);
        capsuleData.hh = halfLength;
        transform.yAxis = Vector3(0.0f, 0.0f, -1.0f);
        transform.zAxis = Vector3(0.0f, 1.0f, 0.0f);
    }
    void InitBox(float halfX, float halfY, float halfZ) {
        Reset(VOLUMETYPEBOX, 0.0f);
        boxData = {halfX, halfY, halfZ};
    }

    [[nodiscard]] VolumeType GetType() const { return vTable != nullptr ? vTable->typeID : VOLUMETYPENULL; }
    [[nodiscard]] float GetRadius() const { return radius; }
    [[nodiscard]] const Aggregate* GetAggregate() const {
        return GetType() == VOLUMETYPEAGGREGATE ? aggregateData.agg : nullptr;
    }

    // Bounds of the padded shape after the volume's transform and then tm (null: none); returns 1.
    std::uint32_t GetBBox(const Matrix* tm, std::uint32_t tight, AABBox& bBox) const;

    // The padded box in the holder's frame; a volume without a shape is a point at the origin.
    void GetLocalBBox(cVector& min, cVector& max) const { BoxIn(nullptr, min, max); }
    // The box under a holder transform (rows x, y, z, position).
    void GetBBox(const cMatrix& holder, cVector& min, cVector& max) const {
        const Matrix tm(Vector3(holder.xa.x, holder.xa.y, holder.xa.z), Vector3(holder.ya.x, holder.ya.y, holder.ya.z),
                        Vector3(holder.za.x, holder.za.y, holder.za.z), Vector3(holder.wa.x, holder.wa.y, holder.wa.z));
        BoxIn(&tm, min, max);
    }

    void Release() {}

    Matrix transform = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    const VTable* vTable = nullptr;

    struct AggregateSpecificData {
        Aggregate* agg;
    };
    struct SphereSpecificData {
        std::uint32_t nothing;
    };
    struct CapsuleSpecificData {
        float hh;
    };
    struct TriangleSpecificData {
        float edgeCos0;
        float edgeCos1;
        float edgeCos2;
    };
    struct BoxSpecificData {
        float hx;
        float hy;
        float hz;
    };
    struct CylinderSpecificData {
        float hh;
        float innerRadius;
    };
    union {
        AggregateSpecificData aggregateData;
        SphereSpecificData sphereData;
        CapsuleSpecificData capsuleData;
        TriangleSpecificData triangleData;
        BoxSpecificData boxData = {0.0f, 0.0f, 0.0f};
        CylinderSpecificData cylinderData;
        std::uint32_t sizeOfTargetPointer[2];
    };
    float radius = 0.0f;
    std::uint32_t groupID = 0;
    std::uint32_t surfaceID = 0;
    std::uint32_t m_flags = VOLUME_ENABLED;

protected:
    static const VTable* TableOf(VolumeType type);

private:
    void Reset(VolumeType type, float padding) {
        transform = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
        vTable = TableOf(type);
        boxData = {0.0f, 0.0f, 0.0f};
        sizeOfTargetPointer[0] = sizeOfTargetPointer[1] = 0;
        radius = padding;
    }
    void BoxIn(const Matrix* tm, cVector& min, cVector& max) const {
        AABBox box;
        (void)GetBBox(tm, 0, box);
        min = cVector(box.m_min.x, box.m_min.y, box.m_min.z);
        max = cVector(box.m_max.x, box.m_max.y, box.m_max.z);
    }
};

// The six constant tables: type and name are fixed here, the operations filled by the collision library.
inline Volume::VTable globalSphereVTable{VOLUMETYPESPHERE, nullptr, nullptr, nullptr,        nullptr,
                                         nullptr,          nullptr, nullptr, "SphereVolume", 0};
inline Volume::VTable globalCapsuleVTable{VOLUMETYPECAPSULE, nullptr, nullptr, nullptr,         nullptr,
                                          nullptr,           nullptr, nullptr, "CapsuleVolume", 0};
inline Volume::VTable globalTriangleVTable{
    VOLUMETYPETRIANGLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "TriangleVolume", 0};
inline Volume::VTable globalBoxVTable{VOLUMETYPEBOX, nullptr, nullptr, nullptr,     nullptr,
                                      nullptr,       nullptr, nullptr, "BoxVolume", 0};
inline Volume::VTable globalCylinderVTable{
    VOLUMETYPECYLINDER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "CylinderVolume", 0};
inline Volume::VTable globalAggregateVolumeVTable{
    VOLUMETYPEAGGREGATE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "AggregateVolume", 0};

inline const Volume::VTable* Volume::TableOf(VolumeType type) {
    switch (type) {
        case VOLUMETYPESPHERE:
            return &globalSphereVTable;
        case VOLUMETYPECAPSULE:
            return &globalCapsuleVTable;
        case VOLUMETYPETRIANGLE:
            return &globalTriangleVTable;
        case VOLUMETYPEBOX:
            return &globalBoxVTable;
        case VOLUMETYPECYLINDER:
            return &globalCylinderVTable;
        case VOLUMETYPEAGGREGATE:
            return &globalAggregateVolumeVTable;
        default:
            return nullptr;
    }
}

inline Volume::Volume(VolumeType type) : vTable(type < kNumTypes ? vTableArray[type] : nullptr) {}

inline bool Volume::VTableIDToPtr(std::uint32_t id, const VTable*& table) {
    const VTable* const found = id < kNumTypes ? TableOf(static_cast<VolumeType>(id)) : nullptr;
    if (found == nullptr) {
        return false;
    }
    table = found;
    return true;
}

inline std::uint32_t Volume::VTablePtrToID(const VTable* const& table) {
    for (std::uint32_t id = 1; id < kNumTypes; ++id) {
        if (TableOf(static_cast<VolumeType>(id)) == table) {
            return id;
        }
    }
    return VOLUMETYPENULL;
}

// Bounds of the padded shape; header-side, because the plug-ins' holders ask for them whether or not the
// collision library is linked in.
inline std::uint32_t VolumeGetBBox(const Volume& volume, const Volume::Matrix* tm, std::uint32_t tight, AABBox& bBox) {
    using zt::math::fpu::Abs;
    using Vector3 = Volume::Vector3;
    const Volume::Matrix m = tm != nullptr ? zt::math::fpu::Mult(volume.transform, *tm) : volume.transform;
    const float r = volume.radius;
    Vector3 extent(r, r, r);
    switch (volume.GetType()) {
        case VOLUMETYPECAPSULE:
            extent = Abs(m.zAxis) * volume.capsuleData.hh + r;
            break;
        case VOLUMETYPEBOX:
            extent = Abs(m.xAxis) * volume.boxData.hx + Abs(m.yAxis) * volume.boxData.hy +
                     Abs(m.zAxis) * volume.boxData.hz + r;
            break;
        case VOLUMETYPECYLINDER: {
            const float across = volume.cylinderData.innerRadius + r;
            const float along = volume.cylinderData.hh + r;
            if (tight != 0) {
                const Vector3& z = m.zAxis;
                extent = Vector3(across * std::sqrt(std::fabs(1.0f - z.x * z.x)) + along * std::fabs(z.x),
                                 across * std::sqrt(std::fabs(1.0f - z.y * z.y)) + along * std::fabs(z.y),
                                 across * std::sqrt(std::fabs(1.0f - z.z * z.z)) + along * std::fabs(z.z));
            } else {
                const float round = std::sqrt(along * along + across * across);
                extent = Vector3(round, round, round);
            }
            break;
        }
        case VOLUMETYPETRIANGLE: {
            const Volume::Matrix& v = volume.transform;
            Vector3 a = v.xAxis;
            Vector3 b = v.yAxis;
            Vector3 c = v.zAxis;
            if (tm != nullptr) {
                a = zt::math::fpu::TransformPoint(a, *tm);
                b = zt::math::fpu::TransformPoint(b, *tm);
                c = zt::math::fpu::TransformPoint(c, *tm);
            }
            bBox = AABBox(zt::math::fpu::Min(zt::math::fpu::Min(a, b), c) - r,
                          zt::math::fpu::Max(zt::math::fpu::Max(a, b), c) + r);
            return 1;
        }
        case VOLUMETYPEAGGREGATE: {
            const Aggregate* agg = volume.aggregateData.agg;
            const AABBox own =
                agg != nullptr ? agg->m_AABB : AABBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
            bBox = own.Transform(&m);
            return 1;
        }
        default:
            break;
    }
    bBox = AABBox(m.wAxis - extent, m.wAxis + extent);
    return 1;
}

inline std::uint32_t Volume::GetBBox(const Matrix* tm, std::uint32_t tight, AABBox& bBox) const {
    return VolumeGetBBox(*this, tm, tight, bBox);
}

// Pi squared as the mesh decoders turn stored edge angles into cosines with it.
[[nodiscard]] constexpr float GetFloatPISquared() {
    return 9.869605f;
}

// Sets up vTableArray (and the tables' operations); the physics manager calls it when it opens.
std::uint32_t InitializeVTables();

class SphereVolume : public Volume {
public:
    static ResourceDescriptor GetResourceDescriptor(float /*radius*/) {
        return ResourceDescriptor(sizeof(SphereVolume), alignof(SphereVolume));
    }
    static SphereVolume* Initialize(const Resource& resource, float radius);
    static std::uint32_t LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                          const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness);
};

class CapsuleVolume : public Volume {
public:
    static CapsuleVolume* Initialize(const Resource& resource, float radius, float hh);
    static std::uint32_t LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                          const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness);
};

class BoxVolume : public Volume {
public:
    explicit BoxVolume(const Vector3& dims) : Volume(VOLUMETYPEBOX) { boxData = {dims.x, dims.y, dims.z}; }
    static BoxVolume* Initialize(const Resource& resource, const Vector3& dims);
    static std::uint32_t LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                          const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness);
};

class TriangleVolume : public Volume {
public:
    static std::uint32_t LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                          const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness);
    // The vertices (the transform's first three rows), each placed by tm when given.
    static void GetPoints(const Volume& volume, Vector3& v0, Vector3& v1, Vector3& v2, const Matrix* tm);
};

class CylinderVolume : public Volume {
public:
    // The bare test when the line's fatness and the padding are both zero, else the padded one.
    static std::uint32_t LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                          const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness);
    static std::uint32_t ThinLineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                              const Matrix* tm, VolumeLineSegIntersectResult& result);
    static std::uint32_t FatLineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                             const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness);
};

class AggregateVolume : public Volume {
public:
    // An aggregate is no primitive: it has no feature of its own and no instance; both return 0.
    static std::uint32_t GetMaximumFeature(const Volume& volume, std::uint32_t ccw, const Vector3& dir,
                                           Feature& feature);
    static std::uint32_t CreateGPInstance(const Volume& volume, GPInstance& instance, const Matrix* tm);
    static AggregateVolume* Initialize(const Resource& resource, Aggregate* agg);
    // Makes a holder's volume an aggregate over the clustered mesh or mapped array; false for none.
    static bool Initialize(Volume& volume, const Aggregate* aggregate) {
        if (aggregate == nullptr) {
            return false;
        }
        volume.transform = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
        volume.vTable = TableOf(VOLUMETYPEAGGREGATE);
        volume.sizeOfTargetPointer[0] = volume.sizeOfTargetPointer[1] = 0;
        volume.aggregateData.agg = const_cast<Aggregate*>(aggregate);
        volume.radius = 0.0f;
        return true;
    }
};

static_assert(sizeof(BoxVolume) == sizeof(Volume) && sizeof(AggregateVolume) == sizeof(Volume));

}  // namespace zt::collision
