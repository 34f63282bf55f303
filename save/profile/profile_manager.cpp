/*
 * Holds the program's one profile manager and the service object through which lower subsystems
 * reach it. The service keeps no state of its own: its calls go to the manager, to the theme
 * set-up or, for player names, to the set-up that gVantor currently offers. Constructing the
 * service object installs it.
 */
#include "save/profile/profile_manager.h"

#include "game/rules/vantor.h"
#include "save/profile/profile_theme.h"
#include "save/save_services.h"

// Must stay above gSaveServices: objects of one source file are constructed in the order of their
// definitions, so the manager has its defaults before the service that hands it out is installed.
cVantorProfileManager gVantorProfileManager;

namespace profile_manager_detail {

class cSaveServices final : public iSaveServices {
public:
    cSaveServices() { Service<iSaveServices>::Install(this); }
    cVantorProfile* GetSlot() override { return &gVantorProfileManager.GetSlot(); }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return gVantorProfileManager.mFlags; }
    void SetupThemeStaticData(std::int32_t theme, char* boardNamesStream) override {
        SetupProfileThemeStaticData(theme, boardNamesStream);
    }
    void ResetGameSlot(std::int32_t quickPlayType) override {
        gVantorProfileManager.GetSlot().ResetGameSlot(quickPlayType);
    }
    void SetPlayerName(std::int32_t seat, const char16_t* name) override {
        // While no set-up is on offer the pointer is null and the name is dropped.
        if (cVantorProfile::LoadData* data = gVantor.GetProfileLoadOptions()) {
            data->SetPlayerName(seat, name);
        }
    }
    void SetDefaultPlayerName(std::int32_t seat) override {
        if (cVantorProfile::LoadData* data = gVantor.GetProfileLoadOptions()) {
            data->SetDefaultPlayerName(seat);
        }
    }
    [[nodiscard]] std::int32_t GetPassportLevel() const override {
        return gVantorProfileManager.GetSlot().mMetaGame.GetPassportLevel();
    }
    [[nodiscard]] std::int32_t GetNumStampsNeededForNextPassportLevel() const override {
        return gVantorProfileManager.GetSlot().mMetaGame.GetNumStampsNeededForNextPassportLevel();
    }
    [[nodiscard]] bool IsStampSet(std::int32_t property, std::int32_t theme) const override {
        return gVantorProfileManager.GetSlot().mMetaGame.IsStampSet(property, theme);
    }
    void RefreshOptions() override { gVantorProfileManager.GetSlot().mOptions.RefreshGameState(); }
};

cSaveServices gSaveServices;

}  // namespace profile_manager_detail

cVantorProfileManager::cVantorProfileManager() {
    SetDefaults();
}
