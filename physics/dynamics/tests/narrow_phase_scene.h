// A simulation with parts on bodies and the narrow phase over it: the generator, its workspace and a
// contact creator. Shared by the contact generator's and the contact callbacks' tests.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "physics/dynamics/contact_callbacks.h"
#include "physics/dynamics/contact_generator.h"
#include "physics/dynamics/simulation.h"
#include "physics/dynamics/tests/world_scene.h"

namespace narrow_phase_scene {

using namespace zt::physics;

using world_scene::At;
using world_scene::Block;

// Builds a small simulation with its contact generator, workspaces, dispatcher and contact
// creator, each in memory the scene itself owns. Tests call AddPart for the parts, Route to put a
// pair on its handler's list, then Collide to run the handlers and count what reached the
// simulation. A test may also run one handler directly after Route. Parts and creator hold
// pointers to the scene's own members, so a scene must stay where it was built.
class NarrowPhaseScene {
public:
    static constexpr std::uint32_t kMaxBodies = 16;
    static constexpr std::uint32_t kMaxPairs = 20;
    static constexpr std::uint32_t kHandlerSlots = 7;

    // The blocks are sized in the initializer list from the same limits that the Initialize calls
    // below receive; change a limit in both places or the object outgrows its block.
    explicit NarrowPhaseScene(std::uint32_t scratchPadSize = 40960, std::uint32_t maxContacts = 256)
        : m_simBlock(Simulation::GetResourceDescriptor(kMaxBodies, 0, 0).Size()),
          m_simWorkspaceBlock(SimulationWorkspace::GetResourceDescriptor(0, 0, maxContacts).Size()),
          m_generatorBlock(PairHandlerContactGenerator::GetResourceDescriptor(kHandlerSlots).Size()),
          m_workspaceBlock(
              PairHandlerContactGeneratorWorkspace::GetResourceDescriptor(kMaxPairs, kHandlerSlots, scratchPadSize)
                  .Size()),
          m_dispatcherBlock(ZTPContactCallbackDispatcher::GetResourceDescriptor(kMaxBodies, kMaxPairs).Size()) {
        (void)zt::collision::InitializeVTables();
        m_sim = Simulation::Initialize(zt::Resource(m_simBlock.At()), kMaxBodies, 0, 0);
        m_sim->SetWorkspace(SimulationWorkspace::Initialize(zt::Resource(m_simWorkspaceBlock.At()), 0, 0, maxContacts),
                            0, 0, maxContacts);
        m_generator = PairHandlerContactGenerator::Initialize(zt::Resource(m_generatorBlock.At()), kHandlerSlots);
        m_generator->SetWorkspace(PairHandlerContactGeneratorWorkspace::Initialize(
            zt::Resource(m_workspaceBlock.At()), kMaxPairs, kHandlerSlots, scratchPadSize));
        m_dispatcher =
            ZTPContactCallbackDispatcher::Initialize(zt::Resource(m_dispatcherBlock.At()), kMaxBodies, kMaxPairs);
        m_creator.m_simulation = m_sim;
        m_creator.m_ContactDispatcher = m_dispatcher;
        // Sets how far apart surfaces may be and still touch: a box of half size 0.5 centred at
        // 0.505 over a floor at 0 has a gap of 0.005 and gives contacts.
        m_generator->m_paddingCalculator.m_minPadding = 0.01f;
        m_generator->SetContactCreator(&m_creator);
    }

    // A part of a moving body (mass 1), or of a static one.
    Part& AddPart(const zt::collision::Volume& volume, const Matrix44Affine& tm, bool moving = true) {
        // The part keeps the address of this stored copy, so the caller's volume may be a
        // temporary.
        m_volumes.push_back(volume);
        m_partBlocks.emplace_back(static_cast<std::uint32_t>(sizeof(Part)));
        Part* part = Part::Initialize(zt::Resource(m_partBlocks.back().At()), &m_inertia, &m_volumes.back(),
                                      &m_material, moving ? 0 : 1);
        part->m_body = m_sim->AddRigidBody(tm, &m_inertia, moving ? ACTIVE_BODY : STATIC_BODY);
        part->m_worldIndex = static_cast<std::uint32_t>(m_parts.size());
        m_parts.push_back(part);
        return *part;
    }

    // Hands the pair to its handler as the world would: the lower kind as part A.
    void Route(Part& p, Part& q, std::uint32_t flags = 0) {
        const PartType tp = PartTypeOf(*p.m_volume);
        const PartType tq = PartTypeOf(*q.m_volume);
        // With two parts of the same kind the comparison is false, so q becomes part A and p part
        // B.
        Part& a = tp < tq ? p : q;
        Part& b = tp < tq ? q : p;
        const std::int32_t index = m_generator->HandlerIndex(tp, tq);
        // The pair's number is the count before the push, so the first routed pair gets 0.
        m_pairs.push_back(Pair{&a, &b, static_cast<std::uint32_t>(m_pairs.size()), flags});
        (void)m_generator->PairListOf(index)->Push(m_pairs.back());
    }

    // One collision update: contacts of the routed pairs reach the simulation. Returns how many.
    std::uint32_t Collide() {
        // Zeroed first, so the result counts this update's contacts alone and not those of an
        // earlier call.
        m_sim->m_CT_Count = 0;
        m_generator->ProcessPairHandlers();
        return m_sim->m_CT_Count;
    }

    // Unchecked: i must be below the count that Collide last returned.
    [[nodiscard]] Contact& SimContact(std::uint32_t i) const { return m_sim->m_CJ_Stack[i]; }

    Block m_simBlock;
    Block m_simWorkspaceBlock;
    Block m_generatorBlock;
    Block m_workspaceBlock;
    Block m_dispatcherBlock;
    Simulation* m_sim = nullptr;
    PairHandlerContactGenerator* m_generator = nullptr;
    ZTPContactCallbackDispatcher* m_dispatcher = nullptr;
    ContactCreator m_creator;
    Inertia m_inertia{Vector3(1, 1, 1), 1.0f, 1.0f, 100.0f, 100.0f, 0.0f, 0.0f};
    Material m_material{0.4f, 0.3f, 0.2f};
    // Deques, because growing at the back leaves existing elements in place; a vector would move
    // them and break the parts' pointers.
    std::deque<zt::collision::Volume> m_volumes;
    std::deque<Block> m_partBlocks;
    std::vector<Part*> m_parts;
    std::deque<Pair> m_pairs;
};

// h is half the side: Box(0.5f) is a unit cube.
inline zt::collision::Volume Box(float h) {
    zt::collision::Volume v;
    v.InitBox(h, h, h);
    return v;
}

// halfLength leaves out the round ends: Capsule(0.25f, 1.0f) is 2.5 long from tip to tip.
inline zt::collision::Volume Capsule(float radius, float halfLength) {
    zt::collision::Volume v;
    v.InitCapsule(radius, halfLength);
    return v;
}

}  // namespace narrow_phase_scene
