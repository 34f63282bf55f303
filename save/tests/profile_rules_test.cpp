/*
 * Checks the rules a game profile keeps: default values, slot resets, options that follow the
 * language, themes, seat names, passport stamps and the minigame order. Several tests dirty the
 * fields first and then call the profile, so that a value left from construction cannot pass for a
 * rule at work. The profile also reaches globals such as the locale pointers, the text table, the
 * achievement queue and the real clock, so the tests set these up and put back or drain what they
 * changed. Stub services handed to ScopedService take the place of the front end and the
 * controllers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "framework/achievements/achievement_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/services/input_services.h"
#include "framework/text/locale.h"
#include "framework/text/tx_data.h"
#include "game/rules/format/locale.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/services/minigame_services.h"
#include "save/profile/profile_manager.h"
#include "tools/formats/tx_writer.h"

namespace profile_rules_test {

using LoadData = cVantorProfile::LoadData;
namespace Locale = Vant::Locale;

// The locale globals the theme changes, put back after each test.
class ProfileRules : public ::testing::Test {
protected:
    void TearDown() override {
        Locale::g_pDefaultNumberFormat = mNumberFormat;
        Locale::g_pDefaultCurrencySymbol = mCurrency;
        Locale::g_pDefaultCountryFormatting = mCountry;
    }
    // These initialisers run when the fixture object is built, which GoogleTest does anew for each
    // test, so they hold the values from before the body sets a theme. TearDown also runs after a
    // failed ASSERT, so the next test starts from the same pointers.
    const Locale::INumberFormat* mNumberFormat = Locale::g_pDefaultNumberFormat;
    const Locale::CurrencySymbol* mCurrency = Locale::g_pDefaultCurrencySymbol;
    const Locale::CountryFormatting* mCountry = Locale::g_pDefaultCountryFormatting;
};

// Keeps the subtitle settings in the order they arrive, so a test can look at the last one, which
// is the one that stays in force.
class SubtitleRecorder final : public iFrontEndEngineServices {
public:
    void Fade(float, std::uint32_t, bool) override {}
    void SetSubtitles(bool on) override { mCalls.push_back(on); }
    std::vector<bool> mCalls;
};

TEST_F(ProfileRules, DefaultProfile) {
    cVantorProfile p;
    p.mMetaGame.SetStamp(1, 1, 0);
    p.mMetaGame.mbfShownPopups.SetShown(3);
    // 3 sets just the two low bits, while 7 below also sets the next one. Expecting 0 and 4
    // afterwards shows that SetDefaults masks bits out (7 without 3 is 4) and does not store zero.
    p.mClassicGameSlot.mFlags = 3;
    p.mQuickPlayGameSlots[1].mFlags = 7;
    p.SetDefaults();
    for (const LoadData* data : {&p.mClassicGameSlot.mLoadData, &p.mQuickPlayGameSlots[0].mLoadData,
                                 &p.mQuickPlayGameSlots[1].mLoadData, &p.mQuickPlayGameSlots[2].mLoadData}) {
        EXPECT_EQ(data->GetTheme(), LoadData::THEME_TELLUS);
        EXPECT_STREQ(data->mBoardNamesStream, "Tellus");
        EXPECT_EQ(std::vector<std::int32_t>(data->mPlayerTokenID, data->mPlayerTokenID + 4),
                  (std::vector<std::int32_t>{0, 2, 3, 5}));
        EXPECT_EQ(std::count(data->mPlayerTypes, data->mPlayerTypes + 4, LoadData::ePT_Invalid), 4);
        EXPECT_EQ(data->mControllerMode, 1);
    }
    const cVantorProfile::ClassicRuleSet& rules = p.mClassicGameSlot.mHouseRules;
    // The Tellus amounts are the small board amounts times 10,000: a start cash of 1,500 becomes
    // 15,000,000 and a salary of 200 becomes 2,000,000. The seats of the classic save must start
    // with the same cash as the rule.
    EXPECT_EQ(std::vector<std::int32_t>(
                  {rules.mStartCash, rules.mSalary, rules.mIncomeTaxAmount, rules.mLuxuryTaxAmount, rules.mBailAmount}),
              (std::vector<std::int32_t>{15000000, 2000000, 2000000, 1000000, 500000}));
    for (const cVNBoardSaveData::cPlayerInfo& player : p.mClassicGameSlot.mSaveData.m_pPlayers) {
        EXPECT_EQ(player.m_Money, 15000000);
    }
    EXPECT_EQ(p.mQuickPlayGameSlots[0].mHouseRules.mNumRounds, 6);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mHouseRules.mNumRounds, 9);
    EXPECT_EQ(p.mQuickPlayGameSlots[2].mHouseRules.mNumRounds, 12);
    EXPECT_EQ(p.mClassicGameSlot.mFlags, 0u);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mFlags, 4u);  // only the two known bits are cleared
    EXPECT_EQ(p.mMetaGame.mNumStamps, 0);
    EXPECT_EQ(p.mMetaGame.mStamps[0].mPropertyIndex, -1);
    EXPECT_EQ(p.mMetaGame.mn16UnlockedMinigames, 1);
    EXPECT_EQ(p.mMetaGame.mbfShownPopups.low, 0u);
}

TEST_F(ProfileRules, AFreshGameResetsOnlyItsOwnSlot) {
    cVantorProfile p;
    p.SetDefaults();
    // Takes auto& because the classic and quick-play slots are different types that share these
    // fields. Each value differs from the default, so a field that the reset skips shows up.
    const auto spoil = [](auto& slot) {
        slot.mFlags = 7;
        slot.mLoadData.mVantThemeID = LoadData::THEME_ICE;
        slot.mLoadData.mPlayerTypes[2] = LoadData::ePT_Human;
        slot.mLoadData.mControllerMode = 0;
        slot.mHouseRules.mHotelLockLevel = 3;
    };
    spoil(p.mClassicGameSlot);
    for (cVantorProfile::QuickPlayGameSlot& slot : p.mQuickPlayGameSlots) {
        spoil(slot);
        slot.mMiniGameData.m_CurrentMiniGameIndex = 6;
    }
    p.mClassicGameSlot.mHouseRules.mStartCash = 1;

    // -1 selects the classic slot, and 0 to 2 select a quick-play slot.
    p.ResetGameSlot(-1);
    EXPECT_EQ(p.mClassicGameSlot.mFlags, 4u);
    EXPECT_EQ(p.mClassicGameSlot.mLoadData.GetTheme(), LoadData::THEME_TELLUS);
    EXPECT_EQ(p.mClassicGameSlot.mLoadData.mPlayerTypes[2], LoadData::ePT_Invalid);
    EXPECT_EQ(p.mClassicGameSlot.mLoadData.mControllerMode, 1);
    EXPECT_EQ(p.mClassicGameSlot.mHouseRules.mHotelLockLevel, 5);
    EXPECT_EQ(p.mClassicGameSlot.mHouseRules.mStartCash, 15000000);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mFlags, 7u) << "the quick-play slots are not touched";

    p.ResetGameSlot(1);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mFlags, 4u);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mLoadData.mPlayerTypes[2], LoadData::ePT_Invalid);
    // Nine rounds and a hotel lock of 2 are the rules of quick-play slot 1 itself. The classic
    // lock is 5, so defaults taken from the wrong rule set would fail here.
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mHouseRules.mNumRounds, 9);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mHouseRules.mHotelLockLevel, 2);
    EXPECT_EQ(p.mQuickPlayGameSlots[1].mMiniGameData.m_CurrentMiniGameIndex, 0) << "a new order starts at 0";
    EXPECT_EQ(p.mQuickPlayGameSlots[0].mFlags, 7u);
    EXPECT_EQ(p.mQuickPlayGameSlots[2].mMiniGameData.m_CurrentMiniGameIndex, 6);

    // One step outside the range -1 to 2 on either side. Slots 0 and 2 still hold the spoiled
    // flags, so they would reveal a reset that clamped the index instead of ignoring it.
    for (const std::int32_t wrong : {-2, 3}) {
        p.ResetGameSlot(wrong);
    }
    EXPECT_EQ(p.mQuickPlayGameSlots[0].mFlags, 7u);
    EXPECT_EQ(p.mQuickPlayGameSlots[2].mFlags, 7u);
}

TEST_F(ProfileRules, DefaultOptionsFollowTheLanguageOnceTheLocaleExists) {
    cVantorProfile p;
    p.mOptions.mFlags = 2;
    p.SetDefaults();
    EXPECT_EQ(p.mOptions.mFlags, 2u);  // no locale module yet: untouched

    // From here on a locale module exists, so SetDefaults also sets the options. The recorder is
    // declared before the ScopedService that points to it and so is destroyed after it.
    KRELL::Modules::Locale locale;
    SubtitleRecorder frontEnd;
    ScopedService<iFrontEndEngineServices> scoped(&frontEnd);
    struct Case {
        const char* language;
        std::uint32_t before, after;
    };
    // In every row bit 1 ends clear and bit 2 ends set. Swedish and Finnish also turn bit 0 on,
    // whereas English keeps it as it was: 2 becomes 4, but 3 becomes 5.
    for (const Case& c : {Case{"SV-SE", 2, 5}, Case{"FI-FI", 0, 5}, Case{"EN-GB", 2, 4}, Case{"EN-GB", 3, 5}}) {
        locale.Language().Set(c.language);
        p.mOptions.mFlags = c.before;
        frontEnd.mCalls.clear();
        p.SetDefaults();
        EXPECT_EQ(p.mOptions.mFlags, c.after) << c.language << " " << c.before;
        // An ASSERT, because calling back() on an empty vector is undefined. Only the last call is
        // compared, so SetDefaults may report more than once, but it must end on the value of bit
        // 0.
        ASSERT_FALSE(frontEnd.mCalls.empty());
        EXPECT_EQ(frontEnd.mCalls.back(), (c.after & 1u) != 0);
    }
}

TEST_F(ProfileRules, ThemesByNameAndWhatTheyBring) {
    LoadData data;
    data.SetTheme("deco");
    EXPECT_EQ(data.GetTheme(), LoadData::THEME_DECO);
    data.SetTheme("Ice");
    EXPECT_EQ(data.GetTheme(), LoadData::THEME_ICE);
    // An unknown name leaves the theme chosen before it, here Ice, instead of falling back to a
    // default.
    data.SetTheme("Nowhere");
    EXPECT_EQ(data.GetTheme(), LoadData::THEME_ICE);
    EXPECT_STREQ(data.GetThemeName(), "Ice");
    // Theme numbers outside the known range, on either side, give a fixed text and are not used as
    // an index.
    EXPECT_STREQ(cVantorProfile::GetBoardStreamNameFromTheme(9), "Unknown");
    EXPECT_STREQ(cVantorProfile::GetBoardStreamNameFromTheme(-1), "Unknown");

    KRELL::Modules::Locale locale;
    // The country formatting is set to French by hand and stays so for every row, also the EN-US
    // ones. The expected number formats are therefore all French: they follow the country
    // formatting and the theme, while the language decides only the currency.
    Locale::g_pDefaultCountryFormatting = &Locale::g_FR_FR_CountryFormatting;
    struct Case {
        const char* language;
        LoadData::eTheme theme;
        const Locale::CurrencySymbol* currency;
        const Locale::INumberFormat* format;
    };
    const Case cases[] = {
        {"EN-US", LoadData::THEME_ICE, &Locale::g_USD_CurrencySymbol, &Locale::sg_FR_FR_NormalNumberFormat},
        {"FR-FR", LoadData::THEME_ICE, &Locale::g_VantorDollars_CurrencySymbol, &Locale::sg_FR_FR_NormalNumberFormat},
        {"EN-US", LoadData::THEME_TELLUS, &Locale::g_VantorDollars_CurrencySymbol,
         &Locale::sg_FR_FR_CompressedNumberFormat},
        {"FR-FR", LoadData::THEME_TELLUS, &Locale::g_VantorDollars_CurrencySymbol,
         &Locale::sg_FR_FR_CompressedNumberFormat},
    };
    // The rows share one LoadData and the same globals, so each SetTheme must overwrite what the
    // row before left. Row two, for example, has to replace the dollar symbol that row one
    // installed.
    for (const Case& c : cases) {
        locale.Language().Set(c.language);
        data.SetTheme(c.theme);
        EXPECT_EQ(Locale::g_pDefaultCurrencySymbol, c.currency) << c.language << " " << c.theme;
        EXPECT_EQ(Locale::g_pDefaultNumberFormat, c.format) << c.language << " " << c.theme;
    }
}

TEST_F(ProfileRules, SeatNamesDoubleBackslashesAndStayTerminated) {
    LoadData data;
    struct Case {
        std::u16string given, stored;
    };
    const std::u16string letters126(126, u'a');
    // A seat holds 127 characters and a terminator. After 126 letters a doubled backslash would
    // need 128, so the name ends there, and the Z is dropped too although one place is free. After
    // 125 letters the pair fills 127 exactly, and only the Z is lost.
    const Case cases[] = {
        {std::u16string(200, u'a'), std::u16string(127, u'a')},
        {u"A\\B", u"A\\\\B"},
        {letters126 + u"\\Z", letters126},  // a doubled backslash that would not fit whole ends the name
        {letters126.substr(1) + u"\\Z", letters126.substr(1) + u"\\\\"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        data.SetPlayerName(2, c.given.c_str());
        EXPECT_EQ(std::u16string(data.mPlayerNames[2]), c.stored);
    }
    data.SetPlayerName(4, u"nobody");  // no such seat: nothing written
    data.SetPlayerName(-1, u"nobody");
    EXPECT_EQ(std::u16string(data.mPlayerNames[3]), u"");

    data.SetDefaultPlayerName(1);  // no text table: an empty name
    EXPECT_EQ(data.mPlayerNames[1][0], 0);
    // The default name comes from the table's P%1 text, with %1 replaced by the seat index plus
    // one, so seat 1 reads "Seat 2". Its backslash is doubled just as in a name that is typed in.
    Tools::TxWriter table;
    table.Add("P%1", u"Seat %1 \\ x");
    std::vector<std::uint8_t> bytes = table.Build();
    ASSERT_GE(KRELL::TxData::Instance().OnLoad(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "t.tx"), 0);
    data.SetDefaultPlayerName(1);
    // Unloading before the comparison shows that the seat keeps its own text and does not depend
    // on the table. The vector has to live until this call, which takes the same pointer as
    // OnLoad.
    KRELL::TxData::Instance().OnUnload(bytes.data());
    EXPECT_EQ(std::u16string(data.mPlayerNames[1]), u"Seat 2 \\\\ x");
}

// Gives each player the controller of the same number, so player 0 maps to index 0, the one that
// TakeAwards marks as initialised.
class Controllers final : public iInputServices {
public:
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    [[nodiscard]] int GetControllerIndexFromPlayerIndex(int player) const override { return player; }
    bool HardStopMotor(int) override { return false; }
    void SpeakerStopAllSounds() override {}
};

// Returns the achievements waiting to be unlocked and empties the queue, so each call sees just
// what was added since the last one. The ids are copied before Init clears the queue, and the
// initialised flag is set again after it, ready for the next stamp.
std::vector<std::uint32_t> TakeAwards() {
    Vant::cVNAchievementManager& m = Vant::gAchievementManager;
    std::vector<std::uint32_t> awards;
    for (int i = 0; i < m.m_NumWaitingUnlocks; ++i) {
        awards.push_back(m.m_WaitingUnlocks[i].achievement);
    }
    m.Init();
    m.m_bPlayerInitialised[0] = true;
    return awards;
}

TEST(Passport, StampsLevelsAndAchievements) {
    Controllers controllers;
    ScopedService<iInputServices> scoped(&controllers);
    // The result is dropped: this call clears what earlier tests may have queued and sets the flag
    // before the first stamp.
    TakeAwards();
    cVantorProfile::MetaGame passport;
    EXPECT_EQ(passport.GetNumStampsNeededForNextPassportLevel(), 6);
    std::vector<std::pair<int, std::vector<std::uint32_t>>> awarded;  // stamp count, awards on that stamp
    std::vector<int> levels;
    // 252 stamps are 28 properties on each of 9 boards, filled board by board: n = 30 gives
    // property 2 on board 1.
    for (int n = 0; n < 252; ++n) {
        ASSERT_TRUE(passport.SetStamp(n % 28, n / 28, 0)) << n;
        std::vector<std::uint32_t> awards = TakeAwards();
        if (!awards.empty()) {
            awarded.emplace_back(n + 1, awards);
        }
        levels.push_back(passport.GetPassportLevel());
        if (n + 1 == 224) {
            EXPECT_EQ(passport.GetNumStampsNeededForNextPassportLevel(), 28);
        }
    }
    // Achievement 33 comes at each of the first seven level thresholds and 34 at the last one. An
    // award on any other stamp would add a pair and fail the comparison.
    EXPECT_EQ(awarded,
              (std::vector<std::pair<int, std::vector<std::uint32_t>>>{
                  {6, {33}}, {22, {33}}, {56, {33}}, {84, {33}}, {112, {33}}, {168, {33}}, {224, {33}}, {252, {34}}}));
    // levels[k] is the level after k + 1 stamps, so these pairs straddle a threshold: five stamps
    // give level 0 and six give level 1, 223 give level 6 and 224 give level 7.
    EXPECT_EQ(levels[4], 0);
    EXPECT_EQ(levels[5], 1);
    EXPECT_EQ(levels[222], 6);
    EXPECT_EQ(levels[223], 7);
    EXPECT_EQ(passport.GetNumStampsNeededForNextPassportLevel(), 0);
    // The loop stopped at board 8, so this stamp is not a duplicate; it is refused because of the
    // full count.
    EXPECT_FALSE(passport.SetStamp(0, 9, 0));  // full
    EXPECT_EQ(passport.mNumStamps, 252);

    cVantorProfile::MetaGame fresh;
    EXPECT_TRUE(fresh.SetStamp(3, 4, 0));
    EXPECT_FALSE(fresh.SetStamp(3, 4, 0));  // held already
    EXPECT_TRUE(fresh.IsStampSet(3, 4));
    EXPECT_FALSE(fresh.IsStampSet(4, 3));
    EXPECT_EQ(fresh.mNumStamps, 1);
    fresh.mNumStamps = -5;
    EXPECT_EQ(fresh.GetPassportLevel(), cVantorProfile::NO_PASSPORT);
}

TEST(MiniGameRotation, NoNeighboursOfOneKindAndTheSameClockGivesTheSameOrder) {
    // The clock is global and is put back after the loop. Only EXPECT checks stand in between, so
    // a failed one does not skip the restore.
    const cTime saved = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL];
    std::vector<std::vector<std::int32_t>> orders;
    for (const std::int32_t ms : {0, 1, 500, 1023, 1024, 777}) {
        // Dividing by 3 gives ms back, and the extra 2 shows that the remainder is dropped: 500
        // becomes 1502, which still counts as 500.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL] = cTime(ms * 3 + 2);
        cVantorProfile::MiniGameData rotation;
        rotation.m_CurrentMiniGameIndex = 5;
        rotation.RandomiseMinigameOrder();
        EXPECT_EQ(rotation.m_CurrentMiniGameIndex, 0);
        // The shuffle leaves the table position 1140 past the low ten bits of the time: 777 ends
        // at 1917, and 1024 ends at 1140, just like 0.
        EXPECT_EQ(RandTablePos, static_cast<std::uint32_t>(ms & 1023) + 1140u);
        std::vector<std::int32_t> order(rotation.m_MiniGamePlayOrder, rotation.m_MiniGamePlayOrder + 12);
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // The sorted copy must read 0 to 11, which proves that each minigame occurs exactly once.
        // Adding 11 modulo 12 gives the entry before, and entry 11 for i = 0, so the kinds must
        // also differ where the rotation wraps round.
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
            EXPECT_NE(kaeMiniGameTypes[order[static_cast<std::size_t>(i)]],
                      kaeMiniGameTypes[order[static_cast<std::size_t>((i + 11) % 12)]]);
        }
        orders.push_back(order);
    }
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL] = saved;
    EXPECT_EQ(orders[0], orders[4]);  // 1024 ms on: the same table position
    EXPECT_NE(orders[0], orders[2]);
    EXPECT_NE(orders[0], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    cVantorProfile::MiniGameData rotation;
    rotation.m_CurrentMiniGameIndex = 4;
    // Twelve rounds are one full turn, so the index goes from 4 up to 11, wraps to 0 and comes
    // back to 4.
    for (int i = 0; i < 12; ++i) {
        rotation.NextRound();
    }
    EXPECT_EQ(rotation.m_CurrentMiniGameIndex, 4);
}

}  // namespace profile_rules_test
