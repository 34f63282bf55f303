// The human player of a quick-play seat: each task becomes a game message, a choice dialog or a
// selection on the board (properties, a die on the podium, a trading partner), and the player's answer
// becomes the step results the quick-play client base expects.
#pragma once
#include <cstdint>

#include "game/rules/quickplay/qp_client.h"

namespace Vant {

class cVNQPPlayerClient final : public cVNQPClient {
public:
    enum eTradeState : std::int32_t { eTS_None = 0, eTS_InProgress = 1, eTS_Proposed = 2, eTS_Cancelled = 3 };
    static constexpr std::int32_t kButtonAccept = 0;
    static constexpr std::int32_t kButtonDecline = 1;
    static constexpr std::int32_t kButtonFinish = 2;
    static constexpr std::int32_t kNoButton = 6;
    static constexpr float kPromptRumble = 0.45f;

    bool Init() override;
    bool Init(cVNClient* previous) override;
    void Deinit() override;
    bool Setup(std::int32_t playerIndex, cVNSimulator* simulator) override;
    void Resign() override;

    void PromptPlayer(float seconds) override;
    std::int32_t GetPlayerInput() override;
    std::int32_t GetTradeTargetPlayer() override;
    std::int32_t GetTradeProperty(std::int32_t targetPlayer) override;
    void ConfirmTransferChoice() override;
    void ConfirmHousesPickedChoice() override;
    void ConfirmTradeBeginChoice() override;
    bool InternalUpdate() override;
    void InternalEndCurrentTask() override;
    void BeginTileSelection(const sPropertyChoiceInfo* info) override;
    std::int32_t ProcessTileSelection(std::int32_t numberLeft) override;
    void EndTileSelection() override;

    // Called by the trade screen.
    void ProposeTrade() { m_eTradeState = eTS_Proposed; }
    void CancelTrade() { m_eTradeState = eTS_Cancelled; }
    [[nodiscard]] bool IsValidTrade() const { return m_iNumTradeGiveProperties > 0 && m_iNumTradeTakeProperties > 0; }
    // Called by the trading player-selection screen when it is closed without a choice.
    void CancelTradeState();

    [[nodiscard]] std::int32_t GetPlayerButtonPress() const;

    std::int32_t m_iDialogBoxHandle = -1;  // 1 once the task's prompt or confirmation is up
    eTradeState m_eTradeState = eTS_None;

private:
    // The single choice of the current request: the board position chosen, or -1.
    std::int32_t DoTileSelecting(std::uint32_t message, std::int32_t numberLeft);
    void StartSelection(const sPropertyChoiceInfo& info, bool multiSelect);
    // Whether the board position is one of the properties on offer.
    [[nodiscard]] bool Offers(std::int32_t position) const;
    // The properties the current request offers, written into list (kMaxList entries).
    sPropertyChoiceInfo RequestedChoice(cVNTile** list) const;
    // Shows a two-button choice once; the answer (0 or 1) when given, else -1.
    std::int32_t Choice(std::uint32_t message, const char* yes, const char* no, const char16_t* second = nullptr);
    [[nodiscard]] std::int32_t TakeChoice() const;
    // The transfer's "are you sure" question, asked once over a quietened square pick.
    std::int32_t SureChoice(std::uint32_t message);
    void QuietenSelection();
    void SetSelectPromptText();
    // The reminder of what the square pick still asks, from the message that asked and the count left.
    bool SetupReminder();
    void DisplayReminder();
    void ClearReminder();

    cVNTile* m_pOffered[kMaxList * 2] = {};
    std::int32_t m_iNumOffered = 0;
    std::int32_t m_iPreviousMessage = -1;          // the message that asked for the squares
    std::int32_t m_iNumPropertiesLeftToPick = -1;  // below 0: no reminder
};

}  // namespace Vant
