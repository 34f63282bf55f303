// The bank's dividend: each player grabs money bags with the pointer and throws them into his own safe;
// richer players have more bags to collect. Whoever collects all his bags first wins, and the game ends
// as soon as at most one player is still collecting.
#pragma once
#include <cstdint>

#include "game/minigames/bankdividend/bankdividend_bag.h"
#include "game/minigames/bankdividend/bankdividend_per_player.h"
#include "game/minigames/bankdividend/bankdividend_rules.h"
#include "game/minigames/common/timer.h"
#include "game/minigames/framework/minigame_framework.h"

class cMiniGameBankDividend : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "BankDividend_KPW_169.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_BankDividend_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_BankDividend_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_BankDividend.fng";
    static constexpr float kBagHitRadius = 0.4f;  // of the bag's height
    static constexpr float kInSafeZ = 120.0f;
    static constexpr float kSafeHalfWidth = 100.0f;  // the walls a collected bag falls between
    static constexpr float kTimerSeconds = 30.0f;
    static constexpr FEVector3 kTimerPosition{400.0f, -360.0f, 100.0f};
    static constexpr float kResultZ = 10.0f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameCountDownStart() override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    void DoResults(std::uint32_t player);

    // The component of a player; null beyond the players taking part.
    [[nodiscard]] cMGComponentBankDividendPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? mpBankDividendPerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] bool IsPlayerFinished(const std::uint32_t player) const {
        return player < 4 && mabBankDividendPerPlayerFinished[player];
    }

    cFEngObjectBag maBags[BankDividend::kNumBags];
    cMGComponentTimer mTimerComponent;
    cMGComponentBankDividendPerPlayer* mpBankDividendPerPlayerComponent[4] = {};
    bool mabBankDividendPerPlayerFinished[4] = {};

private:
    [[nodiscard]] FEVector3 SafePosition(std::uint32_t player) const;
};
