// The quick-play Zevaderiz Odive cards: a suitable card is drawn, the seat it serves is chosen (the
// poorest, with a roll-off between tied seats), and its effect is applied.
#include "entities/presentation/string_manager_services.h"
#include "game/rules/format/locale.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/simulator_presentation.h"
#include "platform/os/os_report.h"

namespace Vant {

using SimPresentation::MessageArg;
using TransactionHelper::sMultiSelectProperties;

namespace qp_chest_detail {

// A set wholly owned by one player: its owner, else null.
const cVNBasePlayer* WholeOwner(const cVNVantor& set) {
    // An empty set, or one whose first slot is unfilled, has no owner; the test also protects the
    // read of slot 0 below.
    if (set.m_NumProperties == 0 || set.m_ppaProperties[0] == nullptr) {
        return nullptr;
    }
    // If one player holds the whole set, the owner of its first property must be that player, so a
    // single candidate is enough and PlayerHoldsVantor confirms it for the rest. The banker does
    // not count as an owner.
    const cVNBasePlayer* owner = set.m_ppaProperties[0]->m_pOwnedPlayer;
    return owner != nullptr && owner != set.m_pBanker && !owner->IsBanker() && set.PlayerHoldsVantor(owner) ? owner
                                                                                                            : nullptr;
}

// Stands for the whole set when its type, condition or lock level is read. It does not check for
// an empty set, so call it after WholeOwner has returned an owner.
const cVNPropertyTile* First(const cVNVantor& set) {
    return set.m_ppaProperties[0];
}

// The roll-off's notices are one-button questions: the message box holds the game until the addressed
// seat closes one, and only a person can. A computer seat is not asked, as the message box leaves these
// messages unshown for a computer seat.
void AskRollOffSeat(iBoardSceneServices* board, cVNPlayerState* seat, std::uint32_t message, std::uint32_t numParams,
                    const Locale::Param* const* params) {
    if (board != nullptr && seat != nullptr && seat->GetPlayerType() == ePT_Human) {
        board->DisplayChoicePopup(seat, message, "OK", nullptr, numParams, params);
    }
}

}  // namespace qp_chest_detail

using namespace qp_chest_detail;

// A set can be taken when somebody other than the beneficiary owns it whole and its condition is
// still below its lock level; a set that has reached the level stays put. The owner test comes
// first because First needs a filled set.
bool cVNQPSimulator::SetQualifiesForVantorSteal(const cVNVantor& set, const cVNBasePlayer* beneficiary) const {
    const cVNBasePlayer* owner = WholeOwner(set);
    return owner != nullptr && owner != beneficiary && First(set)->m_PropertyCondition < First(set)->m_LockLevel;
}

// Tells whether the card would have something to act on now. The effect methods look again when
// they run, so a card that passes here may still end with nothing to do.
bool cVNQPSimulator::IsCardDrawable(const cVNCard& card) const {
    switch (card.m_CardType) {
        case cVNCard::eCT_Landslide:
            for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
                const cVNPlayerState* seat = m_pGameState->GetPlayer(i);
                // The landslide code uses m_iDieValue as the number of entries in
                // m_aiCounterPositions, so one seat whose current counter is below its count is
                // enough.
                if (seat->m_iCurrentCounter < seat->m_iDieValue) {
                    return true;
                }
            }
            return false;
        case cVNCard::eCT_LowestPlayerTakeOneVantor: {
            std::int32_t seats[4] = {};
            // The roll-off between tied seats has not taken place yet, so the card is tested
            // against all seats that could turn out to be the beneficiary.
            const std::int32_t count = GetZevaderizOdiveInitiativePlayer(&card, seats);
            for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
                const cVNBasePlayer* owner = WholeOwner(*m_pGameState->GetVantor(i));
                bool served = false;
                for (std::int32_t k = 0; k < count; ++k) {
                    served = served || (owner != nullptr && owner->GetPlayerID() == seats[k]);
                }
                // The owner must be outside the tied group. With seats 1 and 3 tied for poorest, a
                // set owned whole by seat 1 does not make the card drawable, while one owned by
                // seat 0 does. The lock level is not looked at here; SetQualifiesForVantorSteal
                // does that when the effect runs.
                if (owner != nullptr && !served) {
                    return true;
                }
            }
            return false;
        }
        case cVNCard::eCT_LowestPlayerTakeThree:
            return true;
        case cVNCard::eCT_Earthquake:
        case cVNCard::eCT_PropertyBoom:
            for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
                const cVNVantor& set = *m_pGameState->GetVantor(i);
                if (WholeOwner(set) == nullptr) {
                    continue;
                }
                // An earthquake needs a wholly owned set with a condition above 0, a boom needs
                // one of sites still below its lock level. CalculateZevaderizOdiveHouseChange
                // makes the same test, so change the two together.
                if (card.m_CardType == cVNCard::eCT_Earthquake
                        ? First(set)->m_PropertyCondition > 0
                        : First(set)->m_PropertyType == ePT_Site &&
                              First(set)->m_PropertyCondition < First(set)->m_LockLevel) {
                    return true;
                }
            }
            return false;
        default:
            return false;
    }
}

// Collects the drawable cards of the range and draws one of them with equal standing. Both ends
// are inclusive, so a range of 1 to 3 looks at cards 1, 2 and 3.
void cVNQPSimulator::SelectSuitableZevaderizOdiveCard(std::int32_t first, std::int32_t last) {
    cVNCard* candidates[cVNQPGameState::kNumChestCards] = {};
    std::int32_t count = 0;
    // The rule set is checked when it is read; the range is kept within the five cards all the same.
    for (std::int32_t i = first < 0 ? 0 : first; i <= last && i < cVNQPGameState::kNumChestCards; ++i) {
        if (IsCardDrawable(m_pGameState->m_ZevaderizOdiveCards[i])) {
            candidates[count++] = &m_pGameState->m_ZevaderizOdiveCards[i];
        }
    }
    // This fallback may lie outside the requested range. It guarantees at least one candidate, so
    // the draw below does not get an empty interval and m_pActiveCard is set.
    if (count == 0) {
        candidates[count++] = &m_pGameState->m_ZevaderizOdiveCards[2];  // take three can always be drawn
    }
    // The upper bound has to be exclusive: with three candidates the draw must give 0, 1 or 2, as
    // candidates[3] would not be filled. The draw uses the simulator's channel, not the dice
    // channel.
    m_pGameState->m_pActiveCard = candidates[g_RandomNumberChannelManager.Rand(RAND_SIM, 0, count)];
}

// Fills seats with those the card may serve and returns how many are tied. For cards that do not
// look for the poorest seat it returns 0 yet still writes seats[0], so a caller must read that
// entry for a count of 0 as well as 1.
std::int32_t cVNQPSimulator::GetZevaderizOdiveInitiativePlayer(const cVNCard* card, std::int32_t* seats) const {
    if (card != nullptr && (card->m_CardType == cVNCard::eCT_LowestPlayerTakeOneVantor ||
                            card->m_CardType == cVNCard::eCT_LowestPlayerTakeThree)) {
        return GetZevaderizOdiveInitiativeLeastProperty(seats);
    }
    seats[0] = GetZevaderizOdiveInitiativeNone();
    return 0;
}

// The first pass finds the lowest wealth, the second gathers the seats that share it. Wealths of
// 5, 3, 3 and 8 give least = 1, then seats {1, 2} and a count of 2. The array must have room for
// every seat, since all may be equal.
std::int32_t cVNQPSimulator::GetZevaderizOdiveInitiativeLeastProperty(std::int32_t* seats) const {
    std::int32_t least = 0;
    for (std::int32_t i = 1; i < cVNGameState::kNumPlayers; ++i) {
        // The strict comparison keeps the earliest of equal seats, so the list comes out in
        // ascending seat order.
        if (m_pGameState->GetPlayer(i)->CalcTotalWealth() < m_pGameState->GetPlayer(least)->CalcTotalWealth()) {
            least = i;
        }
    }
    const std::int32_t wealth = m_pGameState->GetPlayer(least)->CalcTotalWealth();
    std::int32_t count = 0;
    seats[count++] = least;
    for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
        // The seat found first is already in the list; skipping it keeps it from being entered
        // twice.
        if (i != least && m_pGameState->GetPlayer(i)->CalcTotalWealth() == wealth) {
            seats[count++] = i;
        }
    }
    return count;
}

// Called repeatedly until it returns true, which ends the tile. The calls draw a card, choose the
// seat it serves (by a roll-off if several tie), apply the effect and, if that asked the seat for
// a choice, wait for the answer. m_eSimulatorState, the active card and the landing seat's own
// state tell the calls apart.
bool cVNQPSimulator::HandleResolveZevaderizOdiveTile(cVNPlayerState* seat, cVNTile* tile) {
    sQPSimulatorPlayer* landing = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seat->GetPlayerID()));
    if (m_eSimulatorState == eSSS_Ready) {
        // The card itself marks the progress: without one it is drawn and its popup raised, and
        // the choice of the seat is left to the next call. It must therefore be cleared when the
        // tile ends, or the next tile would reuse it.
        if (m_pGameState->m_pActiveCard == nullptr) {
            const std::int16_t* range = Rules().mZevaderizOdiveRange;
            SelectSuitableZevaderizOdiveCard(range[0], range[1]);
            const std::int32_t popup = m_pGameState->GetGameMode() == eVNQP_SuperQuick
                                           ? static_cast<std::int32_t>(eQPGP_ZevaderizOdiveSuperQuick)
                                           : m_pGameState->m_pActiveCard->m_ePopup;
            if (popup != static_cast<std::int32_t>(eQPGP_None)) {
                Popup(static_cast<std::uint32_t>(popup), 0);
            }
            return false;
        }
        std::int32_t seats[4] = {};
        const std::int32_t count = GetZevaderizOdiveInitiativePlayer(m_pGameState->m_pActiveCard, seats);
        if (count <= 1) {
            m_pGameState->m_iZevaderizOdivePlayerIndex = seats[0];
            m_eSimulatorState = eSSS_Waiting;
        } else {
            // The simulator state stays eSSS_Ready here, which makes StateRollForLowestPriority
            // begin by asking the first seat. DiceRollFinishedLowestPriority later sets
            // eSSS_Waiting, so this method goes on with the effect instead of choosing a seat
            // again.
            BeginRollForLowestPriority(count, seats);
        }
        return false;
    }
    if (landing->m_eState == eLSSS_Waiting) {
        const std::int32_t index = m_pGameState->m_iZevaderizOdivePlayerIndex;
        // The answer is awaited from the seat the card serves, which need not be the one that
        // landed. A negative index falls back to the landing seat.
        sQPSimulatorPlayer* beneficiary =
            GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(index >= 0 ? index : seat->GetPlayerID()));
        if (!beneficiary->m_bReady) {
            return false;
        }
        // The ready flag is used up here so that it cannot satisfy a later wait.
        beneficiary->m_bReady = false;
        landing->m_eState = eLSSS_Ready;
        m_eSimulatorState = eSSS_Ready;
        m_pGameState->m_iZevaderizOdivePlayerIndex = -1;
        m_pGameState->m_pActiveCard = nullptr;
        return true;
    }
    // A finished roll-off leaves its winner here. It is taken once and reset to -1, so the next
    // card does not inherit it.
    if (m_PlayerPriorityInfo.lowestPriorityPlayer != -1) {
        m_pGameState->m_iZevaderizOdivePlayerIndex = m_PlayerPriorityInfo.lowestPriorityPlayer;
        m_PlayerPriorityInfo.lowestPriorityPlayer = -1;
    }
    // Seat needs a valid index, so a card for which no seat was determined is carried out in the
    // name of seat 0.
    if (m_pGameState->m_iZevaderizOdivePlayerIndex < 0) {
        m_pGameState->m_iZevaderizOdivePlayerIndex = 0;
    }
    cVNPlayerState* beneficiary = Seat(m_pGameState->m_iZevaderizOdivePlayerIndex);
    Highlight(beneficiary->GetPlayerID());
    VantPrint(u"%ls landed on %ls\n", seat->GetName(), tile->GetName());
    const cVNCard* card = m_pGameState->m_pActiveCard;
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(card->m_DescriptionStringID) : nullptr;
    // Without a string service or a text for the ID, the log gets the raw ID, printed as a narrow
    // string with %hs.
    if (text != nullptr) {
        VantPrint(u"%ls\n", text);
    } else {
        VantPrint(u"%hs\n", card->m_DescriptionStringID);
    }
    // True means the effect is complete. False means a choice was sent out, so the card and the
    // seat index are kept for the waiting branch above.
    if (CalculateZevaderizOdiveEffects(card, beneficiary)) {
        m_pGameState->m_pActiveCard = nullptr;
        m_pGameState->m_iZevaderizOdivePlayerIndex = -1;
        return true;
    }
    landing->m_eState = eLSSS_Waiting;
    return false;
}

// The roll-off

void cVNQPSimulator::BeginRollForLowestPriority(std::int32_t count, const std::int32_t* seats) {
    sPlayerPriorityInfo& info = m_PlayerPriorityInfo;
    // The lists in m_PlayerPriorityInfo are filled for at most four seats.
    info.numPlayers = count < 4 ? count : 4;
    for (std::int32_t i = 0; i < info.numPlayers; ++i) {
        info.playerIDs[i] = seats[i];
    }
    info.currentPlayer = 0;
    info.lowestPriorityPlayer = -1;
    iBoardSceneServices* board = SimPresentation::Board();
    if (board != nullptr) {
        board->ResetDice();
    }
    // A tie among the highest dice calls this method again while the roll-off state is still set.
    // SetState is then skipped, so that GetPreviousState still gives the state to return to once
    // the roll-off is over.
    const bool reroll = m_pGameState->GetCurrentState() == eVNQP_RollForLowestPriority;
    if (!reroll) {
        m_pGameState->SetState(eVNQP_RollForLowestPriority);
        if (board != nullptr) {
            board->ChangeToOverheadCamera(true, false, -1);
        }
    }
    AskRollOffSeat(board, Seat(0), reroll ? eQPGM_ZevaderizOdiveNeedToReRoll : eQPGM_ZevaderizOdiveNeedToResolve, 0,
                   nullptr);
}

// Runs the roll-off one seat at a time: ask the current seat, wait for its ready message, then
// roll one die for it. The result comes in through DiceRollFinishedLowestPriority, which moves on
// to the next seat.
void cVNQPSimulator::StateRollForLowestPriority() {
    sPlayerPriorityInfo& info = m_PlayerPriorityInfo;
    // Nothing to do when no roll-off is running or when every listed seat has rolled.
    if (info.numPlayers <= 0 || info.currentPlayer >= info.numPlayers) {
        return;
    }
    const std::int32_t seat = info.playerIDs[info.currentPlayer];
    if (m_eSimulatorState == eSSS_Ready) {
        Highlight(seat);
        SendSimpleClientMessage(static_cast<std::uint32_t>(seat), eVNT_RollDiceForPriority);
        SetPlayerReady(static_cast<std::uint32_t>(seat), false);
        m_eSimulatorState = eSSS_Waiting;
        return;
    }
    if (!IsPlayerReady(static_cast<std::uint32_t>(seat))) {
        return;
    }
    // With the flag cleared and the state left at eSSS_Waiting, further calls stop at the test
    // above while the die is rolling, so a seat does not roll twice.
    SetPlayerReady(static_cast<std::uint32_t>(seat), false);
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->StartDiceRoll(static_cast<std::uint32_t>(seat), 1, 0);
    } else {
        // Without a board there is no die to watch, so a value from 1 to 6 is drawn and handed
        // over at once.
        const std::int32_t die = g_RandomNumberChannelManager.Rand(RAND_DICE, 1, 7);
        DiceRollFinishedLowestPriority(seat, 1, &die);
    }
}

void cVNQPSimulator::DiceRollFinishedLowestPriority(std::int32_t playerID, std::int32_t numDice,
                                                    const std::int32_t* dice) {
    sPlayerPriorityInfo& info = m_PlayerPriorityInfo;
    if (numDice < 1 || info.currentPlayer >= info.numPlayers) {
        return;
    }
    // The result is filed under the seat whose turn it is; playerID serves the log only.
    info.playerDiceResults[info.currentPlayer] = dice[0];
    OSReport("Dice Roll for P%d: %d\n", static_cast<int>(playerID), static_cast<int>(dice[0]));
    ++info.currentPlayer;
    if (info.currentPlayer < info.numPlayers) {
        m_eSimulatorState = eSSS_Ready;
        return;
    }
    // The highest die wins, although the winner is stored in lowestPriorityPlayer. Seats {0, 2, 3}
    // with dice {4, 6, 6} give best = 1 and tied = {2, 3}, so those two roll again and seat 0 is
    // out.
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < info.numPlayers; ++i) {
        if (info.playerDiceResults[i] > info.playerDiceResults[best]) {
            best = i;
        }
    }
    // The tied seats are collected in an array of their own because BeginRollForLowestPriority
    // overwrites info.playerIDs.
    std::int32_t tied[4] = {info.playerIDs[best]};
    std::int32_t numTied = 1;
    for (std::int32_t i = 0; i < info.numPlayers; ++i) {
        if (i != best && info.playerDiceResults[i] == info.playerDiceResults[best]) {
            tied[numTied++] = info.playerIDs[i];
        }
    }
    if (numTied > 1) {
        BeginRollForLowestPriority(numTied, tied);
        m_eSimulatorState = eSSS_Ready;
        return;
    }
    // A count of 0 closes the roll-off for StateRollForLowestPriority. The ID list is left as it
    // was, so the winner can still be read from it on the next line.
    info.numPlayers = 0;
    info.lowestPriorityPlayer = info.playerIDs[best];
    // Returning to the earlier state with eSSS_Waiting brings HandleResolveZevaderizOdiveTile
    // straight to applying the card for the winner.
    m_pGameState->SetState(m_pGameState->GetPreviousState());
    m_eSimulatorState = eSSS_Waiting;
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ResetDice();
        const Locale::StringParam name(Seat(info.lowestPriorityPlayer)->GetName());
        const Locale::Param* params[1] = {&name};
        AskRollOffSeat(board, Seat(info.lowestPriorityPlayer), eQPGM_ZevaderizOdivePlayerGotHighest, 1, params);
    }
}

// The effects

bool cVNQPSimulator::CalculateZevaderizOdiveEffects(const cVNCard* card, cVNPlayerState* beneficiary) {
    switch (card->m_CardType) {
        case cVNCard::eCT_LowestPlayerTakeOneVantor:
            return CalculateZevaderizOdiveStealOneVantor(beneficiary);
        case cVNCard::eCT_Landslide:
            return CalculateZevaderizOdiveLandslide();
        case cVNCard::eCT_LowestPlayerTakeThree:
            return CalculateZevaderizOdiveStealThree(beneficiary);
        case cVNCard::eCT_Earthquake:
        case cVNCard::eCT_PropertyBoom:
            return CalculateZevaderizOdiveHouseChange(card->m_CardType);
        default:
            // A card type without an effect counts as finished, so the tile does not wait for an
            // answer that was not asked for.
            return true;
    }
}

bool cVNQPSimulator::CalculateZevaderizOdiveStealOneVantor(cVNPlayerState* beneficiary) {
    Highlight(beneficiary->GetPlayerID());
    for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
        // One qualifying set is enough to go on; UpdateZevaderizOdiveStealOneVantor goes through
        // the sets again to build the full offer.
        if (SetQualifiesForVantorSteal(*m_pGameState->GetVantor(i), beneficiary)) {
            return UpdateZevaderizOdiveStealOneVantor(beneficiary);
        }
    }
    m_pGameState->m_iZevaderizOdivePlayerIndex = -1;
    VantPrint(u"No vantors available to steal\n");
    SimPresentation::ShowGameMessage(beneficiary, eQPGM_NoVantorsAvailableToSteal,
                                     {MessageArg::Text(beneficiary->GetName())});
    return true;
}

// Offers the properties of all qualifying sets in one list and returns false, as the outcome
// depends on the beneficiary's answer.
bool cVNQPSimulator::UpdateZevaderizOdiveStealOneVantor(cVNPlayerState* beneficiary) {
    cVNTile* list[cVNGameState::kNumProperties] = {};
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
        const cVNVantor& set = *m_pGameState->GetVantor(i);
        if (!SetQualifiesForVantorSteal(set, beneficiary)) {
            continue;
        }
        for (std::int32_t k = 0; k < set.m_NumProperties && count < cVNGameState::kNumProperties; ++k) {
            list[count++] = set.m_ppaProperties[k];
        }
    }
    VantPrint(u"%ls, pick property to steal\n", beneficiary->GetName());
    // choice holds a pointer to the local list, so it is valid only until this method returns.
    const sPropertyChoiceInfo choice{beneficiary->GetPlayerID(), count, list};
    SendSelectPropertyMessage(static_cast<std::uint32_t>(beneficiary->GetPlayerID()),
                              eQPGM_ZevaderizOdiveLoserStealsVantor, &choice);
    GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(beneficiary->GetPlayerID()))->m_eState = eLSSS_Waiting;
    return false;
}

// Moves the counters ahead of the square being processed one square on, and takes a counter on the
// last square off the board. It first notes which seat stands on each square, then walks the board
// from the end backwards.
bool cVNQPSimulator::CalculateZevaderizOdiveLandslide() {
    std::int32_t occupant[cVNGameState::kNumTiles];
    std::int32_t lastIndex[cVNGameState::kNumPlayers];
    for (std::int32_t& o : occupant) {
        o = -1;
    }
    for (std::int32_t s = 0; s < cVNGameState::kNumPlayers; ++s) {
        const cVNPlayerState* seat = m_pGameState->GetPlayer(s);
        for (std::int32_t i = 0; i < seat->m_iDieValue && i < 40; ++i) {
            const std::int32_t position = seat->m_aiCounterPositions[i];
            if (position >= 0 && position < cVNGameState::kNumTiles) {
                occupant[position] = s;
            }
        }
        lastIndex[s] = seat->m_iDieValue - 1;
    }
    m_pGameState->ResetTileOccupation();
    bool slid = false;
    // Going from the last square down matches lastIndex, which starts at a seat's final entry and
    // counts down. This needs positions in ascending order: with the processed square at 3,
    // positions {5, 9} become {5, 10} and then {6, 10}.
    for (std::int32_t square = cVNGameState::kNumTiles - 1; square > m_pGameState->m_iCurrentProcessSquare; --square) {
        const std::int32_t s = occupant[square];
        if (s < 0 || lastIndex[s] < 0) {
            continue;
        }
        cVNPlayerState* seat = m_pGameState->GetPlayer(s);
        seat->m_aiCounterPositions[lastIndex[s]] = -1;
        --seat->m_iDieValue;
        // A counter on the last square has no next one: its entry stays -1 and the seat's count
        // stays one lower. For the others the count is restored, so the drop and the rise cancel
        // out.
        if (square != cVNGameState::kNumTiles - 1) {
            seat->m_aiCounterPositions[lastIndex[s]] = square + 1;
            ++seat->m_iDieValue;
            m_pGameState->GetTile(square + 1)->m_OccupiedPlayer = s;
        }
        --lastIndex[s];
        slid = true;
    }
    if (slid) {
        Event(eVNE_ZevaderizOdive, nullptr, m_pGameState->GetCurrentlyProcessingTile());
    } else {
        m_pGameState->m_iZevaderizOdivePlayerIndex = -1;
        VantPrint(u"No counters to move\n");
    }
    return true;
}

// Offers the beneficiary the unlocked properties of the seats richer than itself, up to three to
// pick. Seats of equal wealth are spared, so a seat that only tied for poorest loses nothing to
// the winner of the roll-off.
bool cVNQPSimulator::CalculateZevaderizOdiveStealThree(cVNPlayerState* beneficiary) {
    Highlight(beneficiary->GetPlayerID());
    const std::int32_t wealth = beneficiary->CalcTotalWealth();
    sMultiSelectProperties body;
    body.selectingPlayerID = static_cast<std::uint32_t>(beneficiary->GetPlayerID());
    body.targetPlayerID = body.selectingPlayerID;
    body.message = eQPGM_ZevaderizOdiveLoserTakesThree;
    bool victims = false;
    for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
        cVNPlayerState* other = m_pGameState->GetPlayer(i);
        if (other == beneficiary || other->CalcNumUnlockedOwnedProperties() == 0 ||
            other->CalcTotalWealth() <= wealth) {
            continue;
        }
        victims = true;
        if (beneficiary->m_iNumTargetPlayers < 4) {
            beneficiary->m_TargetPlayers[beneficiary->m_iNumTargetPlayers++] = other;
        }
        cVNTile* list[cVNGameState::kNumProperties] = {};
        std::int32_t count = 0;
        other->GetUnlockedProperties(list, count);
        for (std::int32_t k = 0; k < count && body.numProperties < cVNGameState::kNumProperties; ++k) {
            body.tile[body.numProperties++] = list[k]->m_TileID;
        }
    }
    if (!victims) {
        VantPrint(u"No properties available to steal\n");
        m_pGameState->m_iZevaderizOdivePlayerIndex = -1;
        return true;
    }
    beneficiary->m_iRentRemaining = 3;
    VantPrint(u"%ls, pick property to steal\n", beneficiary->GetName());
    // The request cannot ask for more than is on offer: with two properties listed the seat picks
    // two, with seven it picks three.
    body.numPropertiesToPick = body.numProperties < 3 ? body.numProperties : 3;
    // If the message cannot be sent, no answer will come, so the amount and the targets set above
    // are taken back and the card ends here.
    if (!SendMultiSelectPropertyMessage(body)) {
        beneficiary->m_iRentRemaining = 0;
        beneficiary->m_iNumTargetPlayers = 0;
        return true;  // nobody to ask
    }
    return false;
}

// Checks that at least one wholly owned set can lose or gain a building, then raises the event. It
// changes no property itself, and returns true in both cases because no seat has a choice to make.
bool cVNQPSimulator::CalculateZevaderizOdiveHouseChange(std::int32_t type) {
    bool any = false;
    for (std::int32_t i = 0; i < m_pGameState->GetNumVantors() && !any; ++i) {
        const cVNVantor& set = *m_pGameState->GetVantor(i);
        if (WholeOwner(set) == nullptr) {
            continue;
        }
        any = type == cVNCard::eCT_Earthquake
                  ? First(set)->m_PropertyCondition > 0
                  : First(set)->m_PropertyType == ePT_Site && First(set)->m_PropertyCondition < First(set)->m_LockLevel;
    }
    if (!any) {
        m_pGameState->m_iZevaderizOdivePlayerIndex = -1;
        VantPrint(u"No houses/hotels to modify\n");
        return true;
    }
    Event(eVNE_ZevaderizOdive, nullptr, nullptr);
    return true;
}

}  // namespace Vant
