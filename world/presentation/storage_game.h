// The game's memory-card layer of the storage module, or null before the module exists.
#pragma once

#include "entities/presentation/string_manager_services.h"
#include "save/storage_system/memvo_game.h"
#include "save/storage_system/storage_system.h"

namespace Presentation {

[[nodiscard]] inline NStorage::MemvoGame* StorageGame() {
    NStorage::System* system = NStorage::System::Get();
    return system != nullptr ? system->Game() : nullptr;
}

// A string of the string manager by id; an empty text when it has none.
[[nodiscard]] inline const char16_t* ManagerString(const char* id) {
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(id) : nullptr;
    return text != nullptr ? text : u"";
}

// The four card statuses of a save memory without room.
[[nodiscard]] inline bool NoRoomStatus(MemvoIface::CardStatus status) {
    return status == MemvoIface::STATUS_INSUFFICIENT_SYS_BLOCK || status == MemvoIface::STATUS_INSUFFICIENT_SYS_FILE ||
           status == MemvoIface::STATUS_INSUFFICIENT_HOME_BLOCK || status == MemvoIface::STATUS_INSUFFICIENT_HOME_FILE;
}

}  // namespace Presentation
