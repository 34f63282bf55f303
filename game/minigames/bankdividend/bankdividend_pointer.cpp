/*
 * Turns a press, a drag and a release into a throw. OnPointerBtnDown locks the bag and records the
 * grab point, Render draws the aiming arrow from that point during the drag, and OnPointerBtnUp
 * hands the grab and release points to ThrowFromDrag, then launches the bag or frees it again.
 * mpGrabbedBag links the steps and is null outside a drag, while mbHandOpen tells Render whether
 * there is an arrow to draw. Init must come first, since the later steps work on the objects it
 * finds.
 */
#include "game/minigames/bankdividend/bankdividend_pointer.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/bankdividend/bankdividend_bag.h"
#include "game/minigames/bankdividend/bankdividend_rules.h"
#include "game/minigames/bankdividend/bankdividend_sounds.h"

namespace BankDividend {
namespace {

// These tables have one entry per player and are indexed with player & 3.
constexpr std::uint32_t kauClosedHandHashes[4] = {
    FEHashUpper("Player_Hand_Closed01"), FEHashUpper("Player_Hand_Closed02"), FEHashUpper("Player_Hand_Closed03"),
    FEHashUpper("Player_Hand_Closed04")};
constexpr std::uint32_t kauOpenHandHashes[4] = {FEHashUpper("Player_Hand_Open01"), FEHashUpper("Player_Hand_Open02"),
                                                FEHashUpper("Player_Hand_Open03"), FEHashUpper("Player_Hand_Open04")};
constexpr std::uint32_t kauTargetHashes[4] = {FEHashUpper("TargetP1"), FEHashUpper("TargetP2"), FEHashUpper("TargetP3"),
                                              FEHashUpper("TargetP4")};
constexpr std::uint32_t kauPlayerArrowHashes[4] = {FEHashUpper("ArrowP1"), FEHashUpper("ArrowP2"),
                                                   FEHashUpper("ArrowP3"), FEHashUpper("ArrowP4")};
// Head, body and tail of each player's arrow.
constexpr std::uint32_t kaauArrowSectionHashes[4][3] = {
    {FEHashUpper("ArrowTopP1"), FEHashUpper("ArrowMiddleP1"), FEHashUpper("ArrowBottomP1")},
    {FEHashUpper("ArrowTopP2"), FEHashUpper("ArrowMiddleP2"), FEHashUpper("ArrowBottomP2")},
    {FEHashUpper("ArrowTopP3"), FEHashUpper("ArrowMiddleP3"), FEHashUpper("ArrowBottomP3")},
    {FEHashUpper("ArrowTopP4"), FEHashUpper("ArrowMiddleP4"), FEHashUpper("ArrowBottomP4")}};

}  // namespace
}  // namespace BankDividend

void cMGComponentBankDividendPointer::Create(const char* packageName) {
    cMGComponentPointer::Create(packageName, 0);
}

FEObject* cMGComponentBankDividendPointer::FindPackageObject(const std::uint32_t hash) const {
    return mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(hash) : nullptr;
}

void cMGComponentBankDividendPointer::Init(const std::uint32_t player, cSelectableObject* objects,
                                           const std::uint32_t stride, const std::uint32_t count,
                                           const ESelectionType selectionType, const char* streamName) {
    using namespace BankDividend;
    cMGComponentPointer::Init(player, objects, stride, count, selectionType, streamName);
    // Keeps the index inside the four-entry tables; a player number of 5 would use entry 1.
    const std::uint32_t own = player & 3;
    for (std::uint32_t p = 0; p < 4; ++p) {
        cFEngObject image;
        image.Init(FindPackageObject(kauPointerImageHashes[p]));
        SetFEngObjectVisible(image.GetObject(), p == own);
    }
    mClosedHand.Init(FindPackageObject(kauClosedHandHashes[own]));
    mOpenHand.Init(FindPackageObject(kauOpenHandHashes[own]));
    mTarget.Init(FindPackageObject(kauTargetHashes[own]));
    // The arrows of all four players are looked up, not just this one's, because the others have
    // to be hidden too.
    for (std::uint32_t a = 0; a < 4; ++a) {
        mArrows[a].Init(FindPackageObject(kauPlayerArrowHashes[a]));
        for (std::uint32_t s = 0; s < 3; ++s) {
            maArrowSections[a][s].Init(FindPackageObject(kaauArrowSectionHashes[a][s]));
        }
        mArrows[a].Hide();
    }
    mClosedHand.Hide();
    mTarget.Hide();
    mOpenHand.Show();
    mbHandOpen = true;
    mbInAimMode = false;
    mbPointerMovementDisabled = false;
    m_PlayerId = player;
    mpGrabbedBag = nullptr;
}

void cMGComponentBankDividendPointer::Deinit() {
    mClosedHand.Deinit();
    mOpenHand.Deinit();
    mTarget.Deinit();
    for (std::uint32_t a = 0; a < 4; ++a) {
        mArrows[a].Deinit();
        for (cFEngImage& section : maArrowSections[a]) {
            section.Deinit();
        }
    }
    cMGComponentPointer::Deinit();
}

// Swaps mOpenHand and mTarget, and leaves mClosedHand as Init hid it. mbInAimMode and mbHandOpen
// are kept opposite here, and Render reads both.
void cMGComponentBankDividendPointer::ShowHand(const bool open) {
    if (mOpenHand.GetObject() == nullptr) {
        return;  // not initialised
    }
    if (open) {
        mOpenHand.Show();
        mTarget.Hide();
    } else {
        mOpenHand.Hide();
        mTarget.Show();
    }
    mbInAimMode = !open;
    mbHandOpen = open;
}

void cMGComponentBankDividendPointer::OnPointerBtnDown(cSelectableObject* object, EPointerButton /*button*/,
                                                       bool /*flag*/) {
    if (object == nullptr) {
        return;
    }
    // An object is free if it allows several holders or if no bit is set in its selection field;
    // the lock then overrules both.
    const bool free =
        (object->mx8Flags & cSelectableObject::kMultipleHolders) != 0 || object->mu8PlayerSelectionBitField == 0;
    if (!free || (object->mx8Flags & cSelectableObject::kLocked) != 0) {
        return;
    }
    ShowHand(false);
    // The cast holds only because Init is given an array of bags; another kind of selectable would
    // be misread.
    mpGrabbedBag = static_cast<cFEngObjectBag*>(object);
    mpGrabbedBag->meState = eBagState_Grabbed;
    // Locked, no other pointer can take it.
    mpGrabbedBag->cSelectableObject::mx8Flags |= cSelectableObject::kLocked;
    const FEVector3 bag = mpGrabbedBag->GetPosition();
    // The drag is measured from the bag's position, not from where the press landed: pressing 10
    // units beside it already counts as a drag of 10. Using the pointer's own z keeps depth out of
    // the length.
    mvMouseDownPosition = FEVector3{bag.x, bag.y, ImagePosition().z};
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_GrabBag, false);
}

// Works from mpGrabbedBag and not from the object passed in, as the pointer may have left the bag
// during the drag.
void cMGComponentBankDividendPointer::OnPointerBtnUp(cSelectableObject* /*object*/, EPointerButton /*button*/,
                                                     bool /*flag*/) {
    if (mpGrabbedBag == nullptr) {
        return;
    }
    ShowHand(true);
    const BankDividend::cThrow thrown = BankDividend::ThrowFromDrag(mvMouseDownPosition, ImagePosition());
    if (thrown.launched) {
        mpGrabbedBag->Launch(thrown.velocity, muPlayerIdx);
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_Throw, false);
    } else {
        // After a drag too short or not steep enough, the bag has to be idle and unlocked again,
        // or nobody could grab it.
        mpGrabbedBag->meState = eBagState_Idle;
        mpGrabbedBag->cSelectableObject::mx8Flags &= static_cast<std::uint8_t>(~cSelectableObject::kLocked);
    }
    mpGrabbedBag = nullptr;
}

void cMGComponentBankDividendPointer::Render() {
    cMGComponentPointer::Render();
    if (mOpenHand.GetObject() == nullptr) {
        return;  // not initialised
    }
    const std::uint32_t own = m_PlayerId & 3;
    if (mbHandOpen) {
        mArrows[own].Hide();
        return;
    }
    const FEVector3 pointer = ImagePosition();
    const BankDividend::cAimArrow arrow = BankDividend::AimArrow(mvMouseDownPosition, pointer);
    const float s = arrow.length;
    // Up is negative y here, before the whole arrow is turned. For s = 100 the head sits at -140
    // and the body at -58; with its height of 100 centred there, the body reaches from -8 to -108.
    maArrowSections[own][kArrowHead].GetObject()->SetPosition(FEVector3{0.0f, -(s + kArrowHeadOffset), 0.0f}, false);
    FEObject* body = maArrowSections[own][kArrowBody].GetObject();
    body->SetPosition(FEVector3{0.0f, -(0.5f * s + kArrowBodyOffset), 0.0f}, false);
    const FEVector3 size = body->GetSize();
    body->SetSize(FEVector3{size.x, s, size.z}, false);
    mArrows[own].SetRotation(arrow.angle, false);
    // At the grab point, in the pointer's own frame.
    mArrows[own].GetObject()->SetPosition(BankDividend::Sub(mvMouseDownPosition, pointer), false);
    SetFEngObjectVisible(mArrows[own].GetObject(), mbInAimMode && arrow.visible);
}
