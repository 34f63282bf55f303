/*
 * Puts an open or closed hand on top of the common pointer. The button callbacks draw nothing:
 * they set flags, and the next Update turns m_HandOpen into one visible image out of eight. Init
 * must run first, because it finds the images in the loaded package and resets the flags for a new
 * game. The other two flags are left for the owner to read.
 */
#include "game/minigames/electedchairperson/electedchairperson_pointer.h"

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"

namespace ElectedChairperson {
namespace {

constexpr std::uint32_t kauClosedHandHashes[4] = {
    FEHashUpper("Player_Hand_Closed01"), FEHashUpper("Player_Hand_Closed02"), FEHashUpper("Player_Hand_Closed03"),
    FEHashUpper("Player_Hand_Closed04")};
constexpr std::uint32_t kauOpenHandHashes[4] = {FEHashUpper("Player_Hand_Open01"), FEHashUpper("Player_Hand_Open02"),
                                                FEHashUpper("Player_Hand_Open03"), FEHashUpper("Player_Hand_Open04")};

}  // namespace
}  // namespace ElectedChairperson

void cMGComponentElectedChairpersonPointer::Create(const char* package) {
    cMGComponentPointer::Create(package, 0);
}

void cMGComponentElectedChairpersonPointer::Init(const std::uint32_t player, cSelectableObject* objects,
                                                 const std::uint32_t classSize, const std::uint32_t count,
                                                 const ESelectionType selectionType, const char* streamName) {
    cMGComponentPointer::Init(player, objects, classSize, count, selectionType, streamName);
    // The hands lie inside the players' pointer groups.
    const auto find = [this](const std::uint32_t hash) {
        return mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(hash) : nullptr;
    };
    // All four players' hands are looked up, not just this player's, so that the other three can
    // be kept hidden.
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_ClosedHands[p].Init(find(ElectedChairperson::kauClosedHandHashes[p]));
        m_OpenHands[p].Init(find(ElectedChairperson::kauOpenHandHashes[p]));
        m_ClosedHands[p].Hide();
        m_OpenHands[p].Hide();
    }
    m_PlayerIndex = player;
    m_HandOpen = true;
    m_HasEverClicked = false;
    m_GotBallot = false;
}

void cMGComponentElectedChairpersonPointer::Deinit() {
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_ClosedHands[p].Deinit();
        m_OpenHands[p].Deinit();
    }
    cMGComponentPointer::Deinit();
}

void cMGComponentElectedChairpersonPointer::Update(const cTime* time) {
    // Cleared before the base update, so a press reported from there on stays readable until the
    // next Update begins.
    m_GotBallot = false;
    cMGComponentPointer::Update(time);
    if (m_OpenHands[0].GetObject() == nullptr) {
        return;  // not initialised
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_ClosedHands[p].Hide();
        m_OpenHands[p].Hide();
    }
    // The mask keeps the index within the four images.
    const std::uint32_t own = m_PlayerIndex & 3;
    (m_HandOpen ? m_OpenHands[own] : m_ClosedHands[own]).Show();
}

void cMGComponentElectedChairpersonPointer::OnPointerBtnDown(cSelectableObject* selected, const EPointerButton button,
                                                             const bool flag) {
    // Accept closes the hand even over empty space; m_GotBallot also needs the flag and a selected
    // object.
    if (button == EPB_Accept) {
        m_HandOpen = false;
        if (flag && selected != nullptr) {
            m_GotBallot = true;
        }
    }
    // Outside the Accept test, so a press of another button counts as a click too.
    m_HasEverClicked = true;
}

void cMGComponentElectedChairpersonPointer::OnPointerBtnUp(cSelectableObject* /*selected*/, const EPointerButton button,
                                                           const bool flag) {
    if (flag && button == EPB_Accept) {
        m_HandOpen = true;
    }
}
