/*
 * Creates the save-storage object through a service hook installed during static initialisation
 * and ties it to the reset button. Init sets the button's callback, which from then on asks the
 * current system whether it is busy, and the destructor takes the callback back.
 */
#include "save/storage_system.h"

#include "foundation/memory/named_new.h"
#include "framework/reset/reset_button.h"
#include "framework/services/service_hooks.h"

namespace storage_system_detail {

bool CanResetNow() {
    const NStorage::System* system = NStorage::System::Get();
    // Without a system there is no save to protect, so the reset may go ahead.
    return system == nullptr || system->CanReset();
}

bool OpenStorageSystem(const char* allocationName) {
    void* block = operator new(sizeof(NStorage::System), allocationName);
    auto* system = new (block) NStorage::System();
    return system->Init();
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
    if (ms_pInstance == this) {
        ms_pInstance = nullptr;
        if (NGCResetButton::pCanResetCallBack == &storage_system_detail::CanResetNow) {
            NGCResetButton::pCanResetCallBack = nullptr;
        }
    }
}

bool System::Init() {
    NGCResetButton::pCanResetCallBack = &storage_system_detail::CanResetNow;
    mbInitialised = true;
    return true;
}

}  // namespace NStorage
