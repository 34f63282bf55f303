// What lower subsystems call of the string manager of the world services.
#pragma once

#include "foundation/core/service.h"

class iStringManagerServices {
public:
    virtual ~iStringManagerServices() = default;
    // StringManager::Manager::GetStringFromDatabase: the wide text of a key, or null.
    [[nodiscard]] virtual const char16_t* GetStringFromDatabase(const char* key) = 0;
    // StringManager::Manager::GetString: the localised text of a string id (card texts), or null.
    [[nodiscard]] virtual const char16_t* GetString(const char* key) = 0;
};
