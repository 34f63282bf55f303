// The 3-D board of a game in progress: the board module. It owns the 40 scene squares, the tokens, the
// sixteen dice and the board's effect arrays, takes in the board entities of the level, throws dice for
// the rules engine and reports their values once they rest. Each simulation step, between StartGame and
// FinishGame only, it updates the dice, the scene actions and the scene events and reports resting dice;
// each render pass it keeps the frame's view for the dice. The rules engine reaches it through the
// iBoardSceneServices slot, the board entities through the iBoardEntityHooks slot, the dice find their
// entities through the iDieEntityResolver slot; the module pass Init installs all three.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/core/start_up_object.h"
#include "framework/modules/module.h"
#include "framework/modules/render_scene.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/counters/game_scene_counter.h"
#include "game/scene/dice/die.h"
#include "game/scene/dice/hybrid_die_entity.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/tiles/game_scene_tile.h"
#include "game/scene/tokens/game_scene_token.h"
#include "world/effects/effect_array.h"

namespace Vant {
class cVNGameState;
}  // namespace Vant

class cVNAction;

class cVNGameSceneBoard final : public iBoardSceneServices, public iBoardEntityHooks {
public:
    static constexpr std::int32_t kNumTokens = 30;
    static constexpr std::int32_t kNumDice = cVNDie::kNumDice;
    static constexpr std::int32_t kNumPlayers = 4;
    static constexpr std::int32_t kPriority = -1;  // before every module of priority 0
    static constexpr const char* kModuleName = "VNGameSceneBoard";

    // The board's extent in world units.
    struct Dimensions {
        float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f, zmin = 0.0f, zmax = 0.0f;
    };

    // The board's effect arrays: template entity and pool size.
    enum eEffect : std::int32_t {
        eFX_MoneyBurst,
        eFX_Placed,
        eFX_Removed,
        eFX_VantorFormed,
        eFX_HouseFormed,
        eFX_HotelFormed,
        eFX_HouseDestroyed,
        eFX_HotelDestroyed,
        eFX_Fireworks,
        eFX_EarthQuake,
        eFX_CameraShake,
        eFX_NumSingle,
    };
    enum ePlayerEffect : std::int32_t {
        ePFX_Placing,
        ePFX_PlacingCorner,
        ePFX_DieSelection,
        ePFX_DieRemoved,
        ePFX_PieceLocation,
        ePFX_NumPerPlayer,
    };

    cVNGameSceneBoard();
    ~cVNGameSceneBoard() override;
    cVNGameSceneBoard(const cVNGameSceneBoard&) = delete;
    cVNGameSceneBoard& operator=(const cVNGameSceneBoard&) = delete;

    // The module passes (the embedded module object forwards them).
    void ModuleInit();
    void ModuleDeInit();
    void SimUpdate(const cTime& time);
    void RenderUpdate(sRenderScene& scene, const cTime& time);
    [[nodiscard]] iModule& Module() { return mModule; }

    // The game's life (the game module): Init before the level loads, StartGame once it has.
    void Init() override;
    void StartGame() override;
    void FinishGame() override;
    void SetMrVantActive(bool active) override { mbUseMrVantor = active; }
    void SetQVEdition(bool quickPlay) override { mbIsQVEdition = quickPlay; }
    [[nodiscard]] bool IsReady() const { return mbIsReady; }
    [[nodiscard]] std::int32_t GetMaxNumTokens() const { return mMaxNumTokens; }
    [[nodiscard]] Vant::cVNSimulator* GetSimulator() const { return mpSimulator; }
    [[nodiscard]] Vant::cVNGameState* GetGameState() const { return mpGameState; }

    // The board entities of the level.
    void AddTile(cHybridVNTile* tile) override;
    void AddPlayerToken(cHybridVNToken* token) override { mEntities.AddPlayerToken(token); }
    void AddPlayer(cHybridVNPlayer* player) override { mEntities.AddPlayer(player); }
    void SetGeneralRenderInfo(cHybridVNGeneral* general) override { mEntities.SetGeneralRenderInfo(general); }
    void SetBoardHybrid(cHybridVNBoard* board) override { mEntities.SetBoardHybrid(board); }
    [[nodiscard]] const cBoardEntityLists& Entities() const { return mEntities; }
    [[nodiscard]] cHybridVNToken* GetPlayerToken(std::int32_t id) const { return mEntities.GetPlayerToken(id); }
    [[nodiscard]] cHybridVNPlayer* GetPlayer(std::int32_t index) const { return mEntities.GetPlayer(index); }
    [[nodiscard]] Dimensions GetDimensions() const;
    [[nodiscard]] Hybrid* GetEnvironment() const { return mEnvironmentHybrid.GetHybrid(); }
    [[nodiscard]] EffectArray& GetEffectArray(eEffect effect) { return mEffects[static_cast<std::size_t>(effect)]; }
    [[nodiscard]] EffectArray& GetPlayerEffectArray(ePlayerEffect effect, std::int32_t player);
    // A player's die-selection effect: started at a die, moved along with it, stopped (its particles live
    // out their time). A player outside 0-3 has none.
    void TriggerDieSelectionEffect(const cMatrix& at, std::int32_t player);
    void StopDieSelectionEffect(std::int32_t player);
    void UpdateDieSelectionEffectPos(std::int32_t player, const cMatrix& at);

    // The dice.
    [[nodiscard]] cVNBoardDie& GetDie(std::int32_t die) { return mDice[static_cast<std::size_t>(die)]; }
    [[nodiscard]] std::int32_t GetTokenTile(std::int32_t token) const;
    // The pool token of that id; null outside 0-29.
    [[nodiscard]] cVNGameSceneToken* GetToken(std::int32_t id);
    // The player 0-3 whose token id addresses that pool token; -1 for none.
    [[nodiscard]] std::int32_t GetPlayerIDFromToken(const cVNGameSceneToken* token) const;
    // Starts that pool token hopping to a square; a token the board does not step, or a square off the
    // board, moves nothing, so it is at its target at once.
    void MoveToken(std::int32_t token, std::int32_t tile, bool backwards);
    [[nodiscard]] bool IsTokenAtTarget(std::int32_t token) const;
    [[nodiscard]] const sRenderView& GetView() const { return m_View; }

    // iBoardSceneServices
    cVNGameSceneTile* GetSceneTile(std::int32_t index) override;
    [[nodiscard]] bool IsQVEdition() const override { return mbIsQVEdition; }
    void SetSimulator(Vant::cVNSimulator* simulator) override;
    void PurchaseProperty(Vant::cVNBasePlayer* owner, cVNTile* tile) override;
    // The property's complete-set tag for its owner, with the gold rim.
    void ShowPropertyVantorFlag(cVNPropertyTile* property) override;
    void ShowPropertyVantorFlag(Vant::cVNBasePlayer* owner, cVNPropertyTile* property);
    void ActivateToken(std::int32_t token, std::int32_t tile) override;
    void ClearAllDice() override;
    void ResetDice() override;
    void TeleportMrVant(std::int32_t tile, bool teleport) override;
    void TokenAddToTile(std::int32_t token, cVNSquareDescription* tile, bool teleport, bool inJail) override;
    void TokenSwitchOff(std::int32_t token) override;
    [[nodiscard]] float TokenGetYPos(std::int32_t token) const override;
    void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) override;
    // The overhead shot ("Diagonal", or its 4:3 twin), covered by the wipe on the way in or out when asked;
    // a square moves the presenter there under cover, or at once when the shot is already current.
    void ChangeToOverheadCamera(bool in, bool out, std::int32_t tile) override;
    void DoToOverheadCamera(bool in, bool out, std::int32_t tile, bool push);
    void PopOverheadCamera();
    void LeaveCameraForFrontEnd() override;
    [[nodiscard]] std::int32_t GetMrVantTile() const { return mMrVantTile; }
    [[nodiscard]] const char* GetMrVantCameraName(std::int32_t tile) const override;
    void MrVantSayAuctionNewBid() override;
    void MrVantLeaveAuctionMode() override;
    void MrVantEnterAuctionMode() override;
    void PutPlayerInJail(Vant::cVNBasePlayer* player) override;
    void CollectStamp(cVNPropertyTile*, Vant::cVNBasePlayer*) override {}
    // A marker over every counter and, in a Classic game, over every player's token, in its player's colour.
    void ActivateCounterPlanMarkers() override;
    void DeactivateCounterPlanMarkers();
    // Quick play's counters: one slot per square. A player outside 0-3, or one without a token or marker
    // entity, gets no counter.
    void PlaceCounter(std::int32_t player, std::int32_t tile, bool animate, bool effect) override;
    void ShowPlayerCardResult(std::int32_t seat, std::int32_t numCounters, const std::int32_t* positions) override;
    void ResetCounter(std::int32_t tile) override;
    // Both positions taken modulo 40: the counter on the first moves, dropping, onto the second.
    void MoveCounter(std::int32_t fromTile, std::int32_t toTile);
    [[nodiscard]] cVNGameSceneCounter* GetCounter(std::int32_t tile);
    // The placing glow of a player's counter on a square (a corner has its own), and the removed burst.
    void TriggerPlacingEffect(std::int32_t tile, std::int32_t player);
    void StopPlacingEffect(std::int32_t tile, std::int32_t player);
    void TriggerRemovedEffect(const cVNTile* tile);
    void TriggerEndFireWorks();
    void TriggerCameraShake();
    void TriggerVantorFormedEffect(const cVector& position, std::int32_t n);
    void UpdateVantorFormedEffect(const cVector& position, std::int32_t n);
    void EnableDiceShaking(std::int32_t player) override { mPlayerShakingDice = player; }
    void DisableDiceShaking() override { mPlayerShakingDice = -1; }

    [[nodiscard]] bool AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state,
                                           std::int32_t numDice) const override;
    void DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) override;
    void DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t placementOffset) override;
    void DiceHide(std::int32_t firstDie, std::int32_t numDice) override;

    void ManagerInit(Vant::cVNSimulator* simulator) override;
    void ManagerDeinit() override;
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool bShowStamp,
                      bool flag) override;
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const* before, Vant::cVNBasePlayer* const* after) override;
    [[nodiscard]] bool IsPausedForEvent() const override;
    void ShowingNonInGameScreen(bool showing) override;

    void SwitchToScreen(std::uint32_t screen) override;
    void ChangeCamera(const char* name, bool a, float b) override;
    void CameraInit(std::int32_t gameMode) override;
    void CameraDeinit() override;
    void CameraSystemInit() override;
    void CameraSystemDeinit() override;
    // The message box.
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus, std::uint32_t message,
                            std::uint32_t numParams, const Param* const* params) override;
    void ClearGameMessage() override;
    bool DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer* focus, std::int32_t value) override;
    void SetupMessagePopup(std::int32_t titleBar, std::int32_t cardType, std::int32_t cardColour,
                           Vant::cVNBasePlayer* focus) override;
    void DisplayMessagePopupText(const char16_t* text) override;
    void DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) override;
    void SetCurrentDialogMessage(std::uint32_t message, std::uint32_t numParams, const Param* const* params) override;
    bool SetupReminder(Vant::cVNBasePlayer* player, std::uint32_t message, std::uint32_t numParams,
                       const Param* const* params) override;
    void DisplayReminder() override;
    void ClearReminder() override;
    void DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams,
                                   const Param* const* params) override;
    void DisplayChoicePopup(Vant::cVNBasePlayer* focus, std::uint32_t message, const char* button1, const char* button2,
                            std::uint32_t numParams, const Param* const* params) override;
    void DisplayChoiceDialog(Vant::cVNBasePlayer* focus, std::int32_t titleBar, std::uint32_t message,
                             const char* const* buttons, std::int32_t numButtons, std::uint32_t numParams,
                             const Param* const* params) override;
    std::int32_t GetChoicePopupResult() override;
    void ClearMessagePause() override;
    void MessageBoxInit(std::int32_t gameMode) override;
    void MessageBoxDeinit() override;
    void MessageBoxUpdate() override;
    [[nodiscard]] bool IsPausedForMessage() const override;
    [[nodiscard]] bool IsModalDialogUp() const override;
    Vant::GotoJainAnim& GetGotoJailAnim() override { return mGotoJailAnim; }
    bool UpdateGotoJailAnim() override;
    void StartEndGameAction(bool humanWinner) override;
    void StartFlyByAction() override;
    [[nodiscard]] bool IsFlyByActionActive() const override;
    [[nodiscard]] bool IsActionActive() const override;
    void CancelCurrentAction() override;
    // The pointer picks (forwarded to gpBoardSelections; nothing without it).
    void SelectionsReset() override;
    void SetTileSelectionInputs(bool process) override;
    void StartTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                            cVNTile* const* properties, bool showAllPropInfo) override;
    void StartMultiTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                                 cVNTile* const* properties, bool showAllPropInfo) override;
    void StartAccountsTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                                    cVNTile* const* properties, bool showAllPropInfo) override;
    std::int32_t TakeTileSelectionResult() override;
    [[nodiscard]] bool IsTileSelectionActive() const override;
    void SetTileSelectionResult(std::int32_t value) override;
    void CloseTileSelection() override;
    void StartDieSelection(Vant::cVNPlayerState* player) override;
    std::int32_t TakeDieSelectionResult() override;
    [[nodiscard]] bool IsDieSelectionActive() const override;
    void CloseDieSelection() override;
    void StartForcedDieSelection(Vant::cVNPlayerState* player, std::int32_t value) override;
    [[nodiscard]] bool IsForcedDieSelectionActive() const override;
    void StartSelectingPlayer(std::int32_t player, const std::int32_t* players, std::int32_t count) override;
    void StopSelectingPlayer() override;
    [[nodiscard]] std::int32_t GetSelectedCorner() const override;
    void StartPlayerSelection(Vant::cVNPlayerState* player, const std::int32_t* seats, std::int32_t count) override;
    std::int32_t TakePlayerSelectionResult() override;
    [[nodiscard]] bool IsPlayerSelectionActive() const override;
    void ClosePlayerSelection() override;

private:
    class ModuleHook final : public iModule {
    public:
        explicit ModuleHook(cVNGameSceneBoard& board) : mBoard(board) {}
        [[nodiscard]] const char* GetpModuleName() const override { return kModuleName; }
        [[nodiscard]] int GetPriority() const override { return kPriority; }
        eCallResult Init() override;
        eCallResult DeInit() override;
        eCallResult SimUpdate(const cTime& time) override;
        eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;

    private:
        cVNGameSceneBoard& mBoard;
    };

    [[nodiscard]] bool DiceInRange(std::int32_t firstDie, std::int32_t numDice) const;
    void ReportRestingDice();
    void CreateEffectArrays();
    void DestroyEffectArrays();

    ModuleHook mModule{*this};
    sRenderView m_View;
    std::array<cVNBoardDie, kNumDice> mDice{};
    std::int32_t mPlayerShakingDice = -1;
    std::int32_t mStartDie = 0;
    std::int32_t mMaxNumTokens = 6;
    std::array<std::int32_t, kNumTokens> mTokenTiles{};
    std::array<cVNGameSceneTile, kNumTiles> mTiles{};
    std::array<cVNGameSceneToken, kNumTokens> mTokens{};
    std::array<cVNGameSceneCounter, kNumTiles> mCounters{};
    std::int32_t mRemovedEffects = 0;  // removed bursts so far in the run: the next takes the pool's next entry
    HybridRef mEnvironmentHybrid;
    Vant::cVNSimulator* mpSimulator = nullptr;
    Vant::cVNGameState* mpGameState = nullptr;
    std::int32_t mPlayerRollingDie = -1;
    std::int32_t mNumRollingDice = 0;
    bool mbThrowSeen = false;  // the throw has had its first step
    std::int32_t mMrVantTile = 0;
    cBoardEntityLists mEntities;
    cHybridDieResolver mDieResolver;
    bool mbUseMrVantor = false;
    bool mbIsReady = false;
    bool mbIsQVEdition = false;
    std::array<EffectArray, eFX_NumSingle> mEffects{};
    std::array<EffectArray, ePFX_NumPerPlayer * kNumPlayers> mPlayerEffects{};
    Vant::GotoJainAnim mGotoJailAnim;
    bool mbEndGameStarted = false;
    cVNAction* mpFlyByAction = nullptr;  // the intro fly-by once started
};

// The presenter lives above the board module; once linked in he installs these and the board runs them in
// quick play: his step first in each simulation step, his start with each game, his placing on a square.
struct sBoardPresenterHooks {
    void (*simUpdate)() = nullptr;
    // Every game resets him; only a game he presents registers his entities.
    void (*startGame)(bool presenting) = nullptr;
    void (*teleport)(std::int32_t tile) = nullptr;
    void (*sayAuctionNewBid)() = nullptr;
    void (*enterAuction)() = nullptr;
    void (*leaveAuction)() = nullptr;
    // One step of the go-to-jail animation; true once it is over.
    bool (*updateGotoJail)(Vant::GotoJainAnim& anim) = nullptr;
};
inline sBoardPresenterHooks gBoardPresenterHooks;

// The scene camera and the board camera system live above the board module too; once linked in they
// install these, and the board forwards its camera calls to them.
struct sBoardCameraHooks {
    void (*switchToScreen)(std::uint32_t screen) = nullptr;
    void (*changeCamera)(const char* name) = nullptr;
    void (*init)(std::int32_t gameMode) = nullptr;
    void (*deinit)() = nullptr;
    void (*systemInit)() = nullptr;
    void (*systemDeinit)() = nullptr;
    // The overhead shot: changed to (or pushed), and popped.
    void (*toOverhead)(bool in, bool out, std::int32_t tile, bool push) = nullptr;
    void (*popOverhead)() = nullptr;
    void (*resetOverhead)() = nullptr;  // a new game starts off the overhead shot
    // The front end took the world camera: off the overhead shot, the current entry's transition dropped.
    void (*leaveForFrontEnd)() = nullptr;
};
inline sBoardCameraHooks gBoardCameraHooks;

// The board module of the program.
extern StartUpObject<cVNGameSceneBoard> gVnGameSceneBoardStartUp;  // built by the program's start-up
extern cVNGameSceneBoard& gVnGameSceneBoard;
