/*
 * Runs the game's rigid-body world and offers it to the rest of the program as three services.
 * Static objects install those services as the program starts, before any manager exists, so they
 * look the manager up on each call and cope with finding none. ZTPhysicsManager_Open then builds
 * the manager: its constructor opens the sub-heap, and Open installs the allocator, links the tick
 * messages, and creates the world, its workspace and one line query. From then on each running
 * pre-tick steps the world, entities join and leave through their assemblies, and casts share that
 * single query.
 */
#include "physics/dynamics/physics_manager.h"

#include <algorithm>

#include "foundation/memory/named_new.h"
#include "foundation/resources/creator.h"
#include "framework/clocks/dispatcher.h"
#include "framework/loop/loop_messages.h"
#include "framework/services/physics_services.h"
#include "framework/services/service_hooks.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/mass_properties.h"

namespace {

// These two limits size the line query in MeasuredHeapNeed and create it in Open, so both places
// must keep using the same constants or the sub-heap is measured for a different query.
constexpr std::uint32_t kRayCastStack = 100;
constexpr std::uint32_t kRayCastResults = 100;
constexpr std::uint32_t kWorldOnlyFilter = 0x00010000;

}  // namespace

ZTPhysicsManager::ZTPhysicsManager() {
    SetInstance(this);
    (void)zt::physics::OpenSubheap(static_cast<std::int32_t>(MeasuredHeapNeed()));
}

// Static and free of instance state, so the constructor can call it before anything is allocated.
// Each block adds its alignment to its size, because its start may have to move up by nearly that
// much to be aligned.
std::uint32_t ZTPhysicsManager::MeasuredHeapNeed() {
    constexpr float kGameBroadphaseSize = 1500.0f;
    constexpr std::uint32_t kBlockOverhead = 4096;  // the heap's own headers and alignment slack
    const ZTPWorldParameters parameters = GameWorldParameters(kGameBroadphaseSize);
    const zt::ResourceDescriptor query =
        zt::collision::VolumeLineQuery::GetResourceDescriptor(kRayCastStack, kRayCastResults);
    return ZTPWorld::GetResourceDescriptor(parameters).Size() + ZTPWorld::kAlignment +
           ZTPWorldWorkspace::GetResourceDescriptor(parameters).Size() + ZTPWorldWorkspace::kAlignment +
           query.Size() + query.Alignment() + kBlockOverhead;
}

// Each block is freed through the allocator stored beside it, so this still works if the default
// allocator has changed since. Clearing the records makes a second call do nothing, which Close,
// CreateWorld and the destructor rely on.
void ZTPhysicsManager::DestroyWorld() {
    if (m_workspace.m_ptr != nullptr) {
        (void)m_workspace.m_ptr->Release();
        m_workspace.m_allocator->DoFree(m_workspace.m_resource);
        m_workspace = {};
    }
    if (m_world.m_ptr != nullptr) {
        (void)m_world.m_ptr->Release();
        m_world.m_allocator->DoFree(m_world.m_resource);
        m_world = {};
    }
}

void ZTPhysicsManager::Close() {
    DestroyWorld();
    if (m_RayCastQuery.m_ptr != nullptr) {
        m_RayCastQuery.m_allocator->DoFree(m_RayCastQuery.m_resource);
        m_RayCastQuery = {};
    }
}

ZTPhysicsManager::~ZTPhysicsManager() {
    // Unlinking comes before Close so that no tick message arrives while the world is being torn
    // down. The checks cover a manager that was never opened.
    if (IsLinked(ZTS::iMsgRunningPreTick) != 0) {
        UnLinkMsg(ZTS::iMsgRunningPreTick);
    }
    if (IsLinked(ZTS::iMsgRunningPostTick) != 0) {
        UnLinkMsg(ZTS::iMsgRunningPostTick);
    }
    Close();
    // The allocator is a member and dies with the manager, so the default must not go on pointing
    // at it. A default that someone else has installed since is left in place.
    if (zt::ResourceAllocatorRegistry::s_defaultAllocator == &m_allocator) {
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(nullptr);
    }
}

void ZTPhysicsManager::Open(float value) {
    (void)zt::collision::InitializeVTables();
    // This must come before CreateWorld and the query's creation, since both allocate through the
    // default allocator.
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(&m_allocator);
    if (IsLinked(ZTS::iMsgRunningPreTick) == 0) {
        LinkMsg(ZTS::iMsgRunningPreTick, nullptr, 0x8000);
        LinkMsg(ZTS::iMsgRunningPostTick, nullptr, 0);
    }
    // One step lasts one simulation period; without a period yet the default step stays.
    if (const float period = KRELL::Clocks::Dispatcher::GetSimRate(); period > 0.0f) {
        // The value is used as a length in seconds, not a frequency: 0.02 gives fifty steps per
        // simulated second.
        zt::physics::gDefaultSimulationTimeStep = period;
    }
    // Set before CreateWorld, which copies m_timeStep into the simulation. A later change to the
    // global reaches neither this copy nor the running world.
    m_timeStep = zt::physics::gDefaultSimulationTimeStep;
    CreateWorld(value);
    // DestroyWorld leaves the query alone, so one that survives from an earlier Open is kept and
    // not allocated twice.
    if (m_RayCastQuery.m_ptr == nullptr) {
        m_RayCastQuery = zt::Creator<zt::collision::VolumeLineQuery>(*zt::ResourceAllocatorRegistry::GetDefaultAllocator())
                             .New(kRayCastStack, kRayCastResults);
    }
}

namespace {

zt::physics::Vector3 PhysicsVector(const cVector& v) {
    return zt::physics::Vector3(v.x, v.y, v.z);
}

// The fourth component is 0 for a direction; CastSphere writes its hit point with 1 instead.
cVector GameDirection(const zt::physics::Vector3& v) {
    return cVector(v.x, v.y, v.z, 0.0f);
}

}  // namespace

bool ZTPhysicsManager::CastRay(const cVector& start, const cVector& end, std::uint32_t filter, float& fraction,
                               cVector& normal, std::uint32_t* hitFilter, Hybrid** hitHybrid) {
    // The query is shared state that every cast restarts, so two casts must not overlap, for
    // instance on different threads.
    zt::collision::VolumeLineQuery* const query = m_RayCastQuery.m_ptr;
    ZTPWorld* const world = m_world.m_ptr;
    zt::collision::VolumeLineSegIntersectResult result;
    std::uint32_t filterOfHit = 0;
    zt::physics::Part* part = nullptr;
    // A missing query or world is not an early return: part stays null and the code below writes
    // the usual outputs of a miss.
    if (query != nullptr && world != nullptr) {
        // The radius of 0 makes this a plain ray; CastSphere passes its own radius to the same
        // call.
        query->Start(nullptr, nullptr, 0, PhysicsVector(start), PhysicsVector(end), 0.0f,
                     zt::collision::ALLLINEINTERSECTIONS);
        part = world->LineQuery(*query, filter, result, filterOfHit);
    }
    if (hitHybrid != nullptr) {
        *hitHybrid = part != nullptr ? static_cast<Hybrid*>(part->m_userData) : nullptr;
    }
    if (hitFilter != nullptr) {
        *hitFilter = filterOfHit;
    }
    // A ray from x = 0 to x = 10 that hits at x = 4 gives 0.4.
    fraction = part != nullptr ? result.lineParam : 1.0f;
    if (part != nullptr) {
        normal = GameDirection(result.normal);
    }
    return part != nullptr;
}

bool ZTPhysicsManager::CastSphere(float radius, const cVector& start, const cVector& end, std::uint32_t filter,
                                  std::uint32_t ignore, float& fraction, cVector* hitPoint, cVector* hitNormal,
                                  Hybrid** hitHybrid) {
    zt::collision::VolumeLineQuery* const query = m_RayCastQuery.m_ptr;
    ZTPWorld* const world = m_world.m_ptr;
    // Unlike CastRay, a failure here leaves fraction unwritten as well, so callers must test the
    // result before reading any output.
    if (radius <= 1.1920929e-7f || query == nullptr || world == nullptr) {
        return false;
    }
    query->Start(nullptr, nullptr, 0, PhysicsVector(start), PhysicsVector(end), radius,
                 zt::collision::ALLLINEINTERSECTIONS);
    zt::collision::VolumeLineSegIntersectResult result;
    std::uint32_t filterOfHit = 0;
    zt::physics::Part* const part = world->LineQueryWithIgnore(*query, filter, ignore, result, filterOfHit);
    if (part == nullptr) {
        return false;
    }
    fraction = result.lineParam;
    if (hitPoint != nullptr) {
        *hitPoint = cVector(result.position.x, result.position.y, result.position.z, 1.0f);
    }
    if (hitNormal != nullptr) {
        *hitNormal = GameDirection(result.normal);
    }
    if (hitHybrid != nullptr) {
        *hitHybrid = static_cast<Hybrid*>(part->m_userData);
    }
    return true;
}

// Both the heap measurement and CreateWorld take their limits from here, so raising one enlarges
// the sub-heap request along with the world.
ZTPWorldParameters ZTPhysicsManager::GameWorldParameters(float broadphaseSize) {
    ZTPWorldParameters parameters(216, 216, 200, 500, 50, 1.0f, 7, 10240);
    parameters.maxQueryResults = 50;
    parameters.maxQueryStackDepth = 1;
    // The cube is centred on the origin: a size of 1500 spans -750 to 750 on each axis.
    const float h = 0.5f * broadphaseSize;
    parameters.extent = zt::collision::AABBox(zt::physics::Vector3(-h, -h, -h), zt::physics::Vector3(h, h, h));
    parameters.scratchPadSize = 40960;
    return parameters;
}

void ZTPhysicsManager::CreateWorld(float broadphaseSize) {
    // The old world goes first because the sub-heap is measured for one world, not two. Its
    // entities are not carried over and have to be added again.
    DestroyWorld();
    const ZTPWorldParameters parameters = GameWorldParameters(broadphaseSize);
    zt::IResourceAllocator* const allocator = zt::ResourceAllocatorRegistry::GetDefaultAllocator();
    m_world = zt::Creator<ZTPWorld>(*allocator).New(parameters);
    m_workspace = zt::Creator<ZTPWorldWorkspace>(*allocator).New(parameters);
    if (m_world.m_ptr == nullptr || m_workspace.m_ptr == nullptr) {
        DestroyWorld();  // one without the other cannot step
        return;
    }
    m_world.m_ptr->SetWorkspace(m_workspace.m_ptr);
    zt::physics::Simulation& simulation = *m_world.m_ptr->Simulation();
    // A gravity set through the service lasts only until the next CreateWorld, which puts this
    // value back.
    simulation.m_Gravity = zt::physics::Vector3(0.0f, -9.8f, 0.0f);
    simulation.m_TimeStep = m_timeStep;
    m_world.m_ptr->m_persistencePadding = 0.5f;
}

namespace {

// Serves only as the once-only guard of ZTPhysicsManager_Open; other code finds the manager
// through GetInstance.
ZTPhysicsManager* gPhysicsManager = nullptr;

class PhysicsServices final : public iPhysicsServices {
public:
    PhysicsServices() { Service<iPhysicsServices>::Install(this); }
    // The leading :: is needed: without it the name would resolve to this member, which would call
    // itself forever.
    void ZTPhysicsManager_Open(float value) override { ::ZTPhysicsManager_Open(value); }
    void PhysicsHelperInitialise() override { PhysicsHelper::Initialise(); }
    void PhysicsHelperDeInitialise() override { PhysicsHelper::DeInitialise(); }
    void SetGravity(float x, float y, float z) override {
        ZTPhysicsManager* manager = ZTPhysicsManager::GetInstance();
        ZTPWorld* world = manager != nullptr ? manager->GetWorld() : nullptr;
        if (world != nullptr) {
            world->Simulation()->m_Gravity = zt::physics::Vector3(x, y, z);
        }
    }
};

PhysicsServices gPhysicsServices;

// Null before the manager opens, after Close, and when CreateWorld could not get both of its
// blocks.
ZTPWorld* CurrentWorld() {
    ZTPhysicsManager* manager = ZTPhysicsManager::GetInstance();
    return manager != nullptr ? manager->GetWorld() : nullptr;
}

// The part an entity has in the current world; null when it has none there.
zt::physics::Part* PartInWorld(ZTEntity& entity) {
    // Having a part is not enough, because it lives in the entity's own storage and outlasts
    // removal from the world.
    const ZTPWorld* world = CurrentWorld();
    zt::physics::Part* const part = entity.GetPart();
    return world != nullptr && part != nullptr && world->ContainsPart(*part) ? part : nullptr;
}

class WorldServices final : public iZTPhysicsWorld {
public:
    WorldServices() { Service<iZTPhysicsWorld>::Install(this); }

    // The definition is laid out inside the entity's holder, so nothing is allocated. The ready
    // flag lets the two part initialisers below skip this step when it has already been done.
    void InitializeDefinition(ZTEntity& entity) override {
        if (zt::physics::AssemblyDefinition::SizeFor(1, 0, 0) > ZTEntity::kDefinitionHolderSize) {
            return;  // the holder is sized from the same records; never on a sound build
        }
        (void)zt::physics::AssemblyDefinition::Initialize(zt::Resource(entity.m_assemblyDefinitionHolder), 1, 0, 0);
        entity.m_definitionReady = true;
    }
    void InitializePart(ZTEntity& entity, std::uint32_t isStaticBody) override {
        if (!entity.m_definitionReady) {
            InitializeDefinition(entity);
        }
        if (!entity.m_definitionReady || zt::physics::Assembly::SizeFor(1, 0, 0) > ZTEntity::kAssemblyHolderSize) {
            return;
        }
        // A part rebuilt while its assembly is in the world would leave the world's tables on the old one.
        RemoveEntity(entity);
        zt::physics::AssemblyDefinition& definition = *entity.GetDefinition();
        // The flag goes into the definition first, since the assembly on the next line is built
        // from it.
        definition.m_partDef[0].m_isStaticBody = isStaticBody;
        zt::physics::Assembly* const assembly =
            zt::physics::Assembly::Initialize(zt::Resource(entity.m_assemblyHolder), definition);
        // CastRay and CastSphere hand the part's user data back as the hit object, so a hit on
        // this part reports null until an owner is stored there.
        assembly->m_userData = nullptr;
        assembly->Part(0)->m_userData = nullptr;
        entity.m_partReady = true;
    }
    // Fills in the definition completely before InitializePart builds the assembly from it;
    // parameters changed afterwards need another call to take effect.
    void InitialisePartDefinition(ZTEntity& entity, const RigidBodyParameters& parameters) override {
        if (!entity.m_definitionReady) {
            InitializeDefinition(entity);
        }
        zt::physics::PartDefinition* const definition = entity.GetPartDefinition();
        if (definition == nullptr) {
            return;
        }
        // The volume must be attached before the mass properties are computed from it. It is a
        // pointer into the entity, so the entity has to stay where it is.
        definition->m_volume = &entity.m_vol;
        (void)zt::physics::ComputeMassProperties(*definition, parameters.m_Mass, 1.0f, nullptr);
        const float ts = GetTimeStep();
        const float dt = zt::physics::gDefaultSimulationTimeStep;
        // The clamp keeps drag from taking more than the whole velocity in one step. With both
        // steps at 1/60, a damping of 0.5 gives a drag of 0.5 per second, while 120 gives 2 per
        // step, is cut to 1, and ends as 60 per second.
        definition->m_inertia.mLinearDrag = std::min(parameters.m_LinearDamping * ts, 1.0f) / dt;
        definition->m_inertia.mAngularDrag = std::min(parameters.m_AngularDamping * ts, 1.0f) / dt;
        // One friction serves as both the static and the dynamic value. An input of 300 becomes
        // 255, and a restitution of 1.4 becomes 1.
        const float friction = parameters.m_Friction > 255.0f ? 255.0f : parameters.m_Friction;
        definition->m_material = zt::physics::Material{friction, friction,
                                                       parameters.m_Restitution < 1.0f ? parameters.m_Restitution : 1.0f};
        // The inverse of a pure translation is the translation by the negated offset: (0, 1, 0)
        // becomes (0, -1, 0).
        const zt::physics::Matrix44Affine offset = zt::math::fpu::Matrix44AffineFromTranslation(
            zt::physics::Vector3(-parameters.m_OffsetX, -parameters.m_OffsetY, -parameters.m_OffsetZ));
        definition->SetInverseBodyLTM(&offset);
        definition->m_isStaticBody = 0;
        InitializePart(entity, 0);
    }
    bool AddEntity(ZTEntity& entity) override { return ZTPhysicsManager::AddEntity(&entity); }
    void RemoveEntity(ZTEntity& entity) override { ZTPhysicsManager::RemoveEntity(&entity); }
    // Outside the world the request is dropped, not remembered; the flag given to InitializePart
    // decides how a part starts.
    void SetStatic(ZTEntity& entity, bool staticFlag) override {
        if (PartInWorld(entity) != nullptr) {
            CurrentWorld()->SetAssemblyStatic(*entity.GetAssembly(), staticFlag ? 1 : 0);
        }
    }
    void SetPartDirty(ZTEntity& entity) override {
        if (const zt::physics::Part* part = PartInWorld(entity)) {
            CurrentWorld()->SetPartDirty(*part, 1);
        }
    }
    void ActivateBody(ZTEntity& entity) override {
        zt::physics::RigidBody* const body = entity.GetBody();
        // The mask strips SPY_BODY before comparing: a frozen spy body has state 10, and 10 & 7 is
        // 2, FROZEN_BODY.
        if (body != nullptr && (body->mState & zt::physics::STATE_FILTER) == zt::physics::FROZEN_BODY) {
            body->mStasis->ActivateRigidBody(body);
        }
        if (body != nullptr) {
            // Cleared for a body that was already awake too, so its count of quiet steps starts
            // afresh.
            body->mCool = 0;
        }
    }
    void FreezeBody(ZTEntity& entity) override {
        zt::physics::RigidBody* const body = entity.GetBody();
        if (body != nullptr && (body->mState & zt::physics::STATE_FILTER) == zt::physics::ACTIVE_BODY) {
            body->mStasis->FreezeRigidBody(body);
        }
    }
    bool CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) override {
        ZTPhysicsManager* const manager = ZTPhysicsManager::GetInstance();
        if (manager == nullptr) {
            // Matches what CastRay reports for a miss, so callers need not tell a missing manager
            // from a clear path.
            fraction = 1.0f;
            return false;
        }
        return manager->CastRay(from, to, kWorldOnlyFilter, fraction, normal, nullptr, nullptr);
    }
    [[nodiscard]] float GetTimeStep() const override {
        const ZTPhysicsManager* manager = ZTPhysicsManager::GetInstance();
        return manager != nullptr ? manager->GetTimeStep() : zt::physics::gDefaultSimulationTimeStep;
    }
    [[nodiscard]] float GetGravityY() const override {
        const ZTPWorld* world = CurrentWorld();
        return world != nullptr ? world->Simulation()->m_Gravity.y : 0.0f;
    }
};

WorldServices gWorldServices;

// The helper's ray and sphere casts, served by the manager's world.
class RayCastServices final : public iPhysicsRayCast {
public:
    RayCastServices() { Service<iPhysicsRayCast>::Install(this); }
    bool CastRay(const cVector& from, const cVector& to, bool /*flag*/, std::uint32_t filter, float& fraction,
                 cVector& normal, std::uint32_t* tag, Hybrid** hitHybrid) override {
        ZTPhysicsManager* const manager = ZTPhysicsManager::GetInstance();
        if (manager == nullptr) {
            fraction = 1.0f;
            if (hitHybrid != nullptr) {
                *hitHybrid = nullptr;
            }
            return false;
        }
        return manager->CastRay(from, to, filter, fraction, normal, tag, hitHybrid);
    }
    // Without a manager the && stops before the cast, giving a miss with no output written, as the
    // manager's own CastSphere does.
    bool CastSphere(float radius, const cVector& from, const cVector& to, std::uint32_t filter, std::uint32_t ignore,
                    float& fraction, cVector* hitPoint, cVector* hitNormal, Hybrid** hitHybrid) override {
        ZTPhysicsManager* const manager = ZTPhysicsManager::GetInstance();
        return manager != nullptr &&
               manager->CastSphere(radius, from, to, filter, ignore, fraction, hitPoint, hitNormal, hitHybrid);
    }
};

RayCastServices gRayCastServices;

}  // namespace

// An entity already in the world also yields true, but its body is not woken, because the
// insertion that would make it active is skipped.
bool ZTPhysicsManager::AddEntity(ZTEntity* entity) {
    ZTPWorld* world = CurrentWorld();
    zt::physics::Assembly* const assembly = entity != nullptr ? entity->GetAssembly() : nullptr;
    if (world == nullptr || assembly == nullptr) {
        return false;
    }
    // Inserted once: a second insertion would give the assembly a second slot.
    return world->ContainsPart(*assembly->Part(0)) || world->InsertAssembly(*assembly, zt::physics::ACTIVE_BODY);
}

void ZTPhysicsManager::RemoveEntity(ZTEntity* entity) {
    ZTPWorld* world = CurrentWorld();
    zt::physics::Assembly* const assembly = entity != nullptr ? entity->GetAssembly() : nullptr;
    if (world != nullptr && assembly != nullptr) {
        world->RemoveAssembly(*assembly);
    }
}

void ZTPhysicsManager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgRunningPreTick.Is(msg)) {
        Step();
    }
}

void ZTPhysicsManager::Step() {
    if (m_world.m_ptr != nullptr) {
        // Written before every step because CreateWorld does not set it; a new world gets its
        // iteration limit here.
        m_world.m_ptr->Simulation()->m_MaxIteration = m_SolverIterations;
        m_world.m_ptr->StepTwoStage();
    }
}

// Later calls are ignored along with their value, so they cannot resize the world.
void ZTPhysicsManager_Open(float value) {
    if (gPhysicsManager != nullptr) {
        return;
    }
    gPhysicsManager = new ("ZTPhysicsManager") ZTPhysicsManager;
    gPhysicsManager->Open(value);
}

void PhysicsHelper::Initialise() {}

// Runs only the camera manager's clean-up hook, if one is registered; the physics manager and its
// world stay open.
void PhysicsHelper::DeInitialise() {
    if (const KRELL::ServiceHook& clean = KRELL::GetServiceHook(KRELL::ExternalService::CameraManagerClean);
        clean.open != nullptr) {
        clean.open(nullptr);
    }
}
