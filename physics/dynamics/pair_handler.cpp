/*
 * Turns overlapping part pairs into buffered contact points, then into simulation contacts. The
 * ProcessPairs methods here walk the pair list, place both shapes in the world and pass each point
 * to AddContact, which calls AddAllContacts when the buffer is full. They return without a final
 * flush, so the caller must run AddAllContacts before the pad is replaced or invalidated. Buffered
 * records point into the pair list, which must stay unchanged until that flush. The list, contact
 * creator, padding calculator and scratch pad must be set before processing.
 */
#include "physics/dynamics/pair_handler.h"

#include <new>

#include "physics/collision/contact_points.h"
#include "physics/dynamics/capsule_pair.h"
#include "physics/dynamics/contact_callbacks.h"
#include "physics/dynamics/simulation.h"

namespace zt::physics {

ResourceDescriptor PairList::GetResourceDescriptor(std::uint32_t maxPairs) {
    // Header and array share one block, rounded up to a multiple of 4: 256 stays 256, 257 would
    // become 260.
    const std::uint32_t size = static_cast<std::uint32_t>(sizeof(PairList) + maxPairs * sizeof(Pair));
    return ResourceDescriptor((size + 3u) & ~3u, alignof(PairList));
}

PairList* PairList::Initialize(const Resource& resource, std::uint32_t maxPairs) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* list = new (resource.GetMemory()) PairList{maxPairs, 0, nullptr};
    // The entries stay uninitialised until Push writes them, so only indices below m_NumPairs may
    // be read.
    list->m_Pairs = reinterpret_cast<Pair*>(list + 1);
    return list;
}

bool PairList::Push(const Pair& pair) {
    if (m_NumPairs >= m_MaxPairs) {
        return false;
    }
    m_Pairs[m_NumPairs++] = pair;
    return true;
}

Matrix44Affine PartWorldMatrix(const Part& part) {
    return part.GetBody() == nullptr ? part.m_partTM : part.TransformFromBody();
}

}  // namespace zt::physics

namespace zt::collision {

using zt::physics::Pair;
using zt::physics::Part;

// Carve advances only the local copy of pad. Contacts still buffered are forgotten, not flushed.
void PairHandler::SetScratchPad(std::uintptr_t pad, std::uint32_t size) {
    m_contacts = Carve<Contact>(pad, size, m_maxContacts);
    m_numContacts = 0;
}

// With count and capacity both zero, a later AddContact stores nothing instead of writing through
// the null buffer.
void PairHandler::InvalidateScratchPad() {
    m_contacts = nullptr;
    m_numContacts = 0;
    m_maxContacts = 0;
}

void PairHandler::AddContact(const Vector3& normal, const Vector3& point1, const Vector3& point2, const Pair* pair) {
    // Without a pad this also holds (0 == 0); the flush then walks no records, but it still reads
    // the contact creator, which must not be null.
    if (m_numContacts == m_maxContacts) {
        AddAllContacts();
    }
    if (m_maxContacts == 0) {
        return;  // no pad to buffer in
    }
    m_contacts[m_numContacts++] = Contact{normal, point1, point2, pair};
}

void PairHandler::AddAllContacts() {
    zt::physics::Simulation* const simulation = m_contactCreator->m_simulation;
    ZTPContactCallbackDispatcher* const dispatcher = m_contactCreator->m_ContactDispatcher;
    const Pair* previousPair = nullptr;
    // Declared outside the loop so that what the dispatcher writes at a pair's first record still
    // applies to its later ones, which skip the dispatcher.
    std::uint32_t zeroFriction = 0;
    std::uint32_t i = 0;
    while (i < m_numContacts) {
        const Contact& c = m_contacts[i];
        if (!zt::math::fpu::IsValid(c.m_normal)) {
            previousPair = c.m_pair;
            ++i;
            continue;
        }
        bool keep = true;
        // Records of one pair lie next to each other, so comparing with the previous pair is
        // enough to ask once per run: valid, accepted records P, P, Q make two calls.
        if (c.m_pair != previousPair && dispatcher != nullptr) {
            keep = dispatcher->ProcessContact(*c.m_pair, c.m_normal, c.m_point1, c.m_point2, zeroFriction);
        }
        // The veto is checked first, so a refused pair uses up no simulation contact. A null
        // contact from the simulation drops the pair just as a veto does.
        zt::physics::Contact* const contact = keep ? simulation->GetFreeContact() : nullptr;
        if (contact == nullptr) {
            // Every record of a dropped pair goes with it: offering the rest again would overturn a veto.
            previousPair = c.m_pair;
            ++i;
            while (i < m_numContacts && m_contacts[i].m_pair == previousPair) {
                ++i;
            }
            continue;
        }
        const Part& a = *c.m_pair->GetPartA();
        const Part& b = *c.m_pair->GetPartB();
        zt::physics::Material material = zt::physics::CombineMaterials(*a.GetMaterial(), *b.GetMaterial());
        if (zeroFriction != 0) {
            // Overrides both friction values in the local copy; the combined restitution is kept.
            material.SetFriction(0.0f, 0.0f);
        }
        // Part B goes first, so bodies and points are swapped together. The normal is passed
        // unswapped and points from the second body given to the first.
        contact->GenerateFromCollision(b.GetBody(), a.GetBody(), c.m_point2, c.m_point1, c.m_normal,
                                       material.GetStaticFriction(), material.GetDynamicFriction(),
                                       material.GetRestitution(), 0);
        previousPair = c.m_pair;
        ++i;
    }
    // The capacity stays, so AddContact can go on at index 0 in the middle of a pair.
    m_numContacts = 0;
}

float PairHandler::PaddingOf(const Part& a, const Part& b) const {
    return m_paddingCalculator->ComputePadding(a.GetBody(), b.GetBody(), a.m_volume, b.m_volume, a.m_userFlags,
                                               b.m_userFlags);
}

void PairHandler::EmitContactPoints(const GPInstance& a, const GPInstance& b, float padding, const Pair& pair) {
    GPInstance::ContactPoints result;
    const std::uint32_t count = ComputeContactPoints(a, b, padding, result, -1.0f, 0.0f);
    if (count == 0) {
        return;
    }
    // The computed normal runs from B to A and the buffer wants A to B: (0, 1, 0) is stored as (0,
    // -1, 0).
    const Vector3 normal = -result.normal;
    for (std::uint32_t j = 0; j < count; ++j) {
        AddContact(normal, result.pointPairs[j].p1, result.pointPairs[j].p2, &pair);
    }
}

bool PrimitivePairHandler::ProcessPairs() {
    for (std::uint32_t i = 0; i < m_pairList->m_NumPairs; ++i) {
        // Must be a reference into the list: its address is buffered and later tells pairs apart,
        // which the address of a loop-local copy could not do.
        const Pair& pair = m_pairList->m_Pairs[i];
        const Part& a = *pair.GetPartA();
        const Part& b = *pair.GetPartB();
        const zt::physics::Matrix44Affine tmA = zt::physics::PartWorldMatrix(a);
        const zt::physics::Matrix44Affine tmB = zt::physics::PartWorldMatrix(b);
        GPInstance instanceA{};
        GPInstance instanceB{};
        (void)a.m_volume->vTable->createGPInstance(*a.m_volume, instanceA, &tmA);
        (void)b.m_volume->vTable->createGPInstance(*b.m_volume, instanceB, &tmB);
        EmitContactPoints(instanceA, instanceB, PaddingOf(a, b), pair);
    }
    return true;
}

// Asks for one free slot, not one per point; if a contact has more points than that, AddContact
// flushes between them.
bool CapCapPairHandler::BeginContact(const Vector3& /*normal*/) const {
    return m_numContacts < m_maxContacts;
}

void CapCapPairHandler::AddPoint(const Vector3& normal, const Vector3& point1, const Vector3& point2) {
    AddContact(normal, point1, point2, m_currentPair);
}

bool CapCapPairHandler::ProcessPairs() {
    for (std::uint32_t i = 0; i < m_pairList->m_NumPairs; ++i) {
        const Pair& pair = m_pairList->m_Pairs[i];
        // AddPoint takes the pair from here, so it must be set before any point is added.
        m_currentPair = &pair;
        const Part& a = *pair.GetPartA();
        const Part& b = *pair.GetPartB();
        const float padding = PaddingOf(a, b);
        // The volume's own transform applies first, then the part's world frame; the order of the
        // factors matters.
        const zt::physics::Matrix44Affine frameA = zt::math::fpu::Mult(a.m_volume->transform, PartWorldMatrix(a));
        const zt::physics::Matrix44Affine frameB = zt::math::fpu::Mult(b.m_volume->transform, PartWorldMatrix(b));
        const CapsuleCore coreA{frameA.wAxis, frameA.zAxis, a.m_volume->capsuleData.hh};
        const CapsuleCore coreB{frameB.wAxis, frameB.zAxis, b.m_volume->capsuleData.hh};
        // Core distance at which the surfaces are exactly one padding apart: padding 0.1 with
        // radii 0.5 and 0.25 gives 0.85.
        const float reach = padding + a.m_volume->radius + b.m_volume->radius;
        const CapsuleContact contact =
            MakeCapsuleContact(FindCapsuleClosestPoints(coreA, coreB), a.m_volume->radius, b.m_volume->radius, reach);
        if (contact.count != 0 && BeginContact(contact.normal)) {
            for (std::int32_t k = 0; k < contact.count; ++k) {
                AddPoint(contact.normal, contact.pointsA[k], contact.pointsB[k]);
            }
            EndContact();
        }
    }
    return true;
}

void MeshPairHandler::SetScratchPad(std::uintptr_t pad, std::uint32_t size) {
    // A pad of 1000 bytes is shared as 400 for contacts, 100 for tree results and 500 for
    // triangles. Each Carve moves pad on, so the order of the calls fixes the layout.
    m_contacts = Carve<Contact>(pad, static_cast<std::uint32_t>(static_cast<float>(size) * 0.4f), m_maxContacts);
    m_numContacts = 0;
    m_KDTreeResultsBuffer = Carve<KDTreeBatchBBoxQueryResult>(
        pad, static_cast<std::uint32_t>(static_cast<float>(size) * 0.1f), m_maxKDTreeResults);
    m_triangleBuffer =
        Carve<GPTriangle>(pad, static_cast<std::uint32_t>(static_cast<float>(size) * 0.5f), m_maxTriangles);
}

void MeshPairHandler::InvalidateScratchPad() {
    PairHandler::InvalidateScratchPad();
    m_KDTreeResultsBuffer = nullptr;
    m_triangleBuffer = nullptr;
    m_maxKDTreeResults = 0;
    m_maxTriangles = 0;
}

void PrimSMAPairHandler::SetScratchPad(std::uintptr_t pad, std::uint32_t size) {
    // Rounded down, so both halves fit: 1001 bytes give 500 each.
    const auto half = static_cast<std::uint32_t>(static_cast<float>(size) * 0.5f);
    m_contacts = Carve<Contact>(pad, half, m_maxContacts);
    m_numContacts = 0;
    m_gpInstanceBuffer = Carve<GPInstance>(pad, half, m_maxGPInstances);
}

void PrimSMAPairHandler::InvalidateScratchPad() {
    PairHandler::InvalidateScratchPad();
    m_gpInstanceBuffer = nullptr;
    m_maxGPInstances = 0;
}

}  // namespace zt::collision
