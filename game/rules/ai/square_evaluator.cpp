/*
 * Scores the board for a computer player in three tables: landing chances per square, property
 * worth per square, and owner counts per set. Each table has its own Evaluate call that clears and
 * refills it, and the query methods read only what the last such call left, so evaluate before
 * querying. Landing chances come from a bounded recursion in which rolls lead to cards or further
 * rolls, and they are kept until the inputs they were worked out from change. The list methods
 * work from the owner counts alone, apart from set sizes read from the game state.
 */
#include "game/rules/ai/square_evaluator.h"

#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/vantor.h"

namespace Vant {

// Indexed by square. The later factors multiply this entry, so a 0 here gives no worth at hard and
// half the property's value at medium.
const float cVNCSquareEvaluator::ms_ValueModifier[kNumSquares] = {
    0.0f, 0.8f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f,  // 0-9
    0.0f, 1.2f, 0.7f, 1.2f, 1.2f, 1.0f, 1.5f, 0.0f, 1.5f, 1.5f,  // 10-19
    0.0f, 1.2f, 0.0f, 1.2f, 1.2f, 1.0f, 1.0f, 1.0f, 0.7f, 1.0f,  // 20-29
    0.0f, 0.8f, 0.8f, 0.0f, 0.8f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,  // 30-39
};

cVNCGameState* cVNCSquareEvaluator::State() const {
    return m_pGameStateOverride != nullptr ? m_pGameStateOverride : static_cast<cVNCGameState*>(gVantor.GetGameState());
}

void cVNCSquareEvaluator::Init() {
    ResetProbability();
    ResetValue();
    ResetVantor();
}

void cVNCSquareEvaluator::ResetProbability() {
    for (float& p : m_fSquareProbability) {
        p = 0.0f;
    }
    // Cleared together with the chances, so that zeroed chances are not taken for a kept result.
    m_bLandingKnown = false;
}

// The state must not be null. The seat filter here has to match the one in
// EvaluateProbabilityOfLanding, or a change that affects the chances could go unnoticed.
cVNCSquareEvaluator::LandingInputs cVNCSquareEvaluator::ReadLandingInputs(const cVNCGameState* state,
                                                                          std::int32_t playerID) {
    LandingInputs inputs;
    inputs.state = state;
    inputs.playerID = playerID;
    for (std::int32_t i = 0; i < LandingInputs::kMaxSeats; ++i) {
        inputs.squares[i] = -1;
        if (static_cast<std::uint32_t>(i) >= state->GetNumPlayers()) {
            continue;
        }
        const cVNPlayerState* player = state->GetPlayer(static_cast<std::uint32_t>(i));
        if (i != playerID && player->GetPlayerStatus() != ePS_Inactive && player->GetPlayerStatus() != ePS_Bankrupt &&
            player->GetCurrentTile() != nullptr) {
            inputs.squares[i] = static_cast<std::int32_t>(player->GetCurrentTile()->m_TileID);
        }
    }
    const cVNCCardDeck& deck = state->m_ZiruruCards;
    inputs.numZiruruCards = deck.m_NumCards;
    inputs.numZevaderizOdiveCards = state->m_ZevaderizOdiveCards.m_NumCards;
    // Entries past the end of the deck keep their zero defaults, so the defaulted comparison of
    // two readings stays meaningful.
    for (std::int32_t i = 0; i < deck.m_NumCards && i < LandingInputs::kMaxCards; ++i) {
        const cVNCard* card = deck.GetCard(i);
        // A missing card is recorded as type -1 and still takes its place in the order.
        inputs.cards[i][0] = card != nullptr ? static_cast<std::int32_t>(card->m_CardType) : -1;
        inputs.cards[i][1] = card != nullptr ? card->m_Value : 0;
    }
    return inputs;
}

void cVNCSquareEvaluator::ResetValue() {
    for (std::int32_t& v : m_SquareValue) {
        v = 0;
    }
}

void cVNCSquareEvaluator::ResetVantor() {
    for (auto& set : m_VantorValue) {
        for (std::int32_t& c : set) {
            c = 0;
        }
    }
}

void cVNCSquareEvaluator::Combine(std::int32_t square, float chance) {
    if (square >= 0 && square < kNumSquares) {
        // Treats the new chance and the stored one as independent and keeps the chance that at
        // least one happens: 0.5 combined with 0.5 gives 0.75, where a plain sum would give 1.
        m_fSquareProbability[square] = 1.0f - (1.0f - chance) * (1.0f - m_fSquareProbability[square]);
    }
}

void cVNCSquareEvaluator::EvaluateProbabilityOfLanding(std::int32_t playerID) {
    cVNCGameState* state = State();
    // More seats or cards than the inputs hold are not kept; such a game is evaluated every time.
    const bool keepable = state != nullptr && state->GetNumPlayers() <= LandingInputs::kMaxSeats &&
                          state->m_ZiruruCards.m_NumCards <= LandingInputs::kMaxCards;
    LandingInputs inputs;
    if (keepable) {
        inputs = ReadLandingInputs(state, playerID);
        // The kept chances are already scaled, so returning here also avoids scaling them a second
        // time.
        if (m_bLandingKnown && inputs == m_LandingInputs) {
            return;
        }
    }
    ResetProbability();
    if (state == nullptr) {
        return;
    }
    m_LandingInputs = inputs;
    // Must follow ResetProbability, which clears this flag.
    m_bLandingKnown = keepable;
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < state->GetNumPlayers(); ++i) {
        const cVNPlayerState* player = state->GetPlayer(i);
        if (static_cast<std::int32_t>(i) == playerID || player->GetPlayerStatus() == ePS_Inactive ||
            player->GetPlayerStatus() == ePS_Bankrupt || player->GetCurrentTile() == nullptr) {
            continue;
        }
        ++count;
        EvaluateRoll(static_cast<std::int32_t>(player->GetCurrentTile()->m_TileID), 0, 1.0f);
    }
    if (count == 0) {
        return;  // nobody to land anywhere: every chance stays 0 rather than 0/0
    }
    for (float& p : m_fSquareProbability) {
        // Scales the combined chance by three over the number of opponents counted: a chance of
        // 1/6 stays 1/6 with three opponents and becomes 1/2 with one.
        p = 3.0f * p / static_cast<float>(count);
    }
}

// Adds the chances of everything reachable from one square, given the probability of rolling from
// there at all. Depths 0, 1 and 2 are evaluated, so a chain has at most three rolls; the limit
// also ends the mutual recursion with EvaluateCardMove.
void cVNCSquareEvaluator::EvaluateRoll(std::int32_t from, std::int32_t depth, float probability) {
    if (depth + 1 > 3) {
        return;
    }
    const cVNCGameState* state = State();
    const float share = probability / 36.0f;
    for (std::int32_t sum = 2; sum <= 12; ++sum) {
        std::int32_t target = from + sum;
        // One subtraction is enough because a roll adds at most 12: from square 38 a 7 gives 45,
        // which becomes 5.
        if (target >= kNumSquares) {
            target -= kNumSquares;
        }
        // The table counts the ways two dice make each sum, so a first roll of 7 has chance 6/36.
        const float chance = share * static_cast<float>(ms_DieRollProbability[sum - 2]);
        Combine(target, chance);
        const cVNTile* tile = state->GetTile(target);
        const bool even = sum % 2 == 0;
        if (tile->m_TileType == eTT_Ziruru || tile->m_TileType == eTT_ZevaderizOdive) {
            EvaluateCardMove(target, depth + 1, chance, even);
        } else if (even && tile->m_TileType != eTT_GoTo) {
            // Passes on share and not chance, because each even sum has exactly one double. A 6
            // comes up in 5 of 36 ways, but only 3-3 rolls again, so the next roll starts from
            // 1/36.
            EvaluateRoll(target, depth + 1, share);
        }
    }
}

// Spreads the chance of reaching a card square over its deck. It is called one level deeper than
// the roll that led here and goes one deeper again for a following roll, so a card uses up two
// levels of the depth limit.
void cVNCSquareEvaluator::EvaluateCardMove(std::int32_t square, std::int32_t depth, float probability, bool bDouble) {
    cVNCGameState* state = State();
    if (state->GetTile(square)->m_TileType == eTT_ZevaderizOdive) {
        const std::int32_t n = state->m_ZevaderizOdiveCards.m_NumCards;
        if (n <= 0) {
            return;
        }
        // One card of this deck is counted as a move to square 0, without looking at the cards.
        // That is why the landing inputs need only this deck's size.
        const float chance = probability / static_cast<float>(n);
        Combine(0, chance);
        if (bDouble) {
            EvaluateRoll(0, depth + 1, chance);
        }
        return;
    }
    const cVNCCardDeck& deck = state->m_ZiruruCards;
    const std::int32_t n = deck.m_NumCards;
    if (n <= 0) {
        return;
    }
    // Divided by the whole deck, including cards that move nobody: with 16 cards, each moving card
    // gets 1/16 of the probability.
    const float chance = probability / static_cast<float>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        const cVNCard* card = deck.GetCard(i);
        if (card == nullptr) {
            continue;
        }
        std::int32_t destination = -1;
        switch (card->m_CardType) {
            case cVNCard::eCT_Move:
                destination = card->m_Value;
                // Wraps once, so a value of 40 means square 0. Values still outside the board are
                // dropped by the range check below.
                if (destination >= kNumSquares) {
                    destination -= kNumSquares;
                }
                break;
            case cVNCard::eCT_MoveNearestRail:
                destination = state->GetNearestPropertyOfType(square, ePT_Station);
                break;
            case cVNCard::eCT_MoveNearestUtility:
                destination = state->GetNearestPropertyOfType(square, ePT_Utility);
                break;
            default:
                // Continues the loop over the deck, so other card types add no chance.
                continue;
        }
        if (destination < 0 || destination >= kNumSquares) {
            continue;
        }
        Combine(destination, chance);
        if (bDouble) {
            EvaluateRoll(destination, depth + 1, chance);
        }
    }
}

// Worth is the property's value times a factor built from the square's modifier, the ownership of
// its set and the difficulty. The table is cleared before the arguments are checked, so an invalid
// player leaves all zeros.
void cVNCSquareEvaluator::EvaluateValueOfProperties(std::int32_t playerID, std::int32_t difficulty) {
    VantTrace(u"\nEvaluating Property Values for player %d\n\n", playerID + 1);
    ResetValue();
    cVNCGameState* state = State();
    if (state == nullptr || playerID < 0 || playerID >= cVNGameState::kNumPlayers) {
        return;
    }
    const cVNPlayerState* player = state->GetPlayer(static_cast<std::uint32_t>(playerID));
    for (std::int32_t k = 0; k < kNumSquares; ++k) {
        const cVNTile* tile = state->GetTile(k);
        if (tile->m_TileType != eTT_Property) {
            continue;
        }
        const auto* property = static_cast<const cVNPropertyTile*>(tile);
        const cVNVantor* set = property->m_pVantor;
        float f = ms_ValueModifier[k];
        if (set != nullptr) {
            if (!set->DoesAnotherPlayerOwnAProperty(player)) {
                f = f * ms_NoOpponentsMod;
            }
            const std::int32_t held = set->GetNumPropertiesHeldByPlayer(player);
            if (held > 0) {
                std::int32_t lacking = set->m_NumProperties - held;
                // Keeps the index inside the four-entry tables; three or more missing properties
                // share the last entry.
                lacking = lacking < 0 ? 0 : (lacking > 3 ? 3 : lacking);
                f = f * (property->m_pOwnedPlayer == player ? ms_PropertiesHeldMod[lacking]
                                                            : ms_PropertiesNotHeldMod[lacking]);
            }
        }
        // Lower difficulties pull the factor towards 1. With modifier 1.2 and one property lacking
        // that the player does not own, the factor is 1.2 * 3.0 = 3.6: hard uses 3.6, medium (1 +
        // 3.6) / 2 = 2.3 and easy 1.
        if (difficulty == ePlayerType::ePT_EasyAI) {
            f = 1.0f;
        } else if (difficulty == ePlayerType::ePT_MediumAI) {
            f = (1.0f + f) * 0.5f;
        }
        m_SquareValue[k] = static_cast<std::int32_t>(f * static_cast<float>(property->m_Value));
    }
}

// Multiplies the chances of missing each property and returns the complement: squares at 0.1 and
// 0.2 give 1 - 0.9 * 0.8 = 0.28. It uses the stored chances, so EvaluateProbabilityOfLanding must
// have run for the player in question.
float cVNCSquareEvaluator::GetProbabilityOfLandingOnVantor(std::int32_t setNumber) const {
    const cVNCGameState* state = State();
    const cVNVantor* set = state != nullptr ? state->GetVantor(setNumber) : nullptr;
    if (set == nullptr || set->m_NumProperties <= 0) {
        return 0.0f;
    }
    float miss = 1.0f;
    for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
        const std::uint32_t square = set->m_ppaProperties[i]->m_TileID;
        miss *= 1.0f - (square < kNumSquares ? m_fSquareProbability[square] : 0.0f);
    }
    return 1.0f - miss;
}

// Counts each set's properties per owner slot: 0 to 3 for players, 4 for unsold or banker-held
// ones. An owner with any other ID is not counted. Run it again after ownership changes, since the
// list methods and GetOtherPlayer read these counts.
void cVNCSquareEvaluator::EvaluateVantors() {
    VantTrace(u"Evaluating vantors\n");
    ResetVantor();
    cVNCGameState* state = State();
    if (state == nullptr) {
        return;
    }
    const cVNPlayerState* banker = state->GetBanker();
    for (std::int32_t i = 0; i < kNumSets; ++i) {
        const cVNVantor* set = state->GetVantor(i);
        if (set == nullptr) {
            continue;
        }
        for (std::int32_t p = 0; p < set->m_NumProperties; ++p) {
            const cVNBasePlayer* owner = set->m_ppaProperties[p]->m_pOwnedPlayer;
            if (owner == nullptr || owner == banker) {
                ++m_VantorValue[i][kBankerSlot];
            } else if (const std::int32_t id = owner->GetPlayerID(); id >= 0 && id < 4) {
                ++m_VantorValue[i][id];
            }
        }
    }
}

std::int32_t cVNCSquareEvaluator::SetSize(std::int32_t setNumber) const {
    const cVNCGameState* state = State();
    const cVNVantor* set = state != nullptr ? state->GetVantor(setNumber) : nullptr;
    return set != nullptr ? set->m_NumProperties : 0;
}

// Lists the sets where exactly one property lies with another player and none with the banker. In
// a set of three, holding two against an opponent's one qualifies; if the third is unsold it does
// not. The last parameter is not read, so the list needs room for kNumSets entries.
std::int32_t cVNCSquareEvaluator::GetListPossibleVantors(std::int32_t playerID, std::int32_t* list,
                                                         std::int32_t) const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kNumSets; ++i) {
        std::int32_t others = 0;
        for (std::int32_t j = 0; j < 5; ++j) {
            others += j != playerID ? m_VantorValue[i][j] : 0;
        }
        if (others == 1 && m_VantorValue[i][kBankerSlot] == 0) {
            list[n++] = i;
        }
    }
    return n;
}

std::int32_t cVNCSquareEvaluator::CountOwners(std::int32_t setNumber, std::int32_t skippedSlot) const {
    std::int32_t owners = 0;
    for (std::int32_t j = 0; j < 5; ++j) {
        // The banker's slot counts as an owner too, and a skipped slot of -1 matches none.
        owners += j != skippedSlot && m_VantorValue[setNumber][j] > 0 ? 1 : 0;
    }
    return owners;
}

// Every property of the set has a different player owner (none is unsold).
bool cVNCSquareEvaluator::IsSplitEvenly(std::int32_t setNumber, std::int32_t owners) const {
    // As many owners as properties means one property each. Three owners in a set of three pass,
    // while a 2-1 split gives two owners and fails.
    return SetSize(setNumber) > 0 && owners == SetSize(setNumber) && m_VantorValue[setNumber][kBankerSlot] == 0;
}

std::int32_t cVNCSquareEvaluator::GetListThreesomes(std::int32_t playerID, std::int32_t* list, std::int32_t) const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kNumSets; ++i) {
        // The range check protects the index. Slot 4 passes it, but IsSplitEvenly then rejects any
        // set in which the banker holds something.
        const bool holds = playerID >= 0 && playerID < 5 && m_VantorValue[i][playerID] > 0;
        if (holds && IsSplitEvenly(i, CountOwners(i, -1))) {
            list[n++] = i;
        }
    }
    return n;
}

std::int32_t cVNCSquareEvaluator::GetListNonOwnedThreesomes(std::int32_t playerID, std::int32_t* list,
                                                            std::int32_t) const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kNumSets; ++i) {
        // The player's own slot is left out of the count, so owners can equal the set size only if
        // the player holds nothing there. Set size is not limited to three: a pair split between
        // two other players is listed as well.
        if (IsSplitEvenly(i, CountOwners(i, playerID))) {
            list[n++] = i;
        }
    }
    return n;
}

std::int32_t cVNCSquareEvaluator::GetOtherPlayer(std::int32_t playerID, std::int32_t setNumber) const {
    if (setNumber < 0 || setNumber >= kNumSets) {
        return -1;
    }
    // Returns the lowest slot that qualifies, so with several other owners the higher ones go
    // unreported, and the banker appears only when no other player holds a property.
    for (std::int32_t j = 0; j < 5; ++j) {
        if (j != playerID && m_VantorValue[setNumber][j] > 0) {
            return j;
        }
    }
    return -1;
}

}  // namespace Vant
