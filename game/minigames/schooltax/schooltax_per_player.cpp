/*
 * Holds one player's side of the school-bag game: the bag picture and its markers, the pointer,
 * and the shake, rumble and prompt parts. Update handles the hand, pinning the player's own book
 * over the bag and opening the hand there. The game moves the books itself, asking LandingArea and
 * IsShaking, and reports back through BeatingDownBook, ReceivedBook and Finish. Create must come
 * before Init, and the game must have placed the root group by then, since Init measures from it.
 */
#include "game/minigames/schooltax/schooltax_per_player.h"

#include <cstdio>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/schooltax/schooltax_book.h"
#include "game/minigames/tracker/variable_tracker.h"

namespace {

using namespace SchoolTax;

FEObject* Named(const cMiniGameComponentFEPackage& package, const char* format, const std::uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    return package.GetFEngObject(FEHashUpper(name));
}

FEVector3 PositionOf(const cFEngObject& object) {
    return object.GetObject() != nullptr ? object.GetObject()->GetPosition() : FEVector3{};
}

FEVector3 SizeOf(const cFEngObject& object) {
    return object.GetObject() != nullptr ? object.GetObject()->GetSize() : FEVector3{};
}

}  // namespace

void cMGComponentSchoolTaxPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    m_PointerComponent.Create(kPointerPackage);
    m_ShakeComponent.Create();
    m_RumbleComponent.Create();
    m_ControlPromptsComponent.Create(eMiniGameControlPrompts_FillBag);
    AddComponent(&m_PointerComponent);
    AddComponent(&m_ShakeComponent);
    AddComponent(&m_RumbleComponent);
    AddComponent(&m_ControlPromptsComponent);
    // Init leaves these flags and the count alone, so it is Create that gives a new game its fresh
    // start.
    m_Rumbling = false;
    m_BooksCount = 0;
    m_PointerVisible = true;
    m_GotAllBooks = false;
    m_ForcedToFinish = false;
}

void cMGComponentSchoolTaxPerPlayer::Destroy() {
    m_PointerComponent.Destroy();
    m_ShakeComponent.Destroy();
    m_RumbleComponent.Destroy();
    m_ControlPromptsComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

FEVector3 cMGComponentSchoolTaxPerPlayer::Root() const {
    return mpRootGroup != nullptr ? mpRootGroup->GetPosition() : FEVector3{};
}

void cMGComponentSchoolTaxPerPlayer::Init(const std::uint32_t playerIndex, const std::int32_t wealth, Book* books,
                                          const std::uint32_t numBooks) {
    cMiniGameComponentFEPackage::Init();
    m_PlayerIndex = playerIndex & 3;
    // The pointer gets the books as an address, a stride and a count, so they must lie in one
    // unbroken array of Book. Picking goes by nearest depth, and PlaceBooks gives the books
    // distinct depths.
    m_PointerComponent.Init(m_PlayerIndex, books, sizeof(Book), numBooks, cMGComponentPointer::EST_NearestZ, nullptr);
    m_PointerComponent.mRootGroupWrapper.Hide();
    m_ShakeComponent.Init(m_PlayerIndex, nullptr);
    m_RumbleComponent.Init(m_PlayerIndex);
    const FEVector3 root = Root();
    m_ControlPromptsComponent.Init(
        FEVector3{root.x + kPromptOffset.x, root.y + kPromptOffset.y, root.z + kPromptOffset.z});

    // Keeps the index within the four bag pictures: 0 to 3 stay as they are, while -1 or 7 becomes
    // 3. The check comes before the cast, which would turn a negative into a huge number.
    m_uRank = wealth >= 0 && wealth <= 3 ? static_cast<std::uint32_t>(wealth) : 3;
    m_BookLandArea.Init(GetFEngObject(FEHashUpper("BookLandArea")));
    m_DisappearBooksPos.Init(GetFEngObject(FEHashUpper("DisappearBooksPos")));
    m_MaxBookSize.Init(GetFEngObject(FEHashUpper("MaxBookSize")));
    m_BookBeatPos.Init(GetFEngObject(FEHashUpper("BookBeatPos")));
    // The markers are hidden but not discarded; their positions and sizes are still read during
    // play.
    m_BookLandArea.Hide();
    m_DisappearBooksPos.Hide();
    m_MaxBookSize.Hide();
    m_BookBeatPos.Hide();
    m_DownArrow.Init(GetFEngObject(FEHashUpper("DownArrow")));
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_BagStates[i].Init(Named(*this, "Bag%u", i));
        m_PlayerLogos[i].Init(Named(*this, "Logo%u", i));
        SetFEngObjectVisible(m_PlayerLogos[i].GetObject(), i == m_PlayerIndex);
    }
    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(m_PlayerIndex);
    m_AIState = human ? eAI_Human : eAI_NoGoal;
    // Comes last because it needs both the rank and the bag pictures set above.
    RefreshBag();
}

void cMGComponentSchoolTaxPerPlayer::Deinit() {
    m_PointerComponent.Deinit();
    m_ShakeComponent.Deinit();
    m_RumbleComponent.Deinit();
    m_ControlPromptsComponent.Deinit();
    m_DownArrow.Deinit();
    gVariableTracker.FreeStream(m_kapacStreamNames[m_PlayerIndex]);
    m_BookLandArea.Deinit();
    m_DisappearBooksPos.Deinit();
    m_MaxBookSize.Deinit();
    m_BookBeatPos.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentSchoolTaxPerPlayer::RefreshBag() {
    for (std::uint32_t i = 0; i < 4; ++i) {
        SetFEngObjectVisible(m_BagStates[i].GetObject(), i == m_uRank);
    }
    if (FEObject* max = m_MaxBookSize.GetObject()) {
        // The width limit follows the bag on show and the height is kept. With a bag 120 wide,
        // Update shows the cross for a book 130 wide.
        max->SetSize(FEVector3{SizeOf(m_BagStates[m_uRank]).x, max->GetSize().y, 0.0f}, false);
    }
}

// Markers are placed relative to the bag's root, while books and hands are compared in screen
// terms, so the root is added: a root at 400 and a marker at -20 give 380.
SchoolTax::cBox cMGComponentSchoolTaxPerPlayer::LandingArea() const {
    const FEVector3 root = Root();
    const FEVector3 at = PositionOf(m_BookLandArea);
    const FEVector3 size = SizeOf(m_BookLandArea);
    return {root.x + at.x, root.y + at.y, size.x, size.y};
}

// Does nothing once the game has cleared m_PointerVisible at the finish. The rumble and the
// pinning are for humans only; the cross is worked out for computers as well.
void cMGComponentSchoolTaxPerPlayer::Update(const cTime* time) {
    if (!m_PointerVisible) {
        return;
    }
    cMGComponentSchoolTaxPointer& hand = m_PointerComponent;
    Book* held = hand.m_pBookGrabbed;
    if (m_AIState == eAI_Human) {
        if (hand.m_GotBallot) {
            // A grab gives a pulse that the next step switches off again.
            m_RumbleComponent.Enable(kGrabRumble);
            m_RumbleTime = time != nullptr ? *time : cTime(0);
            m_Rumbling = true;
            return;
        }
        const cBox area = LandingArea();
        // Only the player's own book counts. The box has no width, so it is the hand's x that must
        // be over the bag, however wide the book is.
        const bool over = held != nullptr && held->m_OwnerIndex == m_PlayerIndex &&
                          IsOverLandingArea(cBox{hand.mFEngPos.x, hand.mFEngPos.y, 0.0f, held->Height()}, area);
        m_Rumbling = over;
        if (over) {
            m_RumbleComponent.Enable(kGrabRumble);
            // Over the bag the book is pinned to the landing spot at its own depth, and made
            // undraggable as the hand is opened. The other branch undoes this for a book still
            // held.
            held->SetPosition(FEVector3{area.x, area.y, held->GetPosition().z});
            hand.m_SetBookPos = false;
            if (hand.mpCurrentlySelectedObject != nullptr) {
                hand.mpCurrentlySelectedObject->mx8Flags &= static_cast<std::uint8_t>(~cSelectableObject::kDraggable);
            }
            hand.ForceOpenHand();
        } else {
            m_RumbleComponent.Disable();
            hand.m_SetBookPos = true;
            if (held != nullptr) {
                held->mx8Flags |= cSelectableObject::kDraggable;
            }
        }
    }
    hand.HideCross();
    // Read again, because the hand may have been opened above and the earlier pointer may no
    // longer be what it holds.
    held = hand.m_pBookGrabbed;
    if (held != nullptr && held->Width() > SizeOf(m_MaxBookSize).x) {
        hand.ShowCross();
    }
}

// Keeps this step's reading for the next comparison. Run ahead of IsShaking, it would leave two
// equal readings to compare.
void cMGComponentSchoolTaxPerPlayer::PostUpdate(const cTime* /*time*/) {
    m_OldShakeDelta = m_ShakeComponent.mvDelta;
}

// The reading is written out even when the answer is false, so a caller must go by the result and
// not by the vector.
bool cMGComponentSchoolTaxPerPlayer::IsShaking(cVector& shake) const {
    shake = m_ShakeComponent.mvDelta;
    return IsShake(shake, m_OldShakeDelta);
}

void cMGComponentSchoolTaxPerPlayer::ReceivedBook(const Book* book, const std::int32_t booksLeft) {
    ++m_BooksCount;
    // Tells the hand whether the collected book is a different one from what it holds, as the
    // player may have picked up another meanwhile.
    m_PointerComponent.ResetBookGrabbed(book != m_PointerComponent.m_pBookGrabbed);
    if (booksLeft == 0) {
        m_GotAllBooks = true;
    }
    RefreshBag();
}

// With the last book in the bag there is nothing left to grab, so the pointer gives way to the
// prompt, which stays until Finish hides it.
void cMGComponentSchoolTaxPerPlayer::BeatingDownBook() {
    m_PointerComponent.HidePointer();
    m_DownArrow.Hide();
    m_ControlPromptsComponent.ShowPrompt();
}

void cMGComponentSchoolTaxPerPlayer::Finish(const bool /*gotAll*/) {
    const cTime* now = _mpGameBase != nullptr ? _mpGameBase->GetMiniGameTime() : nullptr;
    // The ranking reads this time, so it must be set before DoResults runs. Without a game clock
    // it falls back to 0.
    m_FinishTime = now != nullptr ? *now : cTime(0);
    m_ControlPromptsComponent.HidePrompt();
}
