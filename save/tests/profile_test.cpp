/*
 * Checks how the save service reaches the one global profile, and which defaults a newly built
 * profile manager holds. The first two tests go through iSaveServices and alter
 * gVantorProfileManager or gVantor, so they restore what they touched for the tests that follow.
 * The others work on local managers or bare profile parts and share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/rules/vantor.h"
#include "save/profile/profile_manager.h"
#include "save/save_services.h"

namespace {

TEST(Profile, TheSaveDataServesTheOneProfile) {
    iSaveServices* save = Service<iSaveServices>::Get();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetSlot(), &gVantorProfileManager.GetSlot());
    gVantorProfileManager.mFlags = 2;
    EXPECT_EQ(save->GetManagerFlags(), 2u);
    // The manager is global, so the flag must not leak into later tests.
    gVantorProfileManager.mFlags = 0;
}

TEST(Profile, TheSaveDataNamesASeatOfTheGameBeingSetUp) {
    iSaveServices* save = Service<iSaveServices>::Get();
    ASSERT_NE(save, nullptr);
    const Vantor::EGameType type = gVantor.m_StartGameOptions.m_GameType;
    // The service picks the slot to name from the game type being set up, so the type is forced to
    // classic and the classic load data is watched. The ASSERT on the service comes before any
    // change, so leaving early there disturbs nothing.
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
    cVantorProfile::LoadData& data = gVantorProfileManager.GetSlot().mClassicGameSlot.mLoadData;
    const cVantorProfile::LoadData before = data;
    save->SetPlayerName(2, u"Ann\\e");
    EXPECT_EQ(std::u16string(data.mPlayerNames[2]), u"Ann\\\\e");  // stored as the profile keeps a backslash
    save->SetDefaultPlayerName(2);                                 // no text table here: the empty default
    EXPECT_EQ(data.mPlayerNames[2][0], 0);
    // There is no seat 9; the call just has to return without harm.
    save->SetPlayerName(9, u"nobody");
    data = before;
    gVantor.m_StartGameOptions.m_GameType = type;
}

TEST(Profile, DefaultsSeatTheStartCashOfTheThemeInTheClassicSave) {
    // Constructing the manager is enough to fill in the defaults; no SetDefaults call is needed.
    cVantorProfileManager manager;
    const cVantorProfile& profile = manager.GetSlot();
    const cVantorProfile::ClassicGameSlot& classic = profile.mClassicGameSlot;
    EXPECT_EQ(classic.mLoadData.GetTheme(), cVantorProfile::LoadData::THEME_TELLUS);
    EXPECT_EQ(classic.mHouseRules.mStartCash, 15000000);
    EXPECT_EQ(classic.mHouseRules.mBailAmount, 500000);
    for (const cVNBoardSaveData::cPlayerInfo& seat : classic.mSaveData.m_pPlayers) {
        EXPECT_EQ(seat.m_Money, 15000000);
    }
    EXPECT_EQ(classic.mSaveData.m_ZiruruCardDeck.m_Seed, -1);
    cVantorProfile::ClassicRuleSet unit;
    // The Cheese theme uses the plain amounts, 1,500 and 200, where Tellus above has 15,000,000
    // for the same start cash.
    unit.SetDefaults(cVantorProfile::LoadData::THEME_CHEESE);
    EXPECT_EQ(unit.mStartCash, 1500);
    EXPECT_EQ(unit.mSalary, 200);
    EXPECT_EQ(unit.mHotelLockLevel, 5);
    EXPECT_EQ(unit.mMaxNumTurns, -1);
}

TEST(Profile, QuickPlayModesHaveTheirOwnRules) {
    cVantorProfileManager manager;
    const cVantorProfile& profile = manager.GetSlot();
    struct Expect {
        std::int16_t rounds, lock, trading, low, high, deflt, frequency;
    };
    // One row for each quick-play mode, in the order of the Expect fields. Trading is on only in
    // the last row, which is also the only one with a trading frequency.
    const Expect expect[3] = {{6, 2, 0, 2, 2, 3, 0}, {9, 2, 0, 1, 3, 3, 0}, {12, 3, 1, 0, 4, 0, 3}};
    for (int t = 0; t < 3; ++t) {
        const cVantorProfile::QuickPlayRuleSet& r = profile.mQuickPlayGameSlots[t].mHouseRules;
        EXPECT_EQ(r.mNumRounds, expect[t].rounds);
        EXPECT_EQ(r.mHotelLockLevel, expect[t].lock);
        EXPECT_EQ(r.mRentForUtilityVantor, -1);
        EXPECT_EQ(r.mTradingEnabled, expect[t].trading);
        EXPECT_EQ(r.mZevaderizOdiveRange[0], expect[t].low);
        EXPECT_EQ(r.mZevaderizOdiveRange[1], expect[t].high);
        EXPECT_EQ(r.mZevaderizOdiveDefault, expect[t].deflt);
        EXPECT_EQ(r.mTradingFrequency, expect[t].frequency);
        EXPECT_EQ(r.mRentType, 1);
        EXPECT_EQ(r.mMinigamesActive, 1);
        // Quick-play seats start with 1,500, unlike the classic seats, which get the scaled
        // amount.
        EXPECT_EQ(profile.mQuickPlayGameSlots[t].mSaveData.m_pPlayers[0].m_Money, 1500);
    }
    cVantorProfile::QuickPlayRuleSet untouched;
    // 99 is a marker: mode 3 does not exist, so SetDefaults must leave the rules as they were.
    untouched.mNumRounds = 99;
    untouched.SetDefaults(3);
    EXPECT_EQ(untouched.mNumRounds, 99);
}

TEST(Profile, MiniGameRotationAndShownPopups) {
    cVantorProfile::MiniGameData rotation;
    // The index starts at 0, so eleven rounds reach the last entry, marked here with 7, and a
    // twelfth wraps back to 0.
    rotation.m_MiniGamePlayOrder[11] = 7;
    for (int i = 0; i < 11; ++i) {
        rotation.NextRound();
    }
    EXPECT_EQ(rotation.GetNextMinigame(), 7);
    rotation.NextRound();
    EXPECT_EQ(rotation.m_CurrentMiniGameIndex, 0);

    cVantorProfile::ShownPopups shown;
    // The record is two 32-bit words. Popup 3 is bit 3 of the low word, and popup 40 is bit 40 -
    // 32 = 8 of the high word. The exact comparisons also show that 64 did not wrap round onto
    // another bit.
    shown.SetShown(3);
    shown.SetShown(40);
    shown.SetShown(64);  // beyond the record: nothing
    EXPECT_EQ(shown.low, 1u << 3);
    EXPECT_EQ(shown.high, 1u << 8);
    EXPECT_TRUE(shown.IsShown(40));
    EXPECT_FALSE(shown.IsShown(41));
    EXPECT_FALSE(shown.IsShown(64));
}

TEST(Profile, HumanSeatsAreCounted) {
    cVantorProfile::LoadData options;
    EXPECT_EQ(options.GetNumberHumanPlayers(), 0);
    options.mPlayerTypes[1] = cVantorProfile::LoadData::ePT_Human;
    options.mPlayerTypes[3] = cVantorProfile::LoadData::ePT_Human;
    // A computer player fills a seat but must not be counted.
    options.mPlayerTypes[2] = cVantorProfile::LoadData::ePT_HardAI;
    EXPECT_EQ(options.GetNumberHumanPlayers(), 2);
}

}  // namespace
