// The narrow phase: routing pairs to handlers by shape kind, turning their contact points into simulation
// contacts through a buffer that flushes when full, and the primitive and capsule handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/dynamics/tests/narrow_phase_scene.h"

namespace contact_generator_test {

using namespace narrow_phase_scene;

void ExpectNear(const Vector3& v, const Vector3& expected) {
    EXPECT_NEAR(v.x, expected.x, 1e-4f);
    EXPECT_NEAR(v.y, expected.y, 1e-4f);
    EXPECT_NEAR(v.z, expected.z, 1e-4f);
}

TEST(ContactGenerator, RoutesPairsByShapeKind) {
    NarrowPhaseScene scene;
    PairHandlerContactGenerator& g = *scene.m_generator;
    EXPECT_EQ(g.NumPairHandlers(), 5u);
    const struct {
        PartType a, b;
        std::int32_t handler;
    } cases[] = {
        {PARTTYPE_CAPSULE, PARTTYPE_CAPSULE, 1},
        {PARTTYPE_SPHERE, PARTTYPE_CAPSULE, 0},
        {PARTTYPE_BOX, PARTTYPE_BOX, 0},
        {PARTTYPE_CYLINDER, PARTTYPE_TRIANGLE, 0},
        {PARTTYPE_BOX, PARTTYPE_CLUSTEREDMESH, 2},
        {PARTTYPE_CLUSTEREDMESH, PARTTYPE_CAPSULE, 2},
        {PARTTYPE_SPHERE, PARTTYPE_SIMPLEMAPPEDARRAY, 3},
        {PARTTYPE_SIMPLEMAPPEDARRAY, PARTTYPE_SIMPLEMAPPEDARRAY, 3},
        {PARTTYPE_SIMPLEMAPPEDARRAY, PARTTYPE_CLUSTEREDMESH, 4},
        {PARTTYPE_CLUSTEREDMESH, PARTTYPE_CLUSTEREDMESH, -1},
        {PARTTYPE_NULL, PARTTYPE_BOX, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.HandlerIndex(c.a, c.b), c.handler) << c.a << ", " << c.b;
    }

    // A handler registered again keeps its slot; either order of the kinds writes the lower-first cell.
    EXPECT_TRUE(g.RegisterPairHandler(PARTTYPE_CLUSTEREDMESH, PARTTYPE_CAPSULE, g.m_capCapPairHandler));
    EXPECT_EQ(g.NumPairHandlers(), 5u);
    EXPECT_EQ(g.m_partTypeToPairListIndex[PARTTYPE_CAPSULE][PARTTYPE_CLUSTEREDMESH], 1);
    EXPECT_EQ(g.m_partTypeToPairListIndex[PARTTYPE_CLUSTEREDMESH][PARTTYPE_CAPSULE], -1);
    EXPECT_TRUE(g.RegisterPairHandler(PARTTYPE_CAPSULE, PARTTYPE_CLUSTEREDMESH, g.m_capCMPairHandler));
    EXPECT_EQ(g.NumPairHandlers(), 6u);
    EXPECT_EQ(g.HandlerIndex(PARTTYPE_CAPSULE, PARTTYPE_CLUSTEREDMESH), 5);
    EXPECT_EQ(g.m_capCMPairHandler->m_pairList, g.PairListOf(5));
    // No slot past the last: refused, and no cell points beyond the pair lists.
    NarrowPhaseScene full;
    zt::collision::PrimitivePairHandler extra[3];
    EXPECT_TRUE(full.m_generator->RegisterPairHandler(PARTTYPE_NULL, PARTTYPE_SPHERE, &extra[0]));
    EXPECT_TRUE(full.m_generator->RegisterPairHandler(PARTTYPE_NULL, PARTTYPE_CAPSULE, &extra[1]));
    EXPECT_FALSE(full.m_generator->RegisterPairHandler(PARTTYPE_NULL, PARTTYPE_BOX, &extra[2]));
    EXPECT_EQ(full.m_generator->HandlerIndex(PARTTYPE_NULL, PARTTYPE_BOX), -1);
}

TEST(ContactGenerator, DieOnDieMakesOneContactPerPointPairFromAToB) {
    NarrowPhaseScene scene;
    Part& lower = scene.AddPart(Box(0.5f), At(Vector3(0, 0, 0)));
    Part& upper = scene.AddPart(Box(0.5f), At(Vector3(0, 1.0f, 0)));
    EXPECT_EQ(scene.Collide(), 0u);  // nothing routed

    scene.Route(lower, upper);
    ASSERT_EQ(scene.Collide(), 4u);
    const Pair& pair = scene.m_pairs.back();
    const float direction = pair.GetPartA() == &lower ? 1.0f : -1.0f;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Contact& c = scene.SimContact(i);
        ExpectNear(c.mRi, Vector3(0, direction, 0));  // from part A towards part B
        EXPECT_EQ(c.mBodyA, pair.GetPartB()->GetBody()->OffsetFromAddress());
        EXPECT_EQ(c.mBodyB, pair.GetPartA()->GetBody()->OffsetFromAddress());
        EXPECT_FLOAT_EQ(c.mMus, 0.4f);
        EXPECT_FLOAT_EQ(c.mRes, 0.2f);
    }
    // Lists are emptied by the world at the start of each closure; the buffer by each flush.
    scene.m_generator->ResetPairStacks();
    EXPECT_EQ(scene.Collide(), 0u);
    EXPECT_EQ(scene.m_generator->m_primitivePairHandler->NumContacts(), 0u);
}

TEST(ContactGenerator, AFullBufferFlushesMidPassAndDropsNothing) {
    // Room for three buffered contacts; two resting dice pairs make eight.
    NarrowPhaseScene scene(3 * sizeof(zt::collision::PairHandler::Contact) + 8);
    Part& floor = scene.AddPart(Box(5.0f), At(Vector3(0, -5.0f, 0)), false);
    Part& one = scene.AddPart(Box(0.5f), At(Vector3(-2.0f, 0.5f, 0)));
    Part& two = scene.AddPart(Box(0.5f), At(Vector3(2.0f, 0.5f, 0)));
    scene.Route(floor, one);
    scene.Route(floor, two);
    EXPECT_EQ(scene.Collide(), 8u);
    EXPECT_EQ(scene.m_generator->m_primitivePairHandler->MaxContacts(), 0u);  // the pad is lent per turn
}

TEST(ContactGenerator, FlushSkipsNaNNormalsAndDropsWhatTheSimulationHasNoRoomFor) {
    NarrowPhaseScene scene(40960, 5);
    Part& a = scene.AddPart(Box(0.5f), At(Vector3(0, 0, 0)));
    Part& b = scene.AddPart(Box(0.5f), At(Vector3(0, 1, 0)));
    Part& c = scene.AddPart(Box(0.5f), At(Vector3(0, 2, 0)));
    scene.m_pairs.push_back(Pair{&a, &b, 0, 0});
    const Pair& ab = scene.m_pairs.back();
    scene.m_pairs.push_back(Pair{&b, &c, 1, 0});
    const Pair& bc = scene.m_pairs.back();

    zt::collision::PairHandler& handler = *scene.m_generator->m_primitivePairHandler;
    Block pad(1024);
    handler.SetScratchPad(reinterpret_cast<std::uintptr_t>(pad.At()), 1024);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 up(0, 1, 0);
    handler.AddContact(Vector3(nan, 0, 0), Vector3(0, 0.5f, 0), Vector3(0, 0.5f, 0), &ab);
    handler.AddContact(up, Vector3(0, 0.5f, 0), Vector3(0, 0.5f, 0), &ab);
    for (int i = 0; i < 6; ++i) {
        handler.AddContact(up, Vector3(0, 1.5f, 0), Vector3(0, 1.5f, 0), &bc);
    }
    scene.m_sim->m_CT_Count = 0;
    handler.AddAllContacts();
    // The NaN record is skipped; the pool's five contacts go to the first five records; the rest of the
    // pair is dropped with the record that found the pool empty.
    EXPECT_EQ(scene.m_sim->m_CT_Count, 5u);
    EXPECT_EQ(scene.SimContact(0).mBodyA, b.GetBody()->OffsetFromAddress());
    EXPECT_EQ(scene.SimContact(1).mBodyA, c.GetBody()->OffsetFromAddress());
    EXPECT_EQ(handler.NumContacts(), 0u);
    handler.InvalidateScratchPad();
}

TEST(ContactGenerator, CapsulesCrossedAndSideBySide) {
    // Capsules stand upright in their part's frame; B's frame lays its core along x.
    NarrowPhaseScene scene;
    Part& a = scene.AddPart(Capsule(0.1f, 2.0f), At(Vector3(0, 0, 0)), false);
    Matrix44Affine lying = At(Vector3(0, 0, 0.5f));
    lying.xAxis = Vector3(0, -1, 0);
    lying.yAxis = Vector3(1, 0, 0);
    Part& crossedFar = scene.AddPart(Capsule(0.2f, 2.0f), lying, false);
    lying.wAxis = Vector3(0, 0, 0.3f);
    Part& crossedNear = scene.AddPart(Capsule(0.2f, 2.0f), lying, false);
    scene.Route(a, crossedFar);  // 0.5 apart, reach 0.31
    ASSERT_EQ(scene.Collide(), 0u);

    scene.m_generator->ResetPairStacks();
    scene.Route(a, crossedNear);
    ASSERT_EQ(scene.Collide(), 1u);
    const Contact& crossing = scene.SimContact(0);
    const Pair& pair = scene.m_pairs.back();
    const float direction = pair.GetPartA() == &a ? 1.0f : -1.0f;
    ExpectNear(crossing.mRi, Vector3(0, 0, direction));
    const Vector3 onA = pair.GetPartA() == &a ? crossing.mPosB : crossing.mPosA;
    ExpectNear(onA, Vector3(0, 0, 0.1f));

    scene.m_generator->ResetPairStacks();
    Part& beside = scene.AddPart(Capsule(0.1f, 2.0f), At(Vector3(0.18f, 0.5f, 0)), false);
    scene.Route(a, beside);
    ASSERT_EQ(scene.Collide(), 2u);
    ExpectNear(scene.SimContact(0).mRi, scene.SimContact(1).mRi);
    EXPECT_NEAR(std::fabs(scene.SimContact(0).mRi.x), 1.0f, 1e-4f);
}

}  // namespace contact_generator_test
