// One ballot-game player: the box's score, the pointer, the rumble of a press on a ballot, the click prompt
// for a human who has not clicked yet, the player's flash, and for a computer player the press and hold
// that stamps the ballot the game points it at.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/player_flash.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/electedchairperson/electedchairperson_pointer.h"
#include "game/minigames/fe/feng_object.h"

class cMGComponentElectedChairpersonPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "ChairpersonPerPlayer.fng";
    static constexpr const char* kPointerPackage = "ChairpersonPointer.fng";
    static constexpr const char* kFlashPackage = "MG_PlayerFlash_ElectedChairperson.fng";
    static constexpr float kRumblePulseSeconds = 0.015f;
    static constexpr float kRumbleSeconds = 0.1f;
    static constexpr float kPromptDelaySeconds = 10.0f;
    static constexpr float kPressDistance = 60.0f;  // a computer presses this close to its target
    static constexpr float kSelectionRadius = 30.0f;
    static constexpr float kFlashOffsetX = 60.0f;
    static constexpr float kFlashZ = 50.0f;

    enum PromptState : std::int32_t {
        ePS_AI = 0,
        ePS_Pregame = 1,
        ePS_Not_Yet = 2,
        ePS_Prompting = 3,
        ePS_Not_Needed = 4,
    };
    enum AIState : std::int32_t {
        eAI_Human = 0,
        eAI_No_Target = 1,
        eAI_Seeking = 2,
        eAI_Button_Down = 3,
    };

    static constexpr const char* m_kapacStreamNames[4] = {"ElectedChairPerson_Player0", "ElectedChairPerson_Player1",
                                                          "ElectedChairPerson_Player2", "ElectedChairPerson_Player3"};

    void Create() override;
    void Destroy() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;
    using cMiniGameComponentFEPackage::Init;
    // ballots: the first of the game's ballots, all of which every player's pointer can take.
    virtual void Init(std::uint32_t player, float promptOffsetX, cSelectableObject* ballots);

    // Computer players only, while choosing.
    void SetTargetPosition(const FEVector2& target);
    void MakeScoreVisible();

    cMGComponentElectedChairpersonPointer m_PointerComponent;
    cMGComponentRumble m_RumbleComponent;
    cMGComponentControlPrompts m_ControlPromptComponent;
    cMGComponentPlayerFlash m_PlayerFlashComponent;
    cFEngString m_ScoreString;
    std::uint32_t m_PlayerIndex = 0;
    std::int32_t m_BallotCount = 0;
    cTime m_RumbleTime{0};
    bool m_Rumbling = false;
    cTime m_StartTime{0};
    PromptState m_PromptState = ePS_AI;
    AIState m_AIState = eAI_No_Target;
    cTime m_AIDownTimeStart{0};
    float m_AIDownTimeLength = 0.0f;
    FEVector2 m_AITarget;

private:
    void UpdateAI(const cTime& now);
    void UpdatePrompt(const cTime& now);
    void ShowScore() const;
};
