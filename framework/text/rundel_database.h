// The front through which the front end, screens, save messages and rules ask for texts by name.
// The table arguments are accepted for the callers' sake; every loaded table is searched.
#pragma once
#include <cstdint>

#include "foundation/core/start_up_object.h"

namespace KRELL {

class CRundelDataBase {
public:
    static constexpr const char* g_pFrontend = "FrontEnd.tx";
    static constexpr std::int32_t kNoString = -1;

    // True when a table of that bare file name (such as "FrontEnd.tx") is loaded.
    [[nodiscard]] bool Ready(const char* tableFileName) const;
    [[nodiscard]] const char16_t* GetLocalizedString(const char* name, const char* table) const;
    // The string id of a name some loaded table holds, else -1.
    [[nodiscard]] std::int32_t GetStringIndex(const char* name, const char* table) const;
    [[nodiscard]] const char16_t* GetLocalizedString(std::int32_t id, const char* table) const;
};

extern StartUpObject<CRundelDataBase> gRundelDataBaseStartUp;  // built by the program's start-up
extern CRundelDataBase& gRundelDataBase;

}  // namespace KRELL
