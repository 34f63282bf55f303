/*
 * Brings up the global and level services in a fixed order and keeps the pointers and archive
 * handles that go with them. GameServices_Create opens the clocks, mounts the archives and then
 * creates the global services; GameServices_Open adds the level services. Services of other
 * subsystems are reached through hooks, while the framework's own are built here and held in
 * s_Owned. A flag for each of the two entry points makes a repeated call do nothing.
 */
#include "framework/services/game_services.h"

#include <new>

#include "foundation/memory/named_new.h"
#include "foundation/resources/debug_formatter.h"
#include "foundation/resources/resource_allocator.h"
#include "framework/chapters/agent_manager.h"
#include "framework/chapters/chapter_data.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/events/event_manager.h"
#include "framework/events/message_data.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/random/random_number.h"
#include "framework/services/archive_services.h"
#include "framework/services/physics_services.h"
#include "framework/services/service_hooks.h"
#include "platform/os/os_report.h"

namespace KRELL {

namespace {

bool s_GlobalServicesCreated = false;
bool s_GlobalServicesOpened = false;
// In all the handle variables -1 means not mounted, the same value AddBigFile gives on failure.
int s_DataBIGFile[5] = {-1, -1, -1, -1, -1};
int s_MusicBIGFile = -1;
int s_MoviesBIGFile[3] = {-1, -1, -1};
int s_FailedArchiveMounts = 0;

// The framework's own services, as created (never destroyed in a run; tests drop them).
struct GameServicesOwned {
    MessageDataManager* messageData = nullptr;
    EventManager* events = nullptr;
    RandomNumberManager* random = nullptr;
    ChapterData* chapterData = nullptr;
    ChapterManager* chapters = nullptr;
    GameFlowStateController* flow = nullptr;
    AgentManager* agents = nullptr;  // level services
    EnvironmentManager* environment = nullptr;
};
GameServicesOwned s_Owned;

// Constructs only when the heap returned a block.
template <class T>
T* ServicesNew(const char* name) {
    void* const block = operator new(sizeof(T), name);
    return block != nullptr ? new (block) T : nullptr;
}

// Allocates under the given name and then runs Initialise. When the heap gives no block,
// Initialise is skipped and the caller stores null, so an owned pointer may be empty.
template <class T>
T* ServicesCreate(const char* name) {
    T* const service = ServicesNew<T>(name);
    if (service != nullptr) {
        service->Initialise();
    }
    return service;
}

// Opens a service that another subsystem provides. The name is handed on as it is and may be null;
// with no open function in the hook the service is skipped.
void ServicesRunHook(ExternalService service, const char* name) {
    if (const ServiceHook& hook = GetServiceHook(service); hook.open != nullptr) {
        hook.open(name);
    }
}

void ServicesCloseHook(ExternalService service) {
    if (const ServiceHook& hook = GetServiceHook(service); hook.close != nullptr) {
        hook.close();
    }
}

// An absent archive service and a refused mount both end as a negative handle, which is counted
// and reported. The caller carries on, so one missing archive does not keep the later ones from
// being mounted.
int ServicesMount(const char* name) {
    iArchiveServices* const archives = Service<iArchiveServices>::Get();
    const int handle = archives != nullptr ? archives->AddBigFile(name, false) : -1;
    if (handle < 0) {
        ++s_FailedArchiveMounts;
        OSReport("GameServices_Create - ERROR archive \"%s\" could not be mounted\n", name);
    }
    return handle;
}

void ServicesMountArchives() {
    const iArchiveServices* archives = Service<iArchiveServices>::Get();
    // Leaving here keeps every handle at -1 without counting a failure, since no mount was tried.
    if (archives == nullptr || !archives->UsingBigVfs()) {
        return;  // every file is read through the plain file devices
    }
    // The mount order is data, music, movies. The loop bounds must match the name tables, and the
    // total of 5 + 1 + 3 = 9 must match kArchiveMountCount.
    for (int i = 0; i < 5; ++i) {
        s_DataBIGFile[i] = ServicesMount(s_DataBIGFileName[i]);
    }
    s_MusicBIGFile = ServicesMount(s_MusicBIGFileName);
    for (int i = 0; i < 3; ++i) {
        s_MoviesBIGFile[i] = ServicesMount(s_MoviesBIGFileName[i]);
    }
}

// Calls Clocks::Open when made; the time manager already exists then, so nothing more happens.
struct GameServicesOpenCreate {
    GameServicesOpenCreate() { Clocks::Open(); }
};
GameServicesOpenCreate* s_OpenCreate = nullptr;  // never freed

}  // namespace

void GameServices_Create() {
    if (s_GlobalServicesCreated) {
        return;
    }
    Clocks::Open();
    ServicesMountArchives();
    zt::core::debug::Manager::CreateInstance(zt::ResourceAllocatorRegistry::GetDefaultAllocator());
    // Physics is optional: with an empty slot the start-up simply goes on.
    if (iPhysicsServices* physics = Service<iPhysicsServices>::Get()) {
        physics->ZTPhysicsManager_Open(1500.0f);
    }
    ServicesRunHook(ExternalService::QRTDataManager, "GameServices::QRTDataManager");
    PAVResourceHandlersInitialise();
    PAVGameServicesCreate();
    // Set last, so GameServices_Created answers false to anything that asks while the services are
    // still being built.
    s_GlobalServicesCreated = true;
}

void GameServices_Open() {
    // Called once by the loop's opening; a second opening would leave the first level services linked.
    if (s_GlobalServicesOpened) {
        return;
    }
    // Set before the work, unlike the created flag, so a call that comes back here during the
    // opening returns at once.
    s_GlobalServicesOpened = true;
    // The test reset clears the opened flag but keeps this object, so a later opening in the same
    // process does not make a second one.
    if (s_OpenCreate == nullptr) {
        s_OpenCreate = ServicesNew<GameServicesOpenCreate>("GameServices::Open::Create");
    }
    PAVLevelServicesOpen();
}

bool GameServices_Created() {
    return s_GlobalServicesCreated;
}

// An index outside 0 to 4 gives -1, so callers cannot tell it from an archive that was not
// mounted.
int GetDataBIGFile(int index) {
    return index >= 0 && index < 5 ? s_DataBIGFile[index] : -1;
}
int GetMusicBIGFile() {
    return s_MusicBIGFile;
}
int GetMoviesBIGFile(int index) {
    return index >= 0 && index < 3 ? s_MoviesBIGFile[index] : -1;
}
int GetFailedArchiveMounts() {
    return s_FailedArchiveMounts;
}

// The level services go first, then the global ones in the reverse of their creation order: flow,
// chapters, chapter data, random, events, message data. Deleting a null pointer does nothing, so
// this also works when creation never ran or stopped short.
void GameServices_ResetForTests() {
    PAVLevelServicesClose();
    zt::core::debug::Manager::DestroyInstance();
    delete s_Owned.flow;
    delete s_Owned.chapters;
    delete s_Owned.chapterData;
    delete s_Owned.random;
    delete s_Owned.events;
    delete s_Owned.messageData;
    // Clears the pointers just deleted, so that a second reset does not free them again.
    s_Owned = {};
    for (int& handle : s_DataBIGFile) {
        handle = -1;
    }
    s_MusicBIGFile = -1;
    for (int& handle : s_MoviesBIGFile) {
        handle = -1;
    }
    s_FailedArchiveMounts = 0;
    s_GlobalServicesCreated = false;
    s_GlobalServicesOpened = false;
}

}  // namespace KRELL

void PAVResourceHandlersInitialise() {
    KRELL::ServicesRunHook(KRELL::ExternalService::ResourceHandlers, "PAV::ResourceHandlers::Vorble::Initialise");
}

// Runs the first group of hooks, then creates the framework's own services, then runs the
// remaining hooks. Each service is initialised before the next is made, so an Initialise can rely
// only on those above it. A service added here also needs its delete in
// GameServices_ResetForTests, at the mirrored place.
void PAVGameServicesCreate() {
    using KRELL::ExternalService;
    using KRELL::ServicesCreate;
    using KRELL::ServicesRunHook;
    ServicesRunHook(ExternalService::PresentationSTLAllocator,
                    "PAV::GameServicesCreate::PresentationSTLAllocatorModule");
    ServicesRunHook(ExternalService::FontDataManager, nullptr);  // a static object, given the game heap
    ServicesRunHook(ExternalService::FMVDataManager, "PAV::GameServicesCreate::FMVDataManager");
    ServicesRunHook(ExternalService::StringTableDataManager, "PAV::GameServicesCreate::StringTableDataManager");
    ServicesRunHook(ExternalService::PopupManager, nullptr);  // PopupManager::Create allocates its own
    ServicesRunHook(ExternalService::UIComponentsManager, "PAV::GameServicesCreate::UIComponentManager");
    ServicesRunHook(ExternalService::PresentationTaskHandler, "PAV::GameServicesCreate::PresentationTaskHandler");
    KRELL::GameServicesOwned& owned = KRELL::s_Owned;
    owned.messageData = ServicesCreate<MessageDataManager>("PAV::GameServicesCreate::MessageDataManager");
    owned.events = ServicesCreate<EventManager>("PAV::GameServicesCreate::EventManager");
    owned.random = ServicesCreate<RandomNumberManager>("PAV::GameServicesCreate::RandomNumberManager");
    owned.chapterData = ServicesCreate<ChapterData>("PAV::GameServicesCreate::ChapterData");
    owned.chapters = ServicesCreate<ChapterManager>("PAV::GameServicesCreate::ChapterManager");
    owned.flow = ServicesCreate<GameFlowStateController>("PAV::GameServicesCreate::GameFlowStateController");
    ServicesRunHook(ExternalService::ScreenFlowController, "PAV::GameServicesCreate::ScreenFlowController");
    ServicesRunHook(ExternalService::PresentationManager, "PAV::GameServicesCreate::PresentationManager");
    ServicesRunHook(ExternalService::StorageSystem, "PAV::NStorage::System");
    ServicesRunHook(ExternalService::CameraManager, "PAV::GameServicesCreate::CameraManager");
}

// Overwrites the owned pointers without looking at them, so PAVLevelServicesClose must run before
// this is called again. Calling GameServices_Open again does not reach this, because its flag
// stays set after a close.
void PAVLevelServicesOpen() {
    using KRELL::ExternalService;
    KRELL::s_Owned.agents = KRELL::ServicesCreate<AgentManager>("PAV::LevelServicesOpen::AgentManager");
    KRELL::s_Owned.environment =
        KRELL::ServicesCreate<EnvironmentManager>("PAV::LevelServicesOpen::EnvironmentManager");
    KRELL::ServicesRunHook(ExternalService::FadableGeometryManager, "PAV::GameServicesCreate::FadableGeometryManager");
    KRELL::ServicesRunHook(ExternalService::CameraManagerClean, nullptr);
    KRELL::ServicesRunHook(ExternalService::GameCamera, "PAV::GameServicesCreate::CorvelGameCamera");
}

// Undoes the opening for the two owned services in reverse order, environment before agents. Each
// is deinitialised before it is deleted, and its pointer is cleared so that a repeated close skips
// it.
void PAVLevelServicesClose() {
    if (EnvironmentManager* environment = KRELL::s_Owned.environment) {
        environment->Deinitialise();
        delete environment;
        KRELL::s_Owned.environment = nullptr;
    }
    if (AgentManager* agents = KRELL::s_Owned.agents) {
        agents->Deinitialise();
        delete agents;
        KRELL::s_Owned.agents = nullptr;
    }
    // The close hooks run on every call, even when no level services were opened, as in a test
    // reset without an opening. CameraManagerClean is only run on opening and has no counterpart
    // here.
    KRELL::ServicesCloseHook(KRELL::ExternalService::FadableGeometryManager);
    KRELL::ServicesCloseHook(KRELL::ExternalService::GameCamera);
}
