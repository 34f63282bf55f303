// The game and level services that live above the framework. The game services create them in a
// fixed order; each owner installs the hooks of its own services (usually from a static constructor).
// A service without hooks is skipped.
#pragma once
#include <cstdint>

namespace KRELL {

enum class ExternalService : std::uint8_t {
    QRTDataManager,    // animation data manager
    ResourceHandlers,  // the speech resource handler
    PresentationSTLAllocator,
    FontDataManager,
    FMVDataManager,
    StringTableDataManager,
    PopupManager,
    UIComponentsManager,
    PresentationTaskHandler,
    ScreenFlowController,
    PresentationManager,
    StorageSystem,
    CameraManager,
    // Level services.
    FadableGeometryManager,
    CameraManagerClean,  // open only: CameraManager::Clean
    GameCamera,
    // Level load: the character-animation runtime's local heap, defragmented when it exists.
    QRTHeapDefrag,
    Count,
};

struct ServiceHook {
    // Creates (and initialises) the service, allocating it under the name given; false when it failed.
    bool (*open)(const char* allocationName) = nullptr;
    // Deinitialises, destroys and frees it (level services only).
    void (*close)() = nullptr;
};

void InstallServiceHook(ExternalService service, const ServiceHook& hook);
[[nodiscard]] const ServiceHook& GetServiceHook(ExternalService service);

}  // namespace KRELL
