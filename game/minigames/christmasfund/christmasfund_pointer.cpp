/*
 * Turns the accept button into grabbing and letting go of presents, and shows the open or closed
 * hand to match. A grab moves a present from EPS_Idle to EPS_Grabbed, which keeps other hands off
 * it, and letting go normally moves it back. The owning player component reads m_GotBallot and
 * m_pPresentGrabbed to follow what the hand did, and can end a hold itself through ForceOpenHand
 * or HidePointer. Create and Init come before Update.
 */
#include "game/minigames/christmasfund/christmasfund_pointer.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/christmasfund/christmasfund_present.h"

namespace ChristmasFund {
namespace {

constexpr std::uint32_t kauOpenHandHashes[4] = {FEHashUpper("HandOpen1"), FEHashUpper("HandOpen2"),
                                                FEHashUpper("HandOpen3"), FEHashUpper("HandOpen4")};
constexpr std::uint32_t kauClosedHandHashes[4] = {FEHashUpper("HandClosed1"), FEHashUpper("HandClosed2"),
                                                  FEHashUpper("HandClosed3"), FEHashUpper("HandClosed4")};
constexpr std::uint32_t kCrossHash = FEHashUpper("Cross");

}  // namespace
}  // namespace ChristmasFund

// Makes the pointer visible again after HidePointer; Init does not do so.
void cMGComponentChristmasFundPointer::Create(const char* package) {
    cMGComponentPointer::Create(package, 0);
    m_pPresentGrabbed = nullptr;
    m_PointerVisible = true;
    m_SetPresentPos = true;
}

FEObject* cMGComponentChristmasFundPointer::FindPackageObject(const std::uint32_t hash) const {
    return mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(hash) : nullptr;
}

void cMGComponentChristmasFundPointer::Init(const std::uint32_t player, cSelectableObject* objects,
                                            const std::uint32_t objectSize, const std::uint32_t count,
                                            const ESelectionType selectionType, const char* streamName) {
    cMGComponentPointer::Init(player, objects, objectSize, count, selectionType, streamName);
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_OpenHands[p].Init(FindPackageObject(ChristmasFund::kauOpenHandHashes[p]));
        m_ClosedHands[p].Init(FindPackageObject(ChristmasFund::kauClosedHandHashes[p]));
        m_ClosedHands[p].Hide();
        // The mask keeps the index within the four hand images, and just the player's own open
        // hand starts visible.
        SetFEngObjectVisible(m_OpenHands[p].GetObject(), p == (player & 3));
    }
    m_Cross.Init(FindPackageObject(ChristmasFund::kCrossHash));
    m_Cross.Hide();
    m_PlayerIndex = player;
    m_HandOpen = true;
    m_GotBallot = false;
    m_pPresentGrabbed = nullptr;
}

void cMGComponentChristmasFundPointer::Deinit() {
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_OpenHands[p].Deinit();
        m_ClosedHands[p].Deinit();
    }
    m_Cross.Deinit();
    cMGComponentPointer::Deinit();
}

// Hides all eight images before showing one, so a change of m_HandOpen cannot leave two on screen.
void cMGComponentChristmasFundPointer::ShowHands() const {
    if (m_OpenHands[0].GetObject() == nullptr) {
        return;  // not initialised
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_OpenHands[p].Hide();
        m_ClosedHands[p].Hide();
    }
    const std::uint32_t own = m_PlayerIndex & 3;
    (m_HandOpen ? m_OpenHands[own] : m_ClosedHands[own]).Show();
}

void cMGComponentChristmasFundPointer::Update(const cTime* time) {
    if (!m_PointerVisible) {
        return;
    }
    // Cleared before the base update, so a grab made during that update is still flagged when the
    // owner looks.
    m_GotBallot = false;
    cMGComponentPointer::Update(time);
    ShowHands();
}

// Closes the hand on accept and grabs the object if this is a fresh press over an idle present.
// The hand closes even over nothing. With changed false it closes without grabbing, so a button
// still held after a forced release does not pick the present up again.
void cMGComponentChristmasFundPointer::OnPointerBtnDown(cSelectableObject* object, const EPointerButton button,
                                                        const bool changed) {
    if (button != EPB_Accept || !m_PointerVisible || !m_HandOpen) {
        return;
    }
    m_HandOpen = false;
    if (!changed || object == nullptr) {
        return;
    }
    auto* present = static_cast<Present*>(object);
    if (present->m_State != EPS_Idle) {
        return;  // another hand has it, or it is on its way into a stocking
    }
    m_pPresentGrabbed = present;
    m_GotBallot = true;
    gAudioInterface.PlaySFX(present->m_pPickupSound, false);
    present->m_State = EPS_Grabbed;
    present->m_PlayerIndex = m_PlayerIndex;
    present->m_BeenGrabbedBefore = true;
}

// Opens the hand and frees whatever it holds. The object under the pointer becomes draggable again
// because the drop at the stocking's mouth may have switched that off.
void cMGComponentChristmasFundPointer::OnPointerBtnUp(cSelectableObject* object, const EPointerButton button,
                                                      const bool changed) {
    if (button != EPB_Accept || !changed || !m_PointerVisible) {
        return;
    }
    m_HandOpen = true;
    if (object != nullptr) {
        static_cast<Present*>(object)->SetDraggable(true);
    }
    if (m_pPresentGrabbed != nullptr) {
        m_pPresentGrabbed->m_State = EPS_Idle;
        m_pPresentGrabbed = nullptr;
    }
}

// With resetState false the present keeps its state, which ReceivedPresent uses for the one just
// taken in. Its m_PlayerIndex stays in both cases and so still names the last player to grab it.
void cMGComponentChristmasFundPointer::ResetPresentGrabbed(const bool resetState) {
    if (m_pPresentGrabbed == nullptr) {
        return;
    }
    if (resetState) {
        m_pPresentGrabbed->m_State = EPS_Idle;
    }
    m_pPresentGrabbed = nullptr;
}

void cMGComponentChristmasFundPointer::ForceOpenHand() {
    m_HandOpen = true;
    ResetPresentGrabbed(true);
}

// Frees the present first, then clears the flag that Update and both button handlers test, so
// nothing shows the hand again or grabs with it.
void cMGComponentChristmasFundPointer::HidePointer() {
    ForceOpenHand();
    m_Cross.Hide();
    m_PointerVisible = false;
    const std::uint32_t own = m_PlayerIndex & 3;
    m_OpenHands[own].Hide();
    m_ClosedHands[own].Hide();
}
