// The Christmas fund: presents lie under the tree and each player carries them to a stocking of his own
// until it is full; richer players have longer stockings. The present that would overfill a stocking
// sticks in its mouth and must be shaken down. Stockings filled first rank first.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/christmasfund/christmasfund_per_player.h"
#include "game/minigames/christmasfund/christmasfund_present.h"
#include "game/minigames/christmasfund/christmasfund_rules.h"
#include "game/minigames/common/timer.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/framework/minigame_framework.h"

class cMiniGameChristmasFund : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "ChristmasFund_KPW_169.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_ChristmasFund_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_ChristmasFund_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_ChristmasFund.fng";
    static constexpr FEVector3 kTimerPosition{400.0f, -360.0f, 100.0f};
    static constexpr float kReachedSquared = 0.5f;  // a computer's pointer this close has arrived

    // A computer goes from no goal to going, checking, holding and back, falling back early when
    // the present is lost. Shaking is entered from UpdateCollectingPresent when a present sticks,
    // and UpdateComputers does nothing in it. Humans keep eAI_Human throughout, which is also how
    // they are told apart.
    enum AIState : std::int32_t {
        eAI_Human = 0,
        eAI_NoGoal = 1,
        eAI_GoingForPresent = 2,
        eAI_CheckingPresent = 3,
        eAI_HoldingPresent = 4,
        eAI_Shaking = 5,
    };

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameCountDownStart() override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    [[nodiscard]] FEVector3 GetStockingPos(std::uint32_t player) const;
    void PlacePresents();
    void MakePresentFall(std::uint32_t index);
    void DoResults(std::uint32_t player);

    // Gives null for an index out of range as well as for an empty seat, so a present's
    // m_PlayerIndex can be passed in unchecked.
    [[nodiscard]] cMGComponentChristmasFundPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? m_pChristmasFundPerPlayerComponent[player] : nullptr;
    }

    cMGComponentChristmasFundPerPlayer* m_pChristmasFundPerPlayerComponent[4] = {};
    // Set by FinishPlayer and cleared in Init; a seat without a component stays false, so loops
    // test the pointer too.
    bool m_aChristmasFundPerPlayerFinished[4] = {};
    cMGComponentTimer m_TimerComponent;
    cFEngObject m_PlacePresentsArea;
    cFEngObject m_StockingHangPos;
    cFEngObject m_Flames[2];
    Present m_Presents[ChristmasFund::kNumPresents];
    // Presents not yet in a stocking, including those held or stuck.
    std::uint32_t m_uNumPresentsLeft = 0;
    // Points into m_Presents and is not owned. It is null when the computer has no goal.
    Present* m_pTargetPresents[4] = {};
    AIState m_AIStates[4] = {};
    FEVector2 m_TargetPositions[4];
    // When the current wait began; m_DelayTime holds its length in seconds.
    cTime m_LastAction[4] = {cTime(0), cTime(0), cTime(0), cTime(0)};
    float m_DelayTime[4] = {};
    bool m_FireplaceStarted = false;

private:
    void FinishPlayer(std::uint32_t player);
    void UpdateComputers();
    void UpdatePresents();
    void UpdateIdlePresent(Present& present);
    // Takes the index as well because MakePresentFall works by index; both must mean the same
    // present.
    void UpdateCollectingPresent(Present& present, std::uint32_t index);
    void UpdateStuckPresent(Present& present);
    void CollectPresent(Present& present, float area);
    [[nodiscard]] bool PointerReached(std::uint32_t player) const;
};
