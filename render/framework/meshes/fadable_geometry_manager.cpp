/*
 * Builds and drops the fadable-component table through a service hook installed during static
 * initialisation. Open places the manager in a global-allocator block and its constructor
 * publishes it as the singleton, which is how Close finds it again without a stored pointer. The
 * table is a second, separate allocation.
 */
#include "render/framework/meshes/fadable_geometry_manager.h"

#include <new>

#include "foundation/memory/global_allocator.h"
#include "framework/services/service_hooks.h"

FadableGeometryManager::~FadableGeometryManager() {
    DeInitialise();
}

void FadableGeometryManager::Initialise() {
    void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(kCapacity * sizeof(ComponentFadable*),
                                                                "FadableGeometryManager::Initialise", 0);
    if (block == nullptr) {
        return;
    }
    m_FadableComponents = static_cast<ComponentFadable**>(block);
    m_NumFabableComponents = 0;
    // Counted in entries, not bytes: 256 pointers.
    m_FadableComponentsSize = kCapacity;
    for (std::int32_t i = 0; i < kCapacity; ++i) {
        m_FadableComponents[i] = nullptr;
    }
}

void FadableGeometryManager::DeInitialise() {
    // Close calls this and then runs the destructor, which calls it again; the null pointer makes
    // the second call do nothing.
    if (m_FadableComponents != nullptr) {
        KRELL::GlobalAllocator::GetSingleton()->Free(m_FadableComponents, 0);
        m_FadableComponents = nullptr;
    }
}

namespace {

bool Open(const char* allocationName) {
    void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(sizeof(FadableGeometryManager), allocationName, 0);
    if (block == nullptr) {
        return false;
    }
    (new (block) FadableGeometryManager)->Initialise();
    // True means the manager exists; its table can still be null.
    return true;
}

void Close() {
    if (FadableGeometryManager* manager = FadableGeometryManager::GetInstance(); manager != nullptr) {
        manager->DeInitialise();
        // Placement new needs an explicit destructor call before the block goes back to the
        // allocator.
        manager->~FadableGeometryManager();
        KRELL::GlobalAllocator::GetSingleton()->Free(manager, sizeof(FadableGeometryManager));
    }
}

// The level services make the table after the agent and environment managers, through this hook.
const bool gInstalled = [] {
    KRELL::InstallServiceHook(KRELL::ExternalService::FadableGeometryManager, {&Open, &Close});
    return true;
}();

}  // namespace
