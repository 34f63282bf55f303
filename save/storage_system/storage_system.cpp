/*
 * Builds the game's save module and pumps it. Init makes two sub-heaps and points the module and
 * library allocator globals at them, creates the message texts, the icon list and the game
 * interface, and subscribes to the running tick last. A tick then goes from HandleEvents through
 * SimUpdate to the interface's Update. The destructor takes these steps back in reverse order,
 * since the heaps must outlive what was allocated from them.
 */
#include "save/storage_system/storage_system.h"

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"
#include "framework/loop/loop_messages.h"
#include "framework/services/service_hooks.h"
#include "save/storage/memcard_icon.h"
#include "save/storage/memcard_localisation.h"
#include "save/storage/memcard_thread.h"
#include "save/storage_system/memvo_game.h"

namespace storage_system_detail {

constexpr std::int32_t kModuleHeapSize = 0x8000;
constexpr std::int32_t kLibraryHeapSize = 0x20000;
constexpr std::int32_t kHeapAlignment = 16;
constexpr std::uint16_t kPriority = 0x8000;

// A named sub-heap of the global heaps; none before those exist (tests run on the standard heap).
KRELL::LocalAllocator* MakeHeap(std::int32_t size, const char* name) {
    if (KRELL::g_pAllocator == nullptr) {
        return nullptr;
    }
    return new (name)
        KRELL::LocalAllocator(size, name, 0, kHeapAlignment, 0, 0, KRELL::GlobalAllocator::GetSingleton());
}

bool OpenStorageSystem(const char* allocationName) {
    void* block = operator new(sizeof(NStorage::System), allocationName);
    auto* system = new (block) NStorage::System();
    // Init reports success as 0, while the hook reports it as true.
    return system->Init() == 0;
}

// The game services create the storage system through this hook.
const bool kHookInstalled =
    (KRELL::InstallServiceHook(KRELL::ExternalService::StorageSystem, {&OpenStorageSystem, nullptr}), true);

}  // namespace storage_system_detail

namespace NStorage {

System::System() {
    ms_pInstance = this;
}

System::~System() {
    // Unlinked first, so that a tick cannot pump an interface that is being deleted.
    UnLinkMsg(ZTS::iMsgGSCRunningTick);
    // Deleting the interface shuts the library down, which has to happen while both heaps still
    // exist.
    delete m_pMemvoGame;
    delete mIcons;
    delete mLocalisation;
    // Clears the global if it still names this heap and leaves another allocator in place.
    if (KRELL::MEMCARD::gRMCAllocator == mLibraryHeap && mLibraryHeap != nullptr) {
        KRELL::MEMCARD::gRMCAllocator = nullptr;
    }
    if (KRELL::MEMCARD::gStorageSystemAllocator == mModuleHeap && mModuleHeap != nullptr) {
        KRELL::MEMCARD::gStorageSystemAllocator = nullptr;
    }
    delete mLibraryHeap;
    delete mModuleHeap;
    if (ms_pInstance == this) {
        ms_pInstance = nullptr;
    }
}

int System::Init() {
    using namespace storage_system_detail;
    mModuleHeap = MakeHeap(kModuleHeapSize, "StorageSystem::Static::MISC");
    // When no heap was made the global keeps its value; if that is null, thread stacks come from
    // the default allocator.
    if (mModuleHeap != nullptr) {
        KRELL::MEMCARD::gStorageSystemAllocator = mModuleHeap;
    }
    mLibraryHeap = MakeHeap(kLibraryHeapSize, "StorageSystem::Static::RMC");
    if (mLibraryHeap != nullptr) {
        KRELL::MEMCARD::gRMCAllocator = mLibraryHeap;
    }
    mLocalisation = new ("StorageSystem::Init::Localisation") KRELL::MEMCARD::Localisation();
    mIcons = new ("StorageSystem::Init::Icon") KRELL::MEMCARD::Icon();
    m_pMemvoGame = new ("Storage::MemvoGame") MemvoGame();
    LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, kPriority);
    return 0;
}

void System::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgGSCRunningTick.Is(msg)) {
        SimUpdate();
    }
}

void System::SimUpdate() {
    // The interface has no library until it has been initialised with its parameters, so earlier
    // ticks do nothing.
    if (m_pMemvoGame != nullptr && m_pMemvoGame->m_Memcard != nullptr) {
        m_pMemvoGame->Update();
    }
}

void System::SetOnUpdateGuidelineCallback(void (*callback)()) {
    // A callback given before Init is dropped, not kept for later.
    if (m_pMemvoGame != nullptr) {
        m_pMemvoGame->SetOnUpdateGuidelineCallback(callback);
    }
}

const char16_t* PlatformLocaleGetStrCallback(int id) {
    return KRELL::MEMCARD::xPlatformLocaleGetStrCallback(id);
}

}  // namespace NStorage
