/*
 * Runs one player's side of the bank game: the safe's doors, the count of bags and the computer's
 * throws. Init fills in the pointer and the bag fields before it starts the AI, whose first step
 * already searches those bags. The AI is a cycle of grab, throw and delay functions switched by
 * ChangeAIState, and it acts by moving the pointer and working its button. CollectedBag counts
 * down to zero, which ends the cycle. OnGameFinished closes the doors and sets the flag that stops
 * the AI.
 */
#include "game/minigames/bankdividend/bankdividend_per_player.h"

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/bankdividend/bankdividend_bag.h"
#include "game/minigames/bankdividend/bankdividend_rules.h"
#include "game/minigames/bankdividend/bankdividend_sounds.h"
#include "game/minigames/fe/minigame_fe_link.h"

namespace BankDividend {
namespace {

constexpr std::uint32_t kLeftSafeDoorHash = FEHashUpper("LeftSafeDoor");
constexpr std::uint32_t kRightSafeDoorHash = FEHashUpper("RightSafeDoor");
constexpr std::uint32_t kCoinBurstHash = FEHashUpper("CoinBurst");

// One slide of a door. The UV pair is a single corner of the picture, chosen by AnimateDoor's
// upperLeftUV; the other corner is left alone.
struct cDoorMove {
    float fromX;
    float toX;
    FEVector2 fromSize;
    FEVector2 toSize;
    FEVector2 fromUV;
    FEVector2 toUV;
};

// Slides a door over a second, squeezing its picture from one side; the start applies at once.
void AnimateDoor(cFEngDynamicImage& door, const cDoorMove& move, const bool upperLeftUV,
                 const cFEngDynamicObject::AnimateCallback callback) {
    const float z = cMGComponentBankDividendPerPlayer::kDoorZ;
    door.mStartPosition = FEVector3{move.fromX, 0.0f, z};
    door.mEndPosition = FEVector3{move.toX, 0.0f, z};
    door.mStartSize = move.fromSize;
    door.mEndSize = move.toSize;
    if (upperLeftUV) {
        door.mStartUpperLeftUV = move.fromUV;
        door.mEndUpperLeftUV = move.toUV;
    } else {
        door.mStartLowerRightUV = move.fromUV;
        door.mEndLowerRightUV = move.toUV;
    }
    door.mx8Flags = cFEngDynamicObject::kPosition | cFEngDynamicObject::kSize |
                    (upperLeftUV ? cFEngDynamicObject::kUpperLeftUV : cFEngDynamicObject::kLowerRightUV);
    // Puts the door at its start now, so it is not seen at its old place before the animation
    // first moves it.
    if (FEObject* object = door.GetObject()) {
        object->SetPosition(door.mStartPosition, false);
        object->SetSize(FEVector3{move.fromSize.x, move.fromSize.y, 0.0f}, false);
        if (upperLeftUV) {
            object->SetUpperLeftUV(move.fromUV);
        } else {
            object->SetLowerRightUV(move.fromUV);
        }
    }
    door.Animate(cMGComponentBankDividendPerPlayer::kDoorSeconds, callback);
}

}  // namespace
}  // namespace BankDividend

void cMGComponentBankDividendPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage, 0);
    mPointerComponent.Create(kPointerPackage);
    AddComponent(&mPointerComponent);
    mfpAIState = nullptr;
    mfpDelayedAIState = nullptr;
}

void cMGComponentBankDividendPerPlayer::Destroy() {
    mPointerComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

// Sets up a round and needs Create first, as it looks up objects in the package. A null ownBags
// counts as no bags, whatever numOwnBags says. The count for the wealth is cut to the slots given:
// with 5 wanted and 3 slots, the player gets 3.
void cMGComponentBankDividendPerPlayer::Init(const std::uint32_t player, const eMiniGameWealth wealth,
                                             const FEVector3 position, cFEngObjectBag* allBags,
                                             const std::uint32_t numAllBags, cFEngObjectBag* ownBags,
                                             const std::uint32_t numOwnBags) {
    cMiniGameComponentFEPackage::Init();
    mRootGroupWrapper.GetObject()->SetPosition(position, false);
    muPlayerIndex = player;

    // The pointer steps through the array as cSelectableObject, so it needs that base's address in
    // the first bag, and a whole bag's size as the stride.
    cSelectableObject* selectable = allBags != nullptr ? static_cast<cSelectableObject*>(allBags) : nullptr;
    mPointerComponent.Init(player, selectable, sizeof(cFEngObjectBag), numAllBags, cMGComponentPointer::EST_NearestZ,
                           nullptr);
    mPointerComponent.mRootGroupWrapper.Hide();

    meWealth = wealth;
    mpaBags = allBags;
    mpaBagsForThisPlayer = ownBags;
    muMaxNumBagsForThisPlayer = ownBags != nullptr ? numOwnBags : 0;
    muNumBagsForThisPlayer = BankDividend::NumBagsForWealth(wealth);
    if (muNumBagsForThisPlayer > muMaxNumBagsForThisPlayer) {
        muNumBagsForThisPlayer = muMaxNumBagsForThisPlayer;
    }
    muNumBagsLeftToCollect = muNumBagsForThisPlayer;
    // Slots beyond the count are moved to kParkedBagX: with 5 slots and a count of 3, slots 3 and
    // 4.
    for (std::uint32_t i = muNumBagsForThisPlayer; i < muMaxNumBagsForThisPlayer; ++i) {
        mpaBagsForThisPlayer[i].SetPosition(FEVector3{BankDividend::kParkedBagX, 0.0f, 0.0f});
    }

    mSafeDoorLeft.Init(GetFEngObject(BankDividend::kLeftSafeDoorHash));
    mSafeDoorRight.Init(GetFEngObject(BankDividend::kRightSafeDoorHash));
    m_CollectVFX.Init(GetFEngObject(BankDividend::kCoinBurstHash));
    if (FEObject* effect = m_CollectVFX.GetObject(); effect->Type == FE_Effect) {
        static_cast<FEEffect*>(effect)->Stop(GameTime());
    }

    mbIsAI = _mpGameBase == nullptr || !_mpGameBase->IsPlayerHuman(player);
    mbIsGameOver = false;
    mrSumCollectedBagAreas = 0.0f;
    // Cleared directly, because ChangeAIState would run the exit step of a state left from an
    // earlier round and work the pointer's button.
    mfpAIState = nullptr;
    mfpDelayedAIState = nullptr;
    mpBagAITarget = nullptr;
    if (mbIsAI) {
        ChangeAIState(&cMGComponentBankDividendPerPlayer::AIStateGrabBag);
    }

    mSafeDoorLeft.mStartPosition = FEVector3{-kDoorClosedX, 0.0f, kDoorZ};
    mSafeDoorLeft.GetObject()->SetPosition(mSafeDoorLeft.mStartPosition, false);
    mSafeDoorRight.mStartPosition = FEVector3{kDoorClosedX, 0.0f, kDoorZ};
    mSafeDoorRight.GetObject()->SetPosition(mSafeDoorRight.mStartPosition, false);

    mLastBagCollectedTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

void cMGComponentBankDividendPerPlayer::Deinit() {
    mSafeDoorLeft.Deinit();
    mSafeDoorRight.Deinit();
    m_CollectVFX.Deinit();
    mPointerComponent.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

FEVector3 cMGComponentBankDividendPerPlayer::RootPosition() const {
    const FEObject* root = mRootGroupWrapper.GetObject();
    return root != nullptr ? root->GetPosition() : FEVector3{};
}

// The delay state both sets and tests its deadline through this method, so that the two times can
// be compared.
cTime cMGComponentBankDividendPerPlayer::GameTime() const {
    const cTime* time = _mpGameBase != nullptr ? _mpGameBase->GetMiniGameTime() : nullptr;
    return time != nullptr ? *time : GetMiniGameFEngTime();
}

void cMGComponentBankDividendPerPlayer::Update(const cTime* /*time*/) {
    if (muNumBagsLeftToCollect > 0 && !mbIsGameOver && mbIsAI && mfpAIState != nullptr) {
        (this->*mfpAIState)(eState_Update);
    }
}

// Kept apart from Update's conditions, because the closing slide starts in OnGameFinished, which
// also ends the game for Update.
void cMGComponentBankDividendPerPlayer::AlwaysUpdate(const cTime* time) {
    mSafeDoorLeft.Update(time);
    mSafeDoorRight.Update(time);
}

void cMGComponentBankDividendPerPlayer::OnMinigameStart() {
    cMiniGameComponentFEPackage::OnMinigameStart();
    OpenSafeDoors();
}

void cMGComponentBankDividendPerPlayer::ActivatePointer() {
    mPointerComponent.mRootGroupWrapper.Show();
}

// Only a bag in this player's own slots counts, recognised by its address: with 3 slots, indexes 0
// to 2. Once the game is over, no bag counts.
bool cMGComponentBankDividendPerPlayer::IsBagInSafe(const cFEngObjectBag* bag) const {
    if (mbIsGameOver || bag == nullptr || mpaBagsForThisPlayer == nullptr || bag < mpaBagsForThisPlayer ||
        bag >= mpaBagsForThisPlayer + muMaxNumBagsForThisPlayer) {
        return false;
    }
    return BankDividend::IsInSafeZone(bag->GetPosition(), bag->mrRadius, RootPosition(),
                                      BankDividend::SafeRadiusSquared(meWealth));
}

void cMGComponentBankDividendPerPlayer::RestartCollectEffect() {
    FEObject* effect = m_CollectVFX.GetObject();
    if (effect == nullptr || effect->Type != FE_Effect) {
        return;
    }
    const cTime now = GameTime();
    // Stopped first, so a second bag that lands while the burst still plays starts it again.
    static_cast<FEEffect*>(effect)->Stop(now);
    static_cast<FEEffect*>(effect)->Start(now);
}

void cMGComponentBankDividendPerPlayer::CollectedBag(cFEngObjectBag* /*bag*/) {
    // The count is unsigned: taking one from zero would wrap round to a huge number.
    if (muNumBagsLeftToCollect > 0) {
        --muNumBagsLeftToCollect;
    }
    mLastBagCollectedTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    RestartCollectEffect();
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_CoinBurst, false);
    if (muNumBagsLeftToCollect == 0) {
        ChangeAIState(nullptr);
    }
}

void cMGComponentBankDividendPerPlayer::OnGameFinished() {
    mPointerComponent.mRootGroupWrapper.Hide();
    if (muNumBagsLeftToCollect == 0) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::g_Safe, false);
    }
    CloseSafeDoors();
    mbIsGameOver = true;
}

void cMGComponentBankDividendPerPlayer::OpenSafeDoors() {
    using BankDividend::AnimateDoor;
    const FEVector2 closed = kDoorSize;
    const FEVector2 open{0.0f, kDoorSize.y};
    // The corner moves along with the width, so the picture is cut off at the outer edge and not
    // squashed. At half width the left door shows the right half of its picture, as if slid into
    // the wall; the right door mirrors this.
    AnimateDoor(mSafeDoorLeft, {-kDoorClosedX, -kDoorOpenX, closed, open, {0.0f, 0.0f}, {1.0f, 0.0f}}, true, nullptr);
    AnimateDoor(mSafeDoorRight, {kDoorClosedX, kDoorOpenX, closed, open, {1.0f, 1.0f}, {0.0f, 1.0f}}, false, nullptr);
    // Every safe opens at once: one sound for all.
    if (muPlayerIndex == 0) {
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_DoorOpen, false);
    }
}

void cMGComponentBankDividendPerPlayer::CloseSafeDoors() {
    using BankDividend::AnimateDoor;
    const FEVector2 closed = kDoorSize;
    const FEVector2 open{0.0f, kDoorSize.y};
    AnimateDoor(mSafeDoorLeft, {-kDoorOpenX, -kDoorClosedX, open, closed, {1.0f, 0.0f}, {0.0f, 0.0f}}, true, nullptr);
    // Only this door carries the callback, so the pair makes one closing sound and not two.
    AnimateDoor(mSafeDoorRight, {kDoorOpenX, kDoorClosedX, open, closed, {0.0f, 1.0f}, {1.0f, 1.0f}}, false,
                &cMGComponentBankDividendPerPlayer::PlaySafeDoorsSFX);
}

void cMGComponentBankDividendPerPlayer::PlaySafeDoorsSFX() {
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_DoorClose, false);
}

// The old state's exit step runs first, then the new state is stored, then its enter step runs.
// States call this from inside their own update step, which carries on after the call, so no work
// for the old state should follow it there.
void cMGComponentBankDividendPerPlayer::ChangeAIState(const StateFn state) {
    if (mfpAIState != nullptr) {
        (this->*mfpAIState)(eState_Exit);
    }
    mfpAIState = state;
    if (state != nullptr) {
        (this->*state)(eState_Enter);
    }
}

// Picks at random up to kGrabTries times and takes the first idle bag it hits. It can return null
// while an idle bag exists: with 5 bags and one idle, 15 tries miss it about 3.5% of the time. The
// grab state then searches again on its next update.
cFEngObjectBag* cMGComponentBankDividendPerPlayer::FindBagToGrab() const {
    if (mpaBagsForThisPlayer == nullptr || muNumBagsForThisPlayer == 0) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < kGrabTries; ++i) {
        cFEngObjectBag* bag = &mpaBagsForThisPlayer[BankDividend::AIBagIndex(NextRand01(), muNumBagsForThisPlayer)];
        if (bag->meState == eBagState_Idle) {
            return bag;
        }
    }
    return nullptr;
}

// Compares squared distances: a limit of 0.5 means within about 0.71 units. Depth is ignored.
bool cMGComponentBankDividendPerPlayer::PointerReachedTarget() const {
    const float dx = mPointerComponent.mFEngPos.x - mPointerComponent.mTargetFEngPos.x;
    const float dy = mPointerComponent.mFEngPos.y - mPointerComponent.mTargetFEngPos.y;
    return dx * dx + dy * dy < kReachedSquared;
}

void cMGComponentBankDividendPerPlayer::AIStateGrabBag(const eStateAction action) {
    switch (action) {
        case eState_Enter:
            mpBagAITarget = FindBagToGrab();
            if (mpBagAITarget != nullptr) {
                mPointerComponent.SetTargetFEngPos(mpBagAITarget->GetPosition());
            }
            break;
        case eState_Update:
            // The target may have been grabbed meanwhile, or the last search found none; the
            // arrival test below then uses the new target.
            if (mpBagAITarget == nullptr || mpBagAITarget->meState != eBagState_Idle) {
                mpBagAITarget = FindBagToGrab();
                if (mpBagAITarget != nullptr) {
                    mPointerComponent.SetTargetFEngPos(mpBagAITarget->GetPosition());
                }
            }
            if (mpBagAITarget != nullptr && PointerReachedTarget()) {
                ChangeAIState(&cMGComponentBankDividendPerPlayer::AIStateThrowBag);
            }
            break;
        case eState_Exit:
            mPointerComponent.SetButtonDown(cMGComponentPointer::EPB_Accept);
            break;
    }
}

// Pulls the pointer to a point worked out from the bag and the safe, then lets go in the exit
// step, which makes the pointer throw.
void cMGComponentBankDividendPerPlayer::AIStateThrowBag(const eStateAction action) {
    switch (action) {
        case eState_Enter: {
            const FEVector3 bag = mpBagAITarget != nullptr ? mpBagAITarget->GetPosition() : mPointerComponent.mFEngPos;
            // The draws in their order.
            const float a = NextRand01();
            const float b = NextRand01();
            const float c = NextRand01();
            const float e = NextRand01();
            // The draws sit in locals because C++ does not fix the order in which arguments are
            // evaluated; inside the call they could swap places.
            mPointerComponent.SetTargetFEngPos(BankDividend::AIThrowTarget(bag, RootPosition(), a, b, c, e));
            break;
        }
        case eState_Update:
            if (PointerReachedTarget()) {
                const float g = NextRand01();
                // The next state and the deadline are set before the switch. This state's exit
                // step releases the button, so the pause follows the throw.
                mfpDelayedAIState = &cMGComponentBankDividendPerPlayer::AIStateGrabBag;
                mDelayAIStateTransitionTime = GameTime() + cTime(BankDividend::AIPauseTicks(g));
                ChangeAIState(&cMGComponentBankDividendPerPlayer::AIStateDelayStateTransition);
            }
            break;
        case eState_Exit:
            mPointerComponent.SetButtonUp(cMGComponentPointer::EPB_Accept);
            break;
    }
}

void cMGComponentBankDividendPerPlayer::AIStateDelayStateTransition(const eStateAction action) {
    switch (action) {
        case eState_Enter:
            break;
        case eState_Update:
            if ((mDelayAIStateTransitionTime - GameTime()).mTicks <= 0) {
                // The state is passed by value, so the exit step can clear mfpDelayedAIState
                // without losing where to go.
                ChangeAIState(mfpDelayedAIState);
            }
            break;
        case eState_Exit:
            mfpDelayedAIState = nullptr;
            break;
    }
}
