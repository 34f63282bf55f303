// The Classic client of a seat played by a person: each task becomes a prompt on the board scene's
// message box or a screen, and the person's answer (a button of the seat's controller, a dialog choice,
// a tile picked on the board) becomes the decision the base turns into the reply.
#pragma once
#include <cstdint>

#include "framework/random/game_timer.h"
#include "game/rules/client/classic_client.h"

class cVNTile;

namespace Vant {

class cVNCPlayerClient final : public cVNCClient {
public:
    static constexpr std::int32_t kMaxProperties = 28;
    // GetPlayerButtonPress: A, B and button 1 newly pressed; kNoButton for none.
    static constexpr std::int32_t kButtonAccept = 0;
    static constexpr std::int32_t kButtonDecline = 1;
    static constexpr std::int32_t kButtonFinish = 2;
    static constexpr std::int32_t kNoButton = 6;
    // The game messages of the prompts.
    static constexpr std::uint32_t kMsgPressAToRollDice = 1;
    static constexpr std::uint32_t kMsgBuyProperty = 3;
    static constexpr std::uint32_t kMsgChooseAccounts = 14;
    static constexpr std::uint32_t kMsgGetOutOfJail = 23;
    static constexpr std::uint32_t kMsgLastTurnOutOfJailOptions = 41;
    static constexpr std::uint32_t kMsgLastTurnOutOfJailBail = 42;

    cVNCPlayerClient() { m_iControllerIndex = -1; }
    ~cVNCPlayerClient() = default;

    bool Init() override;
    bool Init(cVNClient* previous) override;
    void Deinit() override;
    bool Setup(std::int32_t playerIndex, cVNSimulator* simulator) override;
    void Resign() override;
    void ResetAccounts() override;
    void PromptPlayer(float seconds) override;
    std::int32_t GetPlayerInput() override;
    void InternalUpdate() override;
    void InternalEndCurrentTask() override;

    [[nodiscard]] std::int32_t GetPlayerButtonPress() const;
    void ProcessNewAccounts();
    void ProcessNewTrading();
    void SetupNewTrading();
    std::int32_t DoTileSelecting(std::int32_t targetPlayer);
    void GenerateCash();
    void UpdatePromptPlayer() {}

    std::int32_t m_iDialogBoxHandle = -1;  // 1 once the current task's prompt is shown
    BasicGameTimer m_Timer;                // the pause before a turn's roll prompt
    cVNTile* m_pProperties[kMaxProperties] = {};
    std::int32_t m_NumProperties = 0;
    bool m_WaitingForTimer = false;

private:
    void ShowRollPrompt();
    void ShowTaskPrompt();
    void AccountsTurn();
    void CopyOwnedProperties();
    // Step 1 of the accounts and trading screens; restart only for the accounts screen.
    void OpenAccountsScreen(bool trading);
    void TileSelectionStep();
    [[nodiscard]] bool MayRollAgain() const;
};

}  // namespace Vant
