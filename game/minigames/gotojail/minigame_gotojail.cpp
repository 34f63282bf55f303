#include "game/minigames/gotojail/minigame_gotojail.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/gotojail/gotojail_sounds.h"
#include "game/minigames/helpers/timeline_sound.h"
#include "render/framework/passes/bloom_render.h"

namespace {

// The whistle and the siren as play starts.
const cTimelineEvent kaSoundTimelineEvents[] = {{0, cTime(0), &Sounds::SFX::Minigame::GoToJail::g_Whistle},
                                                {0, cTime(0), &Sounds::SFX::Minigame::GoToJail::g_Siren}};

}  // namespace

void cMiniGameGoToJail::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    for (std::uint32_t i = 0; i < 4; ++i) {
        mabPlayerIsFinished[i] = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, mapGoToJailPerPlayerComponent);
    mTimelineComponent.Create();
    AddComponent(&mTimelineComponent);
}

void cMiniGameGoToJail::Destroy() {
    mTimelineComponent.Destroy();
    MiniGameComponents::DestroyPerPlayer(mapGoToJailPerPlayerComponent);
    cMiniGameFramework::Destroy();
}

void cMiniGameGoToJail::Init() {
    g_DisableBloom = true;
    cMiniGameFramework::Init();
    for (std::uint32_t i = 0; i < 4; ++i) {
        cMGComponentGoToJailPerPlayer* strip = mapGoToJailPerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        strip->mrOneOverScaleFactor = GoToJail::kOneOverScaleFactor;
        if (strip->mpRootGroup != nullptr) {
            strip->mpRootGroup->SetPosition(FEVector3{0.0f, kStripY0 + kStripSpacing * static_cast<float>(i), 0.0f},
                                            false);
            strip->mpRootGroup->SetSize(FEVector3{kStripScale, kStripScale, 1.0f}, false);
        }
        strip->Init(i, maeWealthForPlayer[i]);
        mabPlayerIsFinished[i] = false;
    }
    mTimelineComponent.Init(kaSoundTimelineEvents, 2, &TimelineSoundEvent);
}

void cMiniGameGoToJail::Deinit() {
    mTimelineComponent.Deinit();
    for (cMGComponentGoToJailPerPlayer* strip : mapGoToJailPerPlayerComponent) {
        if (strip != nullptr) {
            strip->Deinit();
        }
    }
    cMiniGameFramework::Deinit();
    g_DisableBloom = false;
}

void cMiniGameGoToJail::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    mTimelineComponent.Start();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GoToJail);
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::GoToJail::g_Engine, true);
}

void cMiniGameGoToJail::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GoToJailEnd);
}

void cMiniGameGoToJail::Update(const cTime* /*time*/) {
    bool allFinished = true;
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        const cMGComponentGoToJailPerPlayer* strip = mapGoToJailPerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        if (!mabPlayerIsFinished[i] && strip->WonPlayingLost() != cMGComponentGoToJailPerPlayer::kPlaying) {
            ShowFinish(i);
        }
        allFinished = allFinished && mabPlayerIsFinished[i];
    }
    if (allFinished) {
        gAudioInterface.StopSFX(&Sounds::SFX::Minigame::GoToJail::g_Engine);
        SetState(eMiniGameFrameworkState_WaitForExit);
    }
}

void cMiniGameGoToJail::ShowFinish(const std::uint32_t player) {
    mabPlayerIsFinished[player] = true;
    GoToJail::cFinish finished[4];
    std::uint32_t count = 0;
    std::uint32_t running = 0;
    for (std::uint32_t i = 0; i < mu8NumPlayers && i < 4; ++i) {
        const cMGComponentGoToJailPerPlayer* strip = mapGoToJailPerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        if (!mabPlayerIsFinished[i]) {
            ++running;
            continue;
        }
        finished[count++] = {strip->FinishTime().mTicks, i,
                             strip->WonPlayingLost() == cMGComponentGoToJailPerPlayer::kEscaped};
    }
    const std::uint32_t rank = GoToJail::RankOf(player, finished, count, running);
    const float w = GetMiniGameScreenWidth();
    const float a = w > 960.0f ? 160.0f : 146.0f;
    const FEVector3 position{0.5f * w - a, mYPOS_Results + kResultSpacing * (static_cast<float>(player) - 2.0f), 0.0f};
    const bool escaped =
        mapGoToJailPerPlayerComponent[player]->WonPlayingLost() == cMGComponentGoToJailPerPlayer::kEscaped;
    mResultsScreenComponent.ShowResult(position, player, rank, escaped);
}
