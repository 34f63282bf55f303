// The narrow phase's aggregate handlers: primitives, mapped arrays and capsules against clustered meshes,
// and anything against a simple mapped array.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/collision/tests/mesh_fixture.h"
#include "physics/dynamics/capsule_mesh.h"
#include "physics/dynamics/tests/narrow_phase_scene.h"

namespace mesh_pair_test {

using namespace narrow_phase_scene;
using mesh_fixture::MeshBlock;
using zt::collision::AABBox;
using zt::collision::ClusteredMesh;
using zt::collision::GPTriangle;
using zt::collision::PairHandler;
using zt::collision::SimpleMappedArray;
using zt::collision::Volume;

const AABBox kMeshBox(Vector3(-10, -1, -10), Vector3(10, 1, 10));

// A 20 by 20 square at y = 0 facing up, as one quad unit with edge bytes (both triangles wound upwards).
MeshBlock FloorMesh(std::uint16_t flags = 0x10) {
    return MeshBlock({{{Vector3(-10, 0, -10), Vector3(-10, 0, 10), Vector3(10, 0, -10), Vector3(10, 0, 10)},
                       {0x22, 0, 1, 2, 3, 0x23, 0x23, 0x23, 0x23},
                       1}},
                     1, kMeshBox, flags);
}

Volume AggregateOver(const zt::collision::Aggregate& aggregate) {
    Volume v;
    (void)zt::collision::AggregateVolume::Initialize(v, &aggregate);
    return v;
}

Volume Sphere(float radius) {
    Volume v;
    v.InitSphere(radius);
    return v;
}

// A simple mapped array of copies of one volume, in its own block.
class ArrayBlock {
public:
    ArrayBlock(std::uint32_t n, const Volume& volume)
        : m_memory(new std::uint64_t[SimpleMappedArray::GetResourceDescriptor(n, &SimpleMappedArray::sm_vTable,
                                                                              sizeof(SimpleMappedArray))
                                             .Size() /
                                         8 +
                                     2]()) {
        array = SimpleMappedArray::Initialize(zt::Resource(m_memory.get()), n);
        for (std::uint32_t i = 0; i < n; ++i) {
            array->m_volumes[i] = volume;
        }
        array->UpdateThis();
    }
    SimpleMappedArray* array;

private:
    std::unique_ptr<std::uint64_t[]> m_memory;
};

// Runs one handler over its routed pairs on a pad of its own and keeps what it buffered.
std::vector<PairHandler::Contact> Buffered(PairHandler& handler, std::uint32_t padSize = 40960) {
    std::vector<std::uint64_t> pad(padSize / 8);
    handler.SetScratchPad(reinterpret_cast<std::uintptr_t>(pad.data()), padSize);
    (void)handler.ProcessPairs();
    std::vector<PairHandler::Contact> out(handler.m_contacts, handler.m_contacts + handler.m_numContacts);
    handler.InvalidateScratchPad();
    return out;
}

TEST(MeshPairHandlers, AggregatesRouteByTheirObject) {
    MeshBlock mesh = FloorMesh();
    ArrayBlock array(2, Box(0.5f));
    EXPECT_EQ(PartTypeOf(AggregateOver(*mesh.mesh)), PARTTYPE_CLUSTEREDMESH);
    EXPECT_EQ(PartTypeOf(AggregateOver(*array.array)), PARTTYPE_SIMPLEMAPPEDARRAY);
    EXPECT_EQ(PartTypeOf(Box(1.0f)), PARTTYPE_BOX);
}

TEST(MeshPairHandlers, ADieRestingOnTheMeshTouchesItFromAbove) {
    MeshBlock mesh = FloorMesh();
    NarrowPhaseScene scene;
    Part& die = scene.AddPart(Box(0.5f), At(Vector3(1.0f, 0.505f, 2.0f)));
    Part& board = scene.AddPart(AggregateOver(*mesh.mesh), At(Vector3(0, 0, 0)), false);
    scene.Route(board, die);
    ASSERT_EQ(scene.m_pairs.back().GetPartA(), &die);
    const std::vector<PairHandler::Contact> contacts = Buffered(*scene.m_generator->m_primCMPairHandler);
    ASSERT_GE(contacts.size(), 4u);
    for (const PairHandler::Contact& c : contacts) {
        EXPECT_NEAR(c.m_normal.y, -1.0f, 1e-4f);  // from the die towards the mesh
        EXPECT_NEAR(c.m_point1.y, 0.005f, 1e-4f);
        EXPECT_NEAR(c.m_point2.y, 0.0f, 1e-4f);
        EXPECT_LE(std::fabs(c.m_point2.x - 1.0f), 0.5001f);
        EXPECT_LE(std::fabs(c.m_point2.z - 2.0f), 0.5001f);
    }
    // The whole turn hands every one of them to the simulation.
    EXPECT_EQ(scene.Collide(), contacts.size());
}

TEST(MeshPairHandlers, GatheredTrianglesTakeTheUnitsFlagsAndEdgeCosines) {
    const std::vector<Vector3> tri = {Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)};
    const float pi2 = 9.869605f;
    const struct {
        std::vector<std::uint8_t> unit;
        std::uint16_t meshFlags;
        std::uint32_t flags;
        float cosines[3];
    } cases[] = {
        // No edge bytes: every edge and vertex in play, whatever the mesh's one-sided flag.
        {{0x01, 0, 1, 2}, 0x10, 0x1E0, {0, 0, 0}},
        {{0x01, 0, 1, 2}, 0x00, 0x1E0, {0, 0, 0}},
        // Steps 0, 3 and 31 (read as 27); convex edge 1, vertex 2 off; one-sided from the mesh.
        {{0x21, 0, 1, 2, 0x00, 0x23, 0x5F}, 0x10, 0x951, {1 - pi2 / 8, 1 - pi2 / 64, 1.0f}},
        {{0x21, 0, 1, 2, 0x00, 0x23, 0x5F}, 0x00, 0x941, {1 - pi2 / 8, 1 - pi2 / 64, 1.0f}},
    };
    for (const auto& c : cases) {
        MeshBlock mesh({{tri, c.unit, 1}}, 1, kMeshBox, c.meshFlags);
        NarrowPhaseScene scene;
        zt::collision::PrimCMPairHandler& handler = *scene.m_generator->m_primCMPairHandler;
        std::vector<std::uint64_t> pad(40960 / 8);
        handler.SetScratchPad(reinterpret_cast<std::uintptr_t>(pad.data()), 40960);
        ASSERT_EQ(handler.GatherTriangles(*mesh.mesh, kMeshBox), 1u);
        const GPTriangle& t = handler.m_triangleBuffer[0];
        EXPECT_EQ(t.Flags(), c.flags);
        EXPECT_NEAR(t.EdgeCosines().x, c.cosines[0], 1e-5f);
        EXPECT_NEAR(t.EdgeCosines().y, c.cosines[1], 1e-5f);
        EXPECT_NEAR(t.EdgeCosines().z, c.cosines[2], 1e-5f);
        EXPECT_NEAR(t.mFaceNormals[0].y, 1.0f, 1e-3f);
        handler.InvalidateScratchPad();
    }
}

TEST(MeshPairHandlers, GatheringStopsAtTheTriangleBufferAndSkipsFarTriangles) {
    // A strip of eight single-triangle units along x; a test box over the first three reaches only them.
    std::vector<Vector3> vertices;
    std::vector<std::uint8_t> units;
    for (std::uint8_t i = 0; i < 8; ++i) {
        vertices.push_back(Vector3(2.0f * i, 0, 0));
        vertices.push_back(Vector3(2.0f * i, 0, 1));
        vertices.push_back(Vector3(2.0f * i + 1, 0, 0));
        units.insert(units.end(), {0x01, static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(3 * i + 1),
                                   static_cast<std::uint8_t>(3 * i + 2)});
    }
    MeshBlock mesh({{vertices, units, 8}}, 8, AABBox(Vector3(0, -1, 0), Vector3(16, 1, 1)));
    NarrowPhaseScene scene;
    zt::collision::PrimCMPairHandler& handler = *scene.m_generator->m_primCMPairHandler;
    std::vector<std::uint64_t> pad(40960 / 8);
    handler.SetScratchPad(reinterpret_cast<std::uintptr_t>(pad.data()), 40960);
    EXPECT_EQ(handler.GatherTriangles(*mesh.mesh, AABBox(Vector3(-0.5f, -1, -1), Vector3(5, 1, 2))), 3u);
    EXPECT_FLOAT_EQ(handler.m_triangleBuffer[2].Vertex0().x, 4.0f);
    handler.m_maxTriangles = 2;
    EXPECT_EQ(handler.GatherTriangles(*mesh.mesh, AABBox(Vector3(-1, -1, -1), Vector3(20, 1, 2))), 2u);
    handler.InvalidateScratchPad();
}

TEST(MeshPairHandlers, ThePrimitiveHandlerCapsThePaddingAtFiveTheArrayHandlerDoesNot) {
    MeshBlock mesh = FloorMesh();
    ArrayBlock one(1, Sphere(0.5f));
    const struct {
        bool array;
        float gap;
        bool touches;
    } cases[] = {{false, 4.5f, true}, {false, 6.0f, false}, {true, 6.0f, true}, {true, 7.5f, false}};
    for (const auto& c : cases) {
        NarrowPhaseScene scene;
        scene.m_generator->m_paddingCalculator.m_minPadding = 7.0f;
        Part& ball = scene.AddPart(c.array ? AggregateOver(*one.array) : Sphere(0.5f), At(Vector3(0, 0.5f + c.gap, 0)));
        Part& board = scene.AddPart(AggregateOver(*mesh.mesh), At(Vector3(0, 0, 0)), false);
        scene.Route(ball, board);
        PairHandler& handler = c.array ? static_cast<PairHandler&>(*scene.m_generator->m_smaCMPairHandler)
                                       : *scene.m_generator->m_primCMPairHandler;
        EXPECT_EQ(!Buffered(handler).empty(), c.touches) << c.array << " " << c.gap;
    }
}

TEST(MeshPairHandlers, MappedArraysMeetVolumeByVolume) {
    // Copies of one volume in one place: every instance of A against every one of B, so the contacts
    // multiply with the counts.
    ArrayBlock oneBox(1, Box(0.5f));
    ArrayBlock threeBoxes(3, Box(0.5f));
    ArrayBlock twoSpheres(2, Sphere(0.5f));
    const auto contactsOf = [](const Volume& a, const Volume& b) {
        NarrowPhaseScene scene;
        Part& pa = scene.AddPart(a, At(Vector3(0, 0.99f, 0)));
        Part& pb = scene.AddPart(b, At(Vector3(0, 0, 0)), false);
        scene.Route(pa, pb);
        return Buffered(*scene.m_generator->m_primSMAPairHandler).size();
    };
    const std::size_t single = contactsOf(Sphere(0.5f), AggregateOver(*oneBox.array));
    ASSERT_GE(single, 1u);
    EXPECT_EQ(contactsOf(Sphere(0.5f), AggregateOver(*threeBoxes.array)), 3 * single);
    EXPECT_EQ(contactsOf(AggregateOver(*twoSpheres.array), AggregateOver(*threeBoxes.array)), 6 * single);
}

TEST(MeshPairHandlers, MoreVolumesThanTheInstanceBufferHoldsLeaveThePairOut) {
    ArrayBlock many(130, Box(0.5f));  // more than half the game's pad holds
    NarrowPhaseScene scene;
    Part& ball = scene.AddPart(Sphere(0.5f), At(Vector3(0, 0.99f, 0)));
    Part& props = scene.AddPart(AggregateOver(*many.array), At(Vector3(0, 0, 0)), false);
    scene.Route(ball, props);
    zt::collision::PrimSMAPairHandler& handler = *scene.m_generator->m_primSMAPairHandler;
    EXPECT_TRUE(Buffered(handler).empty());
    EXPECT_GE(Buffered(handler, 409600).size(), 130u);
}

// A capsule of radius 0.25 and half length 1, its axis along the placement's x, over the floor's quad;
// the contacts reach 0.01 past touching.
struct CapsuleOnMesh {
    explicit CapsuleOnMesh(const Matrix44Affine& tm, std::uint16_t meshFlags = 0x10, float halfLength = 1.0f)
        : mesh(FloorMesh(meshFlags)) {
        Volume capsule = Capsule(0.25f, halfLength);
        capsule.transform = Matrix44Affine(Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, 0));
        Part& a = scene.AddPart(capsule, tm);
        Part& b = scene.AddPart(AggregateOver(*mesh.mesh), At(Vector3(0, 0, 0)), false);
        (void)scene.m_generator->RegisterPairHandler(PARTTYPE_CAPSULE, PARTTYPE_CLUSTEREDMESH,
                                                     scene.m_generator->m_capCMPairHandler);
        scene.Route(a, b);
    }
    std::vector<PairHandler::Contact> Contacts() { return Buffered(*scene.m_generator->m_capCMPairHandler); }

    MeshBlock mesh;
    NarrowPhaseScene scene;
};

TEST(CapsuleMeshHandler, ServesCapsulesOnlyOnceRegistered) {
    NarrowPhaseScene scene;
    EXPECT_EQ(scene.m_generator->HandlerIndex(PARTTYPE_CAPSULE, PARTTYPE_CLUSTEREDMESH), 2);
    CapsuleOnMesh flat(At(Vector3(0, 0.255f, 0)));
    EXPECT_EQ(flat.scene.m_generator->HandlerIndex(PARTTYPE_CAPSULE, PARTTYPE_CLUSTEREDMESH), 5);
    EXPECT_EQ(flat.scene.m_generator->PairListOf(5)->m_NumPairs, 1u);
}

TEST(CapsuleMeshHandler, FlatOverTheFaceTouchesUnderBothEnds) {
    CapsuleOnMesh flat(At(Vector3(1.0f, 0.255f, 2.0f)));
    const std::vector<PairHandler::Contact> contacts = flat.Contacts();
    // Under the quad's second triangle only; one normal for both.
    ASSERT_EQ(contacts.size(), 2u);
    bool left = false;
    bool right = false;
    for (const PairHandler::Contact& c : contacts) {
        EXPECT_NEAR(c.m_normal.y, -1.0f, 1e-3f);  // from the capsule towards the triangle
        EXPECT_NEAR(c.m_point2.y, 0.0f, 1e-4f);
        EXPECT_NEAR(c.m_point1.y, 0.005f, 1e-4f);
        EXPECT_NEAR(c.m_point2.z, 2.0f, 1e-4f);
        left = left || std::fabs(c.m_point2.x - 0.0f) < 1e-3f;
        right = right || std::fabs(c.m_point2.x - 2.0f) < 1e-3f;
    }
    EXPECT_TRUE(left && right);
}

TEST(CapsuleMeshHandler, StandingOnTheFaceTouchesUnderItsLowerEnd) {
    // The axis along y: the capsule stands on the floor, its lower end 0.005 above it.
    CapsuleOnMesh standing(
        Matrix44Affine(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(3, 1.255f, 4)));
    const std::vector<PairHandler::Contact> contacts = standing.Contacts();
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_NEAR(contacts[0].m_normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(contacts[0].m_point2.x, 3.0f, 1e-4f);
    EXPECT_NEAR(contacts[0].m_point2.y, 0.0f, 1e-4f);
    EXPECT_NEAR(contacts[0].m_point2.z, 4.0f, 1e-4f);
    EXPECT_NEAR(contacts[0].m_point1.y, 0.005f, 1e-4f);
}

TEST(CapsuleMeshHandler, StandingOnTheQuadsDiagonalOrItsCornersTouchesTheFloor) {
    // The quad's two triangles share the diagonal through the origin; the floor's corners are vertices.
    for (const Vector3 foot : {Vector3(0, 0, 0), Vector3(2, 0, -2), Vector3(-10, 0, 10), Vector3(9.9f, 0, 9.9f)}) {
        CapsuleOnMesh standing(
            Matrix44Affine(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), foot + Vector3(0, 1.255f, 0)));
        const std::vector<PairHandler::Contact> contacts = standing.Contacts();
        ASSERT_FALSE(contacts.empty()) << foot.x << ", " << foot.z;
        for (const PairHandler::Contact& c : contacts) {
            EXPECT_NEAR(c.m_normal.y, -1.0f, 1e-3f) << foot.x << ", " << foot.z;
            EXPECT_NEAR(c.m_point2.y, 0.0f, 1e-4f);
        }
    }
}

TEST(CapsuleMeshHandler, ASegmentThroughTheFaceOrBelowAOneSidedFaceGivesNothing) {
    const Matrix44Affine upright(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(3, 0.2f, 4));
    EXPECT_TRUE(CapsuleOnMesh(upright).Contacts().empty());
    EXPECT_TRUE(CapsuleOnMesh(At(Vector3(1.0f, -0.255f, 2.0f))).Contacts().empty());
    // The same capsule below a two-sided floor touches it from underneath.
    const std::vector<PairHandler::Contact> below = CapsuleOnMesh(At(Vector3(1.0f, -0.255f, 2.0f)), 0x00).Contacts();
    ASSERT_FALSE(below.empty());
    EXPECT_NEAR(below[0].m_normal.y, 1.0f, 1e-3f);
}

TEST(CapsuleMeshHandler, ClosestPairsOfASegmentAndATriangle) {
    using zt::collision::CapsuleCore;
    using zt::collision::FindCapsuleTrianglePairs;
    const Vector3 v0(0, 0, 0);
    const Vector3 v1(0, 0, 4);
    const Vector3 v2(4, 0, 0);
    const struct {
        const char* what;
        CapsuleCore core;
        std::int32_t count;
        Vector3 p0, q0;
    } cases[] = {
        // Across the plane, over the face: the lower end and its foot.
        {"standing", {Vector3(1, 1.5f, 1), Vector3(0, 1, 0), 1.0f}, 1, Vector3(1, 0, 1), Vector3(1, 0.5f, 1)},
        // Beyond vertex V0, pointing at it.
        {"vertex",
         {Vector3(-2, 1, -2), Vector3(0.7071068f, 0, 0.7071068f), 0.5f},
         1,
         v0,
         Vector3(-2 + 0.35355339f, 1, -2 + 0.35355339f)},
        // Over the edge V0-V2 from outside, steeply: the closest points of the two lines.
        {"edge", {Vector3(1, 0.8f, -0.6f), Vector3(0, 0.6f, 0.8f), 1.0f}, 1, Vector3(1, 0, 0), Vector3(1, 0.8f, -0.6f)},
        // Flat over the face beside edge V0-V2, one end beyond edge V1-V0: the closest pair of that edge
        // first, then the other end's foot.
        {"flat", {Vector3(0.5f, 0.3f, 1), Vector3(1, 0, 0), 1.0f}, 2, Vector3(0, 0, 1), Vector3(0, 0.3f, 1)},
        // Beside the edge V0-V1 and parallel to it, overlapping it: the two ends of the overlap.
        {"along edge", {Vector3(-1, 0.2f, 3), Vector3(0, 0, 1), 2.0f}, 2, v1, Vector3(-1, 0.2f, 4)},
        // Through the face's interior: nothing.
        {"through", {Vector3(1, 0, 1), Vector3(0, 1, 0), 1.0f}, 0, Vector3(), Vector3()},
    };
    for (const auto& c : cases) {
        const zt::collision::CapsuleTrianglePairs r = FindCapsuleTrianglePairs(c.core, v0, v1, v2);
        ASSERT_EQ(r.count, c.count) << c.what;
        if (c.count == 0) {
            continue;
        }
        EXPECT_NEAR(r.p[0].x, c.p0.x, 1e-3f) << c.what;
        EXPECT_NEAR(r.p[0].y, c.p0.y, 1e-3f) << c.what;
        EXPECT_NEAR(r.p[0].z, c.p0.z, 1e-3f) << c.what;
        EXPECT_NEAR(r.q[0].x, c.q0.x, 1e-3f) << c.what;
        EXPECT_NEAR(r.q[0].y, c.q0.y, 1e-3f) << c.what;
        EXPECT_NEAR(r.q[0].z, c.q0.z, 1e-3f) << c.what;
    }
}

}  // namespace mesh_pair_test
