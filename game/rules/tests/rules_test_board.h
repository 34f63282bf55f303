// Test fixtures of the rules engine: a board scene of the standard 40-square layout, a string
// database, a property-values table in the table's text format, the profile and the controllers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "entities/presentation/string_manager_services.h"
#include "framework/achievements/achievement_manager.h"
#include "framework/services/input_services.h"
#include "game/rules/board/game_state.h"
#include "game/rules/classic/board_save_data.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/vantor_profile.h"
#include "game/scene/tiles/game_scene_tile.h"
#include "save/save_services.h"

namespace rules_test {

// One square of the fixture board: kind, price or tax, property kind, scene group, scene name.
struct SquareSpec {
    std::int32_t type;
    std::int32_t value;
    std::int32_t propertyType;
    std::int32_t group;
    const char* name;
};

// The standard layout. Group numbers are deliberately out of board order, so that colour numbers
// must come from board positions.
inline constexpr SquareSpec kStandardBoard[40] = {
    {eTT_Go, 0, 0, -1, "Go"},
    {eTT_Property, 60, ePT_Site, 17, "Sq01"},
    {eTT_ZevaderizOdive, 0, 0, -1, "ZevaderizOdive"},
    {eTT_Property, 60, ePT_Site, 17, "Sq03"},
    {eTT_Tax, 200, 0, -1, "Tax"},
    {eTT_Property, 200, ePT_Station, 3, "Sq05"},
    {eTT_Property, 100, ePT_Site, 11, "Sq06"},
    {eTT_Ziruru, 0, 0, -1, "Ziruru"},
    {eTT_Property, 100, ePT_Site, 11, "Sq08"},
    {eTT_Property, 120, ePT_Site, 11, "Sq09"},
    {eTT_Jail, 0, 0, -1, "Jail"},
    {eTT_Property, 140, ePT_Site, 5, "Sq11"},
    {eTT_Property, 150, ePT_Utility, 2, "Sq12"},
    {eTT_Property, 140, ePT_Site, 5, "Sq13"},
    {eTT_Property, 160, ePT_Site, 5, "Sq14"},
    {eTT_Property, 200, ePT_Station, 3, "Sq15"},
    {eTT_Property, 180, ePT_Site, 8, "Sq16"},
    {eTT_ZevaderizOdive, 0, 0, -1, "ZevaderizOdive"},
    {eTT_Property, 180, ePT_Site, 8, "Sq18"},
    {eTT_Property, 200, ePT_Site, 8, "Sq19"},
    {eTT_Free, 0, 0, -1, "Free"},
    {eTT_Property, 220, ePT_Site, 1, "Sq21"},
    {eTT_Ziruru, 0, 0, -1, "Ziruru"},
    {eTT_Property, 220, ePT_Site, 1, "Sq23"},
    {eTT_Property, 240, ePT_Site, 1, "Sq24"},
    {eTT_Property, 200, ePT_Station, 3, "Sq25"},
    {eTT_Property, 260, ePT_Site, 0, "Sq26"},
    {eTT_Property, 260, ePT_Site, 0, "Sq27"},
    {eTT_Property, 150, ePT_Utility, 2, "Sq28"},
    {eTT_Property, 280, ePT_Site, 0, "Sq29"},
    {eTT_GoTo, 0, 0, -1, "GoToJail"},
    {eTT_Property, 300, ePT_Site, 9, "Sq31"},
    {eTT_Property, 300, ePT_Site, 9, "Sq32"},
    {eTT_ZevaderizOdive, 0, 0, -1, "ZevaderizOdive"},
    {eTT_Property, 320, ePT_Site, 9, "Sq34"},
    {eTT_Property, 200, ePT_Station, 3, "Sq35"},
    {eTT_Ziruru, 0, 0, -1, "Ziruru"},
    {eTT_Property, 350, ePT_Site, 4, "Sq37"},
    {eTT_Tax, 100, 0, -1, "Tax"},
    {eTT_Property, 400, ePT_Site, 4, "Sq39"},
};

// A board scene that records what the rules ask of it.
class FakeBoardScene : public iBoardSceneServices {
public:
    FakeBoardScene() {
        for (const SquareSpec& s : kStandardBoard) {
            mTiles.emplace_back(s.type, s.value, s.propertyType, s.group, s.name);
        }
    }

    cVNGameSceneTile* GetSceneTile(std::int32_t index) override {
        return index >= 0 && index < static_cast<std::int32_t>(mTiles.size()) ? &mTiles[index] : nullptr;
    }
    bool IsQVEdition() const override { return mQuickPlay; }
    void SetSimulator(Vant::cVNSimulator*) override {}
    void PurchaseProperty(Vant::cVNBasePlayer* owner, cVNTile* tile) override { mPurchases.push_back({owner, tile}); }
    void ShowPropertyVantorFlag(cVNPropertyTile* property) override { mFlags.push_back(property); }
    void ActivateToken(std::int32_t token, std::int32_t tile) override { mTokens.push_back({token, tile}); }
    void ClearAllDice() override {}
    void TeleportMrVant(std::int32_t, bool) override {}
    void TokenAddToTile(std::int32_t, cVNSquareDescription*, bool, bool) override {}
    void TokenSwitchOff(std::int32_t) override {}
    float TokenGetYPos(std::int32_t) const override { return 0.0f; }
    void StartDiceRoll(std::uint32_t, std::int32_t, std::int32_t) override {}
    void ChangeToOverheadCamera(bool, bool, std::int32_t) override {}
    const char* GetMrVantCameraName(std::int32_t) const override { return "Camera"; }
    void MrVantSayAuctionNewBid() override {}
    void MrVantLeaveAuctionMode() override {}
    void PutPlayerInJail(Vant::cVNBasePlayer*) override {}
    void CollectStamp(cVNPropertyTile*, Vant::cVNBasePlayer*) override {}
    void ActivateCounterPlanMarkers() override {}
    bool AreAllDiceStatesSet(std::int32_t, cVNDie::eDieState, std::int32_t) const override { return true; }
    void DieFlyToPlayerCorner(std::int32_t, std::int32_t) override {}
    void DiceZoom(std::int32_t, std::int32_t, std::int32_t) override {}
    void DiceHide(std::int32_t, std::int32_t) override {}
    void ManagerInit(Vant::cVNSimulator*) override {}
    void TriggerEvent(Vant::eVNEvent, Vant::cVNPlayerState*, cVNTile*, bool, bool) override {}
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const*, Vant::cVNBasePlayer* const*) override {}
    bool IsPausedForEvent() const override { return false; }
    void SwitchToScreen(std::uint32_t) override {}
    void ChangeCamera(const char*, bool, float) override {}
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS, Vant::cVNBasePlayer*, std::uint32_t, std::uint32_t,
                            const Param* const*) override {}
    void ClearGameMessage() override {}
    bool DisplayGamePopup(std::uint32_t, Vant::cVNBasePlayer*, std::int32_t) override { return false; }
    void SetupMessagePopup(std::int32_t, std::int32_t, std::int32_t, Vant::cVNBasePlayer*) override {}
    void DisplayMessagePopupText(const char16_t*) override {}
    void DisplayMessagePopupKey(const char*, std::uint32_t, const Param* const*) override {}
    void DisplayMessagePopupFormat(const char16_t*, std::uint32_t, const Param* const*) override {}
    bool IsPausedForMessage() const override { return false; }
    Vant::GotoJainAnim& GetGotoJailAnim() override { return mGotoJail; }
    bool UpdateGotoJailAnim() override { return true; }
    void StartEndGameAction(bool) override {}

    std::vector<cVNGameSceneTile> mTiles;
    bool mQuickPlay = false;
    std::vector<std::pair<Vant::cVNBasePlayer*, cVNTile*>> mPurchases;
    std::vector<cVNPropertyTile*> mFlags;
    std::vector<std::pair<std::int32_t, std::int32_t>> mTokens;
    Vant::GotoJainAnim mGotoJail;
};

// The string database: key to text; a key without text has none.
class FakeStrings : public iStringManagerServices {
public:
    const char16_t* GetStringFromDatabase(const char* key) override {
        const auto found = mTexts.find(key);
        return found != mTexts.end() ? found->second.c_str() : nullptr;
    }
    const char16_t* GetString(const char* key) override { return GetStringFromDatabase(key); }
    std::map<std::string, std::u16string> mTexts;
};

// One profile, whose theme and set-up the tests set.
class FakeSave : public iSaveServices {
public:
    cVantorProfile* GetSlot() override { return &mProfile; }
    std::uint32_t GetManagerFlags() const override { return 2; }
    cVantorProfile mProfile;
};

// Seat n plays controller n; every controller takes awards.
class FakeControllers : public iInputServices {
public:
    FakeControllers() {
        Vant::gAchievementManager.Init();
        for (bool& initialised : Vant::gAchievementManager.m_bPlayerInitialised) {
            initialised = true;
        }
    }
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    int GetControllerIndexFromPlayerIndex(int player) const override { return player; }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}

    // Awards queued since the last call, as (controller, achievement), and the queue emptied.
    std::vector<std::pair<int, unsigned>> TakeAwards() {
        std::vector<std::pair<int, unsigned>> awards;
        Vant::cVNAchievementManager& m = Vant::gAchievementManager;
        for (std::int32_t i = 0; i < m.m_NumWaitingUnlocks; ++i) {
            awards.push_back({m.m_WaitingUnlocks[i].gamerIndex, m.m_WaitingUnlocks[i].achievement});
        }
        m.Init();
        for (bool& initialised : m.m_bPlayerInitialised) {
            initialised = true;
        }
        return awards;
    }
};

// One row of the property-values table.
struct ValuesRow {
    std::string name;
    std::int32_t mortgage;
    std::int32_t rents[6];
    std::int32_t building;
};

// The table's text: a header line, then "name,group,price,mortgage,rent0..rent5,building".
inline std::string MakeValuesTable(const std::vector<ValuesRow>& rows) {
    std::string text = "Name,Group,Price,Mortgage,Rent,House1,House2,House3,House4,Hotel,Building\n";
    for (const ValuesRow& r : rows) {
        char line[256];
        std::snprintf(line, sizeof line, "%s,x,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", r.name.c_str(), 2 * r.mortgage,
                      r.mortgage, r.rents[0], r.rents[1], r.rents[2], r.rents[3], r.rents[4], r.rents[5], r.building);
        text += line;
    }
    return text;
}

// A row for every property of the standard board: mortgage half the scene price, rents 1 to 6 times
// a tenth of the price, building cost half the price.
inline std::vector<ValuesRow> StandardValues() {
    std::vector<ValuesRow> rows;
    for (const SquareSpec& s : kStandardBoard) {
        if (s.type != eTT_Property) {
            continue;
        }
        const std::int32_t tenth = s.value / 10;
        rows.push_back(
            {s.name, s.value / 2, {tenth, 2 * tenth, 3 * tenth, 4 * tenth, 5 * tenth, 6 * tenth}, s.value / 2});
    }
    return rows;
}

// The injected-asset store holding one table for the life of the object.
class ScopedValuesTable {
public:
    explicit ScopedValuesTable(std::string text) : mPrevious(Vant::GameStateHelpers::GetInjectedAssetFinder()) {
        Current() = std::move(text);
        Vant::GameStateHelpers::SetInjectedAssetFinder(&Find);
    }
    ~ScopedValuesTable() { Vant::GameStateHelpers::SetInjectedAssetFinder(mPrevious); }
    ScopedValuesTable(const ScopedValuesTable&) = delete;
    ScopedValuesTable& operator=(const ScopedValuesTable&) = delete;

private:
    static std::string& Current() {
        static std::string text;
        return text;
    }
    static bool Find(const char*, void** data, std::uint32_t& size, std::uint32_t& id) {
        *data = Current().data();
        size = static_cast<std::uint32_t>(Current().size());
        id = 0;
        return true;
    }
    Vant::GameStateHelpers::InjectedAssetFinder mPrevious;
};

// Everything a game state needs around it, installed for the life of the object.
struct RulesWorld {
    RulesWorld() : scene(&board), strings(&texts), saveSlot(&save), input(&controllers) {
        // Profile defaults are theme 0; the tests run on a unit-money theme unless they say otherwise.
        save.mProfile.mClassicGameSlot.mLoadData.SetTheme(cVantorProfile::LoadData::THEME_CLASSIC);
    }
    void SetTheme(cVantorProfile::LoadData::eTheme theme) { save.mProfile.mClassicGameSlot.mLoadData.SetTheme(theme); }

    FakeBoardScene board;
    FakeStrings texts;
    FakeSave save;
    FakeControllers controllers;
    ScopedService<iBoardSceneServices> scene;
    ScopedService<iStringManagerServices> strings;
    ScopedService<iSaveServices> saveSlot;
    ScopedService<iInputServices> input;
};

// A Classic game on the standard board with the standard values, seated from a cleared save.
struct LoadedGame {
    explicit LoadedGame(cVantorProfile::LoadData::eTheme theme = cVantorProfile::LoadData::THEME_CLASSIC)
        : table(MakeValuesTable(StandardValues())) {
        world.SetTheme(theme);
        rules.SetDefaults(theme);
        state.Load(&world.board);
        cVNBoardSaveData save;
        save.ClearTurn();
        state.Initialise(world.save.mProfile.mClassicGameSlot.mLoadData, &save, &rules);
        world.controllers.TakeAwards();
    }
    ~LoadedGame() { state.Deinit(); }
    LoadedGame(const LoadedGame&) = delete;
    LoadedGame& operator=(const LoadedGame&) = delete;

    // The property at a board position.
    cVNPropertyTile* At(std::int32_t position) { return state.GetProperty(state.GetPropertyID(position)); }
    Vant::cVNPlayerState* Seat(std::uint32_t seat) { return state.GetPlayer(seat); }

    RulesWorld world;
    ScopedValuesTable table;
    cVantorProfile::ClassicRuleSet rules;
    Vant::cVNCGameState state;
};

}  // namespace rules_test
