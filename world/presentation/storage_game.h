// The game's memory-card layer of the storage module, or null before the module exists.
#pragma once

#include "save/storage_system/memvo_game.h"
#include "save/storage_system/storage_system.h"

namespace Presentation {

[[nodiscard]] inline NStorage::MemvoGame* StorageGame() {
    NStorage::System* system = NStorage::System::Get();
    return system != nullptr ? system->Game() : nullptr;
}

}  // namespace Presentation
