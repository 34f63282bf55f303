// The world: its registry of assemblies and parts, the broad phase's boxes and pairs, the closure that hands
// pairs to the narrow phase, freezing, and the two-stage tick.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "foundation/core/service.h"
#include "physics/dynamics/tests/contact_objects.h"
#include "physics/dynamics/tests/world_scene.h"

namespace world_step_test {

using namespace zt::physics;

using world_scene::Thing;

class WorldStep : public ::testing::Test {
protected:
    // May be called again within a test for a world of another size. The old scene goes with its
    // Things, so references from earlier calls to Add must not be used afterwards.
    void Make(const ZTPWorldParameters& wp) {
        scene = std::make_unique<world_scene::WorldScene>(wp);
        world = &scene->World();
    }
    void SetUp() override {
        savedStep = gDefaultSimulationTimeStep;
        // Set before Make, because the scene copies the global step when it is built.
        gDefaultSimulationTimeStep = 0.05f;
        Make(ZTPWorldParameters(16, 16, 40, 200, 4, 1.0f, 7, 40960));
    }
    void TearDown() override { gDefaultSimulationTimeStep = savedStep; }

    // For insertions that must succeed. Tests of a refusal build their own Thing and call
    // InsertAssembly themselves.
    Thing& Add(float half, const Vector3& at, bool isStatic, std::uint32_t userFlags = 0) {
        Thing* const thing = scene->Add(Vector3(half, half, half), world_scene::At(at), isStatic, userFlags);
        EXPECT_NE(thing, nullptr);
        return *thing;
    }
    // Runs the box and overlap steps without a simulation step, so pairs can be counted while the
    // bodies stay where the test put them. The order matters: overlaps are found from boxes that
    // must already be up to date.
    void BroadPhase() {
        world->RecomputeBBoxesForDirtyParts();
        world->RecomputeBBoxesForDirtyAssemblies();
        world->RecomputeOverlapsForDirty();
    }
    // Follows the part's own chain of links, whose head is found by its world index, so the part
    // must be in the world.
    [[nodiscard]] std::uint32_t PairsOf(const Thing& t) const {
        std::uint32_t n = 0;
        for (std::uint32_t l = world->m_overlapPairs->m_linkLists[t.Part().m_worldIndex]; l != PairSet::kNone;
             l = world->m_overlapPairs->m_links[l].next) {
            ++n;
        }
        return n;
    }

    float savedStep = 0.0f;
    std::unique_ptr<world_scene::WorldScene> scene;
    ZTPWorld* world = nullptr;
};

TEST_F(WorldStep, SlotsAreReusedLowestFirstAndAFullWorldRefusesWholeAssemblies) {
    Thing& a = Add(0.5f, Vector3(0, 0, 0), false);
    Thing& b = Add(0.5f, Vector3(3, 0, 0), true);
    EXPECT_EQ(a.assembly->m_worldIndex, 0u);
    EXPECT_EQ(b.Part().m_worldIndex, 1u);
    EXPECT_EQ(b.Body().mTag, 1u);
    EXPECT_EQ(world->m_isStatic[1], 1u);
    EXPECT_EQ(world->m_isStatic[0], 0u);
    EXPECT_EQ(world->m_partTypes[0], PARTTYPE_BOX);

    world->ChangePartStatic(1, 0);  // its definition says static: it stays a static body
    EXPECT_EQ(b.Body().mState & STATE_FILTER, STATIC_BODY);
    EXPECT_EQ(b.Body().mTag, 1u);

    world->RemoveAssembly(*a.assembly);
    world->RemoveAssembly(*a.assembly);  // twice: nothing more
    EXPECT_EQ(world->m_assemblyCount, 1u);
    EXPECT_FALSE(world->ContainsPart(a.Part()));
    world->SetPartDirty(a.Part(), 1);
    EXPECT_EQ(world->m_dirty[0], 0u);  // not in the world
    // Slot 1 is still taken and slot 0 is free again, so the new assembly and its part both get 0.
    Thing& c = Add(0.5f, Vector3(6, 0, 0), false);
    EXPECT_EQ(c.assembly->m_worldIndex, 0u);
    EXPECT_EQ(c.Part().m_worldIndex, 0u);
    EXPECT_TRUE(world->ContainsPart(c.Part()));
    EXPECT_FALSE(world->ContainsPart(a.Part()));  // its old index holds another part

    // Two assembly slots: a third is refused, and nothing of it enters the world or the simulation.
    Make(ZTPWorldParameters(2, 16, 40, 200, 4, 1.0f, 7, 40960));
    (void)Add(0.5f, Vector3(0, 0, 0), false);
    (void)Add(0.5f, Vector3(3, 0, 0), false);
    // Built outside the scene, so the test can watch a refused assembly directly: the body count
    // is taken before the attempt and compared after it, and the part must still have no body.
    Thing extra(0.5f, Vector3(6, 0, 0), false);
    const std::uint32_t bodies = world->Simulation()->m_ActiveRB_Count;
    EXPECT_FALSE(world->InsertAssembly(*extra.assembly, ACTIVE_BODY));
    EXPECT_EQ(world->m_assemblyCount, 2u);
    EXPECT_EQ(world->Simulation()->m_ActiveRB_Count, bodies);
    EXPECT_EQ(extra.Part().m_body, nullptr);

    // Three part slots, but the world's own static body takes one of the three bodies: the simulation
    // runs out, the insertion is undone and refused.
    Make(ZTPWorldParameters(8, 3, 40, 200, 4, 1.0f, 7, 40960));
    (void)Add(0.5f, Vector3(0, 0, 0), false);
    (void)Add(0.5f, Vector3(3, 0, 0), false);
    // There is room for this one among the 8 assembly slots and the 3 part slots, so the refusal
    // comes only at the body. By then slot 2 may have been claimed, hence the check that it is
    // free again.
    Thing third(0.5f, Vector3(6, 0, 0), false);
    EXPECT_FALSE(world->InsertAssembly(*third.assembly, ACTIVE_BODY));
    EXPECT_EQ(world->m_partCount, 2u);
    EXPECT_EQ(world->m_assemblyAlloc[2], 0u);
    EXPECT_EQ(third.Part().m_body, nullptr);
}

TEST_F(WorldStep, BoxesKeepWhileInsideTheirPaddingAndPairsFollowFilters) {
    Thing& floor = Add(5.0f, Vector3(0, -5.0f, 0), true);
    Thing& box = Add(0.5f, Vector3(0, 0.5f, 0), false);
    Thing& apart = Add(0.5f, Vector3(3, 0.5f, 0), false);
    apart.assembly->m_groupID = 0x20000;  // shares no group with the floor
    BroadPhase();
    EXPECT_EQ(PairsOf(box), 1u);  // touching the floor counts
    EXPECT_EQ(PairsOf(apart), 0u);
    // A static box is exact; a moving one is padded and grown by the persistence padding.
    EXPECT_EQ(world->m_partBBox[floor.Part().m_worldIndex].m_max.y, 0.0f);
    // The box's true top is 0.5 + 0.5 = 1.0 and the persistence padding of 0.5 alone would bring
    // it to 1.5; being strictly above that shows the other padding as well.
    EXPECT_GT(world->m_partBBox[box.Part().m_worldIndex].m_max.y, 1.5f);

    // The centre is written directly, which tells the world nothing, so the dirty bit is set by
    // hand. A shift of 0.2 is less than the 0.5 of padding, and the false result means the stored
    // box still serves.
    box.Body().mCom.x += 0.2f;  // within the margin: box and pair are kept
    world->SetPartDirty(box.Part(), 0);
    world->m_dirty.Set(box.Part().m_worldIndex);
    EXPECT_FALSE(world->ComputeBBoxForPart(box.Part(), box.Part().m_worldIndex));
    BroadPhase();
    EXPECT_EQ(PairsOf(box), 1u);
    // The shift since the box was made is now 2.2, past the padding, so a new box is computed and
    // the result is true.
    box.Body().mCom.x += 2.0f;
    world->m_dirty.Set(box.Part().m_worldIndex);
    EXPECT_TRUE(world->ComputeBBoxForPart(box.Part(), box.Part().m_worldIndex));
}

TEST_F(WorldStep, TheClosureHandsPairsOnceFlaggedNewAndHigherIndexFirst) {
    Thing& floor = Add(5.0f, Vector3(0, -5.0f, 0), true);
    Thing& one = Add(0.5f, Vector3(0, 0.5f, 0), false);
    Thing& two = Add(0.5f, Vector3(0, 1.5f, 0), false);
    world->QuerySimulationToSetFlags();
    BroadPhase();
    world->DoubleActiveSetClosure(100, world->m_maxPair, world->m_maxPart, 0);
    const PairList& boxes = *world->m_contactGenerator->PairListOf(0);
    // The pairs are floor with one and one with two. The underside of two is at y = 1.0, and even
    // its padded box stays clear of the floor's top at 0.
    ASSERT_EQ(boxes.m_NumPairs, 2u);
    for (std::uint32_t i = 0; i < boxes.m_NumPairs; ++i) {
        const Pair& pair = boxes.m_Pairs[i];
        EXPECT_EQ(pair.m_flags, Pair::kNewPair);
        EXPECT_GT(pair.GetPartA()->m_worldIndex, pair.GetPartB()->m_worldIndex);  // equal kinds
    }
    EXPECT_EQ(world->m_seen[floor.Part().m_worldIndex], 0u);  // static: never queued
    // The same pairs are handed over again with no broad phase between, but the new flag is gone:
    // it lasts for one closure.
    world->DoubleActiveSetClosure(100, world->m_maxPair, world->m_maxPart, 0);
    ASSERT_EQ(boxes.m_NumPairs, 2u);
    EXPECT_EQ(boxes.m_Pairs[0].m_flags, 0u);
    EXPECT_EQ(boxes.m_Pairs[1].m_flags, 0u);

    // The character stage hands on no pair without a character; the pair limit stops the walk.
    world->DoubleActiveSetClosure(100, world->m_maxPair, world->m_maxPart, 1);
    EXPECT_EQ(boxes.m_NumPairs, 0u);
    world->DoubleActiveSetClosure(100, 1, world->m_maxPart, 0);
    EXPECT_EQ(boxes.m_NumPairs, 1u);
    (void)one;
    (void)two;
}

TEST_F(WorldStep, ARestingBodyFreezesAfterExactlyTheCoolDown) {
    (void)Add(5.0f, Vector3(0, -5.0f, 0), true);
    // The underside starts exactly at the floor's top, y = 0, so the box rests from the start and
    // has no fall to settle from.
    Thing& box = Add(0.5f, Vector3(0, 0.5f, 0), false);
    const std::uint32_t coolDown = world->Simulation()->m_CoolDown;
    int ticks = 0;
    std::uint32_t coolBefore = 0;
    while ((box.Body().mState & STATE_FILTER) == ACTIVE_BODY && ticks < 200) {
        // Kept from before the tick, so after the loop it holds the count with which the freezing
        // tick began. The limit of 200 ticks ends the loop if the body never freezes, and the
        // assertion below then fails.
        coolBefore = box.Body().mCool;
        world->StepTwoStage();
        ++ticks;
    }
    ASSERT_EQ(box.Body().mState & STATE_FILTER, FROZEN_BODY);
    EXPECT_GE(coolBefore, coolDown);  // frozen by the first tick that starts with a full count
    EXPECT_NEAR(box.Body().mCom.y, 0.5f, 0.02f);
}

// Takes the two-stage tick apart, so the states can be read between its steps. The faces meet at x
// = 0.5 and there is no floor, so the contacts are between these two bodies alone.
TEST_F(WorldStep, PropsHeldFrozenInStageOneSeeTheCharactersVelocity) {
    Thing& character = Add(0.5f, Vector3(0, 0.5f, 0), false, Part::kCharacter);
    Thing& prop = Add(0.5f, Vector3(1.0f, 0.5f, 0), false);
    character.Body().mVel = Vector3(2.0f, 0.0f, 0.0f);
    world->PrepStageOne();
    EXPECT_EQ(prop.Body().mState, FROZEN_BODY);
    world->StepCollisionUpdate();
    world->RecomputeRelativeDisplacementOnContacts();
    Simulation& sim = *world->Simulation();
    ASSERT_GT(sim.m_CT_Count, 0u);
    for (std::uint32_t i = 0; i < sim.m_CT_Count; ++i) {
        const Contact& c = sim.m_CJ_Stack[i];
        // The contact's velocity is that of B less that of A. With the prop still, the character
        // as B gives 2 - 0 = 2 and as A gives 0 - 2 = -2. Contacts name bodies by offset, hence
        // the conversion.
        const bool characterIsB = c.mBodyB == character.Body().OffsetFromAddress();
        EXPECT_FLOAT_EQ(c.mVel.x, characterIsB ? 2.0f : -2.0f);
    }
    world->StepSimulationUpdate();
    // The roles swap for the second stage: the prop moves and the character is held. Finishing
    // must then release the character, or it would stay frozen after the tick.
    world->PrepStageTwo();
    EXPECT_EQ(prop.Body().mState, ACTIVE_BODY);
    EXPECT_EQ(character.Body().mState, FROZEN_BODY);
    world->FinishTwoStage();
    EXPECT_EQ(character.Body().mState, ACTIVE_BODY);
}

TEST_F(WorldStep, AKinematicStaticPartMovesInBothStages) {
    Thing& mover = Add(0.5f, Vector3(0, 10.0f, 0), true);
    Thing& still = Add(0.5f, Vector3(5, 10.0f, 0), true);
    mover.Body().mVel = Vector3(1.0f, 0.0f, 0.0f);
    world->StepTwoStage();
    EXPECT_FLOAT_EQ(mover.Body().mCom.x, 0.1f);  // two stages of 1/20 s
    EXPECT_EQ(world->m_dirty[mover.Part().m_worldIndex], 1u);
    // A static part without velocity is not marked, unlike the mover, whose box has to follow it.
    EXPECT_EQ(world->m_dirty[still.Part().m_worldIndex], 0u);
    EXPECT_FLOAT_EQ(still.Body().mCom.x, 5.0f);
}

// Counts what is asked of it; a tick must ask nothing.
class CountingAllocator final : public zt::IResourceAllocator {
public:
    // The empty resource gives the caller no memory; the call is only counted, together with
    // frees.
    zt::Resource DoAllocate(const zt::ResourceDescriptor&, const char*) override {
        ++calls;
        return zt::Resource();
    }
    void DoFree(const zt::Resource&) override { ++calls; }
    int calls = 0;
};

TEST_F(WorldStep, ATickAllocatesNothing) {
    (void)Add(5.0f, Vector3(0, -5.0f, 0), true);
    (void)Add(0.5f, Vector3(0, 2.0f, 0), false);
    (void)Add(0.5f, Vector3(0.3f, 3.5f, 0), false);
    // Installed once the scene is built, so only the ticks are counted. The lower box falls 1.5 in
    // about 0.35 s, well within the 40 ticks, so they cover contacts as well as free fall.
    CountingAllocator counting;
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(&counting);
    for (int tick = 0; tick < 40; ++tick) {
        world->StepTwoStage();
    }
    // Put back before the check and before the local allocator goes out of scope, as the registry
    // holds a pointer to it.
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
    EXPECT_EQ(counting.calls, 0);
}

// Touching dice are told of their impact once, however many ticks they rest against each other.
TEST_F(WorldStep, DiceRestingTogetherImpactOnceAndNeverSeparate) {
    contact_objects::FakePlugins plugins;
    ScopedService<iPhysicsContactPlugins> installed(&plugins);
    contact_objects::GameObject objects[2];
    (void)Add(5.0f, Vector3(0, -5.0f, 0), true);
    for (int i = 0; i < 2; ++i) {
        // The centres are at x = 0.25 and 1.25, so the faces meet at 0.75 and both dice stand on
        // the floor.
        Thing& die = Add(0.5f, Vector3(0.25f + 1.0f * static_cast<float>(i), 0.5f, 0), false);
        // The address just past the object serves as the die's identity. The part, the adapter and
        // the plug-ins' map must all get the same value, so that a contact on the part leads to
        // this die's listener.
        auto* const hybrid = reinterpret_cast<Hybrid*>(&objects[i] + 1);
        die.Part().m_userData = hybrid;
        objects[i].adapter.Init(nullptr, &objects[i].listener, hybrid);
        plugins.objects[hybrid] = &objects[i];
    }
    for (int tick = 0; tick < 10; ++tick) {
        world->StepTwoStage();
    }
    EXPECT_EQ(objects[0].listener.seen.impacts, 1);
    EXPECT_EQ(objects[1].listener.seen.impacts, 1);
    // The floor's impact is counted apart as scenery, so the single impact above is the one with
    // the other die.
    EXPECT_EQ(objects[0].listener.seen.sceneryImpacts, 1);
    EXPECT_EQ(objects[0].listener.seen.separations + objects[1].listener.seen.separations, 0);
}

}  // namespace world_step_test
