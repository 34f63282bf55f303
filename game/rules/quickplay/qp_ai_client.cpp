/*
 * Plays a quick game seat by computer. GetPlayerInput answers the current transaction with a
 * number, or with -1 while there is no decision, and ProcessTileSelection collects several
 * properties at once for a transfer. Both rely on the same scoring: EvaluateProperties rates
 * properties for one player, AITakeAProperty and AIGivesAProperty turn the ratings into weights,
 * and PickWeighted draws among the best. AIEvaluateTrade compares the same ratings for the two
 * sides of a trade. The requests, the dice record and the game state must be in place before a
 * decision is asked for, and the random choices draw from the RAND_CLIENT channel.
 */
#include "game/rules/quickplay/qp_ai_client.h"

#include <algorithm>

#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "game/rules/vantor.h"

namespace Vant {

namespace qp_ai_client_detail {

// One record per personality; the three hold the same values.
constexpr cVNQPAIClient::sPropertyWeightings gcaQPAIPlayerPropertyWeightings[cVNQPAIClient::EP_NumPersonalities] = {
    {5, 60, 10, 8, -5},
    {5, 60, 10, 8, -5},
    {5, 60, 10, 8, -5},
};

}  // namespace qp_ai_client_detail

using qp_ai_client_detail::gcaQPAIPlayerPropertyWeightings;

bool cVNQPAIClient::Init() {
    cVNQPClient::Init();
    // The result indexes the weightings table, so the code counts on 3 itself not being drawn.
    m_ePersonality = static_cast<EPersonality>(g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, 3));
    m_iControllerIndex = -1;
    return true;
}

bool cVNQPAIClient::Init(cVNClient* previous) {
    Deinit();
    cVNQPClient::Init(previous);
    m_ePersonality = static_cast<EPersonality>(g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, 3));
    // The mark matters to other seats as well: AITakeAProperty checks the owner's player type and
    // adjusts its weight for human owners. The player can be null at this point, and Setup sets
    // the mark again.
    if (m_pPlayer != nullptr) {
        m_pPlayer->SetPlayerType(ePT_AI);
    }
    m_iControllerIndex = -1;
    return true;
}

bool cVNQPAIClient::Setup(std::int32_t playerIndex, cVNSimulator* simulator) {
    cVNQPClient::Setup(playerIndex, simulator);
    if (m_pPlayer != nullptr) {
        m_pPlayer->SetPlayerType(ePT_AI);
    }
    return true;
}

bool cVNQPAIClient::InternalUpdate() {
    // A computer seat does not stay in the dialog state; it moves straight on to picking.
    if (m_CurrentTransaction == eVNT_MultiSelectProperties && m_eTransferState == eTS_ShowDialog) {
        m_eTransferState = eTS_PickProperties;
    }
    return true;
}

void cVNQPAIClient::EndTileSelection() {
    // Without a board there are no tags to reset and no result to report.
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ResetAllTransferTags();
        board->SetTileSelectionResult(-2);
    }
}

// A decision other than -1 also ends the current task, so calling this has a side effect and the
// answer must be used.
std::int32_t cVNQPAIClient::GetPlayerInput() {
    if (m_pPlayer == nullptr) {
        return -1;
    }
    std::int32_t decision = -1;
    switch (m_CurrentTransaction) {
        case eVNT_PickDice:
            decision = PickForcedDie();
            break;
        // These transactions need no choice and are confirmed with 1 at once.
        case eVNT_QP_BeginRound:
        case eVNT_Continue:
        case eVNT_RollDiceForPriority:
        case eVNT_MoveAToken:
            decision = 1;
            break;
        case eVNT_StealProperty:
            // Draws 0 to 50 mean yes, which is 51 of the 100 values from 0 to 99.
            decision = g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, 100) <= 50 ? 1 : 0;
            break;
        case eVNT_QP_TradeProposed:
            decision = AIEvaluateTrade(m_TradeRequest);
            break;
        case eVNT_SelectProperty:
            decision = ChooseSingle();
            break;
        default:
            break;
    }
    // While the die is still flying, PickForcedDie returns -1 and the task stays open for a later
    // call.
    if (decision != -1) {
        InternalEndCurrentTask();
    }
    return decision;
}

// The pick is shown on the board: the die of that value flies to the seat's corner, and the next pick
// waits until it has arrived.
std::int32_t cVNQPAIClient::PickForcedDie() {
    iBoardSceneServices* const board = SimPresentation::Board();
    // Checked before PickDie, so a call that only waits uses up no random number.
    if (board != nullptr && board->IsForcedDieSelectionActive()) {
        return -1;
    }
    const std::int32_t die = PickDie();
    if (board != nullptr) {
        board->StartForcedDieSelection(m_pPlayer, die);
    }
    return die;
}

// True for the last third of the game. The division rounds down: with 10 rounds it starts at turn
// index 20 / 3 = 6.
bool cVNQPAIClient::ShouldPickLowDie() const {
    const std::int32_t rounds = m_pGameState->GetNumRoundsInGame();
    return m_pGameState->GetCurrentTurnIndex() >= (2 * rounds) / 3;
}

// Takes the highest die early, a random one in the middle and the lowest late. With 10 rounds that
// means indexes 0 to 2, 3 to 5, and 6 onwards.
std::int32_t cVNQPAIClient::PickDie() {
    const std::int32_t n = m_DiceRecord.numDice;
    if (n < 1 || n > 4) {
        return 0;
    }
    const std::int32_t* dice = m_DiceRecord.dice;
    const std::int32_t rounds = m_pGameState->GetNumRoundsInGame();
    const std::int32_t round = m_pGameState->GetCurrentTurnIndex();
    if (round < rounds / 3) {
        return *std::max_element(dice, dice + n);
    }
    if (ShouldPickLowDie()) {
        return *std::min_element(dice, dice + n);
    }
    // The first die stands unless a later one replaces it, and the last replacement wins. With two
    // dice the limit is 100 / 2 = 50, so draws 0 to 50 choose the second.
    std::int32_t choice = dice[0];
    for (std::int32_t i = 1; i < n; ++i) {
        if (g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, 100) <= 100 / n) {
            choice = dice[i];
        }
    }
    return choice;
}

// Treats every tile in the list as if the player already had it, so a set can count as complete
// before anything changes hands.
bool cVNQPAIClient::HypotheticallyOwnedByPlayer(const cVNPropertyTile* tile, const cVNBasePlayer* player,
                                                std::int32_t count, cVNPropertyTile* const* list) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (list[i] == tile) {
            return true;
        }
    }
    return tile->m_pOwnedPlayer == player;
}

// Seats are searched in ascending order, so the lowest seat that landed on the tile is returned,
// or null if nobody did.
const cVNPlayerState* cVNQPAIClient::GetPlayerThatLandedOn(const cVNPropertyTile* tile) const {
    for (std::uint32_t seat = 0; seat < m_pGameState->GetNumPlayers(); ++seat) {
        const cVNPlayerState* player = m_pGameState->GetPlayer(seat);
        if (player->HasLandedOnTile(static_cast<std::int32_t>(tile->m_TileID))) {
            return player;
        }
    }
    return nullptr;
}

// Rates the properties for one player as if he held them all. Each one adds its basic weight, a
// bonus if it completes its set, and a part that depends on who landed on it. An empty list gives
// 0.
std::int32_t cVNQPAIClient::EvaluateProperties(std::int32_t count, cVNPropertyTile* const* properties,
                                               const cVNBasePlayer* player) const {
    const sPropertyWeightings& w = gcaQPAIPlayerPropertyWeightings[m_ePersonality];
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const cVNPropertyTile* property = properties[i];
        sum += w.m_PropertyOwned;
        const cVNVantor* set = property->m_pVantor;
        // A property without a set cannot earn the bonus, and the loop below ends at the first
        // member the player would lack.
        bool completes = set != nullptr;
        for (std::int32_t k = 0; completes && k < set->m_NumProperties; ++k) {
            const cVNPropertyTile* other = set->m_ppaProperties[k];
            completes = other == property || HypotheticallyOwnedByPlayer(other, player, count, properties);
        }
        if (completes) {
            sum += w.m_CompletesAVantor;
        }
        const cVNPlayerState* lander = GetPlayerThatLandedOn(property);
        if (lander == nullptr) {
            continue;
        }
        // If the player himself landed there, what counts is who owns the tile now: the bank,
        // which includes a null owner, or another player who would collect rent. If someone else
        // landed there, the player would earn the rent.
        if (lander == player) {
            const bool bank = property->m_pOwnedPlayer == nullptr || property->m_pOwnedPlayer->IsBanker();
            sum += bank ? w.m_WillLandOnThisUnownedProperty : w.m_WouldCostThisPlayerRent;
        } else {
            sum += w.m_WouldEarnThisPlayerRent;
        }
    }
    return sum;
}

// Reorders the weights in place and returns a tile number, not an index. With no candidates it
// returns -1.
std::int32_t cVNQPAIClient::PickWeighted(sWeightedProperty* weights, std::uint32_t count, const std::uint32_t* tiles) {
    if (count == 0) {
        return -1;
    }
    // Stable, so that tied properties keep their offered order for the draw.
    std::stable_sort(weights, weights + count, [](const sWeightedProperty& a, const sWeightedProperty& b) {
        return a.iPropertyWeight > b.iPropertyWeight;
    });
    // Counts the leading entries that share the top weight: weights 70, 70 and 5 give tied = 2,
    // and the draw is between the first two.
    std::int32_t tied = 1;
    while (tied < static_cast<std::int32_t>(count) && weights[tied].iPropertyWeight == weights[0].iPropertyWeight) {
        ++tied;
    }
    const std::int32_t pick = g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, tied);
    // uPropertyID is a position in tiles, so it has to be translated back, and the caller must
    // pass the same array the weights were built from.
    return static_cast<std::int32_t>(tiles[weights[pick].uPropertyID]);
}

std::int32_t cVNQPAIClient::AITakeAProperty(std::uint32_t count, const std::uint32_t* tiles) {
    sWeightedProperty weights[kMaxList] = {};
    std::uint32_t used = 0;
    const cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot();
    for (std::uint32_t i = 0; i < count && used < static_cast<std::uint32_t>(kMaxList); ++i) {
        // The board has squares 0 to 39; larger numbers and squares that are not properties are
        // skipped.
        cVNTile* tile = tiles[i] < 40u ? m_pGameState->GetTile(static_cast<std::int32_t>(tiles[i])) : nullptr;
        if (tile == nullptr || tile->m_TileType != eTT_Property) {
            continue;
        }
        auto* property = static_cast<cVNPropertyTile*>(tile);
        std::int32_t weight = EvaluateProperties(1, &property, m_pPlayer);
        const cVNBasePlayer* owner = property->m_pOwnedPlayer;
        // Taking from another player also takes away what the tile is worth to him, so his rating
        // is added to this seat's own.
        if (owner != nullptr && !owner->IsBanker()) {
            weight += EvaluateProperties(1, &property, owner);
            // Difficulty counts only against human owners and is looked up for this seat, not for
            // the owner. A weight of 30 becomes 15 for an easy seat and 45 for a hard one.
            // Negative weights are left out because halving one would raise it.
            if (owner->GetPlayerType() == ePT_Human && weight > 0 && slot != nullptr) {
                switch (slot->mLoadData.mPlayerTypes[m_pPlayer->GetPlayerID()]) {
                    case cVantorProfile::LoadData::ePT_EasyAI:
                        weight = weight / 2;
                        break;
                    case cVantorProfile::LoadData::ePT_HardAI:
                        weight = weight * 3 / 2;
                        break;
                    default:
                        break;
                }
            }
        }
        // Stores i rather than used, since the two drift apart once a tile is skipped.
        weights[used++] = sWeightedProperty{i, weight};
    }
    return PickWeighted(weights, used, tiles);
}

// The counterpart of AITakeAProperty: it finds the property that costs least to give away,
// counting both the loss to this seat and the gain to the receiver.
std::int32_t cVNQPAIClient::AIGivesAProperty(std::int32_t target, std::uint32_t count, const std::uint32_t* tiles) {
    sWeightedProperty weights[kMaxList] = {};
    std::uint32_t used = 0;
    // A target outside 0 to 3 means no receiver, and then only the seat's own loss counts.
    // ProcessTileSelection passes -1 for this.
    const cVNPlayerState* receiver =
        target >= 0 && target < 4 ? m_pGameState->GetPlayer(static_cast<std::uint32_t>(target)) : nullptr;
    for (std::uint32_t i = 0; i < count && used < static_cast<std::uint32_t>(kMaxList); ++i) {
        cVNTile* tile = tiles[i] < 40u ? m_pGameState->GetTile(static_cast<std::int32_t>(tiles[i])) : nullptr;
        if (tile == nullptr || tile->m_TileType != eTT_Property) {
            continue;
        }
        auto* property = static_cast<cVNPropertyTile*>(tile);
        // Negated because PickWeighted prefers the highest weight: a property worth 5 here and 60
        // to the receiver gets -65 and loses to one with -10.
        std::int32_t weight = -EvaluateProperties(1, &property, m_pPlayer);
        if (receiver != nullptr) {
            weight -= EvaluateProperties(1, &property, receiver);
        }
        weights[used++] = sWeightedProperty{i, weight};
    }
    return PickWeighted(weights, used, tiles);
}

// The message decides the method: gains go to AITakeAProperty, losses to AIGivesAProperty, and
// everything else is drawn at random from the offered squares.
std::int32_t cVNQPAIClient::ChooseSingle() {
    const std::uint32_t count = m_Request.numProperties;
    if (count == 0) {
        return -1;
    }
    switch (m_Request.message) {
        case eQPGM_PassedGoChooseAProperty:
        case eQPGM_LandedOnZiruruPickAPropertyToSteal:
        case eQPGM_ZevaderizOdiveLoserStealsFromEach:
        case eQPGM_ZevaderizOdiveLoserTakesThree:
            return AITakeAProperty(count, m_Request.tile);
        case eQPGM_OwesAPropertyInRent:
        case eQPGM_OwesAPropertyInTaxes:
        case eQPGM_ZevaderizOdiveLeaderGivesOneToEach:
            return AIGivesAProperty(static_cast<std::int32_t>(m_Request.targetPlayerID), count, m_Request.tile);
        default:
            break;
    }
    // Works on a copy, because choosing a destination thins the list out while the request stays
    // as it is.
    std::uint32_t list[kMaxList] = {};
    std::uint32_t n = count;
    std::copy(m_Request.tile, m_Request.tile + count, list);
    if (m_Request.message == eQPGM_SelectADestination) {
        // Fills a gap with the last entry instead of shifting the rest. The order is lost, which
        // does not matter for a random draw.
        const auto takeOut = [&list, &n](auto&& drop) {
            for (std::uint32_t i = 0; i < n;) {
                if (drop(list[i])) {
                    list[i] = list[n - 1];
                    --n;
                } else {
                    ++i;  // the entry moved into place i is looked at in its turn
                }
            }
        };
        takeOut([](std::uint32_t square) { return square == 30u; });
        // Saved after square 30 is gone, so falling back to this list cannot bring it in again.
        std::uint32_t kept[kMaxList] = {};
        const std::uint32_t keptCount = n;
        std::copy(list, list + n, kept);
        takeOut([this](std::uint32_t square) {
            const cVNTile* tile = square < 40u ? m_pGameState->GetTile(static_cast<std::int32_t>(square)) : nullptr;
            if (tile == nullptr || tile->m_TileType != eTT_Property) {
                return false;
            }
            // Squares that belong to other players are avoided; those of the bank, of nobody or of
            // this seat stay in.
            const cVNBasePlayer* owner = static_cast<const cVNPropertyTile*>(tile)->m_pOwnedPlayer;
            return owner != nullptr && owner != m_pPlayer && !owner->IsBanker();
        });
        // Every remaining square belongs to another player, so all of them are allowed again.
        if (n == 0) {
            n = keptCount;
            std::copy(kept, kept + keptCount, list);
        }
        if (n == 0) {
            return static_cast<std::int32_t>(m_Request.tile[0]);  // only square 30 was offered
        }
    }
    return static_cast<std::int32_t>(
        list[g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, static_cast<std::int32_t>(n))]);
}

// Fills m_pTransferProperties with up to numPropertiesToPick different properties. It reports the
// selection as done even when fewer could be found.
std::int32_t cVNQPAIClient::ProcessTileSelection(std::int32_t) {
    const std::int32_t k = static_cast<std::int32_t>(m_Request.numPropertiesToPick);
    std::uint32_t offered[kMaxList] = {};
    std::uint32_t n = m_Request.numProperties < static_cast<std::uint32_t>(kMaxList)
                          ? m_Request.numProperties
                          : static_cast<std::uint32_t>(kMaxList);
    std::copy(m_Request.tile, m_Request.tile + n, offered);
    m_iNumTransferProperties = 0;
    for (std::int32_t pick = 0; pick < k && n > 0; ++pick) {
        std::int32_t chosen = -1;
        // Houses take the first entry without any rating. As removal moves the last entry forward,
        // an offer of 1, 3, 6 is picked in the order 1, 6, 3.
        if (m_Request.message == eQPGM_BuildAHouse) {
            chosen = static_cast<std::int32_t>(offered[0]);
        } else {
            // Here the square being processed, not the message, tells giving from taking. On a
            // property the pick goes to its owner, on a tax or go-to square it has no receiver,
            // and anywhere else the seat takes one.
            const cVNTile* square = m_pGameState->GetCurrentlyProcessingTile();
            if (square != nullptr && square->m_TileType == eTT_Property) {
                const cVNBasePlayer* owner = static_cast<const cVNPropertyTile*>(square)->m_pOwnedPlayer;
                chosen = AIGivesAProperty(owner != nullptr ? owner->GetPlayerID() : -1, n, offered);
            } else if (square != nullptr && (square->m_TileType == eTT_Tax || square->m_TileType == eTT_GoTo)) {
                chosen = AIGivesAProperty(-1, n, offered);
            } else {
                chosen = AITakeAProperty(n, offered);
            }
        }
        // The chosen tile leaves the offer, so it cannot be picked twice and each pass rates only
        // what is left.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (static_cast<std::int32_t>(offered[i]) == chosen) {
                offered[i] = offered[n - 1];
                --n;
                break;
            }
        }
        // A result of -1, when nothing offered was a property, ends the loop here; properties
        // picked before that stay in the transfer.
        cVNTile* tile = chosen >= 0 && chosen < 40 ? m_pGameState->GetTile(chosen) : nullptr;
        if (tile == nullptr || tile->m_TileType != eTT_Property) {
            break;
        }
        m_pTransferProperties[m_iNumTransferProperties++] = static_cast<cVNPropertyTile*>(tile);
    }
    return kSelectionDone;
}

// Returns 1 to accept and 0 to refuse. The checks run from clear cases to doubtful ones, so their
// order matters.
std::int32_t cVNQPAIClient::AIEvaluateTrade(const TransactionHelper::sQPTradeProposed& proposal) {
    const cVNPlayerState* source =
        proposal.sourcePlayerID < 4 ? m_pGameState->GetPlayer(proposal.sourcePlayerID) : nullptr;
    const cVNPlayerState* partner = m_pPlayer;
    if (source == nullptr) {
        return 0;
    }
    cVNPropertyTile* receive[kMaxList] = {};
    cVNPropertyTile* give[kMaxList] = {};
    std::int32_t numReceive = 0;
    std::int32_t numGive = 0;
    for (std::uint32_t i = 0; i < proposal.numTiles; ++i) {
        cVNTile* tile =
            proposal.tile[i] < 40u ? m_pGameState->GetTile(static_cast<std::int32_t>(proposal.tile[i])) : nullptr;
        if (tile == nullptr || tile->m_TileType != eTT_Property) {
            continue;
        }
        auto* property = static_cast<cVNPropertyTile*>(tile);
        // The present owner decides the direction: the proposer's tiles would be received and this
        // seat's given. Tiles of anyone else are ignored.
        if (property->m_pOwnedPlayer == source && numReceive < kMaxList) {
            receive[numReceive++] = property;
        } else if (property->m_pOwnedPlayer == partner && numGive < kMaxList) {
            give[numGive++] = property;
        }
    }
    // w1 and w2 rate the incoming tiles for this seat and for the proposer, w3 and w4 the outgoing
    // tiles in the same order.
    const std::int32_t w1 = EvaluateProperties(numReceive, receive, partner);
    const std::int32_t w2 = EvaluateProperties(numReceive, receive, source);
    const std::int32_t w3 = EvaluateProperties(numGive, give, partner);
    const std::int32_t w4 = EvaluateProperties(numGive, give, source);
    VantPrint(u"TRADE EVALUATION:  w1(%d) w2(%d) w3(%d) w4(%d)\n", w1, w2, w3, w4);
    VantPrint(u"PROPERTY BALANCES: w1 + w2(%d) w3 + w4(%d)\n", w1 + w2, w3 + w4);
    VantPrint(u"PLAYER BALANCES:   w1 - w3(%d) w4 - w2(%d)\n", w1 - w3, w4 - w2);
    // Compares the two bundles by their worth to both players together, so the incoming one may
    // win even if much of its value lies with the proposer.
    if (w1 + w2 > w3 + w4) {
        return 1;
    }
    // A shortfall of 10 or more is refused: 20 against 30 ends here, 20 against 29 goes on.
    if ((w1 + w2) - (w3 + w4) <= -10) {
        return 0;
    }
    // A clear gain for this seat is accepted only if it has at least as much money as the
    // proposer.
    if (w1 - w3 > 15 && partner->GetMoney() >= source->GetMoney()) {
        return 1;
    }
    // What is left is close to even and is settled by chance: draws 51 to 99 accept.
    return g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, 100) > 50 ? 1 : 0;
}

}  // namespace Vant
