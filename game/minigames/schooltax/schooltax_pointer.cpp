/*
 * Runs one player's hand over the books: it shows that player's images out of the four sets in the
 * package, closes the hand on a press, takes hold of an idle book and lets it go on release. The
 * button handlers and the forced releases change the open flag, the held-book pointer and the
 * book's own state, and Update then redraws the hand from the flag. Create has to come before
 * Init, because Init looks its images up in the package.
 */
#include "game/minigames/schooltax/schooltax_pointer.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/schooltax/schooltax_book.h"
#include "game/minigames/schooltax/schooltax_sounds.h"

namespace {

// A null package gives null instead of a lookup. With the format "ClosedHand%u" and n = 2, the
// name hashed is ClosedHand2.
FEObject* Find(const FEPackage* package, const char* format, const std::uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    return package != nullptr ? package->FindObjectByHash(FEHashUpper(name)) : nullptr;
}

}  // namespace

void cMGComponentSchoolTaxPointer::Create(const char* package) {
    cMGComponentPointer::Create(package, 0);
    m_pBookGrabbed = nullptr;
    m_PointerVisible = true;
    m_SetBookPos = true;
}

void cMGComponentSchoolTaxPointer::Destroy() {
    cMGComponentPointer::Destroy();
}

void cMGComponentSchoolTaxPointer::Init(const std::uint32_t player, cSelectableObject* objects,
                                        const std::uint32_t stride, const std::uint32_t count,
                                        const ESelectionType selectionType, const char* streamName) {
    cMGComponentPointer::Init(player, objects, stride, count, selectionType, streamName);
    // The mask keeps the index inside the four-entry hand arrays: 5 would become 1.
    m_PlayerIndex = player & 3;
    // Each player's group holds his hands and his cross; only the own group is this pointer.
    for (std::uint32_t p = 0; p < 4; ++p) {
        cFEngObject group;
        group.Init(mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(kauPointerImageHashes[p]) : nullptr);
        SetFEngObjectVisible(group.GetObject(), p == m_PlayerIndex);
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_ClosedHands[p].Init(Find(mpFEPackage, "ClosedHand%u", p));
        m_OpenHands[p].Init(Find(mpFEPackage, "OpenHand%u", p));
        m_ClosedHands[p].Hide();
        SetFEngObjectVisible(m_OpenHands[p].GetObject(), p == m_PlayerIndex);
    }
    m_HandOpen = true;
    m_GotBallot = false;
    m_Cross.Init(GetFEngObject(FEHashUpper("Cross")));
    m_Cross.Hide();
}

void cMGComponentSchoolTaxPointer::Deinit() {
    m_Cross.Deinit();
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_ClosedHands[p].Deinit();
        m_OpenHands[p].Deinit();
    }
    cMGComponentPointer::Deinit();
}

void cMGComponentSchoolTaxPointer::ShowHand() const {
    for (std::uint32_t p = 0; p < 4; ++p) {
        SetFEngObjectVisible(m_ClosedHands[p].GetObject(), p == m_PlayerIndex && !m_HandOpen);
        SetFEngObjectVisible(m_OpenHands[p].GetObject(), p == m_PlayerIndex && m_HandOpen);
    }
}

void cMGComponentSchoolTaxPointer::Update(const cTime* time) {
    // After HidePointer the hand is no longer redrawn, so ShowHand cannot bring the hidden images
    // back.
    if (!m_PointerVisible) {
        return;
    }
    // Cleared ahead of the base update, so a press handled during that call is still flagged when
    // this step ends.
    m_GotBallot = false;
    cMGComponentPointer::Update(time);
    ShowHand();
}

void cMGComponentSchoolTaxPointer::OnPointerBtnDown(cSelectableObject* object, const EPointerButton /*button*/,
                                                    const bool flag) {
    // A press while the hand is closed is ignored, so a held book cannot be swapped for another
    // one.
    if (!m_PointerVisible || !m_HandOpen) {
        return;
    }
    // The hand closes even when the press hits nothing; only the part after this needs an object.
    m_HandOpen = false;
    if (!flag || object == nullptr) {
        return;
    }
    m_GotBallot = true;
    auto* book = dynamic_cast<Book*>(object);
    if (book == nullptr || book->m_State != SchoolTax::eBS_Idle) {
        return;  // a book falling into a bag or being beaten down is not held
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::SchoolTax::g_GrabBook, false);
    book->m_State = SchoolTax::eBS_Grabbed;
    book->m_PlayerIndex = m_PlayerIndex;
    book->m_BeenGrabbedBefore = true;
    m_pBookGrabbed = book;
}

void cMGComponentSchoolTaxPointer::OnPointerBtnUp(cSelectableObject* object, const EPointerButton /*button*/,
                                                  const bool flag) {
    if (!flag || !m_PointerVisible) {
        return;
    }
    m_HandOpen = true;
    if (object != nullptr) {
        object->mx8Flags |= cSelectableObject::kDraggable;
    }
    if (m_pBookGrabbed != nullptr) {
        m_pBookGrabbed->m_State = SchoolTax::eBS_Idle;
        m_pBookGrabbed = nullptr;
    }
}

void cMGComponentSchoolTaxPointer::Release(Book& book) {
    // The selectable part lets go as a release of the button would.
    (void)book.UpdateSelectedInfo(static_cast<std::uint8_t>(m_PlayerIndex), ePointerSelectionAction_ButtonUp,
                                  ImagePosition());
    // Another object that has become the selection in the meantime is left selected.
    if (mpCurrentlySelectedObject == &book) {
        mpCurrentlySelectedObject = nullptr;
    }
}

// With makeIdle false the book keeps the state it has, so one the caller has already given it,
// such as eBS_Collecting, survives the release. The hand's open flag is not touched.
void cMGComponentSchoolTaxPointer::ResetBookGrabbed(const bool makeIdle) {
    if (m_pBookGrabbed == nullptr) {
        return;
    }
    if (makeIdle) {
        m_pBookGrabbed->m_State = SchoolTax::eBS_Idle;
    }
    Release(*m_pBookGrabbed);
    m_pBookGrabbed = nullptr;
}

// Unlike ResetBookGrabbed, this opens the hand even when it holds nothing, and a held book goes
// back to idle in every case.
void cMGComponentSchoolTaxPointer::ForceOpenHand() {
    m_HandOpen = true;
    if (m_pBookGrabbed != nullptr) {
        m_pBookGrabbed->m_State = SchoolTax::eBS_Idle;
        Release(*m_pBookGrabbed);
        m_pBookGrabbed = nullptr;
    }
}

// A held book is not let go here. Button releases are ignored from now on, so ResetBookGrabbed or
// ForceOpenHand has to free it.
void cMGComponentSchoolTaxPointer::HidePointer() {
    m_Cross.Hide();
    m_PointerVisible = false;
    m_ClosedHands[m_PlayerIndex].Hide();
    m_OpenHands[m_PlayerIndex].Hide();
}
