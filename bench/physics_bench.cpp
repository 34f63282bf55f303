// Contact points and the rigid-body solver beside Bullet (its collision dispatcher: the box-box detector
// and convex-convex for the triangle; the sequential-impulse solver) and ODE (dCollide; the quick step).
// Same poses for all three; each pair reports the points it made. The drop prints steps to rest, whether
// the box rests on a face and contacts a step; the stack measures one step of 20 boxes at 20 iterations.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "physics/collision/contact_points.h"
#include "physics/dynamics/physics_manager.h"
#include "physics/dynamics/tests/box_scene.h"
#include "physics/dynamics/tests/world_scene.h"

namespace {

using Vec3 = zt::math::fpu::Vector3Template<float>;
using Affine = zt::math::fpu::Matrix44AffineTemplate<float>;

// Step length for the drop and stack scenes of Bullet and ODE, as the default argument of their
// world structs. The tick scenes pass kTickDt instead.
constexpr float kDt = 1.0f / 60.0f;
// Handed to our box scene, to Bullet's solver info and to ODE's quick step alike. Changing it for
// one engine alone would make the drop and stack figures incomparable.
constexpr int kIterations = 20;

// --- the poses, one description for all three engines

enum class Shape { kBox, kSphere, kCapsule, kTriangle };

struct Body {
    Shape shape;
    Vec3 size;     // box: half extents; sphere: x radius; capsule: x radius, y half length (along local z)
    float angleY;  // turn about y
    Vec3 at;
};

// The triangle's vertices (in the ground plane), wound with its normal up.
const Vec3 kTriangle[3] = {Vec3(-0.3106f, 0, 1.1591f), Vec3(1.1591f, 0, -0.3106f), Vec3(-0.8485f, 0, -0.8485f)};

// The order of a and b is kept by all three engines. Everything that builds from a pose reads
// these same two bodies, so a new row in the table needs no code for a shape already handled.
struct Pose {
    const char* name;
    Body a;
    Body b;
};

const Pose kPoses[] = {
    {"box-box resting",
     {Shape::kBox, Vec3(0.5f, 0.5f, 0.5f), 0, Vec3(0, 0.99f, 0)},
     {Shape::kBox, Vec3(0.5f, 0.5f, 0.5f), 0, Vec3(0, 0, 0)}},
    {"box-box turned",
     {Shape::kBox, Vec3(0.5f, 0.5f, 0.5f), 0.78539816f, Vec3(0, 0.99f, 0)},
     {Shape::kBox, Vec3(0.5f, 0.5f, 0.5f), 0, Vec3(0, 0, 0)}},
    {"box-triangle",
     {Shape::kBox, Vec3(0.5f, 0.5f, 0.5f), 0, Vec3(0, 0.49f, 0)},
     {Shape::kTriangle, Vec3(0, 0, 0), 0, Vec3(0, 0, 0)}},
    {"sphere-box",
     {Shape::kSphere, Vec3(0.25f, 0, 0), 0, Vec3(0.1f, 0.74f, 0)},
     {Shape::kBox, Vec3(0.5f, 0.5f, 0.5f), 0, Vec3(0, 0, 0)}},
    {"capsule-capsule",
     {Shape::kCapsule, Vec3(0.25f, 1.0f, 0), 0, Vec3(0, 0.45f, 0)},
     {Shape::kCapsule, Vec3(0.25f, 1.0f, 0), 1.5707963f, Vec3(0, 0, 0)}},
};

// The first three vectors are the images of the local x, y and z axes, the fourth the position. At
// a quarter turn local z goes to (1, 0, 0), the same sense of turn as Bullet's and ODE's about +y;
// a flipped sign of sy would put the engines in different poses.
Affine Placement(const Body& b) {
    const float cy = std::cos(b.angleY);
    const float sy = std::sin(b.angleY);
    return Affine(Vec3(cy, 0, -sy), Vec3(0, 1, 0), Vec3(sy, 0, cy), b.at);
}

// --- ours

struct OurPair {
    // The vtables are set up first because Make calls createGPInstance through v.vTable.
    explicit OurPair(const Pose& pose) {
        (void)zt::collision::InitializeVTables();
        Make(pose.a, volumes[0], instances[0]);
        Make(pose.b, volumes[1], instances[1]);
    }
    // Fills the volume for the shape, then builds the instance from it and the placement. The
    // volume must be complete before the call at the end, since that call is given the volume.
    static void Make(const Body& b, zt::collision::Volume& v, zt::collision::GPInstance& g) {
        switch (b.shape) {
            case Shape::kBox:
                v = zt::collision::Volume(zt::collision::VOLUMETYPEBOX);
                v.boxData = {b.size.x, b.size.y, b.size.z};
                break;
            case Shape::kSphere:
                v = zt::collision::Volume(zt::collision::VOLUMETYPESPHERE);
                v.radius = b.size.x;
                break;
            case Shape::kCapsule:
                v = zt::collision::Volume(zt::collision::VOLUMETYPECAPSULE);
                v.radius = b.size.x;
                // Half the length between the cap centres. Bullet and ODE take the full length, so
                // they get twice this value.
                v.capsuleData.hh = b.size.y;
                break;
            case Shape::kTriangle:
                v = zt::collision::Volume(zt::collision::VOLUMETYPETRIANGLE);
                // A triangle carries its vertices in the rows of its transform, with the last row
                // zero. They go in as 0, 2, 1, the reverse of the order given to Bullet and ODE,
                // so keep the swap in mind when editing kTriangle.
                v.transform = Affine(kTriangle[0], kTriangle[2], kTriangle[1], Vec3(0, 0, 0));
                // No normal is supplied here, so it is flagged stale, and all three edges are
                // flagged active.
                v.m_flags |= zt::collision::TRI_NORMAL_STALE | zt::collision::TRI_EDGE01_ACTIVE |
                             zt::collision::TRI_EDGE12_ACTIVE | zt::collision::TRI_EDGE20_ACTIVE;
                v.triangleData = {-1.0f, -1.0f, -1.0f};
                break;
        }
        const Affine tm = Placement(b);
        (void)v.vTable->createGPInstance(v, g, &tm);
    }
    zt::collision::Volume volumes[2];
    zt::collision::GPInstance instances[2];
};

// Declared ahead because the definition needs OdePair, which comes further down with the other ODE
// code.
bool ContactsAgreeWithOde(benchmark::State& state, const Pose& pose,
                          const zt::collision::GPInstance::ContactPoints& ours, std::uint32_t points);

// Shapes and instances are built before the loop, so only the contact computation is timed. The
// comparison with ODE runs once after the loop, on the contacts of the last iteration, and costs
// the measurement nothing.
void BM_ContactsOurs(benchmark::State& state) {
    const OurPair pair(kPoses[state.range(0)]);
    zt::collision::GPInstance::ContactPoints out;
    std::uint32_t points = 0;
    for (auto _ : state) {
        points = zt::collision::ComputeContactPoints(pair.instances[0], pair.instances[1], 0.02f, out, -1.0f, 0.0f);
        // Marks the contacts as used; otherwise the optimiser could drop work whose result nobody
        // reads inside the loop.
        benchmark::DoNotOptimize(out);
    }
    // On disagreement the error is already set on the state, so the label and counters are left
    // out.
    if (!ContactsAgreeWithOde(state, kPoses[state.range(0)], out, points)) {
        return;
    }
    state.SetLabel(kPoses[state.range(0)].name);
    state.counters["points"] = points;
    state.SetItemsProcessed(state.iterations());
}

// --- Bullet

btTransform BulletPlacement(const Body& b) {
    // Same turn about +y as Placement, given as an axis and angle instead of a matrix.
    return btTransform(btQuaternion(btVector3(0, 1, 0), b.angleY), btVector3(b.at.x, b.at.y, b.at.z));
}

// The caller owns the shape and must keep it alive for as long as a collision object points to it.
std::unique_ptr<btCollisionShape> BulletShape(const Body& b) {
    switch (b.shape) {
        case Shape::kBox:
            return std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z));
        case Shape::kSphere:
            return std::make_unique<btSphereShape>(b.size.x);
        case Shape::kCapsule:
            // Bullet wants the full distance between the cap centres, without the caps: a half
            // length of 1.0 becomes 2.0. The Z variant lies along local z, as Body describes.
            return std::make_unique<btCapsuleShapeZ>(b.size.x, 2.0f * b.size.y);
        case Shape::kTriangle:
            return std::make_unique<btTriangleShape>(btVector3(kTriangle[0].x, kTriangle[0].y, kTriangle[0].z),
                                                     btVector3(kTriangle[1].x, kTriangle[1].y, kTriangle[1].z),
                                                     btVector3(kTriangle[2].x, kTriangle[2].y, kTriangle[2].z));
    }
    // No enumerator gets here, as each case returns; it gives the function a value past the
    // switch.
    return nullptr;
}

// Runs one collision algorithm directly, with no world or broadphase around it. The algorithm is
// looked up once before the loop, so the lookup is not part of the time.
void BM_ContactsBullet(benchmark::State& state) {
    const Pose& pose = kPoses[state.range(0)];
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    const std::unique_ptr<btCollisionShape> shapeA = BulletShape(pose.a);
    const std::unique_ptr<btCollisionShape> shapeB = BulletShape(pose.b);
    btCollisionObject objectA;
    btCollisionObject objectB;
    objectA.setCollisionShape(shapeA.get());
    objectB.setCollisionShape(shapeB.get());
    objectA.setWorldTransform(BulletPlacement(pose.a));
    objectB.setWorldTransform(BulletPlacement(pose.b));
    // The wrappers refer to the shapes, the objects and their transforms rather than owning them,
    // so all of these are locals that outlive the loop. The two -1 values say that the shape is no
    // part or child of a larger one.
    const btCollisionObjectWrapper wrapA(nullptr, shapeA.get(), &objectA, objectA.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wrapB(nullptr, shapeB.get(), &objectB, objectB.getWorldTransform(), -1, -1);
    // Asks for an algorithm that makes contact points, not one for closest points. No shared
    // manifold is passed, so the algorithm gets its own from the dispatcher.
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    const btDispatcherInfo info;
    int points = 0;
    for (auto _ : state) {
        btManifoldResult result(&wrapA, &wrapB);
        algorithm->processCollision(&wrapA, &wrapB, info, &result);
        // The algorithm hands its manifold to the result while it runs. It may be null if none was
        // made, which counts as zero points. The count has to be read before the manifold is
        // cleared below.
        btPersistentManifold* manifold = result.getPersistentManifold();
        points = manifold != nullptr ? manifold->getNumContacts() : 0;
        if (manifold != nullptr) {
            manifold->clearManifold();  // each call starts afresh, as ours does
        }
    }
    // The dispatcher supplied the memory, so the algorithm is destroyed by hand and its storage
    // returned there; a plain delete would free memory it does not own. Both must happen while the
    // dispatcher is still alive.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    state.SetLabel(pose.name);
    state.counters["points"] = points;
    state.SetItemsProcessed(state.iterations());
}

// --- ODE

struct OdeOnce {
    // ODE has to be initialised before any geom or world is created. As a constructor of a
    // namespace-scope object this runs before main, and so before any benchmark.
    OdeOnce() { dInitODE2(0); }
};
const OdeOnce gOde;

// Builds one geom outside any space, so the caller must destroy it. The mesh handle and both
// arrays are filled only for a triangle. They belong to the caller because ODE's mesh data points
// into the arrays instead of copying them: they must neither move nor die before the mesh.
dGeomID OdeGeom(const Body& b, dTriMeshDataID& mesh, std::vector<float>& vertices, std::vector<dTriIndex>& indices) {
    dGeomID g = nullptr;
    switch (b.shape) {
        case Shape::kBox:
            // ODE takes full side lengths: a half extent of 0.5 becomes a side of 1.0.
            g = dCreateBox(nullptr, 2.0 * b.size.x, 2.0 * b.size.y, 2.0 * b.size.z);
            break;
        case Shape::kSphere:
            g = dCreateSphere(nullptr, b.size.x);
            break;
        case Shape::kCapsule:
            g = dCreateCapsule(nullptr, b.size.x, 2.0 * b.size.y);  // along z
            break;
        case Shape::kTriangle:
            for (const Vec3& v : kTriangle) {
                // Three floats a vertex, nine in all. The vector is complete before data() is
                // taken below, since growing it could move the storage.
                vertices.insert(vertices.end(), {v.x, v.y, v.z});
            }
            indices = {0, 1, 2};
            mesh = dGeomTriMeshDataCreate();
            // The strides are in bytes, 12 for a vertex of three floats. The second count is that
            // of indices, 3, not of triangles.
            dGeomTriMeshDataBuildSingle(mesh, vertices.data(), 3 * sizeof(float), 3, indices.data(), 3,
                                        3 * sizeof(dTriIndex));
            g = dCreateTriMesh(nullptr, mesh, nullptr, nullptr, nullptr);
            break;
    }
    // The geom has no body, so position and rotation are set on the geom itself.
    dGeomSetPosition(g, b.at.x, b.at.y, b.at.z);
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 1, 0, b.angleY);
    dGeomSetRotation(g, r);
    return g;
}

// The two geoms of a pose, and what dCollide makes of them.
class OdePair {
public:
    explicit OdePair(const Pose& pose)
        : mA(OdeGeom(pose.a, mMeshA, mVerticesA, mIndicesA)), mB(OdeGeom(pose.b, mMeshB, mVerticesB, mIndicesB)) {}
    // The geoms go before the mesh data they use, and the vectors go last, after this body has
    // run. A pair without a triangle has two null meshes and skips the loop's destroy call.
    ~OdePair() {
        dGeomDestroy(mA);
        dGeomDestroy(mB);
        for (dTriMeshDataID mesh : {mMeshA, mMeshB}) {
            if (mesh != nullptr) {
                dGeomTriMeshDataDestroy(mesh);
            }
        }
    }
    // A copy would hold the same handles, and both destructors would destroy them.
    OdePair(const OdePair&) = delete;
    OdePair& operator=(const OdePair&) = delete;
    // At most 16 contacts, the size of mContacts, so the two numbers must change together. Each
    // call writes from the start of the array, and the stride is that of a bare dContactGeom as
    // they are packed.
    int Collide() { return dCollide(mA, mB, 16, mContacts, sizeof(dContactGeom)); }
    // Only as many entries are meaningful as the last Collide() returned.
    [[nodiscard]] const dContactGeom* Contacts() const { return mContacts; }

private:
    // Members are initialised in this order, whatever the constructor's list says. The meshes and
    // vectors must stay ahead of mA and mB: OdeGeom writes into them while building the geoms, and
    // initialising them later would wipe the mesh handles and empty the arrays.
    dTriMeshDataID mMeshA = nullptr;
    dTriMeshDataID mMeshB = nullptr;
    std::vector<float> mVerticesA;
    std::vector<float> mVerticesB;
    std::vector<dTriIndex> mIndicesA;
    std::vector<dTriIndex> mIndicesB;
    dGeomID mA;
    dGeomID mB;
    dContactGeom mContacts[16];
};

// The geoms are built before the loop, so the time is that of dCollide alone.
void BM_ContactsOde(benchmark::State& state) {
    const Pose& pose = kPoses[state.range(0)];
    OdePair pair(pose);
    int points = 0;
    for (auto _ : state) {
        points = pair.Collide();
        benchmark::DoNotOptimize(pair.Contacts());
    }
    state.SetLabel(pose.name);
    state.counters["points"] = points;
    state.SetItemsProcessed(state.iterations());
}

// Ours against ODE on a pose: as many points, the deepest as deep within 1e-4, the normals along one line.
bool ContactsAgreeWithOde(benchmark::State& state, const Pose& pose,
                          const zt::collision::GPInstance::ContactPoints& ours, std::uint32_t points) {
    // A pair of its own, collided once, so the check does not depend on whether or when the ODE
    // benchmark runs.
    OdePair ode(pose);
    const int odePoints = ode.Collide();
    float ourDeepest = 0.0f;
    for (std::uint32_t i = 0; i < points; ++i) {
        const zt::collision::GPInstance::PointPair& pair = ours.pointPairs[i];
        // Depth is the distance between the two points measured along the normal: a difference of
        // (0, 0.01, 0) with a normal of (0, 1, 0) gives 0.01. The absolute value makes the order
        // of p1 and p2 irrelevant.
        ourDeepest = std::max(ourDeepest, std::abs(zt::math::fpu::Dot(pair.p2 - pair.p1, ours.normal)));
    }
    float odeDeepest = 0.0f;
    for (int i = 0; i < odePoints; ++i) {
        odeDeepest = std::max(odeDeepest, static_cast<float>(ode.Contacts()[i].depth));
    }
    // The first contact's normal stands for all of ODE's. Without contacts there is none to read,
    // and the alignment stays 0, so a pose where ODE finds nothing fails the check even if ours
    // finds nothing too.
    const dReal* n = odePoints > 0 ? ode.Contacts()[0].normal : nullptr;
    // The absolute value accepts normals that point opposite ways, as engines differ in which body
    // they point to. The limit of 0.9999 below allows about 0.8 degrees between the two lines.
    const float along =
        n != nullptr ? std::abs(static_cast<float>(n[0] * ours.normal.x + n[1] * ours.normal.y + n[2] * ours.normal.z))
                     : 0.0f;
    if (static_cast<int>(points) != odePoints || std::abs(ourDeepest - odeDeepest) > 1e-4f || along < 0.9999f) {
        state.SkipWithError((std::string(pose.name) + ": ours " + std::to_string(points) + " points, deepest " +
                             std::to_string(ourDeepest) + "; ODE " + std::to_string(odePoints) + ", deepest " +
                             std::to_string(odeDeepest) + "; normals " + std::to_string(along))
                                .c_str());
        return false;
    }
    return true;
}

// --- drop and stack scenes

// Quiet steps in a row by one energy measure for all engines: |w|^2 I/m + |v|^2 below 1, as the simulation's.
struct RestCounter {
    // Length of the current run of quiet steps; one step at or above the limit sets it back to
    // zero.
    int quiet = 0;
    // Number of steps taken when rest was declared, or -1 while it has not been.
    int restedAt = -1;
    // Rest needs 30 quiet steps in a row, and the count includes them: quiet from step 100 through
    // 129 gives 130. The long run matters at the start, when a dropped box is still slow: at 9.8
    // and 1/60 s it gains 0.163 a step and stays below 1 for six steps, far short of 30. Once set,
    // restedAt no longer changes. An energy that is not a number compares false and restarts the
    // run.
    void Step(int step, float energy) {
        quiet = energy < 1.0f ? quiet + 1 : 0;
        if (restedAt < 0 && quiet >= 30) {
            restedAt = step + 1;
        }
    }
};
// A cube of side 1 has inertia m(1 + 1)/12, so I/m is 1/6 at any mass. That is why the tick scenes
// can use the same constant for boxes of mass 100.
constexpr float kSpherical = 1.0f / 6.0f;  // a unit cube of mass 1
// ODE puts the scalar part first.
const dQuaternion kOdeIdentity = {1, 0, 0, 0};

// The initial -1 survives into the counters when the box has not come to rest within the step
// limit.
struct SceneReport {
    int stepsToRest = -1;
    bool faceUp = false;
    double contactsPerStep = 0.0;
};

constexpr int kDropSteps = 400;
// The unit vector along (1, 1, 1). Turning about it by 0.7, some 40 degrees, tilts the cube so
// that it does not land flat on a face.
const Vec3 kDropAxis(0.57735027f, 0.57735027f, 0.57735027f);
constexpr float kDropAngle = 0.7f;
constexpr float kDropHeight = 2.0f;

// The ground's centre is half its thickness below zero, so its top is at y = 0, as in the other
// two worlds. The loop stops at rest or at the step limit, whichever comes first.
SceneReport DropOurs() {
    box_scene::BoxScene scene(kIterations);
    (void)scene.AddGround(Vec3(5, 0.5f, 5), zt::math::fpu::Matrix44AffineFromTranslation(Vec3(0, -0.5f, 0)));
    zt::physics::RigidBody* die =
        scene.AddBox(Vec3(0.5f, 0.5f, 0.5f), box_scene::Turned(kDropAxis, kDropAngle, Vec3(0, kDropHeight, 0)), 1.0f);
    SceneReport report;
    RestCounter rest;
    long contacts = 0;
    for (int step = 0; step < kDropSteps && rest.restedAt < 0; ++step) {
        contacts += scene.Step();
        rest.Step(step, zt::math::fpu::MagnitudeSquared(die->mOmega) * kSpherical +
                            zt::math::fpu::MagnitudeSquared(die->mVel));
    }
    report.stepsToRest = rest.restedAt;
    // A face is down when one of the body's three axes is vertical, up or down, which shows as a
    // world y component near 1 or -1. The limit of 0.999 allows a tilt of about 2.6 degrees.
    report.faceUp = std::fabs(die->mUp.y) > 0.999f || std::fabs(die->mRi.y) > 0.999f || std::fabs(die->mAt.y) > 0.999f;
    // Divides by the steps really run: the loop ends on the step that sets restedAt, so that is
    // the count, and otherwise it ran to the limit.
    report.contactsPerStep = static_cast<double>(contacts) / (rest.restedAt > 0 ? rest.restedAt : kDropSteps);
    return report;
}

// Owns a whole Bullet world with its ground already in it. Its Step() returns a contact count, as
// our box scene's and OdeWorld's do, which is what lets MeasureStack take any of them.
struct BulletWorld {
    explicit BulletWorld(float step = kDt, float gravity = -9.8f)
        : dt(step), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, gravity, 0));
        world.getSolverInfo().m_numIterations = kIterations;
        Add(btVector3(5, 0.5f, 5), btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)), 0.0f);
    }
    // The members are destroyed in reverse order, so the bodies would die before the world that
    // still lists them. Taking them out first leaves the world without dangling pointers.
    ~BulletWorld() {
        for (auto& b : bodies) {
            world.removeRigidBody(b.get());
        }
    }
    // A mass of zero makes a static body, which keeps zero inertia. The returned pointer stays
    // valid while more bodies are added, since growing the vector moves only the owning pointers
    // and not the bodies. It ends with this world.
    btRigidBody* Add(const btVector3& half, const btTransform& tm, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) {
            shapes.back()->calculateLocalInertia(mass, inertia);
        }
        states.push_back(std::make_unique<btDefaultMotionState>(tm));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shapes.back().get(), inertia);
        info.m_friction = 0.4f;
        info.m_restitution = 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // Bullet would otherwise put resting bodies to sleep and stop simulating them, and a
        // settled stack would then cost next to nothing to step.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    int Step() {
        // With zero substeps Bullet advances by exactly dt in a single step, without its
        // accumulator of leftover time. One call is therefore one solver step.
        world.stepSimulation(dt, 0, dt);
        int contacts = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            // The dispatcher keeps a manifold for pairs that are merely close, too; those without
            // points add nothing.
            contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
        }
        return contacts;
    }

    float dt;
    // The world is given pointers to the four members before it, so they have to be declared ahead
    // of it: built earlier and destroyed later. In the same way the bodies come after the shapes
    // and motion states they point to.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

SceneReport DropBullet() {
    BulletWorld w;
    const btQuaternion q(btVector3(kDropAxis.x, kDropAxis.y, kDropAxis.z), kDropAngle);
    btRigidBody* die = w.Add(btVector3(0.5f, 0.5f, 0.5f), btTransform(q, btVector3(0, kDropHeight, 0)), 1.0f);
    SceneReport report;
    RestCounter rest;
    long contacts = 0;
    for (int step = 0; step < kDropSteps && rest.restedAt < 0; ++step) {
        contacts += w.Step();
        rest.Step(step, die->getAngularVelocity().length2() * kSpherical + die->getLinearVelocity().length2());
    }
    // Body axes are the columns of the basis, so row 1 holds the y component of each, the same
    // test as in DropOurs.
    const btMatrix3x3& m = die->getWorldTransform().getBasis();
    report.stepsToRest = rest.restedAt;
    report.faceUp = std::fabs(m[1][0]) > 0.999f || std::fabs(m[1][1]) > 0.999f || std::fabs(m[1][2]) > 0.999f;
    report.contactsPerStep = static_cast<double>(contacts) / (rest.restedAt > 0 ? rest.restedAt : kDropSteps);
    return report;
}

// The ODE counterpart of BulletWorld. The joint group holds the contact joints of one step only,
// while bodies and geoms last as long as the struct.
struct OdeWorld {
    explicit OdeWorld(float step = kDt, float gravity = -9.8f)
        : dt(step), world(dWorldCreate()), space(dSimpleSpaceCreate(nullptr)), group(dJointGroupCreate(0)) {
        dWorldSetGravity(world, 0, gravity, 0);
        dWorldSetQuickStepNumIterations(world, kIterations);
        Add(Vec3(5, 0.5f, 5), kOdeIdentity, Vec3(0, -0.5f, 0), 0.0f);
    }
    // The contact joints go first, then the space with the geoms in it, then the world with its
    // bodies, so nothing is destroyed while something still in use refers to it.
    ~OdeWorld() {
        dJointGroupDestroy(group);
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }
    // A box without mass becomes a geom with no body, which ODE treats as fixed, and the result is
    // null. Callers may use the returned handle only for a positive mass.
    dBodyID Add(const Vec3& half, const dQuaternion q, const Vec3& at, float mass) {
        dGeomID g = dCreateBox(space, 2.0 * half.x, 2.0 * half.y, 2.0 * half.z);
        dGeomSetPosition(g, at.x, at.y, at.z);
        dGeomSetQuaternion(g, q);
        if (mass <= 0.0f) {
            return nullptr;
        }
        dBodyID b = dBodyCreate(world);
        dMass m;
        dMassSetBoxTotal(&m, mass, 2.0 * half.x, 2.0 * half.y, 2.0 * half.z);
        dBodySetMass(b, &m);
        // From here on the geom takes its pose from the body, so the pose set on the geom above no
        // longer counts. The body starts at the origin and must be given position and rotation
        // itself.
        dGeomSetBody(g, b);
        dBodySetPosition(b, at.x, at.y, at.z);
        dBodySetQuaternion(b, q);
        return b;
    }
    // The space calls this for each pair of geoms that may touch. It must be static to serve as a
    // C callback, so the world arrives through the data pointer.
    static void Near(void* data, dGeomID a, dGeomID b) {
        auto* self = static_cast<OdeWorld*>(data);
        dContact contacts[8];
        // The geoms' contacts are written into the geom member of each larger dContact, so the
        // stride must be sizeof(dContact); the size of dContactGeom would scatter them over the
        // wrong fields.
        const int n = dCollide(a, b, 8, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i) {
            // The array is not initialised and dCollide fills only the geom part, so mode and mu
            // have to be set here. Mode 0 means plain friction, with no bounce or softness.
            contacts[i].surface.mode = 0;
            contacts[i].surface.mu = 0.4;
            dJointID j = dJointCreateContact(self->world, self->group, &contacts[i]);
            // A geom without a body yields null here, which ties the joint to the fixed world.
            dJointAttach(j, dGeomGetBody(a), dGeomGetBody(b));
        }
        self->contacts += n;
    }
    // The order matters: collision makes the contact joints, the quick step solves with them, and
    // then the group is emptied. Joints left in it would act again in the next step at outdated
    // places. The count is reset first because Near adds to it pair by pair.
    int Step() {
        contacts = 0;
        dSpaceCollide(space, this, &Near);
        dWorldQuickStep(world, dt);
        dJointGroupEmpty(group);
        return contacts;
    }
    float dt;
    dWorldID world;
    dSpaceID space;
    dJointGroupID group;
    int contacts = 0;
};

SceneReport DropOde() {
    OdeWorld w;
    dQuaternion q;
    dQFromAxisAndAngle(q, kDropAxis.x, kDropAxis.y, kDropAxis.z, kDropAngle);
    dBodyID die = w.Add(Vec3(0.5f, 0.5f, 0.5f), q, Vec3(0, kDropHeight, 0), 1.0f);
    SceneReport report;
    RestCounter rest;
    long contacts = 0;
    for (int step = 0; step < kDropSteps && rest.restedAt < 0; ++step) {
        contacts += w.Step();
        const dReal* v = dBodyGetLinearVel(die);
        const dReal* o = dBodyGetAngularVel(die);
        rest.Step(step, static_cast<float>((o[0] * o[0] + o[1] * o[1] + o[2] * o[2]) * kSpherical + v[0] * v[0] +
                                           v[1] * v[1] + v[2] * v[2]));
    }
    const dReal* r = dBodyGetRotation(die);  // rows of 4: body axes are its columns
    report.stepsToRest = rest.restedAt;
    // Entries 4 to 6 are the second row, the y components of the three body axes; entry 7 is
    // padding.
    report.faceUp = std::fabs(r[4]) > 0.999 || std::fabs(r[5]) > 0.999 || std::fabs(r[6]) > 0.999;
    report.contactsPerStep = static_cast<double>(contacts) / (rest.restedAt > 0 ? rest.restedAt : kDropSteps);
    return report;
}

// Takes the scene as a function so that all three engines report the same counters. The figures
// are those of the last iteration.
void ReportDrop(benchmark::State& state, SceneReport (*drop)()) {
    SceneReport report;
    for (auto _ : state) {
        report = drop();
    }
    state.counters["steps_to_rest"] = report.stepsToRest;
    state.counters["face_up"] = report.faceUp ? 1 : 0;
    state.counters["contacts_per_step"] = report.contactsPerStep;
}
void BM_DropOurs(benchmark::State& state) {
    ReportDrop(state, &DropOurs);
}
void BM_DropBullet(benchmark::State& state) {
    ReportDrop(state, &DropBullet);
}
void BM_DropOde(benchmark::State& state) {
    ReportDrop(state, &DropOde);
}

constexpr int kStack = 20;
// One second at 60 steps a second.
constexpr int kSettle = 60;

// Lets the stack settle, then measures one step at a time.
template <class Scene>
void MeasureStack(benchmark::State& state, Scene& scene) {
    for (int i = 0; i < kSettle; ++i) {
        (void)scene.Step();
    }
    // The scene is not reset between iterations: each one is the next step of the same settled
    // stack, and the counter shows the contacts of the last.
    double contacts = 0;
    for (auto _ : state) {
        contacts = scene.Step();
    }
    state.counters["contacts"] = contacts;
}

void BM_StackOurs(benchmark::State& state) {
    box_scene::BoxScene scene(kIterations);
    (void)scene.AddGround(Vec3(5, 0.5f, 5), zt::math::fpu::Matrix44AffineFromTranslation(Vec3(0, -0.5f, 0)));
    // Centres at 0.5, 1.5 and so on to 19.5, so the cubes start face to face with no gap and no
    // overlap, the lowest on the ground at y = 0.
    for (int i = 0; i < kStack; ++i) {
        (void)scene.AddBox(Vec3(0.5f, 0.5f, 0.5f), zt::math::fpu::Matrix44AffineFromTranslation(Vec3(0, 0.5f + i, 0)),
                           1.0f);
    }
    MeasureStack(state, scene);
}

// The ground is already there from BulletWorld's constructor, so only the boxes are added.
void BM_StackBullet(benchmark::State& state) {
    BulletWorld w;
    for (int i = 0; i < kStack; ++i) {
        (void)w.Add(btVector3(0.5f, 0.5f, 0.5f), btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f + i, 0)),
                    1.0f);
    }
    MeasureStack(state, w);
}

void BM_StackOde(benchmark::State& state) {
    OdeWorld w;
    for (int i = 0; i < kStack; ++i) {
        (void)w.Add(Vec3(0.5f, 0.5f, 0.5f), kOdeIdentity, Vec3(0, 0.5f + i, 0), 1.0f);
    }
    MeasureStack(state, w);
}

// --- a tick of the world: two dice thrown beside a 20-box stack on a floor box, at the game's step,
// gravity and iterations; ours through the world's two stages, in a world of the game's 216 parts.

constexpr float kTickDt = 0.05f;
// 2.5 times 9.81. A body falling from rest gains about 1.23 in one tick of 0.05, so its energy
// passes the rest limit of 1 at once.
constexpr float kGameGravity = -24.525f;
// 20 simulated seconds to come to rest; the ticks that measure the creep come on top of these,
// another 5 seconds.
constexpr int kTickLimit = 400;
constexpr int kJitterTicks = 100;
const Vec3 kDiceAt[2] = {Vec3(2.5f, 2.0f, 0.0f), Vec3(3.2f, 3.5f, 0.4f)};
// Towards the stack at x = 0, as both dice start at positive x.
const Vec3 kDiceVelocity(-1.0f, 0.0f, 0.5f);
const Vec3 kTickFloor(50.0f, 0.5f, 50.0f);  // wide enough to catch a falling stack

struct TickReport {
    int ticksToRest = -1;
    double jitter = 0.0;  // largest move of any body over the ticks after rest
    double microsPerTick = 0.0;  // thread CPU time
};

// CPU time of the calling thread, so time spent waiting or preempted does not count, and neither
// does work done on another thread.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs a scene to rest by the drop's energy measure over every moving body, then measures how far the
// bodies creep while resting. Step() ticks once; Energy() is the largest body's; Positions() lists them.
template <class Scene>
TickReport RunTicks(Scene& scene) {
    TickReport report;
    RestCounter rest;
    int ticks = 0;
    double seconds = 0.0;  // in the ticks alone
    // The clock is read right around Step(), which keeps the energy and position queries, and
    // building the scene, out of the figure.
    auto step = [&] {
        const double start = ThreadSeconds();
        scene.Step();
        seconds += ThreadSeconds() - start;
    };
    for (; ticks < kTickLimit && rest.restedAt < 0; ++ticks) {
        step();
        rest.Step(ticks, scene.Energy());
    }
    // Taken at rest, or at the limit if the scene never rested, in which case the jitter is
    // measured all the same and ticksToRest tells the two apart.
    const std::vector<Vec3> before = scene.Positions();
    // Ticks keep counting here, so the average below covers both phases: a scene at rest after 130
    // ticks is divided by 230. The count is at least 100 and so never zero.
    for (int i = 0; i < kJitterTicks; ++i, ++ticks) {
        step();
    }
    const std::vector<Vec3> after = scene.Positions();
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The straight distance between the first and last position, not the path travelled: a
        // body that shakes and returns shows little. Index i must mean the same body in both
        // lists.
        report.jitter = std::max(report.jitter, static_cast<double>(zt::math::fpu::Magnitude(after[i] - before[i])));
    }
    report.ticksToRest = rest.restedAt;
    report.microsPerTick = seconds * 1e6 / ticks;
    return report;
}

class OurTickScene {
public:
    OurTickScene() : m_scene(ZTPhysicsManager::GameWorldParameters(1500.0f), kGameGravity) {
        (void)m_scene.Add(kTickFloor, world_scene::At(Vec3(0, -0.5f, 0)), true);
        // The stack goes in from the bottom up, then the dice. Only the moving bodies are listed
        // in m_bodies; the floor is left out of both energy and positions.
        for (int i = 0; i < kStack; ++i) {
            m_bodies.push_back(
                &m_scene.Add(Vec3(0.5f, 0.5f, 0.5f), world_scene::At(Vec3(0, 0.5f + i, 0)), false)->Body());
        }
        for (const Vec3& at : kDiceAt) {
            zt::physics::RigidBody& die =
                m_scene.Add(Vec3(0.5f, 0.5f, 0.5f), box_scene::Turned(kDropAxis, kDropAngle, at), false)->Body();
            die.mVel = kDiceVelocity;
            m_bodies.push_back(&die);
        }
    }
    // Tick() is given no step length; MeasureTicks and BM_TickRatio set the simulation's default
    // step before they build the scene.
    void Step() { m_scene.Tick(); }
    // The largest and not the sum, so the scene counts as quiet only when each body is, and the
    // limit does not depend on how many there are.
    [[nodiscard]] float Energy() const {
        float most = 0.0f;
        for (const zt::physics::RigidBody* b : m_bodies) {
            most = std::max(most, zt::math::fpu::MagnitudeSquared(b->mOmega) * kSpherical +
                                      zt::math::fpu::MagnitudeSquared(b->mVel));
        }
        return most;
    }
    [[nodiscard]] std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (const zt::physics::RigidBody* b : m_bodies) {
            // The centre of mass, which is also what Bullet's origin and ODE's body position give
            // for these boxes, so the jitter figures compare.
            out.push_back(b->mCom);
        }
        return out;
    }

private:
    world_scene::WorldScene m_scene;
    // Borrowed pointers to the bodies in m_scene, valid only as long as it is.
    std::vector<zt::physics::RigidBody*> m_bodies;
};

class BulletTickScene {
public:
    // Replaces the world's default step and gravity with the tick's, which BulletWorld keeps for
    // every later Step().
    BulletTickScene() : m_world(kTickDt, kGameGravity) {
        (void)m_world.Add(btVector3(kTickFloor.x, kTickFloor.y, kTickFloor.z),
                          btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)), 0.0f);
        for (int i = 0; i < kStack; ++i) {
            m_bodies.push_back(m_world.Add(btVector3(0.5f, 0.5f, 0.5f),
                                           btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f + i, 0)),
                                           100.0f));
        }
        const btQuaternion q(btVector3(kDropAxis.x, kDropAxis.y, kDropAxis.z), kDropAngle);
        // Both dice share one tilt, the drop's, and differ only in where they start.
        for (const Vec3& at : kDiceAt) {
            btRigidBody* die =
                m_world.Add(btVector3(0.5f, 0.5f, 0.5f), btTransform(q, btVector3(at.x, at.y, at.z)), 100.0f);
            die->setLinearVelocity(btVector3(kDiceVelocity.x, kDiceVelocity.y, kDiceVelocity.z));
            m_bodies.push_back(die);
        }
    }
    void Step() { (void)m_world.Step(); }
    [[nodiscard]] float Energy() const {
        float most = 0.0f;
        for (const btRigidBody* b : m_bodies) {
            most = std::max(most, static_cast<float>(b->getAngularVelocity().length2() * kSpherical +
                                                     b->getLinearVelocity().length2()));
        }
        return most;
    }
    [[nodiscard]] std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (const btRigidBody* b : m_bodies) {
            const btVector3& p = b->getWorldTransform().getOrigin();
            out.emplace_back(p.x(), p.y(), p.z());
        }
        return out;
    }

private:
    BulletWorld m_world;
    std::vector<btRigidBody*> m_bodies;
};

// Gives RunTicks the same three methods as the other two scenes, with bodies listed in the same
// order: stack, then dice.
class OdeTickScene {
public:
    OdeTickScene() : m_world(kTickDt, kGameGravity) {
        (void)m_world.Add(kTickFloor, kOdeIdentity, Vec3(0, -0.5f, 0), 0.0f);
        for (int i = 0; i < kStack; ++i) {
            m_bodies.push_back(m_world.Add(Vec3(0.5f, 0.5f, 0.5f), kOdeIdentity, Vec3(0, 0.5f + i, 0), 100.0f));
        }
        dQuaternion q;
        dQFromAxisAndAngle(q, kDropAxis.x, kDropAxis.y, kDropAxis.z, kDropAngle);
        for (const Vec3& at : kDiceAt) {
            dBodyID die = m_world.Add(Vec3(0.5f, 0.5f, 0.5f), q, at, 100.0f);
            dBodySetLinearVel(die, kDiceVelocity.x, kDiceVelocity.y, kDiceVelocity.z);
            m_bodies.push_back(die);
        }
    }
    void Step() { (void)m_world.Step(); }
    [[nodiscard]] float Energy() const {
        float most = 0.0f;
        for (dBodyID b : m_bodies) {
            const dReal* v = dBodyGetLinearVel(b);
            const dReal* o = dBodyGetAngularVel(b);
            most = std::max(most, static_cast<float>((o[0] * o[0] + o[1] * o[1] + o[2] * o[2]) * kSpherical +
                                                     v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        }
        return most;
    }
    [[nodiscard]] std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (dBodyID b : m_bodies) {
            const dReal* p = dBodyGetPosition(b);
            out.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        }
        return out;
    }

private:
    OdeWorld m_world;
    std::vector<dBodyID> m_bodies;
};

// The default step is a global of the simulation, so it is saved, changed before the scene is
// built and put back once the last scene is gone. Other benchmarks in the process would otherwise
// run with the tick's step. Bullet and ODE get the same value through their constructors.
template <class Scene>
void MeasureTicks(benchmark::State& state) {
    const float saved = zt::physics::gDefaultSimulationTimeStep;
    zt::physics::gDefaultSimulationTimeStep = kTickDt;
    TickReport report;
    for (auto _ : state) {
        Scene scene;
        report = RunTicks(scene);
    }
    zt::physics::gDefaultSimulationTimeStep = saved;
    state.counters["us_per_tick"] = report.microsPerTick;
    state.counters["ticks_to_rest"] = report.ticksToRest;
    state.counters["resting_jitter"] = report.jitter;
}
void BM_TickOurs(benchmark::State& state) {
    MeasureTicks<OurTickScene>(state);
}
void BM_TickBullet(benchmark::State& state) {
    MeasureTicks<BulletTickScene>(state);
}
void BM_TickOde(benchmark::State& state) {
    MeasureTicks<OdeTickScene>(state);
}

// Ours and Bullet's scenes in turn, each round in the other order, so that the machine's load falls on both:
// the median ratio of their CPU time a tick. Both must come to rest and rest within 2 cm.
void BM_TickRatio(benchmark::State& state) {
    const float saved = zt::physics::gDefaultSimulationTimeStep;
    zt::physics::gDefaultSimulationTimeStep = kTickDt;
    std::vector<double> ours;
    std::vector<double> bullet;
    std::vector<double> ratios;
    for (auto _ : state) {
        TickReport a;
        TickReport b;
        auto runOurs = [&a] {
            OurTickScene scene;
            a = RunTicks(scene);
        };
        auto runBullet = [&b] {
            BulletTickScene scene;
            b = RunTicks(scene);
        };
        // The number of rounds so far picks the order: rounds 0, 2, 4 and 6 run ours first, the
        // others Bullet. The failing branch below leaves the loop, so each completed round adds
        // exactly one ratio.
        if (ratios.size() % 2 == 0) {
            runOurs();
            runBullet();
        } else {
            runBullet();
            runOurs();
        }
        if (a.ticksToRest < 0 || b.ticksToRest < 0 || a.jitter > 0.02 || b.jitter > 0.02) {
            // The round is dropped before its figures are stored. It breaks out instead of
            // returning, so that the global step is still restored below.
            state.SkipWithError("a scene did not come to rest, or crept while resting");
            break;
        }
        ours.push_back(a.microsPerTick);
        bullet.push_back(b.microsPerTick);
        // Formed from two runs of the same round, which saw a similar load. Below 1 means ours
        // took less CPU time a tick: 40 against 50 microseconds gives 0.8.
        ratios.push_back(a.microsPerTick / b.microsPerTick);
    }
    zt::physics::gDefaultSimulationTimeStep = saved;
    // Takes a copy, so sorting leaves the caller's list in round order. Seven values give the
    // fourth; an even count gives the upper of the middle two. Empty, as after a failure in the
    // first round, gives 0.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ours_us_per_tick"] = median(ours);
    state.counters["bullet_us_per_tick"] = median(bullet);
    // The median of the ratios, which need not equal the quotient of the two medians above it.
    state.counters["ratio_bullet"] = median(ratios);
}

// Follows the table, so a new pose is picked up by the three contact benchmarks without further
// changes.
constexpr int kPoseCount = static_cast<int>(sizeof(kPoses) / sizeof(kPoses[0]));

}  // namespace

// The range includes both ends, hence the minus one. Each argument is an index into kPoses, read
// back through state.range(0).
BENCHMARK(BM_ContactsOurs)->DenseRange(0, kPoseCount - 1);
BENCHMARK(BM_ContactsBullet)->DenseRange(0, kPoseCount - 1);
BENCHMARK(BM_ContactsOde)->DenseRange(0, kPoseCount - 1);
// One iteration is a whole drop from a fresh scene, so the time shown is that of the full run and
// not of a step.
BENCHMARK(BM_DropOurs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropBullet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOde)->Iterations(1)->Unit(benchmark::kMillisecond);
// No iteration count is fixed, so the library chooses how many further steps of the settled stack
// to time.
BENCHMARK(BM_StackOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackOde)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickOurs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickBullet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickOde)->Iterations(1)->Unit(benchmark::kMillisecond);
// Seven rounds, an odd number, so the median is one measured value with three on either side.
BENCHMARK(BM_TickRatio)->Iterations(7)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
