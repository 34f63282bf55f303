#include "framework/chapters/load_game.h"

#include <cstdio>

#include "framework/services/level_stream_services.h"

namespace ZTS::StartUp {

bool LoadGameDatabaseFile(const char* fileName, std::int32_t baseSlot, long index) {
    if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
        streams->SlotLoad(static_cast<std::int32_t>(baseSlot + index), fileName);
    }
    return true;
}

bool LoadGameLocalised(const char* language) {
    char path[256];
    // A code too long for the buffer is cut, never written past it.
    std::snprintf(path, sizeof path, "Game/Localised/%s.str", language != nullptr ? language : "");
    if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
        streams->SlotLoad(1, path);
    }
    return true;
}

}  // namespace ZTS::StartUp
