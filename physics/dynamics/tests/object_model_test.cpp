// Pair sets, part and assembly definitions, assemblies and their way in and out of a simulation.
#include <gtest/gtest.h>

#include <vector>

#include "physics/dynamics/assembly.h"
#include "physics/dynamics/collision_flag_filter.h"
#include "physics/dynamics/pair_set.h"
#include "physics/dynamics/simulation.h"
#include "physics/dynamics/tests/world_scene.h"

namespace object_model_test {

using namespace zt::physics;

using world_scene::Block;

// Checks the bookkeeping beneath the physics objects: pair lists threaded through a fixed pool,
// the memory layout of assemblies and their definitions, the transfer of bodies and joints into a
// simulation and back, and the filter that decides whether two assemblies collide. The tests build
// objects in blocks of exactly the size the classes ask for, then read the raw fields. The helper
// here walks one part's list from the front and returns link indices, which lets the pair test
// state the expected order directly.
std::vector<std::uint32_t> LinksOf(const PairSet& set, std::uint32_t part) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t l = set.m_linkLists[part]; l != PairSet::kNone; l = set.m_links[l].next) {
        out.push_back(l);
    }
    return out;
}

// Pair p owns links 2p and 2p + 1: the first goes on the list of the first part given, the second
// on the other part's. New links go to the front, so later pairs are met first.
TEST(PairSets, LinkFrontFirstAndReuseTheLastFreedPair) {
    Block block(PairSet::GetResourceDescriptor(10, 3).Size());
    // Three pairs need six links of 16 bytes, and ten parts need ten list heads of 4 bytes.
    ASSERT_EQ(PairSet::GetResourceDescriptor(10, 3).Size(), sizeof(PairSet) + 6 * 16 + 40);
    PairSet* set = PairSet::Initialize(zt::Resource(block.At()), 10, 3);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_freePair, 0u);
    // While a pair is free, its first link's next holds the number of the next free pair, not a
    // link index: link 0 names pair 1, link 2 names pair 2, and link 4 ends the chain.
    EXPECT_EQ(set->m_links[0].next, 1u);
    EXPECT_EQ(set->m_links[2].next, 2u);
    EXPECT_EQ(set->m_links[4].next, PairSet::kNone);
    EXPECT_EQ(set->m_links[4].partIndex, PairSet::kNone);

    EXPECT_EQ(set->LinkParts(4, 9, 5), 0u);
    EXPECT_EQ(set->LinkParts(4, 7, 0), 1u);
    // Pair 1's link 2 went in ahead of pair 0's link 0, which is why link 0's prev is 2 below.
    EXPECT_EQ(LinksOf(*set, 4), (std::vector<std::uint32_t>{2, 0}));
    EXPECT_EQ(LinksOf(*set, 9), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(set->m_links[0].flags, 5u);
    EXPECT_EQ(set->m_links[0].prev, 2u);

    EXPECT_EQ(set->LinkParts(7, 9, 0), 2u);
    EXPECT_EQ(set->LinkParts(1, 2, 0), PairSet::kNone);  // full: nothing changes
    EXPECT_TRUE(LinksOf(*set, 1).empty());

    set->UnlinkPair(1);  // out of the middle of 4's list and the front of 7's
    EXPECT_EQ(LinksOf(*set, 4), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(LinksOf(*set, 7), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(set->m_freePair, 1u);

    EXPECT_EQ(set->LinkParts(4, 7, 0), 1u);
    // Part 4 is in pairs 0 and 1, so both go, and each partner's list loses its link too: 9 had
    // links 5 and 1 and keeps 5.
    EXPECT_EQ(set->UnlinkPart(4), 2u);
    EXPECT_TRUE(LinksOf(*set, 4).empty());
    EXPECT_EQ(LinksOf(*set, 9), (std::vector<std::uint32_t>{5}));
    // Pair 1 was freed before pair 0, since the list ran 2, 0; the newest freed is handed out
    // first. A part may be paired with itself, which puts both links on one list.
    EXPECT_EQ(set->LinkParts(3, 3, 0), 0u);  // the last freed

    set->ClearAll();
    EXPECT_TRUE(LinksOf(*set, 3).empty() && LinksOf(*set, 9).empty());
    EXPECT_EQ(set->m_freePair, 0u);
    // A pool of no pairs is valid and counts as full from the start.
    Block none(PairSet::GetResourceDescriptor(2, 0).Size());
    PairSet* empty = PairSet::Initialize(zt::Resource(none.At()), 2, 0);
    EXPECT_EQ(empty->LinkParts(0, 1, 0), PairSet::kNone);
}

TEST(Assemblies, DefinitionsAndLayoutsOfOnePart) {
    const std::uint32_t defSize = AssemblyDefinition::SizeFor(1, 0, 0);
    // The header is rounded up to 16 bytes before the part definitions; the last 4 bytes hold the
    // single part's name hash.
    EXPECT_EQ(defSize, ((sizeof(AssemblyDefinition) + 15) & ~15u) + sizeof(PartDefinition) + 4);
    Block defBlock(defSize);
    zt::collision::Volume volume;
    volume.InitBox(1, 1, 1);
    AssemblyDefinition* def = AssemblyDefinition::Initialize(zt::Resource(defBlock.At()), 1, 0, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->m_partDef[0].m_volume, nullptr);
    EXPECT_EQ(def->m_hashedPartNames[0], 0u);
    // One past the last hash must be the end of the block, so the arrays fill the reported size
    // exactly.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(def->m_hashedPartNames + 1),
              static_cast<unsigned char*>(defBlock.At()) + defSize);
    def->m_partDef[0].m_volume = &volume;
    const Matrix44Affine shift(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0, 2, 0));
    def->m_partDef[0].SetInverseBodyLTM(&shift);

    const std::uint32_t size = Assembly::SizeFor(1, 0, 0);
    EXPECT_EQ(size, ((sizeof(Assembly) + 15) & ~15u) + sizeof(Part));
    Block block(size);
    Assembly* assembly = Assembly::Initialize(zt::Resource(block.At()), *def);
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->m_worldIndex, 0xFFFFu);
    EXPECT_EQ(assembly->GetNumParts(), 1u);
    const Part& part = *assembly->Part(0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&part) % 16, 0u);
    EXPECT_EQ(part.m_volume, &volume);
    // The definition's inertia and material were never set, so these are the defaults that
    // Initialize gives.
    EXPECT_EQ(part.m_inertia->mInvMass, 1.0f);
    EXPECT_EQ(part.m_inertia->mInvTens.y, 1.0f);
    EXPECT_EQ(part.m_material->m_mus, 0.5f);
    EXPECT_EQ(part.m_material->m_mud, 0.3f);
    EXPECT_EQ(part.m_material->m_res, 0.4f);
    // The part points into the definition and takes no copy of the matrix, so the definition has
    // to outlive the assembly.
    EXPECT_EQ(part.m_inverseBodyLTM, &def->m_partDef[0].m_inverseBodyLTM);
    EXPECT_FALSE(part.IsStaticBody());
    EXPECT_EQ(part.m_body, nullptr);

    EXPECT_EQ(Assembly::Initialize(zt::Resource(), *def), nullptr);
    EXPECT_EQ(AssemblyDefinition::Initialize(zt::Resource(), 1, 0, 0), nullptr);
}

// A simulation with its own memory.
struct SimulationBlock {
    // block is declared before sim and so is built first; sim lives in its memory.
    SimulationBlock(std::uint32_t bodies, std::uint32_t joints)
        : block(Simulation::GetResourceDescriptor(bodies, joints, 0).Size()),
          sim(Simulation::Initialize(zt::Resource(block.At()), bodies, joints, 0)) {}
    Block block;
    Simulation* sim;
};

// Two parts joined once; the second part's definition is a static body.
struct TwoPartAssembly {
    // The definition is filled in before the assembly is made from it. With joints at 0 the joint
    // loop does nothing and both parts stay unconnected.
    explicit TwoPartAssembly(std::uint32_t joints)
        : defBlock(AssemblyDefinition::SizeFor(2, joints, 0)), block(Assembly::SizeFor(2, joints, 0)) {
        volume.InitBox(0.5f, 0.5f, 0.5f);
        def = AssemblyDefinition::Initialize(zt::Resource(defBlock.At()), 2, joints, 0);
        for (std::uint32_t i = 0; i < 2; ++i) {
            def->m_partDef[i].m_volume = &volume;
        }
        def->m_partDef[1].m_isStaticBody = 1;
        for (std::uint32_t j = 0; j < joints; ++j) {
            def->m_jointParts[j] = PartPair{0, 1};
            def->m_jointFrames[j] = JointFrames{};
            def->m_jointLimits[j] = JointLimits{};
        }
        assembly = Assembly::Initialize(zt::Resource(block.At()), *def);
        assembly->Part(0)->m_partTM.wAxis = Vector3(0, 3, 0);
    }
    // Held here because the definition and the parts keep its address.
    zt::collision::Volume volume;
    Block defBlock;
    Block block;
    AssemblyDefinition* def;
    Assembly* assembly;
};

TEST(Assemblies, AddToSimulationMakesStaticPartsStaticAndUndoesItselfOnFailure) {
    SimulationBlock roomy(4, 1);
    TwoPartAssembly jointed(1);
    ASSERT_TRUE(jointed.assembly->AddToSimulation(roomy.sim, ACTIVE_BODY));
    EXPECT_EQ(jointed.assembly->Part(0)->GetBody()->mState & STATE_FILTER, ACTIVE_BODY);
    // Active was asked for, but the definition's static flag turns this part's body static.
    EXPECT_EQ(jointed.assembly->Part(1)->GetBody()->mState & STATE_FILTER, STATIC_BODY);
    EXPECT_NE(jointed.assembly->m_jointList[0].m_joint, nullptr);
    EXPECT_EQ(roomy.sim->m_FreeRB_Count, 2u);
    jointed.assembly->RemoveFromSimulation(roomy.sim);
    EXPECT_EQ(roomy.sim->m_FreeRB_Count, 4u);
    EXPECT_EQ(jointed.assembly->m_jointList[0].m_joint, nullptr);
    EXPECT_EQ(jointed.assembly->Part(0)->m_partTM.wAxis.y, 3.0f);  // taken back from the body

    // Out of bodies at the second part; then out of joints once both bodies are in.
    SimulationBlock oneBody(1, 1);
    // The first part takes the only body and the second finds none; the first must be given back,
    // so the free count returns to 1.
    EXPECT_FALSE(jointed.assembly->AddToSimulation(oneBody.sim, ACTIVE_BODY));
    EXPECT_EQ(oneBody.sim->m_FreeRB_Count, 1u);
    SimulationBlock noJoints(2, 0);
    // Both bodies fit, but the joint has no slot, so the two bodies are released again.
    EXPECT_FALSE(jointed.assembly->AddToSimulation(noJoints.sim, ACTIVE_BODY));
    EXPECT_EQ(noJoints.sim->m_FreeRB_Count, 2u);
    EXPECT_EQ(jointed.assembly->Part(0)->GetBody(), nullptr);
    EXPECT_EQ(jointed.assembly->Part(1)->GetBody(), nullptr);
    TwoPartAssembly loose(0);
    EXPECT_TRUE(loose.assembly->AddToSimulation(noJoints.sim, FROZEN_BODY));
    // This part is static by definition too, yet stays frozen: the static flag replaces the active
    // state and leaves a frozen one alone.
    EXPECT_EQ(loose.assembly->Part(1)->GetBody()->mState & STATE_FILTER, FROZEN_BODY);
}

// Assemblies collide when they share a group, neither ignores a group the other is in, and they
// don't carry the same nonzero tag. For example, groups 0x1 and 0x3 share 0x1, but ignoring 2 hits
// the 0x2 in 0x3 and turns the pair off; against plain 0x1 the same setting changes nothing. Tags
// 4 and 4 block, while 4 and 5, or 4 and 0, don't.
TEST(CollisionFlagFilter, GroupsDontCollideGroupsAndTags) {
    using PhysicsHelper::GetCollisionFilter;
    const struct {
        const char* name;
        std::uint32_t a;
        std::uint32_t b;
        bool enabled;
    } cases[] = {
        {"shared group", GetCollisionFilter(0x3, 0, 0, 0), GetCollisionFilter(0x2, 9, 0, 0), true},
        {"no shared group", GetCollisionFilter(0x1, 0, 0, 0), GetCollisionFilter(0x2, 0, 0, 0), false},
        {"shared low bits only", 0x000000FFu, 0x000000FFu, false},
        {"a ignores b's group", GetCollisionFilter(0x1, 0, 0, 2), GetCollisionFilter(0x3, 0, 0, 0), false},
        {"b ignores a's group", GetCollisionFilter(0x5, 0, 0, 0), GetCollisionFilter(0x1, 0, 0, 3), false},
        {"ignored group is not theirs", GetCollisionFilter(0x1, 0, 0, 2), GetCollisionFilter(0x1, 0, 0, 0), true},
        {"same tag", GetCollisionFilter(0x1, 0, 4, 0), GetCollisionFilter(0x1, 0, 4, 0), false},
        {"different tags", GetCollisionFilter(0x1, 0, 4, 0), GetCollisionFilter(0x1, 0, 5, 0), true},
        {"tag against none", GetCollisionFilter(0x1, 0, 4, 0), GetCollisionFilter(0x1, 0, 0, 0), true},
        {"none against a tag", GetCollisionFilter(0x1, 0, 0, 0), GetCollisionFilter(0x1, 0, 4, 0), true},
    };
    for (const auto& c : cases) {
        // Everything else is zeroed, so the cases differ in m_groupID alone.
        Assembly a{};
        Assembly b{};
        a.m_groupID = c.a;
        b.m_groupID = c.b;
        EXPECT_EQ(ZTPCollisionFlagFilter::isCollisionEnabled(a, b), c.enabled) << c.name;
    }
}

}  // namespace object_model_test
