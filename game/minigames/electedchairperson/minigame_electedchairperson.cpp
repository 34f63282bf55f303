/*
 * Runs the ballot game from a countdown clock. Init places the boxes, binds the ballots and fixes
 * each player's share; OnMinigameStart then sets the clock going. While time remains, Update
 * issues ballots lane by lane, banks those that have finished dropping into a box, advances the
 * rest and steers the computer players. When time is up it shows the results and waits for exit.
 * Ballots are never allocated during play: each player owns a row of ten that are reused, and a
 * ballot's state tells whether it is free.
 */
#include "game/minigames/electedchairperson/minigame_electedchairperson.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "foundation/maths/float_convert.h"
#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/electedchairperson/electedchairperson_sounds.h"
#include "game/minigames/fe/selectable_object.h"

namespace ElectedChairperson {
namespace {

// "Ballot<row + 1>_<i>".
[[nodiscard]] std::uint32_t BallotHash(const std::uint32_t row, const std::uint32_t i) {
    char name[16];
    // The longest name, "Ballot4_10" or shorter for the rows and indices used here, fits the
    // buffer with its terminator.
    std::snprintf(name, sizeof(name), "Ballot%u_%u", row + 1, i);
    return FEHashUpper(name);
}

constexpr std::uint32_t kauBoxFrontHashes[4] = {FEHashUpper("Box_FrontP1"), FEHashUpper("Box_FrontP2"),
                                                FEHashUpper("Box_FrontP3"), FEHashUpper("Box_FrontP4")};

}  // namespace
}  // namespace ElectedChairperson

void cMiniGameElectedChairperson::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    mInputUpdateFrequency = EIUF_Render;
    MiniGameComponents::CreatePerPlayer(*this, m_pElectedChairpersonPerPlayerComponent);
    m_pTimerComponent = MiniGameComponents::New<cMGComponentTimer>();
    // Without a timer the game stays idle, since Update and CreateNewBallot both return early when
    // it is null.
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Create();
        AddComponent(m_pTimerComponent);
    }
}

void cMiniGameElectedChairperson::Destroy() {
    MiniGameComponents::DestroyPerPlayer(m_pElectedChairpersonPerPlayerComponent);
    MiniGameComponents::Delete(m_pTimerComponent);
    cMiniGameFramework::Destroy();
}

FEVector3 cMiniGameElectedChairperson::GetBoxPos(const std::uint32_t player) const {
    return ElectedChairperson::BoxPosition(player, GetMiniGameScreenWidth());
}

void cMiniGameElectedChairperson::Init() {
    using namespace ElectedChairperson;
    cMiniGameFramework::Init();
    for (std::uint32_t p = 0; p < 4; ++p) {
        for (std::uint32_t i = 0; i < kBallotsPerRow; ++i) {
            BallotPaper& ballot = m_Ballots[p][i];
            ballot.Init(GetFEngObject(BallotHash(p, i)), kBallotSelectableFlags);
            ballot.m_Type = eST_RECTANGLE;
            ballot.mrHalfWidth = kBallotHalfWidth;
            ballot.mrHalfHeight = kBallotHalfHeight;
        }
    }
    for (std::uint32_t b = 0; b < 4; ++b) {
        const FEVector3 box = GetBoxPos(b);
        if (cMGComponentElectedChairpersonPerPlayer* player = m_pElectedChairpersonPerPlayerComponent[b]) {
            if (player->mpRootGroup != nullptr) {
                player->mpRootGroup->SetPosition(box, false);
            }
            // Even players sit on the left, so the offset's sign points toward the centre on both
            // sides. The pointer gets the address of the first ballot because the four rows lie
            // one after another in memory, which lets it reach other players' ballots as well.
            player->Init(b, (b & 1u) == 0 ? kPromptOffsetX : -kPromptOffsetX, &m_Ballots[0][0]);
        }
        // The three depths differ on purpose: 60 for a ballot crossing the screen, 53 for one in
        // the box and 52 for the box front. The box positions are static, shared by all ballots,
        // so they must be set before one drops.
        BallotPaper::mgaPlayerBallotBoxPositions[b] = FEVector3{box.x, box.y, kInBoxZ};
        maBallotBoxFronts[b].Init(GetFEngObject(kauBoxFrontHashes[b]));
        maBallotBoxFronts[b].GetObject()->SetPosition(FEVector3{box.x, box.y, kBoxFrontZ}, false);
    }
    if (m_pTimerComponent != nullptr) {
        if (m_pTimerComponent->mpRootGroup != nullptr) {
            m_pTimerComponent->mpRootGroup->SetPosition(kTimerPosition, false);
        }
        m_pTimerComponent->Init(kGameSeconds);
        // The clock runs unseen.
        if (m_pTimerComponent->mpRootGroup != nullptr) {
            HideFEngObject(m_pTimerComponent->mpRootGroup);
        }
    }
    for (std::uint32_t k = 0; k < kLanes; ++k) {
        // Lane 0 is first due when the clock falls below 26 - 0.42 = 25.58, lane 1 below 25.44 and
        // lane 2 below 25.42.
        m_LastBallotTime[k] = kFirstBallotTimes[k];
    }
    // Must follow the loop above, because the total to share out is computed from
    // m_LastBallotTime.
    SetupBallotDistribution();
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_pTargetBallot[p] = nullptr;
        m_LastGrabTime[p] = cTime(0);
        m_GrabDelay[p] = 0.0f;
    }
}

void cMiniGameElectedChairperson::Deinit() {
    for (cMGComponentElectedChairpersonPerPlayer* player : m_pElectedChairpersonPerPlayerComponent) {
        if (player != nullptr) {
            player->Deinit();
        }
    }
    for (auto& row : m_Ballots) {
        for (BallotPaper& ballot : row) {
            // Both bases have their own Deinit, so each is named to make sure both run.
            ballot.cFEngDynamicImage::Deinit();
            ballot.cSelectableObject::Deinit();
        }
    }
    for (cFEngImage& front : maBallotBoxFronts) {
        front.Deinit();
    }
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Deinit();
    }
    cMiniGameFramework::Deinit();
}

void cMiniGameElectedChairperson::SetupBallotDistribution() {
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_BallotCount[p] = 0;
    }
    const std::int32_t total = ElectedChairperson::TotalBallots(m_LastBallotTime);
    ElectedChairperson::BallotShares(total, maeWealthForPlayer, mu8NumPlayers, m_AvailableBallots);
}

std::uint32_t cMiniGameElectedChairperson::WhoGetsNextBallot() {
    std::int32_t remaining[4] = {};
    for (std::uint32_t p = 0; p < 4 && p < mu8NumPlayers; ++p) {
        // m_BallotCount here counts ballots dealt, not ballots in the box. Once the shares are
        // used up, the rule falls back to an even choice, which also covers ballots lost to
        // truncation.
        remaining[p] = m_AvailableBallots[p] - m_BallotCount[p];
    }
    return ElectedChairperson::WhoGetsNextBallot(remaining, mu8NumPlayers, [] { return NextRand01(); });
}

void cMiniGameElectedChairperson::CreateNewBallot(const std::uint32_t lane, const std::uint32_t player) {
    using namespace ElectedChairperson;
    if (player >= 4 || lane >= kLanes || m_pTimerComponent == nullptr) {
        return;
    }
    // Takes the first free ballot in the player's row. If all ten are in use nothing is issued and
    // the lane's time stays as it was, so the lane tries again on the next update with a new draw
    // of player.
    for (std::uint32_t i = 0; i < kBallotsPerRow; ++i) {
        BallotPaper& ballot = m_Ballots[player][i];
        if (ballot.meState != eBallotState_Inactive) {
            continue;
        }
        const float end = kLaneEndFraction * GetMiniGameScreenWidth();
        // Lane 1 runs opposite to lanes 0 and 2. On a 1280 wide screen the ends are at 768 and
        // -768, and the lanes lie at y -150, 0 and 150.
        const float s = lane == 1 ? -end : end;
        const float y = kLaneSpacing * static_cast<float>(lane) - kLaneSpacing;
        ballot.SetupBallot(player, static_cast<std::int32_t>(i), FEVector3{s, y, kBallotZ}, FEVector3{-s, y, kBallotZ},
                           kBallotLifeSpans[lane]);
        m_LastBallotTime[lane] = m_pTimerComponent->m_SecondsLeft;
        ++m_BallotCount[player];
        return;
    }
}

void cMiniGameElectedChairperson::Update(const cTime* time) {
    using namespace ElectedChairperson;
    if (m_pTimerComponent == nullptr) {
        return;
    }
    // Returns before the ballot loop, so a ballot still dropping when time runs out is not added
    // to the score here.
    if (m_pTimerComponent->HasTimeRunOut()) {
        for (std::uint32_t p = 0; p < mu8NumPlayers && p < 4; ++p) {
            DoResults(p);
        }
        SetState(eMiniGameFrameworkState_WaitForExit);
        return;
    }
    const float t = m_pTimerComponent->m_SecondsLeft;
    for (std::uint32_t k = 0; k < kLanes; ++k) {
        const float life = kBallotLifeSpans[k];
        // The clock counts down, so the time since the last ballot is the stored reading minus t.
        // Lane 0 issues every 0.42 s or so and stops at 3.1 s, which leaves its last ballot time
        // to cross. At most one ballot per lane is issued in an update.
        if (t > life + 1.0f && m_LastBallotTime[k] - t > life / 5.0f) {
            CreateNewBallot(k, WhoGetsNextBallot());
        }
    }
    for (auto& row : m_Ballots) {
        for (BallotPaper& ballot : row) {
            // The point goes to the player the ballot was dealt to, whoever clicked it, and only
            // once the drop has finished. Recycling in the same step keeps it from being counted
            // twice.
            if (!ballot.mbAnimating && ballot.meState == eBallotState_DroppingIntoBox) {
                if (cMGComponentElectedChairpersonPerPlayer* owner = PerPlayer(ballot.m_PlayerIndex)) {
                    ++owner->m_BallotCount;
                }
                ballot.RecycleBallot();
            }
            ballot.Update(time);
        }
    }
    UpdateComputerTargets(time != nullptr ? *time : cTime(0));
}

BallotPaper* cMiniGameElectedChairperson::FindTarget(const std::uint32_t row) {
    using namespace ElectedChairperson;
    if (row >= 4) {
        return nullptr;
    }
    // The first match in row order wins, not the nearest one.
    for (BallotPaper& ballot : m_Ballots[row]) {
        const float x = ballot.GetPosition().x;
        if (ballot.meState == eBallotState_Collectable && x > -kTargetBand && x < kTargetBand) {
            return &ballot;
        }
    }
    return nullptr;
}

void cMiniGameElectedChairperson::UpdateComputerTargets(const cTime& now) {
    using namespace ElectedChairperson;
    using AI = cMGComponentElectedChairpersonPerPlayer;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (BallotPaper* target = m_pTargetBallot[p]) {
            const float x = target->GetPosition().x;
            // Checked for every player before the state test below, so a target that was taken or
            // has left the band is dropped even while the button is down.
            if (target->meState != eBallotState_Collectable || x < -kTargetBand || x > kTargetBand) {
                m_pTargetBallot[p] = nullptr;
            }
        }
        cMGComponentElectedChairpersonPerPlayer* player = m_pElectedChairpersonPerPlayerComponent[p];
        if (player == nullptr || (player->m_AIState != AI::eAI_No_Target && player->m_AIState != AI::eAI_Seeking)) {
            continue;
        }
        if (m_pTargetBallot[p] == nullptr) {
            // The delay runs from the last update that steered toward a target. It starts at zero,
            // so the first search is not held back by it.
            const float waited =
                static_cast<float>((now - m_LastGrabTime[p]).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
            if (!(waited > m_GrabDelay[p])) {
                continue;
            }
            std::uint32_t row = p;
            // True for draws below about 0.0625, one in sixteen. The random row may turn out to be
            // the player's own; with four players a draw of 1 gives 3.99, so row 3 at most.
            if (TruncateToInt32(15.99f * NextRand01()) == 0) {
                row = static_cast<std::uint32_t>(NextRand01() * (static_cast<float>(mu8NumPlayers) - 0.01f));
            }
            m_pTargetBallot[p] = FindTarget(row);
        }
        // Runs on every update while a target is held, so the aim follows the moving ballot and
        // the next pause of 0.2 to 0.4 s is drawn afresh. If the search found nothing, the time is
        // left alone and another search follows on the next update.
        if (const BallotPaper* target = m_pTargetBallot[p]) {
            const FEVector3 position = target->GetPosition();
            player->SetTargetPosition(FEVector2{position.x, position.y});
            m_LastGrabTime[p] = now;
            m_GrabDelay[p] = 0.2f + 0.2f * NextRand01();
        }
    }
}

void cMiniGameElectedChairperson::DoResults(const std::uint32_t player) {
    using namespace ElectedChairperson;
    const FEVector3 position = ResultPosition(player, GetMiniGameScreenWidth());
    cResultEntry entries[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (const cMGComponentElectedChairpersonPerPlayer* component = m_pElectedChairpersonPerPlayerComponent[p]) {
            // Uses the component's count of ballots in the box, not the game's own m_BallotCount
            // of ballots dealt. Absent players are skipped, so the entries stay packed.
            entries[count++] = {p, component->m_BallotCount};
        }
    }
    const std::uint32_t place = PlaceOf(player, entries, count);
    // Ties are broken by index, so just one of the players taking part gets place 0 and the sound
    // plays once.
    if (place == 0) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
    }
    mResultsScreenComponent.ShowResult(position, player, place, place == 0);
}

void cMiniGameElectedChairperson::OnMinigameIntroScreenDisappear() {
    for (cMGComponentElectedChairpersonPerPlayer* player : m_pElectedChairpersonPerPlayerComponent) {
        if (player != nullptr) {
            player->MakeScoreVisible();
        }
    }
}

void cMiniGameElectedChairperson::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    if (m_pTimerComponent != nullptr) {
        // Ballots are issued by the clock's reading, so this call is what sets the dealing in
        // motion.
        m_pTimerComponent->StartClock();
    }
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_ElectedChairperson);
}
