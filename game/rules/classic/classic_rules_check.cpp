#include "game/rules/classic/classic_rules_check.h"

#include <limits>

#include "game/rules/board/tile.h"
#include "game/rules/random/vant_print.h"

namespace Vant {

namespace classic_rules_check_detail {

constexpr std::int64_t kMaxMoney = std::numeric_limits<std::int32_t>::max();

// Puts the default in place of a value outside [low, high] and reports it.
template <class Field>
void CheckRule(const char* name, Field& value, std::int64_t low, std::int64_t high, Field fallback,
               std::int32_t& replaced) {
    if (value >= low && value <= high) {
        return;
    }
    VantPrint(u"ClassicRuleSet - WARNING %hs %d outside %d to %d, using %d\n", name, static_cast<int>(value),
              static_cast<int>(low), static_cast<int>(high), static_cast<int>(fallback));
    value = fallback;
    ++replaced;
}

}  // namespace classic_rules_check_detail

std::int32_t CheckClassicRules(cVantorProfile::ClassicRuleSet& rules, std::int32_t theme) {
    using classic_rules_check_detail::CheckRule;
    using classic_rules_check_detail::kMaxMoney;
    cVantorProfile::ClassicRuleSet defaults;
    defaults.SetDefaults(theme);
    std::int32_t replaced = 0;
    // Money amounts are paid as they are: a negative one would reverse a payment and could overflow cash.
    CheckRule("StartCash", rules.mStartCash, 0, kMaxMoney, defaults.mStartCash, replaced);
    CheckRule("Salary", rules.mSalary, 0, kMaxMoney, defaults.mSalary, replaced);
    CheckRule("IncomeTaxAmount", rules.mIncomeTaxAmount, 0, kMaxMoney, defaults.mIncomeTaxAmount, replaced);
    CheckRule("LuxuryTaxAmount", rules.mLuxuryTaxAmount, 0, kMaxMoney, defaults.mLuxuryTaxAmount, replaced);
    CheckRule("BailAmount", rules.mBailAmount, 0, kMaxMoney, defaults.mBailAmount, replaced);
    // The salary on the start square is the salary times the multiplier: the product must fit.
    const std::int64_t maxMultiplier = rules.mSalary > 0 ? kMaxMoney / rules.mSalary : kMaxMoney;
    CheckRule("SalaryMultiplierOnGo", rules.mSalaryMultiplierOnGo, 0, maxMultiplier, defaults.mSalaryMultiplierOnGo,
              replaced);
    // The hotel level indexes the rent table.
    CheckRule("HotelLockLevel", rules.mHotelLockLevel, 1, cVNPropertyTile::kMaxLevel, defaults.mHotelLockLevel,
              replaced);
    CheckRule("TotalNumHouses", rules.mTotalNumHouses, 0, std::numeric_limits<std::int16_t>::max(),
              defaults.mTotalNumHouses, replaced);
    CheckRule("TotalNumHotels", rules.mTotalNumHotels, 0, std::numeric_limits<std::int16_t>::max(),
              defaults.mTotalNumHotels, replaced);
    CheckRule("MaxNumTurnsInJail", rules.mMaxNumTurnsInJail, 1, std::numeric_limits<std::int16_t>::max(),
              defaults.mMaxNumTurnsInJail, replaced);
    // The unmortgage price adds this percentage of the mortgage value.
    CheckRule("MortgageRate", rules.mMortgageRate, 0, 100, defaults.mMortgageRate, replaced);
    // -1 deals every property out.
    CheckRule("PropertiesDealtAtStart", rules.mPropertiesDealtAtStart, -1, 28, defaults.mPropertiesDealtAtStart,
              replaced);
    return replaced;
}

}  // namespace Vant
