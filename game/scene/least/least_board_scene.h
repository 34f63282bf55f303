// The least board scene: what the rules engine needs of the 3-D board when there is none. Its squares
// come from a board table; presentations end at once; thrown dice come to rest on the next update,
// showing the values the simulator drew; game messages and popups are printed as text lines, and at
// the end of every go the board is printed by the board text device before the go ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "game/scene/board_scene_services.h"
#include "game/scene/cli/text_render_device.h"

class cVNLeastBoardScene : public iBoardSceneServices {
public:
    cVNLeastBoardScene();

    void SetTiles(std::vector<cVNGameSceneTile> tiles) { mTiles = std::move(tiles); }
    // The scene's own step, once per simulation step after the simulator's.
    void Update();

    cVNGameSceneTile* GetSceneTile(std::int32_t index) override;
    [[nodiscard]] bool IsQVEdition() const override { return false; }
    void SetSimulator(Vant::cVNSimulator* simulator) override { mSimulator = simulator; }
    void PurchaseProperty(Vant::cVNBasePlayer*, cVNTile* tile) override;
    void ShowPropertyVantorFlag(cVNPropertyTile*) override {}
    void ActivateToken(std::int32_t, std::int32_t) override {}
    void ClearAllDice() override;
    void TeleportMrVant(std::int32_t, bool) override {}
    void TokenAddToTile(std::int32_t, cVNGameSceneTile*, bool, bool) override {}
    void TokenSwitchOff(std::int32_t) override {}
    [[nodiscard]] float TokenGetYPos(std::int32_t) const override { return 0.0f; }
    void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) override;
    void ChangeToOverheadCamera(bool, bool, std::int32_t) override {}
    [[nodiscard]] const char* GetMrVantCameraName(std::int32_t) const override { return ""; }
    void MrVantSayAuctionNewBid() override {}
    void MrVantLeaveAuctionMode() override {}
    void PutPlayerInJail(Vant::cVNBasePlayer*) override {}
    void CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer* player) override;
    void ActivateCounterPlanMarkers() override {}
    [[nodiscard]] bool AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state,
                                           std::int32_t numDice) const override;
    void DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) override;
    void DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t) override;
    void DiceHide(std::int32_t firstDie, std::int32_t numDice) override;
    void ManagerInit(Vant::cVNSimulator* simulator) override { mSimulator = simulator; }
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState*, cVNTile* tile, bool, bool) override;
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const*, Vant::cVNBasePlayer* const*) override {}
    [[nodiscard]] bool IsPausedForEvent() const override { return false; }
    void SwitchToScreen(std::uint32_t) override {}
    void ChangeCamera(const char*, bool, float) override {}
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS, Vant::cVNBasePlayer*, std::uint32_t message,
                            std::uint32_t numParams, const Param* const* params) override;
    void ClearGameMessage() override {}
    bool DisplayGamePopup(std::uint32_t, Vant::cVNBasePlayer*, std::int32_t) override { return false; }
    void SetupMessagePopup(std::int32_t, std::int32_t, std::int32_t, Vant::cVNBasePlayer*) override {}
    void DisplayMessagePopupText(const char16_t* text) override;
    void DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) override;
    void DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams, const Param* const* params) override;
    [[nodiscard]] bool IsPausedForMessage() const override { return false; }
    Vant::GotoJainAnim& GetGotoJailAnim() override { return mGotoJail; }
    bool UpdateGotoJailAnim() override { return true; }
    void StartEndGameAction(bool) override {}

    // Prints the board and the seats in play now.
    void PrintBoard();

private:
    struct Throw {
        std::uint32_t player;
        std::int32_t numDice;
        std::int32_t firstDie;
    };
    void SetDice(std::int32_t first, std::int32_t count, std::int32_t state);
    void PrintTemplate(const char16_t* format, std::uint32_t numParams, const Param* const* params);

    std::vector<cVNGameSceneTile> mTiles;
    Vant::cVNSimulator* mSimulator = nullptr;
    std::deque<Throw> mThrows;
    std::size_t mThrowsBeforeThisStep = 0;
    std::int32_t mDice[cVNDie::kNumDice];
    bool mEndOfGoPending = false;
    Vant::GotoJainAnim mGotoJail;
    cVNBoardCLIRenderDevice mBoardDevice;
};
