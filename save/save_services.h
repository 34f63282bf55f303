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
    // A fresh game over a slot's saved one: the Classic slot (-1) or the quick-play slot of that type loses
    // its saved-game and customised flags, and its set-up and rules go back to their defaults; a
    // quick-play slot also gets a new mini-game order.
    virtual void ResetGameSlot(std::int32_t quickPlayType) { (void)quickPlayType; }
    // cVantorProfile::LoadData::SetPlayerName and SetDefaultPlayerName on the set-up of the game being
    // prepared (Vantor::GetProfileLoadOptions): a seat's name as the profile stores it.
    virtual void SetPlayerName(std::int32_t seat, const char16_t* name) {
        (void)seat;
        (void)name;
    }
    virtual void SetDefaultPlayerName(std::int32_t seat) { (void)seat; }
    // cVantorProfile::MetaGame::GetPassportLevel, GetNumStampsNeededForNextPassportLevel and IsStampSet
    // of the profile's passport.
    [[nodiscard]] virtual std::int32_t GetPassportLevel() const { return 0; }
    [[nodiscard]] virtual std::int32_t GetNumStampsNeededForNextPassportLevel() const { return 0; }
    [[nodiscard]] virtual bool IsStampSet(std::int32_t property, std::int32_t theme) const {
        (void)property;
        (void)theme;
        return false;
    }
    // cVantorProfile::Options::RefreshGameState of the profile's options: they apply to the running game.
    virtual void RefreshOptions() {}
};
