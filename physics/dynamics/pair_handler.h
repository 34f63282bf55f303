// The narrow phase's pair handlers: each takes the overlapping part pairs of its shape kinds, turns them
// into contact points in a buffer carved from the generator's scratch pad, and flushes the buffer into the
// simulation after offering each pair to the contact dispatcher (which may veto it).
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/gp_instance.h"
#include "physics/collision/kd_tree.h"
#include "physics/dynamics/assembly.h"
#include "physics/dynamics/collision_padding.h"
#include "physics/dynamics/pair_set.h"

class ZTPContactCallbackDispatcher;

namespace zt::physics {

class Simulation;

// A bounded stack of pairs, its array right behind the header.
struct PairList {
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxPairs);
    // Null when the resource has no memory.
    static PairList* Initialize(const Resource& resource, std::uint32_t maxPairs);
    // False (and nothing stored) when the list is full.
    bool Push(const Pair& pair);

    std::uint32_t m_MaxPairs;
    std::uint32_t m_NumPairs;
    Pair* m_Pairs;
};

// What a handler turns contact points into simulation contacts with; the world owns it.
struct ContactCreator {
    Simulation* m_simulation = nullptr;
    ZTPContactCallbackDispatcher* m_ContactDispatcher = nullptr;  // none: every contact is accepted
};

// A part's world frame: its own without a body, else its body's (under its frame relative to the body).
[[nodiscard]] Matrix44Affine PartWorldMatrix(const Part& part);

}  // namespace zt::physics

namespace zt::collision {

class PairHandler {
public:
    using Vector3 = zt::physics::Vector3;

    // One buffered contact point.
    struct Contact {
        Vector3 m_normal;  // unit, from part A towards part B
        Vector3 m_point1;  // on part A, world space
        Vector3 m_point2;  // on part B
        const zt::physics::Pair* m_pair;
    };

    virtual ~PairHandler() = default;
    virtual bool Release() { return true; }
    virtual void SetPairList(zt::physics::PairList* list) { m_pairList = list; }
    virtual void SetContactCreator(zt::physics::ContactCreator* creator) { m_contactCreator = creator; }
    virtual void SetCollisionPaddingCalculator(zt::physics::CollisionPaddingCalculator* calculator) {
        m_paddingCalculator = calculator;
    }
    virtual bool ProcessPairs() = 0;
    // Carves the handler's buffers from the pad (here: all of it holds contacts).
    virtual void SetScratchPad(std::uintptr_t pad, std::uint32_t size);
    virtual void InvalidateScratchPad();
    virtual void AddAllContacts();
    // Flushes first when the buffer is full.
    virtual void AddContact(const Vector3& normal, const Vector3& point1, const Vector3& point2,
                            const zt::physics::Pair* pair);

    [[nodiscard]] std::uint32_t NumContacts() const { return m_numContacts; }
    [[nodiscard]] std::uint32_t MaxContacts() const { return m_maxContacts; }

    zt::physics::PairList* m_pairList = nullptr;
    zt::physics::CollisionPaddingCalculator* m_paddingCalculator = nullptr;
    Contact* m_contacts = nullptr;
    std::uint32_t m_numContacts = 0;
    std::uint32_t m_maxContacts = 0;
    zt::physics::ContactCreator* m_contactCreator = nullptr;

protected:
    // Padding of a pair from its bodies, volumes and user flags.
    [[nodiscard]] float PaddingOf(const zt::physics::Part& a, const zt::physics::Part& b) const;
    // The contact points of two instances, each pair one buffered contact with the normal from A to B.
    void EmitContactPoints(const GPInstance& a, const GPInstance& b, float padding, const zt::physics::Pair& pair);
    // Places records of a kind at the cursor, as many as fit in share bytes; the cursor moves past them.
    template <class Record>
    static Record* Carve(std::uintptr_t& cursor, std::uint32_t share, std::uint32_t& capacity) {
        const std::uintptr_t start = (cursor + alignof(Record) - 1) & ~(std::uintptr_t{alignof(Record)} - 1);
        const std::uintptr_t waste = start - cursor;
        capacity = share > waste ? static_cast<std::uint32_t>((share - waste) / sizeof(Record)) : 0;
        cursor = start + capacity * sizeof(Record);
        return capacity != 0 ? reinterpret_cast<Record*>(start) : nullptr;
    }
};

// Any two primitives (sphere, capsule, triangle, box, cylinder) through the general contact points.
class PrimitivePairHandler final : public PairHandler {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(PrimitivePairHandler), 16); }
    bool ProcessPairs() override;
};

// Capsule against capsule from the closest points of their cores.
class CapCapPairHandler final : public PairHandler {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(CapCapPairHandler), 16); }
    bool ProcessPairs() override;

    // True while the buffer has room.
    [[nodiscard]] bool BeginContact(const Vector3& normal) const;
    void AddPoint(const Vector3& normal, const Vector3& point1, const Vector3& point2);
    void EndContact() {}

    const zt::physics::Pair* m_currentPair = nullptr;
};

// Handlers of pairs with a clustered mesh as part B: contacts, KD-tree results and triangles from the pad.
class MeshPairHandler : public PairHandler {
public:
    // The primitive and capsule handlers use a larger padding as this one.
    static constexpr float kMeshPaddingLimit = 5.0f;

    void SetScratchPad(std::uintptr_t pad, std::uint32_t size) override;
    void InvalidateScratchPad() override;

    // The mesh's triangles whose boxes overlap the test box (world space; the mesh's own placement is not
    // applied), into the triangle buffer up to its capacity. Returns how many were gathered.
    std::uint32_t GatherTriangles(const ClusteredMesh& mesh, const AABBox& testBox);

    KDTreeBatchBBoxQueryResult* m_KDTreeResultsBuffer = nullptr;
    GPTriangle* m_triangleBuffer = nullptr;
    std::uint32_t m_maxTriangles = 0;
    std::uint32_t m_maxKDTreeResults = 0;

protected:
    // The world box of a part's volume grown by the padding on every side.
    [[nodiscard]] static AABBox PaddedBox(const Volume& volume, const zt::physics::Matrix44Affine& tm, float padding);
};

// A primitive against a clustered mesh: the die on the board.
class PrimCMPairHandler final : public MeshPairHandler {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(PrimCMPairHandler), 16); }
    bool ProcessPairs() override;
};

// Each volume of a simple mapped array against a clustered mesh.
class SMACMPairHandler final : public MeshPairHandler {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(SMACMPairHandler), 16); }
    bool ProcessPairs() override;
};

// A capsule against a clustered mesh on the capsule's core segment; serves no kinds until registered.
class CapCMPairHandler final : public MeshPairHandler {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(CapCMPairHandler), 16); }
    bool ProcessPairs() override;

    // True while the buffer has room.
    [[nodiscard]] bool BeginContact(const Vector3& normal) const;
    // normal from the triangle towards the capsule, point1 on the triangle, point2 on the capsule; kept
    // unless the triangle's edge and vertex flags rule it out.
    void AddPoint(const Vector3& normal, const Vector3& point1, const Vector3& point2);
    void EndContact() {}

    const zt::physics::Pair* m_currentPair = nullptr;
    const GPTriangle* m_currentTriangle = nullptr;
};

// Pairs with a simple mapped array as part B: contacts and instances from the pad.
class PrimSMAPairHandler final : public PairHandler {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(PrimSMAPairHandler), 16); }
    void SetScratchPad(std::uintptr_t pad, std::uint32_t size) override;
    void InvalidateScratchPad() override;
    bool ProcessPairs() override;

    GPInstance* m_gpInstanceBuffer = nullptr;
    std::uint32_t m_maxGPInstances = 0;

private:
    // Instances of a part's volume into the buffer from index at: one per volume of a mapped array, else
    // one. False (nothing more written) when the buffer has no room for them all.
    bool AddInstances(const Volume& volume, const zt::physics::Matrix44Affine& tm, std::uint32_t& at);
};

}  // namespace zt::collision
