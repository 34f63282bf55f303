// The accounts screen in trading mode: the deal of the shared trading record, edited by selecting
// properties on the board, the add-cash buttons (the money calculator) and the jail-card ticks.
#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "frontend/screens/accounts/screen_text.h"
#include "frontend/screens/accounts/trade_view.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/vantor.h"

namespace TradeView {

// Cash and jail cards are each one signed number in the deal: below zero the from player gives,
// above zero the to player does. With mMoney at -200 the from side pays 200, so this returns true
// and ToGives then depends on the to side's properties or a positive mNumGOJ.
bool FromGives(const cTradingData& deal) {
    return deal.mFromPropertyList.m_PropertyList != 0 || deal.mMoney < 0 || deal.mNumGOJ < 0;
}

bool ToGives(const cTradingData& deal) {
    return deal.mToPropertyList.m_PropertyList != 0 || deal.mMoney > 0 || deal.mNumGOJ > 0;
}

// Any edit that sets mbDataDirty ends this state, and a one-sided deal never reaches it, because
// both sides have to give something.
bool IsAcceptableUnchanged() {
    const cTradingData& deal = cFeTrading::smTradingData;
    return !deal.mbDataDirty && FromGives(deal) && ToGives(deal);
}

}  // namespace TradeView

namespace {

// The result can be null, so callers test it before they place or reset tags; the deal and the
// cards are updated even without a board.
iBoardSceneServices* TradingBoard() {
    return Service<iBoardSceneServices>::Get();
}

// The board position of a property index, -1 when the board has none.
std::int32_t PropertyPosition(const std::int32_t property) {
    // Property indices and board positions are two different numberings. The tile is looked up by
    // its index, then found on the board by comparing pointers, so the result can be used for the
    // board's tags and for m_apImages.
    Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr || property < 0 || property >= Vant::cVNGameState::kNumProperties) {
        return -1;
    }
    const cVNTile* tile = state->GetProperty(property);
    for (std::int32_t p = 0; p < Vant::cVNGameState::kNumTiles; ++p) {
        if (state->GetTile(p) == tile) {
            return p;
        }
    }
    return -1;
}

// Gives null instead of reading past the players in the game. The index is tested for being
// negative before the cast, since -1 would turn into a huge unsigned number.
Vant::cVNPlayerState* Seat(const std::int32_t index) {
    Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr && index >= 0 && static_cast<std::uint32_t>(index) < state->GetNumPlayers()
               ? state->GetPlayer(static_cast<std::uint32_t>(index))
               : nullptr;
}

// Does nothing when the object or the script is missing. In that case *active also keeps its
// earlier value, so it is only replaced by a script that was really set.
void StartScript(FEObject* object, const std::uint32_t id, FEScript** active = nullptr) {
    if (object == nullptr) {
        return;
    }
    if (FEScript* script = object->FindScript(id)) {
        object->SetScript(script, true);
        if (active != nullptr) {
            *active = script;
        }
    }
}

// A missing object counts as hidden, so a caller that gets false may use the pointer without
// another null check.
bool IsHidden(const FEObject* object) {
    return object == nullptr || (object->Flags & cFeMenuScreen::kFlagHide) != 0;
}

}  // namespace

// Looks up the screen objects, then decides which panel belongs to which player, then clears the
// cards. SetupGOJCards has to come after that decision because it reaches the panels through
// m_pPlayerTradingInfo and m_pPlayerTradingWithInfo.
void cFeAccounts2::SetupTradeInfo() {
    const cTradingData& deal = cFeTrading::smTradingData;
    m_TradeSummaryBox.Find(*this, kTradeSummaryBox);
    m_ControlsBox.Find(*this, kControlsBox);
    m_ControlsBox.Show();
    for (std::int32_t i = 0; i < 4; ++i) {
        m_apPlayerBGs[i] = FindObject(TradeView::kPlayerBackgrounds[i]);
    }
    PlayerInfo* sides[2] = {&m_TopPlayerInfo, &m_BottomPlayerInfo};
    for (std::int32_t s = 0; s < 2; ++s) {
        const TradeView::SideHashes& h = TradeView::kSides[s];
        PlayerInfo& info = *sides[s];
        info.m_pName = FindString(h.name);
        info.m_pBG = FindObject(h.background);
        info.m_pPropCount = FindString(h.count);
        info.m_pMoney = FindString(h.money);
        info.m_pPropCountGroup = FindObject(h.countGroup);
        for (std::int32_t c = 0; c < 4; ++c) {
            info.m_pProperties[c] = FindObject(h.cards[c]);
        }
        for (std::int32_t j = 0; j < 2; ++j) {
            info.m_pGOJ[j] = FindObject(h.jailCards[j]);
        }
    }
    // A deal that already holds something is a received offer: the viewer's side goes to the bottom.
    const bool filled = deal.mMoney != 0 || deal.mNumGOJ != 0 || deal.mFromPropertyList.m_PropertyList != 0;
    // The panel pointers and the two side values must be chosen together. The pointer selects the
    // objects that are drawn and the side value selects the entry of m_CardStatus, so a mismatch
    // would track one player's cards in the other's slots.
    m_pPlayerTradingInfo = filled ? &m_BottomPlayerInfo : &m_TopPlayerInfo;
    m_pPlayerTradingWithInfo = filled ? &m_TopPlayerInfo : &m_BottomPlayerInfo;
    m_eFromPlayer = filled ? eBottomPlayer : eTopPlayer;
    m_eToPlayer = filled ? eTopPlayer : eBottomPlayer;
    for (TradeCardStatus& status : m_CardStatus) {
        status = TradeCardStatus{};
    }
    ResetCards(m_TopPlayerInfo);
    ResetCards(m_BottomPlayerInfo);
    SetupGOJCards();
    SetInitialButton(kBackButton);
    SetControllerMode(false);
}

void cFeAccounts2::ResetCards(PlayerInfo& info) const {
    IgnoreAndHideObject(info.m_pPropCountGroup);
    for (FEObject* card : info.m_pProperties) {
        IgnoreAndHideObject(card);
    }
}

// The size of mNumGOJ is the number of cards and its sign picks the giving panel. At -1 the from
// panel shows card 0 and hides card 1, while both cards of the other panel are hidden.
void cFeAccounts2::SetupGOJCards() const {
    const cTradingData& deal = cFeTrading::smTradingData;
    const std::int32_t count = deal.mNumGOJ < 0 ? -deal.mNumGOJ : deal.mNumGOJ;
    PlayerInfo& giving = deal.mNumGOJ < 0 ? *m_pPlayerTradingInfo : *m_pPlayerTradingWithInfo;
    PlayerInfo& other = deal.mNumGOJ < 0 ? *m_pPlayerTradingWithInfo : *m_pPlayerTradingInfo;
    for (std::int32_t j = 0; j < 2; ++j) {
        j < count ? UnIgnoreAndUnHideObject(giving.m_pGOJ[j]) : IgnoreAndHideObject(giving.m_pGOJ[j]);
        IgnoreAndHideObject(other.m_pGOJ[j]);
    }
}

// Prepares the add-cash box of each of the four seats. Outside trading mode, or for a seat that
// has no part in the deal, the whole box is hidden; the two trading seats get their label, and
// jail cards they can't give are taken away.
void cFeAccounts2::SetupAddCashBox() {
    cTradingData& deal = cFeTrading::smTradingData;
    const bool trading = cFeAccounts::smAccountsData.mbTradingMode;
    if (trading) {
        // The keypad reads this flag to know who pays, so it is brought in line with the sign of
        // the amount already in the deal.
        deal.mbMoneyFromPlayer = deal.mMoney < 0;
    }
    for (std::int32_t i = 0; i < 4; ++i) {
        const bool from = i == deal.mFromPlayerID;
        const bool to = i == deal.mToPlayerID;
        if (!trading || (!from && !to)) {
            IgnoreAndHideObject(TradeView::kAddCashGroups[i]);
            IgnoreAndHideObject(TradeView::kAddCashButtons[i]);
            for (const std::uint32_t card : TradeView::kJailCards[i]) {
                IgnoreAndHideObject(card);  // hidden with their box, and out of the pad's reach
            }
            continue;
        }
        SetObjectString(TradeView::kAddCashLabels[i],
                        ScreenText::Get(from ? "TRA_ADD_CASH" : "TRA_REQUEST_CASH").c_str());
        IgnoreAndHideObject(TradeView::kAddCashTicks[i]);
        const Vant::cVNPlayerState* player = Seat(i);
        const std::int32_t owned = player != nullptr ? player->GetNumGetOutOfJailCards() : 0;
        // A seat gives jail cards only when the sign of mNumGOJ points to it; for the other seat
        // every tick is hidden below.
        const bool gives = from ? deal.mNumGOJ < 0 : deal.mNumGOJ > 0;
        const std::int32_t given = deal.mNumGOJ < 0 ? -deal.mNumGOJ : deal.mNumGOJ;
        for (std::int32_t j = 1; j >= 0; --j) {
            // Card j needs at least j + 1 owned cards. A giving seat that owns 2 and gives 1 keeps
            // both cards, loses the tick of card 1 and keeps the tick of card 0; a seat that owns
            // 1 loses card 1 together with its tick.
            if (owned < j + 1) {
                IgnoreAndHideObject(TradeView::kJailCards[i][j]);
                IgnoreAndHideObject(TradeView::kJailCardTicks[i][j]);
            } else if (!(gives && j < given)) {
                IgnoreAndHideObject(TradeView::kJailCardTicks[i][j]);
            }
        }
    }
}

// Takes the tile held in msTileID into or out of the deal, then closes the property info whether
// or not the tile could be traded.
void cFeAccounts2::UpdateTradePopup() {
    Vant::cVNGameState* state = Hud::GameState();
    const std::int32_t id = state != nullptr ? state->GetPropertyID(msTileID) : -1;
    if (id >= 0) {
        const cVNPropertyTile* property = state->GetProperty(id);
        // A set with buildings never goes into a deal.
        if (property->m_pVantor == nullptr || property->m_pVantor->CanTrade()) {
            ToggleTile(msTileID);
        }
    }
    mbInternalEnabled = msExternalEnabled = false;
    // The hook is optional and is only called when one has been set.
    if (gpHidePropInfo != nullptr) {
        gpHidePropInfo();
    }
}

// Flips one property in the deal. The argument is a board position, which is turned into a
// property index; the owner then decides which list, panel and side are changed. Positions that
// hold no property, and owners outside the deal, leave everything as it was.
void cFeAccounts2::ToggleTile(const long tile) {
    Vant::cVNGameState* state = Hud::GameState();
    const std::int32_t id = state != nullptr ? state->GetPropertyID(static_cast<std::int32_t>(tile)) : -1;
    if (id < 0) {
        return;
    }
    const Vant::cVNBasePlayer* owner = state->GetProperty(id)->m_pOwnedPlayer;
    cTradingData& deal = cFeTrading::smTradingData;
    const std::int32_t o = owner != nullptr ? owner->GetPlayerID() : -1;
    // Each property is one bit of the list: index 5 is bit 0x20. Setting or clearing it leaves the
    // other properties alone.
    const std::uint32_t bit = 1u << id;
    Vant::cVNC_PropertyList* list = nullptr;
    PlayerInfo* info = nullptr;
    EPlayer side = eTopPlayer;
    if (o >= 0 && o == deal.mFromPlayerID) {
        list = &deal.mFromPropertyList;
        info = m_pPlayerTradingInfo;
        side = m_eFromPlayer;
    } else if (o >= 0 && o == deal.mToPlayerID) {
        list = &deal.mToPropertyList;
        info = m_pPlayerTradingWithInfo;
        side = m_eToPlayer;
    } else {
        return;  // a third player's or the bank's
    }
    iBoardSceneServices* board = TradingBoard();
    if ((list->m_PropertyList & bit) != 0) {
        if (board != nullptr) {
            board->ResetTransferTag(static_cast<std::uint32_t>(tile));
        }
        // The bit has to be cleared before RemoveCard, which counts the list to choose between
        // single cards and the count group.
        list->m_PropertyList &= ~bit;
        m_CardStatus[side].mPropertyList &= ~bit;
        RemoveCard(*info, side, id);
        VantPrint(u"%ls took %ls out of the trade\n", Hud::PlayerName(deal.mFromPlayerID),
                  state->GetProperty(id)->GetName());
    } else {
        if (board != nullptr) {
            board->PlaceTransferTag(o, static_cast<std::uint32_t>(tile));
        }
        // The bit has to be set before AddCard, so that the number shown for a fifth card already
        // includes this property.
        list->m_PropertyList |= bit;
        m_CardStatus[side].mPropertyList |= bit;
        AddCard(*info, side, id);
        VantPrint(u"%ls put %ls into the trade\n", Hud::PlayerName(deal.mFromPlayerID),
                  state->GetProperty(id)->GetName());
    }
}

// Returns the lowest empty slot, so a gap left by a removed card is filled first. -1 means all
// four are taken, which AddCard uses as its sign to switch to the count.
std::int32_t cFeAccounts2::GetFreeCardSlot(const EPlayer side) const {
    for (std::int32_t s = 0; s < 4; ++s) {
        if (m_CardStatus[side].m_Card[s] == -1) {
            return s;
        }
    }
    return -1;
}

// Up to four properties are shown as single cards, each remembered in its slot. From the fifth on
// the panel shows a number, and the property is not entered in any slot; only the deal's list
// knows it, which is why RemoveCard rebuilds the slots from that list.
void cFeAccounts2::AddCard(PlayerInfo& info, const EPlayer side, const std::int32_t property) {
    const std::int32_t slot = GetFreeCardSlot(side);
    if (slot >= 0) {
        m_CardStatus[side].m_Card[slot] = property;
        DisplaySingleCard(info, slot, property);
        StartScript(info.m_pProperties[slot], TradeView::kScriptCardIn, &mspActiveScript);
        return;
    }
    // A fifth card: the new card comes in over slot 0, then the count group takes the slots' place.
    UnIgnoreAndUnHideObject(info.m_pPropCountGroup);
    for (FEObject* card : info.m_pProperties) {
        IgnoreAndHideObject(card);
    }
    const cTradingData& deal = cFeTrading::smTradingData;
    // The count comes from the deal and not from the slots, which can't hold more than four.
    const Vant::cVNC_PropertyList& list = side == m_eFromPlayer ? deal.mFromPropertyList : deal.mToPropertyList;
    char16_t count[32] = {};
    const std::u16string digits = [&] {
        std::u16string text;
        for (const char c : std::to_string(list.GetCount())) {
            text += static_cast<char16_t>(c);
        }
        return text;
    }();
    // At most 31 characters go into a zeroed buffer of 32, so the text always keeps its
    // terminator.
    digits.copy(count, 31);
    SetObjectString(info.m_pPropCount, count);
    UnIgnoreAndUnHideObject(info.m_pProperties[0]);
    // This call hides the count group that was shown above, so for now only the incoming card is
    // visible. The group is kept in mpPropCountGroup so that it can be brought back later.
    DisplaySingleCard(info, 0, property);
    StartScript(info.m_pProperties[0], TradeView::kScriptCardIn, &mspActiveScript);
    mpPropCountGroup = info.m_pPropCountGroup;
}

// Shows a card in place of the count group. Only the hide flag of the card is cleared here, so an
// ignored card stays ignored.
void cFeAccounts2::DisplaySingleCard(PlayerInfo& info, const std::int32_t slot, const std::int32_t property) const {
    IgnoreAndHideObject(info.m_pPropCountGroup);
    FEObject* card = info.m_pProperties[slot];
    if (card == nullptr) {
        return;
    }
    card->Flags &= ~kFlagHide;
    const std::int32_t position = PropertyPosition(property);
    // m_apImages is indexed by board position, not by property index. Without a position the card
    // keeps the picture it had.
    if (position >= 0) {
        Hud::CopyImageHandle(card, m_apImages[position]);
    }
}

// Frees the slot and plays the card out; the other cards don't move up. A property that never got
// a slot, such as the fifth, matches nothing and changes nothing here.
void cFeAccounts2::RemoveCardFromList(PlayerInfo& info, const EPlayer side, const std::int32_t property) {
    for (std::int32_t s = 0; s < 4; ++s) {
        if (m_CardStatus[side].m_Card[s] == property) {
            m_CardStatus[side].m_Card[s] = -1;
            StartScript(info.m_pProperties[s], TradeView::kScriptOut, &mspActiveScript);
        }
    }
}

// Expects the property to be out of the deal's list already. With 5 or more left only the number
// changes, with exactly 4 left the panel goes back to cards, and with fewer the freed slot is all
// that is needed.
void cFeAccounts2::RemoveCard(PlayerInfo& info, const EPlayer side, const std::int32_t property) {
    RemoveCardFromList(info, side, property);
    const cTradingData& deal = cFeTrading::smTradingData;
    const Vant::cVNC_PropertyList& list = side == m_eFromPlayer ? deal.mFromPropertyList : deal.mToPropertyList;
    const std::int32_t n = list.GetCount();
    if (n >= 5) {
        char16_t count[32] = {};
        std::int32_t length = 0;
        for (const char c : std::to_string(n)) {
            count[length++] = static_cast<char16_t>(c);
        }
        SetObjectString(info.m_pPropCount, count);
    } else if (n == 4) {
        // Back to single cards.
        IgnoreAndHideObject(info.m_pPropCountGroup);
        // All slots are emptied before any card is added again. If one stayed taken, the fourth
        // AddCard would find no room and switch straight back to the count.
        for (std::int32_t s = 0; s < 4; ++s) {
            UnIgnoreAndUnHideObject(info.m_pProperties[s]);
            m_CardStatus[side].m_Card[s] = -1;
        }
        // Walking the indices upward refills the slots in property order, which can differ from
        // the order in which the cards were picked.
        for (std::int32_t id = 0; id < Vant::cVNGameState::kNumProperties; ++id) {
            if (id != property && list.Contains(id)) {
                AddCard(info, side, id);
            }
        }
    }
}

// Rebuilds tags and cards from a deal that is already filled. It doesn't check what the slots
// hold, so they must be empty beforehand, as SetupTradeInfo leaves the panels; a second run would
// add the same properties again.
void cFeAccounts2::SetTransferCounters() {
    const cTradingData& deal = cFeTrading::smTradingData;
    iBoardSceneServices* board = TradingBoard();
    for (std::int32_t id = 0; id < Vant::cVNGameState::kNumProperties; ++id) {
        const std::int32_t position = PropertyPosition(id);
        if (deal.mFromPropertyList.Contains(id)) {
            // Only the tag needs a board and a position; the card is added in either case.
            if (board != nullptr && position >= 0) {
                board->PlaceTransferTag(deal.mFromPlayerID, static_cast<std::uint32_t>(position));
            }
            AddCard(*m_pPlayerTradingInfo, m_eFromPlayer, id);
        } else if (deal.mToPropertyList.Contains(id)) {
            if (board != nullptr && position >= 0) {
                board->PlaceTransferTag(deal.mToPlayerID, static_cast<std::uint32_t>(position));
            }
            AddCard(*m_pPlayerTradingWithInfo, m_eToPlayer, id);
        }
    }
    // AddCard fills the slots but not these masks, so they are copied from the deal once the cards
    // are in place.
    m_CardStatus[m_eFromPlayer].mPropertyList = deal.mFromPropertyList.m_PropertyList;
    m_CardStatus[m_eToPlayer].mPropertyList = deal.mToPropertyList.m_PropertyList;
}

// Takes only the tags off the board; lists and cards stay. It finds the tags through the deal's
// lists, so it must run while those still hold the properties.
void cFeAccounts2::ClearTransferCounters() const {
    const cTradingData& deal = cFeTrading::smTradingData;
    iBoardSceneServices* board = TradingBoard();
    if (board == nullptr) {
        return;
    }
    for (std::int32_t id = 0; id < Vant::cVNGameState::kNumProperties; ++id) {
        const std::int32_t position = PropertyPosition(id);
        if (position >= 0 && (deal.mFromPropertyList.Contains(id) || deal.mToPropertyList.Contains(id))) {
            board->ResetTransferTag(static_cast<std::uint32_t>(position));
        }
    }
}

// The tick itself is the state: a hidden one means the card is not offered yet. The call flips it,
// plays the card in or out on the player's panel and adjusts the signed count.
void cFeAccounts2::ToggleGOOJCard(const std::int32_t player, const std::int32_t card) {
    cTradingData& deal = cFeTrading::smTradingData;
    const bool from = player == deal.mFromPlayerID;
    if (!from && player != deal.mToPlayerID) {
        return;
    }
    PlayerInfo& info = from ? *m_pPlayerTradingInfo : *m_pPlayerTradingWithInfo;
    FEObject* tick = FindObject(TradeView::kJailCardTicks[player][card]);
    std::int32_t delta = 0;
    if (IsHidden(tick)) {
        UnIgnoreAndUnHideObject(tick);
        AddGOJCards(info, card);
        delta = 1;
    } else {
        IgnoreAndHideObject(tick);
        RemoveGOJCards(info, card);
        delta = -1;
    }
    // Marks the deal as changed, so IsAcceptableUnchanged no longer holds for it.
    deal.mbDataDirty = true;
    // The from player's cards count downward: ticking one takes 0 to -1, and unticking it brings
    // -1 back to 0. For the to player the same steps give 1 and 0.
    deal.mNumGOJ += from ? -delta : delta;
}

void cFeAccounts2::AddGOJCards(PlayerInfo& info, const std::int32_t card) const {
    if (FEObject* slot = info.m_pGOJ[card]) {
        // The card has to be visible again before its script starts, or the animation would run
        // unseen.
        slot->Flags &= ~kFlagHide;
        StartScript(slot, TradeView::kScriptCountIn);
    }
}

void cFeAccounts2::RemoveGOJCards(PlayerInfo& info, const std::int32_t card) const {
    StartScript(info.m_pGOJ[card], TradeView::kScriptOut);
}

// Opens the keypad for one side of the deal. The paying side and the amount must be settled before
// the package is pushed, because the keypad starts from both.
void cFeAccounts2::StartMoneyCalculator(const std::int32_t player) {
    cTradingData& deal = cFeTrading::smTradingData;
    mTradeMoney = 0;
    // Switching the paying side discards the amount typed for the other one.
    if (player == deal.mFromPlayerID) {
        // If the from player had entered 500, mMoney is -500. Opening the keypad for the same
        // player keeps it and starts at 500; opening it for the other player resets it to 0.
        if (!deal.mbMoneyFromPlayer) {
            deal.mMoney = 0;
        }
        deal.mbMoneyFromPlayer = true;
    } else {
        if (deal.mbMoneyFromPlayer) {
            deal.mMoney = 0;
        }
        deal.mbMoneyFromPlayer = false;
    }
    deal.mbDataDirty = true;
    VantorFEng::PushPackage(cFeCalculator::kPackage, VantorFEng::DetermineControlMask(), nullptr, nullptr);
    for (PlayerInfo* info : {m_pPlayerTradingInfo, m_pPlayerTradingWithInfo}) {
        // Only an amount that is on display gets the script; the test also covers a missing text
        // object.
        if (!IsHidden(info->m_pMoney)) {
            if (FEScript* script = info->m_pMoney->FindScript(TradeView::kScriptMoneyCalculator)) {
                info->m_pMoney->SetScript(script, false);
            }
        }
    }
}

// Shows the amount on the paying side only. For -300 the from panel reads 300 and the to panel is
// hidden; for 0 both are hidden.
void cFeAccounts2::UpdateTradeMoney(const std::int32_t amount) {
    Hud::SetMoneyText(m_pPlayerTradingInfo->m_pMoney, amount < 0 ? -amount : 0, 32);
    Hud::SetMoneyText(m_pPlayerTradingWithInfo->m_pMoney, amount >= 0 ? amount : 0, 32);
    FEString* from = m_pPlayerTradingInfo->m_pMoney;
    FEString* to = m_pPlayerTradingWithInfo->m_pMoney;
    if (amount < 0) {
        IgnoreAndHideObject(to);
        UnIgnoreAndUnHideObject(from);
        StartScript(from, TradeView::kScriptMoneyShown);
    } else if (amount > 0) {
        IgnoreAndHideObject(from);
        UnIgnoreAndUnHideObject(to);
        StartScript(to, TradeView::kScriptMoneyShown);
    } else {
        IgnoreAndHideObject(from);
        IgnoreAndHideObject(to);
    }
    // Remembers what is on display, so UpdateTradeStrings redraws only after the deal's amount has
    // changed.
    mTradeMoney = amount;
}

// Refreshes names, backgrounds and the amount. As long as no partner is chosen, with mToPlayerID
// at -1, it stops after hiding the controls box.
void cFeAccounts2::UpdateTradeStrings() {
    const cTradingData& deal = cFeTrading::smTradingData;
    m_ControlsBox.Hide();
    if (deal.mToPlayerID == -1) {
        return;
    }
    // The summary gives way while the property info is open, so the two are not shown together.
    PropInfoHidden() ? m_TradeSummaryBox.Show() : m_TradeSummaryBox.Hide();
    const Vant::cVNPlayerState* self = ClientPlayer();
    const Vant::cVNPlayerState* other = Seat(deal.mToPlayerID);
    if (self != nullptr) {
        SetObjectString(m_pPlayerTradingInfo->m_pName, self->GetName());
        // The mask keeps the index within the four backgrounds.
        Hud::CopyImageHandle(m_pPlayerTradingInfo->m_pBG, m_apPlayerBGs[self->GetPlayerID() & 3]);
    }
    if (other != nullptr) {
        SetObjectString(m_pPlayerTradingWithInfo->m_pName, other->GetName());
        Hud::CopyImageHandle(m_pPlayerTradingWithInfo->m_pBG, m_apPlayerBGs[deal.mToPlayerID & 3]);
    }
    // The redraw waits while the keypad is open. The difference from mTradeMoney remains, so the
    // first call after it closes catches up.
    if (deal.mMoney != mTradeMoney && !cFeCalculator::smbActive) {
        UpdateTradeMoney(deal.mMoney);
    }
}

// Limits the amount to what the payer holds and writes it on that player's button; a seat that
// doesn't pay gets the plain label back and loses its tick.
void cFeAccounts2::UpdateTradeCash() {
    cTradingData& deal = cFeTrading::smTradingData;
    for (std::int32_t i = 0; i < 4; ++i) {
        const bool from = i == deal.mFromPlayerID;
        const bool to = i == deal.mToPlayerID;
        if (!from && !to) {
            continue;
        }
        const Vant::cVNPlayerState* player = Seat(i);
        const std::int32_t cash = player != nullptr ? player->GetMoney() : 0;
        FEString* label = FindString(TradeView::kAddCashLabels[i]);
        if (deal.mMoney < 0 && from) {
            // Nobody pays more than the cash they hold.
            if (cash < -deal.mMoney) {
                deal.mMoney = -cash;
            }
            Hud::SetMoneyText(label, -deal.mMoney, 32);
            UnIgnoreAndUnHideObject(TradeView::kAddCashTicks[i]);
        } else if (deal.mMoney > 0 && to) {
            if (cash < deal.mMoney) {
                deal.mMoney = cash;
            }
            Hud::SetMoneyText(label, deal.mMoney, 32);
            UnIgnoreAndUnHideObject(TradeView::kAddCashTicks[i]);
        } else {
            SetObjectString(label, ScreenText::Get(from ? "TRA_ADD_CASH" : "TRA_REQUEST_CASH").c_str());
            IgnoreAndHideObject(TradeView::kAddCashTicks[i]);
        }
    }
    // Judged after the limit above: a payer without cash brings the amount to 0, which then no
    // longer counts as giving something.
    SetButtonState(TradeView::FromGives(deal) && TradeView::ToGives(deal), kTradeButton, kTradeLabel);
}

// Among the human players only the current one gets a pointer. Seats of other player types are
// left as they are.
void cFeAccounts2::EnablePointer() {
    const Vant::cVNGameState* state = Hud::GameState();
    FEInterface* fe = gFEngManager.mpFEInterface;
    if (state == nullptr || fe == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < 4 && i < state->GetNumPlayers(); ++i) {
        if (state->GetPlayer(i)->GetPlayerType() == Vant::ePT_Human) {
            fe->SetPointerEnabled(static_cast<long>(i), static_cast<std::int32_t>(i) == state->GetCurrentPlayerIdx());
        }
    }
}

// Marks the proposer as waiting and asks the screen to exit through the shared flags; no message
// is sent from here.
void cFeAccounts2::ProposeTrade() {
    cAccountsData& record = cFeAccounts::smAccountsData;
    if (Vant::cVNPlayerState* from = Seat(cFeTrading::smTradingData.mFromPlayerID)) {
        from->m_ePlayerState = Vant::ePTS_WaitForTrade;
    }
    msExitPending = true;
    record.mbGoingTrading = false;
    record.mbLeavingTrading = true;
    EnablePointer();
    gAudioInterface.PlaySFX(&Sounds::SFX::Trading::g_Deal, false);
}

// Handles both ways out of a deal. The player whose turn counts is compared with the from player:
// if they differ an offer is being refused, otherwise the player drops their own trade and returns
// to the accounts. The resets after the branch apply to both.
void cFeAccounts2::CancelTrade() {
    cAccountsData& record = cFeAccounts::smAccountsData;
    cTradingData& deal = cFeTrading::smTradingData;
    const Vant::cVNGameState* state = Hud::GameState();
    std::int32_t current = state != nullptr ? state->GetCurrentPlayerIdx() : -1;
    // When the game state is of type 0 and a player is paying, that player takes the place of the
    // current one, since a trade can then belong to someone whose turn it isn't.
    if (const auto* simulator = static_cast<const Vant::cVNCSimulator*>(gVantor.GetSimulator());
        simulator != nullptr && state != nullptr && state->GetType() == 0 && simulator->GetPayingPlayer() != nullptr) {
        current = simulator->GetPayingPlayer()->GetPlayerID();
    }
    if (current != deal.mFromPlayerID) {
        // The viewer was answering an offer: it goes back refused.
        if (auto* client = static_cast<Vant::cVNCClient*>(deal.mpClient)) {
            // The deal goes back with the same players, lists, cash and cards, and with both
            // closing flags false.
            client->SendProposeTradeMessage(deal.mFromPlayerID, deal.mToPlayerID, deal.mFromPropertyList,
                                            deal.mToPropertyList, deal.mMoney, deal.mNumGOJ, false, false);
        }
        record.mbGoingTrading = false;
    } else {
        VantPrint(u"%ls called the trade off\n", Hud::PlayerName(deal.mFromPlayerID));
        // The accounts are opened again and the trading record is emptied, so the screen starts
        // over without a partner or selected properties.
        if (Vant::cVNCClient* client = Client()) {
            client->OpenAccounts();
        }
        VantorFEng::PopPackage(kPackage);
        record.mbGoingTrading = false;
        record.mbTradingMode = false;
        record.mTradingPlayerID = -1;
        record.mPropertyList = Vant::cVNC_PropertyList{};
        record.mbRestart = true;
        msExternalButtonsEnabled = false;
        msButtonsEnabledChanged = true;
    }
    EnablePointer();
    record.mbLeavingTrading = true;
    deal.mbDataDirty = false;
    record.mbTradingMode = false;
    record.mTradingPlayerID = -1;
    record.mPropertyList = Vant::cVNC_PropertyList{};
    // Still finds its tags here, because the list emptied above is the one in the accounts record
    // and not those of the deal.
    ClearTransferCounters();
    for (std::int32_t i = 0; i < 4; ++i) {
        IgnoreAndHideObject(TradeView::kAddCashGroups[i]);
        IgnoreAndHideObject(TradeView::kAddCashButtons[i]);
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Trading::g_Rejected, false);
    gAudioInterface.PlaySpeech(&Sounds::Voice::Classic::Deal::Cancelled, nullptr);
}
