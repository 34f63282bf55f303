/*
 * Exercises opening, stepping and closing a physics world through its manager, together with the
 * service that changes the world's gravity. A manager draws its world and workspace from a
 * sub-heap that is kept in a global and reused by the next manager. Creating and opening one also
 * changes process-wide state, so the cases save what they disturb, such as the default allocator
 * or the step length, and put it back. Managers live in an inner scope, so that they are destroyed
 * before the allocator is restored.
 */
#include "physics/dynamics/physics_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/clocks/dispatcher.h"
#include "framework/services/physics_services.h"
#include "framework/services/service_hooks.h"

namespace {

TEST(PhysicsManager, OpensItsWorldThroughItsOwnDefaultAllocator) {
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    {
        ZTPhysicsManager manager;
        manager.Open(1500.0f);
        // By now the manager's allocator is the registry's default, which is why the previous one
        // has to be put back after the block.
        EXPECT_EQ(zt::ResourceAllocatorRegistry::GetDefaultAllocator(), manager.GetAllocator());
        ASSERT_NE(manager.GetWorld(), nullptr);
        ASSERT_NE(manager.GetWorkspace(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(manager.GetWorld()) % 128, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(manager.GetWorkspace()) % 128, 0u);
        // The game's world: a grid of 50 x 1 x 50 cells of 30 x 1500 x 30 over -750 .. 750.
        const ZTPWorld& world = *manager.GetWorld();
        // The 1500 given to Open is the full edge length, centred on the origin: 1500 / 2 = 750 to
        // either side, and 1500 / 30 = 50 cells along x and z.
        EXPECT_EQ(world.m_spatialMap->m_extent.m_min.x, -750.0f);
        EXPECT_EQ(world.m_spatialMap->m_extent.m_max.z, 750.0f);
        EXPECT_EQ(world.m_spatialMap->m_cellSize[0], 30.0f);
        EXPECT_EQ(world.m_spatialMap->m_cellSize[1], 1500.0f);
        EXPECT_EQ(world.m_maxPart, 216u);
        EXPECT_EQ(world.m_maxPair, 200u);
        EXPECT_EQ(world.m_persistencePadding, 0.5f);
        EXPECT_EQ(world.Simulation()->m_CT_Max, 500u);
        EXPECT_EQ(world.Simulation()->m_Gravity.y, -9.8f);
        EXPECT_EQ(world.m_contactGenerator->m_scratchPadSize, 40960u);
    }
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
}

TEST(PhysicsManager, TheServiceIsInstalledAndSetsTheWorldsGravity) {
    iPhysicsServices* const physics = Service<iPhysicsServices>::Get();
    ASSERT_NE(physics, nullptr);
    physics->SetGravity(0.0f, -24.525f, 0.0f);  // no manager: nothing to set, nothing breaks
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    {
        ZTPhysicsManager manager;
        manager.Open(1500.0f);
        ASSERT_NE(manager.GetWorld(), nullptr);
        // The same call as before, now with a world to act on. The service is not told about the
        // manager, so it has to find the open one by itself.
        physics->SetGravity(0.0f, -24.525f, 0.0f);
        const zt::physics::Vector3 gravity = manager.GetWorld()->Simulation()->m_Gravity;
        EXPECT_EQ(gravity.x, 0.0f);
        EXPECT_EQ(gravity.y, -24.525f);
        EXPECT_EQ(gravity.z, 0.0f);
    }
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
}

// Leaving a level de-initialises the helper, which cleans the camera manager through its hook.
TEST(PhysicsManager, TheHelpersDeInitialiseCleansTheCameraManager) {
    // Static, because the hook takes a lambda without captures and could not reach an ordinary
    // local.
    static int cleaned = 0;
    // Kept for the last line; otherwise the counting lambda would stay installed for later cases.
    const KRELL::ServiceHook saved = KRELL::GetServiceHook(KRELL::ExternalService::CameraManagerClean);
    KRELL::InstallServiceHook(KRELL::ExternalService::CameraManagerClean,
                              {[](const char*) { return ++cleaned > 0; }, nullptr});
    iPhysicsServices* const physics = Service<iPhysicsServices>::Get();
    ASSERT_NE(physics, nullptr);
    physics->PhysicsHelperInitialise();
    EXPECT_EQ(cleaned, 0);
    physics->PhysicsHelperDeInitialise();
    EXPECT_EQ(cleaned, 1);
    KRELL::InstallServiceHook(KRELL::ExternalService::CameraManagerClean, saved);
}

TEST(PhysicsManager, OneSubHeapOutlivesManagersAndHoldsTheWholeWorld) {
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    KRELL::LocalAllocator* heap = nullptr;
    {
        ZTPhysicsManager first;
        // Read before Open: constructing a manager is enough to provide the heap.
        heap = zt::physics::s_pSubheapAllocator;
        ASSERT_NE(heap, nullptr);
        EXPECT_STREQ(heap->GetName(), "ZTPHeap");
        std::int32_t total = 0;
        std::int32_t largest = 0;
        heap->GrabMemInfo(&total, &largest);
        EXPECT_GE(total, zt::physics::kPhysicsHeapSize);
        EXPECT_GE(static_cast<std::uint32_t>(total), ZTPhysicsManager::MeasuredHeapNeed());
        first.Open(1500.0f);
        ASSERT_NE(first.GetWorld(), nullptr);
        EXPECT_TRUE(heap->IsPartOfCore(first.GetWorld()));
        EXPECT_TRUE(heap->IsPartOfCore(first.GetWorkspace()));
    }
    // The baseline is whatever the heap still has in use once the first manager is gone; it is not
    // assumed to be zero.
    const std::uint32_t idle = heap->GetCurrentMemUsage();
    {
        ZTPhysicsManager second;  // reuses the heap
        EXPECT_EQ(zt::physics::s_pSubheapAllocator, heap);
        second.Open(1500.0f);
        ASSERT_NE(second.GetWorld(), nullptr);
        second.Close();
        EXPECT_EQ(second.GetWorld(), nullptr);
        EXPECT_EQ(heap->GetCurrentMemUsage(), idle);  // everything went back
        second.Step();                                // without a world: nothing, no fault
    }
    // Blocks from elsewhere are not the heap's to free; a null request is refused.
    WrappedAllocator wrapped;
    // A stack variable cannot lie inside the heap, so the unchanged usage shows that freeing it
    // left the heap's accounting alone.
    int elsewhere = 0;
    wrapped.DoFree(zt::Resource(&elsewhere));
    EXPECT_EQ(heap->GetCurrentMemUsage(), idle);
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
}

TEST(PhysicsManager, TheStepLengthIsFixedWhenTheWorldIsMade) {
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    const float rate = KRELL::Clocks::Dispatcher::GetSimRate();
    const float step = zt::physics::gDefaultSimulationTimeStep;
    KRELL::Clocks::Dispatcher::SetSimRate(0.05f);
    {
        ZTPhysicsManager manager;
        manager.Open(1500.0f);
        // Changed after Open on purpose: if Step read the rate again, 0.1 would turn up in the
        // checks below instead of 0.05.
        KRELL::Clocks::Dispatcher::SetSimRate(0.1f);
        manager.Step();
        EXPECT_EQ(manager.GetWorld()->Simulation()->m_TimeStep, 0.05f);
        EXPECT_EQ(zt::physics::gDefaultSimulationTimeStep, 0.05f);
        EXPECT_EQ(manager.GetTimeStep(), 0.05f);
        EXPECT_EQ(manager.GetWorld()->Simulation()->m_MaxIteration, 20u);
    }
    KRELL::Clocks::Dispatcher::SetSimRate(rate);
    zt::physics::gDefaultSimulationTimeStep = step;
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
}

}  // namespace
