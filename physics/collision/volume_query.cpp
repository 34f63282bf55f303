/*
 * Runs line and box queries over a list of input volumes, unfolding nested aggregates into
 * primitive references as it goes. Each query lives at the front of one memory block, with its
 * stack, primitive references, instanced volumes, results and walk memory behind it. Start rewinds
 * the query, and the caller then asks for batches until the work is used up. Aggregates wait on
 * the stack and are opened through their own query callbacks, and primitives collect in a fixed
 * buffer. The line query tests those primitives and keeps hits in a result buffer, while for the
 * box query the collected references are themselves the answer. When a buffer fills, the cursor
 * and current reference stay put so that the next call can resume.
 */
#include "physics/collision/volume_query.h"

#include <algorithm>
#include <new>

#include "physics/collision/collision_types.h"
#include "physics/collision/kd_tree.h"

namespace zt::collision {

namespace {

// Rounds up to a multiple of 16 by adding 15 and clearing the low four bits: 33 becomes 48, and 48
// stays 48.
constexpr std::uint32_t QueryRound16(std::size_t n) {
    return static_cast<std::uint32_t>((n + 15u) & ~std::size_t{15});
}

// Placement of an aggregate volume under its reference's transform.
Volume::Matrix AggregatePlacement(const VolRef& ref) {
    return ref.tm != nullptr ? zt::math::fpu::Mult(ref.volume->transform, *ref.tm) : ref.volume->transform;
}

// Copies the matrix into the reference and points tm at that copy, because the one handed in may
// be short-lived, such as the current reference's, which the next pop replaces. A null tm means no
// transform beyond the volume's own. The bounding box is left untouched.
void FillRef(VolRef& ref, const Volume* volume, const Volume::Matrix* tm, std::uint32_t tag, std::uint8_t bits) {
    ref.volume = volume;
    if (tm != nullptr) {
        ref.tmContents = *tm;
        ref.tm = &ref.tmContents;
    } else {
        ref.tm = nullptr;
    }
    ref.tag = tag;
    ref.numTagBits = bits;
}

// The block behind a query record: stack, primitives, pool, results, then the walk memory.
struct QueryLayout {
    std::uint32_t stack;
    std::uint32_t prims;
    std::uint32_t pool;
    std::uint32_t results;
    std::uint32_t walk;
    std::uint32_t size;
};

// Works out offsets from the start of the block, each section starting on a 16-byte boundary after
// the last. A 100-byte record, for example, puts the stack at 112. The descriptor and the
// constructor must both pass the same counts here, or the offsets would run past the size that was
// requested.
QueryLayout LayOut(std::size_t recordSize, std::uint32_t stackMax, std::uint32_t prims, std::uint32_t pool,
                   std::uint32_t results) {
    QueryLayout l{};
    l.stack = QueryRound16(recordSize);
    l.prims = QueryRound16(l.stack + std::size_t{stackMax} * sizeof(VolRef));
    l.pool = QueryRound16(l.prims + std::size_t{prims} * sizeof(VolRef));
    l.results = QueryRound16(l.pool + std::size_t{pool} * sizeof(Volume));
    l.walk = QueryRound16(l.results + std::size_t{results} * sizeof(VolumeLineSegIntersectResult));
    l.size = l.walk + SpatialMapQueryMemSize();
    return l;
}

template <class T>
T* At(void* base, std::uint32_t offset) {
    return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

// One region serves every kind of spatial map walk, so it is sized for the largest of them rather
// than their sum, and is never smaller than the reserve.
std::uint32_t SpatialMapQueryMemSize() {
    return QueryRound16(
        std::max<std::size_t>({sizeof(ClusteredMeshLineWalk), sizeof(ClusteredMeshBoxWalk), sizeof(KDTreeLineQuery),
                               sizeof(KDTreeBBoxQuery), kSpatialMapQueryReserve}));
}

void VolumeQueryBase::PlaceBuffers(void* block, std::uint32_t stackAt, std::uint32_t stackMax, std::uint32_t primsAt,
                                   std::uint32_t primBufferSize, std::uint32_t poolAt, std::uint32_t instVolMax,
                                   std::uint32_t walkAt) {
    m_stackVRefBuffer = At<VolRef>(block, stackAt);
    m_primVRefBuffer = At<VolRef>(block, primsAt);
    m_instVolPool = At<Volume>(block, poolAt);
    m_spatialMapQueryMem = At<char>(block, walkAt);
    // The block is raw memory, so each slot is constructed in place before anything assigns to it.
    // The walk memory stays raw here.
    for (std::uint32_t i = 0; i < stackMax; ++i) {
        new (&m_stackVRefBuffer[i]) VolRef();
    }
    for (std::uint32_t i = 0; i < primBufferSize; ++i) {
        new (&m_primVRefBuffer[i]) VolRef();
    }
    for (std::uint32_t i = 0; i < instVolMax; ++i) {
        new (&m_instVolPool[i]) Volume();
    }
    m_stackMax = stackMax;
    m_primBufferSize = primBufferSize;
    m_instVolMax = instVolMax;
}

// Expects r.position in the aggregate's local space and moves it out through placement. The result
// gets its own copy of the matrix but only the address of kept, so that volume has to outlive the
// result. The result count is not changed here.
void VolumeLineQuery::RecordProceduralHit(VolumeLineSegIntersectResult& r, const Volume& kept, const Matrix& placement,
                                          std::uint32_t tag, std::uint8_t numTagBits) {
    r.v = CurrentInput();
    r.vRef.volume = &kept;
    r.vRef.tmContents = placement;
    r.vRef.tm = &r.vRef.tmContents;
    r.vRef.tag = tag;
    r.vRef.numTagBits = numTagBits;
    r.position = zt::math::fpu::TransformPoint(r.position, placement);
    TriangleVolumeOps::GetNormal(kept, r.normal, &placement);
}

void VolumeQueryBase::PushAggregateRef(const Volume* volume, const Matrix* tm, std::uint32_t tag,
                                       std::uint8_t numTagBits, const AABBox* bbox) {
    if (m_stackNext >= m_stackMax) {
        return;
    }
    VolRef& ref = m_stackVRefBuffer[m_stackNext++];
    FillRef(ref, volume, tm, tag, numTagBits);
    // The box in a slot is meaningful only when the reference was pushed with one, since slots are
    // reused.
    if (bbox != nullptr) {
        ref.bBox = *bbox;
    }
}

// Keeps the caller's array pointers without copying the arrays, so both must stay alive until the
// query is done. A null volume in m_currVRef means that no reference is in hand.
void VolumeQueryBase::Restart(const Volume* const* inputs, const Matrix* const* mats, std::uint32_t numInputs) {
    m_inputVols = inputs;
    m_inputMats = mats;
    m_numInputs = numInputs;
    m_currInput = 0;
    m_stackNext = 0;
    m_primNext = 0;
    m_currVRef.volume = nullptr;
    m_aggIndex = 0;
    m_curSpatialMapQuery = nullptr;
    m_instVolCount = 0;
    m_tag = 0;
    m_numTagBits = 0;
}

// Pops a new reference only when none is in hand, so an aggregate left unfinished by an earlier
// call is picked up again. Callers make sure that one is in hand or the stack is not empty,
// otherwise the index would wrap below zero. The tag state is reloaded each time because a new
// batch zeroes it.
void VolumeQueryBase::TakeCurrent() {
    if (m_currVRef.volume == nullptr) {
        m_currVRef = m_stackVRefBuffer[--m_stackNext];
    }
    m_tag = m_currVRef.tag;
    m_numTagBits = m_currVRef.numTagBits;
}

// The one limit resMax sizes the primitive, instance and result buffers alike. Initialize has to
// be given the same two numbers, as it does not check the size of the resource.
ResourceDescriptor VolumeLineQuery::GetResourceDescriptor(std::uint32_t stackMax, std::uint32_t resMax) {
    return ResourceDescriptor(LayOut(sizeof(VolumeLineQuery), stackMax, resMax, resMax, resMax).size, 16);
}

VolumeLineQuery* VolumeLineQuery::Initialize(const Resource& resource, std::uint32_t stackMax, std::uint32_t resMax) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    return new (resource.GetMemory()) VolumeLineQuery(stackMax, resMax, resMax);
}

VolumeLineQuery::VolumeLineQuery(std::uint32_t stackMax, std::uint32_t primBufferSize, std::uint32_t resBufferSize) {
    const QueryLayout l = LayOut(sizeof(VolumeLineQuery), stackMax, primBufferSize, resBufferSize, resBufferSize);
    PlaceBuffers(this, l.stack, stackMax, l.prims, primBufferSize, l.pool, resBufferSize, l.walk);
    m_resBuffer = At<VolumeLineSegIntersectResult>(this, l.results);
    for (std::uint32_t i = 0; i < resBufferSize; ++i) {
        new (&m_resBuffer[i]) VolumeLineSegIntersectResult();
    }
    m_resBufferSize = resBufferSize;
}

void VolumeLineQuery::Start(const Volume* const* inputs, const Matrix* const* mats, std::uint32_t numInputs,
                            const Volume::Vector3& pt1, const Volume::Vector3& pt2, float fatness,
                            QueryResultsSet resultsSet) {
    Restart(inputs, mats, numInputs);
    m_pt1 = pt1;
    m_pt2 = pt2;
    m_fatness = fatness;
    m_endClipVal = 1.0f;
    m_resultsSet = resultsSet;
    // Restores the full batch size, which GetNearestIntersection may have lowered.
    m_resMax = m_resBufferSize;
    m_resCount = 0;
}

// Returns 0 and stores nothing when the buffer is full, which tells the caller to stop and offer
// the same primitive again later.
std::uint32_t VolumeLineQuery::AddPrimitiveRef(const Volume* volume, const Matrix* tm, std::uint32_t tag,
                                               std::uint8_t numTagBits) {
    if (m_primNext >= m_primBufferSize) {
        return 0;
    }
    FillRef(m_primVRefBuffer[m_primNext++], volume, tm, tag, numTagBits);
    return 1;
}

// Fills the primitive buffer until the inputs run out (true) or something could not be completed
// (false). A new input is taken only when the stack is empty and nothing is in hand, so one input
// is unfolded completely before the next begins.
bool VolumeLineQuery::Expand() {
    while (m_currInput < m_numInputs || m_currVRef.volume != nullptr || m_stackNext > 0) {
        if (m_currVRef.volume == nullptr && m_stackNext == 0) {
            const Volume* input = m_inputVols[m_currInput];
            const Matrix* tm = InputMatrix(m_currInput);
            if (input == nullptr || (input->m_flags & VOLUME_ENABLED) == 0) {
                ++m_currInput;
            } else if (input->GetType() == VOLUMETYPEAGGREGATE) {
                PushAggregateRef(input, tm, 0, 0);
                ++m_currInput;
            } else {
                if (AddPrimitiveRef(input, tm, 0, 0) == 0) {
                    // The input cursor has not moved yet, so this same input is tried again once
                    // the buffer has room.
                    return false;
                }
                ++m_currInput;
            }
            continue;
        }
        TakeCurrent();
        const Volume* volume = m_currVRef.volume;
        if (volume->GetType() == VOLUMETYPEAGGREGATE) {
            Aggregate* agg = volume->aggregateData.agg;
            if (agg == nullptr || agg->m_vTable == nullptr || agg->m_vTable->m_LineIntersectionQuery == nullptr) {
                FinishCurrent();
                continue;
            }
            const Matrix placement = AggregatePlacement(m_currVRef);
            // Zero means the aggregate has more to give. The current reference is kept, so the
            // next call goes back to this aggregate instead of popping another.
            if (agg->m_vTable->m_LineIntersectionQuery(*agg, this, &placement) == 0) {
                return false;
            }
            FinishCurrent();
        } else {
            if (AddPrimitiveRef(volume, m_currVRef.tm, m_currVRef.tag, m_currVRef.numTagBits) == 0) {
                return false;
            }
            m_currVRef.volume = nullptr;
        }
    }
    return true;
}

// Takes primitives from the end of the buffer and stops when the results are full. With 8 pending
// and room for 5 hits, five straight hits leave 3 primitives for the next batch.
void VolumeLineQuery::TestPending() {
    while (m_primNext > 0 && m_resCount < m_resMax) {
        const VolRef& ref = m_primVRefBuffer[--m_primNext];
        // The test writes straight into the next free slot. A miss does not raise the count, so
        // the slot is simply used again.
        VolumeLineSegIntersectResult& r = m_resBuffer[m_resCount];
        const Volume* volume = ref.volume;
        const bool testable = (volume->m_flags & VOLUME_ENABLED) != 0 && volume->vTable != nullptr &&
                              volume->vTable->lineSegIntersect != nullptr;
        if (!testable || volume->vTable->lineSegIntersect(*volume, m_pt1, m_pt2, ref.tm, r, m_fatness) == 0) {
            continue;
        }
        NoteHit(r.lineParam);
        r.v = CurrentInput();
        r.vRef.volume = volume;
        if (ref.tm != nullptr) {
            r.vRef.tmContents = *ref.tm;
            r.vRef.tm = &r.vRef.tmContents;
        } else {
            r.vRef.tm = nullptr;
        }
        r.vRef.tag = ref.tag;
        ++m_resCount;
    }
}

// Starts a new batch over the previous results, so those must be read first. m_primNext is
// deliberately not reset, since primitives left untested by the last batch are still waiting
// there.
std::uint32_t VolumeLineQuery::GetIntersections() {
    m_resCount = 0;
    m_instVolCount = 0;
    m_tag = 0;
    m_numTagBits = 0;
    while (!IsFinished() && m_resCount < m_resMax) {
        const bool expanded = Expand();
        // Read before TestPending, which drains the buffer and would hide that there had been work
        // to do.
        const bool pending = m_primNext > 0;
        TestPending();
        if (!expanded && !pending && m_resCount == 0) {
            break;  // no room to move on at all (buffers of no capacity)
        }
    }
    return m_resCount;
}

// Runs the query to its end in small batches and carries the best hit across them, since each
// batch overwrites the result buffer. Another search needs a new Start.
VolumeLineSegIntersectResult* VolumeLineQuery::GetNearestIntersection() {
    m_resultsSet = NEARESTLINEINTERSECTION;
    // A buffer of 32 results gives batches of 5, and a buffer of 3 keeps batches of 3.
    m_resMax = std::min<std::uint32_t>(m_resBufferSize, 5);
    bool found = false;
    VolumeLineSegIntersectResult best;
    while (!IsFinished()) {
        const std::uint32_t n = GetIntersections();
        for (std::uint32_t i = 0; i < n; ++i) {
            // The strict comparison keeps the earlier hit on a tie: parameters 0.7, 0.3, 0.3 leave
            // the second one as best.
            if (!found || m_resBuffer[i].lineParam < best.lineParam) {
                best = m_resBuffer[i];
                m_endClipVal = found ? best.lineParam : m_endClipVal;
                found = true;
            }
        }
        // An empty batch from an unfinished query means that nothing can advance, and looping on
        // would never end.
        if (n == 0 && !IsFinished()) {
            break;
        }
    }
    if (!found || m_resBufferSize == 0) {
        return nullptr;
    }
    // The returned pointer refers to this slot, so it holds the answer only until the next batch
    // or search.
    m_resBuffer[0] = best;
    return &m_resBuffer[0];
}

ResourceDescriptor VolumeBBoxQuery::GetResourceDescriptor(std::uint32_t stackMax, std::uint32_t primBufferSize,
                                                          std::uint32_t instVolMax) {
    return ResourceDescriptor(LayOut(sizeof(VolumeBBoxQuery), stackMax, primBufferSize, instVolMax, 0).size, 16);
}

VolumeBBoxQuery* VolumeBBoxQuery::Initialize(const Resource& resource, std::uint32_t stackMax,
                                             std::uint32_t primBufferSize, std::uint32_t instVolMax) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    return new (resource.GetMemory()) VolumeBBoxQuery(stackMax, primBufferSize, instVolMax);
}

VolumeBBoxQuery::VolumeBBoxQuery(std::uint32_t stackMax, std::uint32_t primBufferSize, std::uint32_t instVolMax) {
    // With zero results that section takes no space, and the walk memory starts at the same
    // offset.
    const QueryLayout l = LayOut(sizeof(VolumeBBoxQuery), stackMax, primBufferSize, instVolMax, 0);
    PlaceBuffers(this, l.stack, stackMax, l.prims, primBufferSize, l.pool, instVolMax, l.walk);
}

void VolumeBBoxQuery::Start(const Volume* const* inputs, const Matrix* const* mats, std::uint32_t numInputs,
                            const AABBox& aabb) {
    Restart(inputs, mats, numInputs);
    m_aabb = aabb;
}

std::uint32_t VolumeBBoxQuery::AddPrimitiveRef(const Volume* volume, const Matrix* tm, const AABBox& bbox,
                                               std::uint32_t tag, std::uint8_t numTagBits) {
    if (m_primNext >= m_primBufferSize) {
        return 0;
    }
    VolRef& ref = m_primVRefBuffer[m_primNext++];
    FillRef(ref, volume, tm, tag, numTagBits);
    ref.bBox = bbox;
    return 1;
}

// Returns how many references now sit in the primitive buffer. Each call empties that buffer
// first, so the caller must use one batch before asking for the next.
std::uint32_t VolumeBBoxQuery::GetOverlaps() {
    m_primNext = 0;
    m_instVolCount = 0;
    m_tag = 0;
    m_numTagBits = 0;
    while (m_currInput < m_numInputs || m_currVRef.volume != nullptr || m_stackNext > 0) {
        if (m_currVRef.volume == nullptr && m_stackNext == 0) {
            const Volume* input = m_inputVols[m_currInput];
            const Matrix* tm = InputMatrix(m_currInput);
            if (input == nullptr || (input->m_flags & VOLUME_ENABLED) == 0) {
                ++m_currInput;
                continue;
            }
            AABBox box;
            (void)VolumeGetBBox(*input, tm, 0, box);
            // Inputs whose box misses the query box are dropped here, before an aggregate costs
            // any stack space or traversal.
            if (!box.Overlaps(m_aabb)) {
                ++m_currInput;
                continue;
            }
            if (input->GetType() == VOLUMETYPEAGGREGATE) {
                PushAggregateRef(input, tm, 0, 0, &box);
            } else if (AddPrimitiveRef(input, tm, box, 0, 0) == 0) {
                // Leaves before the cursor moves, so the next call, starting with an empty buffer,
                // offers this input again.
                break;
            }
            ++m_currInput;
            continue;
        }
        TakeCurrent();
        const Volume* volume = m_currVRef.volume;
        Aggregate* agg = volume->GetType() == VOLUMETYPEAGGREGATE ? volume->aggregateData.agg : nullptr;
        if (agg == nullptr || agg->m_vTable == nullptr || agg->m_vTable->m_BBoxOverlapQuery == nullptr) {
            FinishCurrent();
            continue;
        }
        const Matrix placement = AggregatePlacement(m_currVRef);
        const std::uint32_t primsBefore = m_primNext;
        if (agg->m_vTable->m_BBoxOverlapQuery(*agg, this, &placement) == 0) {
            // If 3 references were already stored, the batch ends here and the aggregate resumes
            // next time with an empty buffer. If the buffer is still empty, stopping would return
            // 0 and the next call would meet the same aggregate in the same state.
            if (m_primNext == primsBefore && m_primNext == 0) {
                FinishCurrent();  // no room at all for this aggregate's children: give it up
                continue;
            }
            break;
        }
        FinishCurrent();
    }
    return m_primNext;
}

}  // namespace zt::collision
