// Drawing a card of the deck of the square reached, showing it and applying its effect.
#include "entities/presentation/string_manager_services.h"
#include "framework/clocks/clocks.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/simulator_presentation.h"

namespace Vant {

namespace sim_cards_detail {

// Three clock ticks make one millisecond, so 3000 ticks give 1000; the division drops any
// remainder. The start stamp and the display check both use this function, which keeps them in one
// unit.
std::int32_t SimulationMilliseconds() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3;
}

// Never returns null: a missing string service or an unknown key gives an empty text, so the popup
// calls need no check.
const char16_t* CardText(const char* key) {
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(key) : nullptr;
    return text != nullptr ? text : u"";
}

}  // namespace sim_cards_detail

void cVNCSimulator::PlayerDrawCard(std::int32_t p) {
    // Only the endpoint that plays this seat sends the draw, while the state below is set
    // regardless. The card itself is applied later, when ProcessDrawCard moves the player on to
    // ePTS_CardEffect.
    if (IsPlayerLocal(static_cast<std::uint32_t>(p))) {
        SendDrawCardMessage(static_cast<std::uint32_t>(p));
    }
    SetPlayerTurnState(p, ePTS_DrawCardEnd);
}

void cVNCSimulator::ProcessDrawCard(const sPacket& packet) {
    sDrawCard body;
    if (!Read(packet, body)) {
        return;
    }
    cVNPlayerState* player = Seat(static_cast<std::int32_t>(body.playerID));
    // A missing seat and a seat without a square end in the same early return, before any message
    // is cleared.
    const cVNTile* square = player != nullptr ? player->GetCurrentTile() : nullptr;
    if (square == nullptr) {
        return;
    }
    SimPresentation::ClearGameMessage();
    const bool ziruru = square->m_TileType == eTT_Ziruru;
    const bool zevaderizOdive = square->m_TileType == eTT_ZevaderizOdive;
    // The deck follows from the square the player stands on, not from the packet. On any other
    // square there is no deck and the card stays null.
    cVNCCardDeck* deck = ziruru           ? &m_pGameState->m_ZiruruCards
                         : zevaderizOdive ? &m_pGameState->m_ZevaderizOdiveCards
                                          : nullptr;
    cVNCard* card = nullptr;
    if (deck != nullptr) {
        // The card index comes from another endpoint: one outside the deck draws nothing.
        card = body.card < 0x7FFFFFFFu ? deck->GetCard(static_cast<std::int32_t>(body.card)) : nullptr;
        if (card == nullptr) {
            VantPrint(u"cVNCSimulator::ProcessDrawCard - WARNING card %u out of range\n", body.card);
        }
    }
    if (card != nullptr) {
        // The trace names the card by its text's key: a card's effect shows in the trace only later, if at all.
        VantPrint(u"%ls drew %hs\n", player->GetName(), card->m_DescriptionStringID);
        // For the move cards m_Value is a destination, not money, so the text is given the salary
        // instead. With a salary of 200 and a multiplier of 2, a card of value 40 shows 400 and
        // other move cards show 200.
        std::int32_t shown = card->m_Value;
        if (card->m_CardType == cVNCard::eCT_Move || card->m_CardType == cVNCard::eCT_MoveNearestRail ||
            card->m_CardType == cVNCard::eCT_MoveNearestUtility) {
            shown = Rules().mSalary * (card->m_Value == 40 ? Rules().mSalaryMultiplierOnGo : 1);
        }
        const char16_t* text = sim_cards_detail::CardText(card->m_DescriptionStringID);
        if (ziruru) {
            SimPresentation::SetupMessagePopup(TitleBarType::Ziruru, card->m_DialogCardType, CardColour::Orange,
                                               player);
            // This text takes the destination's name first and the money second. The values 40 and
            // -1 are special and go to the other branch, and the range test keeps GetTile within
            // the board.
            if (card->m_CardType == cVNCard::eCT_Move && card->m_Value != 40 && card->m_Value != -1 &&
                card->m_Value >= 0 && card->m_Value < m_pGameState->GetNumTiles()) {
                SimPresentation::ShowMessagePopupFormat(
                    text, {SimPresentation::MessageArg::Text(m_pGameState->GetTile(card->m_Value)->GetName()),
                           SimPresentation::MessageArg::Money(shown)});
            } else {
                SimPresentation::ShowMessagePopupFormat(text,
                                                        {SimPresentation::MessageArg::Money(shown),
                                                         SimPresentation::MessageArg::Money(card->m_SecondaryValue)});
            }
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::Ziruru);
        } else {
            SimPresentation::SetupMessagePopup(TitleBarType::ZevOdive, card->m_DialogCardType, CardColour::Pink,
                                               player);
            SimPresentation::ShowMessagePopupFormat(text, {SimPresentation::MessageArg::Money(shown),
                                                           SimPresentation::MessageArg::Money(card->m_SecondaryValue)});
            SimPresentation::PlaySpeech(Sounds::Voice::Classic::LandOn::ZevaderizOdive);
        }
    }
    // A null card is stored too, and the state still advances: PlayerCardEffect then waits out the
    // display time and goes to the accounts, so a failed draw does not hold up the turn.
    m_pGameState->m_pActiveCard = card;
    player->m_pCurrentCard = card;
    // Starts the wait that PlayerCardEffect measures; it must be stamped before that state first
    // runs.
    m_pGameState->mCardDisplayStartTime = sim_cards_detail::SimulationMilliseconds();
    player->m_ePlayerState = ePTS_CardEffect;
}

void cVNCSimulator::PlayerCardEffect(std::int32_t p) {
    // Called repeatedly while the card is on show, and does nothing until the display time has
    // passed.
    if (sim_cards_detail::SimulationMilliseconds() - m_pGameState->mCardDisplayStartTime < kCardDisplayMilliseconds) {
        return;
    }
    // The index must name an existing seat, as the result is used unchecked.
    cVNPlayerState* player = Seat(p);
    const cVNCard* card = player->m_pCurrentCard;
    // Reached after a draw that gave no card, and also on the step after an effect that cleared
    // the card but left the player in this state.
    if (card == nullptr) {
        player->m_ePlayerState = ePTS_StartAccounts;
        return;
    }
    cVNPlayerState* banker = m_pGameState->GetBanker();
    bool clearCard = true;
    switch (card->m_CardType) {
        case cVNCard::eCT_Fine:
        case cVNCard::eCT_Gamble:
            Pay(player, banker, card->m_Value, ePTS_StartAccounts, ePTS_Bankrupt, true, true);
            break;
        case cVNCard::eCT_Collect:
            // The next state marks only the paying banker: the player moves on at its next step.
            Pay(banker, player, card->m_Value, ePTS_StartAccounts, ePTS_Bankrupt, true, false);
            break;
        case cVNCard::eCT_Move:
            // A destination of -1 means jail. This is the one path that leaves m_pCurrentCard set.
            if (card->m_Value == -1) {
                SendToJail(player);
                clearCard = false;
            } else {
                std::int32_t destination = card->m_Value;
                // A destination behind the player is moved one lap ahead so that the piece travels
                // forwards: on a board of 40 squares, going from 36 to 5 becomes a move to 45.
                if (destination < TileIndexOf(player)) {
                    destination += m_pGameState->GetNumTiles();
                }
                MoveToTile(player, destination, false);
            }
            break;
        case cVNCard::eCT_MoveNearestRail:
            AdvanceToPropertyType(player, ePT_Station);
            // Raised for both kinds of nearest-property card once the advance has been made; this
            // method does not lower it again.
            m_bAdvanceSpecialRent = true;
            break;
        case cVNCard::eCT_MoveNearestUtility:
            AdvanceToPropertyType(player, ePT_Utility);
            m_bAdvanceSpecialRent = true;
            break;
        case cVNCard::eCT_MoveBack: {
            // Never below the start square.
            const std::int32_t destination = TileIndexOf(player) - card->m_Value;
            // Wraps round the start: on 40 squares, going back 3 from square 2 gives -1, which
            // becomes 39.
            MoveToTile(player, destination >= 0 ? destination : destination + m_pGameState->GetNumTiles(), true);
            break;
        }
        case cVNCard::eCT_Repair: {
            // Houses and hotels have separate rates: 3 houses at 25 and 1 hotel at 100 cost 175.
            const std::int32_t cost =
                player->GetNumHouses() * card->m_Value + player->GetNumHotels() * card->m_SecondaryValue;
            // With nothing to repair no payment sets the next state. The card is still cleared
            // below, so the next step takes the null-card branch to the accounts.
            if (cost > 0) {
                Pay(player, banker, cost, ePTS_StartAccounts, ePTS_Bankrupt, true, true);
            }
            break;
        }
        case cVNCard::eCT_GetOutOfJailFree:
            player->AddGetOutOfJailCard();
            player->m_ePlayerState = ePTS_StartAccounts;
            break;
        case cVNCard::eCT_PayOtherPlayers:
            // The walk round the table starts at the drawing player; the two methods below advance
            // m_CardPlayer from here, one seat per step.
            m_CardPlayer = p;
            m_CardValue = card->m_Value;
            player->m_ePlayerState = ePTS_CardPayEveryone;
            break;
        case cVNCard::eCT_CollectOtherPlayers:
            m_CardPlayer = p;
            m_CardValue = card->m_Value;
            player->m_ePlayerState = ePTS_CardCollectEveryone;
            break;
        default:
            player->m_ePlayerState = ePTS_StartAccounts;
            break;
    }
    if (clearCard) {
        player->m_pCurrentCard = nullptr;
    }
}

void cVNCSimulator::PlayerCardPayEveryone(std::int32_t p) {
    // One payment per call. The cursor is stored before paying, so the next call moves on to
    // another seat and does not pay the same one twice. Coming back to the drawing player ends the
    // round: if p is 1 and the seats follow in order 2, 3, 0, there are three payments and the
    // fourth call goes to the accounts.
    const std::int32_t next = GetNextPlayer(m_CardPlayer);
    m_CardPlayer = next;
    if (next == p) {
        SetPlayerTurnState(p, ePTS_StartAccounts);
        return;
    }
    Pay(Seat(p), Seat(next), m_CardValue, ePTS_CardPayEveryone, ePTS_Bankrupt, true, true);
}

void cVNCSimulator::PlayerCardCollectEveryone(std::int32_t p) {
    const std::int32_t next = GetNextPlayer(m_CardPlayer);
    m_CardPlayer = next;
    if (next == p) {
        SetPlayerTurnState(p, ePTS_StartAccounts);
        return;
    }
    // The same walk with the roles reversed: the seat just reached is the payer and the drawing
    // player the receiver.
    Pay(Seat(next), Seat(p), m_CardValue, ePTS_CardCollectEveryone, ePTS_Bankrupt, true, true);
}

}  // namespace Vant
