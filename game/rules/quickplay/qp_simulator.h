// The simulator of the quick-play rule set: seats and their clients, the round flow (dice, dice picks,
// counters dealt, the presenter's walk, the end of a round and of the game), the squares' quick-play
// rules, the Zevaderiz Odive cards, property selections, transfers and trades, the mini-game and the
// fast first round.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/rules/board/player_state.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"

class cVNTile;
class cVNPropertyTile;
class cVNVantor;

namespace Vant {

class cVNClient;

// How far one seat has got with its current square. Ready lets the handler put its next question,
// Waiting means a choice is out, and WaitingToEndEvent lets one pass go by after a part payment of
// rent before the rest is asked for.
enum eLocalSimState : std::int32_t { eLSSS_Ready = 0, eLSSS_Waiting = 1, eLSSS_WaitingToEndEvent = 2 };
// The step of the square being resolved, apart from the seat's own state above. Square handlers
// show their popup in Ready, switch to Waiting and return, and do the real work on a later pass.
enum eSimulatorSubState : std::int32_t { eSSS_Ready = 0, eSSS_Waiting = 1 };
enum eFirstRoundState : std::int32_t {
    eFRS_MoveToFirst = 0,
    eFRS_MoveToFirstWaiting = 1,
    eFRS_BuyFirst = 2,
    eFRS_PromptToSpeedThingsUp = 3,
    eFRS_BuyPropertiesQuickly = 4,
    eFRS_BuyPropertiesQuicklyWaiting = 5,
    eFRS_PauseForVantor = 6,
    eFRS_MoveToLast = 7,
    eFRS_BuyLast = 8,
};

// The simulator's own bookkeeping for a seat, kept apart from the cVNPlayerState it points to. The
// pointer is borrowed: nothing here deletes it.
struct sQPSimulatorPlayer {
    std::int32_t m_ClientID = -1;
    std::uint32_t m_GlobalPlayerID = 0;
    cVNPlayerState* m_pPlayer = nullptr;
    bool m_bActive = false;
    // Tells that the pending choice has been dealt with. FinishWaitingSeat lowers it again, so
    // that one answer ends one wait.
    bool m_bReady = false;
    eLocalSimState m_eState = eLSSS_Ready;
};

// Working data for deciding by dice which seat comes lowest. The result starts at -1 because 0 is
// a real seat.
struct sPlayerPriorityInfo {
    std::int32_t playerIDs[4] = {};
    std::int32_t playerDiceResults[4] = {};
    std::int32_t numPlayers = 0;
    std::int32_t currentPlayer = 0;
    std::int32_t lowestPriorityPlayer = -1;
};

// The process-wide flags of the quick-play simulator (one simulator at a time).
namespace VNQPSimulator_Internal {
// These flags live outside the simulator object and, being inline, are one instance for every file
// that includes this header. Destroying a simulator does not reset them, so a later one meets
// whatever values were left.
inline bool gRunningMiniGame = false;
inline bool gRollStateDelayRunning = false;
inline bool gReadyForMiniGameStateDelayRunning = false;
inline bool gFadeDone = false;
}  // namespace VNQPSimulator_Internal

// Which presenter lines are still due this round: bit 2 the dice-roll advice, bit 4 the dice-selection
// line, bit 8 the presenter-walking line.
struct VN_SpeechLogic {
    // Starts with all bits set, so each line counts as due until its bit is cleared.
    std::uint32_t m_FirstTimeFlags = 0xFFFFFFFFu;
};
inline VN_SpeechLogic g_VN_SpeechLogic;

// A square is rarely resolved in one call. ProcessTile shows a popup or sends a question and
// returns false, the reply comes in as a packet and is applied by ProcessPropertySelected, and a
// later ProcessTile call sees the ready flag and returns true. Progress therefore has to live in
// members, never in locals of a handler.
class cVNQPSimulator : public cVNSimulator {
public:
    // Seat ids run from 0 to 3, so the dealer's 8 and the simulator's 13 cannot be mistaken for a
    // seat.
    static constexpr std::uint32_t kDealerID = 8;
    static constexpr std::uint32_t kSimulatorsID = 13;
    static constexpr std::int32_t kMessageBufferSize = 1024;
    static constexpr std::int32_t kRollStateDelay = 4000;
    static constexpr std::int32_t kReadyForMiniGameDelay = 3500;
    static constexpr std::int32_t kFadeDelay = 500;
    static constexpr std::int32_t kNoSquare = 40;

    // One planned change of owner. The three pointers are borrowed, and copying the struct copies
    // no game object.
    struct cVNPropertyTransferInfo {
        cVNPropertyTile* pProperty = nullptr;
        cVNBasePlayer* pFromPlayer = nullptr;
        cVNBasePlayer* pToPlayer = nullptr;
    };
    // A fixed list of planned transfers, so no allocation is needed. Entries from m_iNumTransfers
    // upwards are unused and must not be read as transfers.
    struct cVNMultiPropertyTransferInfo {
        cVNPropertyTransferInfo m_Transfer[cVNGameState::kNumProperties];
        std::int32_t m_iNumTransfers = 0;
        // A list already holding 28 ignores further transfers.
        void Add(cVNPropertyTile* property, cVNBasePlayer* from, cVNBasePlayer* to);
    };

    cVNQPSimulator() = default;
    // Defaulted, so destruction deletes none of the raw pointers held below; the game state and
    // the clients are not released by this object merely going away.
    ~cVNQPSimulator() override = default;

    // cVNSimulator
    [[nodiscard]] eType GetType() const override { return eST_QuickPlay; }
    bool Init(cVNGameState* gameState, std::int32_t id) override;
    void Deinit() override;
    void SetGameMode(std::uint32_t mode) override;
    void AddClient(cVNClient* client, std::int32_t index) override;
    void ChangeClient(cVNClient* client, std::int32_t index) override;
    bool Update() override;
    bool ProcessTransaction(std::uint32_t senderID, cPacketHandler::sPacket* packet) override;
    void QueryGameState(void** state, std::uint32_t& size) override;
    [[nodiscard]] cVNGameState* GetGameState() const override;
    void DiceRollFinished(std::int32_t playerID, std::int32_t numDice, const std::int32_t* dice) override;
    void DealCountersFinished(std::int32_t playerID) override;
    void TokenMoveFinished(std::int32_t playerID) override;
    void ContinueFromFrontEnd() override { SendReadyMessage(); }
    void SaveGame(cVNBoardSaveData* save) override;

    // Called by the screens and the dealer
    void BeginRound();
    // Leaving the leaderboard counts as a ready answer from all seats at once.
    void FinishedLeaderboardScreen() { SetAllPlayerReady(true); }
    void FinishedPodiumResultMoving();
    void LaunchNextMiniGame();
    void DealCounter(std::int32_t seat);

    // Seats and ready flags
    [[nodiscard]] bool IsPlayerReady(std::uint32_t seat) const { return seat < 4 && m_SimPlayers[seat].m_bReady; }
    [[nodiscard]] bool AllPlayersReady() const;
    // The answer handlers call this once a seat has nothing more to choose on its square.
    // Forgetting it on an early exit leaves the seat in eLSSS_Waiting, and the square never ends.
    void SetPlayerReady(std::uint32_t seat, bool ready);
    void SetAllPlayerReady(bool ready);
    [[nodiscard]] bool AllLocalPlayersReady() const;
    // Square handlers pass the id of the seat being processed and use the result directly, so that
    // id has to belong to a registered seat.
    sQPSimulatorPlayer* GetGlobalSimPlayerByGlobalID(std::uint32_t id);
    [[nodiscard]] sQPSimulatorPlayer* GetLocalSimPlayerByGlobalID(std::uint32_t id) const;
    void DelayState(std::uint32_t ticks);
    [[nodiscard]] std::int32_t FindNextActiveTile() const;
    [[nodiscard]] bool IsUpdatePaused() const;
    [[nodiscard]] cVNQPGameState* GetQPGameState() const { return m_pGameState; }

    // Square resolution
    bool ProcessTile(cVNPlayerState* seat, cVNTile* tile);

    // Zevaderiz Odive
    void SelectSuitableZevaderizOdiveCard(std::int32_t first, std::int32_t last);
    std::int32_t GetZevaderizOdiveInitiativePlayer(const cVNCard* card, std::int32_t* seats) const;
    std::int32_t GetZevaderizOdiveInitiativeLeastProperty(std::int32_t* seats) const;
    [[nodiscard]] static std::int32_t GetZevaderizOdiveInitiativeNone() { return 0; }

    // Selections and ownership changes
    void SendSelectPropertyMessage(std::uint32_t seat, std::uint32_t message, const sPropertyChoiceInfo* choice);
    // Returns false when nothing could be asked. Callers must then drop the debt or mark the seat
    // ready, since no reply will come. A target of -1, cast to unsigned, stands for the bank
    // rather than a seat.
    bool SendMultiSelectPropertyMessage(std::uint32_t selecting, std::uint32_t giving, std::uint32_t target,
                                        std::int32_t count, std::uint32_t message);
    // For callers that fill the tile list themselves, as StealProperty does when its offer mixes
    // properties of several owners.
    bool SendMultiSelectPropertyMessage(const TransactionHelper::sMultiSelectProperties& body);
    void TransferProperty(cVNBasePlayer* from, cVNBasePlayer* to, cVNPropertyTile* property);
    void TransferVantor(cVNBasePlayer* from, cVNBasePlayer* to, cVNPropertyTile* property);
    void TransferProperties(cVNMultiPropertyTransferInfo* list);
    // Used when a property with houses is given up: the set loses houses and the property keeps
    // its owner. It needs no simulator state, hence static.
    static void RemoveHouseSet(const cVNVantor* set);

    // Outgoing messages
    void SendNewPlayerMessage();
    void SendReadyMessage();
    void SendDiceRolledMessage(const std::uint32_t* dice);
    void SendDiePickedMessage(std::uint32_t seat, std::uint32_t die);
    void SendPropertySelectedMessage(std::uint32_t seat, std::uint32_t position);
    // For yes-or-no questions such as eVNT_MoveAToken and eVNT_StealProperty. The reply is read as
    // an sAccepted body.
    void SendSimpleClientMessage(std::uint32_t seat, std::uint32_t type);
    void SendBeginTradingMessage();

    cVNQPGameState* m_pGameState = nullptr;
    sQPSimulatorPlayer m_SimPlayers[4];
    sQPSimulatorPlayer* m_pLocalPlayers[4] = {};
    std::int32_t m_NumLocalPlayers = 0;
    cSharedMemoryPacketHandler m_PacketHandler;
    // Send builds its messages in this one buffer, which is why it is a member and not a local.
    cMessageBuffer m_MessageBuffer;
    std::int32_t m_iNextMinigame = 0;
    std::int32_t m_SimUID = 0;
    cVNClient* m_pClientsWaitingToConnect[4] = {};
    std::int32_t m_NumClientsWaitingToConnect = 0;  // -1 once the game has begun
    cTime m_StateDelayLeft{0};
    cTime m_PreviousGameTime{0};
    bool m_StateDelayActive = false;
    std::uint32_t m_uiTradingPlayerID = 0;
    sPlayerPriorityInfo m_PlayerPriorityInfo;
    // Shared by all seats, which works because one seat is resolved at a time. It must be back at
    // eSSS_Ready before the next seat starts, or that seat would skip its popup.
    eSimulatorSubState m_eSimulatorState = eSSS_Ready;
    eFirstRoundState m_eFirstRoundState = eFRS_MoveToFirst;

private:
    using sPacket = cPacketHandler::sPacket;

    // On false the body must not be used; the warning has already been printed, so callers just
    // return or add their own context.
    template <class Body>
    static bool Read(const sPacket& packet, Body& body);
    void SendBytes(std::uint32_t receiver, std::uint32_t type, std::uint32_t size);
    template <class Body>
    void Send(std::uint32_t receiver, std::uint32_t type, const Body& body);
    // Packet handlers give it ids taken straight from a message body, so its result is tested for
    // null before use there.
    [[nodiscard]] cVNPlayerState* Seat(std::int32_t seat) const;
    // Dereferences m_pGameState, which is null until a game state has been set, so it must not be
    // called before that.
    [[nodiscard]] const QuickPlayRuleSet& Rules() const { return m_pGameState->GetRuleSet(); }
    [[nodiscard]] bool IsLastRound() const;
    void Highlight(std::int32_t seat) const;
    void Achievement(std::int32_t seat, std::uint32_t number) const;
    // The value is the number shown with the popup, such as the rent; -1 means there is none.
    void Popup(std::uint32_t popup, std::int32_t seat, std::int32_t value = -1) const;
    void Commentary(const char* line, std::int32_t value = -1) const;
    void NumberCommentary(const char* line, std::int32_t number) const;
    void Speech(const char* line, std::int32_t player = -1, std::int32_t number = -1) const;
    void Event(std::int32_t event, cVNPlayerState* player, cVNTile* tile) const;
    void MovePresenter(std::int32_t square);
    void ThrowTableDice();

    // Round flow
    void ProcessSetPlayer(const sPacket& packet);
    void ProcessBeginRound(const sPacket& packet);
    void ProcessRollDice();
    void ProcessPickDice(const sPacket& packet);
    void ProcessDiePicked(const sPacket& packet);
    void ProcessDealCounters(const sPacket& packet);
    void ProcessFinishRound();
    void StateBeginGame();
    void StateBeginRound();
    void StateRollDice();
    void StateDealCounters();
    void StateBeginProcessBoard();
    void StateMoveMrVant();
    void StateProcessBoard();
    void StatePrepareMrVant();
    void StateResetMrVant();
    void StateEndRound();
    void EndRound();
    void EndGame();
    [[nodiscard]] bool SetAboutToBeCompleted() const;

    // Squares
    bool FinishWaitingSeat(sQPSimulatorPlayer* sim);
    // The handlers from here on share one contract: they are called again until they return true,
    // so anything meant to happen once must be guarded by the sub-state, the seat's state or the
    // remaining debt.
    bool HandleResolvePassingGo(cVNPlayerState* seat);
    bool HandleResolvePropertyTile(cVNPlayerState* seat, cVNPropertyTile* property);
    bool HandleResolveRent(cVNPlayerState* seat, cVNPropertyTile* property, sQPSimulatorPlayer* sim);
    bool HandleResolveTaxTile(cVNPlayerState* seat, const cVNTile* tile);
    bool HandleProcessGoTo(cVNPlayerState* seat);
    bool HandleResolveJustVisitingTile(cVNPlayerState* seat);
    bool HandleResolveFreeTile(cVNPlayerState* seat);
    bool HandleResolveZiruruTile(cVNPlayerState* seat);
    std::int32_t ComputeRent(const cVNPlayerState* seat, const cVNPropertyTile* property,
                             cVNPropertyTile::RentType& type) const;
    void PlayRentSpeech(const cVNPlayerState* seat, const cVNPropertyTile* property, bool popupShown);
    void BuildOnSet(cVNPlayerState* seat, cVNPropertyTile* property);
    [[nodiscard]] bool CanBuild(const cVNPlayerState* seat) const;
    // Writes to rivals without testing the pointer, so it must not be null.
    [[nodiscard]] bool IsRichest(const cVNPlayerState* seat, bool* rivals) const;
    void ProcessPropertySelected(const sPacket& packet);
    void ProcessStealProperty(const sPacket& packet);
    // Runs after the seat's yes-or-no reply, and also straight from the square handler when the
    // seat has no choice to make. False for steal means build.
    void StealProperty(std::uint32_t seatID, bool steal);
    void ProcessMoveAToken(const sPacket& packet);
    // These four apply a chosen square. ProcessPropertySelected picks between them by the square
    // being processed, not by anything in the reply.
    void ApplyRentAnswer(cVNPlayerState* seat, cVNPropertyTile* property);
    // The bailiff flag changes messages, logging and highlighting; the property goes to the bank
    // in both cases.
    void ApplyBankAnswer(cVNPlayerState* seat, cVNPropertyTile* property, bool bailiff);
    void ApplyFreeParkingAnswer(cVNPlayerState* seat, std::int32_t square);
    void ApplyZiruruAnswer(cVNPlayerState* seat, cVNPropertyTile* property);

    // Zevaderiz Odive
    bool HandleResolveZevaderizOdiveTile(cVNPlayerState* seat, cVNTile* tile);
    [[nodiscard]] bool IsCardDrawable(const cVNCard& card) const;
    void BeginRollForLowestPriority(std::int32_t count, const std::int32_t* seats);
    void StateRollForLowestPriority();
    void DiceRollFinishedLowestPriority(std::int32_t playerID, std::int32_t numDice, const std::int32_t* dice);
    bool CalculateZevaderizOdiveEffects(const cVNCard* card, cVNPlayerState* beneficiary);
    bool CalculateZevaderizOdiveStealOneVantor(cVNPlayerState* beneficiary);
    bool UpdateZevaderizOdiveStealOneVantor(cVNPlayerState* beneficiary);
    bool CalculateZevaderizOdiveLandslide();
    bool CalculateZevaderizOdiveStealThree(cVNPlayerState* beneficiary);
    bool CalculateZevaderizOdiveHouseChange(std::int32_t type);
    [[nodiscard]] bool SetQualifiesForVantorSteal(const cVNVantor& set, const cVNBasePlayer* beneficiary) const;

    // Selections, transfers and trading
    void ProcessSelectProperty(const sPacket& packet);
    void ProcessPropertiesSelectedMessage(const sPacket& packet);
    void ProcessHousesSelected(const sPacket& packet);
    void ProcessBeginTrading(const sPacket& packet);
    void StateTradingPopup();
    void ProcessTradeProposedMessage(const sPacket& packet);
    void ProcessTradeAcceptedMessage(const sPacket& packet, std::uint32_t type);
    void ResetTransferTags(const std::uint32_t* tiles, std::uint32_t count) const;

    // Mini-game and fast first round
    void StateReadyForMiniGame();
    void StateMiniGame();
    void DrawDicePickOrder();
    void StateFastFirstRound();
    void FastFirstRoundPurchase(std::int32_t square);
    void AdvanceToNextCounterSquare(bool advanceCounters);
    [[nodiscard]] bool CurrentTagPlaced() const;
};

// The message templates are used by every file of the simulator, so they are defined here.
template <class Body>
bool cVNQPSimulator::Read(const sPacket& packet, Body& body) {
    // The packet's own size is passed along so that a body too short for its type is refused
    // instead of being read past its end.
    if (TransactionHelper::GetMessage(packet.pData, packet.uiSize, body)) {
        return true;
    }
    VantPrint(u"cVNQPSimulator - WARNING body of transaction %u is short or malformed; ignored\n", packet.uiMessageID);
    return false;
}

template <class Body>
void cVNQPSimulator::Send(std::uint32_t receiver, std::uint32_t type, const Body& body) {
    OutgoingMessage::Send(m_PacketHandler, m_MessageBuffer, receiver, receiver, type, body);
}

}  // namespace Vant
