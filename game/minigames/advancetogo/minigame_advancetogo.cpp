/*
 * Runs the race across up to four player strips and decides when each player's result is fixed.
 * Create builds the strips, Init places and starts them, and Destroy undoes Create in reverse.
 * Each Update first gathers all the trucks, then either gives a player a result through DoResults
 * or refreshes the position in the race. Entries in the strip array may be null, so the loops
 * check before use.
 */
#include "game/minigames/advancetogo/minigame_advancetogo.h"

#include <algorithm>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/advancetogo/advancetogo_sounds.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "render/framework/render_framework.h"

namespace {

using namespace AdvanceToGo;

}  // namespace

void cMiniGameAdvanceToGo::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_HasPlayerFinished[i] = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, m_pAdvanceToGoPerPlayerComponent);
}

void cMiniGameAdvanceToGo::Destroy() {
    // The strips go before the framework they were created on top of.
    MiniGameComponents::DestroyPerPlayer(m_pAdvanceToGoPerPlayerComponent);
    cMiniGameFramework::Destroy();
}

void cMiniGameAdvanceToGo::Init() {
    cMiniGameFramework::Init();
    const bool wide = cRenderFrameWork::GetMe()->GetDisplayAspect() > kWideAspect;
    // Strip centres are width times scale apart: 307.2 on a wide screen, giving -460.8, -153.6,
    // 153.6 and 460.8, and 213.6 otherwise, giving -320.4 to 320.4.
    const float scale = wide ? 0.96f : 0.89f;
    const float width = wide ? 320.0f : 240.0f;
    // The strips keep the four-player places whatever the number of players.
    float x = -1.5f * width * scale;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Cleared here as well as in Create, so another Init starts a race with nobody finished.
        m_HasPlayerFinished[i] = false;
        cMGComponentAdvanceToGoPerPlayer* strip = m_pAdvanceToGoPerPlayerComponent[i];
        if (strip != nullptr) {
            if (strip->mpRootGroup != nullptr) {
                strip->mpRootGroup->SetPosition(FEVector3{x, 0.0f, 0.0f}, false);
                strip->mpRootGroup->SetSize(FEVector3{scale, scale, 1.0f}, false);
            }
            strip->Init(i, maeWealthForPlayer[i]);
        }
        x += width * scale;
    }
}

void cMiniGameAdvanceToGo::Deinit() {
    for (cMGComponentAdvanceToGoPerPlayer* strip : m_pAdvanceToGoPerPlayerComponent) {
        if (strip != nullptr) {
            strip->Deinit();
        }
    }
    cMiniGameFramework::Deinit();
}

void cMiniGameAdvanceToGo::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_AdvanceToGo);
}

void cMiniGameAdvanceToGo::OnMinigameEnd() {
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_AdvanceToGoEnd);
    cMiniGameFramework::OnMinigameEnd();
}

// The count of racing trucks is complete before any result is given, so the outcome doesn't depend
// on which player is looked at first.
void cMiniGameAdvanceToGo::Update(const cTime* /*time*/) {
    std::uint32_t racing = 0;
    cRaceEntry entries[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentAdvanceToGoPerPlayer* strip = m_pAdvanceToGoPerPlayerComponent[p];
        if (strip == nullptr) {
            continue;
        }
        // A truck that has completed is no longer racing even before its result is fixed, so the last one
        // left is finished in the same step as the one whose completion leaves it alone.
        racing += m_HasPlayerFinished[p] || strip->IsCompleted() ? 0 : 1;
        // Finished trucks stay in the list, so those still racing are placed behind them.
        entries[count++] = {p, &strip->Truck()};
    }
    bool goesOn = false;
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentAdvanceToGoPerPlayer* strip = m_pAdvanceToGoPerPlayerComponent[p];
        if (strip == nullptr || m_HasPlayerFinished[p]) {
            continue;
        }
        // With one truck left its place can't change, so it gets its result without reaching the
        // end. If player 0 completes while only player 1 still races, both are finished in this
        // call, and only player 0 gets the sound.
        if (strip->IsCompleted() || racing == 1) {
            if (strip->IsCompleted()) {
                gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
            }
            DoResults(p);
        } else {
            cRaceEntry sorted[4];
            // RankOf sorts what it's given, so it works on a copy and entries stays in player
            // order.
            std::copy(entries, entries + count, sorted);
            strip->m_PlayerPosition = static_cast<std::int32_t>(RankOf(p, sorted, count, &ComparePlayerPositions));
            goesOn = true;
        }
    }
    // Reached once no strip is left racing, including when the last results were given just above.
    if (!goesOn) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    }
}

// Needs a player whose strip exists; Update checks this before calling. Setting the flag first
// keeps a later Update from showing the result again.
void cMiniGameAdvanceToGo::DoResults(const std::uint32_t player) {
    m_HasPlayerFinished[player] = true;
    const cMGComponentAdvanceToGoPerPlayer* own = m_pAdvanceToGoPerPlayerComponent[player];
    const FEVector3 root = own->mpRootGroup != nullptr ? own->mpRootGroup->GetPosition() : FEVector3{};
    // Smaller y is higher on the screen, so this puts the result 80 units above the strip's root.
    const FEVector3 position{root.x, root.y - kResultRise, root.z};
    cRaceEntry entries[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (const cMGComponentAdvanceToGoPerPlayer* strip = m_pAdvanceToGoPerPlayerComponent[p]) {
            entries[count++] = {p, &strip->Truck()};
        }
    }
    // Ranks against all trucks, even those still racing. A completed truck's place is already
    // final, since anyone crossing later has a later time and sorts behind it.
    const std::uint32_t rank = RankOf(player, entries, count, &CompareAdvanceToGoResults);
    mResultsScreenComponent.ShowResult(position, player, rank, HasCrossed(own->Truck().m_CarState));
}
