// What each square does in quick play, where properties take the place of money, and how the seats'
// answers for those squares are applied.
#include "game/rules/board/game_options.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

using SimPresentation::MessageArg;
using TransactionHelper::sAccepted;
using TransactionHelper::sMultiSelectProperties;
using TransactionHelper::sSelectedProperty;

namespace qp_squares_detail {

// A short form for the square handlers. The functions that apply answers call ShowGameMessage
// directly, to the same effect.
void Message(cVNBasePlayer* focus, std::uint32_t message, std::initializer_list<MessageArg> args) {
    SimPresentation::ShowGameMessage(focus, message, args);
}

// Null is allowed for both arguments and gives false, so a property outside any set is treated
// like one whose set is split.
bool OwnsWholeSet(const cVNVantor* set, const cVNBasePlayer* player) {
    return set != nullptr && player != nullptr && set->PlayerHoldsVantor(player);
}

// A set wholly owned by one player: its first property's owner is not the set's banker and holds all.
const cVNBasePlayer* SetOwner(const cVNVantor& set) {
    // An empty set has no first property to ask for an owner, so it counts as owned by nobody.
    if (set.m_NumProperties == 0 || set.m_ppaProperties[0] == nullptr) {
        return nullptr;
    }
    // Whoever holds the whole set must also hold its first property, so one candidate is enough to
    // test. The banker checks are needed because the bank holds every property of an unsold set
    // and would otherwise pass as its owner.
    const cVNBasePlayer* owner = set.m_ppaProperties[0]->m_pOwnedPlayer;
    return owner != nullptr && owner != set.m_pBanker && !owner->IsBanker() && set.PlayerHoldsVantor(owner) ? owner
                                                                                                            : nullptr;
}

// The first property stands for the whole set, which holds as long as the levels of a set rise and
// fall together, as BuildOnSet does. The comparison is strict: if the lock level were 5, a set at
// 4 could still be built on and one at 5 could not.
bool BuildableSet(const cVNVantor& set) {
    const cVNPropertyTile* first = set.m_NumProperties > 0 ? set.m_ppaProperties[0] : nullptr;
    return first != nullptr && first->m_PropertyType == ePT_Site && first->m_PropertyCondition < first->m_LockLevel;
}

}  // namespace qp_squares_detail

using namespace qp_squares_detail;

// Call it again with the same seat and square until it returns true. A missing seat or square
// counts as finished, so the caller is not held up by it.
bool cVNQPSimulator::ProcessTile(cVNPlayerState* seat, cVNTile* tile) {
    if (seat == nullptr || tile == nullptr) {
        return true;
    }
    // Set on each pass before any handler runs, so that the rest of the game state agrees on whose
    // turn is being resolved.
    m_pGameState->m_CurrentPlayer = seat->GetPlayerID();
    seat->SetCurrentTile(tile);
    bool done = true;
    // The tile type decides the casts here and in HandleResolveTaxTile, so it must match the real
    // class of the tile. Types without a case finish at once, because done starts as true.
    switch (tile->m_TileType) {
        case eTT_Property:
            done = HandleResolvePropertyTile(seat, static_cast<cVNPropertyTile*>(tile));
            break;
        case eTT_Ziruru:
            done = HandleResolveZiruruTile(seat);
            break;
        case eTT_ZevaderizOdive:
            done = HandleResolveZevaderizOdiveTile(seat, tile);
            break;
        case eTT_Free:
            done = HandleResolveFreeTile(seat);
            break;
        case eTT_GoTo:
            done = HandleProcessGoTo(seat);
            break;
        case eTT_Jail:
            done = HandleResolveJustVisitingTile(seat);
            break;
        case eTT_Tax:
            done = HandleResolveTaxTile(seat, tile);
            break;
        case eTT_Go:
            done = HandleResolvePassingGo(seat);
            break;
        default:
            break;
    }
    // Several handlers return true while the sub-state is still eSSS_Waiting, for example after
    // rent. Resetting it here covers them all; on false it is kept, since it marks where the
    // handler goes on.
    if (done) {
        // The next seat on this square starts its own first step.
        m_eSimulatorState = eSSS_Ready;
    }
    return done;
}

// The wait of the common frame: false while the seat's choice is out, true once it has come.
bool cVNQPSimulator::FinishWaitingSeat(sQPSimulatorPlayer* sim) {
    // The flag is raised through SetPlayerReady by the code that applies the seat's answer, so the
    // wait can span several messages.
    if (!sim->m_bReady) {
        return false;
    }
    // All three are reset together. A ready flag left standing would end the seat's next wait
    // before its question had been answered.
    sim->m_bReady = false;
    sim->m_eState = eLSSS_Ready;
    m_eSimulatorState = eSSS_Ready;
    return true;
}

// Runs in three stages: the popup, then an offer of the bank's unlocked properties, then the wait
// for the choice. The chosen property is handed over in ProcessPropertySelected, not here.
bool cVNQPSimulator::HandleResolvePassingGo(cVNPlayerState* seat) {
    sQPSimulatorPlayer* sim = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seat->GetPlayerID()));
    if (m_eSimulatorState == eSSS_Ready) {
        Popup(eQPGP_Go, seat->GetPlayerID());
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    // Tested before the offer is built; otherwise each pass during the wait would send the
    // question again.
    if (sim->m_eState == eLSSS_Waiting) {
        return FinishWaitingSeat(sim);
    }
    Highlight(seat->GetPlayerID());
    cVNTile* list[cVNGameState::kNumProperties] = {};
    std::int32_t count = 0;
    m_pGameState->GetBanker()->GetUnlockedProperties(list, count);
    // Nothing has been sent at this point and the seat's state is still eLSSS_Ready, so the square
    // can end without a wait.
    if (count == 0) {
        VantPrint(u"No properties available\n");
        Message(seat, eQPGM_NoPropertiesAvailable, {MessageArg::Text(seat->GetName())});
        return true;
    }
    const sPropertyChoiceInfo choice{seat->GetPlayerID(), count, list};
    SendSelectPropertyMessage(static_cast<std::uint32_t>(seat->GetPlayerID()), eQPGM_PassedGoChooseAProperty, &choice);
    sim->m_eState = eLSSS_Waiting;
    return false;
}

// Rent is a number of properties, not money. The type comes back through the reference and picks
// the spoken line and the hotel achievement. Nothing is changed, so the rent can be worked out for
// the popup and again when it is charged.
std::int32_t cVNQPSimulator::ComputeRent(const cVNPlayerState* seat, const cVNPropertyTile* property,
                                         cVNPropertyTile::RentType& type) const {
    return property->CalcRentToPay(type, seat->m_iDieValue, Rules().mRentForUtilityVantor, Rules().mHotelLockLevel);
}

// Raises every property of the set by one level, whichever member was passed in. This is what
// keeps the first property a valid measure for the whole set.
void cVNQPSimulator::BuildOnSet(cVNPlayerState* seat, cVNPropertyTile* property) {
    const cVNVantor* set = property->m_pVantor;
    for (std::int32_t i = 0; set != nullptr && i < set->m_NumProperties; ++i) {
        cVNPropertyTile* member = set->m_ppaProperties[i];
        if (member == nullptr) {
            continue;
        }
        // The cap keeps a fully built property at kMaxLevel.
        if (member->m_PropertyCondition < cVNPropertyTile::kMaxLevel) {
            ++member->m_PropertyCondition;
        }
        // Credited to the owner of each member, not to the seat passed in. The level is read after
        // the increase, so the step that reaches the lock level already earns 29 instead of 28.
        if (IsQVEdition() && member->m_pOwnedPlayer != nullptr) {
            Achievement(member->m_pOwnedPlayer->GetPlayerID(),
                        member->m_PropertyCondition >= member->m_LockLevel ? 29 : 28);
        }
    }
    // Raised once for the set, after all levels have changed, so whatever handles it sees the
    // finished state.
    Event(eVNE_HouseOrHotelBuilt, seat, property);
}

void cVNQPSimulator::PlayRentSpeech(const cVNPlayerState* seat, const cVNPropertyTile* property, bool popupShown) {
    // A seat without unlocked properties cannot pay, so no amount is announced.
    const std::int32_t unlocked = seat->CalcNumUnlockedOwnedProperties();
    if (unlocked == 0) {
        return;
    }
    cVNPropertyTile::RentType type = cVNPropertyTile::rtNormal;
    const std::int32_t rent = ComputeRent(seat, property, type);
    // Without a popup the spoken number is what the seat can really give. With a rent of 4 and 2
    // unlocked properties, 2 is announced. When a popup has shown the rent, the line follows the
    // type of rent instead.
    if (!popupShown && unlocked < rent) {
        NumberCommentary("Richest-SuperFast-PayingRent-xToPay", unlocked);
        return;
    }
    switch (type) {
        case cVNPropertyTile::rtNormal:
            // The popup already covers a plain rent, so the line would only repeat it.
            if (!popupShown) {
                Commentary("Richest-SuperFast-PayingRent-NormalProperty");
            }
            break;
        case cVNPropertyTile::rtGeneric:
            NumberCommentary("Richest-SuperFast-PayingRent-xToPay", rent);
            break;
        case cVNPropertyTile::rtVantor:
            Commentary("Richest-SuperFast-PayingRent-Vantor");
            break;
        case cVNPropertyTile::rtOneHouse:
            Commentary("Richest-SuperFast-PayingRent-House");
            break;
        // The numbers spoken for two and three houses are fixed here and not taken from the
        // computed rent, so a change to the rent rules has to be carried over by hand.
        case cVNPropertyTile::rtTwoHouses:
            NumberCommentary("Richest-SuperFast-PayingRent-xToPay", 4);
            break;
        case cVNPropertyTile::rtThreeHouses:
            NumberCommentary("Richest-SuperFast-PayingRent-xToPay", 5);
            break;
        case cVNPropertyTile::rtHotel:
            // In eVNQP_Richest a hotel is announced by the number 5; the other modes have a line
            // of their own.
            if (m_pGameState->GetGameMode() == eVNQP_Richest) {
                NumberCommentary("Richest-SuperFast-PayingRent-xToPay", 5);
            } else {
                Commentary("Richest-SuperFast-PayingRent-Hotel");
            }
            break;
    }
}

// The owner decides the course: a property of the bank is taken for free, the seat's own one may
// be built on, and one of another seat costs rent. The owner is read afresh on each pass.
bool cVNQPSimulator::HandleResolvePropertyTile(cVNPlayerState* seat, cVNPropertyTile* property) {
    const std::int32_t seatID = seat->GetPlayerID();
    sQPSimulatorPlayer* sim = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seatID));
    // The handler is entered many times for one landing, so the landing is recorded on the first
    // pass alone. It is recorded before the test, so the property just reached counts towards the
    // full round.
    if (m_eSimulatorState == eSSS_Ready) {
        m_pGameState->PlayerLandsOnProperty(seatID, static_cast<std::int32_t>(property->m_TileID));
        if (m_pGameState->HasPlayerLandedOnAllProperties(seatID) && GetBoardTheme() == 0) {
            Achievement(seatID, 8);
        }
    }
    cVNBasePlayer* owner = property->m_pOwnedPlayer;
    // A property with no owner at all is treated as the bank's.
    if (owner == nullptr || owner->IsBanker()) {
        if (m_eSimulatorState == eSSS_Ready) {
            Popup(eQPGP_BuyProperty, seatID);
            m_eSimulatorState = eSSS_Waiting;
            return false;
        }
        m_eSimulatorState = eSSS_Ready;
        VantPrint(u"%ls collected %ls\n", seat->GetName(), property->GetName());
        Event(eVNE_TakeUnownedProperty, seat, property);
        // The square has to end on this pass. After the transfer the seat is the owner, so a
        // further call would take the own-property branch below and might build at once.
        TransferProperty(m_pGameState->GetBanker(), seat, property);
        Highlight(seatID);
        return true;
    }
    // Both seat states are checked before the question of ownership, since they belong to a rent
    // payment already under way.
    if (sim->m_eState == eLSSS_Waiting) {
        return FinishWaitingSeat(sim);
    }
    // Reached after a part payment. With 3 owed and 1 paid, ApplyRentAnswer leaves 2 and sets this
    // state; this pass does nothing more, and the next one goes on to HandleResolveRent and asks
    // for the remaining 2.
    if (sim->m_eState == eLSSS_WaitingToEndEvent) {
        sim->m_eState = eLSSS_Ready;
        return false;
    }
    // No popup and no question here, so the seat's own property is finished on the first pass.
    if (owner == seat) {
        const cVNVantor* set = property->m_pVantor;
        // The full set is required, and the level of its first property speaks for all members. A
        // set at its lock level gets the spoken line instead of another level.
        if (property->m_PropertyType == ePT_Site && OwnsWholeSet(set, seat) && set->m_ppaProperties[0] != nullptr &&
            set->m_ppaProperties[0]->m_PropertyCondition < set->m_ppaProperties[0]->m_LockLevel) {
            BuildOnSet(seat, property);
        } else {
            Commentary("Richest-SuperFast-LandOn-OwnProperty");
        }
        return true;
    }
    return HandleResolveRent(seat, property, sim);
}

bool cVNQPSimulator::HandleResolveRent(cVNPlayerState* seat, cVNPropertyTile* property, sQPSimulatorPlayer* sim) {
    const std::int32_t seatID = seat->GetPlayerID();
    cVNBasePlayer* owner = property->m_pOwnedPlayer;
    if (m_eSimulatorState == eSSS_Ready) {
        bool popupShown = false;
        // A seat excused from rent gets no popup or speech, but still passes through the waiting
        // step, so the message below comes on the next pass.
        if (seat->m_bPaysRentThisTurn) {
            cVNPropertyTile::RentType type = cVNPropertyTile::rtNormal;
            const std::int32_t rent = ComputeRent(seat, property, type);
            if (property->m_PropertyType == ePT_Site) {
                std::uint32_t popup = eQPGP_PayRent;
                // Tested from the general to the special. If the lock level were 5, level 0 would
                // give the set popup, levels 1 to 4 the house popup and 5 the hotel popup. The
                // lock level is checked first because a hotel is also above 0.
                if (OwnsWholeSet(property->m_pVantor, owner)) {
                    popup = eQPGP_PayRentOnVantor;
                    if (property->m_PropertyCondition >= property->m_LockLevel) {
                        popup = eQPGP_PayRentOnHotel;
                    } else if (property->m_PropertyCondition > 0) {
                        popup = eQPGP_PayRentOnHouse;
                    }
                }
                // Shows the full rent, before it is limited to what the seat has.
                Popup(popup, seatID, rent);
                popupShown = true;
            }
            PlayRentSpeech(seat, property, popupShown);
        }
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    // The flag is cleared by HandleResolveJustVisitingTile. It is tested before any debt is set,
    // so nothing stays owed.
    if (!seat->m_bPaysRentThisTurn) {
        Message(seat, eQPGM_DoesntPayRent, {MessageArg::Text(owner->GetName()), MessageArg::Text(seat->GetName())});
        return true;
    }
    // Rent is worked out when no debt is open. After a part payment m_iRentRemaining is above 0,
    // and computing it again would charge the seat from the start.
    if (seat->m_iRentRemaining <= 0) {
        cVNPropertyTile::RentType type = cVNPropertyTile::rtNormal;
        const std::int32_t rent = ComputeRent(seat, property, type);
        const std::int32_t unlocked = seat->CalcNumUnlockedOwnedProperties();
        // Nobody owes more than can be given: a rent of 5 with 3 unlocked properties becomes 3.
        // Without the limit the payment could not be completed.
        seat->m_iRentRemaining = rent < unlocked ? rent : unlocked;
        if (type == cVNPropertyTile::rtHotel) {
            Achievement(seatID, 31);
        }
        Highlight(seatID);
        // With nothing to give, the debt is 0 and the square ends without a question.
        if (unlocked == 0) {
            Event(eVNE_NoPropertiesToGiveAsRent, seat, property);
            return true;
        }
    }
    const std::uint32_t message = seat->m_iRentRemaining == 1 ? eQPGM_OwesAPropertyInRent : eQPGM_OwesPropertiesInRent;
    // The seat both chooses and gives; the owner receives. The choice comes back one property at a
    // time through ApplyRentAnswer.
    if (SendMultiSelectPropertyMessage(static_cast<std::uint32_t>(seatID), static_cast<std::uint32_t>(seatID),
                                       static_cast<std::uint32_t>(owner->GetPlayerID()), seat->m_iRentRemaining,
                                       message)) {
        sim->m_eState = eLSSS_Waiting;
        return false;
    }
    Event(eVNE_NoPropertiesToGiveAsRent, seat, property);
    // A debt left behind would be taken for a part-paid one on the seat's next rent or tax square,
    // and the new amount would not be computed.
    seat->m_iRentRemaining = 0;
    return true;
}

// Uses the same debt counter as rent. After a part payment the seat is set back to eLSSS_Ready, so
// this handler skips the calculation and asks for what is left.
bool cVNQPSimulator::HandleResolveTaxTile(cVNPlayerState* seat, const cVNTile* tile) {
    const std::int32_t seatID = seat->GetPlayerID();
    sQPSimulatorPlayer* sim = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seatID));
    const bool income = static_cast<const cVNTaxTile*>(tile)->m_eTaxType == eTT_Income;
    if (m_eSimulatorState == eSSS_Ready) {
        Popup(income ? eQPGP_IncomeTax : eQPGP_SuperTax, seatID);
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    if (sim->m_eState == eLSSS_Waiting) {
        return FinishWaitingSeat(sim);
    }
    if (seat->m_iRentRemaining <= 0) {
        const std::int32_t unlocked = seat->CalcNumUnlockedOwnedProperties();
        std::int32_t tax = 0;
        if (income) {
            // Whole division, so the tax rounds down: 3 unlocked properties cost nothing, 4 cost 1
            // and 11 cost 2.
            tax = unlocked / 4;
            NumberCommentary("Richest-Fast-LandOn-IncomeTax-Payx", tax);
        } else {
            Commentary("Richest-Fast-LandOn-SuperTax");
            // The super tax is a single property, or nothing for a seat that has none unlocked.
            tax = unlocked > 0 ? 1 : 0;
        }
        seat->m_iRentRemaining = tax;
        if (tax > 0) {
            VantPrint(u"%ls owes %d properties in taxes\n", seat->GetName(), tax);
            Highlight(seatID);
        }
    }
    if (seat->m_iRentRemaining > 0) {
        const std::uint32_t message =
            seat->m_iRentRemaining == 1 ? eQPGM_GenericOweSinglePropertyToTheBanker : eQPGM_OwesPropertiesInTaxes;
        // There is no receiving seat, as the property goes to the bank, hence the -1.
        if (SendMultiSelectPropertyMessage(static_cast<std::uint32_t>(seatID), static_cast<std::uint32_t>(seatID),
                                           static_cast<std::uint32_t>(-1), seat->m_iRentRemaining, message)) {
            sim->m_eState = eLSSS_Waiting;
            return false;
        }
        seat->m_iRentRemaining = 0;  // nothing could be asked: nothing stays owed
    }
    // Comes up when the tax rounds down to 0, as with 3 properties on income tax, and also when no
    // question could be sent. A seat that has paid leaves through FinishWaitingSeat and does not
    // get here.
    Message(seat, eQPGM_HasNoPropertiesToPayTax, {MessageArg::Text(seat->GetName())});
    return true;
}

// Landing here costs up to three properties. This handler collects the fine and does not itself
// change the seat's position.
bool cVNQPSimulator::HandleProcessGoTo(cVNPlayerState* seat) {
    const std::int32_t seatID = seat->GetPlayerID();
    sQPSimulatorPlayer* sim = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seatID));
    if (m_eSimulatorState == eSSS_Ready) {
        Popup(eQPGP_GoToJail, seatID);
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    if (sim->m_eState == eLSSS_Waiting) {
        return FinishWaitingSeat(sim);
    }
    if (seat->m_iRentRemaining <= 0) {
        const std::int32_t unlocked = seat->CalcNumUnlockedOwnedProperties();
        // The fine is the smaller of 3 and what the seat has: 2 unlocked properties give a fine of
        // 2, and 7 give a fine of 3.
        seat->m_iRentRemaining = unlocked < 3 ? unlocked : 3;
        NumberCommentary(seat->m_iRentRemaining > 0 ? "Richest-Fast-LandOn-GoToJail-Design2-Normal"
                                                    : "Richest-Fast-LandOn-GoToJail-Design2-NothingToGive",
                         seat->m_iRentRemaining);
        // Leaves before the question is built, because there is nothing to choose from.
        if (seat->m_iRentRemaining == 0) {
            return true;
        }
        VantPrint(u"%ls owes %d properties to the bailiff\n", seat->GetName(), seat->m_iRentRemaining);
        Highlight(seatID);
    }
    const std::uint32_t message =
        seat->m_iRentRemaining == 1 ? eQPGM_OwesAPropertyToTheBailiff : eQPGM_OwesPropertiesToTheBailiff;
    // When several are owed, ApplyBankAnswer brings the seat back here until the counter reaches
    // 0.
    if (SendMultiSelectPropertyMessage(static_cast<std::uint32_t>(seatID), static_cast<std::uint32_t>(seatID),
                                       static_cast<std::uint32_t>(-1), seat->m_iRentRemaining, message)) {
        sim->m_eState = eLSSS_Waiting;
        return false;
    }
    seat->m_iRentRemaining = 0;  // nothing could be asked: the fine lapses
    return true;
}

// Asks nothing, so it uses the sub-state alone and leaves the seat's own state untouched.
bool cVNQPSimulator::HandleResolveJustVisitingTile(cVNPlayerState* seat) {
    if (m_eSimulatorState == eSSS_Ready) {
        Popup(eQPGP_JustVisiting, seat->GetPlayerID());
        Commentary("Richest-Fast-LandOn-JustVisiting");
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    VantPrint(u"%ls landed on Just Visiting\n", seat->GetName());
    Message(seat, eQPGM_JustVisiting, {MessageArg::Text(seat->GetName())});
    // Read by HandleResolveRent, so rent squares resolved after this one cost the seat nothing
    // while the flag stays down.
    seat->m_bPaysRentThisTurn = false;
    m_eSimulatorState = eSSS_Ready;
    return true;
}

// Offers to move one of the seat's later counters. The exchange takes up to three replies: yes or
// no, which counter, and where to. The seat stays in eLSSS_Waiting throughout, until one of the
// answer functions marks it ready.
bool cVNQPSimulator::HandleResolveFreeTile(cVNPlayerState* seat) {
    const std::int32_t seatID = seat->GetPlayerID();
    sQPSimulatorPlayer* sim = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seatID));
    if (m_eSimulatorState == eSSS_Ready) {
        Popup(eQPGP_FreeParking, seatID);
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    if (sim->m_eState == eLSSS_Waiting) {
        return FinishWaitingSeat(sim);
    }
    // Counters are numbered from 0, so with a die value of 4 the last one is 3. From there no
    // later counter is left to move.
    if (seat->m_iCurrentCounter >= seat->m_iDieValue - 1) {
        return true;  // this was the seat's last counter
    }
    SendSimpleClientMessage(static_cast<std::uint32_t>(seatID), eVNT_MoveAToken);
    sim->m_eState = eLSSS_Waiting;
    return false;
}

// Applies the same tests as the building branch of StealProperty, so the two must be changed
// together; otherwise the seat could be sent to build with nothing on offer. A null from SetOwner
// cannot match a real seat.
bool cVNQPSimulator::CanBuild(const cVNPlayerState* seat) const {
    for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
        const cVNVantor* set = m_pGameState->GetVantor(i);
        if (set != nullptr && SetOwner(*set) == seat && BuildableSet(*set)) {
            return true;
        }
    }
    return false;
}

// A tie is not enough: with 10 against 10 the seat is not the richest, with 10 against 9 it is.
// Alone at the table it counts as richest with rivals false, which the caller uses to leave out
// the comparing lines.
bool cVNQPSimulator::IsRichest(const cVNPlayerState* seat, bool* rivals) const {
    const std::int32_t wealth = seat->CalcTotalWealth();
    bool richest = true;
    *rivals = false;
    for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
        const cVNPlayerState* other = m_pGameState->GetPlayer(i);
        // Players with a negative wealth are left out of the comparison and do not count as
        // rivals.
        if (other == seat || other->CalcTotalWealth() < 0) {
            continue;
        }
        *rivals = true;
        richest = richest && other->CalcTotalWealth() < wealth;
    }
    return richest;
}

bool cVNQPSimulator::HandleResolveZiruruTile(cVNPlayerState* seat) {
    const std::int32_t seatID = seat->GetPlayerID();
    sQPSimulatorPlayer* sim = GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seatID));
    if (m_eSimulatorState == eSSS_Ready) {
        Popup(eQPGP_Ziruru, seatID);
        m_eSimulatorState = eSSS_Waiting;
        return false;
    }
    if (sim->m_eState == eLSSS_Waiting) {
        return FinishWaitingSeat(sim);
    }
    // The two answers settle the outcome. A seat that can build and is not the richest may choose,
    // the richest seat that can build must do so, and a seat that cannot build goes to stealing.
    const bool canBuild = CanBuild(seat);
    bool rivals = false;
    const bool richest = IsRichest(seat, &rivals);
    if (rivals) {
        Commentary(
            richest
                ? (canBuild ? "Richest-SuperFast-LandOn-Ziruru-MustBuild" : "Richest-SuperFast-LandOn-Ziruru-TooRich")
                : (canBuild ? "Richest-SuperFast-LandOn-Ziruru-Build" : "Richest-SuperFast-LandOn-Ziruru-Take"));
    } else if (canBuild) {
        Commentary("Richest-SuperFast-LandOn-Ziruru-Build");
    }
    // Opened before either branch, because StealProperty may find nothing to offer and mark the
    // seat ready at once. The next pass then ends the square through FinishWaitingSeat.
    sim->m_eState = eLSSS_Waiting;
    if (canBuild && !richest) {
        SendSimpleClientMessage(static_cast<std::uint32_t>(seatID), eVNT_StealProperty);
    } else {
        // The flag is the opposite of canBuild, so the richest seat with a set to build on passes
        // false and builds.
        StealProperty(static_cast<std::uint32_t>(seatID), !canBuild);
    }
    return false;
}

void cVNQPSimulator::ProcessStealProperty(const sPacket& packet) {
    sAccepted body;
    if (Read(packet, body)) {
        // Yes means steal and no means build; refusing does not skip the square.
        StealProperty(body.playerID, body.bAccepted);
    }
}

void cVNQPSimulator::StealProperty(std::uint32_t seatID, bool steal) {
    cVNPlayerState* seat = Seat(static_cast<std::int32_t>(seatID));
    if (seat == nullptr) {
        return;
    }
    // The seat picks one tile and is also the one who receives it. No giving seat is filled in,
    // since the offer may hold properties of several owners.
    sMultiSelectProperties body;
    body.selectingPlayerID = seatID;
    body.targetPlayerID = seatID;
    body.numPropertiesToPick = 1;
    // Further tiles are dropped once kNumProperties are listed, so the array in the message cannot
    // be overrun.
    const auto offer = [&body](cVNTile* tile) {
        if (body.numProperties < cVNGameState::kNumProperties) {
            body.tile[body.numProperties++] = tile->m_TileID;
        }
    };
    if (steal) {
        Highlight(seat->GetPlayerID());
        const std::int32_t wealth = seat->CalcTotalWealth();
        for (std::int32_t i = 0; i < cVNGameState::kNumPlayers; ++i) {
            const cVNPlayerState* other = m_pGameState->GetPlayer(i);
            // Only strictly richer seats can be robbed: at a wealth of 10, a rival with 10 is
            // passed over and one with 11 is not. A wealth of 0 is ruled out as well.
            if (other == seat || other->CalcTotalWealth() == 0 || other->CalcTotalWealth() <= wealth) {
                continue;
            }
            cVNTile* list[cVNGameState::kNumProperties] = {};
            std::int32_t count = 0;
            other->GetUnlockedProperties(list, count);
            for (std::int32_t k = 0; k < count; ++k) {
                offer(list[k]);
            }
        }
        if (body.numProperties == 0) {
            VantPrint(u"No properties available to steal\n");
            SimPresentation::ShowGameMessage(seat, eQPGM_NoPropertiesAvailableToSteal,
                                             {MessageArg::Text(seat->GetName())});
            // The seat is already waiting and no question goes out, so without this call the
            // square would never end.
            SetPlayerReady(seatID, true);
            return;
        }
        body.message = eQPGM_LandedOnZiruruPickAPropertyToSteal;
    } else {
        for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
            const cVNVantor* set = m_pGameState->GetVantor(i);
            if (set == nullptr || SetOwner(*set) != seat || !BuildableSet(*set)) {
                continue;
            }
            // All members of the set are offered, though picking any one of them raises the whole
            // set in BuildOnSet.
            for (std::int32_t k = 0; k < set->m_NumProperties; ++k) {
                offer(set->m_ppaProperties[k]);
            }
        }
        if (body.numProperties == 0) {
            VantPrint(u"No properties available to build houses\n");
            SimPresentation::ShowGameMessage(seat, eQPGM_NoPropertiesAvailableToBuild, {});
            SetPlayerReady(seatID, true);
            return;
        }
        body.message = eQPGM_BuildAHouse;
    }
    if (!SendMultiSelectPropertyMessage(body)) {
        SetPlayerReady(seatID, true);  // nobody to ask: the square ends
    }
}

void cVNQPSimulator::ProcessMoveAToken(const sPacket& packet) {
    sAccepted body;
    cVNPlayerState* seat = nullptr;
    // The seat is looked up inside the condition so that the body is used only after it has been
    // read successfully.
    if (!Read(packet, body) || (seat = Seat(static_cast<std::int32_t>(body.playerID))) == nullptr) {
        return;
    }
    cVNTile* list[40] = {};
    std::int32_t count = 0;
    // Starts after the counter being processed: with counter 1 current and a die value of 4,
    // counters 2 and 3 are offered. A refusal stops the loop before its first step, so it shares
    // the empty-list exit below.
    for (std::int32_t i = seat->m_iCurrentCounter + 1; body.bAccepted && i < seat->m_iDieValue && i < 40; ++i) {
        const std::int32_t position = seat->m_aiCounterPositions[i];
        // Counters whose position is not a square of the board are left out of the offer.
        if (position >= 0 && position < cVNGameState::kNumTiles && count < cVNGameState::kNumProperties) {
            list[count++] = m_pGameState->GetTile(position);
        }
    }
    if (count == 0) {
        SetPlayerReady(body.playerID, true);
        return;
    }
    const sPropertyChoiceInfo choice{seat->GetPlayerID(), count, list};
    // The reply is an ordinary square choice; ProcessPropertySelected recognises it by the free
    // square being processed.
    SendSelectPropertyMessage(body.playerID, eQPGM_SelectACounter, &choice);
}

// The reply carries just a seat and a square, so its meaning comes from the square being processed
// at this moment. A reply that arrives while another square is current would be applied by that
// square's rules.
void cVNQPSimulator::ProcessPropertySelected(const sPacket& packet) {
    sSelectedProperty body;
    cVNPlayerState* seat = nullptr;
    // The tile number is unsigned, so this one comparison also rejects negative values sent as
    // large numbers.
    if (!Read(packet, body) || (seat = Seat(static_cast<std::int32_t>(body.playerID))) == nullptr ||
        body.tile >= static_cast<std::uint32_t>(cVNGameState::kNumTiles)) {
        VantPrint(u"cVNQPSimulator - WARNING a property choice without a seat or square is ignored\n");
        return;
    }
    const cVNTile* square = m_pGameState->GetCurrentlyProcessingTile();
    cVNTile* chosen = m_pGameState->GetTile(static_cast<std::int32_t>(body.tile));
    if (square == nullptr || chosen == nullptr) {
        return;
    }
    // Handled before the property test below, because a counter may stand on, or move to, any kind
    // of square.
    if (square->m_TileType == eTT_Free) {
        ApplyFreeParkingAnswer(seat, static_cast<std::int32_t>(body.tile));
        return;
    }
    if (chosen->m_TileType != eTT_Property) {
        VantPrint(u"cVNQPSimulator - WARNING square %u chosen is not a property; ignored\n", body.tile);
        return;
    }
    auto* property = static_cast<cVNPropertyTile*>(chosen);
    // The functions called for rent, tax and the fine mark the seat ready themselves, once the
    // last property has been paid.
    switch (square->m_TileType) {
        case eTT_Go:
            TransferProperty(property->m_pOwnedPlayer, seat, property);
            VantPrint(u"%ls collected %ls for passing Go!\n", seat->GetName(), property->GetName());
            SimPresentation::ShowGameMessage(
                seat, eQPGM_CollectedForPassingGo,
                {MessageArg::Text(seat->GetName()), MessageArg::Text(property->GetName())});
            SetPlayerReady(body.playerID, true);
            break;
        case eTT_Property:
            ApplyRentAnswer(seat, property);
            break;
        case eTT_Tax:
            ApplyBankAnswer(seat, property, false);
            break;
        case eTT_GoTo:
            ApplyBankAnswer(seat, property, true);
            break;
        case eTT_Ziruru:
            ApplyZiruruAnswer(seat, property);
            break;
        case eTT_ZevaderizOdive: {
            const cVNCard* card = m_pGameState->GetActiveCard();
            // The choice has a meaning for this one type of card. For other cards the reply
            // changes nothing and the seat is not marked ready.
            if (card != nullptr && card->m_CardType == cVNCard::eCT_LowestPlayerTakeOneVantor &&
                property->m_pOwnedPlayer != nullptr) {
                TransferVantor(property->m_pOwnedPlayer, seat, property);
                SetPlayerReady(body.playerID, true);
            }
            break;
        }
        default:
            break;
    }
}

void cVNQPSimulator::ApplyRentAnswer(cVNPlayerState* seat, cVNPropertyTile* property) {
    const cVNTile* square = m_pGameState->GetCurrentlyProcessingTile();
    // The receiver is the owner of the square landed on, not of the property given up. The cast
    // holds because the caller has checked that the current square is a property.
    cVNBasePlayer* owner = static_cast<const cVNPropertyTile*>(square)->m_pOwnedPlayer;
    if (owner == nullptr) {
        return;
    }
    // Houses are given up before the land. A built property costs the houses of its set and stays
    // with the seat, yet counts as one payment like a handed-over property.
    if (property->m_PropertyCondition > 0) {
        SimPresentation::ShowGameMessage(seat, eQPGM_GaveHousesToAsRent,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(owner->GetName())});
        RemoveHouseSet(property->m_pVantor);
    } else {
        SimPresentation::ShowGameMessage(seat, eQPGM_GaveToAsRent,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(property->GetName()),
                                          MessageArg::Text(owner->GetName())});
        TransferProperty(seat, owner, property);
    }
    Achievement(owner->GetPlayerID(), 30);
    // Each reply settles one unit of the debt. At 0 the wait ends; above 0 it has to be reopened
    // for another question.
    --seat->m_iRentRemaining;
    if (seat->m_iRentRemaining <= 0) {
        SetPlayerReady(static_cast<std::uint32_t>(seat->GetPlayerID()), true);
        return;
    }
    if (seat->m_iRentRemaining == 1) {
        SimPresentation::ShowGameMessage(seat, eQPGM_OwesAPropertyInRent,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(owner->GetName())});
    } else {
        SimPresentation::ShowGameMessage(seat, eQPGM_OwesPropertiesInRent,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(owner->GetName()),
                                          MessageArg::Number(seat->m_iRentRemaining)});
    }
    Highlight(seat->GetPlayerID());
    // Not eLSSS_Ready, so that HandleResolvePropertyTile lets one pass go by before it asks again.
    GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seat->GetPlayerID()))->m_eState = eLSSS_WaitingToEndEvent;
}

// Settles one unit of a tax or of the bailiff's fine. As with rent, a property with houses loses
// those of its set and is not itself transferred.
void cVNQPSimulator::ApplyBankAnswer(cVNPlayerState* seat, cVNPropertyTile* property, bool bailiff) {
    if (bailiff) {
        VantPrint(u"%ls gave %ls to the bailiff\n", seat->GetName(), property->GetName());
    }
    if (property->m_PropertyCondition > 0) {
        SimPresentation::ShowGameMessage(seat,
                                         bailiff ? eQPGM_PaidHousesToTheBailiff : eQPGM_PaidHousesToTheBankerAsTax,
                                         {MessageArg::Text(seat->GetName())});
        RemoveHouseSet(property->m_pVantor);
    } else {
        SimPresentation::ShowGameMessage(seat, bailiff ? eQPGM_PaidToTheBailiff : eQPGM_PaidToTheBankerAsTax,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(property->GetName())});
        TransferProperty(seat, m_pGameState->GetBanker(), property);
    }
    --seat->m_iRentRemaining;
    if (seat->m_iRentRemaining <= 0) {
        SetPlayerReady(static_cast<std::uint32_t>(seat->GetPlayerID()), true);
        return;
    }
    if (bailiff) {
        VantPrint(u"%ls owes %d more to the bailiff\n", seat->GetName(), seat->m_iRentRemaining);
        Highlight(seat->GetPlayerID());
    }
    // Straight to eLSSS_Ready, unlike rent: the tax and fine handlers have no branch for
    // eLSSS_WaitingToEndEvent. Their next pass finds the debt above 0 and asks for the rest.
    GetGlobalSimPlayerByGlobalID(static_cast<std::uint32_t>(seat->GetPlayerID()))->m_eState = eLSSS_Ready;
}

// Called twice for one move. While m_iSelectedCounter is 0 the square names the counter to move;
// after that it names the destination. 0 can stand for no choice because the search starts behind
// the current counter, at index 1 or later.
void cVNQPSimulator::ApplyFreeParkingAnswer(cVNPlayerState* seat, std::int32_t square) {
    // Each way out of the move goes through here. Leaving the selection set would make the next
    // visit take its first reply for a destination.
    const auto finish = [this, seat] {
        seat->m_iSelectedCounter = 0;
        SetPlayerReady(static_cast<std::uint32_t>(seat->GetPlayerID()), true);
    };
    if (seat->m_iSelectedCounter == 0) {
        for (std::int32_t i = seat->m_iCurrentCounter + 1; i < seat->m_iDieValue && i < 40; ++i) {
            if (seat->m_aiCounterPositions[i] == square) {
                seat->m_iSelectedCounter = i;
            }
        }
        // The square matched none of the seat's later counters, so nothing has been changed yet
        // and the move is simply dropped.
        if (seat->m_iSelectedCounter == 0) {
            VantPrint(u"cVNQPSimulator - WARNING square %d holds none of the counters offered\n", square);
            finish();
            return;
        }
        // The counter is lifted before free squares are gathered, so its old square may appear
        // among the destinations. Until the second reply the square stays unoccupied, which is why
        // the failing exits put the seat back.
        m_pGameState->GetTile(square)->m_OccupiedPlayer = -1;
        cVNTile* list[40] = {};
        std::int32_t count = 0;
        // Squares up to the one being processed are not offered, because the walk has already
        // passed them and the counter would not be resolved.
        for (std::int32_t s = m_pGameState->m_iCurrentProcessSquare + 1; s < cVNGameState::kNumTiles; ++s) {
            cVNTile* tile = m_pGameState->GetTile(s);
            if (tile->m_OccupiedPlayer == -1 && !m_pGameState->IsTileInExcludedTilesList(s) &&
                count < cVNGameState::kNumProperties) {
                list[count++] = tile;
            }
        }
        if (count == 0) {
            VantPrint(u"No free squares to move the counter to\n");
            m_pGameState->GetTile(square)->m_OccupiedPlayer = seat->GetPlayerID();
            finish();
            return;
        }
        const sPropertyChoiceInfo choice{seat->GetPlayerID(), count, list};
        SendSelectPropertyMessage(static_cast<std::uint32_t>(seat->GetPlayerID()), eQPGM_SelectADestination, &choice);
        // Returns without marking the seat ready: the second reply is still to come.
        return;
    }
    const std::int32_t index = seat->m_iSelectedCounter;
    // Kept before the position is overwritten; the board, the log and the message all need the old
    // square.
    const std::int32_t old = seat->m_aiCounterPositions[index];
    cVNTile* destination = m_pGameState->GetTile(square);
    // Repeats the three tests used to build the offer, since the reply is an arbitrary square
    // number and may name one that was not on the list.
    if (square <= m_pGameState->m_iCurrentProcessSquare || destination->m_OccupiedPlayer != -1 ||
        m_pGameState->IsTileInExcludedTilesList(square)) {
        VantPrint(u"cVNQPSimulator - WARNING square %d was not offered as a destination; the counter stays\n", square);
        m_pGameState->GetTile(old)->m_OccupiedPlayer = seat->GetPlayerID();
        finish();
        return;
    }
    // The board scene may be absent. The positions below are updated either way, so the rules do
    // not depend on it.
    if (iBoardSceneServices* board = SimPresentation::Board()) {
        board->ResetCounter(old);
        board->PlaceCounter(seat->GetPlayerID(), square, true, true);
    }
    seat->m_aiCounterPositions[index] = square;
    // The later loops take higher indexes for counters still ahead, so the order must be restored.
    // Sending the middle one of 5, 12, 20 to 30 leaves 5, 30, 20 before the sort. Afterwards index
    // may refer to another counter and must not be used.
    BubbleSort(seat->m_aiCounterPositions, seat->m_iDieValue);
    // Deliberately the new square's occupant is left as it was.
    VantPrint(u"%ls moved a counter from %ls to %ls\n", seat->GetName(), m_pGameState->GetTile(old)->GetName(),
              destination->GetName());
    SimPresentation::ShowGameMessage(
        seat, eQPGM_CounterWasMoved,
        {MessageArg::Text(seat->GetName()), MessageArg::Text(m_pGameState->GetTile(old)->GetName()),
         MessageArg::Text(destination->GetName())});
    finish();
}

// The reply does not say whether the seat is building or stealing; the owner of the chosen
// property does. The seat's own property means build, and one of another seat means take.
void cVNQPSimulator::ApplyZiruruAnswer(cVNPlayerState* seat, cVNPropertyTile* property) {
    cVNBasePlayer* owner = property->m_pOwnedPlayer;
    if (owner == seat) {
        VantPrint(u"%ls built houses on %ls\n", seat->GetName(), property->GetName());
        BuildOnSet(seat, property);
    } else if (owner != nullptr && property->m_PropertyCondition > 0) {
        VantPrint(u"%ls took houses from %ls\n", seat->GetName(), owner->GetName());
        SimPresentation::ShowGameMessage(seat, eQPGM_TookHousesFrom,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(owner->GetName())});
        // Against a built property the theft costs the owner the houses. The seat gains nothing,
        // and the property can be taken itself only when it carries none.
        RemoveHouseSet(property->m_pVantor);
    } else if (owner != nullptr) {
        VantPrint(u"%ls stole %ls from %ls\n", seat->GetName(), property->GetName(), owner->GetName());
        SimPresentation::ShowGameMessage(seat, eQPGM_StoleFrom,
                                         {MessageArg::Text(seat->GetName()), MessageArg::Text(property->GetName()),
                                          MessageArg::Text(owner->GetName())});
        TransferProperty(owner, seat, property);
        Achievement(seat->GetPlayerID(), 18);
    }
    Highlight(seat->GetPlayerID());
    // One choice settles this square whichever branch ran, even when the property had no owner and
    // nothing was changed.
    SetPlayerReady(static_cast<std::uint32_t>(seat->GetPlayerID()), true);
}

}  // namespace Vant
