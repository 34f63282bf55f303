// What lower subsystems call of the save data: the one profile and whether it can take an autosave.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class cVantorProfile;

class iSaveServices {
public:
    virtual ~iSaveServices() = default;
    virtual cVantorProfile* GetSlot() = 0;                            // cVantorProfileManager::GetSlot
    [[nodiscard]] virtual std::uint32_t GetManagerFlags() const = 0;  // bit value 2: the card can take the autosave
    // cVantorProfile::LoadData::SetupStaticDataForCurrentTheme: the number format and currency of the
    // theme, and its names stream written into the set-up's 128-character field.
    virtual void SetupThemeStaticData(std::int32_t theme, char* boardNamesStream) {
        (void)theme;
        (void)boardNamesStream;
    }
};
