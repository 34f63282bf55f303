// Segment and box queries over a list of volumes, descending into aggregates. Each works in one block of
// memory given once: a stack of aggregate references, a buffer of pending primitive references, a pool
// that procedural aggregates build triangles in, (line queries) a result buffer, and room for one
// suspended aggregate walk. When a buffer runs short a query stops, hands out what it has, and resumes on
// the next call.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"
#include "physics/collision/vol_ref.h"
#include "physics/collision/volume.h"

namespace zt::collision {

enum QueryResultsSet : std::uint32_t {
    ALLLINEINTERSECTIONS = 0,
    ANYLINEINTERSECTION = 1,
    NEARESTLINEINTERSECTION = 2,
};

// Room for the larger of the aggregate walks (with their resumption state) and a fixed reserve.
inline constexpr std::uint32_t kSpatialMapQueryReserve = 7784;
[[nodiscard]] std::uint32_t SpatialMapQueryMemSize();

// What line and box queries share: inputs, the aggregate stack, pending primitives, the pool and the
// resumption state an aggregate keeps in the query.
class VolumeQueryBase {
public:
    using Matrix = Volume::Matrix;

    // Pushes an aggregate child (skipped when the stack is full); box queries pass the child's box.
    void PushAggregateRef(const Volume* volume, const Matrix* tm, std::uint32_t tag, std::uint8_t numTagBits,
                          const AABBox* bbox = nullptr);
    [[nodiscard]] bool IsFinished() const {
        return m_currInput >= m_numInputs && m_currVRef.volume == nullptr && m_stackNext == 0 && m_primNext == 0;
    }
    // The walk an aggregate suspended here: built in the lent memory on its first call.
    template <class Walk, class... Args>
    Walk* StartWalk(Args&&... args) {
        Walk* walk = new (m_spatialMapQueryMem) Walk(static_cast<Args&&>(args)...);
        m_curSpatialMapQuery = walk;
        return walk;
    }

    const Volume* const* m_inputVols = nullptr;
    const Matrix* const* m_inputMats = nullptr;
    std::uint32_t m_numInputs = 0;
    std::uint32_t m_currInput = 0;
    VolRef* m_stackVRefBuffer = nullptr;
    VolRef m_currVRef;
    std::uint32_t m_stackNext = 0;
    std::uint32_t m_stackMax = 0;
    VolRef* m_primVRefBuffer = nullptr;
    std::uint32_t m_primNext = 0;
    std::uint32_t m_primBufferSize = 0;
    Volume* m_instVolPool = nullptr;
    std::uint32_t m_instVolCount = 0;
    std::uint32_t m_instVolMax = 0;
    std::uint32_t m_aggIndex = 0;
    void* m_spatialMapQueryMem = nullptr;
    void* m_curSpatialMapQuery = nullptr;
    std::uint32_t m_tag = 0;
    std::uint8_t m_numTagBits = 0;

protected:
    // Points the buffers into the block behind the record and constructs their elements.
    void PlaceBuffers(void* block, std::uint32_t stackAt, std::uint32_t stackMax, std::uint32_t primsAt,
                      std::uint32_t primBufferSize, std::uint32_t poolAt, std::uint32_t instVolMax,
                      std::uint32_t walkAt);
    // Takes the inputs afresh.
    void Restart(const Volume* const* inputs, const Matrix* const* mats, std::uint32_t numInputs);
    [[nodiscard]] const Matrix* InputMatrix(std::uint32_t i) const {
        return m_inputMats != nullptr ? m_inputMats[i] : nullptr;
    }
    // Ends the reference being expanded and the walk it kept.
    void FinishCurrent() {
        m_curSpatialMapQuery = nullptr;
        m_aggIndex = 0;
        m_currVRef.volume = nullptr;
    }
    // Pops the top of the stack into the current reference when there is none.
    void TakeCurrent();
};

class VolumeLineQuery : public VolumeQueryBase {
public:
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t stackMax, std::uint32_t resMax);
    static VolumeLineQuery* Initialize(const Resource& resource, std::uint32_t stackMax, std::uint32_t resMax);
    // Points the buffers into the block behind the record; only the capacities are set.
    VolumeLineQuery(std::uint32_t stackMax, std::uint32_t primBufferSize, std::uint32_t resBufferSize);

    // A new segment over new inputs: every position of the last run is reset.
    void Start(const Volume* const* inputs, const Matrix* const* mats, std::uint32_t numInputs,
               const Volume::Vector3& pt1, const Volume::Vector3& pt2, float fatness, QueryResultsSet resultsSet);

    std::uint32_t AddPrimitiveRef(const Volume* volume, const Matrix* tm, std::uint32_t tag, std::uint8_t numTagBits);
    // The next batch of hits (up to m_resMax); their number.
    std::uint32_t GetIntersections();
    // Runs to the end; the hit with the least lineParam (the first found on a tie), or null.
    VolumeLineSegIntersectResult* GetNearestIntersection();
    // Lowers the end clip to a nearer hit when only the nearest or any hit is wanted.
    void NoteHit(float lineParam) {
        if (m_resultsSet != ALLLINEINTERSECTIONS && lineParam < m_endClipVal) {
            m_endClipVal = lineParam;
        }
    }
    // Completes a hit a procedural aggregate found on a triangle of its own (kept in the pool), tested in
    // its space: the hit volume and its placement, the tag, and position and face normal in query space.
    void RecordProceduralHit(VolumeLineSegIntersectResult& r, const Volume& kept, const Matrix& placement,
                             std::uint32_t tag, std::uint8_t numTagBits);
    // The input the current hits come from.
    [[nodiscard]] const Volume* CurrentInput() const {
        return m_currInput > 0 && m_currInput <= m_numInputs ? m_inputVols[m_currInput - 1] : nullptr;
    }

    VolumeLineSegIntersectResult* m_resBuffer = nullptr;
    std::uint32_t m_resCount = 0;
    std::uint32_t m_resMax = 0;
    std::uint32_t m_resBufferSize = 0;
    Volume::Vector3 m_pt1{0, 0, 0};
    Volume::Vector3 m_pt2{0, 0, 0};
    float m_fatness = 0.0f;
    float m_endClipVal = 1.0f;
    QueryResultsSet m_resultsSet = ALLLINEINTERSECTIONS;

private:
    // False when a buffer ran short.
    bool Expand();
    void TestPending();
};

// Box overlaps: the primitive references with their boxes are the output, a batch per call.
class VolumeBBoxQuery : public VolumeQueryBase {
public:
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t stackMax, std::uint32_t primBufferSize,
                                                    std::uint32_t instVolMax);
    static VolumeBBoxQuery* Initialize(const Resource& resource, std::uint32_t stackMax, std::uint32_t primBufferSize,
                                       std::uint32_t instVolMax);
    VolumeBBoxQuery(std::uint32_t stackMax, std::uint32_t primBufferSize, std::uint32_t instVolMax);

    void Start(const Volume* const* inputs, const Matrix* const* mats, std::uint32_t numInputs, const AABBox& aabb);
    std::uint32_t AddPrimitiveRef(const Volume* volume, const Matrix* tm, const AABBox& bbox, std::uint32_t tag,
                                  std::uint8_t numTagBits);
    // The next batch of overlapping primitives in m_primVRefBuffer; their number (0 once finished). Pool
    // volumes the batch points at stay valid until the next call.
    std::uint32_t GetOverlaps();

    AABBox m_aabb{Volume::Vector3(0, 0, 0), Volume::Vector3(0, 0, 0)};
};

}  // namespace zt::collision
