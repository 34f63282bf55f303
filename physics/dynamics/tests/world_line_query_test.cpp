// The world's line queries as the helper's casts reach them: rays and swept spheres through the broad
// phase, the filters that pass assemblies over, clustered meshes by their front faces and surface ids.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "physics/collision/tests/mesh_fixture.h"
#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/physics_manager.h"
#include "physics/dynamics/tests/world_scene.h"

namespace world_line_query_test {

using mesh_fixture::MeshBlock;
using zt::collision::AABBox;
using Vec3 = zt::collision::Volume::Vector3;
using zt::collision::Volume;

constexpr std::uint32_t kBoardFilter = PhysicsHelper::GetCollisionFilter(1, 0, 0, 0);

// Two triangles of a floor at y = 0 facing up: x >= 0 with surface id 0x0305, x <= 0 with none; the
// second is the back half of a quad, read through the mesh's decoders.
MeshBlock Floor() {
    return MeshBlock({{{Vec3(0, 0, 0), Vec3(0, 0, 4), Vec3(4, 0, 0), Vec3(-4, 0, 0), Vec3(-4, 0, 4)},
                       {0x81, 0, 1, 2, 0x05, 0x03, 0x02, 3, 4, 0, 1},
                       2}},
                     2, AABBox(Vec3(-4, -0.1f, 0), Vec3(4, 0.1f, 4)), 0x10, 1, 2);
}

class LineQueryTest : public testing::Test {
protected:
    void SetUp() override {
        mPrevious = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        mManager = std::make_unique<ZTPhysicsManager>();
        mManager->Open(1500.0f);
        ASSERT_NE(mManager->GetWorld(), nullptr);
    }
    void TearDown() override {
        for (ZTEntity* e : {&mBoard, &mOtherBoard, &mBall}) {
            ZTPhysicsManager::RemoveEntity(e);
        }
        mManager.reset();
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(mPrevious);
    }
    // A static world body over the mesh, as the collision-mesh plug-in makes one.
    // The fixture keeps the mesh until its body has left the world.
    void AddMesh(ZTEntity& entity, MeshBlock&& block, std::uint32_t filter = kBoardFilter) {
        mMeshes.push_back(std::move(block));
        (void)zt::collision::AggregateVolume::Initialize(entity.m_vol, mMeshes.back().mesh);
        entity.GetPartDefinition()->m_volume = &entity.m_vol;
        entity.InitializePart(1);
        entity.GetPart()->m_userData = &entity;
        PhysicsHelper::UpdateCollisionFilter(entity, filter);
        ASSERT_TRUE(ZTPhysicsManager::AddEntity(&entity));
    }
    void AddBall(const cVector& at, std::uint32_t filter) {
        RigidBodyParameters parameters;
        parameters.m_CollisionFilter = filter;
        PhysicsHelper::CreateZTSphere(mBall, at, 0.5f, parameters);
        mBall.SetStatic(true);
    }
    // The casts walk the broad phase's grid, which a step fills.
    void Settle() { mManager->Step(); }

    struct Cast {
        bool hit;
        float fraction;
        cVector normal;
        std::uint32_t filter;
        Hybrid* hybrid;
    };
    Cast Ray(const cVector& from, const cVector& to, std::uint32_t filter = kBoardFilter) {
        Cast c{false, -1.0f, cVector(9, 9, 9, 0), 0xDEAD, reinterpret_cast<Hybrid*>(this)};
        c.hit = PhysicsHelper::CastRay(from, to, false, filter, c.fraction, c.normal, &c.filter, &c.hybrid);
        return c;
    }

    zt::IResourceAllocator* mPrevious = nullptr;
    std::unique_ptr<ZTPhysicsManager> mManager;
    ZTEntity mBoard;
    ZTEntity mOtherBoard;
    ZTEntity mBall;
    std::vector<MeshBlock> mMeshes;
};

TEST_F(LineQueryTest, AnEmptyWorldHitsNothing) {
    Settle();
    const Cast c = Ray(cVector(0, 5, 0), cVector(0, -5, 0));
    EXPECT_FALSE(c.hit);
    EXPECT_EQ(c.fraction, 1.0f);
    EXPECT_EQ(c.filter, 0u);
    EXPECT_EQ(c.hybrid, nullptr);
    EXPECT_EQ(c.normal.x, 9.0f);  // a miss leaves the normal as it was
}

TEST_F(LineQueryTest, RaysHitTheMeshsFrontFacesWithTheirSurfaceFilters) {
    AddMesh(mBoard, Floor());
    Settle();
    const struct {
        const char* what;
        cVector from, to;
        bool hit;
        float fraction;
        std::uint32_t filter;
    } cases[] = {
        {"surface 0x0305", cVector(1, 2, 1), cVector(1, -2, 1), true, 0.5f, 0x30005},
        {"no surface: the assembly's word", cVector(-1, 1, 1), cVector(-1, -3, 1), true, 0.25f, kBoardFilter},
        {"from behind", cVector(1, -2, 1), cVector(1, 2, 1), false, 1.0f, 0},
        {"starting on the face", cVector(1, 0, 1), cVector(1, -2, 1), false, 1.0f, 0},
        {"beside it", cVector(1, 2, -1), cVector(1, -2, -1), false, 1.0f, 0},
    };
    for (const auto& c : cases) {
        const Cast r = Ray(c.from, c.to);
        EXPECT_EQ(r.hit, c.hit) << c.what;
        EXPECT_FLOAT_EQ(r.fraction, c.fraction) << c.what;
        EXPECT_EQ(r.filter, c.filter) << c.what;
        EXPECT_EQ(r.hybrid, c.hit ? reinterpret_cast<Hybrid*>(&mBoard) : nullptr) << c.what;
        if (c.hit) {
            EXPECT_NEAR(r.normal.y, 1.0f, 1e-5f) << c.what;
        }
    }
    // A filter sharing no group with the board passes it over; so does the world-only cast's of group 1.
    EXPECT_FALSE(Ray(cVector(1, 2, 1), cVector(1, -2, 1), PhysicsHelper::GetCollisionFilter(2, 0, 0, 0)).hit);
    float fraction = 0.0f;
    cVector normal;
    EXPECT_TRUE(PhysicsHelper::CastRayOnWorldOnly(cVector(1, 2, 1), cVector(1, -2, 1), fraction, normal));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
}

TEST_F(LineQueryTest, APrimitiveInFrontOfTheMeshWinsAndIgnoredGroupsArePassedOver) {
    AddMesh(mBoard, Floor());
    const std::uint32_t ballFilter = PhysicsHelper::GetCollisionFilter(3, 7, 0, 0);
    AddBall(cVector(1, 1, 1), ballFilter);
    Settle();
    const Cast c = Ray(cVector(1, 3, 1), cVector(1, -1, 1));
    ASSERT_TRUE(c.hit);
    EXPECT_FLOAT_EQ(c.fraction, 0.375f);
    EXPECT_EQ(c.filter, ballFilter);
    EXPECT_EQ(c.hybrid, nullptr);  // the ball's part carries no game object
    // The sphere cast passes over the ball's group 2 and meets the floor a radius early.
    float fraction = 0.0f;
    cVector point;
    cVector normal;
    ASSERT_TRUE(PhysicsHelper::CastSphere(0.25f, cVector(1, 3, 1), cVector(1, -1, 1), kBoardFilter, 2, fraction, &point,
                                          &normal));
    EXPECT_NEAR(fraction, 0.6875f, 1e-4f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(PhysicsHelper::CastSphere(0.25f, cVector(1, 3, 1), cVector(1, -1, 1), ballFilter, 0, fraction, &point,
                                          &normal));
    EXPECT_NEAR(fraction, 0.3125f, 1e-4f);
    // No radius: no cast, nothing written.
    fraction = -1.0f;
    EXPECT_FALSE(PhysicsHelper::CastSphere(0.0f, cVector(1, 3, 1), cVector(1, -1, 1), ballFilter, 0, fraction));
    EXPECT_EQ(fraction, -1.0f);
}

TEST_F(LineQueryTest, TheLastHitTriangleServesTheNextCastUntilItsMeshLeaves) {
    // A second mesh whose box covers the floor's but whose one triangle lies far off.
    AddMesh(mBoard, Floor());
    AddMesh(mOtherBoard, MeshBlock({{{Vec3(50, 0, 50), Vec3(50, 0, 54), Vec3(54, 0, 50)}, {0x01, 0, 1, 2}, 1}}, 1,
                                   AABBox(Vec3(-4, -0.1f, 0), Vec3(54, 0.1f, 54))));
    Settle();
    ASSERT_TRUE(Ray(cVector(1, 2, 1), cVector(1, -2, 1)).hit);
    ZTPWorld& world = *mManager->GetWorld();
    EXPECT_EQ(world.m_bestTriangleSurfaceID, 0x0305u);
    // With the floor passed over, the other mesh still meets the cached triangle.
    PhysicsHelper::UpdateCollisionFilter(mBoard, PhysicsHelper::GetCollisionFilter(2, 0, 0, 0));
    const Cast cached = Ray(cVector(1, 2, 1), cVector(1, -2, 1));
    EXPECT_TRUE(cached.hit);
    EXPECT_EQ(cached.hybrid, reinterpret_cast<Hybrid*>(&mOtherBoard));
    EXPECT_EQ(cached.filter, 0x30005u);
    // Once the floor leaves, its triangle is forgotten.
    ZTPhysicsManager::RemoveEntity(&mBoard);
    EXPECT_EQ(world.m_bestTriangleSurfaceID, 0u);
    EXPECT_FALSE(Ray(cVector(1, 2, 1), cVector(1, -2, 1)).hit);
    const Cast far = Ray(cVector(51, 2, 51), cVector(51, -2, 51));
    EXPECT_TRUE(far.hit);
    EXPECT_EQ(far.filter, kBoardFilter);
}

// A static assembly of two boxes, one at x = 0 (part 0) and one at x = 3 (part 1): its grid box covers
// both, yet a ray is tested against part 0 alone.
TEST(WorldLineQuery, OnlyAnAssemblysFirstPartIsTested) {
    using world_scene::Block;
    Volume boxes[2];
    Block defBlock(zt::physics::AssemblyDefinition::SizeFor(2, 0, 0));
    Block block(zt::physics::Assembly::SizeFor(2, 0, 0));
    world_scene::WorldScene scene(ZTPWorldParameters(16, 16, 40, 200, 4, 1.0f, 7, 40960));  // goes before them
    zt::physics::AssemblyDefinition* def =
        zt::physics::AssemblyDefinition::Initialize(zt::Resource(defBlock.At()), 2, 0, 0);
    for (std::uint32_t p = 0; p < 2; ++p) {
        boxes[p].InitBox(0.5f, 0.5f, 0.5f);
        zt::physics::PartDefinition& part = def->m_partDef[p];
        part.m_volume = &boxes[p];
        part.m_isStaticBody = 1;
        part.m_inertia = zt::physics::Inertia{Vec3(1, 1, 1), 1.0f, 1.0f, 100.0f, 100.0f, 0.0f, 0.0f};
        part.m_material = zt::physics::Material{0.4f, 0.4f, 0.0f};
    }
    zt::physics::Assembly* assembly = zt::physics::Assembly::Initialize(zt::Resource(block.At()), *def);
    assembly->m_groupID = kBoardFilter;
    assembly->Part(0)->m_partTM = world_scene::At(Vec3(0, 0, 0));
    assembly->Part(1)->m_partTM = world_scene::At(Vec3(3, 0, 0));
    ASSERT_TRUE(scene.World().InsertAssembly(*assembly, zt::physics::ACTIVE_BODY));
    scene.Tick();

    const zt::ResourceDescriptor need = zt::collision::VolumeLineQuery::GetResourceDescriptor(8, 8);
    std::unique_ptr<std::uint64_t[]> memory(new std::uint64_t[need.Size() / 8 + 2]());
    zt::collision::VolumeLineQuery* query =
        zt::collision::VolumeLineQuery::Initialize(zt::Resource(memory.get()), 8, 8);
    const auto cast = [&](const Vec3& from, const Vec3& to) {
        query->Start(nullptr, nullptr, 0, from, to, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
        zt::collision::VolumeLineSegIntersectResult result;
        std::uint32_t filter = 0;
        return scene.World().LineQuery(*query, kBoardFilter, result, filter);
    };
    EXPECT_EQ(cast(Vec3(0, 4, 0), Vec3(0, -4, 0)), assembly->Part(0));
    EXPECT_EQ(cast(Vec3(3, 4, 0), Vec3(3, -4, 0)), nullptr);
    EXPECT_EQ(cast(Vec3(6, 0, 0), Vec3(-6, 0, 0)), assembly->Part(0));  // through part 1 first
}

}  // namespace world_line_query_test
