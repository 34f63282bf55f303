#include "physics/dynamics/physics_manager.h"

#include "foundation/memory/named_new.h"
#include "foundation/resources/creator.h"
#include "framework/clocks/dispatcher.h"
#include "framework/loop/loop_messages.h"
#include "framework/services/service_hooks.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/physics_services.h"

ZTPhysicsManager::ZTPhysicsManager() {
    SetInstance(this);
    (void)zt::physics::OpenSubheap(static_cast<std::int32_t>(MeasuredHeapNeed()));
}

std::uint32_t ZTPhysicsManager::MeasuredHeapNeed() {
    constexpr float kGameBroadphaseSize = 1500.0f;
    constexpr std::uint32_t kBlockOverhead = 4096;  // the heap's own headers and alignment slack
    const ZTPWorldParameters parameters = GameWorldParameters(kGameBroadphaseSize);
    return ZTPWorld::GetResourceDescriptor(parameters).Size() + ZTPWorld::kAlignment +
           ZTPWorldWorkspace::GetResourceDescriptor(parameters).Size() + ZTPWorldWorkspace::kAlignment + kBlockOverhead;
}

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

ZTPhysicsManager::~ZTPhysicsManager() {
    if (IsLinked(ZTS::iMsgRunningPreTick) != 0) {
        UnLinkMsg(ZTS::iMsgRunningPreTick);
    }
    if (IsLinked(ZTS::iMsgRunningPostTick) != 0) {
        UnLinkMsg(ZTS::iMsgRunningPostTick);
    }
    DestroyWorld();
    if (zt::ResourceAllocatorRegistry::s_defaultAllocator == &m_allocator) {
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(nullptr);
    }
}

void ZTPhysicsManager::Open(float value) {
    (void)zt::collision::InitializeVTables();
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(&m_allocator);
    if (IsLinked(ZTS::iMsgRunningPreTick) == 0) {
        LinkMsg(ZTS::iMsgRunningPreTick, nullptr, 0x8000);
        LinkMsg(ZTS::iMsgRunningPostTick, nullptr, 0);
    }
    // One step lasts one simulation period; without a period yet the default step stays.
    if (const float period = KRELL::Clocks::Dispatcher::GetSimRate(); period > 0.0f) {
        zt::physics::gDefaultSimulationTimeStep = period;
    }
    m_timeStep = zt::physics::gDefaultSimulationTimeStep;
    CreateWorld(value);
}

ZTPWorldParameters ZTPhysicsManager::GameWorldParameters(float broadphaseSize) {
    ZTPWorldParameters parameters(216, 216, 200, 500, 50, 1.0f, 7, 10240);
    parameters.maxQueryResults = 50;
    parameters.maxQueryStackDepth = 1;
    const float h = 0.5f * broadphaseSize;
    parameters.extent = zt::collision::AABBox(zt::physics::Vector3(-h, -h, -h), zt::physics::Vector3(h, h, h));
    parameters.scratchPadSize = 40960;
    return parameters;
}

void ZTPhysicsManager::CreateWorld(float broadphaseSize) {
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
    simulation.m_Gravity = zt::physics::Vector3(0.0f, -9.8f, 0.0f);
    simulation.m_TimeStep = m_timeStep;
    m_world.m_ptr->m_persistencePadding = 0.5f;
}

namespace {

ZTPhysicsManager* gPhysicsManager = nullptr;

class PhysicsServices final : public iPhysicsServices {
public:
    PhysicsServices() { Service<iPhysicsServices>::Install(this); }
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

ZTPWorld* CurrentWorld() {
    ZTPhysicsManager* manager = ZTPhysicsManager::GetInstance();
    return manager != nullptr ? manager->GetWorld() : nullptr;
}

class WorldServices final : public iZTPhysicsWorld {
public:
    WorldServices() { Service<iZTPhysicsWorld>::Install(this); }
    bool AddEntity(ZTEntity& entity) override { return ZTPhysicsManager::AddEntity(&entity); }
    void RemoveEntity(ZTEntity& entity) override { ZTPhysicsManager::RemoveEntity(&entity); }
    bool CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) override {
        const ZTPWorld* world = CurrentWorld();
        if (world == nullptr) {
            fraction = 1.0f;
            return false;
        }
        return world->CastRayOnWorldOnly(from, to, fraction, normal);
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

}  // namespace

bool ZTPhysicsManager::AddEntity(ZTEntity* entity) {
    ZTPWorld* world = CurrentWorld();
    return entity != nullptr && world != nullptr && world->AddEntity(*entity);
}

void ZTPhysicsManager::RemoveEntity(ZTEntity* entity) {
    ZTPWorld* world = CurrentWorld();
    if (entity != nullptr && world != nullptr) {
        world->RemoveEntity(*entity);
    }
}

void ZTPhysicsManager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgRunningPreTick.Is(msg)) {
        Step();
    }
}

void ZTPhysicsManager::Step() {
    if (m_world.m_ptr != nullptr) {
        m_world.m_ptr->Step(m_timeStep);
        m_world.m_ptr->Simulation()->m_MaxIteration = m_SolverIterations;
        m_world.m_ptr->StepTwoStage();
    }
}

void ZTPhysicsManager_Open(float value) {
    if (gPhysicsManager != nullptr) {
        return;
    }
    gPhysicsManager = new ("ZTPhysicsManager") ZTPhysicsManager;
    gPhysicsManager->Open(value);
}

void PhysicsHelper::Initialise() {}

void PhysicsHelper::DeInitialise() {
    if (const KRELL::ServiceHook& clean = KRELL::GetServiceHook(KRELL::ExternalService::CameraManagerClean);
        clean.open != nullptr) {
        clean.open(nullptr);
    }
}
