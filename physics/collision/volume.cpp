/*
 * Fills the operation tables of the six volume types and turns volumes into the primitive
 * instances used for contact generation. Each primitive's create function places the volume, lets
 * FillCommon copy tag, padding and flags, then writes its own axes and sizes; aggregates yield no
 * instance. InitializeVTable publishes the tables in vTableArray, which the Volume(type)
 * constructor reads, so it must have run before a volume is built through the Initialize functions
 * that take a Resource. Triangles stand apart: their transform holds three vertices and a normal
 * instead of a placement.
 */
#include "physics/collision/volume.h"
#include "physics/collision/small_numbers.h"

#include <new>

#include "physics/collision/feature.h"
#include "physics/collision/gp_instance.h"

namespace zt::collision {

namespace {

using zt::math::fpu::InvSqrtFast;
using zt::math::fpu::MagnitudeSquared;
using zt::math::fpu::Mult;
using zt::math::fpu::TransformPoint;
using zt::math::fpu::TransformVector;
using Vector3 = Volume::Vector3;
using Matrix = Volume::Matrix;

// Fields every kind of instance takes from its volume.
void FillCommon(const Volume& volume, GPInstance& instance, GPInstance::VolumeType kind) {
    instance.mVolumeTag = VolumeTagOf(volume);
    instance.mUserTag = 0;
    instance.mFatness = volume.radius;
    instance.mFlags = volume.m_flags;
    instance.mVolumeType = kind;
    instance.mVolumeMethods = GPInstance::sVolumeMethods[kind];
}

// The volume's own transform applies first, then the holder's. Triangles can't use this, because
// their transform rows are points.
Matrix Placement(const Volume& volume, const Matrix* tm) {
    return tm != nullptr ? Mult(volume.transform, *tm) : volume.transform;
}

std::uint32_t SphereCreate(const Volume& volume, GPInstance& instance, const Matrix* tm) {
    const Matrix m = Placement(volume, tm);
    FillCommon(volume, instance, GPInstance::SPHERE);
    instance.mPos = m.wAxis;
    instance.mNumFaceNormals = 0;
    instance.mNumEdgeDirections = 0;
    return 1;
}

// The core segment is mPos plus and minus mDimensions.x along mEdgeDirections[0]; the roundness
// comes from mFatness alone.
std::uint32_t CapsuleCreate(const Volume& volume, GPInstance& instance, const Matrix* tm) {
    const Matrix m = Placement(volume, tm);
    FillCommon(volume, instance, GPInstance::CAPSULE);
    instance.mPos = m.wAxis;
    instance.mEdgeDirections[0] = m.zAxis;
    instance.mDimensions.x = volume.capsuleData.hh;
    instance.mNumFaceNormals = 0;
    instance.mNumEdgeDirections = 1;
    return 1;
}

std::uint32_t BoxCreate(const Volume& volume, GPInstance& instance, const Matrix* tm) {
    const Matrix m = Placement(volume, tm);
    FillCommon(volume, instance, GPInstance::BOX);
    instance.mPos = m.wAxis;
    instance.mFaceNormals[0] = instance.mEdgeDirections[0] = m.xAxis;
    instance.mFaceNormals[1] = instance.mEdgeDirections[1] = m.yAxis;
    instance.mFaceNormals[2] = instance.mEdgeDirections[2] = m.zAxis;
    instance.mDimensions = Vector3(volume.boxData.hx, volume.boxData.hy, volume.boxData.hz);
    instance.mNumFaceNormals = 3;
    instance.mNumEdgeDirections = 3;
    return 1;
}

std::uint32_t CylinderCreate(const Volume& volume, GPInstance& instance, const Matrix* tm) {
    const Matrix m = Placement(volume, tm);
    FillCommon(volume, instance, GPInstance::CYLINDER);
    instance.mPos = m.wAxis;
    // Only slot 0 counts as a face normal; slots 1 and 2 carry the two cross axes, outside the
    // count of 1 set below.
    instance.mEdgeDirections[0] = instance.mFaceNormals[0] = m.zAxis;
    instance.mFaceNormals[1] = m.yAxis;
    instance.mFaceNormals[2] = m.xAxis;
    instance.mDimensions.x = volume.cylinderData.hh;
    instance.mDimensions.y = volume.cylinderData.innerRadius;
    instance.mNumFaceNormals = 1;
    instance.mNumEdgeDirections = 1;
    return 1;
}

// Edge directions and lengths of a triangle instance from its three vertices.
void FillTriangleEdges(GPInstance& instance, const Vector3& v0, const Vector3& v1, const Vector3& v2) {
    // Each direction runs against the loop v0, v1, v2: slot 0 goes v0 to v2, slot 1 v2 to v1, slot
    // 2 v1 to v0. The kEdges table in the triangle validation relies on this order and sign.
    const Vector3 edges[3] = {v2 - v0, v1 - v2, v0 - v1};
    float lengths[3];
    for (int i = 0; i < 3; ++i) {
        // k is the inverse length: a squared length of 25 gives about 0.2, and so a length of
        // about 5.
        const float k = InvSqrtFast(MagnitudeSquared(edges[i]));
        instance.mEdgeDirections[i] = edges[i] * k;
        lengths[i] = 1.0f / k;
    }
    instance.mDimensions = Vector3(lengths[0], lengths[1], lengths[2]);
    instance.mNumFaceNormals = 1;
    instance.mNumEdgeDirections = 3;
}

std::uint32_t TriangleCreate(const Volume& volume, GPInstance& instance, const Matrix* tm) {
    // The cached normal is the one field a volume lets its instances refresh.
    auto& shape = const_cast<Volume&>(volume);
    Vector3 v0 = volume.transform.xAxis;
    Vector3 v1 = volume.transform.yAxis;
    Vector3 v2 = volume.transform.zAxis;
    Vector3 n = volume.transform.wAxis;
    // A stale normal is worked out in the volume's own frame and stored there before tm is
    // applied. Storing it afterwards would leave one holder's rotation in the volume for the next
    // caller.
    if ((volume.m_flags & TRI_NORMAL_STALE) != 0) {
        n = zt::math::fpu::Cross(v1 - v0, v2 - v0);
        const float lengthSquared = MagnitudeSquared(n);
        if (lengthSquared > kFloatEpsilon) {
            n = n * InvSqrtFast(lengthSquared);
        }
        shape.m_flags &= ~static_cast<std::uint32_t>(TRI_NORMAL_STALE);
        shape.transform.wAxis = n;
    }
    if (tm != nullptr) {
        v0 = TransformPoint(v0, *tm);
        v1 = TransformPoint(v1, *tm);
        v2 = TransformPoint(v2, *tm);
        // The normal turns with tm but takes no translation; it stays a unit vector only if tm
        // does not scale.
        n = TransformVector(n, *tm);
    }
    // Runs after the stale bit has been cleared, so the instance's copy of the flags does not
    // carry it.
    FillCommon(volume, instance, GPInstance::TRIANGLE);
    instance.mPos = v0;
    // Slot 0 is the real normal. Slots 1 and 2 hold the vertices v1 and v2, which mNumFaceNormals
    // = 1 keeps out of the normals.
    instance.mFaceNormals[0] = n;
    instance.mFaceNormals[1] = v1;
    instance.mFaceNormals[2] = v2;
    FillTriangleEdges(instance, v0, v1, v2);
    // The cosines go by the edges v0-v1, v1-v2, v2-v0, which is not the order of mEdgeDirections.
    instance.mEdgeData[0] = volume.triangleData.edgeCos0;
    instance.mEdgeData[1] = volume.triangleData.edgeCos1;
    instance.mEdgeData[2] = volume.triangleData.edgeCos2;
    return 1;
}

void NoRelease(const Volume& /*volume*/) {}

// Extents of the padded bounds in the holder's frame: twice the half widths of the bounds without a holder
// transform, except the cylinder's, which is its bare core along its own axes.
Vector3 ExtentOf(const Volume& volume) {
    // VolumeGetBBox with tight 0 would give the cube around the cylinder's bounding sphere:
    // innerRadius 3 and hh 4 without padding make 10 on each side, where this branch returns (6,
    // 6, 8).
    if (volume.GetType() == VOLUMETYPECYLINDER) {
        const float across = 2.0f * volume.cylinderData.innerRadius;
        return Vector3(across, across, 2.0f * volume.cylinderData.hh);
    }
    AABBox box;
    (void)VolumeGetBBox(volume, nullptr, 0, box);
    return box.m_max - box.m_min;
}

// Primitives leave the interval alone: contact generation asks their instances instead.
std::uint32_t NoInterval(const Volume& /*volume*/, const Vector3& /*dir*/, Interval& /*interval*/) {
    return 1;
}

std::uint32_t PointFeature(const Volume& volume, std::uint32_t /*ccw*/, const Vector3& /*dir*/, Feature& feature) {
    // The point is in the holder's frame and leaves out the padding radius.
    feature.pt = volume.transform.wAxis;
    feature.numedges = 0;
    return 1;
}

// The core segment of a capsule or cylinder.
std::uint32_t AxisFeature(const Volume& volume, std::uint32_t /*ccw*/, const Vector3& /*dir*/, Feature& feature) {
    const float hh = volume.GetType() == VOLUMETYPECAPSULE ? volume.capsuleData.hh : volume.cylinderData.hh;
    // Scaling the unit z axis by hh reaches from the centre to one end, so hh = 2 gives a segment
    // 4 long.
    const Vector3 along = volume.transform.zAxis * hh;
    feature.edges[0] = FeatureEdge(volume.transform.wAxis + along, volume.transform.wAxis - along);
    feature.numedges = 1;
    return 1;
}

// Gives the whole outline whatever the direction. The edges follow the loop v0, v1, v2, unlike the
// reversed directions in FillTriangleEdges.
std::uint32_t TriangleFeature(const Volume& volume, std::uint32_t /*ccw*/, const Vector3& /*dir*/, Feature& feature) {
    const Vector3& v0 = volume.transform.xAxis;
    const Vector3& v1 = volume.transform.yAxis;
    const Vector3& v2 = volume.transform.zAxis;
    feature.edges[0] = FeatureEdge(v0, v1);
    feature.edges[1] = FeatureEdge(v1, v2);
    feature.edges[2] = FeatureEdge(v2, v0);
    feature.numedges = 3;
    return 1;
}

std::uint32_t AggregateFeature(const Volume& volume, std::uint32_t ccw, const Vector3& dir, Feature& feature) {
    return AggregateVolume::GetMaximumFeature(volume, ccw, dir, feature);
}

std::uint32_t AggregateCreateInstance(const Volume& volume, GPInstance& instance, const Matrix* tm) {
    return AggregateVolume::CreateGPInstance(volume, instance, tm);
}

using FeatureOp = std::uint32_t (*)(const Volume&, std::uint32_t, const Vector3&, Feature&);
using IntervalOp = std::uint32_t (*)(const Volume&, const Vector3&, Interval&);
using LineOp = decltype(Volume::VTable::lineSegIntersect);

// Bounds, extents and release are shared by all types; typeID, name and flags keep the values from
// the tables' definitions.
void Fill(Volume::VTable& table, std::uint32_t (*create)(const Volume&, GPInstance&, const Matrix*), FeatureOp feature,
          IntervalOp interval, LineOp line) {
    table.getBBox = &VolumeGetBBox;
    table.getBBoxDiag = &ExtentOf;
    table.getInterval = interval;
    table.getMaximumFeature = feature;
    table.createGPInstance = create;
    table.lineSegIntersect = line;
    table.release = &NoRelease;
}

// The tables' operations, before the program's main code runs.
const std::uint32_t gVolumeTablesFilled = Volume::InitializeVTable();

}  // namespace

std::uint32_t Volume::InitializeVTable() {
    Fill(globalSphereVTable, &SphereCreate, &PointFeature, &NoInterval, &SphereVolume::LineSegIntersect);
    Fill(globalCapsuleVTable, &CapsuleCreate, &AxisFeature, &NoInterval, &CapsuleVolume::LineSegIntersect);
    Fill(globalTriangleVTable, &TriangleCreate, &TriangleFeature, &NoInterval, &TriangleVolume::LineSegIntersect);
    Fill(globalBoxVTable, &BoxCreate, &PointFeature, &NoInterval, &BoxVolume::LineSegIntersect);
    Fill(globalCylinderVTable, &CylinderCreate, &AxisFeature, &NoInterval, &CylinderVolume::LineSegIntersect);
    // The two nulls leave aggregates without an interval or segment operation, so a caller has to
    // check the type before calling either through the table.
    Fill(globalAggregateVolumeVTable, &AggregateCreateInstance, &AggregateFeature, nullptr, nullptr);
    vTableArray[VOLUMETYPENULL] = nullptr;
    for (std::uint32_t type = VOLUMETYPESPHERE; type < kNumTypes; ++type) {
        vTableArray[type] = TableOf(static_cast<VolumeType>(type));
    }
    return 1;
}

// Running the set-up again writes the same pointers, so repeated calls change nothing.
std::uint32_t InitializeVTables() {
    (void)gVolumeTablesFilled;
    (void)Volume::InitializeVTable();
    return 1;
}

SphereVolume* SphereVolume::Initialize(const Resource& resource, float radius) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* volume = new (resource.GetMemory()) SphereVolume();
    *static_cast<Volume*>(volume) = Volume(VOLUMETYPESPHERE);
    // Must follow the base assignment, which overwrites every Volume field and would reset the
    // radius to 0. The volume lives in the caller's memory, which has to be large enough and
    // aligned for it.
    volume->radius = radius;
    return volume;
}

CapsuleVolume* CapsuleVolume::Initialize(const Resource& resource, float radius, float hh) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* volume = new (resource.GetMemory()) CapsuleVolume();
    *static_cast<Volume*>(volume) = Volume(VOLUMETYPECAPSULE);
    volume->radius = radius;
    volume->capsuleData.hh = hh;
    return volume;
}

BoxVolume* BoxVolume::Initialize(const Resource& resource, const Vector3& dims) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    // dims are half sizes: (1, 2, 3) makes a box of 2 by 4 by 6 with no padding.
    return new (resource.GetMemory()) BoxVolume(dims);
}

std::uint32_t AggregateVolume::GetMaximumFeature(const Volume& /*volume*/, std::uint32_t /*ccw*/,
                                                 const Vector3& /*dir*/, Feature& /*feature*/) {
    return 0;
}

// The instance is left untouched, so its contents mean nothing after the 0, where the primitives'
// create functions return 1.
std::uint32_t AggregateVolume::CreateGPInstance(const Volume& /*volume*/, GPInstance& /*instance*/,
                                                const Matrix* /*tm*/) {
    return 0;
}

AggregateVolume* AggregateVolume::Initialize(const Resource& resource, Aggregate* agg) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* volume = new (resource.GetMemory()) AggregateVolume();
    *static_cast<Volume*>(volume) = Volume(VOLUMETYPEAGGREGATE);
    // Only the pointer is kept, so the aggregate must outlive the volume. Bounds are read from it
    // on each query, and a null one gives a box of zero size.
    volume->aggregateData.agg = agg;
    return volume;
}

// Builds the same slot layout as TriangleCreate, but from vertices already in their final frame.
// The normal is stored as given, neither derived nor normalised, so it must be of unit length and
// agree with the order v0, v1, v2, or the outward sides in the triangle validation turn inward.
void GPTriangle::Initialize(const Vector3& v0, const Vector3& v1, const Vector3& v2, const float& radius,
                            std::uint32_t flags, float edgeCos0, float edgeCos1, float edgeCos2,
                            std::uint32_t volumeTag, std::uint32_t userTag, const Vector3& normal) {
    mPos = v0;
    mFaceNormals[0] = normal;
    mFaceNormals[1] = v1;
    mFaceNormals[2] = v2;
    mFatness = radius;
    mFlags = flags;
    mEdgeData[0] = edgeCos0;
    mEdgeData[1] = edgeCos1;
    mEdgeData[2] = edgeCos2;
    mVolumeTag = volumeTag;
    mUserTag = userTag;
    mVolumeType = TRIANGLE;
    mVolumeMethods = sVolumeMethods[TRIANGLE];
    FillTriangleEdges(*this, v0, v1, v2);
}

}  // namespace zt::collision
