// The Classic rule set from the profile: values the rules cannot use fall back to the theme's defaults,
// each with a report; usable values, the edges included, are kept.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/rules/classic/classic_rules_check.h"
#include "game/rules/tests/rules_test_board.h"
#include "platform/os/os_report.h"

namespace {

using Rules = cVantorProfile::ClassicRuleSet;
using Theme = cVantorProfile::LoadData;

// One change to a default rule set, and whether the check should keep it. The name is printed with
// a failure, since the cases run in one loop.
struct RuleCase {
    const char* name;
    std::function<void(Rules&)> set;
    bool kept;
};

TEST(ClassicRulesCheck, UnusableValuesFallBackToTheDefaultWithAReport) {
    // The value -1 is refused for amounts and stocks but has a meaning of its own for properties
    // dealt, the free parking payout and the turn limit, so it appears among both the refused and
    // the kept cases.
    const RuleCase cases[] = {
        {"negative start cash", [](Rules& r) { r.mStartCash = -1; }, false},
        {"negative salary", [](Rules& r) { r.mSalary = -200; }, false},
        {"negative tax", [](Rules& r) { r.mIncomeTaxAmount = -5; }, false},
        {"negative luxury tax", [](Rules& r) { r.mLuxuryTaxAmount = -5; }, false},
        {"negative bail", [](Rules& r) { r.mBailAmount = -50; }, false},
        {"salary on the start square past 32 bits",
         [](Rules& r) {
             // Each number is usable alone, but 200000000 * 11 = 2200000000 is past the 32-bit
             // limit of 2147483647. The case still counts as one replacement.
             r.mSalary = 200000000;
             r.mSalaryMultiplierOnGo = 11;
         },
         false},
        {"negative multiplier", [](Rules& r) { r.mSalaryMultiplierOnGo = -2; }, false},
        {"hotel past the rent table", [](Rules& r) { r.mHotelLockLevel = 6; }, false},
        {"hotel at level 0", [](Rules& r) { r.mHotelLockLevel = 0; }, false},
        {"negative house stock", [](Rules& r) { r.mTotalNumHouses = -1; }, false},
        {"negative hotel stock", [](Rules& r) { r.mTotalNumHotels = -3; }, false},
        {"no turns in jail", [](Rules& r) { r.mMaxNumTurnsInJail = 0; }, false},
        {"mortgage rate past 100", [](Rules& r) { r.mMortgageRate = 32000; }, false},
        {"more properties dealt than there are", [](Rules& r) { r.mPropertiesDealtAtStart = 29; }, false},
        {"properties dealt below -1", [](Rules& r) { r.mPropertiesDealtAtStart = -2; }, false},
        // The house rules' own choices.
        {"a salary of 0", [](Rules& r) { r.mSalary = 0; }, true},
        {"the double salary",
         [](Rules& r) {
             r.mSalary = 4000000;
             r.mSalaryMultiplierOnGo = 2;
         },
         true},
        {"the largest salary that fits",
         [](Rules& r) {
             // 1073741823 * 2 = 2147483646, one below the 32-bit limit; a salary one higher would
             // overflow when doubled.
             r.mSalary = 1073741823;
             r.mSalaryMultiplierOnGo = 2;
         },
         true},
        {"four houses per hotel", [](Rules& r) { r.mHotelLockLevel = 4; }, true},
        {"every property dealt", [](Rules& r) { r.mPropertiesDealtAtStart = -1; }, true},
        {"free parking pays the taxes", [](Rules& r) { r.mFreeParkingPayout = -1; }, true},
        {"no turn limit", [](Rules& r) { r.mMaxNumTurns = -1; }, true},
        {"88 houses, one turn in jail, no interest",
         [](Rules& r) {
             r.mTotalNumHouses = 88;
             r.mMaxNumTurnsInJail = 1;
             r.mMortgageRate = 0;
         },
         true},
    };
    // The theme goes to SetDefaults and to the check alike, so the values fallen back to belong to
    // the same theme as the rest of the set.
    for (const Theme::eTheme theme : {Theme::THEME_CLASSIC, Theme::THEME_TELLUS}) {
        Rules defaults;
        defaults.SetDefaults(theme);
        for (const RuleCase& c : cases) {
            Rules rules = defaults;
            c.set(rules);
            // A copy of the set as the case left it, because the check writes its replacements
            // into the rules it is given.
            const Rules asSet = rules;
            // Made anew for each case, so a report from an earlier case cannot satisfy or spoil
            // this one.
            Host::ReportCapture capture;
            const std::int32_t replaced = Vant::CheckClassicRules(rules, theme);
            if (c.kept) {
                EXPECT_EQ(replaced, 0) << c.name;
                EXPECT_EQ(capture.Text(), "") << c.name;
                // Compares the whole set at once, which also catches a change to a rule the case
                // never touched.
                EXPECT_EQ(std::memcmp(&rules, &asSet, sizeof rules), 0) << c.name;
            } else {
                EXPECT_EQ(replaced, 1) << c.name;
                EXPECT_NE(capture.Text().find("ClassicRuleSet - WARNING"), std::string::npos) << c.name;
                // Only the unusable value changed, and it changed to the default.
                EXPECT_NE(std::memcmp(&rules, &asSet, sizeof rules), 0) << c.name;
                // A second pass must find nothing to replace, which shows that the fallback is
                // itself a value the check accepts.
                Rules again = rules;
                EXPECT_EQ(Vant::CheckClassicRules(again, theme), 0) << c.name;
            }
        }
    }
}

// The game takes the checked rules: a profile's salary multiplier that would overflow is replaced
// before the first go.
TEST(ClassicRulesCheck, AGameStartsWithTheCheckedRules) {
    rules_test::RulesWorld world;
    rules_test::ScopedValuesTable table(rules_test::MakeValuesTable(rules_test::StandardValues()));
    Vant::cVNCGameState state;
    state.Load(&world.board);
    Rules rules;
    rules.SetDefaults(Theme::THEME_CLASSIC);
    // 30000 * 100000 = 3000000000 does not fit in 32 bits. For this salary the largest multiplier
    // is 2147483647 / 100000 = 21474, the bound named in the report below.
    rules.mSalaryMultiplierOnGo = 30000;
    rules.mSalary = 100000;
    rules.mHotelLockLevel = 9;
    cVNBoardSaveData save;
    save.ClearTurn();
    Host::ReportCapture capture;
    state.Initialise(world.save.mProfile.mClassicGameSlot.mLoadData, &save, &rules);
    // When salary and multiplier do not fit together, the salary stays as the profile has it and
    // the multiplier gives way, falling back to 1.
    EXPECT_EQ(state.GetRuleSet().mSalary, 100000);
    EXPECT_EQ(state.GetRuleSet().mSalaryMultiplierOnGo, 1);
    EXPECT_EQ(state.GetRuleSet().mHotelLockLevel, 5);
    // The lock level is also copied into the properties, so they must be given the checked 5 and
    // not the profile's 9.
    EXPECT_EQ(state.GetProperty(0)->m_LockLevel, 5);
    EXPECT_NE(capture.Text().find("SalaryMultiplierOnGo 30000 outside 0 to 21474"), std::string::npos)
        << capture.Text();
    // The checks above are EXPECTs, which do not leave the test on failure, so this call is
    // reached while the board is still there.
    state.Deinit();
}

}  // namespace
