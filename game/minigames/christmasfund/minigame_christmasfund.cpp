/*
 * Runs a round in which up to four players drag presents into stockings. A dropped present goes
 * from idle to collecting to collected, with a beating-down stage in between when its area would
 * take the stocking over its target. Update first settles who has finished, then steers the
 * computers' pointers and moves the presents, so a stocking filled in one update is judged in the
 * next. Create and Init must both have run before Update, which reads a present count of zero as
 * the end of the round.
 */
#include "game/minigames/christmasfund/minigame_christmasfund.h"

#include <cmath>

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/christmasfund/christmasfund_sounds.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "render/framework/render_framework.h"

namespace ChristmasFund {
namespace {

namespace Sfx = Sounds::SFX::Minigame::ChristmasFund;
using Def = BrimboAudio::AudioEventDefinition;

// Writes the number as two digits, so 7 gives "Present07" (7 / 10 = 0, 7 % 10 = 7). It holds for 0
// to 99; at 100 the first digit would become the character after '9'.
constexpr std::uint32_t PresentHash(const std::uint32_t n) {
    const char name[] = {
        'P', 'r', 'e', 's', 'e', 'n', 't', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), '\0'};
    return FEHashUpper(name);
}
static_assert(PresentHash(17) == FEHashUpper("Present17"));

// The fixed data of one present. The hash finds its object in the package; the sounds and the type
// are handed over in Create, before that object is looked up.
struct cPresentInfo {
    std::uint32_t hash;
    const Def* pickup;
    const Def* drop;
    ePresentImageType type;
};

constexpr ePresentImageType S = ePresentImageType_Small;
constexpr ePresentImageType M = ePresentImageType_Medium;
constexpr ePresentImageType L = ePresentImageType_Large;

// Create and Init both read row i for m_Presents[i], so the table and the array must keep the same
// length. Rows 0 to 7 are medium, 8 to 15 small and 16 to 24 large. The sounds are picked row by
// row and do not follow the type: row 0 is a medium present with the large parcel's sounds.
const cPresentInfo gcauMGCF_Internal_PresentInfos[kNumPresents] = {
    {PresentHash(0), &Sfx::g_LargeParcel, &Sfx::g_LargeDrop, M},
    {PresentHash(1), &Sfx::g_MediumParcel, &Sfx::g_MediumDrop, M},
    {PresentHash(2), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, M},
    {PresentHash(3), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, M},
    {PresentHash(4), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, M},
    {PresentHash(5), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, M},
    {PresentHash(6), &Sfx::g_LargeParcel, &Sfx::g_LargeDrop, M},
    {PresentHash(7), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, M},
    {PresentHash(8), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, S},
    {PresentHash(9), &Sfx::g_LargeParcel, &Sfx::g_LargeDrop, S},
    {PresentHash(10), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, S},
    {PresentHash(11), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, S},
    {PresentHash(12), &Sfx::g_LargeParcel, &Sfx::g_LargeDrop, S},
    {PresentHash(13), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, S},
    {PresentHash(14), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, S},
    {PresentHash(15), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, S},
    {PresentHash(16), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, L},
    {PresentHash(17), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, L},
    {PresentHash(18), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, L},
    {PresentHash(19), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, L},
    {PresentHash(20), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, L},
    {PresentHash(21), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, L},
    {PresentHash(22), &Sfx::g_SmallParcel, &Sfx::g_SmallDrop, L},
    {PresentHash(23), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, L},
    {PresentHash(24), &Sfx::g_MediumParcel, &Sfx::g_MediumParcel, L},
};

constexpr std::uint32_t kPlaceAreaHash = FEHashUpper("PlacePresentsArea");
constexpr std::uint32_t kHangPosHash = FEHashUpper("StockingHangPos");
constexpr std::uint32_t kFlameHashes[2] = {FEHashUpper("Flame0"), FEHashUpper("Flame1")};
constexpr std::uint8_t kPresentFlags = cSelectableObject::kDraggable | cSelectableObject::kTeleportOutsideSafeZone;
// The icons of seats 0 to 3: car, hat, iron and boot.
constexpr std::uint32_t kaPlayerIcons[4] = {0, 1, 2, 7};

// The step by which speeds are multiplied. With a rate of 1/60, the fall of 980 units a second
// advances about 16.3 units per update.
[[nodiscard]] float SimSeconds() {
    return KRELL::Clocks::Dispatcher::GetSimRate();
}

// Both operands become floats before the division, as a whole-number division would lose the
// fractions that waits such as 0.2 seconds depend on.
[[nodiscard]] float Seconds(const cTime& time) {
    return static_cast<float>(time.mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace
}  // namespace ChristmasFund

// Sets up what outlasts a single Init: the packages, the players' components, the timer, and each
// present's type and sounds. Objects inside the package are not touched until Init.
void cMiniGameChristmasFund::Create(const std::uint8_t numPlayers, bool* humans) {
    using namespace ChristmasFund;
    VantorFEng::PushPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    mInputUpdateFrequency = EIUF_Render;
    MiniGameComponents::CreatePerPlayer(*this, m_pChristmasFundPerPlayerComponent);
    m_TimerComponent.Create();
    AddComponent(&m_TimerComponent);
    for (std::uint32_t i = 0; i < kNumPresents; ++i) {
        const cPresentInfo& info = gcauMGCF_Internal_PresentInfos[i];
        m_Presents[i].Create(info.type, info.pickup, info.drop);
    }
    // Update takes zero as the end of the round; Init raises the count to 25 once the presents are
    // placed.
    m_uNumPresentsLeft = 0;
    m_FireplaceStarted = false;
}

void cMiniGameChristmasFund::Destroy() {
    MiniGameComponents::DestroyPerPlayer(m_pChristmasFundPerPlayerComponent);
    m_TimerComponent.Destroy();
    cMiniGameFramework::Destroy();
}

// Spreads four stockings evenly about x = 0. On a wide display (16:9 is 1.78, above 1.7) the
// spacing is 280 and the places are -420, -140, 140 and 420; on 4:3 it is 200, giving -300 to 300.
// The height is left at 0, so Init adds the hanging height itself.
FEVector3 cMiniGameChristmasFund::GetStockingPos(const std::uint32_t player) const {
    const float s = cRenderFrameWork::GetMe()->GetDisplayAspect() > 1.7f ? 280.0f : 200.0f;
    return FEVector3{-1.5f * s + s * static_cast<float>(player), 0.0f, 0.0f};
}

// Binds the presents to their package objects, lays them out, then hands the array to the players'
// components and resets the computers. The order matters, since PlacePresents reads and moves the
// objects bound in the loop before it.
void cMiniGameChristmasFund::Init() {
    using namespace ChristmasFund;
    cMiniGameFramework::Init();
    for (std::uint32_t i = 0; i < kNumPresents; ++i) {
        Present& present = m_Presents[i];
        // Present inherits an Init from both its image and its selectable side, so each call has
        // to name the base it means.
        present.cFEngImage::Init(GetFEngObject(gcauMGCF_Internal_PresentInfos[i].hash));
        present.TakeTint();
        present.cSelectableObject::Init(kPresentFlags);
        present.m_Type = eST_RECTANGLE;
        present.mrHalfWidth = 0.5f * m_Presents[0].mv2VisibleSize.x;
        present.mrHalfHeight = 0.5f * m_Presents[0].mv2VisibleSize.y;
    }
    PlacePresents();
    m_PlacePresentsArea.Init(GetFEngObject(kPlaceAreaHash));
    m_PlacePresentsArea.Hide();
    // The marker is hidden at once because it serves just as a position: its y becomes the hanging
    // height of the stockings.
    m_StockingHangPos.Init(GetFEngObject(kHangPosHash));
    m_StockingHangPos.Hide();
    m_Flames[0].Init(GetFEngObject(kFlameHashes[0]));
    m_Flames[1].Init(GetFEngObject(kFlameHashes[1]));
    const float hangY = m_StockingHangPos.GetObject()->GetPosition().y;
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_aChristmasFundPerPlayerFinished[p] = false;
        cMGComponentChristmasFundPerPlayer* player = m_pChristmasFundPerPlayerComponent[p];
        if (player == nullptr) {
            continue;
        }
        if (player->mpRootGroup != nullptr) {
            player->mpRootGroup->SetPosition(FEVector3{GetStockingPos(p).x, hangY, 0.0f}, false);
        }
        player->Init(p, kaPlayerIcons[p], maeWealthForPlayer[p], m_Presents, kNumPresents);
    }
    if (m_TimerComponent.mpRootGroup != nullptr) {
        m_TimerComponent.mpRootGroup->SetPosition(kTimerPosition, false);
    }
    m_TimerComponent.Init(kGameSeconds);
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_pTargetPresents[p] = nullptr;
        // An empty seat may also be given eAI_NoGoal here; that has no effect, because
        // UpdateComputers skips seats without a component.
        m_AIStates[p] = IsPlayerHuman(p) ? eAI_Human : eAI_NoGoal;
        m_LastAction[p] = cTime(0);
        m_DelayTime[p] = 0.0f;
    }
    m_uNumPresentsLeft = kNumPresents;
    m_FireplaceStarted = false;
}

// Releases the players' components before the presents, whose array they were given in Init. The
// framework's own Deinit comes last, after the objects bound to this game's package are let go.
void cMiniGameChristmasFund::Deinit() {
    for (cMGComponentChristmasFundPerPlayer* player : m_pChristmasFundPerPlayerComponent) {
        if (player != nullptr) {
            player->Deinit();
        }
    }
    for (Present& present : m_Presents) {
        present.cFEngImage::Deinit();
        present.cSelectableObject::Deinit();
    }
    m_TimerComponent.Deinit();
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
    m_StockingHangPos.Deinit();
    m_PlacePresentsArea.Deinit();
    m_Flames[0].Deinit();
    m_Flames[1].Deinit();
    cMiniGameFramework::Deinit();
}

// Pointers become active with the countdown, while the clock waits for OnMinigameStart.
void cMiniGameChristmasFund::OnMinigameCountDownStart() {
    for (cMGComponentChristmasFundPerPlayer* player : m_pChristmasFundPerPlayerComponent) {
        if (player != nullptr) {
            player->ActivatePointer();
        }
    }
}

void cMiniGameChristmasFund::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    m_TimerComponent.StartClock();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_ChristmasFund);
}

void cMiniGameChristmasFund::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_ChristmasFundEnd);
}

// Takes each object's current position and size as the package's and then overwrites them. A
// second call without fresh objects would therefore start from the already scattered layout
// instead of the designed one.
void cMiniGameChristmasFund::PlacePresents() {
    using namespace ChristmasFund;
    const float width = GetMiniGameScreenWidth();
    for (Present& present : m_Presents) {
        FEObject* object = present.GetObject();
        const float r1 = NextRand01();
        const float r2 = NextRand01();
        const float r3 = NextRand01();
        const cPresentPlacement placed = PlacePresent(object->GetPosition(), present.mv2VisibleSize, width, r1, r2, r3);
        const FEVector3 size = object->GetSize();
        // The sign of the width carries the mirroring, so the magnitude is taken first: a width of
        // 64 at scale 0.5 becomes 32, or -32 when mirrored. Code that measures a present must use
        // the absolute size.
        const float w = std::fabs(size.x) * placed.scale;
        object->SetSize(FEVector3{placed.mirrored ? -w : w, size.y * placed.scale, size.z}, false);
        present.mv2VisibleSize = placed.visibleSize;
        object->SetPosition(placed.position, false);
        present.m_FloorPos = placed.position;
    }
}

// Moves a present down one step, y growing downwards, and stops it at m_FloorPos. Idle and
// collecting presents share it; a stuck one is refused, because shaking alone may move it.
void cMiniGameChristmasFund::MakePresentFall(const std::uint32_t index) {
    Present& present = m_Presents[index];
    FEVector3 at = present.GetPosition();
    if (at.y >= present.m_FloorPos.y || present.m_State == EPS_BeatingDown) {
        return;
    }
    at.y += ChristmasFund::kFallSpeed * ChristmasFund::SimSeconds();
    // A step that would pass the floor is cut back to it. At y = 95 with the floor at 100, a step
    // of 16.3 would reach 111.3, so the present is set to 100 and the landing is reported.
    if (at.y > present.m_FloorPos.y) {
        at.y = present.m_FloorPos.y;
        present.SetPosition(at);
        present.OnLandedOnGround();
        return;
    }
    present.SetPosition(at);
}

// Decides whether the round is over before anything moves, and finishes players on that basis.
// Computers and presents advance just while it goes on, but the flames and the selectable side of
// the presents are updated either way.
void cMiniGameChristmasFund::Update(const cTime* time) {
    using namespace ChristmasFund;
    const float now = Seconds(GetMiniGameFEngTime());
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Adding 0.5 before the cut to a whole number rounds to the nearest: an opacity of 0.5
        // gives 127.5 + 0.5 = 128.
        const auto alpha = static_cast<std::int32_t>(255.0f * FlameAlpha(now, i) + 0.5f);
        m_Flames[i].GetObject()->SetColor(FEColor(255, 255, 255, alpha), false);
    }
    bool anyPlaying = false;
    for (std::uint32_t p = 0; p < 4; ++p) {
        anyPlaying =
            anyPlaying || (m_pChristmasFundPerPlayerComponent[p] != nullptr && !m_aChristmasFundPerPlayerFinished[p]);
    }
    // Three endings count: the clock, no presents left, or no seat still in play. The last also
    // holds when all seats are empty.
    const bool over = m_TimerComponent.HasTimeRunOut() || m_uNumPresentsLeft == 0 || !anyPlaying;
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentChristmasFundPerPlayer* player = m_pChristmasFundPerPlayerComponent[p];
        // When the round is over, those still in play are finished too, whether or not their
        // stocking is full. The finished flag keeps anyone from being finished twice.
        if (player != nullptr && !m_aChristmasFundPerPlayerFinished[p] && (over || player->HasFinished())) {
            FinishPlayer(p);
        }
    }
    if (over) {
        SetState(eMiniGameFrameworkState_WaitForExit);
    } else {
        if (!m_FireplaceStarted) {
            gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::ChristmasFund::g_Fireplace, true);
            m_FireplaceStarted = true;
        }
        std::uint32_t stillPlaying = 0;
        for (const cMGComponentChristmasFundPerPlayer* player : m_pChristmasFundPerPlayerComponent) {
            stillPlaying += (player != nullptr && !player->HasFinished()) ? 1 : 0;
        }
        // Once a single player is left unfinished, the flag is raised on that player's component.
        // In a game with one player this happens from the first running update.
        if (stillPlaying == 1) {
            for (std::uint32_t p = 0; p < 4; ++p) {
                if (m_pChristmasFundPerPlayerComponent[p] != nullptr && !m_aChristmasFundPerPlayerFinished[p]) {
                    m_pChristmasFundPerPlayerComponent[p]->m_ForcedToFinish = true;
                }
            }
        }
        // Computers go first, so a button pressed or released here precedes this update's movement
        // of the presents.
        UpdateComputers();
        UpdatePresents();
    }
    for (Present& present : m_Presents) {
        present.cSelectableObject::Update(time);
    }
}

// Takes a player out of play: hides the pointer, arrow and prompt, records success or failure,
// then shows the result. A component must exist for this seat.
void cMiniGameChristmasFund::FinishPlayer(const std::uint32_t player) {
    cMGComponentChristmasFundPerPlayer* component = m_pChristmasFundPerPlayerComponent[player];
    // Set before anything else, so that later loops in the same update already pass this player
    // over.
    m_aChristmasFundPerPlayerFinished[player] = true;
    component->m_PointerComponent.mRootGroupWrapper.Hide();
    component->m_DownArrow.Hide();
    component->m_ControlPromptsComponent.HidePrompt();
    component->m_PointerComponent.HidePointer();
    component->m_PointerVisible = false;
    if (component->HasReachedRankTarget()) {
        component->Finish(true);
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
    } else {
        component->Finish(false);
    }
    // The ranking reads the success flag and the finish time, so it has to follow Finish.
    DoResults(player);
}

bool cMiniGameChristmasFund::PointerReached(const std::uint32_t player) const {
    const cMGComponentChristmasFundPointer& pointer = m_pChristmasFundPerPlayerComponent[player]->m_PointerComponent;
    const float dx = pointer.mFEngPos.x - pointer.mTargetFEngPos.x;
    const float dy = pointer.mFEngPos.y - pointer.mTargetFEngPos.y;
    return dx * dx + dy * dy < kReachedSquared;
}

// Plays the computers through the same pointer a human uses, by setting a target and pressing or
// releasing Accept. Each seat takes at most one step of its state machine per update, and the
// waits in between are measured from m_LastAction.
void cMiniGameChristmasFund::UpdateComputers() {
    using namespace ChristmasFund;
    const cTime now = GetMiniGameFEngTime();
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentChristmasFundPerPlayer* player = m_pChristmasFundPerPlayerComponent[p];
        if (player == nullptr || m_aChristmasFundPerPlayerFinished[p]) {
            continue;
        }
        cMGComponentChristmasFundPointer& pointer = player->m_PointerComponent;
        const float elapsed = Seconds(now - m_LastAction[p]);
        // Enters a state and restarts its wait from now. Branches that assign the state directly
        // keep the older start time, so their delay runs from the previous action.
        const auto rest = [&](const AIState state, const float delay) {
            m_AIStates[p] = state;
            m_LastAction[p] = now;
            m_DelayTime[p] = delay;
        };
        switch (m_AIStates[p]) {
            case eAI_NoGoal: {
                if (elapsed <= m_DelayTime[p]) {
                    break;
                }
                std::uint32_t idle = 0;
                for (const Present& present : m_Presents) {
                    idle += present.m_State == EPS_Idle ? 1 : 0;
                }
                if (idle == 0) {
                    break;
                }
                // The number drawn must be below the idle count, or the walk below would end
                // without a choice. With idle presents at 2, 5 and 9 and j = 1, index 2 brings j
                // down to 0 and index 5 is taken.
                std::uint32_t j = PickIdlePresent(idle, NextRand01());
                for (Present& present : m_Presents) {
                    if (present.m_State != EPS_Idle) {
                        continue;
                    }
                    if (j-- == 0) {
                        m_pTargetPresents[p] = &present;
                        break;
                    }
                }
                const FEVector3 at = m_pTargetPresents[p]->GetPosition();
                // The position is copied once, so the pointer heads for where the present lay when
                // it was chosen.
                m_TargetPositions[p] = FEVector2{at.x, at.y};
                pointer.SetTargetFEngPos(m_TargetPositions[p]);
                m_AIStates[p] = eAI_GoingForPresent;
                break;
            }
            case eAI_GoingForPresent: {
                const EPresentState state = m_pTargetPresents[p]->m_State;
                // Another player may take the present first, in which case the computer drops the
                // goal and pauses 0.2 seconds. A present in another state does not stop the trip;
                // a grab that then fails is noticed in the next state.
                if (state == EPS_Grabbed || state == EPS_BeatingDown) {
                    m_pTargetPresents[p] = nullptr;
                    rest(eAI_NoGoal, 0.2f);
                } else if (PointerReached(p)) {
                    pointer.SetButtonDown(cMGComponentPointer::EPB_Accept);
                    rest(eAI_CheckingPresent, 0.4f * NextRand01());
                }
                break;
            }
            case eAI_CheckingPresent:
                // An empty hand means the grab failed. The button is released so that the next
                // attempt is a new press, and the 0.2 seconds count from the failed one.
                if (pointer.m_pPresentGrabbed == nullptr) {
                    pointer.SetButtonUp(cMGComponentPointer::EPB_Accept);
                    m_AIStates[p] = eAI_NoGoal;
                    m_DelayTime[p] = 0.2f;
                } else if (elapsed > m_DelayTime[p]) {
                    const FEVector3 area = player->LandAreaCentre();
                    m_TargetPositions[p] = FEVector2{area.x, area.y};
                    pointer.SetTargetFEngPos(m_TargetPositions[p]);
                    rest(eAI_HoldingPresent, 0.3f);
                }
                break;
            case eAI_HoldingPresent:
                if (pointer.m_pPresentGrabbed == nullptr) {
                    pointer.SetButtonUp(cMGComponentPointer::EPB_Accept);
                    m_AIStates[p] = eAI_NoGoal;
                    m_DelayTime[p] = 0.4f * NextRand01();
                } else if (PointerReached(p)) {
                    // Letting go over the landing area is all the computer does; UpdateIdlePresent
                    // then catches the present once it is idle.
                    pointer.SetButtonUp(cMGComponentPointer::EPB_Accept);
                    m_pTargetPresents[p] = nullptr;
                    rest(eAI_NoGoal, 0.6f * NextRand01() + 0.2f);
                }
                break;
            // Humans and shaking computers need no steering here; UpdateStuckPresent does the
            // shaking.
            default:
                break;
        }
    }
}

void cMiniGameChristmasFund::UpdatePresents() {
    for (std::uint32_t i = 0; i < ChristmasFund::kNumPresents; ++i) {
        Present& present = m_Presents[i];
        switch (present.m_State) {
            case EPS_Idle:
                MakePresentFall(i);
                UpdateIdlePresent(present);
                break;
            case EPS_Collecting:
                UpdateCollectingPresent(present, i);
                break;
            case EPS_BeatingDown:
                UpdateStuckPresent(present);
                break;
            default:
                break;
        }
    }
}

// Looks for a stocking that can catch a released present, trying seats in index order and taking
// the first that fits. If none does, the present returns to its own floor depth.
void cMiniGameChristmasFund::UpdateIdlePresent(Present& present) {
    // Untouched presents are left out, so one that happens to lie under a stocking is not
    // swallowed.
    if (present.m_BeenGrabbedBefore) {
        const FEVector3 at = present.GetPosition();
        const float bottom = at.y + 0.5f * std::fabs(present.Size().y);
        for (std::uint32_t p = 0; p < 4; ++p) {
            cMGComponentChristmasFundPerPlayer* player = m_pChristmasFundPerPlayerComponent[p];
            // A stocking with a present stuck in its mouth accepts no other until that one is
            // through.
            if (player == nullptr || m_aChristmasFundPerPlayerFinished[p] || player->m_BeatingDownPresent) {
                continue;
            }
            const FEVector3 centre = player->LandAreaCentre();
            const FEVector3 area = player->LandAreaSize();
            // The centre must be within half the area's width, and the bottom edge no lower than
            // the area's. There is no upper limit. With the area's lower edge at -70, a present 44
            // high is caught at y = -95 (bottom -73) but not at -90 (bottom -68).
            if (std::fabs(at.x - centre.x) > 0.5f * area.x || bottom > centre.y + 0.5f * area.y) {
                continue;
            }
            // m_PlayerIndex still names whoever held the present, so that pointer must let go
            // before the index is overwritten with the stocking's owner, who may be someone else.
            if (cMGComponentChristmasFundPerPlayer* holder = PerPlayer(present.m_PlayerIndex)) {
                if (holder->m_PointerComponent.m_pPresentGrabbed == &present) {
                    holder->m_PointerComponent.ResetPresentGrabbed(false);
                }
            }
            present.m_State = EPS_Collecting;
            present.m_PlayerIndex = p;
            present.SetLocked(true);
            // Lines the present up with the mouth but keeps its height, so that it goes on falling
            // from where it was dropped.
            present.SetPosition(FEVector3{centre.x, at.y, centre.z});
            return;
        }
    }
    FEVector3 at = present.GetPosition();
    at.z = present.m_FloorPos.z;
    present.SetPosition(at);
}

// Lets the present fall into the mouth until it either sticks or is collected.
void cMiniGameChristmasFund::UpdateCollectingPresent(Present& present, const std::uint32_t index) {
    MakePresentFall(index);
    cMGComponentChristmasFundPerPlayer* player = PerPlayer(present.m_PlayerIndex);
    if (player == nullptr) {
        return;
    }
    const float area = present.Area();
    const float y = present.GetPosition().y;
    // The test for sticking comes first, so a present that is too big is held at the beat marker.
    // An exact fit goes through: with 28000 of 30000 filled, an area of 2000 slides in and 2001
    // sticks.
    if (player->IsAreaOverTarget(area) && player->MarkerY(player->m_PresentBeatPos) <= y) {
        present.m_State = EPS_BeatingDown;
        present.m_SqueezeHeard = false;
        present.SetLocked(true);
        player->BeatingDownPresent();
        if (m_AIStates[present.m_PlayerIndex & 3] != eAI_Human) {
            m_AIStates[present.m_PlayerIndex & 3] = eAI_Shaking;
        }
    } else if (player->MarkerY(player->m_DisappearPresentsPos) <= y) {
        CollectPresent(present, area);
    }
}

// Works a stuck present downwards by shaking. Without a shake it stays where it is, and what has
// been gained so far is kept.
void cMiniGameChristmasFund::UpdateStuckPresent(Present& present) {
    using namespace ChristmasFund;
    const std::uint32_t owner = present.m_PlayerIndex & 3;
    cMGComponentChristmasFundPerPlayer* player = PerPlayer(owner);
    if (player == nullptr) {
        return;
    }
    cVector shake;
    const bool computer = m_AIStates[owner] == eAI_Shaking;
    const bool shaking = player->IsShaking(shake) || computer;
    if (!shaking) {
        return;
    }
    if (!present.m_SqueezeHeard) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::ChristmasFund::g_ParcelSqueeze, false);
        present.m_SqueezeHeard = true;
    }
    if (computer) {
        // Stands in for the remote with a strength between 2 and 4. Squared that is 4 to 16, so a
        // computer pushes its present at 12 to 48 units a second.
        shake = cVector(0.0f, 0.0f, 2.0f + 2.0f * NextRand01(), 0.0f);
    }
    const float squared = shake.x * shake.x + shake.y * shake.y + shake.z * shake.z;
    FEVector3 at = present.GetPosition();
    at.y += 3.0f * squared * SimSeconds();
    present.SetPosition(at);
    const float beatBottom =
        player->MarkerY(player->m_PresentBeatPos) + player->m_PresentBeatPos.GetObject()->GetSize().y;
    // The present is through when its top edge has passed the marker's y plus height. For a marker
    // at 100 that is 20 high and a present 44 high, this needs y above 142.
    if (beatBottom < at.y - 0.5f * std::fabs(present.Size().y)) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::ChristmasFund::g_ParcelPop, false);
        CollectPresent(present, present.Area());
    }
}

// The common end for presents that slid in and those shaken through. m_PlayerIndex must name the
// stocking's owner by now, as that player is credited with the area.
void cMiniGameChristmasFund::CollectPresent(Present& present, const float area) {
    present.m_State = EPS_Collected;
    present.Hide();
    if (cMGComponentChristmasFundPerPlayer* player = PerPlayer(present.m_PlayerIndex)) {
        player->ReceivedPresent(&present, area);
    }
    // The count is unsigned, so going below zero would wrap to a huge number and Update would no
    // longer see the presents run out.
    if (m_uNumPresentsLeft > 0) {
        --m_uNumPresentsLeft;
    }
    gAudioInterface.PlaySFX(present.m_pDropSound, false);
}

// Ranks one player against the seats in use at the moment of finishing, then passes the same rank
// to the results screen and to the framework.
void cMiniGameChristmasFund::DoResults(const std::uint32_t player) {
    using namespace ChristmasFund;
    cStanding standings[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (const cMGComponentChristmasFundPerPlayer* component = m_pChristmasFundPerPlayerComponent[p]) {
            // Empty seats are left out, so count can be smaller than four and an entry's place in
            // the array need not equal its player index.
            standings[count++] = {p, component->m_Succeeded, component->HasFinished(), component->m_FinishTime.mTicks};
        }
    }
    const std::uint32_t rank = RankOf(player, standings, count);
    const cMGComponentChristmasFundPerPlayer* component = m_pChristmasFundPerPlayerComponent[player];
    const FEVector3 position = GetStockingPos(player);
    mResultsScreenComponent.ShowResult(position, player, rank, component->m_Succeeded);
    SetResult(position, static_cast<std::uint8_t>(player), static_cast<std::uint8_t>(rank));
}
