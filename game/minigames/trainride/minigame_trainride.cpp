/*
 * Runs a race in which one strip component per player knows whether its driver is playing, has won
 * or has lost, and Update turns that into results on the screen. Each update ends the ride of a
 * driver left alone on his way and shows a result for each driver newly done. Once all are shown,
 * the game moves to the state that waits for exit. Create must come before Init, because Init sets
 * up the strips Create has made.
 */
#include "game/minigames/trainride/minigame_trainride.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/gotojail/gotojail_rules.h"
#include "game/minigames/trainride/trainride_sounds.h"

namespace {

// Called both at the end of the game and from Deinit, so the ambience also stops when the game is
// left before its end.
void StopAmbience() {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
}

}  // namespace

void cMiniGameTrainRide::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::SwitchPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this,
                              nullptr);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    for (std::uint32_t i = 0; i < 4; ++i) {
        mabPlayerIsFinished[i] = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, mapTrainRidePerPlayerComponent);
}

void cMiniGameTrainRide::Destroy() {
    // The strips go before the framework, the reverse of the order in Create.
    MiniGameComponents::DestroyPerPlayer(mapTrainRidePerPlayerComponent);
    cMiniGameFramework::Destroy();
}

void cMiniGameTrainRide::Init() {
    cMiniGameFramework::Init();
    for (std::uint32_t i = 0; i < 4; ++i) {
        cMGComponentTrainRidePerPlayer* strip = mapTrainRidePerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        if (strip->mpRootGroup != nullptr) {
            // Strip 0 lies at kStripY0 and strip 3 three spacings further on.
            strip->mpRootGroup->SetPosition(FEVector3{0.0f, kStripY0 + kStripSpacing * static_cast<float>(i), 0.0f},
                                            false);
        }
        strip->Init(i, maeWealthForPlayer[i]);
        mabPlayerIsFinished[i] = false;
    }
}

void cMiniGameTrainRide::Deinit() {
    for (cMGComponentTrainRidePerPlayer* strip : mapTrainRidePerPlayerComponent) {
        if (strip != nullptr) {
            strip->Deinit();
        }
    }
    cMiniGameFramework::Deinit();
    StopAmbience();
}

void cMiniGameTrainRide::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_TrainRide);
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::TrainRide::g_Horn, false);
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::TrainRide::g_StartGame, false);
}

void cMiniGameTrainRide::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    StopAmbience();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_TrainRideEnd);
}

void cMiniGameTrainRide::Update(const cTime* /*time*/) {
    std::uint32_t driving = 0;
    // Counted before anyone is changed below, so Lose in the second loop cannot affect who counts
    // as last. If the last two finish in the same update the count is 0 and nobody is made to
    // lose.
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        const cMGComponentTrainRidePerPlayer* strip = mapTrainRidePerPlayerComponent[i];
        driving += strip != nullptr && strip->WonPlayingLost() == cMGComponentTrainRidePerPlayer::kPlaying ? 1 : 0;
    }
    bool allFinished = true;
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        cMGComponentTrainRidePerPlayer* strip = mapTrainRidePerPlayerComponent[i];
        if (strip == nullptr || mabPlayerIsFinished[i]) {
            continue;
        }
        // The last driver on his way is delayed.
        if (driving == 1 && strip->WonPlayingLost() == cMGComponentTrainRidePerPlayer::kPlaying) {
            strip->Lose();
        }
        // Asked again because Lose may just have changed the status; the result then appears in
        // this same update.
        if (strip->WonPlayingLost() != cMGComponentTrainRidePerPlayer::kPlaying) {
            ShowFinish(i);
        }
        allFinished = allFinished && mabPlayerIsFinished[i];
    }
    if (allFinished) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    }
}

void cMiniGameTrainRide::ShowFinish(const std::uint32_t player) {
    // Update skips a player with this flag, so his rank is worked out and shown once, until Init
    // clears the flag.
    mabPlayerIsFinished[player] = true;
    // Every driver is listed; those still on their way count as not arrived, behind every winner.
    GoToJail::cFinish all[4];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        if (const cMGComponentTrainRidePerPlayer* strip = mapTrainRidePerPlayerComponent[i]) {
            all[count++] = {strip->FinishTime().mTicks, i,
                            strip->WonPlayingLost() == cMGComponentTrainRidePerPlayer::kWon};
        }
    }
    const std::uint32_t rank = GoToJail::RankOf(player, all, count, 0);
    const float w = GetMiniGameScreenWidth();
    const float a = w > 960.0f ? 160.0f : 146.0f;
    // On a width of 1280, x is 640 - 160 = 480; on 960 it is 480 - 146 = 334. Player 2 lies at
    // mYPOS_Results, player 0 two spacings before it and player 3 one after.
    const FEVector3 position{0.5f * w - a, mYPOS_Results + kStripSpacing * (static_cast<float>(player) - 2.0f), 0.0f};
    // The strip cannot be null here, since Update calls ShowFinish only for strips that exist.
    const bool won = mapTrainRidePerPlayerComponent[player]->WonPlayingLost() == cMGComponentTrainRidePerPlayer::kWon;
    mResultsScreenComponent.ShowResult(position, player, rank, won);
}
