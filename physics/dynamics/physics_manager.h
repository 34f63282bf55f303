// The physics manager, opened once at start-up: its own resource allocator becomes the process's
// default, the world and its workspace are created through it, and the world steps once on every
// running pre-tick, by the simulation period.
#pragma once

#include "foundation/core/singleton.h"
#include "foundation/resources/allocated_resource.h"
#include "foundation/resources/resource_allocator.h"
#include "framework/messages/event_handler.h"
#include "physics/dynamics/physics_helper.h"
#include "physics/dynamics/wrapped_allocator.h"
#include "physics/dynamics/ztp_world.h"

class ZTPhysicsManager : public BasicSingleton<ZTPhysicsManager>, public ZTS::CEventHandler {
public:
    // The first manager makes the physics sub-heap; a later one reuses it and tidies its free space.
    ZTPhysicsManager();
    ~ZTPhysicsManager() override;

    // A running pre-tick steps the world; every other message is ignored.
    void HandleEvents(ZTS::CMsg& msg) override;

    void Open(float value);
    // The world, its workspace and the casts' line query go back to the sub-heap; pre-ticks then step
    // nothing and casts hit nothing.
    void Close();
    void DestroyWorld();
    // The game's world: 216 assemblies, parts and bodies, 200 pairs, 500 contacts, 50 joints, a cube of the
    // given size, gravity down at 9.8 and a step of the manager's length.
    void CreateWorld(float broadphaseSize);
    [[nodiscard]] static ZTPWorldParameters GameWorldParameters(float broadphaseSize);

    [[nodiscard]] ZTPWorld* GetWorld() const { return m_world.m_ptr; }
    [[nodiscard]] ZTPWorldWorkspace* GetWorkspace() const { return m_workspace.m_ptr; }
    [[nodiscard]] zt::IResourceAllocator* GetAllocator() { return &m_allocator; }

    // The entity's part and body join the world; false without a world or room in it.
    static bool AddEntity(ZTEntity* entity);
    // An entity that is not in the world leaves it unchanged.
    static void RemoveEntity(ZTEntity* entity);

    // The helper's casts through the world, on the manager's line query. A ray: the nearest hit the filter
    // admits, its fraction (1.0 for a miss) and normal (left as it was on a miss), and when asked the hit's
    // filter word (0 for a miss) and game object (null for a miss or none).
    bool CastRay(const cVector& start, const cVector& end, std::uint32_t filter, float& fraction, cVector& normal,
                 std::uint32_t* hitFilter, Hybrid** hitHybrid);
    // A sphere swept from start to end, passing over the groups in ignore; nothing is written on a miss, and
    // a radius of at most the float epsilon hits nothing.
    bool CastSphere(float radius, const cVector& start, const cVector& end, std::uint32_t filter, std::uint32_t ignore,
                    float& fraction, cVector* hitPoint, cVector* hitNormal, Hybrid** hitHybrid);
    [[nodiscard]] zt::collision::VolumeLineQuery* GetRayCastQuery() const { return m_RayCastQuery.m_ptr; }

    // One tick of the world; its length was fixed when the world was made.
    void Step();
    [[nodiscard]] float GetTimeStep() const { return m_timeStep; }
    // Bytes of the sub-heap the game's world and workspace take on this host, alignment included.
    [[nodiscard]] static std::uint32_t MeasuredHeapNeed();

private:
    std::uint32_t m_SolverIterations = 20;
    float m_timeStep = zt::physics::gDefaultSimulationTimeStep;
    WrappedAllocator m_allocator;
    zt::AllocatedResource<ZTPWorld> m_world;
    zt::AllocatedResource<ZTPWorldWorkspace> m_workspace;
    zt::AllocatedResource<zt::collision::VolumeLineQuery> m_RayCastQuery;
};

// Creates the manager, which opens the world; once.
void ZTPhysicsManager_Open(float value);
