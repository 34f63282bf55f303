#include "physics/dynamics/physics_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "physics/dynamics/physics_services.h"

namespace {

TEST(PhysicsManager, OpensItsWorldThroughItsOwnDefaultAllocator) {
    zt::IResourceAllocator* const previous = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    {
        ZTPhysicsManager manager;
        manager.Open(1500.0f);
        EXPECT_EQ(zt::ResourceAllocatorRegistry::GetDefaultAllocator(), manager.GetAllocator());
        ASSERT_NE(manager.GetWorld(), nullptr);
        ASSERT_NE(manager.GetWorkspace(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(manager.GetWorld()) % 128, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(manager.GetWorkspace()) % 128, 0u);
        EXPECT_EQ(manager.GetWorld()->GetParameters().m_openValue, 1500.0f);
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
        physics->SetGravity(0.0f, -24.525f, 0.0f);
        const float* gravity = manager.GetWorld()->Simulation().m_Gravity;
        EXPECT_EQ(gravity[0], 0.0f);
        EXPECT_EQ(gravity[1], -24.525f);
        EXPECT_EQ(gravity[2], 0.0f);
    }
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(previous);
}

}  // namespace
