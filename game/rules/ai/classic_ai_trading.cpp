// The computer player's trading: finding one trade that brings it nearer a complete set, pricing it,
// answering offers, and the short memory that keeps it from repeating an offer.
#include <cstdint>

#include "game/rules/ai/classic_ai_client.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"

namespace Vant {

namespace ai_trading_detail {

using LoadData = cVantorProfile::LoadData;

// Money units of the board theme: theme 0 counts in large units.
struct TradeUnits {
    std::int32_t card;   // worth of one get-out-of-jail card
    std::int32_t small;  // amounts are multiples of this
    // DoTrade tries to keep the money of a trade within this by adding properties or a card.
    // CheckOffer drops a counter-offer that exceeds the human's cash by more than this.
    std::int32_t tolerance;
    // The net gain CheckOffer demands from a human's offer that would leave this seat with two
    // properties or fewer.
    std::int32_t lastPropertiesMargin;
};

TradeUnits Units() {
    return GetBoardTheme() == LoadData::THEME_TELLUS ? TradeUnits{250000, 100000, 1000000, 3000000}
                                                     : TradeUnits{25, 10, 100, 300};
}

// Integer division drops the remainder toward zero, so with a unit of 10 both 47 and -47 lose
// their 7 and give 40 and -40. The unit must not be zero.
std::int32_t RoundAmount(std::int32_t amount, std::int32_t small) {
    return amount / small * small;
}

std::int32_t Min(std::int32_t a, std::int32_t b) {
    return a < b ? a : b;
}
std::int32_t Max(std::int32_t a, std::int32_t b) {
    return a > b ? a : b;
}

// Zero unless the property is mortgaged. Callers subtract it from the evaluator's value, so a
// mortgaged property counts for that much less in a trade.
std::int32_t MortgageOf(const cVNPropertyTile* property) {
    return property->m_Mortgaged ? property->m_MortgageValue : 0;
}

// The table holds the view of whichever seat EvaluateValueOfProperties was last run for, so the
// caller must evaluate the right seat first. A tile outside the table counts as 0.
std::int32_t ValueOf(const cVNCSquareEvaluator& evaluator, const cVNPropertyTile* property) {
    return property->m_TileID < static_cast<std::uint32_t>(cVNCSquareEvaluator::kNumSquares)
               ? evaluator.m_SquareValue[property->m_TileID]
               : 0;
}

// Properties without a set never match, not even each other.
bool SameSet(const cVNPropertyTile* a, const cVNPropertyTile* b) {
    return a != nullptr && b != nullptr && a->m_pVantor != nullptr && a->m_pVantor == b->m_pVantor;
}

}  // namespace ai_trading_detail

// Positive money is paid by the partner and negative money by this seat, so both roundings lower
// what the payer hands over. With a unit of 10, 47 becomes 40, while -47 becomes -40 and then -30.
std::int32_t cVNCAIClient::RoundOfferMoney(std::int32_t amount) {
    const std::int32_t small = ai_trading_detail::Units().small;
    std::int32_t money = ai_trading_detail::RoundAmount(amount, small);
    // Only amounts of at least one whole unit are still negative here: -5 has already become 0 and
    // is left alone.
    if (money < 0) {
        money += small;
    }
    return money;
}

// Two offers are the same when partner, wanted property and offered property all match. Money,
// cards and extra properties are not compared, so repricing a remembered trade does not make it
// new.
bool cVNCAIClient::IsAcceptableTradeOffer(const cTradeOffer* offer) const {
    for (std::int32_t i = 0; i < kNumTradeOffers; ++i) {
        const cTradeOffer& old = maTradeOffers[i];
        if (mabTradeOffersInUse[i] && old.mpTradePlayer == offer->mpTradePlayer &&
            old.mpTradeProperty == offer->mpTradeProperty && old.mpPropertyToTrade == offer->mpPropertyToTrade) {
            return false;
        }
    }
    return true;
}

// Slot 0 is the newest and the oldest drops out at the end. A null offer, or one without a
// partner, still pushes an unused slot, so attempts that find nothing also age the memory and a
// refused trade becomes possible again after six calls.
void cVNCAIClient::AddToTradeOfferHistory(const cTradeOffer* offer) {
    // Runs from the last slot down so that each entry is copied before it is overwritten.
    for (std::int32_t i = kNumTradeOffers - 1; i > 0; --i) {
        maTradeOffers[i] = maTradeOffers[i - 1];
        mabTradeOffersInUse[i] = mabTradeOffersInUse[i - 1];
    }
    if (offer != nullptr && offer->mpTradePlayer != nullptr) {
        maTradeOffers[0] = *offer;
        mabTradeOffersInUse[0] = true;
    } else {
        maTradeOffers[0].Clear();
        mabTradeOffersInUse[0] = false;
    }
}

void cVNCAIClient::SortVantList(std::int32_t* list, std::int32_t count) {
    for (std::int32_t i = count - 1; i >= 1; --i) {
        for (std::int32_t j = i; j > 0 && smVantorValue[list[j]] > smVantorValue[list[j - 1]]; --j) {
            const std::int32_t moved = list[j];
            list[j] = list[j - 1];
            list[j - 1] = moved;
        }
    }
}

// Trade messages identify properties by this id and not by tile id, so everything put into a
// property list passes through here.
std::int32_t cVNCAIClient::PropertyBit(const cVNPropertyTile* property) const {
    return m_pGameState->GetPropertyIDFromTileID(static_cast<std::int32_t>(property->m_TileID));
}

// The inverse of PropertyBit. Null for an id the board does not have, which lets CheckOffer loop
// over the fixed maximum and skip the gaps.
cVNPropertyTile* cVNCAIClient::PropertyFromBit(std::int32_t bit) const {
    return bit >= 0 && bit < m_pGameState->GetNumProperties() ? m_pGameState->GetProperty(bit) : nullptr;
}

// Looks for a set where one property from another player brings this seat closest to completion,
// then for something of its own to give. The result is recorded in the offer history and, if
// complete, priced and sent by DoTrade. Returns true only when an offer was sent.
bool cVNCAIClient::CheckToTrade() {
    cVNPlayerState* self = m_pPlayer;
    const cVNPlayerState* banker = m_pGameState->GetBanker();
    cTradeOffer offer;
    cTradeOffer fallback;
    bool haveOffer = false;
    bool haveFallback = false;
    // The order runs from most to least desirable, so the first set that qualifies is also the
    // preferred one and the loop can stop there.
    for (const std::int32_t setNumber : smVantorOrder) {
        const cVNVantor* set = m_pGameState->GetVantor(setNumber);
        if (set == nullptr) {
            continue;
        }
        std::int32_t mine = 0;
        std::int32_t bank = 0;
        std::int32_t others = 0;
        cVNPropertyTile* otherProperty = nullptr;
        cVNPlayerState* otherOwner = nullptr;
        bool twoOthers = false;
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            cVNPropertyTile* property = set->m_ppaProperties[i];
            auto* owner = static_cast<cVNPlayerState*>(property->m_pOwnedPlayer);
            if (owner == self) {
                ++mine;
            } else if (owner == nullptr || owner == banker) {
                ++bank;
            } else {
                ++others;
                // Compared with the previous foreign owner before that is replaced. One change of
                // owner anywhere in the set is enough to set the flag for good.
                twoOthers = twoOthers || (otherOwner != nullptr && otherOwner != owner);
                otherOwner = owner;
                otherProperty = property;
            }
        }
        // The set must be entirely in players' hands, with this seat holding at least half. In a
        // set of three, two of its own against one qualifies, but one against two does not. The
        // null test excludes a set this seat already owns completely.
        if (mine > 0 && bank == 0 && others <= mine && otherOwner != nullptr) {
            offer = cTradeOffer{otherOwner, otherProperty, nullptr};
            haveOffer = true;
            break;
        }
        // Second choice: this seat has a share and at least two other players do too. Only the
        // first such set is kept, while the search goes on for a better case.
        if (mine > 0 && twoOthers && !haveFallback) {
            fallback = cTradeOffer{otherOwner, otherProperty, nullptr};
            haveFallback = true;
        }
    }
    if (!haveOffer && haveFallback) {
        offer = fallback;
        haveOffer = true;
    }
    if (haveOffer) {
        const cVNPlayerState* partner = offer.mpTradePlayer;
        // First choice of what to give: a property outside complete sets and unconnected to the
        // wanted one, from a set where this seat holds no more than the partner does.
        for (std::int32_t i = 0; i < self->m_NumOwnedProperties; ++i) {
            cVNPropertyTile* own = self->m_apOwnedProperties[i];
            const cVNVantor* set = own->m_pVantor;
            if (!own->IsSetComplete() && !offer.mpTradeProperty->IsConnected(own) && set != nullptr &&
                set->GetNumPropertiesHeldByPlayer(self) <= set->GetNumPropertiesHeldByPlayer(partner)) {
                offer.mpPropertyToTrade = own;
                break;
            }
        }
        // Otherwise give what is worth most in the partner's eyes, provided another player also
        // owns part of its set. This overwrites the values in m_Evaluator, which DoTrade therefore
        // computes again.
        if (offer.mpPropertyToTrade == nullptr) {
            m_Evaluator.EvaluateValueOfProperties(partner->GetPlayerID(),
                                                  SeatLevel(partner->GetPlayerID(), GetDifficulty()));
            // Starting at 0 means a property valued at nothing is never picked. The offer may then
            // stay incomplete, and it is not sent.
            std::int32_t best = 0;
            for (std::int32_t i = 0; i < self->m_NumOwnedProperties; ++i) {
                cVNPropertyTile* own = self->m_apOwnedProperties[i];
                const cVNVantor* set = own->m_pVantor;
                const std::int32_t value = ai_trading_detail::ValueOf(m_Evaluator, own);
                if (!own->IsSetComplete() && !offer.mpTradeProperty->IsConnected(own) && set != nullptr &&
                    set->DoesAnotherPlayerOwnAProperty(self) && value > best) {
                    best = value;
                    offer.mpPropertyToTrade = own;
                }
            }
        }
        if (!IsAcceptableTradeOffer(&offer)) {
            VantTrace(u"Recent trade attempt, IGNORE....\n");
            // If the fallback was already the offer being tried, this makes the two identical, so
            // it is refused as well and the offer is cleared.
            fallback.mpPropertyToTrade = offer.mpPropertyToTrade;
            if (haveFallback && IsAcceptableTradeOffer(&fallback)) {
                offer = fallback;
            } else {
                offer.Clear();
            }
        }
    }
    // Recorded before the completeness test, so an attempt without a usable offer also moves the
    // history on.
    AddToTradeOfferHistory(&offer);
    if (offer.IsComplete()) {
        VantTrace(u"Trading with Player %d, property %d with property %d\n", offer.mpTradePlayer->GetPlayerID() + 1,
                  static_cast<std::int32_t>(offer.mpTradeProperty->m_TileID),
                  static_cast<std::int32_t>(offer.mpPropertyToTrade->m_TileID));
        // The fallback's wanted property may be a third player's: as the slot of a further property asked of
        // the partner it would make an offer the partner cannot carry out. The slot starts empty.
        cTradeOffer extra;
        return DoTrade(offer, extra);
    }
    return false;
}

// Goes through three lists of sets, each consulted only when the ones before it produced no offer:
// sets this seat could complete, threesomes it is part of, and threesomes it has no share in.
// FindOffer does the matching for each set.
bool cVNCAIClient::CheckToTrade2() {
    const std::int32_t self = Seat();
    cTradeOffer offer;
    // Must come first: the lists, GetOtherPlayer and the holdings read in FindOffer all rely on
    // the evaluator's picture of who owns what.
    m_Evaluator.EvaluateVantors();
    bool found = false;
    std::int32_t list[cVNCSquareEvaluator::kNumSets];
    for (std::int32_t pass = 0; pass < 3 && !found; ++pass) {
        std::int32_t n = 0;
        if (pass == 0) {
            n = m_Evaluator.GetListPossibleVantors(self, list, cVNCSquareEvaluator::kNumSets);
            VantTrace(u"Number of possible vantors = %d\n", n);
        } else if (pass == 1) {
            n = m_Evaluator.GetListThreesomes(self, list, cVNCSquareEvaluator::kNumSets);
            VantTrace(u"Number of possible triples = %d\n", n);
        } else {
            n = m_Evaluator.GetListNonOwnedThreesomes(self, list, cVNCSquareEvaluator::kNumSets);
            VantTrace(u"Number of possible non-owned triples = %d\n", n);
        }
        if (n == 0) {
            continue;
        }
        SortVantList(list, n);
        for (std::int32_t i = 0; i < n && !found; ++i) {
            // This need not be a valid seat; FindOffer turns down an id outside the seats, and the
            // search moves to the next set.
            const std::int32_t partner = m_Evaluator.GetOtherPlayer(self, list[i]);
            VantTrace(u"Vantor %d, owner %d\n", list[i], partner + 1);
            found = FindOffer(partner, list[i], offer);
        }
    }
    AddToTradeOfferHistory(&offer);
    if (offer.IsComplete()) {
        cTradeOffer extra;
        return DoTrade(offer, extra);
    }
    // Reporting an offer that was never sent would leave the accounts turn waiting for a reply.
    return false;
}

// Asks what the partner could want in return for a property of wantedSet. Sets the partner could
// complete come first, by direct swap and then through a third player. Without any, its threesomes
// are tried, and without those either, the most valuable property this seat can spare.
bool cVNCAIClient::FindOffer(std::int32_t partnerID, std::int32_t wantedSet, cTradeOffer& offer) {
    const std::int32_t self = Seat();
    if (partnerID < 0 || partnerID >= cVNGameState::kNumPlayers) {
        return false;
    }
    cVNPlayerState* partner = m_pGameState->GetPlayer(static_cast<std::uint32_t>(partnerID));
    const cVNVantor* wanted = m_pGameState->GetVantor(wantedSet);
    if (wanted == nullptr) {
        return false;
    }
    auto selfOwnsIn = [this, self](std::int32_t setNumber) { return m_Evaluator.m_VantorValue[setNumber][self] > 0; };

    std::int32_t list[cVNCSquareEvaluator::kNumSets];
    std::int32_t n = m_Evaluator.GetListPossibleVantors(partnerID, list, cVNCSquareEvaluator::kNumSets);
    VantTrace(u"Player %d has %d possible vantors\n", partnerID + 1, n);
    if (n == 0) {
        n = m_Evaluator.GetListThreesomes(partnerID, list, cVNCSquareEvaluator::kNumSets);
        VantTrace(u"Player %d has %d possible triples\n", partnerID + 1, n);
        if (n == 0) {
            return FindBestValueProperty(partnerID, wantedSet, offer);
        }
        SortVantList(list, n);
        for (std::int32_t i = 0; i < n; ++i) {
            // Giving away a property of the wanted set would undo the purpose of the trade, so
            // that set is never used as payment.
            if (list[i] == wantedSet || !selfOwnsIn(list[i])) {
                continue;
            }
            cVNPropertyTile* wantedProperty = wanted->GetFirstPropertyOwnedBy(partnerID);
            if (wantedProperty == nullptr) {
                continue;
            }
            offer = cTradeOffer{partner, wantedProperty, FirstOwnedIn(list[i], self)};
            if (IsAcceptableTradeOffer(&offer)) {
                return true;
            }
            VantTrace(u"Recent trade attempt, IGNORE....\n");
            // Cleared so that a refused candidate does not remain in the caller's offer when the
            // search ends without success.
            offer.Clear();
        }
        // Once the partner has threesomes, the search ends with them; neither a third player nor
        // the best-value property is tried.
        return false;
    }
    SortVantList(list, n);
    // A direct swap: this player holds what the partner lacks.
    for (std::int32_t i = 0; i < n; ++i) {
        if (list[i] == wantedSet || m_Evaluator.GetOtherPlayer(partnerID, list[i]) != self) {
            continue;
        }
        VantTrace(u"Player %d has player %d as an owner to give a possible vantor\n", partnerID + 1, self + 1);
        cVNPropertyTile* wantedProperty = wanted->GetFirstPropertyOwnedBy(partnerID);
        if (wantedProperty == nullptr) {
            continue;
        }
        offer = cTradeOffer{partner, wantedProperty, FirstOwnedIn(list[i], self)};
        if (IsAcceptableTradeOffer(&offer)) {
            return true;
        }
        VantTrace(u"Recent trade attempt, IGNORE....\n");
        offer.Clear();
    }
    // A swap through a third player who holds what the partner lacks, then anyone else with something
    // of interest to that third player.
    VantTrace(u"Checking other players possibles\n");
    // The first call looks at sets the third player could complete, the second at its threesomes.
    // A third player with an empty list is offered a best-value property in either call.
    if (ThroughThirdPlayer(partnerID, wantedSet, list, n, false, offer)) {
        return true;
    }
    VantTrace(u"Checking to see if anyone else has anything interesting for him\n");
    return ThroughThirdPlayer(partnerID, wantedSet, list, n, true, offer);
}

// The offer goes to q, not to the partner. Say partner 1 lacks a property of set 3 that player 2
// holds, and this seat holds what player 2 lacks in set 5: player 2 is asked for the set 3
// property and given the set 5 one. This seat then holds what the partner lacks, which is the case
// FindOffer's direct swap looks for.
bool cVNCAIClient::ThroughThirdPlayer(std::int32_t partnerID, std::int32_t wantedSet, const std::int32_t* list,
                                      std::int32_t n, bool threesomes, cTradeOffer& offer) {
    const std::int32_t self = Seat();
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t s = list[i];
        const std::int32_t q = m_Evaluator.GetOtherPlayer(partnerID, s);
        // When q is this seat, the direct swap has already dealt with the set. The range test must
        // come before q is used to fetch a player.
        if (s == wantedSet || q == self || q < 0 || q >= cVNGameState::kNumPlayers) {
            continue;
        }
        std::int32_t wants[cVNCSquareEvaluator::kNumSets];
        const std::int32_t numWants = threesomes
                                          ? m_Evaluator.GetListThreesomes(q, wants, cVNCSquareEvaluator::kNumSets)
                                          : m_Evaluator.GetListPossibleVantors(q, wants, cVNCSquareEvaluator::kNumSets);
        if (numWants == 0) {
            // With nothing to complete, q is offered whatever it values most, still in exchange
            // for a property of set s.
            if (FindBestValueProperty(q, s, offer)) {
                return true;
            }
            continue;
        }
        SortVantList(wants, numWants);
        for (std::int32_t j = 0; j < numWants; ++j) {
            const std::int32_t t = wants[j];
            // Of q's possible sets, those this player completes; of its threesomes, those it is in.
            const bool fits =
                threesomes ? m_Evaluator.m_VantorValue[t][self] > 0 : m_Evaluator.GetOtherPlayer(q, t) == self;
            // Asking for and giving a property of the same set would gain nothing.
            if (t == s || !fits) {
                continue;
            }
            offer = cTradeOffer{m_pGameState->GetPlayer(static_cast<std::uint32_t>(q)), FirstOwnedIn(s, q),
                                FirstOwnedIn(t, self)};
            if (offer.mpTradeProperty != nullptr && IsAcceptableTradeOffer(&offer)) {
                return true;
            }
            offer.Clear();
            if (!threesomes) {
                break;  // the first fitting set decides for this third player
            }
        }
    }
    return false;
}

// Null both when the set does not exist and when the seat owns nothing in it, so callers need a
// single test.
cVNPropertyTile* cVNCAIClient::FirstOwnedIn(std::int32_t setNumber, std::int32_t seat) const {
    const cVNVantor* set = m_pGameState->GetVantor(setNumber);
    return set != nullptr ? set->GetFirstPropertyOwnedBy(seat) : nullptr;
}

// Offers the own property the partner values most for the partner's first property in wantedSet.
// Returns false, leaving the offer empty or untouched, when the partner has nothing there, nothing
// can be spared or the swap is still in the history.
bool cVNCAIClient::FindBestValueProperty(std::int32_t partnerID, std::int32_t wantedSet, cTradeOffer& offer) {
    if (partnerID < 0 || partnerID >= cVNGameState::kNumPlayers) {
        return false;
    }
    cVNPlayerState* self = m_pPlayer;
    VantTrace(u"Try to offer a valuable property\n");
    // Replaces the values in m_Evaluator with the partner's view. Code that needs this seat's own
    // view afterwards must evaluate again.
    m_Evaluator.EvaluateValueOfProperties(partnerID, SeatLevel(partnerID, GetDifficulty()));
    const cVNVantor* wantedSetPtr = m_pGameState->GetVantor(wantedSet);
    cVNPropertyTile* wanted = wantedSetPtr != nullptr ? wantedSetPtr->GetFirstPropertyOwnedBy(partnerID) : nullptr;
    if (wanted == nullptr) {
        return false;  // nothing of the partner's to ask for
    }
    cVNPropertyTile* best = nullptr;
    std::int32_t bestValue = 0;
    for (std::int32_t i = 0; i < self->m_NumOwnedProperties; ++i) {
        cVNPropertyTile* own = self->m_apOwnedProperties[i];
        const cVNVantor* set = own->m_pVantor;
        // Keeps back sets where this seat holds more than half. Integer division sets the limit:
        // one property in a set of two or three, two in a set of four. A set no other player has a
        // share in is skipped too.
        if (set == nullptr || own->IsSetComplete() || set == wantedSetPtr ||
            set->GetNumPropertiesHeldByPlayer(self) > set->m_NumProperties / 2 ||
            !set->DoesAnotherPlayerOwnAProperty(self)) {
            continue;
        }
        const std::int32_t value = ai_trading_detail::ValueOf(m_Evaluator, own);
        // On a tie the earlier property stays, and one valued at 0 is never chosen.
        if (value > bestValue) {
            bestValue = value;
            best = own;
        }
    }
    if (best == nullptr) {
        VantTrace(u"NULL best trade, IGNORE....\n");
        return false;
    }
    offer = cTradeOffer{m_pGameState->GetPlayer(static_cast<std::uint32_t>(partnerID)), wanted, best};
    VantTrace(u"Best value trade with Player %d, property %d with property %d\n", partnerID + 1,
              static_cast<std::int32_t>(wanted->m_TileID), static_cast<std::int32_t>(best->m_TileID));
    if (IsAcceptableTradeOffer(&offer)) {
        return true;
    }
    VantTrace(u"Recent trade attempt, IGNORE....\n");
    offer.Clear();
    return false;
}

// Prices a complete offer and sends it. The difference in value becomes money: positive is paid by
// the partner, negative by this seat. Where that is too much for the payer's cash or the
// tolerance, properties or a jail card take over part of it. The caller must pass an offer with
// all three pointers set.
bool cVNCAIClient::DoTrade(cTradeOffer& offer, cTradeOffer& extra) {
    using ai_trading_detail::Max;
    using ai_trading_detail::Min;
    using ai_trading_detail::MortgageOf;
    using ai_trading_detail::ValueOf;
    const ai_trading_detail::TradeUnits units = ai_trading_detail::Units();
    cVNPlayerState* a = m_pPlayer;
    cVNPlayerState* b = offer.mpTradePlayer;
    const std::int32_t aLevel = GetDifficulty();
    const bool aHard = aLevel == ai_trading_detail::LoadData::ePT_HardAI;
    const bool bHuman = b->GetPlayerType() == ePT_Human;
    m_Evaluator.EvaluateValueOfProperties(a->GetPlayerID(), aLevel);
    // The copy is taken before the second evaluation so that both views exist side by side;
    // evaluating the partner in m_Evaluator itself would lose this seat's values.
    cVNCSquareEvaluator partnerView = m_Evaluator;
    partnerView.EvaluateValueOfProperties(b->GetPlayerID(),
                                          SeatLevel(b->GetPlayerID(), ai_trading_detail::LoadData::ePT_HardAI));
    const cVNCSquareEvaluator& mine = m_Evaluator;

    // What comes in is credited at the higher of the two views. What goes out counts at this
    // seat's own view, and only a hard seat raises it to the partner's when that is higher.
    const std::int32_t received =
        Max(ValueOf(mine, offer.mpTradeProperty), ValueOf(partnerView, offer.mpTradeProperty));
    std::int32_t given = ValueOf(mine, offer.mpPropertyToTrade);
    if (aHard && ValueOf(partnerView, offer.mpPropertyToTrade) > given) {
        given = ValueOf(partnerView, offer.mpPropertyToTrade);
    }
    // Giving 200 for 260 with nothing mortgaged yields -60, so this seat pays 60. If the wanted
    // property carries a mortgage of 50, the result is -10.
    std::int32_t diff = given - received + MortgageOf(offer.mpTradeProperty) - MortgageOf(offer.mpPropertyToTrade);
    VantTrace(u"DoTrade, my value = %d, opp value %d\n", given, received);
    // A human gets a worse price than the plain difference. A hard seat turns 100 owed to it into
    // 110 to 140, and 100 it owes into 70 to 90; the other levels use 110 to 120 and 80 to 90.
    if (bHuman) {
        float low = 1.1f;
        float high = aHard ? 1.4f : 1.2f;
        if (diff < 0) {
            low = aHard ? 0.7f : 0.8f;
            high = 0.9f;
        }
        diff = static_cast<std::int32_t>(static_cast<float>(diff) *
                                         g_RandomNumberChannelManager.FRand(RAND_CLIENT, low, high));
    }
    std::int32_t cards = 0;
    cVNPropertyTile* extraGiven[2] = {};
    std::int32_t numExtraGiven = 0;
    const std::int32_t aMoney = a->GetMoney();
    const std::int32_t bMoney = b->GetMoney();
    if (diff < 0) {
        // This seat owes more than the tolerance, so up to two more of its properties are added,
        // least desirable sets first, until the rest fits both the tolerance and its cash.
        if (-diff > units.tolerance) {
            cVNPropertyTile* list[cVNPlayerState::kMaxProperties];
            const std::int32_t count = DisposalOrder(list);
            for (std::int32_t i = 0; i < count && numExtraGiven < 2; ++i) {
                if (-diff <= units.tolerance && -diff <= aMoney) {
                    break;
                }
                cVNPropertyTile* candidate = list[i];
                const cVNVantor* set = candidate->m_pVantor;
                // Sets already involved in the trade, and sets where this seat holds more than
                // half, are not broken up for this.
                if (set == nullptr || ai_trading_detail::SameSet(candidate, offer.mpTradeProperty) ||
                    ai_trading_detail::SameSet(candidate, offer.mpPropertyToTrade) ||
                    set->GetNumPropertiesHeldByPlayer(a) > set->m_NumProperties / 2) {
                    continue;
                }
                extraGiven[numExtraGiven++] = candidate;
                // Counted at the lower of the two views, so an addition is not overrated. With a
                // tolerance of 100, a property worth 100 brings -180 to -80 and, given the cash,
                // ends the loop.
                diff += Min(ValueOf(mine, candidate), ValueOf(partnerView, candidate)) - MortgageOf(candidate);
            }
        }
        // Still short of cash: everything it has is offered, plus a jail card if it owns one. A
        // negative card count means this seat gives the card.
        if (-diff > aMoney) {
            diff = -aMoney;
            if (a->GetNumGetOutOfJailCards() > 0) {
                cards = -1;
            }
        }
    } else if (diff > bMoney || diff > units.tolerance) {
        bool settled = false;
        // A card from the partner is tried before a property. With a card worth 25 and a tolerance
        // of 100, a difference of 120 drops to 95 and is settled if the partner has that much.
        if (b->GetNumGetOutOfJailCards() > 0) {
            cards = 1;
            diff -= units.card;
            settled = diff <= bMoney && diff <= units.tolerance;
        }
        if (!settled) {
            // The amount a further property should cover: what the partner's cash falls short by
            // or, if the cash is enough, what lies above the tolerance. A difference of 400
            // against 150 in cash gives 250; against 600 in cash, with a tolerance of 100, it
            // gives 300.
            std::int32_t target = diff - bMoney;
            if (target < 0) {
                target = diff - units.tolerance;
            }
            cVNPropertyTile* taken = nullptr;
            std::int32_t takenWorth = 0;
            // The first property that reaches the target is taken at once; failing that, the one
            // that comes closest below it. The wanted property and complete sets are left out.
            for (std::int32_t i = 0; i < b->m_NumOwnedProperties; ++i) {
                cVNPropertyTile* candidate = b->m_apOwnedProperties[i];
                if (candidate == offer.mpTradeProperty || candidate->IsSetComplete()) {
                    continue;
                }
                const std::int32_t worth = ValueOf(mine, candidate) - MortgageOf(candidate);
                if (worth >= target) {
                    taken = candidate;
                    takenWorth = worth;
                    break;
                }
                if (worth > 0 && worth > takenWorth) {
                    taken = candidate;
                    takenWorth = worth;
                }
            }
            if (taken != nullptr) {
                extra.mpTradeProperty = taken;
                // May fall below zero when the property is worth more than the difference, in
                // which case this seat pays the change.
                diff -= takenWorth;
                VantTrace(u"DoTrade found prop %ls, value = %d\n", taken->GetName(), takenWorth);
            }
            diff = Min(diff, bMoney);
        }
    }
    // Neither side may be asked for more than it has. Rounding comes afterwards and only moves the
    // amount toward zero, so the limits still hold.
    diff = Max(Min(diff, bMoney), -aMoney);
    const std::int32_t money = RoundOfferMoney(diff);
    cVNC_PropertyList give;
    cVNC_PropertyList want;
    give.Add(PropertyBit(offer.mpPropertyToTrade));
    for (std::int32_t i = 0; i < numExtraGiven; ++i) {
        give.Add(PropertyBit(extraGiven[i]));
    }
    want.Add(PropertyBit(offer.mpTradeProperty));
    if (extra.mpTradeProperty != nullptr) {
        want.Add(PropertyBit(extra.mpTradeProperty));
    }
    // The last two arguments mark the message as an open offer that is not yet accepted, the
    // combination HandleTradeReply looks for.
    SendProposeTradeMessage(a->GetPlayerID(), b->GetPlayerID(), give, want, money, cards, true, false);
    return true;
}

// Judges an offer addressed to this seat and sends the answer itself: acceptance, refusal or a
// counter-offer with changed money. In the body, the give list is what this seat would receive and
// the want list what it would hand over. Returns whether it accepted; bCounter tells whether a
// counter-offer went out. No answer is sent for an invalid sender.
bool cVNCAIClient::CheckOffer(const TransactionHelper::sCTradeOffer& body, bool& bCounter) {
    using ai_trading_detail::MortgageOf;
    using ai_trading_detail::ValueOf;
    const ai_trading_detail::TradeUnits units = ai_trading_detail::Units();
    bCounter = false;
    cVNPlayerState* self = m_pPlayer;
    const std::int32_t fromID = static_cast<std::int32_t>(body.FromPlayerID);
    if (fromID < 0 || fromID >= cVNGameState::kNumPlayers) {
        return false;
    }
    cVNPlayerState* from = m_pGameState->GetPlayer(static_cast<std::uint32_t>(fromID));
    const bool fromHuman = from->GetPlayerType() == ePT_Human;
    const std::int32_t myLevel = GetDifficulty();
    const std::int32_t fromLevel = fromHuman ? ai_trading_detail::LoadData::ePT_HardAI
                                             : SeatLevel(fromID, ai_trading_detail::LoadData::ePT_HardAI);
    m_Evaluator.EvaluateValueOfProperties(self->GetPlayerID(), myLevel);
    cVNCSquareEvaluator fromView = m_Evaluator;
    fromView.EvaluateValueOfProperties(fromID, fromLevel);

    // Sums in 64 bits: the penalty for breaking a complete set would overflow 32.
    std::int64_t received = 0;
    std::int64_t given = 0;
    std::int32_t numReceived = 0;
    std::int32_t numGiven = 0;
    bool breaksSet = false;
    for (std::int32_t bit = 0; bit < cVNGameState::kNumProperties; ++bit) {
        const cVNPropertyTile* property = PropertyFromBit(bit);
        if (property == nullptr) {
            continue;
        }
        const std::int32_t mineValue = ValueOf(m_Evaluator, property);
        const std::int32_t theirValue = ValueOf(fromView, property);
        if (body.GivePropertyList.Contains(bit)) {
            // A seat of a higher level than the offerer credits incoming property at the lower
            // view, other seats at the higher. With views of 120 and 150 that means 120 or 150.
            std::int32_t value = myLevel > fromLevel ? (mineValue < theirValue ? mineValue : theirValue)
                                                     : (mineValue > theirValue ? mineValue : theirValue);
            received += value - MortgageOf(property);
            ++numReceived;
        }
        if (body.WantPropertyList.Contains(bit)) {
            std::int32_t value = mineValue;
            if (myLevel == ai_trading_detail::LoadData::ePT_HardAI && theirValue > value) {
                value = theirValue;
            }
            given += value - MortgageOf(property);
            ++numGiven;
            if (property->IsSetComplete()) {
                // Large enough to outweigh ordinary gains, so net turns strongly negative whenever
                // a complete set would be broken.
                given += 999999999;
                breaksSet = true;
            }
        }
    }
    // Positive money and a positive card count both leave this seat. Receiving 200, giving 150 and
    // paying 30 with no cards leaves a net gain of 20.
    const std::int64_t net = received - given - body.Money - static_cast<std::int64_t>(body.NumGOJ) * units.card;
    bool accepted = false;
    bool counter = false;
    std::int32_t money = body.Money;  // paid by this player to the offerer when positive
    // Offers from other computer seats are accepted as they stand; the net value decides only when
    // the offerer is human.
    if (!fromHuman) {
        accepted = true;
    } else {
        // Properties left after the trade: owning 4, giving 3 and receiving 1 leaves 2. At that
        // level an offer that shrinks the holding must bring a large gain.
        const std::int32_t kept = self->GetNumOwnedProperties() - (numGiven - numReceived);
        if (numGiven > numReceived && kept <= 2 && net < units.lastPropertiesMargin) {
            accepted = false;
        } else if ((numReceived == 0 && 2 * given > -static_cast<std::int64_t>(body.Money)) ||
                   (numReceived > 0 && breaksSet)) {
            // When no property comes in, the human must pay at least twice the value given up:
            // property worth 100 needs 200 in money. Paying money for nothing is refused by the
            // same test. When property does come in, breaking a complete set is reason enough to
            // refuse.
            accepted = false;
        } else if (net >= 0) {
            // A good offer this seat cannot pay for is answered with all of its cash instead.
            if (body.Money > self->GetMoney()) {
                counter = true;
                money = self->GetMoney();
            } else {
                accepted = true;
            }
        } else {
            const std::int64_t s = -net;
            // A shortfall below one money unit is overlooked, as money could not express it after
            // rounding.
            if (s < units.small) {
                accepted = true;
            } else if (fromID == mThisTradeInfo.mPlayerID) {
                // This human was countered before, so its new offer must close at least a tenth of
                // the gap: after a shortfall of 100, anything above 90 is refused.
                if (static_cast<float>(s) > 0.9f * static_cast<float>(mThisTradeInfo.mDifference)) {
                    accepted = false;
                } else {
                    const std::int64_t worth = received + (body.Money < 0 ? -static_cast<std::int64_t>(body.Money) : 0);
                    const float draw = g_RandomNumberChannelManager.FRand(RAND_CLIENT, 0.0f, 1.0f);
                    // The shortfall this seat will put up with: a tenth of what the human brings,
                    // plus the amount from the last round. With a worth of 200 it is 20 at first
                    // and 40 the next time, so the seat gives way step by step.
                    const std::int64_t x = worth / 10 + mThisTradeInfo.mLastBid;
                    // The chance of accepting outright falls evenly from certain at no shortfall
                    // to none at 40 percent of the worth. A shortfall of 40 against a worth of 200
                    // is accepted half the time. Testing worth first avoids dividing by zero.
                    if (worth > 0 && draw < (0.4f - static_cast<float>(s) / static_cast<float>(worth)) / 0.4f) {
                        accepted = true;
                    } else if (s <= x) {
                        accepted = true;
                    } else {
                        counter = true;
                        // Asks only for the part of the shortfall beyond the concession. With no
                        // money in the offer, a shortfall of 60 and a concession of 20, the human
                        // is asked for 40.
                        money = ai_trading_detail::RoundAmount(static_cast<std::int32_t>(body.Money - (s - x)),
                                                               units.small);
                        mThisTradeInfo =
                            cThisTradeInfo{fromID, static_cast<std::int32_t>(s), static_cast<std::int32_t>(x)};
                    }
                }
            } else if (s - body.Money > from->GetMoney()) {
                // Closing the gap would take more cash than the human has. If it already offers 50
                // and the shortfall is 100, it would need 150.
                accepted = false;
            } else {
                counter = true;
                money = ai_trading_detail::RoundAmount(static_cast<std::int32_t>(body.Money - s), units.small);
                // The first counter asks for the whole shortfall and starts the concession at 0.
                // There is room for one partner only, so countering another human replaces this
                // record.
                mThisTradeInfo = cThisTradeInfo{fromID, static_cast<std::int32_t>(s), 0};
            }
        }
        if (counter) {
            // What the human would pay in the counter-offer, against its cash.
            const std::int64_t excess = -static_cast<std::int64_t>(money) - from->GetMoney();
            // A counter may exceed the human's cash a little, since it could still raise the rest.
            // If it asks for 150 from a human with 100, the excess of 50 is a quarter of a
            // received value of 200, which is over the fifth allowed, and the counter becomes a
            // refusal.
            if (excess > 0 && (received <= 0 || static_cast<float>(excess) / static_cast<float>(received) > 0.2f ||
                               excess > units.tolerance)) {
                counter = false;
            }
        }
    }
    // The answer is written from this seat's side, so the lists change places and money and cards
    // change sign. A refusal is sent too, with both flags false.
    SendProposeTradeMessage(self->GetPlayerID(), fromID, body.WantPropertyList, body.GivePropertyList, -money,
                            -body.NumGOJ, counter, accepted);
    bCounter = counter;
    return accepted;
}

// Handles an incoming trade message. On this seat's own turn it sets the next accounts step and
// returns -1; otherwise, or if the packet is not a readable trade offer, it returns 1.
std::int32_t cVNCAIClient::HandleTradeReply() {
    TransactionHelper::sCTradeOffer body;
    if (m_CurrentPacket.uiMessageID != eVNT_SendTradeOffer ||
        !TransactionHelper::GetMessage(m_CurrentPacket.pData, m_CurrentPacket.uiSize, body)) {
        return 1;
    }
    // Offers can also arrive during another player's turn. They are answered just the same, but
    // the accounts state is left alone.
    const bool myTurn = Seat() == m_pGameState->GetCurrentPlayerIdx();
    EAccountsSubState next = EAS_BuyHouses;
    // Only an open, unaccepted offer needs a judgement. A reply that accepts or refuses goes
    // straight on to building.
    if (body.bAccept == 0 && body.bOffer != 0) {
        bool counter = false;
        const bool accepted = CheckOffer(body, counter);
        // Waiting makes sense only after a counter-offer, the one outcome that calls for another
        // answer from the other player.
        next = !accepted && counter ? EAS_WaitingForTradeReply : EAS_BuyHouses;
    }
    if (myTurn) {
        m_AccountsSubState = next;
        m_CurrentTransaction = eVNT_Accounts;
        return -1;
    }
    return 1;
}

}  // namespace Vant
