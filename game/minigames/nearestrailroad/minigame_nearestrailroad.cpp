/*
 * Runs the rail-car race as four optional strips, one for each seat, and one hidden clock they all
 * share. Create allocates the components, Init places and starts them, and OnMinigameStart sets
 * the clock going. Each Update passes the clock's seconds to the cars still racing and calls
 * DoResults for a strip that has arrived or been caught. DoResults marks the seat in
 * m_HasPlayerFinished, which keeps Update from judging it twice. Once no strip goes on, the
 * framework is told to wait for the exit.
 */
#include "game/minigames/nearestrailroad/minigame_nearestrailroad.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/nearestrailroad/nearestrailroad_sounds.h"
#include "render/framework/render_framework.h"

namespace {

using namespace NearestRailroad;

constexpr FEVector3 kTimerPosition{0.0f, -300.0f, 50.0f};
// Lies between 4:3 (about 1.33) and 16:9 (about 1.78), so it tells the two screen shapes apart.
constexpr float kWideAspect = 1.7f;

void StopAmbience() {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
}

}  // namespace

void cMiniGameNearestRailroad::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::SwitchPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this,
                              nullptr);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    for (bool& finished : m_HasPlayerFinished) {
        finished = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, m_pNearestRailroadPerPlayerComponent);
    m_pTimerComponent = MiniGameComponents::New<cMGComponentTimer>();
    // The clock joins the components only if it could be made. Init, Update, OnMinigameStart and
    // Deinit test the pointer again for the same reason.
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Create();
        AddComponent(m_pTimerComponent);
    }
}

// The strips and the clock go before the framework's own Destroy, the reverse of the order in
// Create.
void cMiniGameNearestRailroad::Destroy() {
    MiniGameComponents::DestroyPerPlayer(m_pNearestRailroadPerPlayerComponent);
    MiniGameComponents::Delete(m_pTimerComponent);
    cMiniGameFramework::Destroy();
}

void cMiniGameNearestRailroad::Init() {
    cMiniGameFramework::Init();
    // Each computer player replays a recording of its own, drawn from the seeded table as the other
    // recorded games draw theirs, so that the seats do not finish in the same order in every race.
    std::uint32_t recordings[4] = {0, 1, 2, 3};
    (void)GetUniqueRandomList(recordings, 4, 0, 3);
    // The seats run from top to bottom at y -243, -81, 81 and 243. A strip's place and recording
    // number are set before its Init, because Init reads the root group's position to place the
    // player flash and asks for the recording when a computer plays the seat.
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_HasPlayerFinished[i] = false;
        cMGComponentNearestRailroadPerPlayer* strip = m_pNearestRailroadPerPlayerComponent[i];
        if (strip == nullptr) {
            continue;
        }
        // The strips keep their places whatever the number of players.
        if (strip->mpRootGroup != nullptr) {
            strip->mpRootGroup->SetPosition(
                FEVector3{0.0f, kFirstStripY + kStripSpacing * static_cast<float>(i), 30.0f}, false);
        }
        strip->m_Recording = recordings[i];
        strip->Init(i, maeWealthForPlayer[i]);
    }
    if (m_pTimerComponent != nullptr) {
        if (m_pTimerComponent->mpRootGroup != nullptr) {
            m_pTimerComponent->mpRootGroup->SetPosition(kTimerPosition, false);
        }
        // Only the limit of 240 seconds is set here; StartClock is called in OnMinigameStart, so
        // the intro does not use up race time.
        m_pTimerComponent->Init(kTimeLimit);
        // The limit runs but is not shown.
        m_pTimerComponent->mRootGroupWrapper.Hide();
    }
}

void cMiniGameNearestRailroad::Deinit() {
    for (cMGComponentNearestRailroadPerPlayer* strip : m_pNearestRailroadPerPlayerComponent) {
        if (strip != nullptr) {
            strip->Deinit();
        }
    }
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Deinit();
    }
    StopAmbience();
    cMiniGameFramework::Deinit();
}

void cMiniGameNearestRailroad::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->StartClock();
    }
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_AdvanceToNearestRailroad);
}

void cMiniGameNearestRailroad::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_AdvanceToNearestRailroadEnd);
}

// Works in two passes: the first counts the cars still racing, the second judges each seat against
// that count. The step's time is not used, as the timer component keeps the clock. Without a timer
// timeUp is true, so the race ends at the first step instead of running without a limit.
void cMiniGameNearestRailroad::Update(const cTime* /*time*/) {
    const float secondsLeft = m_pTimerComponent != nullptr ? m_pTimerComponent->m_SecondsLeft : 0.0f;
    const bool timeUp = m_pTimerComponent == nullptr || m_pTimerComponent->HasTimeRunOut();
    // A car that has completed is no longer racing even before its result is fixed, so the last one left
    // is caught in the same step as the arrival that leaves it alone.
    std::uint32_t racing = 0;
    // Counted before any seat is judged, so seat order does not matter. With seats 0 and 2 left
    // and seat 2 just arrived, racing is 1: seat 0 is caught and seat 2 gets its arrival, both in
    // this step.
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentNearestRailroadPerPlayer* strip = m_pNearestRailroadPerPlayerComponent[p];
        racing += strip != nullptr && !m_HasPlayerFinished[p] && !strip->IsCompleted() ? 1 : 0;
    }
    bool goesOn = false;
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentNearestRailroadPerPlayer* strip = m_pNearestRailroadPerPlayerComponent[p];
        if (strip == nullptr || m_HasPlayerFinished[p]) {
            continue;
        }
        // Arrival is tested before the limit, so a car that completes in the step the time runs
        // out counts as arrived, not caught.
        if (strip->IsCompleted()) {
            DoResults(p);
            gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
            continue;
        }
        // Refreshed only while the car is still on the track; a completed car has left the loop
        // above, so its bonus stays at the last value given.
        strip->m_Car.m_TimeBonus = secondsLeft;
        if (timeUp || racing == 1) {
            DoResults(p);
            gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Caught, false);
        } else {
            goesOn = true;
        }
    }
    if (!goesOn) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    }
}

// Fixes one seat's result and shows its banner. The player must be a seat that has a strip, since
// the success test reads the strip directly; Update calls this only for such seats.
void cMiniGameNearestRailroad::DoResults(const std::uint32_t player) {
    m_HasPlayerFinished[player] = true;
    // The result's banner takes the badge's place at the strip's end.
    if (cMGComponentNearestRailroadPerPlayer* strip = m_pNearestRailroadPerPlayerComponent[player]) {
        for (const cFEngObject& group : strip->mPlayerFlashComponent.mPlayerFlashGroups) {
            group.Hide();
        }
    }
    const bool wide = cRenderFrameWork::GetMe()->GetDisplayAspect() > kWideAspect;
    // Gives x 480 on a wide screen (640 - 160) and 334 on a standard one (480 - 146).
    const float x = wide ? 0.5f * 1280.0f - 160.0f : 0.5f * 960.0f - 146.0f;
    // The seat is made a float before 2 is taken off, so seats 0 and 1 go negative instead of
    // wrapping. Seat 0 gives -324 + 77 = -247 and seat 3 gives 162 + 77 = 239, each 4 above the
    // middle of its strip.
    const FEVector3 position{x, kStripSpacing * (static_cast<float>(player) - 2.0f) + mYPOS_Results, 0.0f};
    cRailResult results[4];
    std::uint32_t count = 0;
    // Gathers all strips, also those still racing, with their present time and distance. Empty
    // seats are left out, so the first count entries are filled without gaps and each keeps its
    // seat number.
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (const cMGComponentNearestRailroadPerPlayer* strip = m_pNearestRailroadPerPlayerComponent[p]) {
            results[count++] = {p, strip->Car().m_TimeCrossedLine, strip->Car().m_DistanceTravelled};
        }
    }
    const std::uint32_t rank = RankOf(player, results, count);
    const bool success = m_pNearestRailroadPerPlayerComponent[player]->Car().m_TimeCrossedLine > 0.0f;
    mResultsScreenComponent.ShowResult(position, player, rank, success);
}
