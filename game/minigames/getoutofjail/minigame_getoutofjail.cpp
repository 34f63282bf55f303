/*
 * Runs a round of up to four cells against one shared clock. Create builds the cells and the
 * timer, Init places and resets them, and OnMinigameStart sets the clock going. Update then polls
 * the cells, settles whoever has got out or been caught, and has DoResults rank each of them once.
 * Cell and timer pointers may be null, so they are tested before use. The cockroach runs beside
 * all this on the game clock and has no effect on the results.
 */
#include "game/minigames/getoutofjail/minigame_getoutofjail.h"

#include "audio/game/audio_interface.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/getoutofjail/getoutofjail_sounds.h"
#include "render/framework/render_framework.h"

namespace {

using namespace GetOutOfJail;
namespace GameSfx = Sounds::SFX::Minigame;

constexpr FEVector3 kTimerPosition{400.0f, -400.0f, 50.0f};

[[nodiscard]] const cTime& Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

void cMiniGameGetOutOfJail::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_HasPlayerFinished[i] = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, m_pGetOutOfJailPerPlayerComponent);
    m_pTimerComponent = MiniGameComponents::New<cMGComponentTimer>();
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Create();
        AddComponent(m_pTimerComponent);
    }
}

void cMiniGameGetOutOfJail::Destroy() {
    MiniGameComponents::DestroyPerPlayer(m_pGetOutOfJailPerPlayerComponent);
    MiniGameComponents::Delete(m_pTimerComponent);
    cMiniGameFramework::Destroy();
}

bool cMiniGameGetOutOfJail::IsWide() const {
    return cRenderFrameWork::GetMe()->GetDisplayAspect() > kWideAspect;
}

float cMiniGameGetOutOfJail::CellX(const std::uint32_t player) const {
    return IsWide() ? kPerPlayerPositions169[player & 3] : kPerPlayerPositions43[player & 3];
}

void cMiniGameGetOutOfJail::Init() {
    cMiniGameFramework::Init();
    m_Overlays[0].Init(GetFEngObject(FEHashUpper("16_9_Overlay")));
    m_Overlays[1].Init(GetFEngObject(FEHashUpper("4_3_Overlay")));
    m_Underlays[0].Init(GetFEngObject(FEHashUpper("16_9_Underlay")));
    m_Underlays[1].Init(GetFEngObject(FEHashUpper("4_3_Underlay")));
    FEObject* frames[2] = {GetFEngObject(FEHashUpper("Roach1")), GetFEngObject(FEHashUpper("Roach2"))};
    m_CockroachImage.Init(frames, 2);
    m_Cockroach = cCockroach{};
    DrawCockroach();

    const bool wide = IsWide();
    // Both sets of borders are looked up, but just the one that fits the screen's shape is shown.
    SetFEngObjectVisible(m_Overlays[0].GetObject(), wide);
    SetFEngObjectVisible(m_Underlays[0].GetObject(), wide);
    SetFEngObjectVisible(m_Overlays[1].GetObject(), !wide);
    SetFEngObjectVisible(m_Underlays[1].GetObject(), !wide);

    for (std::uint32_t p = 0; p < 4; ++p) {
        m_HasPlayerFinished[p] = false;
        cMGComponentGetOutOfJailPerPlayer* cell = m_pGetOutOfJailPerPlayerComponent[p];
        if (cell == nullptr) {
            continue;
        }
        if (cell->mpRootGroup != nullptr) {
            cell->mpRootGroup->SetPosition(FEVector3{CellX(p), 0.0f, 0.0f}, false);
        }
        cell->Init(p, maeWealthForPlayer[p]);
    }
    if (m_pTimerComponent != nullptr) {
        if (m_pTimerComponent->mpRootGroup != nullptr) {
            m_pTimerComponent->mpRootGroup->SetPosition(kTimerPosition, false);
        }
        m_pTimerComponent->Init(kTimeLimit);
        // The limit runs but is not shown.
        m_pTimerComponent->mRootGroupWrapper.Hide();
    }
    // These flags let each alarm sound once a round, so they are cleared here.
    m_CountdownAlarmPlayed = false;
    m_FirstBarBroken = false;
}

void cMiniGameGetOutOfJail::Deinit() {
    for (cMGComponentGetOutOfJailPerPlayer* cell : m_pGetOutOfJailPerPlayerComponent) {
        if (cell != nullptr) {
            cell->Deinit();
        }
    }
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Deinit();
    }
    m_CockroachImage.Deinit();
    for (cFEngImage& image : m_Overlays) {
        image.Deinit();
    }
    for (cFEngImage& image : m_Underlays) {
        image.Deinit();
    }
    cMiniGameFramework::Deinit();
}

void cMiniGameGetOutOfJail::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->StartClock();
    }
    SetCockroachState(eCS_Offscreen);
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GetOutOfJail);
}

void cMiniGameGetOutOfJail::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_GetOutOfJailEnd);
}

// Works in two passes: the first settles the cells and stores their time left, the second ranks,
// so players finishing in the same update are compared on final times.
void cMiniGameGetOutOfJail::Update(const cTime* /*time*/) {
    if (m_pTimerComponent == nullptr) {
        return;
    }
    const float secondsLeft = m_pTimerComponent->m_SecondsLeft;
    if (secondsLeft <= kAlarmSeconds && !m_CountdownAlarmPlayed) {
        gAudioInterface.PlaySFX(&GameSfx::GetOutOfJail::g_Alarm5secLeft, false);
        m_CountdownAlarmPlayed = true;
    }
    // Counted before anyone is caught below, so catching one player in the loop cannot change the
    // rule for those after him.
    std::uint32_t active = 0;
    for (const cMGComponentGetOutOfJailPerPlayer* cell : m_pGetOutOfJailPerPlayerComponent) {
        active += cell != nullptr && !cell->IsCompleted() ? 1 : 0;
    }
    const bool timeUp = m_pTimerComponent->HasTimeRunOut();
    bool allDone = true;
    bool finishing[4] = {};
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentGetOutOfJailPerPlayer* cell = m_pGetOutOfJailPerPlayerComponent[p];
        if (cell == nullptr) {
            continue;
        }
        if (!m_FirstBarBroken && cell->HasCutABar()) {
            gAudioInterface.PlaySFX(&GameSfx::GetOutOfJail::g_AlarmStart, false);
            m_FirstBarBroken = true;
        }
        if (m_HasPlayerFinished[p]) {
            continue;
        }
        if (!cell->IsCompleted()) {
            // The last player still sawing is caught as soon as the others are done, without
            // waiting for the clock. When time is up, all who remain are caught together.
            if (timeUp || active == 1) {
                finishing[p] = true;
                cell->TimeRanOut();
                // Zero puts him behind those who got out with time to spare; caught players are
                // then ranked among themselves by sawing left.
                cell->m_TimeLeftOnCompletion = 0.0f;
                gAudioInterface.PlaySFX(&GameSfx::g_Caught, false);
            } else {
                allDone = false;
            }
        } else {
            finishing[p] = true;
            // secondsLeft was read once above, so two players getting out in the same update tie
            // on time and on sawing left, and the higher index takes the better place.
            cell->m_TimeLeftOnCompletion = secondsLeft;
            gAudioInterface.PlaySFX(&GameSfx::g_Safe, false);
        }
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (finishing[p]) {
            DoResults(p);
        }
    }
    // Only a cell left sawing clears allDone, so the exit wait begins in the same update that
    // settles the last player.
    if (allDone) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    }
}

// The player's cell must exist; Update marks only cells it has found. The first one out, with 12
// seconds left, is ranked alone and gets place 0; the next, with 9, sorts behind him and gets
// place 1.
void cMiniGameGetOutOfJail::DoResults(const std::uint32_t player) {
    // Makes Update pass over this player from now on, so his result is shown once.
    m_HasPlayerFinished[player] = true;
    const bool timeUp = m_pTimerComponent != nullptr && m_pTimerComponent->HasTimeRunOut();
    cResultEntry entries[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentGetOutOfJailPerPlayer* cell = m_pGetOutOfJailPerPlayerComponent[p];
        // A player still sawing is left out, since his stored time is not final; once time is up
        // everyone counts.
        if (cell != nullptr && (cell->IsCompleted() || timeUp)) {
            entries[count++] = {p, cell->m_TimeLeftOnCompletion, cell->GetSawingLeft()};
        }
    }
    const std::uint32_t place = PlaceOf(player, entries, count);
    // Success is judged by the filing reaching the layout's total, whatever place the player took.
    const bool succeeded = m_pGetOutOfJailPerPlayerComponent[player]->HasEscaped();
    mResultsScreenComponent.ShowResult(FEVector3{CellX(player), 0.0f, 0.0f}, player, place, succeeded);
}

// The cockroach keeps moving during the wait for exit, after the results are in.
void cMiniGameGetOutOfJail::AlwaysUpdate(const cTime* time) {
    if (meMiniGameFrameworkState == eMiniGameFrameworkState_Update ||
        meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit) {
        UpdateCockroach(time);
    }
}

void cMiniGameGetOutOfJail::SetCockroachState(const CockroachState state) {
    m_Cockroach.SetState(state, Now(), GetMiniGameScreenWidth());
    DrawCockroach();
}

// The roach is advanced before it is drawn, so the image shows this update's position and not the
// last one.
void cMiniGameGetOutOfJail::UpdateCockroach(const cTime* time) {
    m_CockroachImage.Update(time);
    m_Cockroach.Update(Now(), GetMiniGameScreenWidth());
    DrawCockroach();
}

void cMiniGameGetOutOfJail::DrawCockroach() {
    const bool crawling = m_Cockroach.IsAnimating();
    // The duration is set just when the image and the roach disagree on whether to run, with zero
    // while it is not crawling. Position and angle follow on every call.
    if (crawling != m_CockroachImage.IsRunning()) {
        m_CockroachImage.SetAnimationDuration(crawling ? kCockroachFramePeriod : 0.0f, true);
    }
    m_CockroachImage.SetPosition(m_Cockroach.mPosition);
    m_CockroachImage.SetRotation(m_Cockroach.mAngle, false);
}
