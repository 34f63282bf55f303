/*
 * Stands in for the animated board by noting what the simulator asks for and reporting it finished
 * later. OnEvent, OnCardResult and OnDiceRoll queue throws and deals or raise a flag, and Update
 * turns these into calls on the simulator. The house change is the exception: it alters the
 * properties at once, inside OnEvent.
 */
#include "game/rules/quickplay/qp_headless_presenter.h"

#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/random_channels.h"

namespace Vant {

void cVNQPHeadlessPresenter::OnEvent(eVNEvent event, const cVNTile* tile) {
    switch (event) {
        case eVNE_BeginGame:
            mbBeginningGame = true;
            break;
        case eVNE_MoveMrVant:
            mbPresenterWalking = true;
            break;
        case eVNE_RollDice:
            // The round's opening throw is four dice in one go, entered under player 0.
            mThrows.push_back(Throw{0, 4});
            break;
        case eVNE_ZevaderizOdive:
            // Only the event without a tile changes houses. The simulator must be set by then,
            // because ApplyHouseChange uses it directly.
            if (tile == nullptr) {
                ApplyHouseChange();
            }
            break;
        default:
            break;
    }
}

void cVNQPHeadlessPresenter::OnCardResult(std::int32_t seat, std::int32_t numCounters) {
    // A seat without counters is still dealt once, which makes it ready.
    for (std::int32_t i = 0; i < (numCounters > 0 ? numCounters : 1); ++i) {
        mCounterDeals.push_back(seat);
    }
}

void cVNQPHeadlessPresenter::OnDiceRoll(std::uint32_t player, std::int32_t numDice) {
    mThrows.push_back(Throw{static_cast<std::int32_t>(player), numDice});
}

bool cVNQPHeadlessPresenter::IsIdle() const {
    return !mbBeginningGame && !mbPresenterWalking && mThrows.empty() && mCounterDeals.empty();
}

// Delivers at most one throw and one counter deal per call, so a seat with three counters needs
// three updates. Without a simulator everything stays queued.
void cVNQPHeadlessPresenter::Update() {
    if (mpSimulator == nullptr) {
        return;
    }
    if (!mThrows.empty()) {
        const Throw thrown = mThrows.front();
        // Taken off the queue before the simulator is called, so a throw requested during that
        // call simply waits its turn. The flags below are cleared first for the same reason.
        mThrows.pop_front();
        std::int32_t faces[4] = {};
        for (std::int32_t i = 0; i < thrown.numDice && i < 4; ++i) {
            faces[i] = g_RandomNumberChannelManager.Rand(RAND_DICE, 1, 7);
        }
        mpSimulator->DiceRollFinished(thrown.player, thrown.numDice, faces);
    }
    if (!mCounterDeals.empty()) {
        const std::int32_t seat = mCounterDeals.front();
        mCounterDeals.pop_front();
        mpSimulator->DealCounter(seat);
    }
    if (mbPresenterWalking) {
        mbPresenterWalking = false;
        mpSimulator->TokenMoveFinished(-1);
    }
    if (mbBeginningGame) {
        mbBeginningGame = false;
        mpSimulator->ContinueFromFrontEnd();
    }
}

void cVNQPHeadlessPresenter::ApplyHouseChange() const {
    cVNQPGameState* state = mpSimulator->GetQPGameState();
    const cVNCard* card = state != nullptr ? state->GetActiveCard() : nullptr;
    if (card == nullptr) {
        return;
    }
    // Any active card other than the property boom is treated as knocking buildings down.
    const bool boom = card->m_CardType == cVNCard::eCT_PropertyBoom;
    for (std::int32_t i = 0; i < state->GetNumVantors(); ++i) {
        const cVNVantor* set = state->GetVantor(i);
        const cVNPropertyTile* first = set != nullptr && set->m_NumProperties > 0 ? set->m_ppaProperties[0] : nullptr;
        if (first == nullptr || first->m_pOwnedPlayer == nullptr || first->m_pOwnedPlayer->IsBanker() ||
            !set->PlayerHoldsVantor(first->m_pOwnedPlayer)) {
            continue;
        }
        // The first property decides for the whole set. In a boom with lock level 4, a set at 3,
        // 3, 3 goes to 4, 4, 4 and a set already at 4 is skipped.
        const bool qualifies =
            boom ? first->m_PropertyType == ePT_Site && first->m_PropertyCondition < first->m_LockLevel
                 : first->m_PropertyCondition > 0;
        for (std::int32_t k = 0; qualifies && k < set->m_NumProperties; ++k) {
            cVNPropertyTile* property = set->m_ppaProperties[k];
            // The limits are tested again for each property, since levels within a set may differ
            // from the first one's; none goes above kMaxLevel or below 0.
            if (boom && property->m_PropertyCondition < cVNPropertyTile::kMaxLevel) {
                ++property->m_PropertyCondition;
            } else if (!boom && property->m_PropertyCondition > 0) {
                --property->m_PropertyCondition;
            }
        }
    }
}

}  // namespace Vant
