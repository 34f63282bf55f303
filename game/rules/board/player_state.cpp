/*
 * Keeps a seat's cash, its list of properties and the figures worked out from them. A payment runs
 * through Pay, which reports it, debits the payer and credits the payee, or turns to
 * BankruptPlayer when the cash falls short. A purchase runs through BuyProperty, which keeps two
 * records in step: the property's owner pointer and the owners' lists. It moves no money, so the
 * price is left to the caller. The counting methods and the asset sums walk the seat's list.
 */
#include "game/rules/board/player_state.h"

#include <limits>

#include "framework/achievements/achievement_manager.h"
#include "framework/text/wide_format.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"

namespace Vant {

std::int32_t AddMoney(std::int32_t cash, std::int32_t amount) {
    // Adds in 64 bits, where the sum cannot overflow, then clamps: 2,000,000,000 + 200,000,000
    // gives 2,147,483,647 instead of a negative balance.
    const std::int64_t sum = static_cast<std::int64_t>(cash) + amount;
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (sum < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(sum);
}

namespace player_state_detail {
// Every payment is traced, so that a game's log accounts for each seat's cash.
void MoveMoney(const cVNPlayerState& payer, const cVNPlayerState& payee, std::int32_t amount) {
    if (payer.IsBanker()) {
        VantPrint(u"The bank paid %d to player %d\n", amount, payee.GetPlayerID() + 1);
    } else if (payee.IsBanker()) {
        VantPrint(u"Player %d paid %d to the bank\n", payer.GetPlayerID() + 1, amount);
    } else {
        VantPrint(u"Player %d paid %d to player %d\n", payer.GetPlayerID() + 1, amount, payee.GetPlayerID() + 1);
    }
    if (iScreensServices* screens = Service<iScreensServices>::Get()) {
        // The log shows IDs from 1, but the screens service gets them as stored, so the first seat
        // is 0 and the banker -1.
        screens->MoveMoney(payer.GetPlayerID(), payee.GetPlayerID(), amount);
    }
}
}  // namespace player_state_detail

void cVNPlayerState::Create(cVNGameState* gameState) {
    m_pGameState = gameState;
    Init(u"", 0, 0);
}

// Empties the property list without touching the tiles' owner pointers, and keeps m_pGameState.
// The type goes back to human, so SetPlayerType has to come after.
bool cVNPlayerState::Init(const char16_t* name, std::int32_t tokenID, std::int32_t playerID) {
    KRELL::Text::Format(m_szDisplayName, kNameLength, u"%ls", name != nullptr ? name : u"");
    m_TokenID = tokenID;
    m_PlayerID = playerID;
    m_iDieValue = 0;
    m_iDoubleCount = 0;
    m_eJailState = eJS_Enter;
    m_iCurrentCounter = 0;
    m_iSelectedCounter = 0;
    m_bCurrentTileProcessed = false;
    m_bPaysRentThisTurn = true;
    m_iRentRemaining = 0;
    m_iLastRoundRank = -1;
    m_iNumTargetPlayers = 0;
    m_Money = 0;
    m_NumGetOutOfJailCards = 0;
    m_ePlayerType = ePT_Human;
    m_NumOwnedProperties = 0;
    for (cVNPropertyTile*& property : m_apOwnedProperties) {
        property = nullptr;
    }
    m_pCurrentTile = nullptr;
    m_CurrentPlayerStatus = ePS_OnBoard;
    m_TurnsInJail = -1;
    m_bInJail = false;
    return true;
}

void cVNPlayerState::SetMoney(std::int32_t money) {
    m_Money = money;
    // Only the exact balance counts: 2000 less 65 triggers it, 1936 does not.
    if (money == 1935) {
        gAchievementManager.TriggerAchievement(m_PlayerID, 36, false);
    }
}

bool cVNPlayerState::Pay(cVNPlayerState* payee, std::int32_t amount) {
    // Paying the last of the cash is not bankruptcy: 50 owed from 50 leaves 0 and returns true.
    if (m_Money >= amount) {
        player_state_detail::MoveMoney(*this, *payee, amount);
        if (!IsBanker()) {
            SetMoney(m_Money - amount);
        }
        payee->SetMoney(AddMoney(payee->m_Money, amount));
        return true;
    }
    // With 120 in cash and 200 owed, the payee gets 120. The credit reads m_Money, so it has to
    // come before the cash is set to 0.
    player_state_detail::MoveMoney(*this, *payee, m_Money);
    BankruptPlayer();
    payee->SetMoney(AddMoney(payee->m_Money, m_Money));
    m_Money = 0;
    return false;
}

bool cVNPlayerState::BuyProperty(cVNPropertyTile* property) {
    if (property == nullptr) {
        return false;
    }
    // The old owner's list must let go first, or two lists would hold the property; buying what
    // the seat already owns just moves it to the end of its list. The cast relies on owners being
    // cVNPlayerState objects.
    if (auto* owner = static_cast<cVNPlayerState*>(property->m_pOwnedPlayer)) {
        owner->RemoveProperty(property);
    }
    property->m_pOwnedPlayer = this;
    AddProperty(property);
    if (!IsQVEdition() && !IsBanker()) {
        gAchievementManager.TriggerAchievement(m_PlayerID, 1, false);
    }
    // Tested after the owner pointer has changed, so that the check sees the new owner.
    if (property->IsSetComplete()) {
        gAchievementManager.TriggerAchievement(m_PlayerID, 2, false);
        if (property->m_PropertyType == ePT_Utility) {
            gAchievementManager.TriggerAchievement(m_PlayerID, 11, false);
        } else if (property->m_PropertyType == ePT_Station) {
            gAchievementManager.TriggerAchievement(m_PlayerID, 10, false);
        }
    }
    return true;
}

void cVNPlayerState::AddProperty(cVNPropertyTile* property) {
    if (m_NumOwnedProperties < kMaxProperties) {
        m_apOwnedProperties[m_NumOwnedProperties++] = property;
    }
}

void cVNPlayerState::RemoveProperty(cVNPropertyTile* property) {
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        if (m_apOwnedProperties[i] == property) {
            // The last entry fills the gap, which keeps the list packed but not in order: removing
            // A from A, B, C leaves C, B. A forward loop that removes as it goes would skip the
            // moved entry.
            m_apOwnedProperties[i] = m_apOwnedProperties[m_NumOwnedProperties - 1];
            m_apOwnedProperties[--m_NumOwnedProperties] = nullptr;
            return;
        }
    }
}

bool cVNPlayerState::OwnsProperty(const cVNPropertyTile* property) const {
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        if (m_apOwnedProperties[i] == property) {
            return true;
        }
    }
    return false;
}

bool cVNPlayerState::OwnsAVantor() const {
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        const cVNVantor* set = m_apOwnedProperties[i]->m_pVantor;
        if (set != nullptr && set->PlayerHoldsVantor(this)) {
            return true;
        }
    }
    return false;
}

// Spends the card only; the jail fields are left to the caller.
bool cVNPlayerState::UseGetOutOfJailCard() {
    if (m_NumGetOutOfJailCards < 1) {
        return false;
    }
    --m_NumGetOutOfJailCards;
    return true;
}

void cVNPlayerState::ResetDice() {
    for (std::int32_t& die : m_iDice) {
        die = 0;
    }
    m_iDieValue = 0;
    m_iDoubleCount = 0;
}

// m_iCurrentCounter indexes m_aiCounterPositions, whose entries in use end at m_iDieValue; the
// range is tested before the read.
bool cVNPlayerState::IsCurrentCounterOnTile(std::int32_t tile) const {
    return m_iCurrentCounter >= 0 && m_iCurrentCounter < m_iDieValue && m_iCurrentCounter < 40 &&
           m_aiCounterPositions[m_iCurrentCounter] == tile;
}

// Looks from the current step onwards, so squares already passed do not count: with counter 3 and
// die value 7 it reads entries 3 to 6.
bool cVNPlayerState::HasLandedOnTile(std::int32_t tile) const {
    for (std::int32_t i = m_iCurrentCounter < 0 ? 0 : m_iCurrentCounter; i < m_iDieValue && i < 40; ++i) {
        if (m_aiCounterPositions[i] == tile) {
            return true;
        }
    }
    return false;
}

std::int32_t cVNPlayerState::CalcNumUnlockedOwnedProperties() const {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        count += m_apOwnedProperties[i]->m_PropertyCondition < m_apOwnedProperties[i]->m_LockLevel ? 1 : 0;
    }
    return count;
}

// Appends from count on without resetting it, so the caller sets count first and provides the
// room; CalcNumUnlockedOwnedProperties uses the same test and tells how much.
void cVNPlayerState::GetUnlockedProperties(cVNTile** tiles, std::int32_t& count) const {
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        if (m_apOwnedProperties[i]->m_PropertyCondition < m_apOwnedProperties[i]->m_LockLevel) {
            tiles[count++] = m_apOwnedProperties[i];
        }
    }
}

void cVNPlayerState::SetupPropertiesForTrade(cVNTile** tiles, std::int32_t& count) const {
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        tiles[count++] = m_apOwnedProperties[i];
    }
}

// Cash plus what unmortgaged properties add: cash 100 and one property with mortgage value 50 and
// houses worth 100 give 250.
std::int32_t cVNPlayerState::CalcMoneyFromAssets() const {
    std::int32_t total = m_Money;
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        const cVNPropertyTile* property = m_apOwnedProperties[i];
        if (!property->m_Mortgaged) {
            total = AddMoney(total, property->m_MortgageValue);
            if (property->m_PropertyCondition > 0) {
                total = AddMoney(total, property->GetHousesValue());
            }
        }
    }
    return total;
}

// Counts unbuilt properties alone, so the built-up one in the example above adds nothing here and
// the result is 100.
std::int32_t cVNPlayerState::CalcMoneyFromMortgaging() const {
    std::int32_t total = m_Money;
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        const cVNPropertyTile* property = m_apOwnedProperties[i];
        if (!property->m_Mortgaged && property->m_PropertyCondition == 0) {
            total = AddMoney(total, property->m_MortgageValue);
        }
    }
    return total;
}

// Cash is left out in both branches. In quick play each set is summed and multiplied: two
// properties of value 3 give 3 x 1 when the seat has one, 6 x 2 when it holds the set at condition
// 0 and 6 x 3 at condition 1.
std::int32_t cVNPlayerState::CalcTotalWealth() const {
    std::int32_t total = 0;
    if (IsQVEdition()) {
        if (m_pGameState == nullptr) {
            return 0;
        }
        for (std::int32_t i = 0; i < m_pGameState->GetNumVantors(); ++i) {
            const cVNVantor* set = m_pGameState->GetVantor(i);
            if (set == nullptr) {
                continue;
            }
            std::int32_t sum = 0;
            for (std::int32_t k = 0; k < set->m_NumProperties; ++k) {
                const cVNPropertyTile* property = set->m_ppaProperties[k];
                sum += property != nullptr && property->m_pOwnedPlayer == this ? property->m_Value : 0;
            }
            const std::int32_t factor =
                set->PlayerHoldsVantor(this) ? set->m_ppaProperties[0]->m_PropertyCondition + 2 : 1;
            total = AddMoney(total, sum * factor);
        }
        return total;
    }
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        const cVNPropertyTile* property = m_apOwnedProperties[i];
        total = AddMoney(total, property->m_Value - (property->m_Mortgaged ? property->m_MortgageValue : 0) +
                                    property->GetHousesValue());
    }
    return total;
}

// A property at its lock level counts as one hotel and no houses: with level 5, condition 3 is 3
// houses, while condition 5 is none here and 1 in GetNumHotels.
std::int32_t cVNPlayerState::GetNumHouses() const {
    std::int32_t houses = 0;
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        const cVNPropertyTile* property = m_apOwnedProperties[i];
        houses += property->m_PropertyCondition < property->m_LockLevel ? property->m_PropertyCondition : 0;
    }
    return houses;
}

std::int32_t cVNPlayerState::GetNumHotels() const {
    std::int32_t hotels = 0;
    for (std::int32_t i = 0; i < m_NumOwnedProperties; ++i) {
        hotels += m_apOwnedProperties[i]->m_PropertyCondition >= m_apOwnedProperties[i]->m_LockLevel ? 1 : 0;
    }
    return hotels;
}

// Changes the status alone; the properties stay in the list, and Pay hands over the cash itself.
void cVNPlayerState::BankruptPlayer() {
    VantPrint(u"%ls is Bankrupt!\n", m_szDisplayName);
    m_CurrentPlayerStatus = ePS_Bankrupt;
}

}  // namespace Vant
