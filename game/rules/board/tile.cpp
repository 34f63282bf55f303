/*
 * Works out what a property square allows and costs: rent, building, selling and mortgaging. Most
 * answers combine the tile's own building level with a walk over the members of its set, and a
 * null set pointer has its own answer in each method. The level also indexes the rent and upgrade
 * tables, from 0 for no buildings to 5. The Can methods only answer; AddBuilding and SellBuilding
 * change the level without consulting them, so the checks have to come first.
 */
#include "game/rules/board/tile.h"

#include "framework/achievements/achievement_manager.h"
#include "framework/text/wide_format.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/vantor_set.h"

void cVNTile::SetName(const char16_t* name) {
    KRELL::Text::Copy(m_szDisplayName, kNameLength, name);
}

void cVNPropertyTile::Create() {
    m_TileType = eTT_Property;
    m_pSceneTile = nullptr;
    m_pOwnedPlayer = nullptr;
    m_Mortgaged = false;
    m_PropertyCondition = 0;
    m_PropertyType = ePT_Site;
    m_Value = 0;
    m_MortgageValue = 0;
    m_TileColour = 0;
    m_pVantor = nullptr;
    for (std::int32_t& rent : m_aRentLevels) {
        rent = 0;
    }
    // One above kMaxLevel, so no level reached through AddBuilding counts as locked until this is
    // set lower.
    m_LockLevel = 6;
}

// Clears the set link, so the set must be attached after this call. Owner, level, mortgage and
// rents are left as they were.
bool cVNPropertyTile::Init(ePropertyType type, std::int32_t value, std::int32_t colour) {
    m_PropertyType = type;
    m_Value = value;
    m_TileColour = colour;
    m_pVantor = nullptr;
    return true;
}

void cVNPropertyTile::SetRentLevels(const std::int32_t (&levels)[kLevels]) {
    for (int i = 0; i < kLevels; ++i) {
        m_aRentLevels[i] = levels[i];
    }
}

// Costs are indexed by the level being reached, so slot 1 is the first house and slot 5 the hotel.
void cVNPropertyTile::SetUpgradeCost(std::int32_t cost) {
    for (std::int32_t& upgrade : m_aUpgradeCosts) {
        upgrade = cost;
    }
}

// Asks about any player, without comparing the holder with this tile's owner.
bool cVNPropertyTile::IsSetComplete() const {
    return m_pVantor != nullptr && m_pVantor->AnyPlayerHoldsVantor();
}

bool cVNPropertyTile::IsConnected(const cVNPropertyTile* other) const {
    return m_pVantor != nullptr && m_pVantor->GetPropertyIndex(other) >= 0;
}

std::int32_t cVNPropertyTile::CountSameOwner(ePropertyType type) const {
    std::int32_t count = 0;
    if (m_pVantor == nullptr) {
        // Without a set the tile counts as just itself, which leaves a station at its base rent.
        return 1;
    }
    for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
        const cVNPropertyTile* member = m_pVantor->m_ppaProperties[i];
        count +=
            member != nullptr && member->m_PropertyType == type && member->m_pOwnedPlayer == m_pOwnedPlayer ? 1 : 0;
    }
    return count;
}

std::int32_t cVNPropertyTile::GetRent(std::int32_t diceTotal) const {
    // A level outside the table falls back to the rent without buildings instead of reading past
    // the array.
    const std::int32_t level = m_PropertyCondition >= 0 && m_PropertyCondition < kLevels ? m_PropertyCondition : 0;
    std::int32_t rent = m_aRentLevels[level];
    switch (m_PropertyType) {
        case ePT_Site:
            // Only a site without buildings is doubled, for example 20 to 40; the rents with
            // buildings are used as they stand.
            if (m_PropertyCondition == 0 && m_pVantor != nullptr && m_pVantor->AnyPlayerHoldsVantor()) {
                rent *= 2;
            }
            break;
        case ePT_Station: {
            const std::int32_t owned = CountSameOwner(ePT_Station);
            // Doubles for each further station of the same owner: a base of 25 gives 25, 50, 100
            // and 200.
            rent *= owned == 2 ? 2 : owned == 3 ? 4 : owned >= 4 ? 8 : 1;
            break;
        }
        case ePT_Utility: {
            const std::int32_t owned = CountSameOwner(ePT_Utility);
            // Replaces the table rent altogether: a total of 7 gives 28 money units with one
            // utility and 70 with two.
            rent = diceTotal * (owned >= 2 ? 10 : 4) * Vant::GetMoneyUnit();
            break;
        }
        default:
            break;
    }
    return rent;
}

// Returns a multiple, not an amount of money. Stations return the number held, an incomplete set
// returns 1, and a whole set of sites returns its level plus 2.
std::int32_t cVNPropertyTile::CalcRentToPay(RentType& type, std::int32_t diceTotal, std::int32_t utilityRent,
                                            std::int32_t hotelLockLevel) const {
    type = rtGeneric;
    if (m_PropertyType == ePT_Station) {
        return CountSameOwner(ePT_Station);
    }
    bool wholeSet = m_pVantor != nullptr;
    for (std::int32_t i = 0; wholeSet && i < m_pVantor->m_NumProperties; ++i) {
        wholeSet =
            m_pVantor->m_ppaProperties[i] != nullptr && m_pVantor->m_ppaProperties[i]->m_pOwnedPlayer == m_pOwnedPlayer;
    }
    if (wholeSet) {
        if (m_PropertyType == ePT_Utility) {
            // A utilityRent of -1 means none was supplied; half the dice total is then used,
            // rounded up, so 7 gives 4.
            return utilityRent == -1 ? (diceTotal + 1) / 2 : utilityRent;
        }
        const std::int32_t level = m_PropertyCondition;
        // Tested before the switch, so a level at the lock is reported as a hotel whatever its
        // number.
        if (level >= m_LockLevel) {
            type = rtHotel;
        } else {
            switch (level) {
                case 0:
                    type = rtVantor;
                    break;
                case 1:
                    type = rtOneHouse;
                    break;
                case 2:
                    type = rtTwoHouses;
                    break;
                case 3:
                    type = hotelLockLevel == 4 ? rtThreeHouses : rtHotel;
                    break;
                default:
                    type = rtHotel;
                    break;
            }
        }
        return level + 2;
    }
    type = m_PropertyType == ePT_Utility ? rtGeneric : rtNormal;
    return 1;
}

std::int32_t cVNPropertyTile::GetRentFromHouses(std::int32_t count) const {
    if (m_PropertyType == ePT_Utility) {
        return GetRent(0);
    }
    // Counts outside the table give 0 here, where GetRent falls back to slot 0.
    return count >= 0 && count < kLevels ? m_aRentLevels[count] : 0;
}

std::int32_t cVNPropertyTile::GetRentFromUtilities(std::int32_t count) const {
    return count >= 0 && count < kLevels ? m_aRentLevels[count] : 0;
}

// Does not look at who owns the set or at the player's money, so true says nothing about either.
bool cVNPropertyTile::CanBuild() const {
    const auto& rules = Vant::GetClassicRules();
    if (m_PropertyType != ePT_Site || m_PropertyCondition >= rules.mHotelLockLevel || m_pVantor == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
        const cVNPropertyTile* other = m_pVantor->m_ppaProperties[i];
        if (other == nullptr || other == this) {
            continue;
        }
        // With even building on, levels 1, 1 and 0 let only the tile at 0 build.
        if (other->m_Mortgaged || (rules.mEvenlyBuildHouses != 0 && other->m_PropertyCondition < m_PropertyCondition)) {
            return false;
        }
    }
    return true;
}

bool cVNPropertyTile::CanSellHouse() const {
    if (m_PropertyType != ePT_Site || m_PropertyCondition < 1 || m_pVantor == nullptr) {
        return false;
    }
    if (Vant::GetClassicRules().mEvenlyBuildHouses != 0) {
        for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
            const cVNPropertyTile* other = m_pVantor->m_ppaProperties[i];
            // The reverse of the building rule: at levels 2, 1 and 1 only the tile at 2 may sell.
            if (other != nullptr && other != this && other->m_PropertyCondition > m_PropertyCondition) {
                return false;
            }
        }
    }
    return true;
}

bool cVNPropertyTile::CanBuySet() const {
    if (m_PropertyType != ePT_Site || m_pVantor == nullptr) {
        return false;
    }
    const std::int32_t lock = Vant::GetClassicRules().mHotelLockLevel;
    for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
        const cVNPropertyTile* member = m_pVantor->m_ppaProperties[i];
        // This walk includes the tile itself, and an empty slot refuses the set, whereas CanBuild
        // skips one.
        if (member == nullptr || member->m_Mortgaged || member->m_PropertyCondition >= lock) {
            return false;
        }
    }
    return true;
}

bool cVNPropertyTile::CanSellSet() const {
    if (m_PropertyType != ePT_Site || m_pVantor == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
        const cVNPropertyTile* member = m_pVantor->m_ppaProperties[i];
        // One member without buildings is enough to refuse, since a sale across the set needs one
        // from each.
        if (member == nullptr || member->m_PropertyCondition < 1) {
            return false;
        }
    }
    return true;
}

bool cVNPropertyTile::CanMortgage() const {
    if (m_Mortgaged) {
        return false;
    }
    if (m_PropertyType == ePT_Site && m_pVantor != nullptr) {
        for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
            const cVNPropertyTile* member = m_pVantor->m_ppaProperties[i];
            // Buildings on any member block the mortgage, not just those on this tile.
            if (member != nullptr && member->m_PropertyCondition > 0) {
                return false;
            }
        }
    }
    return true;
}

bool cVNPropertyTile::AddBuilding() {
    // Limited by the table size only; the house rules' lock level is applied in CanBuild.
    if (m_PropertyCondition >= kMaxLevel) {
        return false;
    }
    // Raised first, so the achievement below is chosen by the level just reached.
    ++m_PropertyCondition;
    if (Vant::IsQVEdition() && m_pOwnedPlayer != nullptr) {
        Vant::gAchievementManager.TriggerAchievement(m_pOwnedPlayer->GetPlayerID(),
                                                     m_PropertyCondition >= m_LockLevel ? 29 : 28, false);
    }
    return true;
}

std::int32_t cVNPropertyTile::SellBuilding() {
    if (m_PropertyCondition <= 0) {
        return 0;
    }
    // Read before the level drops, because the slot belongs to the building being removed. Integer
    // division rounds down: a cost of 75 returns 37.
    const std::int32_t value = m_aUpgradeCosts[m_PropertyCondition] / 2;
    --m_PropertyCondition;
    return value;
}

std::int32_t cVNPropertyTile::GetCostOfNextUpgrade() const {
    if (m_PropertyCondition >= kMaxLevel || m_PropertyCondition < 0) {
        // -1 means there is no next level, so callers must test for it before using the result as
        // a price.
        return -1;
    }
    return m_aUpgradeCosts[m_PropertyCondition + 1];
}

std::int32_t cVNPropertyTile::GetHousesValue() const {
    std::int32_t value = 0;
    for (std::int32_t level = 1; level <= m_PropertyCondition && level < kLevels; ++level) {
        // Halves each level separately to match what repeated SellBuilding calls return: three
        // levels at 75 give 111, not 112.
        value += m_aUpgradeCosts[level] / 2;
    }
    return value;
}

void cVNPropertyTile::SellHousesOnVantor() {
    if (m_PropertyType != ePT_Site || m_pVantor == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < m_pVantor->m_NumProperties; ++i) {
        cVNPropertyTile* member = m_pVantor->m_ppaProperties[i];
        if (member == nullptr) {
            continue;
        }
        // The cast is unchecked, so a non-null owner must really be a cVNPlayerState.
        auto* owner = static_cast<Vant::cVNPlayerState*>(member->m_pOwnedPlayer);
        // SellBuilding lowers the level on each pass, which ends the loop. Buildings on a member
        // without an owner are removed with no payment.
        while (member->m_PropertyCondition > 0) {
            const std::int32_t amount = member->SellBuilding();
            if (owner != nullptr) {
                Vant::cVNGameState::m_sBanker.Pay(owner, amount);
            }
        }
    }
}

std::int32_t cVNPropertyTile::GetUnMortgageValue(std::int32_t percent) const {
    const std::int32_t unit = Vant::GetMoneyUnit();
    // Interest is cut to a whole number. The product stays within 32 bits for the largest table
    // amount, 20,000,000, up to 107 percent.
    const std::int32_t value = m_MortgageValue + (percent * m_MortgageValue) / 100;
    // Rounds to the nearest money unit, halves upward: 750,000 at 10 percent is 825,000, which
    // becomes 830,000 with a unit of 10,000. The unit must not be zero.
    return ((value + unit / 2) / unit) * unit;
}
