// The board's collision mesh (data/demo/board_collision.txt, written and read as the disc's asset) beside
// Bullet (btBvhTriangleMeshShape: its ray and sphere sweep tests, box-mesh contacts through the collision
// dispatcher), ODE (a trimesh geom against a ray and a box through dCollide) and Embree (single rays) on the
// same triangles: rays and sphere casts a second at the board, box-mesh contacts, and one tick of two dice
// resting on the board in the manager's world. Before timing, every ray of ours is held to Embree's (the same
// hits, each within a millimetre) and the die's contacts on the mesh to ODE's count.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <btBulletCollisionCommon.h>
#include <embree3/rtcore.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_archive_reader.h"
#include "physics/collision/contact_points.h"
#include "physics/dynamics/pair_handler.h"
#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/physics_manager.h"
#include "tools/formats/collision_writer.h"

namespace {

using Vec3 = zt::math::fpu::Vector3Template<float>;
using zt::collision::AABBox;

// CastStart splits an index into 16 columns and rows of 16, so this count and that grid change
// together: 512 casts would carry z on to -60 + 8 * 31 = 188.
constexpr int kCasts = 256;  // a 16 by 16 grid over the board

// The board's mesh source, its written asset read back, and the manager's world holding it.
struct Board {
    // Loads in order: text mesh, written asset, volume read back by the client, then a world
    // holding that volume. Either early return leaves manager null, which is the sign of a failed
    // load that BM_OursRays tests.
    Board() {
        std::string error;
        if (!Tools::ReadCollisionMeshFile(std::string(VANTOR_BENCH_SOURCE_DIR) + "/../data/demo/board_collision.txt",
                                          source, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        asset = Tools::WriteCollisionAsset(source);
        Service<iCollisionArchiveReader>::Install(&zt::collision::GetCollisionArchiveReader());
        if (!client.Read(asset.data(), static_cast<std::uint32_t>(asset.size()), "board_collision.ztc")) {
            return;
        }
        mesh = static_cast<zt::collision::ClusteredMesh*>(client.GetVolume());
        manager = std::make_unique<ZTPhysicsManager>();
        manager->Open(1500.0f);
        (void)zt::collision::AggregateVolume::Initialize(entity.m_vol, mesh);
        // The part points at the volume inside the same entity, so the entity must not move once
        // this is set. Board lives as a function-local static and stays put.
        entity.GetPartDefinition()->m_volume = &entity.m_vol;
        entity.InitializePart(1);
        // The casts pass this same filter to CastRay and CastSphere, so a change here has to be
        // made there too.
        PhysicsHelper::UpdateCollisionFilter(entity, kMeshCollisionFilter);
        (void)PhysicsHelper::AddEntity(entity);
        manager->Step();
    }

    // Members are destroyed from the last to the first: the entity goes before the manager, and
    // the client before the asset bytes it read. Keep that order when adding fields.
    Tools::CollisionMeshSource source;
    std::vector<std::uint8_t> asset;
    cPluginPhysicsAssetClient client;
    zt::collision::ClusteredMesh* mesh = nullptr;
    std::unique_ptr<ZTPhysicsManager> manager;
    ZTEntity entity;
};

// Built on the first call and shared from then on, so loading happens once and before the timed
// loop of whichever benchmark asks first. Changes made to its world by one benchmark are seen by
// the next.
Board& TheBoard() {
    static Board board;
    return board;
}

// Where the casts start and end: straight down through the table, some over the rim.
Vec3 CastStart(int i) {
    // The division is done on integers before the cast, which makes it the row number. Index 37
    // gives column 5 and row 2, so x = -20 and z = -44; index 255 gives 60 and 60.
    return Vec3(-60.0f + 8.0f * static_cast<float>(i % 16), 10.0f, -60.0f + 8.0f * static_cast<float>(i / 16));
}

// The board's triangles in an Embree scene: where a ray straight down from a start meets them.
class EmbreeBoard {
public:
    EmbreeBoard() : mDevice(rtcNewDevice(nullptr)), mScene(rtcNewScene(mDevice)) {
        const Tools::CollisionMeshSource& s = TheBoard().source;
        RTCGeometry geometry = rtcNewGeometry(mDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
        // Embree allocates this buffer and the geometry owns it, so the vertices are written
        // straight into it and no array of ours has to outlive the constructor. It must be filled
        // before the geometry is committed.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), s.vertices.size()));
        for (std::size_t i = 0; i < s.vertices.size(); ++i) {
            v[3 * i] = s.vertices[i][0];
            v[3 * i + 1] = s.vertices[i][1];
            v[3 * i + 2] = s.vertices[i][2];
        }
        auto* index = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                     RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                     s.triangles.size()));
        // Three indices a triangle, packed flat: corner 1 of triangle 2 lands at index[7].
        for (std::size_t i = 0; i < s.triangles.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                index[3 * i + k] = s.triangles[i].v[k];
            }
        }
        // The geometry is committed before the scene, whose own commit builds the tree the rays
        // walk. Attaching gives the scene its own reference, so ours can be released at once and
        // the geometry then lives as long as the scene.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(mScene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(mScene);
        rtcInitIntersectContext(&mContext);
    }
    ~EmbreeBoard() {
        // Drops the references taken in the constructor. The geometry goes with the scene that
        // holds it.
        rtcReleaseScene(mScene);
        rtcReleaseDevice(mDevice);
    }
    // A copy would hold the same two handles and release them a second time.
    EmbreeBoard(const EmbreeBoard&) = delete;
    EmbreeBoard& operator=(const EmbreeBoard&) = delete;

    // The distance down to the first triangle within 20, or a negative value for none.
    float Cast(const Vec3& from) {
        // Zeroing the whole record also sets dir_x, dir_z and tnear to 0, so just the fields that
        // differ are filled in below.
        RTCRayHit hit{};
        hit.ray.org_x = from.x;
        hit.ray.org_y = from.y;
        hit.ray.org_z = from.z;
        hit.ray.dir_y = -1.0f;
        // From y = 10 this reaches y = -10, the end of the casts made through the manager. The
        // direction has unit length, so tfar is a distance.
        hit.ray.tfar = 20.0f;
        // A zero mask would match no geometry where Embree is built with ray masks.
        hit.ray.mask = 0xFFFFFFFFu;
        // Embree leaves this field alone on a miss. Left at zero it would name the first attached
        // geometry, and a miss would read as a hit.
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(mScene, &mContext, &hit);
        // On a hit Embree has shortened tfar to the hit distance. A hit at distance 0 still
        // counts, since the caller tests for >= 0.
        return hit.hit.geomID != RTC_INVALID_GEOMETRY_ID ? hit.ray.tfar : -1.0f;
    }

private:
    // The device is declared before the scene because the initialisers run in declaration order
    // and the scene is created from the device.
    RTCDevice mDevice;
    RTCScene mScene;
    RTCIntersectContext mContext;
};

// Each of the casts through the manager against Embree's: the same hits, each within a millimetre.
bool RaysAgreeWithEmbree(benchmark::State& state) {
    Board& board = TheBoard();
    // Built and torn down within the check, which the caller runs ahead of its timed loop.
    EmbreeBoard embree;
    for (int i = 0; i < kCasts; ++i) {
        const Vec3 s = CastStart(i);
        float fraction = 1.0f;
        cVector normal;
        const bool hit = board.manager->CastRay(cVector(s.x, s.y, s.z), cVector(s.x, -10.0f, s.z),
                                                kMeshCollisionFilter, fraction, normal, nullptr, nullptr);
        const float theirs = embree.Cast(s);
        // Our result is a fraction of a 20 long segment, so 0.5 means 10 down, at y = 0. The first
        // test catches a hit on one side alone; distances are compared only when both hit, so the
        // -1 of a miss never enters the subtraction.
        if (hit != (theirs >= 0.0f) || (hit && std::abs(fraction * 20.0f - theirs) > 1e-3f)) {
            state.SkipWithError(("cast " + std::to_string(i) + ": ours " + (hit ? std::to_string(fraction * 20.0f) : "none") +
                                 ", Embree's " + (theirs >= 0.0f ? std::to_string(theirs) : "none"))
                                    .c_str());
            return false;
        }
    }
    return true;
}

void BM_OursRays(benchmark::State& state) {
    Board& board = TheBoard();
    if (board.manager == nullptr) {
        state.SkipWithError("the board's collision mesh did not load");
        return;
    }
    // The library may call a benchmark several times while it settles on an iteration count, so
    // this check can run more than once, always outside the timing.
    if (!RaysAgreeWithEmbree(state)) {
        return;
    }
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            const Vec3 s = CastStart(i);
            float fraction = 1.0f;
            cVector normal;
            hits += board.manager->CastRay(cVector(s.x, s.y, s.z), cVector(s.x, -10.0f, s.z), kMeshCollisionFilter,
                                           fraction, normal, nullptr, nullptr)
                        ? 1
                        : 0;
        }
    }
    // One iteration is the whole grid, so items a second reads as rays a second, misses included.
    state.SetItemsProcessed(state.iterations() * kCasts);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OursRays);

void BM_OursSphereCasts(benchmark::State& state) {
    Board& board = TheBoard();
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            const Vec3 s = CastStart(i);
            float fraction = 1.0f;
            // The sphere's centre travels the same segment as the rays, with the radius the Bullet
            // sweep uses. DoNotOptimize keeps the compiler from dropping a cast whose result
            // nobody reads.
            benchmark::DoNotOptimize(board.manager->CastSphere(0.5f, cVector(s.x, s.y, s.z), cVector(s.x, -10.0f, s.z),
                                                               kMeshCollisionFilter, 0, fraction, nullptr, nullptr,
                                                               nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_OursSphereCasts);

// Declared early because the count is compared below, while the ODE board it needs is defined
// further down.
int OdeBoxMeshPoints();

// A unit die resting on the table beside the rim: the primitive-mesh handler's gathering and contacts.
void BM_OursBoxMeshContacts(benchmark::State& state) {
    Board& board = TheBoard();
    zt::collision::PrimCMPairHandler handler;
    // The pad is 40960 bytes held as 5120 64-bit words, which gives it 8-byte alignment. It has to
    // stay alive while the handler gathers.
    std::vector<std::uint64_t> pad(40960 / 8);
    handler.SetScratchPad(reinterpret_cast<std::uintptr_t>(pad.data()), 40960);
    zt::collision::Volume die;
    die.InitBox(0.5f, 0.5f, 0.5f);
    // With a half extent of 0.5 the die's bottom face lies at y = -0.01. Bullet and ODE place
    // their box at the same point, and all three must move together for the counts to be
    // comparable.
    const zt::physics::Matrix44Affine at = zt::math::fpu::Matrix44AffineFromTranslation(Vec3(55.0f, 0.49f, 0.0f));
    zt::collision::GPInstance instance{};
    (void)die.vTable->createGPInstance(die, instance, &at);
    AABBox box;
    (void)die.vTable->getBBox(die, &at, 0, box);
    // Grown by the same 0.05 that ComputeContactPoints is given below, so triangles just outside
    // the die are gathered too.
    box = AABBox(box.m_min - 0.05f, box.m_max + 0.05f);
    std::uint32_t points = 0;
    for (auto _ : state) {
        // Each gather refills the handler's buffer, of which the first n entries are valid for
        // this pass.
        const std::uint32_t n = handler.GatherTriangles(*board.mesh, box);
        for (std::uint32_t t = 0; t < n; ++t) {
            zt::collision::GPInstance::ContactPoints result;
            points +=
                zt::collision::ComputeContactPoints(instance, handler.m_triangleBuffer[t], 0.05f, result, -1.0f, 0.0f);
        }
    }
    // The die never moves, so each iteration should find the same points and the integer average
    // is exact: 12 points over 3 iterations give 4. The max avoids dividing by zero.
    const std::uint64_t each = points / std::max<std::uint64_t>(state.iterations(), 1);
    if (static_cast<int>(each) != OdeBoxMeshPoints()) {
        state.SkipWithError(("the die's points on the mesh: ours " + std::to_string(each) + ", ODE's " +
                             std::to_string(OdeBoxMeshPoints()))
                                .c_str());
    }
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OursBoxMeshContacts);

// One tick of the world with two dice resting on the board (awake, so the step does its work).
void BM_OursDiceTick(benchmark::State& state) {
    Board& board = TheBoard();
    ZTEntity dice[2];
    RigidBodyParameters parameters;
    parameters.m_Mass = 1.0f;
    parameters.m_CollisionFilter = PhysicsHelper::GetCollisionFilter(2, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        cMatrix at;
        at.BuildIdentity();
        // The centres sit at x = 0 and x = 2, both at height 0.5.
        at.wa = cVector(static_cast<float>(2 * i), 0.5f, 0.0f, 1.0f);
        PhysicsHelper::CreateZTBox(dice[i], at, cVector(1, 1, 1), parameters);
    }
    for (auto _ : state) {
        for (ZTEntity& die : dice) {
            if (zt::physics::RigidBody* body = die.GetBody()) {
                // Reset before each step so that the bodies do not settle into rest as the ticks
                // go by.
                body->mCool = 0;
            }
        }
        board.manager->Step();
    }
    for (ZTEntity& die : dice) {
        // The dice are locals while the world is shared and outlives them, so they must leave it
        // before this function returns.
        PhysicsHelper::RemoveEntity(die);
    }
}
BENCHMARK(BM_OursDiceTick);

// --- Bullet

struct BulletBoard {
    BulletBoard() {
        const Tools::CollisionMeshSource& s = TheBoard().source;
        for (const Tools::CollisionTriangle& t : s.triangles) {
            const auto& a = s.vertices[t.v[0]];
            const auto& b = s.vertices[t.v[1]];
            const auto& c = s.vertices[t.v[2]];
            triangles.addTriangle(btVector3(a[0], a[1], a[2]), btVector3(b[0], b[1], b[2]),
                                  btVector3(c[0], c[1], c[2]));
        }
        // Bullet's shape refers to the triangle mesh without copying it, so triangles must be
        // filled first and outlive the shape. The flag turns on quantized bounds in the tree.
        shape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
        // The shape is set before the object joins the world, because adding it computes its
        // bounds from the shape.
        object.setCollisionShape(shape.get());
        world = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
        world->addCollisionObject(&object);
        world->updateAabbs();
    }
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    // Declared last so that it is destroyed first: its destructor still uses the broadphase and
    // dispatcher to clean up the object's proxy.
    std::unique_ptr<btCollisionWorld> world;
};

BulletBoard& TheBulletBoard() {
    static BulletBoard board;
    return board;
}

void BM_BulletRays(benchmark::State& state) {
    BulletBoard& board = TheBulletBoard();
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            const Vec3 s = CastStart(i);
            // A new callback for each cast, since it keeps the closest fraction found so far and
            // an old one would cut the next ray short.
            btCollisionWorld::ClosestRayResultCallback hit(btVector3(s.x, s.y, s.z), btVector3(s.x, -10.0f, s.z));
            board.world->rayTest(hit.m_rayFromWorld, hit.m_rayToWorld, hit);
            benchmark::DoNotOptimize(hit.m_closestHitFraction);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_BulletRays);

void BM_BulletSphereSweeps(benchmark::State& state) {
    BulletBoard& board = TheBulletBoard();
    btSphereShape sphere(0.5f);
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            const Vec3 s = CastStart(i);
            // Both ends have the identity rotation, so the sweep is a pure translation.
            btTransform from(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z));
            btTransform to(btQuaternion::getIdentity(), btVector3(s.x, -10.0f, s.z));
            btCollisionWorld::ClosestConvexResultCallback hit(from.getOrigin(), to.getOrigin());
            board.world->convexSweepTest(&sphere, from, to, hit);
            benchmark::DoNotOptimize(hit.m_closestHitFraction);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_BulletSphereSweeps);

struct BulletContactCount : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Counts each point Bullet reports. The total is only published as a counter and not held
        // to the other engines' counts.
        ++points;
        return 0;
    }
    int points = 0;
};

void BM_BulletBoxMeshContacts(benchmark::State& state) {
    BulletBoard& board = TheBulletBoard();
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    // The die is never added to the world; contactPairTest runs the narrow phase on the two
    // objects it is handed.
    btCollisionObject die;
    die.setCollisionShape(&box);
    die.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(55.0f, 0.49f, 0.0f)));
    int points = 0;
    for (auto _ : state) {
        BulletContactCount count;
        board.world->contactPairTest(&die, &board.object, count);
        points += count.points;
    }
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletBoxMeshContacts);

// --- ODE

struct OdeBoard {
    OdeBoard() {
        // ODE has to be initialised before any other call to it.
        dInitODE();
        const Tools::CollisionMeshSource& s = TheBoard().source;
        for (const auto& v : s.vertices) {
            vertices.insert(vertices.end(), {v[0], v[1], v[2]});
        }
        for (const Tools::CollisionTriangle& t : s.triangles) {
            indices.insert(indices.end(), {static_cast<dTriIndex>(t.v[0]), static_cast<dTriIndex>(t.v[1]),
                                           static_cast<dTriIndex>(t.v[2])});
        }
        data = dGeomTriMeshDataCreate();
        // ODE keeps pointers to these arrays and does not copy them, so both are filled beforehand
        // and must not grow or go away later. The index count is of single indices, three a
        // triangle, and the strides are in bytes.
        dGeomTriMeshDataBuildSingle(data, vertices.data(), 3 * sizeof(float), static_cast<int>(s.vertices.size()),
                                    indices.data(), static_cast<int>(indices.size()), 3 * sizeof(dTriIndex));
        mesh = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
    }
    std::vector<float> vertices;
    std::vector<dTriIndex> indices;
    dTriMeshDataID data;
    dGeomID mesh;
};

OdeBoard& TheOdeBoard() {
    static OdeBoard board;
    return board;
}

void BM_OdeRays(benchmark::State& state) {
    OdeBoard& board = TheOdeBoard();
    dGeomID ray = dCreateRay(nullptr, 20.0);
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            const Vec3 s = CastStart(i);
            // Sets the origin and direction only; the length of 20 given at creation stays, so the
            // ray ends at y = -10 like the others.
            dGeomRaySet(ray, s.x, s.y, s.z, 0, -1, 0);
            dContactGeom contact;
            benchmark::DoNotOptimize(dCollide(ray, board.mesh, 1, &contact, sizeof contact));
        }
    }
    dGeomDestroy(ray);
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_OdeRays);

int OdeBoxMeshPoints() {
    OdeBoard& board = TheOdeBoard();
    // ODE takes full side lengths, so 1 here is the same die as the 0.5 half extents given to ours
    // and Bullet's.
    dGeomID box = dCreateBox(nullptr, 1, 1, 1);
    dGeomSetPosition(box, 55.0, 0.49, 0.0);
    dContactGeom contacts[16];
    // The 16 is both the most contacts ODE may write and the size of the array; raise them
    // together. The last argument is the stride from one contact to the next.
    const int points = dCollide(box, board.mesh, 16, contacts, sizeof contacts[0]);
    dGeomDestroy(box);
    return points;
}

void BM_OdeBoxMeshContacts(benchmark::State& state) {
    OdeBoard& board = TheOdeBoard();
    dGeomID box = dCreateBox(nullptr, 1, 1, 1);
    dGeomSetPosition(box, 55.0, 0.49, 0.0);
    int points = 0;
    for (auto _ : state) {
        dContactGeom contacts[16];
        points += dCollide(box, board.mesh, 16, contacts, sizeof contacts[0]);
    }
    dGeomDestroy(box);
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OdeBoxMeshContacts);

// --- Embree

void BM_EmbreeRays(benchmark::State& state) {
    // Unlike the shared boards, this one is built anew on each call, before the timed loop starts.
    EmbreeBoard board;
    for (auto _ : state) {
        for (int i = 0; i < kCasts; ++i) {
            benchmark::DoNotOptimize(board.Cast(CastStart(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_EmbreeRays);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
