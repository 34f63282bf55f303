/*
 * Keeps the one profile in memory, gives it its defaults on construction and offers it through a
 * service. That service overrides only the two pure calls; the others keep the base class's empty
 * bodies and its answers of 0 and false.
 */
#include "save/profile_manager.h"

#include "save/save_services.h"

cVantorProfileManager gVantorProfileManager;

namespace profile_manager_detail {

class cSaveServices final : public iSaveServices {
public:
    cSaveServices() { Service<iSaveServices>::Install(this); }
    cVantorProfile* GetSlot() override { return &gVantorProfileManager.GetSlot(); }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return gVantorProfileManager.mFlags; }
};

cSaveServices gSaveServices;

}  // namespace profile_manager_detail

cVantorProfileManager::cVantorProfileManager() {
    SetDefaults();
}

void cVantorProfileManager::SetDefaults() {
    cVantorProfile::ClassicGameSlot& slot = mProfileSlot.mClassicGameSlot;
    slot.mFlags = 0;
    slot.mLoadData = cVantorProfile::LoadData{};
    // The order counts here: the theme is read from the set-up just renewed, and the starting cash
    // below from the rules set by this call.
    slot.mHouseRules.SetDefaults(slot.mLoadData.GetTheme());
    slot.mSaveData.ClearTurn();
    for (cVNBoardSaveData::cPlayerInfo& player : slot.mSaveData.m_pPlayers) {
        player.m_Money = slot.mHouseRules.mStartCash;
    }
    for (std::int32_t type = 0; type < 3; ++type) {
        cVantorProfile::QuickPlayGameSlot& quick = mProfileSlot.mQuickPlayGameSlots[type];
        quick.mFlags = 0;
        quick.mLoadData = cVantorProfile::LoadData{};
        quick.mMiniGameData = cVantorProfile::MiniGameData{};
        // Quick-play rules are chosen by the slot's type, 0 to 2, not by a theme.
        quick.mHouseRules.SetDefaults(type);
        quick.mSaveData.ClearTurn();
    }
    mProfileSlot.mMetaGame = cVantorProfile::MetaGame{};
}
