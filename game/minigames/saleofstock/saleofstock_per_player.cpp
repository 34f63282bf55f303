/*
 * Takes one player's call for a trading day and turns it into points. While calls are open, each
 * Update copies the pointer's side into a human's call, whereas a computer player draws its call
 * once, at the moment SetCanBid opens the window. ProcessStockDay then hands the call, the score
 * and the last day's flag to ScoreDay and stores the outcome.
 */
#include "game/minigames/saleofstock/saleofstock_per_player.h"

#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"

namespace SaleOfStock {
namespace {

constexpr std::uint32_t kauArrowUpHashes[4] = {FEHashUpper("ArrowUp0"), FEHashUpper("ArrowUp1"),
                                               FEHashUpper("ArrowUp2"), FEHashUpper("ArrowUp3")};
constexpr std::uint32_t kauArrowDownHashes[4] = {FEHashUpper("ArrowDown0"), FEHashUpper("ArrowDown1"),
                                                 FEHashUpper("ArrowDown2"), FEHashUpper("ArrowDown3")};
constexpr float kPointerObjectSize = 48.0f;

}  // namespace
}  // namespace SaleOfStock

// Clears the two bidding flags, which Init leaves alone. Destroy takes things down in the opposite
// order, the pointer before the base.
void cMGComponentSaleOfStockPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    mPointerComponent.Create(kPointerPackage, cMGComponentPointer::kHideOtherPointers);
    AddComponent(&mPointerComponent);
    mbCanBid = false;
    mbBidLocked = false;
    meCurrentBid = eStockBid_None;
}

void cMGComponentSaleOfStockPerPlayer::Destroy() {
    mPointerComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentSaleOfStockPerPlayer::Init(const std::uint32_t playerIndex, const eMiniGameWealth wealth,
                                            cFEngButton* /*button*/) {
    cMiniGameComponentFEPackage::Init();
    // The pointer gets no selectable objects and a count of 0, because a call depends on which
    // side of a level it is on and not on an object picked.
    mPointerComponent.Init(playerIndex, nullptr, static_cast<std::uint32_t>(SaleOfStock::kPointerObjectSize), 0,
                           cMGComponentPointer::EST_First, nullptr);
    // Stays hidden until ActivatePointer, which leaves it hidden for a computer player.
    mPointerComponent.mRootGroupWrapper.Hide();
    muPlayerIndex = playerIndex;
    meWealth = wealth;
    meCurrentBid = eStockBid_None;
    mbWasCorrectThisRound = false;
    mn16PlayerScore = static_cast<std::int16_t>(SaleOfStock::StartingScore(wealth));
    // The mask keeps the index within the four hashes; an index of 5 would take the markers of
    // player 1.
    mArrowUp.Init(GetFEngObject(SaleOfStock::kauArrowUpHashes[playerIndex & 3]));
    mArrowDown.Init(GetFEngObject(SaleOfStock::kauArrowDownHashes[playerIndex & 3]));
    mArrowUp.Hide();
    mArrowDown.Hide();
    // Without a game base every player counts as a computer player, so Update takes no calls from
    // the pointer.
    mbIsAIPlayer = _mpGameBase == nullptr || !_mpGameBase->IsPlayerHuman(playerIndex);
}

void cMGComponentSaleOfStockPerPlayer::Deinit() {
    mArrowUp.Deinit();
    mArrowDown.Deinit();
    mPointerComponent.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentSaleOfStockPerPlayer::ActivatePointer() {
    if (!mbIsAIPlayer) {
        mPointerComponent.mRootGroupWrapper.Show();
    }
}

void cMGComponentSaleOfStockPerPlayer::Update(const cTime* /*time*/) {
    if (!mbCanBid || mbIsAIPlayer) {
        return;
    }
    // Rewrites the call on each update, so the side held at the last update before the window
    // closes is the one that counts.
    SetBid(mPointerComponent.mbUp ? eStockBid_Up : eStockBid_Down);
}

void cMGComponentSaleOfStockPerPlayer::SetCanBid(const bool canBid) {
    mbCanBid = canBid;
    mPointerComponent.SetArrowOpen(canBid);
    if (canBid && mbIsAIPlayer) {
        // Truncation makes the two calls about equally likely: 0.3 gives 0.59 and so 0, down; 0.7
        // gives 1.39 and so 1, up. The factor stays below 2 so that even a random value of 1
        // cannot give 2, which is no call.
        SetBid(static_cast<eStockBid>(static_cast<std::int32_t>(1.9999f * NextRand01())));
    }
}

void cMGComponentSaleOfStockPerPlayer::SetBid(const eStockBid bid) {
    // The lock holds back humans only; a computer player can still set a new call.
    if (mbBidLocked && !mbIsAIPlayer) {
        return;
    }
    meCurrentBid = bid;
    if (bid == eStockBid_Up) {
        mArrowUp.Show();
    } else if (bid == eStockBid_Down) {
        mArrowDown.Show();
    }
}

void cMGComponentSaleOfStockPerPlayer::ProcessStockDay(const eStock result, const std::uint32_t day) {
    const SaleOfStock::cDayScore scored =
        SaleOfStock::ScoreDay(mn16PlayerScore, mbWasCorrectThisRound, meCurrentBid, result, day);
    mn16PlayerScore = static_cast<std::int16_t>(scored.score);
    mbWasCorrectThisRound = scored.correct;
    // A lock once set is kept, even on a day scored without a call.
    mbBidLocked = mbBidLocked || scored.locked;
    mArrowUp.Hide();
    mArrowDown.Hide();
}
