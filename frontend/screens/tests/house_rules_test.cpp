/*
 * Checks how the house rules screen turns stored settings into choices and back. Opening the
 * screen loads the profile's classic slot into the static table gRules, the page and arrow
 * messages work on that table, and accepting writes it to the slot again. Amounts exist in two
 * scales, plain on the classic board and 10000 times larger on the other, so several tests run a
 * value through both. The tests reach the screen through its messages and read the result from the
 * package's texts and flags, from gRules or from the slot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/hash/fnv.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/setup/house_rules.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/format/locale.h"

namespace house_rules_test {

using namespace ScreenTest;
using Rules = cFeClassicHouseRules;
using RuleSet = cVantorProfile::ClassicRuleSet;
using LoadData = cVantorProfile::LoadData;
constexpr const char* kRules = Rules::kPackage;

// Our house-rules package over the question fixture's board, with the texts of the named choices, a
// classic game on the classic board and money written as in the first country's format.
class HouseRulesTest : public QuestionFixture {
protected:
    void SetUp() override {
        QuestionFixture::SetUp();
        using namespace Vant::Locale;
        // The formats are global pointers, so they are kept here and put back in TearDown;
        // otherwise later tests would write money in this format.
        mSavedCountry = g_pDefaultCountryFormatting;
        mSavedNumber = g_pDefaultNumberFormat;
        mSavedSymbol = g_pDefaultCurrencySymbol;
        g_pDefaultCountryFormatting = &g_EN_GB_CountryFormatting;
        g_pDefaultNumberFormat = &sg_EN_GB_NormalNumberFormat;
        g_pDefaultCurrencySymbol = &g_VantorDollars_CurrencySymbol;
        // The texts differ from their keys, so an expected "Nay" proves that the string table was
        // used.
        LoadStrings({{"Yes", u"Aye"},
                     {"No", u"Nay"},
                     {"TaxCaps", u"All the tolls"},
                     {"Infinite", u"Endless"},
                     {"AllCaps", u"Every one"},
                     {"PAGESLASH", u"%1 of %2"}});
        // The theme and the defaults have to agree, since the theme decides the scale in which
        // amounts are shown and saved.
        Classic().mLoadData.mVantThemeID = LoadData::THEME_CLASSIC;
        Classic().mHouseRules.SetDefaults(LoadData::THEME_CLASSIC);
        ServeDemo(kRules);
    }
    void TearDown() override {
        Vant::Locale::g_pDefaultCountryFormatting = mSavedCountry;
        Vant::Locale::g_pDefaultNumberFormat = mSavedNumber;
        Vant::Locale::g_pDefaultCurrencySymbol = mSavedSymbol;
        QuestionFixture::TearDown();
    }
    // A reference into the profile itself: what a test changes here is what the screen loads when
    // it opens, and what accepting overwrites.
    cVantorProfile::ClassicGameSlot& Classic() { return mProfile.profile.mClassicGameSlot; }
    Rules* Open() {
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_NE(VantorFEng::PushDialogPackage(kRules, false), nullptr);
        return static_cast<Rules*>(ScreenOf(kRules));
    }
    // The rules screen must be open, as the result of ScreenOf is used unchecked.
    void Send(std::uint32_t msg) { ScreenOf(kRules)->BaseNotify(msg, nullptr, 0, Running(kRules)); }
    [[nodiscard]] std::u16string Shown(const char* name) const {
        const FEString* text = FindText(kRules, name);
        return text != nullptr && text->string.Get() != nullptr ? std::u16string(text->string.Get()) : u"<none>";
    }
    [[nodiscard]] std::uint32_t LabelOf(const char* name) const {
        const FEString* text = FindText(kRules, name);
        return text != nullptr ? text->LabelHash : 0;
    }
    // False for a missing object as well, so only a true result proves that it is there.
    [[nodiscard]] bool Hidden(const char* name) const {
        const FEObject* object = Find(kRules, name);
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagHide) != 0;
    }
    [[nodiscard]] bool Ignored(const char* name) const {
        const FEObject* object = Find(kRules, name);
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagIgnore) != 0;
    }
    // Null while no question is open, which is how the tests tell whether the screen asked.
    [[nodiscard]] static cWrapperScalableDialog* Wrapper() { return cWrapperScalableDialog::sm_WrapperInstance; }
    // Reads the static table, not the screen, so it also works when no screen is open.
    [[nodiscard]] static std::uint32_t Current(std::uint32_t rule) { return Rules::gRules[rule].mCurrOption; }

    const Vant::Locale::CountryFormatting* mSavedCountry = nullptr;
    const Vant::Locale::INumberFormat* mSavedNumber = nullptr;
    const Vant::Locale::CurrencySymbol* mSavedSymbol = nullptr;
};

TEST_F(HouseRulesTest, StoredValuesPickTheirChoiceInEitherScaleAndUnknownOnesKeepTheDefault) {
    // One line of the table: store puts the stored value into one field of the rule set, and
    // choice is the index that gRules[rule] must then hold.
    struct Case {
        std::uint32_t rule;
        void (*store)(RuleSet&, std::int32_t);
        std::int32_t stored;
        std::uint32_t choice;
    };
    // These lambdas capture nothing, so they convert to the plain function pointer in Case. The
    // casts narrow the value for the 16-bit fields.
    const auto cash = [](RuleSet& r, std::int32_t v) { r.mStartCash = v; };
    const auto hotel = [](RuleSet& r, std::int32_t v) { r.mHotelLockLevel = static_cast<std::int16_t>(v); };
    const auto twice = [](RuleSet& r, std::int32_t v) { r.mSalaryMultiplierOnGo = static_cast<std::int16_t>(v); };
    const auto parking = [](RuleSet& r, std::int32_t v) { r.mFreeParkingPayout = v; };
    const auto bail = [](RuleSet& r, std::int32_t v) { r.mBailAmount = v; };
    const auto auctions = [](RuleSet& r, std::int32_t v) { r.mForceAuctions = static_cast<std::int16_t>(v); };
    const auto even = [](RuleSet& r, std::int32_t v) { r.mEvenlyBuildHouses = v; };
    const auto turns = [](RuleSet& r, std::int32_t v) { r.mMaxNumTurns = static_cast<std::int16_t>(v); };
    const auto dealt = [](RuleSet& r, std::int32_t v) { r.mPropertiesDealtAtStart = static_cast<std::int16_t>(v); };
    const auto houses = [](RuleSet& r, std::int32_t v) { r.mTotalNumHouses = static_cast<std::int16_t>(v); };
    // 15000000 is 1500 in the larger scale and picks choice 2, while 500 in the plain scale picks
    // choice 0. 1234 fits no choice and falls back to the default, 2. For auctions and even
    // building any value but 0 counts as yes, so 5 and -3 both pick choice 0. A parking payout of
    // -1 is a real choice, the tolls, but a starting cash of -1 is unknown.
    const Case cases[] = {
        {0, cash, 15000000, 2},   {0, cash, 500, 0},    {0, cash, 20000000, 3}, {0, cash, 1234, 2},
        {0, cash, -1, 2},         {3, hotel, 4, 0},     {3, hotel, 5, 1},       {3, hotel, 7, 1},
        {2, twice, 2, 0},         {2, twice, 1, 1},     {2, twice, 3, 1},       {8, parking, -1, 3},
        {8, parking, 2500000, 1}, {8, parking, 250, 1}, {8, parking, 7, 0},     {10, bail, 2000000, 3},
        {12, auctions, 5, 0},     {12, auctions, 0, 1}, {14, even, -3, 0},      {14, even, 0, 1},
        {13, turns, -1, 3},       {13, turns, 50, 1},   {13, turns, 0, 3},      {15, dealt, -1, 3},
        {15, dealt, 3, 0},        {4, houses, 88, 3},   {4, houses, -1, 1},
    };
    for (const Case& c : cases) {
        RuleSet& stored = Classic().mHouseRules;
        // Starts from the defaults again, so a value stored by one case cannot reach the next.
        stored.SetDefaults(LoadData::THEME_CLASSIC);
        c.store(stored, c.stored);
        // gRules keeps its choices between cases, and an unknown value leaves the choice alone.
        // Without this reset, 1234 would keep the 3 that 20000000 picked just before it, instead
        // of the default 2.
        Rules::InitialiseRules();
        Rules::LoadOptions();
        EXPECT_EQ(Current(c.rule), c.choice) << Rules::gRules[c.rule].mName << " holding " << c.stored;
    }
}

TEST_F(HouseRulesTest, AcceptWritesEveryRuleInTheBoardsScaleAndTheStartingCashToEveryPlayer) {
    struct Case {
        std::int32_t theme;
        std::int32_t unit;
    };
    // unit is what one plain unit of money is worth on the board: 2000 in starting cash is saved
    // as 2000 on the first and as 20000000 on the second.
    for (const Case c : {Case{LoadData::THEME_CLASSIC, 1}, Case{LoadData::THEME_TELLUS, 10000}}) {
        Classic().mLoadData.mVantThemeID = c.theme;
        // The classic defaults are used in both passes. In the second the slot therefore holds
        // plain amounts on the large-scale board, and accepting has to convert them: a salary of
        // 200 becomes 2000000.
        Classic().mHouseRules.SetDefaults(LoadData::THEME_CLASSIC);
        Classic().mHouseRules.mStartCash = 15000000;  // the other scale's 1500
        Classic().mHouseRules.mIncomeTaxRate = 17;
        Classic().mFlags = cVantorProfile::kSlotInProgress | Rules::kCustomisedFlag;
        // 5 matches neither expected cash, so a player that accepting skipped would show up below.
        for (cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
            player.m_Money = 5;
        }
        Open();
        EXPECT_EQ(Classic().mFlags, cVantorProfile::kSlotInProgress) << "cleared while the rules are open";
        // The choices are set after Open, because opening loads the table from the slot and would
        // overwrite them.
        Rules::gRules[0].mCurrOption = 3;   // 2000
        Rules::gRules[8].mCurrOption = 3;   // the tolls
        Rules::gRules[13].mCurrOption = 0;  // 25 turns
        Rules::gRules[12].mCurrOption = 0;  // auctions
        Rules::gRules[3].mCurrOption = 0;   // three houses
        Rules::gRules[10].mCurrOption = 3;  // bail 200
        Rules::gRules[15].mCurrOption = 3;  // all dealt
        // Cleared here so that the select sound checked below belongs to the accept message.
        gSoundRecording.Reset();
        Send(Rules::kMsgNext);

        // Fields not set below are compared with what a new RuleSet holds: houses, hotels, turns
        // in jail, mortgage rate, the wage multiplier and even building.
        RuleSet expected;
        // -1 marks the tolls and is not an amount, so it is not multiplied by the unit.
        expected.mFreeParkingPayout = -1;
        expected.mStartCash = 2000 * c.unit;
        expected.mSalary = 200 * c.unit;
        expected.mIncomeTaxAmount = 200 * c.unit;
        expected.mLuxuryTaxAmount = 100 * c.unit;
        expected.mBailAmount = 200 * c.unit;
        // Three houses are saved as 4, since the hotel is the level after the third house.
        expected.mHotelLockLevel = 4;
        expected.mIncomeTaxRate = 17;  // no rule of its own
        expected.mPropertiesDealtAtStart = -1;
        expected.mForceAuctions = 1;
        expected.mMaxNumTurns = 25;
        const RuleSet& saved = Classic().mHouseRules;
        // Both lists name the fields in the same order, and one comparison then prints the whole
        // set on failure. A field added to one list must go to the same place in the other.
        const std::vector<std::int32_t> got = {saved.mFreeParkingPayout,
                                               saved.mStartCash,
                                               saved.mSalary,
                                               saved.mIncomeTaxAmount,
                                               saved.mLuxuryTaxAmount,
                                               saved.mBailAmount,
                                               saved.mHotelLockLevel,
                                               saved.mTotalNumHouses,
                                               saved.mTotalNumHotels,
                                               saved.mIncomeTaxRate,
                                               saved.mMaxNumTurnsInJail,
                                               saved.mMortgageRate,
                                               saved.mPropertiesDealtAtStart,
                                               saved.mSalaryMultiplierOnGo,
                                               saved.mForceAuctions,
                                               saved.mMaxNumTurns,
                                               saved.mEvenlyBuildHouses};
        const std::vector<std::int32_t> want = {expected.mFreeParkingPayout,
                                                expected.mStartCash,
                                                expected.mSalary,
                                                expected.mIncomeTaxAmount,
                                                expected.mLuxuryTaxAmount,
                                                expected.mBailAmount,
                                                expected.mHotelLockLevel,
                                                expected.mTotalNumHouses,
                                                expected.mTotalNumHotels,
                                                expected.mIncomeTaxRate,
                                                expected.mMaxNumTurnsInJail,
                                                expected.mMortgageRate,
                                                expected.mPropertiesDealtAtStart,
                                                expected.mSalaryMultiplierOnGo,
                                                expected.mForceAuctions,
                                                expected.mMaxNumTurns,
                                                expected.mEvenlyBuildHouses};
        EXPECT_EQ(got, want) << "theme " << c.theme;
        for (const cVNBoardSaveData::cPlayerInfo& player : Classic().mSaveData.m_pPlayers) {
            EXPECT_EQ(player.m_Money, 2000 * c.unit);
        }
        // Opening took the customised flag away, and accepting sets it again beside the slot's own
        // flag.
        EXPECT_EQ(Classic().mFlags, cVantorProfile::kSlotInProgress | Rules::kCustomisedFlag);
        EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_Select));
        // The dialog does not leave at once: the package is looked for only after two steps.
        Step();
        Step();
        EXPECT_EQ(Running(kRules), nullptr);
    }
}

// The same stored 15000000 reads as 1500 on the classic board and in full, with the currency sign,
// on the other.
TEST_F(HouseRulesTest, ValuesShowInTheBoardsScaleAndNamedChoicesAsTheirText) {
    Classic().mHouseRules.mFreeParkingPayout = -1;
    Classic().mHouseRules.mStartCash = 15000000;
    Open();
    EXPECT_EQ(Shown("RULE1_TEXT_VALUE"), u"1500");
    EXPECT_EQ(Shown("RULE3_TEXT_VALUE"), u"Nay");  // double wage
    EXPECT_EQ(LabelOf("RULE1_TEXT"), Hash::Fnv1Folded("StartingCash"));
    // Closed without accepting, so the slot keeps its values for the second opening. The new theme
    // is set before that opening, which is when it takes effect.
    VantorFEng::PopDialogPackage(kRules);

    Classic().mLoadData.mVantThemeID = LoadData::THEME_TELLUS;
    Open();
    EXPECT_EQ(Shown("RULE1_TEXT_VALUE"), u"~15,000,000");
    EXPECT_EQ(Shown("RULE2_TEXT_VALUE"), u"~2,000,000");
    EXPECT_EQ(Shown("RULE3_TEXT_VALUE"), u"Nay");
    // Rows count from 1 and rules from 0, three to a page. Two pages on, row 3 is rule 2 * 3 + 2 =
    // 8, free parking; one page further, row 2 is rule 3 * 3 + 1 = 10, bail.
    Send(Rules::kMsgNextPage);
    Send(Rules::kMsgNextPage);
    EXPECT_EQ(Shown("RULE3_TEXT_VALUE"), u"All the tolls") << "the tolls are named on this board too";
    Send(Rules::kMsgNextPage);
    EXPECT_EQ(Shown("RULE2_TEXT_VALUE"), u"~500,000");  // bail
    EXPECT_EQ(Shown("RULE3_TEXT_VALUE"), u"10%");
}

TEST_F(HouseRulesTest, PlusAndMinusWrapAroundTheChoices) {
    Open();
    gSoundRecording.Reset();
    Send(Rules::kMsgMinus[1]);  // salary 200
    Send(Rules::kMsgMinus[1]);
    // The salary starts at choice 2. Two steps down reach choice 0 and the third wraps to the
    // last, 400; one plus then wraps back to 0.
    Send(Rules::kMsgMinus[1]);
    EXPECT_EQ(Shown("RULE2_TEXT_VALUE"), u"400");
    Send(Rules::kMsgPlus[1]);
    EXPECT_EQ(Shown("RULE2_TEXT_VALUE"), u"0");
    // Three minus and one plus make four sounds, so a step that wraps clicks like the others.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_ArrowSelect), 4);

    Send(Rules::kMsgNextPage);  // rules 3 to 5
    // Row 1 now stands for rule 3, which has two choices and starts at 1, four houses. Plus wraps
    // to three houses, the next plus returns to four, and the two minus steps go around once more
    // and end at 1.
    Send(Rules::kMsgPlus[0]);
    EXPECT_EQ(Shown("RULE1_TEXT_VALUE"), u"3");
    Send(Rules::kMsgPlus[0]);
    EXPECT_EQ(Shown("RULE1_TEXT_VALUE"), u"4");
    Send(Rules::kMsgMinus[0]);
    Send(Rules::kMsgMinus[0]);
    EXPECT_EQ(Current(3), 1u);
    // Rule 3 is back where it began, but the salary was left at 0 instead of 200, so a change is
    // reported.
    EXPECT_TRUE(static_cast<Rules*>(ScreenOf(kRules))->WasRuleChanged());
}

// Sixteen rules at three a page make five full pages and a sixth with rule 15 alone.
TEST_F(HouseRulesTest, SixPagesOfThreeWithTheLastHoldingOneRule) {
    Rules* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Shown("TOTALPAGES_TEXT"), u"1 of 6");
    EXPECT_TRUE(Hidden("PREVIOUSPAGEBUTTONGROUP"));
    EXPECT_TRUE(Ignored("PREVIOUSPAGEBUTTONBODY"));
    // The first button follows the way the player is paging: OK at the start, next after going
    // forward, and previous on the last page, where next is hidden.
    EXPECT_EQ(screen->InitialButtonHash(), Rules::kOkButton);
    for (const char* bar : {"RULE1_BAR", "RULE2_BAR", "RULE3_BAR"}) {
        EXPECT_NE(Find(kRules, bar)->Flags & Rules::kBarFlag, 0u) << bar;
    }

    const std::uint32_t init = FEHashUpper("INIT");
    Send(Rules::kMsgNextPage);
    EXPECT_EQ(Shown("TOTALPAGES_TEXT"), u"2 of 6");
    EXPECT_FALSE(Hidden("PREVIOUSPAGEBUTTONGROUP"));
    EXPECT_FALSE(Ignored("PREVIOUSPAGEBUTTONBODY"));
    // A page button that comes back has to stand in its INIT script, not in the one it was left
    // in.
    EXPECT_EQ(Find(kRules, "PREVIOUSPAGEBUTTONBODY")->pCurrentScript->ID, init);
    EXPECT_EQ(screen->InitialButtonHash(), Rules::kNextButton);
    EXPECT_EQ(LabelOf("RULE1_TEXT"), Hash::Fnv1Folded("HousesPerHotel"));

    for (int n = 0; n < 6; ++n) {
        Send(Rules::kMsgNextPage);  // the last two do nothing
    }
    // CurrentPage counts from 0 while the text counts from 1, so 5 goes with "6 of 6".
    EXPECT_EQ(screen->CurrentPage(), 5u);
    EXPECT_EQ(Shown("TOTALPAGES_TEXT"), u"6 of 6");
    EXPECT_EQ(LabelOf("RULE1_TEXT"), Hash::Fnv1Folded("PropDealtAtStart"));
    EXPECT_TRUE(Hidden("RULE2_GROUP"));
    EXPECT_TRUE(Hidden("RULE3_GROUP"));
    EXPECT_TRUE(Ignored("RULE2_BAR"));
    EXPECT_TRUE(Ignored("RULE3_BAR"));
    EXPECT_TRUE(Hidden("NEXTPAGEBUTTONGROUP"));
    EXPECT_EQ(screen->InitialButtonHash(), Rules::kPrevButton);

    Send(Rules::kMsgPrevPage);  // back from the end: the focus waits on previous
    EXPECT_EQ(Find(kRules, "NEXTPAGEBUTTONBODY")->pCurrentScript->ID, init);
    EXPECT_EQ(screen->InitialButtonHash(), Rules::kPrevButton);
    // The rows that the last page hid must return, and row 3 of the fifth page is rule 4 * 3 + 2 =
    // 14.
    EXPECT_FALSE(Hidden("RULE3_GROUP"));
    EXPECT_FALSE(Ignored("RULE3_BAR"));
    EXPECT_EQ(LabelOf("RULE3_TEXT"), Hash::Fnv1Folded("EvenBuildRule"));
}

TEST_F(HouseRulesTest, BackAsksOnlyAfterAChoiceChangedAndDefaultsAloneChangeNothing) {
    // 400 is not the default, so the default message has something to reset on the screen.
    Classic().mHouseRules.mSalary = 400;
    const RuleSet before = Classic().mHouseRules;
    Open();
    Send(Rules::kMsgDefault);
    EXPECT_EQ(Current(1), 2u) << "the screen's choice goes back to the default";
    // Resetting to the defaults does not count as a change: the screen closes without a question,
    // and the slot still holds 400 because nothing was accepted.
    Send(Rules::kMsgBack);
    Finish();
    EXPECT_EQ(Running(kRules), nullptr);
    EXPECT_EQ(Wrapper(), nullptr);
    EXPECT_EQ(Classic().mHouseRules.mSalary, before.mSalary);

    Open();
    Send(Rules::kMsgPlus[2]);
    // Set to true first, so the false seen below must have been written by the screen when it
    // asked.
    ConfirmLoseRuleChange::sOptions = true;
    Send(Rules::kMsgBack);
    ASSERT_NE(Wrapper(), nullptr);
    EXPECT_FALSE(ConfirmLoseRuleChange::sOptions);
    // Button 0 confirms the loss: the rules close and the changed wage rule never reaches the
    // slot.
    Press(Wrapper(), cWrapperScalableDialog::kPackage, 0);
    Finish();
    EXPECT_EQ(Running(kRules), nullptr);
    EXPECT_EQ(Classic().mHouseRules.mSalaryMultiplierOnGo, before.mSalaryMultiplierOnGo);
}

}  // namespace house_rules_test
