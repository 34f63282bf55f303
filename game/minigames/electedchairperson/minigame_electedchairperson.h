// The board election: ballots cross the screen in three lanes, and a click on one sends it into the box of
// the player it was dealt to. Poorer players are dealt more of them; after 26 s on an unseen clock the
// fullest box wins. Computer players chase ballots of their own, now and then another's.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/common/timer.h"
#include "game/minigames/electedchairperson/ballot_paper.h"
#include "game/minigames/electedchairperson/electedchairperson_per_player.h"
#include "game/minigames/electedchairperson/electedchairperson_rules.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/framework/minigame_framework.h"

class cMiniGameElectedChairperson : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "Chairperson.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_ElectedChairperson_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_ElectedChairperson_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_ElectedChairperson.fng";
    static constexpr std::uint8_t kBallotSelectableFlags = cSelectableObject::kAnyoneReleases;
    static constexpr float kBallotHalfWidth = 98.0f;
    static constexpr float kBallotHalfHeight = 59.0f;
    static constexpr float kPromptOffsetX = 150.0f;
    static constexpr FEVector3 kTimerPosition{0.0f, -310.0f, 100.0f};
    static constexpr std::uint32_t kOtherRowOdds = 16;  // one search in this many looks in a random row

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameIntroScreenDisappear() override;
    void OnMinigameStart() override;

    void DoResults(std::uint32_t player);
    void SetupBallotDistribution();
    [[nodiscard]] std::uint32_t WhoGetsNextBallot();
    void CreateNewBallot(std::uint32_t lane, std::uint32_t player);
    [[nodiscard]] FEVector3 GetBoxPos(std::uint32_t player) const;

    // The component of a player; null beyond the players taking part.
    [[nodiscard]] cMGComponentElectedChairpersonPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? m_pElectedChairpersonPerPlayerComponent[player] : nullptr;
    }

    BallotPaper m_Ballots[4][ElectedChairperson::kBallotsPerRow];
    cFEngImage maBallotBoxFronts[4];
    float m_LastBallotTime[ElectedChairperson::kLanes] = {};
    std::int32_t m_BallotCount[4] = {};
    std::int32_t m_AvailableBallots[4] = {};
    BallotPaper* m_pTargetBallot[4] = {};
    cTime m_LastGrabTime[4] = {cTime(0), cTime(0), cTime(0), cTime(0)};
    float m_GrabDelay[4] = {};
    cMGComponentElectedChairpersonPerPlayer* m_pElectedChairpersonPerPlayerComponent[4] = {};
    cMGComponentTimer* m_pTimerComponent = nullptr;

private:
    void UpdateComputerTargets(const cTime& now);
    [[nodiscard]] BallotPaper* FindTarget(std::uint32_t row);
};
