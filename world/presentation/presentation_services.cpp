// The world's presentation services as the rest of the program reaches them: command strings for the
// lower subsystems, entity and plug-in registration, and the game services' creation hooks.
#include <new>

#include "entities/presentation/presentation_services.h"
#include "foundation/memory/named_new.h"
#include "framework/services/service_hooks.h"
#include "world/camera_system/fe_camera_shot.h"
#include "world/presentation/event_handler.h"
#include "world/presentation/list_manager.h"
#include "world/presentation/presentation_heap.h"
#include "world/presentation/presentation_manager.h"
#include "world/presentation/string_render_manager.h"
#include "world/presentation/subtitle_services.h"
#include "world/presentation/task_handler.h"
#include "world/world_services.h"

namespace Presentation {

namespace {

class cWorldServices final : public iWorldServices {
public:
    // Constructing the object is what registers it, so the static instance below needs no further
    // set-up.
    cWorldServices() { Service<iWorldServices>::Install(this); }
    // Turns the handler's success flag into 1 or 0 for callers that expect a number.
    int RunCommandString(const char* command) override { return EventHandler::RunCommandString(command) ? 1 : 0; }
    void SwitchToFEngCamera() override { FEngCameraShot::SwitchTo(); }
};

// Forwards each request to the manager concerned. The entity calls allow for the presentation
// manager not existing yet: adding and removing then do nothing, and a search finds null. An
// entity added that early is not remembered and would have to be added again. Strings and bitmaps
// go to a static manager and need no such check.
class cPresentationServices final : public iPresentationServices {
public:
    cPresentationServices() { Service<iPresentationServices>::Install(this); }
    void AddEntity(PresentationBase* entity) override {
        if (Manager* manager = Manager::GetSingletonPtr()) {
            manager->AddEntity(entity);
        }
    }
    void RemoveEntity(PresentationBase* entity) override {
        if (Manager* manager = Manager::GetSingletonPtr()) {
            manager->RemoveEntity(entity);
        }
    }
    PresentationBase* FindNamedEntity(const char* name) override {
        const Manager* manager = Manager::GetSingletonPtr();
        return manager != nullptr ? manager->FindNamedEntity(name) : nullptr;
    }
    void AddString(PluginPresentationString* string) override { StringRender::Manager::m_Singleton.AddString(string); }
    void RemoveString(PluginPresentationString* string) override {
        StringRender::Manager::m_Singleton.RemoveString(string);
    }
    void AddBitmap(PluginPresentationBitmap* bitmap) override { StringRender::Manager::m_Singleton.AddBitmap(bitmap); }
    void RemoveBitmap(PluginPresentationBitmap* bitmap) override {
        StringRender::Manager::m_Singleton.RemoveBitmap(bitmap);
    }
    const char* GetListItem(const char* list, unsigned long index) override {
        const ListManager::List* found = ListManager::Manager::m_Singleton.FindList(list);
        // An unknown list gives null instead of an item.
        return found != nullptr ? found->GetItem(index) : nullptr;
    }
};

// Both are defined ahead of s_HooksInstalled, and statics of one file are initialised in order, so
// the services are in place before the hooks.
cWorldServices gWorldServices;
cPresentationServices gPresentationServices;

// Takes named memory first and constructs in it only if there is some, so a failed allocation
// comes back as null. The hooks below do not keep the pointer; the heap and the manager are later
// reached through GetSingletonPtr.
template <class T>
T* NewService(const char* allocationName) {
    void* const block = operator new(sizeof(T), allocationName);
    return block != nullptr ? new (block) T : nullptr;
}

// Has to succeed before the manager's containers take their first block, since the allocator halts
// the program without a heap.
bool OpenPresentationHeap(const char* allocationName) {
    PresentationSTLAllocator* const heap = NewService<PresentationSTLAllocator>(allocationName);
    return heap != nullptr && heap->Init();
}

bool OpenTaskHandler(const char* allocationName) {
    TaskHandler* const handler = NewService<TaskHandler>(allocationName);
    // Init reports success as 0, whereas the hook returns true for success.
    return handler != nullptr && handler->Init() == 0;
}

bool OpenPresentationManager(const char* allocationName) {
    Manager* const manager = NewService<Manager>(allocationName);
    // Init also links the manager to the tick messages, so updates can arrive from here on.
    return manager != nullptr && manager->Init() == 0;
}

// The initialiser runs for its side effects during static initialisation. It passes on only the
// addresses of the functions above; no heap or manager is created here.
const bool s_HooksInstalled = [] {
    InstallSubtitleServices();
    KRELL::InstallServiceHook(KRELL::ExternalService::PresentationSTLAllocator, {&OpenPresentationHeap, nullptr});
    KRELL::InstallServiceHook(KRELL::ExternalService::PresentationTaskHandler, {&OpenTaskHandler, nullptr});
    KRELL::InstallServiceHook(KRELL::ExternalService::PresentationManager, {&OpenPresentationManager, nullptr});
    return true;
}();

}  // namespace

}  // namespace Presentation
