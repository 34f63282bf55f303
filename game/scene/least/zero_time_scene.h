// The board scene that takes no time, for the text game and the rules tests; it shows nothing but what
// the rules engine reads back: the 40 scene squares, the tokens and
// the thrown dice, the ownership tags and the complete-set flags. Presentation finishes at once (stamps
// are down as soon as they are placed, nothing holds the rules). Thrown dice never rest in the step
// they were thrown: a throw rests in the first update that begins with it already rolling (pending at
// the end of an earlier update). The dice of a go (thrown while the game is in its dice-roll step) show
// the faces the simulator drew; every other throw draws from the dice channel.
// The end-of-go event, once presented, ends the Classic simulator's round on the next update.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/services/board_scene_services.h"
#include "game/scene/tiles/game_scene_tile.h"

class cVNZeroTimeScene : public iBoardSceneServices {
public:
    static constexpr std::int32_t kNumTokens = 30;

    // One square of the board data: kind, price or tax, property kind, colour group, name key.
    struct SquareData {
        std::int32_t type;
        std::int32_t value;
        std::int32_t propertyType;
        std::int32_t group;
        const char* name;
    };

    // Sets the 40 squares in board order; false (nothing changed) for another count.
    void SetSquares(const SquareData (&squares)[kNumTiles]);
    bool SetSquares(std::vector<cVNGameSceneTile> tiles);
    void SetQVEdition(bool quickPlay) override { mbIsQVEdition = quickPlay; }
    // The scene's step, once per simulation step after the simulator's: rests the dice of a throw that
    // was already rolling and reports them, then ends a presented go.
    virtual void Update();

    // Where a token stands (-1 when it is off the board).
    [[nodiscard]] std::int32_t GetTokenTile(std::int32_t token) const;
    [[nodiscard]] std::int32_t GetDieFace(std::int32_t die) const;
    [[nodiscard]] const cVNPropertyTile* GetLastPurchase() const { return mpLastPurchase; }
    [[nodiscard]] Vant::cVNSimulator* GetSimulator() const { return mpSimulator; }
    [[nodiscard]] std::int32_t GetNumVantorFlags() const { return static_cast<std::int32_t>(mVantorFlags.size()); }

    cVNGameSceneTile* GetSceneTile(std::int32_t index) override;
    [[nodiscard]] bool IsQVEdition() const override { return mbIsQVEdition; }
    void SetSimulator(Vant::cVNSimulator* simulator) override { mpSimulator = simulator; }
    void PurchaseProperty(Vant::cVNBasePlayer* owner, cVNTile* tile) override;
    void ShowPropertyVantorFlag(cVNPropertyTile* property) override;
    void ActivateToken(std::int32_t token, std::int32_t tile) override;
    void ClearAllDice() override;
    void TeleportMrVant(std::int32_t tile, bool) override { mMrVantTile = tile; }
    void TokenAddToTile(std::int32_t token, cVNSquareDescription* tile, bool, bool) override;
    void TokenSwitchOff(std::int32_t token) override { ActivateToken(token, -1); }
    [[nodiscard]] float TokenGetYPos(std::int32_t) const override { return 0.0f; }
    void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) override;
    void ChangeToOverheadCamera(bool, bool, std::int32_t) override {}
    [[nodiscard]] const char* GetMrVantCameraName(std::int32_t) const override { return "MrVantCamera"; }
    void MrVantSayAuctionNewBid() override {}
    void MrVantLeaveAuctionMode() override {}
    void PutPlayerInJail(Vant::cVNBasePlayer* player) override;
    void CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer* player) override;
    void ActivateCounterPlanMarkers() override {}
    [[nodiscard]] bool AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state,
                                           std::int32_t numDice) const override;
    void DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) override;
    void DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t) override;
    void DiceHide(std::int32_t firstDie, std::int32_t numDice) override;
    void ManagerInit(Vant::cVNSimulator* simulator) override { mpSimulator = simulator; }
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState*, cVNTile*, bool, bool) override;
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const*, Vant::cVNBasePlayer* const*) override {}
    [[nodiscard]] bool IsPausedForEvent() const override { return false; }
    void SwitchToScreen(std::uint32_t) override {}
    void ChangeCamera(const char*, bool, float) override {}
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS, Vant::cVNBasePlayer*, std::uint32_t message, std::uint32_t,
                            const Param* const*) override {
        mLastMessage = static_cast<std::int32_t>(message);
    }
    void ClearGameMessage() override { mLastMessage = -1; }
    bool DisplayGamePopup(std::uint32_t, Vant::cVNBasePlayer*, std::int32_t) override { return false; }
    void SetupMessagePopup(std::int32_t, std::int32_t, std::int32_t, Vant::cVNBasePlayer*) override {}
    void DisplayMessagePopupText(const char16_t*) override {}
    void DisplayMessagePopupKey(const char*, std::uint32_t, const Param* const*) override {}
    void DisplayMessagePopupFormat(const char16_t*, std::uint32_t, const Param* const*) override {}
    [[nodiscard]] bool IsPausedForMessage() const override { return false; }
    Vant::GotoJainAnim& GetGotoJailAnim() override { return mGotoJailAnim; }
    bool UpdateGotoJailAnim() override;
    void StartEndGameAction(bool humanWinner) override;

    // The tile selection of a human seat (the board's tile-selection action): over the accounts screen a
    // pick opens the square's popup, otherwise it is the result the client takes. The pointer's pick of a
    // square arrives through SelectTile; Update answers the accounts screen's request to close.
    void StartTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                            cVNTile* const* properties, bool showAllPropInfo) override;
    std::int32_t TakeTileSelectionResult() override;
    [[nodiscard]] bool IsTileSelectionActive() const override;
    [[nodiscard]] bool IsActionActive() const override;
    void SetTileSelectionResult(std::int32_t value) override;
    void CloseTileSelection() override;
    void SelectTile(std::int32_t position);

    std::int32_t mLastMessage = -1;
    bool mbEndGameStarted = false;
    bool mbHumanWinner = false;

private:
    struct PendingThrow {
        bool active = false;
        bool rolling = false;  // already pending when an update ended: rests in the next one
        std::uint32_t player = 0;
        std::int32_t numDice = 0;
        std::int32_t firstDie = 0;
    };

    // The faces of a throw: the simulator's drawn dice for the roll of a go, else the dice channel.
    void RestDice(const PendingThrow& thrown, std::int32_t* faces) const;
    [[nodiscard]] static bool AccountsScreenUp();
    static void FollowAccountsScreen();

    std::array<cVNGameSceneTile, kNumTiles> mTiles{};
    bool mbEndOfGoPresented = false;
    bool mbIsQVEdition = false;
    Vant::cVNSimulator* mpSimulator = nullptr;
    std::array<std::int32_t, kNumTokens> mTokenTiles{};
    std::array<std::int32_t, cVNDie::kNumDice> mDieFaces{};
    std::array<cVNDie::eDieState, cVNDie::kNumDice> mDieStates{};
    PendingThrow mThrow;
    std::int32_t mMrVantTile = 0;
    const cVNPropertyTile* mpLastPurchase = nullptr;
    std::vector<const cVNPropertyTile*> mVantorFlags;
    Vant::GotoJainAnim mGotoJailAnim;
};
