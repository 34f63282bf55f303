// A board scene that only records what the screens ask of it (choice pop-ups, corner and tile selection)
// and answers as the test tells it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/format/locale.h"
#include "game/scene/board_scene_services.h"

namespace ScreenTest {

class ChoiceBoard final : public iBoardSceneServices {
public:
    struct Choice {
        std::uint32_t message;
        std::string button1;
        std::string button2;
        std::vector<std::u16string> params;
    };

    void DisplayChoicePopup(Vant::cVNBasePlayer*, std::uint32_t message, const char* button1, const char* button2,
                            std::uint32_t numParams, const Param* const* params) override {
        Choice c{message, button1 != nullptr ? button1 : "", button2 != nullptr ? button2 : "", {}};
        for (std::uint32_t i = 0; i < numParams; ++i) {
            char16_t text[64] = {};
            char16_t* end = params[i]->FormatInto(text, 63);
            c.params.emplace_back(text, end != nullptr ? end : text);
        }
        choices.push_back(c);
    }
    std::int32_t GetChoicePopupResult() override {
        const std::int32_t answer = result;
        result = kNoChoice;
        return answer;
    }

    void StartSelectingPlayer(std::int32_t player, const std::int32_t* players, std::int32_t count) override {
        selecting = player;
        cornerChoices.assign(players, players + count);
    }
    void StopSelectingPlayer() override { selecting = -1; }
    [[nodiscard]] std::int32_t GetSelectedCorner() const override { return corner; }
    void StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t count,
                            cVNTile* const* properties) override {
        tileActive = true;
        tiles.assign(properties, properties + count);
    }
    std::int32_t TakeTileSelectionResult() override {
        const std::int32_t taken = tileResult;
        tileResult = -1;
        return taken;
    }
    [[nodiscard]] bool IsTileSelectionActive() const override { return tileActive; }
    void SetTileSelectionResult(std::int32_t value) override { tileResult = value; }
    void CloseTileSelection() override { tileActive = false; }

    cVNGameSceneTile* GetSceneTile(std::int32_t) override { return nullptr; }
    bool IsQVEdition() const override { return false; }
    void SetSimulator(Vant::cVNSimulator*) override {}
    void PurchaseProperty(Vant::cVNBasePlayer*, cVNTile*) override {}
    void ShowPropertyVantorFlag(cVNPropertyTile*) override {}
    void ActivateToken(std::int32_t, std::int32_t) override {}
    void ClearAllDice() override {}
    void TeleportMrVant(std::int32_t, bool) override {}
    void TokenAddToTile(std::int32_t, cVNGameSceneTile*, bool, bool) override {}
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

    std::vector<Choice> choices;
    std::int32_t result = kNoChoice;
    std::int32_t selecting = -1;  // the seat choosing by corner, -1 none
    std::vector<std::int32_t> cornerChoices;
    std::int32_t corner = -1;
    bool tileActive = false;
    std::vector<cVNTile*> tiles;
    std::int32_t tileResult = -1;
    Vant::GotoJainAnim mGotoJail;
};

}  // namespace ScreenTest
