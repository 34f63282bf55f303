/*
 * Runs one player's side of the ballot game: pointer, rumble, click prompt, flash and score text.
 * Init ties these to a seat and picks human or computer control, which sets the starting states of
 * two small state machines, one for the pointer's behaviour and one for the prompt. Each Update
 * advances both and rewrites the score from m_BallotCount. For a computer player the game supplies
 * targets through SetTargetPosition, and the pointer then seeks, presses and releases before it
 * waits for another. Create must come before Init, and the pointer stays locked until
 * OnMinigameStart.
 */
#include "game/minigames/electedchairperson/electedchairperson_per_player.h"

#include <cmath>
#include <cstdio>

#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/electedchairperson/ballot_paper.h"
#include "game/minigames/electedchairperson/electedchairperson_rules.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/tracker/variable_tracker.h"

namespace ElectedChairperson {
namespace {

constexpr std::uint32_t kScoreHash = FEHashUpper("Score");

// The subtraction is done on the times themselves and only the difference becomes a float, so a
// large clock value does not cost precision. The result is negative if to lies before from.
[[nodiscard]] float SecondsBetween(const cTime& from, const cTime& to) {
    return static_cast<float>((to - from).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace
}  // namespace ElectedChairperson

void cMGComponentElectedChairpersonPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    m_PointerComponent.Create(kPointerPackage);
    m_RumbleComponent.Create();
    m_ControlPromptComponent.Create(eMiniGameControlPrompts_ClickBallot);
    m_PlayerFlashComponent.Create(kFlashPackage);
    AddComponent(&m_PointerComponent);
    AddComponent(&m_RumbleComponent);
    AddComponent(&m_ControlPromptComponent);
    AddComponent(&m_PlayerFlashComponent);
    m_Rumbling = false;
}

void cMGComponentElectedChairpersonPerPlayer::Destroy() {
    m_PointerComponent.Destroy();
    m_RumbleComponent.Destroy();
    m_ControlPromptComponent.Destroy();
    m_PlayerFlashComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentElectedChairpersonPerPlayer::Init(const std::uint32_t player, const float promptOffsetX,
                                                   cSelectableObject* ballots) {
    using namespace ElectedChairperson;
    cMiniGameComponentFEPackage::Init();
    m_PlayerIndex = player & 3;
    // The pointer walks the ballots by address, stepping sizeof(BallotPaper) from one selectable
    // part to the next. The caller must therefore pass the selectable part of the first of 4 *
    // kBallotsPerRow ballots in one contiguous array.
    m_PointerComponent.Init(m_PlayerIndex, ballots, sizeof(BallotPaper), 4 * kBallotsPerRow,
                            cMGComponentPointer::EST_NearestZ, nullptr);
    m_RumbleComponent.Init(m_PlayerIndex);
    const FEVector3 root = mRootGroupWrapper.GetObject()->GetPosition();
    m_ControlPromptComponent.Init(FEVector3{root.x + promptOffsetX, root.y, root.z});
    m_PointerComponent.mrSelectionRadius = kSelectionRadius;
    const bool even = (m_PlayerIndex & 1u) == 0;
    // Seats 0 and 2 get the flash at root.x plus the offset, seats 1 and 3 at root.x minus it.
    m_PlayerFlashComponent.Init(FEVector3{even ? root.x + kFlashOffsetX : root.x - kFlashOffsetX, root.y, kFlashZ},
                                static_cast<std::int32_t>(m_PlayerIndex), true, true);

    // Beside the box, toward the screen's centre; the text lies in the box's own group.
    m_ScoreString.Init(GetFEngObject(kScoreHash));
    const FEVector3 score = ScorePosition(m_PlayerIndex, GetMiniGameScreenWidth());
    FEObject* text = m_ScoreString.GetObject();
    // ScorePosition gives screen coordinates, so the group's own position is subtracted to make
    // them relative to it.
    text->SetPosition(FEVector3{score.x - root.x, score.y - root.y, score.z - root.z}, false);
    m_ScoreString.Hide();
    // Reset before ShowScore, so the text already reads 0 when MakeScoreVisible reveals it.
    m_BallotCount = 0;
    ShowScore();

    // Without a game base the player counts as computer-controlled, and so gets no prompt.
    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(m_PlayerIndex);
    m_AIState = human ? eAI_Human : eAI_No_Target;
    m_PromptState = human ? ePS_Pregame : ePS_AI;
    m_Rumbling = false;
    m_PointerComponent.mPositionLocked = true;
}

void cMGComponentElectedChairpersonPerPlayer::Deinit() {
    // Hidden while the prompt component is still initialised, so a prompt showing at that moment
    // does not outlast the game.
    m_ControlPromptComponent.HidePrompt();
    m_PointerComponent.Deinit();
    m_RumbleComponent.Deinit();
    m_ControlPromptComponent.Deinit();
    m_PlayerFlashComponent.Deinit();
    m_ScoreString.Deinit();
    gVariableTracker.FreeStream(m_kapacStreamNames[m_PlayerIndex & 3]);
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentElectedChairpersonPerPlayer::MakeScoreVisible() {
    if (m_ScoreString.GetObject() != nullptr) {
        m_ScoreString.Show();
    }
}

void cMGComponentElectedChairpersonPerPlayer::OnMinigameStart() {
    m_PointerComponent.mPositionLocked = false;
}

void cMGComponentElectedChairpersonPerPlayer::OnMinigameEnd() {
    if (m_ScoreString.GetObject() != nullptr) {
        m_ScoreString.Hide();
    }
}

// A new target is taken while waiting or still on the way, so the game may correct the aim in
// mid-course. During a press it is ignored, which keeps the pointer's target unchanged until the
// button is released. For a human it does nothing.
void cMGComponentElectedChairpersonPerPlayer::SetTargetPosition(const FEVector2& target) {
    if (m_AIState != eAI_No_Target && m_AIState != eAI_Seeking) {
        return;
    }
    m_AITarget = target;
    m_PointerComponent.SetTargetFEngPos(target);
    m_AIState = eAI_Seeking;
}

void cMGComponentElectedChairpersonPerPlayer::Update(const cTime* time) {
    // A missing time counts as time zero.
    const cTime now = time != nullptr ? *time : cTime(0);
    UpdateAI(now);
    UpdatePrompt(now);
    ShowScore();
}

void cMGComponentElectedChairpersonPerPlayer::UpdateAI(const cTime& now) {
    using ElectedChairperson::SecondsBetween;
    switch (m_AIState) {
        case eAI_Human:
            if (m_PointerComponent.m_GotBallot) {
                m_RumbleComponent.Enable(kRumblePulseSeconds);
                // The time is taken again on each update in which m_GotBallot is set, so a second
                // ballot caught during the rumble prolongs it: kRumbleSeconds runs from the latest
                // catch.
                m_RumbleTime = now;
                m_Rumbling = true;
            }
            if (m_Rumbling && SecondsBetween(m_RumbleTime, now) > kRumbleSeconds) {
                m_RumbleComponent.Disable();
                m_Rumbling = false;
            }
            break;
        case eAI_Seeking: {
            const FEVector3 pointer = m_PointerComponent.ImagePosition();
            const float dx = pointer.x - m_AITarget.x;
            const float dy = pointer.y - m_AITarget.y;
            // Compares the pointer image's actual distance with the target, so the press waits
            // until the pointer has really arrived.
            if (std::sqrt(dx * dx + dy * dy) < kPressDistance) {
                m_PointerComponent.SetButtonDown(cMGComponentPointer::EPB_Accept);
                m_AIState = eAI_Button_Down;
                m_AIDownTimeStart = now;
                // The hold varies from press to press: a random value of 0.5 gives 0.2 * 0.5 + 0.1
                // = 0.2 seconds, and 0 gives the minimum of 0.1.
                m_AIDownTimeLength = 0.2f * NextRand01() + 0.1f;
            }
            break;
        }
        case eAI_Button_Down:
            if (SecondsBetween(m_AIDownTimeStart, now) <= m_AIDownTimeLength) {
                // The press is repeated on each update until the hold time is over. The release
                // and the return to eAI_No_Target then happen together, and from there
                // SetTargetPosition is accepted again.
                m_PointerComponent.SetButtonDown(cMGComponentPointer::EPB_Accept);
            } else {
                m_PointerComponent.SetButtonUp(cMGComponentPointer::EPB_Accept);
                m_AIState = eAI_No_Target;
            }
            break;
        case eAI_No_Target:
            break;  // the game sets the next target
    }
}

void cMGComponentElectedChairpersonPerPlayer::UpdatePrompt(const cTime& now) {
    const bool clicked = m_PointerComponent.m_HasEverClicked;
    switch (m_PromptState) {
        case ePS_Pregame:
            // The delay runs from the first update, not from Init, so time spent between the two
            // does not bring the prompt forward.
            m_StartTime = now;
            m_PromptState = ePS_Not_Yet;
            break;
        case ePS_Not_Yet:
            // Tested before the delay, so a click in the very update in which the delay runs out
            // still prevents the prompt. ePS_Not_Needed has no way out except Init, so the prompt
            // appears at most once per game.
            if (clicked) {
                m_ControlPromptComponent.HidePrompt();
                m_PromptState = ePS_Not_Needed;
            } else if (ElectedChairperson::SecondsBetween(m_StartTime, now) > kPromptDelaySeconds) {
                // Shown until the first press.
                m_ControlPromptComponent.ShowPrompt();
                m_PromptState = ePS_Prompting;
            }
            break;
        case ePS_Prompting:
            if (clicked) {
                m_ControlPromptComponent.HidePrompt();
                m_PromptState = ePS_Not_Needed;
            }
            break;
        case ePS_AI:
        case ePS_Not_Needed:
            break;
    }
}

void cMGComponentElectedChairpersonPerPlayer::ShowScore() const {
    FEObject* object = m_ScoreString.GetObject();
    if (object == nullptr) {
        return;
    }
    // The placeholder of a missing text is no string to write to.
    if (object->Type == FE_String) {
        // Sixteen characters are enough for a 32-bit int: the longest, -2147483648, takes 11 and
        // the terminator one more.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(m_BallotCount));
        static_cast<FEString*>(object)->string = text;
    }
    object->Flags |= FEObjFlags::kContentChanged;
}
