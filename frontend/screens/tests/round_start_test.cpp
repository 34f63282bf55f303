/*
 * Checks the screen shown before a quick-play round: its text is made from the game state's turn
 * and the rule set's number of rounds, and its Start message moves the game state on and closes
 * the screen. The fixture joins a rule set to the quick-play state, so a test sets both numbers
 * before showing the screen. A second fixture adds drawing for the one test that compares a
 * picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/tests/quick_play_fixture.h"

namespace round_start_test {

using namespace ScreenTest;

class RoundStart : public QuickPlayFixture {
protected:
    void SetUp() override {
        QuickPlayFixture::SetUp();
        // The flag is global and outlives the test, so its value is kept here and put back in
        // TearDown.
        mSavedStorage = gVantor.m_bStorageOperations;
        gVantor.m_bStorageOperations = false;
        // The state holds only a pointer to the rules, so a test may change mRules afterwards and
        // the screen reads the new number.
        mQuick.m_pRuleSet = &mRules;
        LoadStrings({{cFeGetReadyToPlay::kRoundFormat, u"Round %1 of %2"}});
        ServeDemo(cFeGetReadyToPlay::kPackage);
    }
    void TearDown() override {
        gVantor.m_bStorageOperations = mSavedStorage;
        QuickPlayFixture::TearDown();
    }
    [[nodiscard]] std::u16string RoundText() const {
        const FEPackage* round = Running(cFeGetReadyToPlay::kPackage);
        const auto* text = round != nullptr
                               ? static_cast<const FEString*>(round->FindObjectByHash(cFeGetReadyToPlay::kRoundText))
                               : nullptr;
        // "(none)" stands for a screen that is not running, an object not found or a string
        // without text, so a failed comparison prints something readable.
        return text != nullptr && text->string.Get() != nullptr ? text->string.Get() : u"(none)";
    }

    cVantorProfile::QuickPlayRuleSet mRules;
    bool mSavedStorage = true;
};

TEST_F(RoundStart, TheScreenNamesTheRoundOfTheGameAndStartBeginsIt) {
    struct Case {
        std::int32_t turn, rounds;
        std::u16string text;
    };
    // The turn index counts from 0 and the text from 1: turn 11 of 12 rounds reads "Round 12 of
    // 12", the last one.
    for (const Case& c : {Case{0, 8, u"Round 1 of 8"}, Case{11, 12, u"Round 12 of 12"}}) {
        mQuick.m_CurrentTurnIndex = c.turn;
        mRules.mNumRounds = static_cast<std::int16_t>(c.rounds);
        ASSERT_NE(Show(cFeGetReadyToPlay::kPackage), nullptr);
        EXPECT_EQ(RoundText(), c.text);
        ScreenOf(cFeGetReadyToPlay::kPackage)
            ->BaseNotify(cFeGetReadyToPlay::kMsgStart, nullptr, 0, Running(cFeGetReadyToPlay::kPackage));
        // The state changes within the message itself, before any step; the screen goes away only
        // with the step after it.
        EXPECT_EQ(mQuick.GetCurrentState(), Vant::eVNQP_BeginRound);
        Step();
        EXPECT_EQ(Running(cFeGetReadyToPlay::kPackage), nullptr);
        // Moves the state off BeginRound, so the second pass cannot succeed on what the first one
        // left behind.
        mQuick.SetState(Vant::eVNQP_RollDice);
    }
}

class RoundStartPicture : public RoundStart {
protected:
    [[nodiscard]] bool DrawsPictures() const override { return true; }
};

// The disc's package draws the round over its panel and the Start button under it, not an empty screen.
TEST_F(RoundStartPicture, TheRoundAndItsStartShow) {
    mQuick.m_CurrentTurnIndex = 2;
    mRules.mNumRounds = 8;
    ASSERT_NE(Show(cFeGetReadyToPlay::kPackage), nullptr);
    // 24 steps of 50 advance the screen by 1200 in all, a fixed amount, so the same moment is
    // compared with the stored picture on each run.
    for (int i = 0; i < 24; ++i) {
        Step(50);
    }
    EXPECT_EQ(RoundText(), u"Round 3 of 8");
    EXPECT_TRUE(MatchesGolden("round_start"));
}

}  // namespace round_start_test
