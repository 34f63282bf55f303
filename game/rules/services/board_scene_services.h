// What the rules engine calls of the board scene: the board and its 40 scene tiles, tokens, dice and
// presenter, the scene event manager, the message box, the scene camera, the go-to-jail animation and
// the end-of-game action. The scene answers through the simulator's call-backs (DiceRollFinished,
// EndRound). Callers check the slot: with no scene installed nothing is shown and nothing waits.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/core/service.h"

class cVNPropertyTile;
class cVNSquareDescription;
class cVNTile;

namespace Vant {
class cVNSimulator;
class cVNBasePlayer;
class cVNPlayerState;
namespace Locale {
class Param;
}  // namespace Locale

enum eVNEvent : std::int32_t {
    eVNE_BeginGame = 0,
    eVNE_BeginRound = 1,
    eVNE_EndRound = 2,
    eVNE_ShowPodium = 3,
    eVNE_HighlightPlayer = 4,
    eVNE_ShowPlayerCardResult = 5,
    eVNE_HideCurrentCardResult = 6,
    eVNE_RollDice = 7,
    eVNE_AllDicePicked = 8,
    eVNE_BeginPlacingCounters = 9,
    eVNE_UnownedPropertyTransferred = 10,
    eVNE_PropertyTransferred = 11,
    eVNE_PropertiesTransferred = 12,
    eVNE_VantorDestroyed = 13,
    eVNE_VantorFormed = 14,
    eVNE_HouseOrHotelBuilt = 15,
    eVNE_TakeUnownedProperty = 16,
    eVNE_NoPropertiesToGiveAsRent = 17,
    eVNE_MoveMrVant = 18,
    eVNE_BeginTileProcessing = 19,
    eVNE_EndTileProcessing = 20,
    eVNE_MoveToken = 21,
    eVNE_CommentaryTrigger = 22,
    eVNE_PlayerIDCommentaryTrigger = 23,
    eVNE_NumberCommentaryTrigger = 24,
    eVNE_StartAuction = 25,
    eVNE_FinishAuction = 26,
    eVNE_StartAccounts = 27,
    eVNE_StartTrading = 28,
    eVNE_Bankrupt = 29,
    eVNE_ZevaderizOdive = 30,
    eVNE_NumEvents = 31,
};

enum eVN_GAME_MESSAGE_POS : std::int32_t {
    eVNGMPos_DICE_ROLL_SCREEN = 0,
    eVNGMPos_ZOOMED_OUT_BOARD_SCREEN = 1,
    eVNGMPos_ZOOMED_IN_BOARD_SCREEN = 2,
    eVNGMPos_NUM_POS = 3,
};

// The Classic popups the rules engine shows.
enum eVNGamePopup : std::int32_t {
    eCGP_PlayerOrderInstruction = 38,
    eCGP_PlayerOrderTie = 39,
};

// The go-to-jail animation; the simulator arms it through these fields and polls the scene.
struct GotoJainAnim {
    enum eGJA_State : std::int32_t {
        eGJA_State_Off = 0,
        eGJA_State_PlayerOff = 1,
        eGJA_State_PlayerOn = 2,
        eGJA_State_PlayAnim = 3,
    };
    eGJA_State mReady = eGJA_State_Off;
    float mMoveSpeed = 0.0f;
    float mOrigYPos = 0.0f;
    std::uint32_t mHybridRefJail = 0;  // handle of the jail model entity (entity services); 0 for none
    std::int32_t mToken = -1;
    cVNTile* mpDest = nullptr;
    bool mIsOn = false;  // the animation switched the jail model on
};

}  // namespace Vant

struct cVNDie {
    enum eDieState : std::int32_t { DIESTATE_WORLD = 0, DIESTATE_SELECTION = 2, DIESTATE_AT_CORNER = 5 };
    static constexpr std::int32_t kNumDice = 16;
};

class iBoardSceneServices {
public:
    static constexpr std::int32_t kNumTiles = 40;
    using Param = Vant::Locale::Param;

    virtual ~iBoardSceneServices() = default;

    // cVNGameSceneBoard
    virtual cVNSquareDescription* GetSceneTile(std::int32_t index) = 0;  // board order; null outside 0-39
    [[nodiscard]] virtual bool IsQVEdition() const = 0;
    virtual void SetSimulator(Vant::cVNSimulator* simulator) = 0;
    virtual void PurchaseProperty(Vant::cVNBasePlayer* owner, cVNTile* tile) = 0;
    virtual void ShowPropertyVantorFlag(cVNPropertyTile* property) = 0;
    virtual void ActivateToken(std::int32_t token, std::int32_t tile) = 0;
    virtual void ClearAllDice() = 0;
    virtual void TeleportMrVant(std::int32_t tile, bool teleport) = 0;
    virtual void TokenAddToTile(std::int32_t token, cVNSquareDescription* tile, bool teleport, bool inJail) = 0;
    virtual void TokenSwitchOff(std::int32_t token) = 0;
    [[nodiscard]] virtual float TokenGetYPos(std::int32_t token) const = 0;
    // Throws numDice dice starting at firstDie; when they rest the scene calls the simulator's
    // DiceRollFinished(player, numDice, faces) from its own update.
    virtual void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) = 0;
    virtual void ChangeToOverheadCamera(bool a, bool b, std::int32_t tile) = 0;
    // The front end takes the world camera: the board's mInOverHeadCam cleared and gVNCameraSystem's current
    // shot-stack entry left without its intro/outro transition.
    virtual void LeaveCameraForFrontEnd() {}
    [[nodiscard]] virtual const char* GetMrVantCameraName(std::int32_t tile) const = 0;
    virtual void MrVantSayAuctionNewBid() = 0;
    virtual void MrVantLeaveAuctionMode() = 0;
    virtual void MrVantEnterAuctionMode() {}
    virtual void PutPlayerInJail(Vant::cVNBasePlayer* player) = 0;
    virtual void CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer* player) = 0;
    virtual void ActivateCounterPlanMarkers() = 0;

    // cVNDie, over the board's sixteen dice
    [[nodiscard]] virtual bool AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state,
                                                   std::int32_t numDice) const = 0;
    virtual void DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) = 0;  // die 0 or 1 of the seat's pair
    virtual void DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t placementOffset) = 0;
    virtual void DiceHide(std::int32_t firstDie, std::int32_t numDice) = 0;

    // Vant::cVNGameSceneManager
    virtual void ManagerInit(Vant::cVNSimulator* simulator) = 0;
    virtual void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool bShowStamp,
                              bool flag) = 0;
    // eVNE_PropertiesTransferred with the owners of the 28 properties before and after.
    virtual void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const* before,
                                              Vant::cVNBasePlayer* const* after) = 0;
    // m_bPausedForEvent, or a speech element that holds the game.
    [[nodiscard]] virtual bool IsPausedForEvent() const = 0;

    // Vant::cVNGameSceneCamera
    virtual void SwitchToScreen(std::uint32_t screen) = 0;
    virtual void ChangeCamera(const char* name, bool a, float b) = 0;

    // Vant::cVNGameSceneMessageBox
    virtual void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus,
                                    std::uint32_t message, std::uint32_t numParams, const Param* const* params) = 0;
    virtual void ClearGameMessage() = 0;
    virtual bool DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer* focus, std::int32_t value) = 0;
    virtual void SetupMessagePopup(std::int32_t titleBar, std::int32_t cardType, std::int32_t cardColour,
                                   Vant::cVNBasePlayer* focus) = 0;
    virtual void DisplayMessagePopupText(const char16_t* text) = 0;
    virtual void DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) = 0;
    virtual void DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams,
                                           const Param* const* params) = 0;
    // m_bPausedForMessage while the message is modal (m_bNonModal clear).
    [[nodiscard]] virtual bool IsPausedForMessage() const = 0;
    // The message's text kept as the dialog text, not shown.
    virtual void SetCurrentDialogMessage(std::uint32_t message, std::uint32_t numParams, const Param* const* params) {
        (void)message;
        (void)numParams;
        (void)params;
    }
    // The reminder: a small dialog without buttons telling a player who picks squares what is still asked.
    // Set up false when the message has no text.
    virtual bool SetupReminder(Vant::cVNBasePlayer* player, std::uint32_t message, std::uint32_t numParams,
                               const Param* const* params) {
        (void)player;
        (void)message;
        (void)numParams;
        (void)params;
        return false;
    }
    virtual void DisplayReminder() {}
    virtual void ClearReminder() {}

    // gGotoJailAnim
    virtual Vant::GotoJainAnim& GetGotoJailAnim() = 0;
    virtual bool UpdateGotoJailAnim() = 0;  // true once the token stands in jail

    // gEndGameAction through the action manager
    virtual void StartEndGameAction(bool humanWinner) = 0;

    // The board's life in a game (cVNGameSceneBoard): Init before, StartGame at the start, FinishGame at
    // the end.
    virtual void Init() {}
    virtual void StartGame() {}
    virtual void FinishGame() {}
    virtual void SetMrVantActive(bool active) { (void)active; }
    // Set by the game module before StartGame: the game is a quick-play game.
    virtual void SetQVEdition(bool quickPlay) { (void)quickPlay; }
    // Quick play's counters and dice.
    virtual void PlaceCounter(std::int32_t player, std::int32_t tile, bool a, bool b) {
        (void)player;
        (void)tile;
        (void)a;
        (void)b;
    }
    virtual void ResetCounter(std::int32_t tile) { (void)tile; }
    virtual void ResetDice() {}

    // Vant::cVNGameSceneManager, camera, message box, camera system and selections: mode 0 Classic, 1
    // quick play.
    virtual void ManagerDeinit() {}
    virtual void ShowingNonInGameScreen(bool showing) { (void)showing; }
    virtual void CameraInit(std::int32_t gameMode) { (void)gameMode; }
    virtual void CameraDeinit() {}
    virtual void CameraUpdate() {}
    virtual void MessageBoxInit(std::int32_t gameMode) { (void)gameMode; }
    virtual void MessageBoxDeinit() {}
    virtual void MessageBoxUpdate() {}
    virtual void CameraSystemInit() {}
    virtual void CameraSystemDeinit() {}  // also empties the shot-state stack
    virtual void SelectionsReset() {}     // region selection, corner selection and tile selection
    virtual void SetTileSelectionInputs(bool process) { (void)process; }  // cTileSelectionAction::mbProcessInputs

    // The commentary events: plays the speech line (with the seat or number) and waits for it.
    virtual void TriggerCommentary(Vant::eVNEvent event, std::uint32_t lineHash, std::int32_t value) {
        (void)event;
        (void)lineHash;
        (void)value;
    }
    // eVNE_ShowPlayerCardResult: the podium shows the seat's card and deals its counters.
    virtual void ShowPlayerCardResult(std::int32_t seat, std::int32_t numCounters, const std::int32_t* positions) {
        (void)seat;
        (void)numCounters;
        (void)positions;
    }
    // A modal choice with one or two buttons (text keys; none for the second gives one button).
    virtual void DisplayChoicePopup(Vant::cVNBasePlayer* focus, std::uint32_t message, const char* button1,
                                    const char* button2, std::uint32_t numParams, const Param* const* params) {
        (void)focus;
        (void)message;
        (void)button1;
        (void)button2;
        (void)numParams;
        (void)params;
    }
    // The last answer (0 the first button, 1 the second), reset to kNoChoice.
    static constexpr std::int32_t kNoChoice = -1000;
    virtual std::int32_t GetChoicePopupResult() { return kNoChoice; }

    // The choice dialog of a human seat: a title bar (TitleBarType), a game message and one to three
    // buttons (text keys). The answer comes back through GetChoicePopupResult: 0 the first button, 1 the
    // second, -1 the third.
    virtual void DisplayChoiceDialog(Vant::cVNBasePlayer* focus, std::int32_t titleBar, std::uint32_t message,
                                     const char* const* buttons, std::int32_t numButtons, std::uint32_t numParams,
                                     const Param* const* params) {
        (void)titleBar;
        DisplayChoicePopup(focus, message, numButtons > 0 ? buttons[0] : nullptr, numButtons > 1 ? buttons[1] : nullptr,
                           numParams, params);
    }
    // The message box shows a modal dialog (m_bShowingDialog or m_bShowingDialogLastFrame, m_bNonModal clear).
    [[nodiscard]] virtual bool IsModalDialogUp() const { return false; }
    // m_bPausedForMessage = false and no focus player.
    virtual void ClearMessagePause() {}
    // cVNGameSceneBoard: the seat may throw the dice by shaking its controller.
    virtual void EnableDiceShaking(std::int32_t player) { (void)player; }
    virtual void DisableDiceShaking() {}
    // gTileSelectionAction: starts the selection of one of the properties for the player (accounts mode,
    // may exit); the result is taken (and reset to -1) with TakeTileSelectionResult: -1 nothing yet, -2 the
    // player left, else the board position chosen. With showAllPropInfo every square is listed, only the
    // properties choosable; without, only the properties.
    virtual void StartTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                                    cVNTile* const* properties, bool showAllPropInfo) {
        (void)player;
        (void)targetPlayer;
        (void)count;
        (void)properties;
        (void)showAllPropInfo;
    }
    // The same for several properties in one run: the selection does not end on a choice, each choice is
    // taken as it comes and the client closes it. A board without it runs one single selection after another.
    virtual void StartMultiTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                                         cVNTile* const* properties, bool showAllPropInfo) {
        StartTileSelection(player, targetPlayer, count, properties, showAllPropInfo);
    }
    // The selection inside the accounts or trading screen: one choice, and the screen's exit ends it with -2.
    // It runs in that mode from its start, as the screen is only queued in the update that starts it.
    virtual void StartAccountsTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                                            cVNTile* const* properties, bool showAllPropInfo) {
        StartTileSelection(player, targetPlayer, count, properties, showAllPropInfo);
    }
    virtual std::int32_t TakeTileSelectionResult() { return -1; }
    [[nodiscard]] virtual bool IsTileSelectionActive() const { return false; }

    // gVNCameraSystem: the current shot-stack entry is idle.
    [[nodiscard]] virtual bool IsCameraIdle() const { return true; }
    // cVNActionManager: a scene action runs.
    [[nodiscard]] virtual bool IsActionActive() const { return false; }
    // gTileSelectionAction.mResult.
    virtual void SetTileSelectionResult(std::int32_t value) { (void)value; }

    // cVNActionManager: the intro fly-by (when it ends the game module goes IN_GAME) and the running action.
    // gTileSelectionAction closed (cTileSelectionAction::Close) with its reminder.
    virtual void CloseTileSelection() {}
    // gDieSelectionAction: the seat picks one of the podium's dice; the result is taken (and reset to -1)
    // with TakeDieSelectionResult: -1 nothing yet, else the die's value.
    virtual void StartDieSelection(Vant::cVNPlayerState* player) { (void)player; }
    virtual std::int32_t TakeDieSelectionResult() { return -1; }
    [[nodiscard]] virtual bool IsDieSelectionActive() const { return false; }
    virtual void CloseDieSelection() {}
    // gForcedDieSelection: a computer seat's pick shown on the board, the die of that value flying to it.
    virtual void StartForcedDieSelection(Vant::cVNPlayerState* player, std::int32_t value) {
        (void)player;
        (void)value;
    }
    [[nodiscard]] virtual bool IsForcedDieSelectionActive() const { return false; }
    // cVNGameSceneCornerSelection: the seat points at the screen corners of the listed players; the corner
    // under the pointer while it is one of them (HasValidSelectedCorner, mCurrentlySelectedCorner), else -1.
    virtual void StartSelectingPlayer(std::int32_t player, const std::int32_t* players, std::int32_t count) {
        (void)player;
        (void)players;
        (void)count;
    }
    virtual void StopSelectingPlayer() {}
    [[nodiscard]] virtual std::int32_t GetSelectedCorner() const { return -1; }
    // gPlayerSelectionAction: the seat picks one of the listed seats; taken as the dice are: -1 nothing yet.
    virtual void StartPlayerSelection(Vant::cVNPlayerState* player, const std::int32_t* seats, std::int32_t count) {
        (void)player;
        (void)seats;
        (void)count;
    }
    virtual std::int32_t TakePlayerSelectionResult() { return -1; }
    [[nodiscard]] virtual bool IsPlayerSelectionActive() const { return false; }
    virtual void ClosePlayerSelection() {}
    // cVNGameSceneBoard's transfer tags: the mark a tile shows while a client chooses it (player -1: the
    // tile's owner).
    virtual void PlaceTransferTag(std::int32_t player, std::uint32_t tile) {
        (void)player;
        (void)tile;
    }
    virtual void ResetTransferTag(std::uint32_t tile) { (void)tile; }
    virtual void ResetAllTransferTags() {}
    // gFastFirstRoundAction through the action manager: while it runs, each listed square's occupant buys
    // it in turn, starting from currentTile. False when the scene has no such action (the rules then
    // make the purchases themselves).
    virtual bool StartFastFirstRoundAction(const std::int32_t* tiles, std::int32_t count, std::int32_t currentTile) {
        (void)tiles;
        (void)count;
        (void)currentTile;
        return false;
    }
    virtual void StartFlyByAction() {}
    [[nodiscard]] virtual bool IsFlyByActionActive() const { return false; }
    virtual void CancelCurrentAction() {}
};
