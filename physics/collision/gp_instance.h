// World-space generic primitive instances, which contact generation works on in place of volumes, the
// projection interval they report, and the contact record two of them make.
#pragma once
#include <cstdint>

#include "physics/collision/feature.h"
#include "physics/collision/volume.h"

namespace zt::collision {

// min and max of a projection; arrays of intervals keep a stride of four floats.
struct Interval {
    Interval() = default;
    Interval(float a, float b) : min(zt::math::fpu::Min(a, b)), max(zt::math::fpu::Max(a, b)) {}

    float min;
    float max;
    float padding[2];
};
static_assert(sizeof(Interval) == 16);

class GPInstance {
public:
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    enum VolumeType : std::uint32_t {
        UNUSED = 0,
        SPHERE = 1,
        CAPSULE = 2,
        TRIANGLE = 3,
        BOX = 4,
        CYLINDER = 5,
        NUMINTERNALTYPES = 6,
        FORCEENUMSIZEINT = 0x7FFFFFFF,
    };

    struct VolumeMethods {
        void (*mGetMaximumFeature)(const GPInstance&, std::uint32_t ccw, const Vector3& dir, Feature& feature);
        void (*mGetInterval)(const GPInstance&, const Vector3& dir, Interval& interval);
        void (*mGetIntervals)(const GPInstance&, const Vector3* dirs, std::uint32_t numDirs, Interval* intervals);
        void (*mGetBBox)(const GPInstance&, AABBox& bbox);
    };
    static const VolumeMethods sVolumeMethods[NUMINTERNALTYPES];

    struct PointPair {
        Vector3 p1;
        Vector3 p2;
    };
    // One contact between two instances: a normal from the second toward the first and 1 to 16 pairs.
    struct ContactPoints {
        static constexpr std::uint32_t kMaxPoints = 16;
        std::uint32_t volumeTag1;
        std::uint32_t volumeTag2;
        std::uint32_t userTag1;
        std::uint32_t userTag2;
        std::uint32_t numPoints;
        Vector3 normal;
        PointPair pointPairs[kMaxPoints];
    };

    [[nodiscard]] std::uint32_t Flags() const { return mFlags; }

    void GetMaximumFeature(std::uint32_t ccw, const Vector3& dir, Feature& feature) const {
        mVolumeMethods.mGetMaximumFeature(*this, ccw, dir, feature);
    }
    void GetInterval(const Vector3& dir, Interval& interval) const { mVolumeMethods.mGetInterval(*this, dir, interval); }
    void GetIntervals(const Vector3* dirs, std::uint32_t numDirs, Interval* intervals) const {
        mVolumeMethods.mGetIntervals(*this, dirs, numDirs, intervals);
    }

    Vector3 mPos;
    Vector3 mFaceNormals[3];
    Vector3 mEdgeDirections[3];
    Vector3 mDimensions;
    float mFatness;
    std::uint32_t mVolumeTag;  // the source volume (its address, cut to 32 bits) or a caller's value
    std::uint32_t mUserTag;
    std::uint8_t mNumFaceNormals;
    std::uint8_t mNumEdgeDirections;
    VolumeType mVolumeType;
    std::uint32_t mFlags;
    float mEdgeData[3];
    VolumeMethods mVolumeMethods;
};

class GPSphere : public GPInstance {
public:
    [[nodiscard]] const Vector3& Center() const { return mPos; }
};

class GPTriangle : public GPInstance {
public:
    [[nodiscard]] const Vector3& Vertex0() const { return mPos; }
    [[nodiscard]] const Vector3& Vertex1() const { return mFaceNormals[1]; }
    [[nodiscard]] const Vector3& Vertex2() const { return mFaceNormals[2]; }
    [[nodiscard]] Vector3 EdgeCosines() const { return Vector3(mEdgeData[0], mEdgeData[1], mEdgeData[2]); }

    // A triangle straight from mesh data; the normal is taken as given.
    void Initialize(const Vector3& v0, const Vector3& v1, const Vector3& v2, const float& radius, std::uint32_t flags,
                    float edgeCos0, float edgeCos1, float edgeCos2, std::uint32_t volumeTag, std::uint32_t userTag,
                    const Vector3& normal);
};

class GPCylinder : public GPInstance {};

// The tag of a volume inside instances and contact records.
[[nodiscard]] inline std::uint32_t VolumeTagOf(const Volume& volume) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&volume));
}

}  // namespace zt::collision
