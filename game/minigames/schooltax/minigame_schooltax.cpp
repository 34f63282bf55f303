/*
 * Runs the school-bag game for up to four player slots that share one array of books,
 * kBooksPerPlayer in a row for each owner. Init needs the components that Create made, and sets up
 * the books, the bags and the computer players. Each Update first finishes and ranks players, then
 * steps the computers, then moves the books. A grabbed book that is let go falls as Idle, turns
 * Collecting over its owner's bag and ends Collected, the last one passing through BeatingDown.
 * The tally m_NumBooksLeft ties this together: it picks out the last book and decides success and
 * rank.
 */
#include "game/minigames/schooltax/minigame_schooltax.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_components_alloc.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/schooltax/schooltax_sounds.h"
#include "render/framework/render_framework.h"

namespace {

using namespace SchoolTax;
namespace TaxSfx = Sounds::SFX::Minigame::SchoolTax;

// A 16:9 screen (about 1.78) is above this and gets the wide set; 16:10 (1.6) and 4:3 (about 1.33)
// get the other.
constexpr float kWideAspect = 1.7f;
constexpr const char* kBackgroundFormats[2] = {"Background169_%u", "Background43_%u"};
constexpr const char* kBagPositionFormats[2] = {"BagPos169_%u", "BagPos43_%u"};

// A format with a single %u leaves b unread, which printf allows. The buffer holds 31 characters
// and a terminator; a longer name would be cut and so hash to something else.
FEObject* Named(const cMiniGameBase& game, const char* format, const std::uint32_t a, const std::uint32_t b = 0) {
    char name[32];
    std::snprintf(name, sizeof(name), format, a, b);
    return game.GetFEngObject(FEHashUpper(name));
}

FEVector3 PositionOf(const cFEngObject& object) {
    return object.GetObject() != nullptr ? object.GetObject()->GetPosition() : FEVector3{};
}

FEVector3 SizeOf(const cFEngObject& object) {
    return object.GetObject() != nullptr ? object.GetObject()->GetSize() : FEVector3{};
}

// The subtraction is done on whole ticks and only the difference becomes a float, so fractions of
// a second survive the division.
float Seconds(const cTime& later, const cTime& earlier) {
    return static_cast<float>((later - earlier).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

void StopAmbience() {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->StopAmbienceStream(0, 0);
    }
}

}  // namespace

void cMiniGameSchoolTax::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::SwitchPackage(kPackage, VantorFEng::DetermineControlMask(), &cMiniGameBase::PackageLoadedCallback, this,
                              nullptr);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    mInputUpdateFrequency = EIUF_Render;
    MiniGameComponents::CreatePerPlayer(*this, m_pSchoolTaxPerPlayerComponent);
    m_pTimerComponent = MiniGameComponents::New<cMGComponentTimer>();
    // Without a timer the game still runs, but Update takes a missing timer as time up and ends at
    // its first step.
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Create();
        AddComponent(m_pTimerComponent);
    }
}

void cMiniGameSchoolTax::Destroy() {
    MiniGameComponents::DestroyPerPlayer(m_pSchoolTaxPerPlayerComponent);
    MiniGameComponents::Delete(m_pTimerComponent);
    cMiniGameFramework::Destroy();
}

void cMiniGameSchoolTax::Init() {
    cMiniGameFramework::Init();
    // The index picks the format for backgrounds and bag markers alike: 0 for wide, 1 for 4:3.
    // Both sets are looked up so that the one not in use can be hidden.
    const std::uint32_t set = cRenderFrameWork::GetMe()->GetDisplayAspect() > kWideAspect ? 0 : 1;
    for (std::uint32_t s = 0; s < 2; ++s) {
        for (std::uint32_t i = 0; i < 6; ++i) {
            m_Backgrounds[s][i].Init(Named(*this, kBackgroundFormats[s], i));
            SetFEngObjectVisible(m_Backgrounds[s][i].GetObject(), s == set);
        }
    }
    for (std::uint32_t k = 0; k < kNumBooks; ++k) {
        // Book k belongs to slot k / kBooksPerPlayer, so k equal to kBooksPerPlayer is owner 1,
        // number 0, named "Book1_0". UpdateComputer relies on the same layout to find a player's
        // own books.
        const std::uint32_t owner = k / kBooksPerPlayer;
        const std::uint32_t number = k % kBooksPerPlayer;
        Book& book = m_Books[k];
        book.Init(Named(*this, "Book%u_%u", owner, number), kBookFlags);
        book.m_OwnerIndex = owner;
        book.m_PlayerIndex = owner;
        book.m_Type = eST_RECTANGLE;
        // This is a quarter of the full size, not half: a book 80 wide and 120 high stores 20 and
        // 30.
        book.mrHalfWidth = book.Width() / 4.0f;
        book.mrHalfHeight = book.Height() / 4.0f;
        // Books of absent players, and those beyond the class's count, are not used.
        const bool present = m_pSchoolTaxPerPlayerComponent[owner] != nullptr;
        if (!present || static_cast<std::int32_t>(number) >= BooksFor(maeWealthForPlayer[owner])) {
            book.m_State = eBS_NotUsed;
            book.mx8Flags |= cSelectableObject::kLocked;
            book.Hide();
        }
    }
    m_PlaceBooksArea.Init(GetFEngObject(FEHashUpper("PlaceBooksArea")));
    m_BagHangPos.Init(GetFEngObject(FEHashUpper("BagHangPos")));
    m_PlaceBooksArea.Hide();
    m_BagHangPos.Hide();
    // This has to follow the loop above, because it reads the NotUsed states to decide which books
    // to park out of the way.
    PlaceBooks();

    for (std::uint32_t p = 0; p < 4; ++p) {
        // The markers for the other screen shape are looked up only to be hidden.
        cFEngObject other;
        other.Init(Named(*this, kBagPositionFormats[1 - set], p));
        other.Hide();
        m_BagPositions[p].Init(Named(*this, kBagPositionFormats[set], p));
        m_BagPositions[p].Hide();
        m_aSchoolTaxPerPlayerFinished[p] = false;
        m_NumBooksLeft[p] = 0;
        cMGComponentSchoolTaxPerPlayer* player = m_pSchoolTaxPerPlayerComponent[p];
        if (player == nullptr) {
            continue;
        }
        // The bag is moved before player->Init, which places the control prompt relative to the
        // root group's position at that moment.
        if (player->mpRootGroup != nullptr) {
            player->mpRootGroup->SetPosition(GetBagPos(p), false);
        }
        player->Init(p, maeWealthForPlayer[p], m_Books, kNumBooks);
        m_NumBooksLeft[p] = BooksFor(maeWealthForPlayer[p]);
    }
    if (m_pTimerComponent != nullptr) {
        if (m_pTimerComponent->mpRootGroup != nullptr) {
            m_pTimerComponent->mpRootGroup->SetPosition(kTimerPosition, false);
        }
        m_pTimerComponent->Init(kTimeLimit);
    }
    m_HasPlayedBell = false;
    m_PlayingShakeSound = false;
    for (std::uint32_t p = 0; p < 4; ++p) {
        m_pTargetBooks[p] = nullptr;
        // With a zero time stamp and a zero delay, a computer player may choose its first book as
        // soon as the game time is above zero.
        m_AIStates[p] = IsPlayerHuman(p) ? eAI_Human : eAI_NoGoal;
        m_TargetPositions[p] = FEVector2{};
        m_LastAction[p] = cTime(0);
        m_DelayTime[p] = 0.0f;
    }
}

// Stretches the x of a layout made for 1280 units to the real width: at 1600 the scale is 1.25 and
// a book at -200 goes to -250. It works from where the book stands now, so a second call would
// stretch it again.
void cMiniGameSchoolTax::PlaceBooks() {
    const float scale = GetMiniGameScreenWidth() / 1280.0f;
    for (std::uint32_t k = 0; k < kNumBooks; ++k) {
        Book& book = m_Books[k];
        FEVector3 at = book.m_State == eBS_NotUsed ? kUnusedBookPosition : book.GetPosition();
        if (book.m_State != eBS_NotUsed) {
            at.x *= scale;
        }
        // No two books share a depth.
        at.z += 0.0001f * static_cast<float>(k);
        book.SetPosition(at);
    }
}

// The mask keeps the index within the four markers. Depth is dropped to 0, so only the marker's x
// and y place the bag.
FEVector3 cMiniGameSchoolTax::GetBagPos(const std::uint32_t player) const {
    const FEVector3 at = PositionOf(m_BagPositions[player & 3]);
    return FEVector3{at.x, at.y, 0.0f};
}

void cMiniGameSchoolTax::Deinit() {
    for (cMGComponentSchoolTaxPerPlayer* player : m_pSchoolTaxPerPlayerComponent) {
        if (player != nullptr) {
            player->Deinit();
        }
    }
    for (Book& book : m_Books) {
        // A book is both an image and a selectable object, and Book::Init set up each half by
        // itself, so each is shut down by a qualified call.
        book.cFEngImage::Deinit();
        book.cSelectableObject::Deinit();
    }
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->Deinit();
    }
    StopAmbience();
    m_PlaceBooksArea.Deinit();
    m_BagHangPos.Deinit();
    cMiniGameFramework::Deinit();
}

// Pointers are activated at the countdown, while the clock waits for OnMinigameStart.
void cMiniGameSchoolTax::OnMinigameCountDownStart() {
    for (const cMGComponentSchoolTaxPerPlayer* player : m_pSchoolTaxPerPlayerComponent) {
        if (player != nullptr) {
            player->ActivatePointer();
        }
    }
}

void cMiniGameSchoolTax::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    if (m_pTimerComponent != nullptr) {
        m_pTimerComponent->StartClock();
    }
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_SchoolTax);
    // The sounds started with true here and in Update are the ones that get an explicit StopSFX;
    // the one-shots pass false.
    gAudioInterface.PlaySFX(&TaxSfx::g_Atmosphere, true);
}

void cMiniGameSchoolTax::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_SchoolTaxEnd);
    gAudioInterface.StopSFX(&TaxSfx::g_Atmosphere);
    gAudioInterface.StopSFX(&TaxSfx::g_ShakeBag);
    // Cleared along with the stop so that the flag agrees with what is playing.
    m_PlayingShakeSound = false;
}

// One step of the game, timed by mMiniGameTime rather than the argument. Ranking comes first, so a
// book collected further down counts towards finishing in the next step.
void cMiniGameSchoolTax::Update(const cTime* /*time*/) {
    const cTime now = mMiniGameTime;
    bool anyLeft = false;
    for (std::uint32_t p = 0; p < 4; ++p) {
        anyLeft |= m_pSchoolTaxPerPlayerComponent[p] != nullptr && !m_aSchoolTaxPerPlayerFinished[p];
    }
    // Time is also up when no present player is unfinished, which ends the game early once
    // everybody is done.
    const bool timeUp = m_pTimerComponent == nullptr || m_pTimerComponent->HasTimeRunOut() || !anyLeft;
    // Everyone who finishes in this step is finished before any of them is ranked, so that players
    // finishing together are ranked on the same standings and never share a place.
    bool finishing[4] = {};
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentSchoolTaxPerPlayer* player = m_pSchoolTaxPerPlayerComponent[p];
        if (player == nullptr || m_aSchoolTaxPerPlayerFinished[p] || (!timeUp && !player->HasFinished())) {
            continue;
        }
        finishing[p] = true;
        m_aSchoolTaxPerPlayerFinished[p] = true;
        player->m_PointerComponent.HidePointer();
        player->m_DownArrow.Hide();
        player->m_ControlPromptsComponent.HidePrompt();
        player->m_PointerVisible = false;
        // Success rests on the tally, so a player stopped by the clock or forced out with books
        // left takes the other branch. Finish stamps the time that DoResults reads below.
        if (m_NumBooksLeft[p] == 0) {
            player->Finish(true);
            gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
        } else {
            player->Finish(false);
        }
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (finishing[p]) {
            DoResults(p);
        }
    }
    if (timeUp) {
        SetState(eMiniGameFrameworkState_WaitForExit);
        return;
    }

    // The timer needs no null check here, because a missing one has set timeUp and returned above.
    // The flag keeps the bell to one ring although the condition stays true.
    if (!m_HasPlayedBell && m_pTimerComponent->m_SecondsLeft <= kBellSeconds) {
        m_HasPlayedBell = true;
        gAudioInterface.PlaySFX(&TaxSfx::g_SchoolBell, false);
    }

    cMGComponentSchoolTaxPerPlayer* lastOne = nullptr;
    std::uint32_t playing = 0;
    for (cMGComponentSchoolTaxPerPlayer* player : m_pSchoolTaxPerPlayerComponent) {
        if (player != nullptr && !player->HasFinished()) {
            lastOne = player;
            ++playing;
        }
    }
    // The last player still at it is stopped, as the others' places are settled. If all finish in
    // the same step, playing is 0 and lastOne is null; the next step then finds nobody left and
    // ends the game.
    if (playing == 1) {
        lastOne->m_ForcedToFinish = true;  // finished in the next step
    }

    for (std::uint32_t p = 0; p < 4; ++p) {
        if (m_pSchoolTaxPerPlayerComponent[p] != nullptr) {
            // Humans are passed too; their state makes the call do nothing.
            UpdateComputer(p, now);
        }
    }

    const float step = KRELL::Clocks::Dispatcher::GetSimRate();
    bool beating = false;
    for (Book& book : m_Books) {
        UpdateBook(book, step);
        beating |= book.m_State == eBS_BeatingDown;
    }
    // One looping sound serves all the bags: it starts when the first book is being beaten down
    // and stops when none is, not once per book.
    if (beating && !m_PlayingShakeSound) {
        gAudioInterface.PlaySFX(&TaxSfx::g_ShakeBag, true);
        m_PlayingShakeSound = true;
    } else if (!beating && m_PlayingShakeSound) {
        gAudioInterface.StopSFX(&TaxSfx::g_ShakeBag);
        m_PlayingShakeSound = false;
    }
    // A second pass, so that selection is updated after every book has moved in this step.
    for (Book& book : m_Books) {
        book.cSelectableObject::Update(&now);
    }
}

// Moves one book and carries it through its states. Heights grow downwards, so falling adds to y.
// A book that has not been grabbed stays where the layout put it, even above the floor.
void cMiniGameSchoolTax::UpdateBook(Book& book, const float step) {
    if (book.m_State == eBS_NotUsed || book.m_State == eBS_Collected || !book.m_BeenGrabbedBefore) {
        return;
    }
    const float floor = PositionOf(m_PlaceBooksArea).y;
    const bool loose = book.m_State == eBS_Idle || book.m_State == eBS_Collecting;
    FEVector3 at = book.GetPosition();
    if (loose && at.y < floor) {
        at.y += kFallSpeed * step;
        book.SetPosition(at);
        // Heard once, on the step that reaches the floor, since the next step no longer finds the
        // book above it. A book falling into a bag makes no floor sound.
        if (book.m_State == eBS_Idle && at.y >= floor) {
            gAudioInterface.PlaySFX(&TaxSfx::g_HitsFloor, false);
        }
    }
    // Undoes an overshoot: with the floor at 300, a book at 295 falling 10 reaches 305 and is set
    // back to 300. A book let go below the floor is lifted to it here too.
    if (loose && at.y > floor) {
        at.y = floor;
        book.SetPosition(at);
        book.OnLandedOnGround();
    }

    const std::uint32_t owner = book.m_OwnerIndex & 3;
    cMGComponentSchoolTaxPerPlayer* bag = m_pSchoolTaxPerPlayerComponent[owner];
    if (bag == nullptr) {
        return;
    }
    const FEVector3 root = bag->Root();
    if (book.m_State == eBS_Collecting) {
        const float beatLine = root.y + PositionOf(bag->m_BookBeatPos).y;
        // The last book stops at the beat line instead of vanishing. This is tested first, so it
        // wins when one step passes both lines; a disappear line higher up would let the last book
        // in without any beating.
        if (m_NumBooksLeft[owner] == 1 && at.y >= beatLine) {
            book.m_State = eBS_BeatingDown;
            book.mx8Flags |= cSelectableObject::kLocked;
            bag->BeatingDownBook();
            if (m_AIStates[owner] != eAI_Human) {
                // This state halts the computer's hand and tells the code below to make up shakes
                // for it.
                m_AIStates[owner] = eAI_Shaking;
            }
        } else if (at.y >= root.y + PositionOf(bag->m_DisappearBooksPos).y) {
            CollectBook(book);
        }
        return;
    }
    if (book.m_State == eBS_BeatingDown) {
        cVector shake(0.0f, 0.0f, 0.0f);
        bool shaking = bag->IsShaking(shake);
        if (!shaking && m_AIStates[owner] == eAI_Shaking) {
            // A computer has no remote, so it gets a shake of 2 to 4 along one axis for a random
            // value between 0 and 1.
            shake = cVector(0.0f, 0.0f, 2.0f + 2.0f * NextRand01(), 0.0f);
            shaking = true;
        }
        if (shaking) {
            // The squared length ignores direction and favours force: a shake of 2 counts 4 and a
            // shake of 4 counts 16, four times the drop.
            const float squared = shake.x * shake.x + shake.y * shake.y + shake.z * shake.z;
            at.y += lscDeltaMultiplier * squared * step;
            book.SetPosition(at);
        }
        const float bottom = root.y + PositionOf(bag->m_BookBeatPos).y + SizeOf(bag->m_BookBeatPos).y;
        // The position is the book's centre, so this waits for its top edge. With bottom at 140
        // and a height of 60, it is collected once y passes 170.
        if (at.y - book.Height() / 2.0f > bottom) {
            CollectBook(book);
        }
        return;
    }
    // Only an Idle book is caught, so one still in a hand has to be let go first. The test uses
    // the owner's bag alone, so a book falls past the other bags, and a finished player's bag
    // takes nothing more.
    if (book.m_State == eBS_Idle && !m_aSchoolTaxPerPlayerFinished[owner]) {
        const cBox area = bag->LandingArea();
        if (!IsOverLandingArea(cBox{at.x, at.y, book.Width(), book.Height()}, area)) {
            return;
        }
        // The last grabber may be a rival, so his hand is reset here, before m_PlayerIndex is
        // overwritten with the owner.
        if (cMGComponentSchoolTaxPerPlayer* holder = m_pSchoolTaxPerPlayerComponent[book.m_PlayerIndex & 3]) {
            holder->m_PointerComponent.ResetBookGrabbed(false);
        }
        book.m_State = eBS_Collecting;
        book.m_PlayerIndex = owner;
        // Locked so that no hand can pull the book out again while it drops into the bag.
        book.mx8Flags |= cSelectableObject::kLocked;
        book.SetPosition(FEVector3{area.x, at.y, PositionOf(bag->m_BookLandArea).z});
    }
}

// Needs the owner's bag to exist, which UpdateBook has checked. The count goes down before it is
// handed on, so the bag hears 0 with its last book. The Collected state keeps UpdateBook from
// coming here twice for one book.
void cMiniGameSchoolTax::CollectBook(Book& book) {
    const std::uint32_t owner = book.m_OwnerIndex & 3;
    book.m_State = eBS_Collected;
    book.Hide();
    --m_NumBooksLeft[owner];
    m_pSchoolTaxPerPlayerComponent[owner]->ReceivedBook(&book, m_NumBooksLeft[owner]);
    gAudioInterface.PlaySFX(&TaxSfx::g_InSatchel, false);
}

void cMiniGameSchoolTax::SetAIState(const std::uint32_t player, const AIState state, const float delay,
                                    const cTime& now) {
    m_AIStates[player] = state;
    m_DelayTime[player] = delay;
    m_LastAction[player] = now;
}

// Compares squared distances, avoiding a root; the limit of 0.5 is about 0.71 units. Offsets of
// 0.5 and 0.4 give 0.41 and count as reached, 0.6 and 0.4 give 0.52 and do not.
bool cMiniGameSchoolTax::Reached(const cMGComponentSchoolTaxPointer& hand) const {
    const float dx = hand.mFEngPos.x - hand.mTargetFEngPos.x;
    const float dy = hand.mFEngPos.y - hand.mTargetFEngPos.y;
    return dx * dx + dy * dy < kReachedSquared;
}

// Steps one computer player through choosing a book, moving to it, checking what it holds and
// carrying it off, then back to choosing. The slot must have a component.
void cMiniGameSchoolTax::UpdateComputer(const std::uint32_t p, const cTime& now) {
    cMGComponentSchoolTaxPerPlayer& player = *m_pSchoolTaxPerPlayerComponent[p];
    cMGComponentSchoolTaxPointer& hand = player.m_PointerComponent;
    const bool due = Seconds(now, m_LastAction[p]) > m_DelayTime[p];
    switch (m_AIStates[p]) {
        case eAI_NoGoal: {
            if (!due) {
                break;
            }
            for (std::uint32_t n = 0; n < kBooksPerPlayer; ++n) {
                Book& book = m_Books[p * kBooksPerPlayer + n];
                // Takes the first of its own books that qualifies, in number order. If none does,
                // the state stays NoGoal and the search repeats in the next step.
                if (book.m_State == eBS_Idle || book.m_State == eBS_BeatingDown) {
                    const FEVector3 at = book.GetPosition();
                    m_pTargetBooks[p] = &book;
                    m_TargetPositions[p] = FEVector2{at.x, at.y};
                    hand.SetTargetFEngPos(m_TargetPositions[p]);
                    SetAIState(p, eAI_GoingForBook, 0.0f, now);
                    break;
                }
            }
            break;
        }
        case eAI_GoingForBook:
            // Another hand got there first. The state changes here, so the test below fails and
            // the button is not pressed in the same step.
            if (m_pTargetBooks[p] != nullptr && m_pTargetBooks[p]->m_State == eBS_Grabbed) {
                m_pTargetBooks[p] = nullptr;
                SetAIState(p, eAI_NoGoal, 0.2f, now);
            }
            if (m_AIStates[p] == eAI_GoingForBook && Reached(hand)) {
                hand.SetButtonDown(cMGComponentPointer::EPB_Accept);
                m_pTargetBooks[p] = nullptr;
                SetAIState(p, eAI_CheckingBook, 0.4f * NextRand01(), now);
            }
            break;
        case eAI_CheckingBook: {
            const Book* held = hand.m_pBookGrabbed;
            // The press caught nothing, or the book has gone since. The button is let go at once,
            // without waiting for the delay, so that a later press is a new one.
            if (held == nullptr) {
                hand.SetButtonUp(cMGComponentPointer::EPB_Accept);
                SetAIState(p, eAI_NoGoal, 0.2f, now);
                break;
            }
            if (!due) {
                break;
            }
            if (held->m_OwnerIndex == p) {
                const cBox area = player.LandingArea();
                m_TargetPositions[p] = FEVector2{area.x, area.y};
            } else {
                // Another's book goes out of its owner's way.
                const FEVector3 at = held->GetPosition();
                const float r = NextRand01();
                // Sends the book 200 to 300 units towards the other side and 200 up. With r at
                // 0.5, a book at x 150 goes to -100 and one at -150 goes to 100.
                m_TargetPositions[p] = at.x > 0.0f ? FEVector2{at.x + 100.0f * r - 300.0f, at.y - 200.0f}
                                                   : FEVector2{at.x + 100.0f * r + 200.0f, at.y - 200.0f};
            }
            hand.SetTargetFEngPos(m_TargetPositions[p]);
            SetAIState(p, eAI_HoldingBook, 0.3f, now);
            break;
        }
        case eAI_HoldingBook:
            // The hand also ends up empty when a bag catches the book, as UpdateBook then resets
            // the grab.
            if (hand.m_pBookGrabbed == nullptr) {
                hand.SetButtonUp(cMGComponentPointer::EPB_Accept);
                SetAIState(p, eAI_NoGoal, 0.4f * NextRand01(), now);
            }
            if (m_AIStates[p] == eAI_HoldingBook && Reached(hand)) {
                hand.SetButtonUp(cMGComponentPointer::EPB_Accept);
                m_pTargetBooks[p] = nullptr;
                SetAIState(p, eAI_NoGoal, 0.2f + 0.6f * NextRand01(), now);
            }
            break;
        case eAI_Human:
        case eAI_Shaking:
            break;
    }
}

// Ranks one finished player against all present ones, including those still playing. Rows are
// packed without gaps for absent slots, so each carries its player number. Finish must have run
// for everyone ending in this step, or their times would be stale.
void cMiniGameSchoolTax::DoResults(const std::uint32_t player) {
    cBagResult results[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (const cMGComponentSchoolTaxPerPlayer* own = m_pSchoolTaxPerPlayerComponent[p]) {
            results[count++] = {p, m_NumBooksLeft[p], own->HasGotAllBooks(), own->HasFinished(),
                                own->m_FinishTime.mTicks};
        }
    }
    const std::uint32_t rank = RankOf(player, results, count);
    mResultsScreenComponent.ShowResult(GetBagPos(player), player, rank,
                                       m_pSchoolTaxPerPlayerComponent[player]->HasGotAllBooks());
}
