/*
 * Runs the chase for up to four strips, one for each player, from the opening scene to the
 * results. Init lays the strips out and makes the framework wait; AlwaysUpdate starts each strip's
 * opening scene and lifts the wait once all of them are chasing. After that Update polls each
 * strip's mnWonPlayingLost, which the strip keeps itself, and passes new finishes to
 * OnPlayerFinish for ranking and display. mabPlayerIsFinished is what keeps a finish from being
 * reported twice.
 */
#include "game/minigames/gotohospital/minigame_gotohospital.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/gotohospital/gotohospital_sounds.h"

void cMiniGameGoToHospital::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    for (std::uint32_t i = 0; i < 4; ++i) {
        mabPlayerIsFinished[i] = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, mapGoToHospitalPerPlayerComponent);
}

void cMiniGameGoToHospital::Destroy() {
    MiniGameComponents::DestroyPerPlayer(mapGoToHospitalPerPlayerComponent);
    cMiniGameFramework::Destroy();
}

// Clears what the last match left, so the opening music plays again and finishes are reported
// anew.
void cMiniGameGoToHospital::Init() {
    m_PlayedIntroMusic = false;
    cMiniGameFramework::Init();
    for (std::uint32_t i = 0; i < 4; ++i) {
        cMGComponentGoToHospitalPerPlayer* strip = mapGoToHospitalPerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        // Strips lie 162 apart, at y -324, -162, 0 and 162. The root is moved before the strip's
        // own Init, so that Init already finds it in place.
        if (strip->mpRootGroup != nullptr) {
            strip->mpRootGroup->SetPosition(FEVector3{0.0f, kStripY0 + kStripSpacing * static_cast<float>(i), 0.0f},
                                            false);
        }
        strip->Init(i, maeWealthForPlayer[i]);
        mabPlayerIsFinished[i] = false;
    }
    // The framework holds the countdown until the opening scene is over.
    mWaitForIntro = true;
}

void cMiniGameGoToHospital::Deinit() {
    for (cMGComponentGoToHospitalPerPlayer* strip : mapGoToHospitalPerPlayerComponent) {
        if (strip != nullptr) {
            strip->Deinit();
        }
    }
    cMiniGameFramework::Deinit();
}

void cMiniGameGoToHospital::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GoToHospital);
}

void cMiniGameGoToHospital::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GoToHospitalEnd);
}

void cMiniGameGoToHospital::AlwaysUpdate(const cTime* /*time*/) {
    if (meMiniGameFrameworkState == eMiniGameFrameworkState_Intro) {
        if (!m_PlayedIntroMusic) {
            m_PlayedIntroMusic = true;
            gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GoToHospitalIntro);
        }
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::GoToHospital::g_Engine, true);
        bool allChasing = true;
        // Strips still in EAS_None are put into the ambulance here. Such a strip is not chasing
        // yet, so the wait holds at least until a later call; a missing strip is passed over and
        // holds nobody up.
        for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
            cMGComponentGoToHospitalPerPlayer* strip = mapGoToHospitalPerPlayerComponent[i];
            if (strip == nullptr) {
                continue;
            }
            if (strip->mAnimState == EAS_None) {
                strip->mAnimState = EAS_InAmbulance;
            }
            allChasing = allChasing && strip->mAnimState == EAS_ChasingAmbulance;
        }
        if (allChasing) {
            mWaitForIntro = false;
        }
    } else if (meMiniGameFrameworkState == eMiniGameFrameworkState_CountDown) {
        gAudioInterface.StopSFX(&Sounds::SFX::Minigame::GoToHospital::g_AmbulanceSiren);
        gAudioInterface.StopSFX(&Sounds::SFX::Minigame::GoToHospital::g_Engine);
    }
}

// Reports new finishes and ends the match once fewer than two strips are running. Strips that
// finish in the same update are reported in player order, but each ranking already counts the
// others, since it reads their outcomes and not the finished flags.
void cMiniGameGoToHospital::Update(const cTime* /*time*/) {
    std::uint32_t running = 0;
    cMGComponentGoToHospitalPerPlayer* runner = nullptr;
    std::uint32_t runnerIndex = 0;
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        cMGComponentGoToHospitalPerPlayer* strip = mapGoToHospitalPerPlayerComponent[i];
        if (strip == nullptr || mabPlayerIsFinished[i]) {
            continue;
        }
        if (strip->mnWonPlayingLost != cMGComponentGoToHospitalPerPlayer::kRunning) {
            OnPlayerFinish(i);
        } else {
            ++running;
            runner = strip;
            runnerIndex = i;
        }
    }
    // The last one still running has lost, ranked first among the losers.
    if (running == 1) {
        // Outcome and time must be set before OnPlayerFinish: it would otherwise count this strip
        // as running and leave it out of the ranking.
        runner->mnWonPlayingLost = cMGComponentGoToHospitalPerPlayer::kLost;
        runner->mFinishTime = cTime(GoToHospital::kLastRunnerFinishTicks);
        runner->OnLose();
        OnPlayerFinish(runnerIndex);
    }
    // The count is not lowered for the runner just beaten, so both 1 and 0 end the match here.
    if (running <= 1) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    } else {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::GoToHospital::g_AmbulanceSiren, true);
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::GoToHospital::g_Engine, true);
    }
}

// Ranks one player against those finished so far and shows the result beside his strip. The player
// must have a strip, as its outcome is read without a null check; Update passes only indices it
// has checked.
void cMiniGameGoToHospital::OnPlayerFinish(const std::uint32_t player) {
    mabPlayerIsFinished[player] = true;
    const float w = GetMiniGameScreenWidth();
    const float a = w > 960.0f ? 160.0f : 150.0f;
    // The y keeps 77 from the strip's own: player 0 gets 77 - 324 = -247, player 3 gets 239. A
    // screen 960 wide gives x 480 - 150 = 330, one 1280 wide 640 - 160 = 480.
    const FEVector3 position{0.5f * w - a, mYPOS_Results + kStripSpacing * (static_cast<float>(player) - 2.0f), 0.0f};
    GoToJail::cFinish finished[4];
    std::uint32_t count = 0;
    std::uint32_t running = 0;
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        const cMGComponentGoToHospitalPerPlayer* strip = mapGoToHospitalPerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        if (strip->mnWonPlayingLost == cMGComponentGoToHospitalPerPlayer::kRunning) {
            ++running;
            continue;
        }
        finished[count++] = {strip->mFinishTime.mTicks, i,
                             strip->mnWonPlayingLost == cMGComponentGoToHospitalPerPlayer::kWon};
    }
    const std::uint32_t rank = GoToJail::RankOf(player, finished, count, running);
    const bool won =
        mapGoToHospitalPerPlayerComponent[player]->mnWonPlayingLost == cMGComponentGoToHospitalPerPlayer::kWon;
    mResultsScreenComponent.ShowResult(position, player, rank, won);
    if (won) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, true);
    }
}
