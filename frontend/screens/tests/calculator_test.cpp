/*
 * Drives the trading calculator by key messages and by a simulated pointer, and checks the amount
 * it writes into the shared trading deal. The deal and the accounts mode are static data that must
 * be ready before the package is shown, because the screen takes its starting amount from them and
 * closes itself outside trading mode. Each key then updates the deal at once, so tests can read it
 * between presses without waiting for Enter. Two tests use the demo package's real layout to check
 * that its keys are labelled, apart from each other and within the pointer's reach.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/tests/accounts_fixture.h"
#include "frontend/screens/tests/remote_pointer.h"

namespace ScreenTest {
namespace {

using Calc = cFeCalculator;

class CalculatorTest : public AccountsFixture {
protected:
    // Fills in the deal completely before Show, so the screen opens on finished data. The cast is
    // unchecked and relies on this package being run by cFeCalculator; callers test the result for
    // null before using it.
    cFeCalculator* OpenCalculator(bool fromPlayer, std::int32_t money = 0) {
        cFeAccounts::smAccountsData.mbTradingMode = true;
        cTradingData& deal = cFeTrading::smTradingData;
        deal.Initialise(0, 1, {}, {}, money, 0, &mClient);
        deal.mbMoneyFromPlayer = fromPlayer;
        Show(Calc::kPackage);
        return static_cast<cFeCalculator*>(ScreenOf(Calc::kPackage));
    }
    void Press(std::uint32_t key) { Send(key, Calc::kPackage); }
    // Indexes the message table without a range check, so d must be a single digit from 0 to 9.
    void Digit(std::int32_t d) { Press(Calc::kMsgDigits[d]); }
    // The signed amount: negative when the player pays. The screen's own Money() holds the same
    // figure without the sign.
    [[nodiscard]] std::int32_t Deal() const { return cFeTrading::smTradingData.mMoney; }
};

TEST_F(CalculatorTest, DigitsBuildTheAmountSignedByThePayingSide) {
    for (const bool from : {true, false}) {
        SCOPED_TRACE(from);
        cFeCalculator* calc = OpenCalculator(from);
        ASSERT_NE(calc, nullptr);
        EXPECT_TRUE(Calc::smbActive);
        // Money from the player is stored as a negative, so typing 1, 2, 3 gives -1, -12, -123 on
        // the first pass and the positive values on the second.
        const std::int32_t sign = from ? -1 : 1;
        Digit(1);
        EXPECT_EQ(Deal(), sign * 1);
        Digit(2);
        EXPECT_EQ(Deal(), sign * 12);
        // Cleared just before the third digit, so that the flag seen afterwards can only come from
        // that key press.
        cFeAccounts::smAccountsData.mbDataDirty = false;
        Digit(3);
        EXPECT_EQ(Deal(), sign * 123);
        EXPECT_TRUE(cFeAccounts::smAccountsData.mbDataDirty);
        EXPECT_EQ(calc->Money(), 123);
        Calc::Shutdown();
        // After Shutdown one step is enough for the package to be gone, which lets the second pass
        // open a new one.
        Step();
        EXPECT_FALSE(Calc::smbActive);
        EXPECT_EQ(Running(Calc::kPackage), nullptr);
    }
}

TEST_F(CalculatorTest, EditionBoardCountsInWholeSteps) {
    // With theme 0 a typed unit is worth 10000. Typing 5 then 2 makes 52, stored as 520000, and
    // delete drops the last typed digit, 52 to 5, instead of dividing the stored amount down to
    // 52000.
    Vant::GetLoadOptions().mVantThemeID = 0;
    cFeCalculator* calc = OpenCalculator(false);
    ASSERT_NE(calc, nullptr);
    Digit(5);
    EXPECT_EQ(Deal(), 50000);
    Digit(2);
    EXPECT_EQ(Deal(), 520000);
    Press(Calc::kMsgDelete);
    EXPECT_EQ(Deal(), 50000);
    Press(Calc::kMsgDelete);
    Press(Calc::kMsgDelete);  // delete on 0 keeps 0
    EXPECT_EQ(Deal(), 0);
}

TEST_F(CalculatorTest, StartsFromTheDealsAbsoluteAmountAndStopsTakingDigitsAtTheLimit) {
    cFeCalculator* calc = OpenCalculator(true, -Calc::kLimit);
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->Money(), Calc::kLimit);
    // Taken as a baseline, so the check below counts only the sound of the refused digit.
    const int sounds = gSoundRecording.CountPlayed({"common", "trading_numbers_up"});
    Digit(7);
    // A digit that would go past the limit leaves the amount as it was; it is neither cut down nor
    // wrapped round.
    EXPECT_EQ(Deal(), -Calc::kLimit);
    EXPECT_EQ(gSoundRecording.CountPlayed({"common", "trading_numbers_up"}), sounds + 1);  // still sounds
    Press(Calc::kMsgDelete);
    // Delete is a whole division by ten that keeps the sign, and it still works at the limit.
    EXPECT_EQ(Deal(), -Calc::kLimit / 10);
}

TEST_F(CalculatorTest, EnterPlaysTheEndAndIgnoresKeysUntilItCloses) {
    // The accounts package has to be running first, since closing the calculator gives it its
    // controllers back.
    Show(cFeAccounts2::kPackage);
    FEPackage* accounts = Running(cFeAccounts2::kPackage);
    ASSERT_NE(accounts, nullptr);
    // The saved mask is 0x4 and the live one 0, as if input had been taken away. The last check
    // expects the saved mask to be live again.
    accounts->OldControllers = 0x4;
    accounts->Controllers = 0;
    ASSERT_NE(OpenCalculator(false), nullptr);
    Digit(4);
    Press(Calc::kMsgEnter);
    // Had this key been taken, the deal would read 49 instead of 4.
    Digit(9);  // during the end animation
    EXPECT_EQ(Deal(), 4);
    // The step limit makes a screen that never closes fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 6 && Running(Calc::kPackage) != nullptr; ++i) {
        Step();
    }
    EXPECT_EQ(Running(Calc::kPackage), nullptr);
    EXPECT_FALSE(Calc::smbActive);
    EXPECT_EQ(accounts->Controllers, 0x4u);
}

TEST_F(CalculatorTest, ClosesAtOnceOutsideTradingMode) {
    // Shown directly because OpenCalculator would switch trading mode on.
    cFeAccounts::smAccountsData.mbTradingMode = false;
    Show(Calc::kPackage);
    Step();
    EXPECT_EQ(Running(Calc::kPackage), nullptr);
    EXPECT_FALSE(Calc::smbActive);
}

// A key a person cannot read cannot be typed on: each carries its label centred over it.
TEST_F(CalculatorTest, EveryKeyOfTheDemoPackageShowsItsLabel) {
    ASSERT_NE(OpenCalculator(false), nullptr);
    struct Labelled {
        const char* key;
        const char* label;
        std::u16string text;
    };
    const Labelled keys[] = {{"Key0", "KeyLabel0", u"0"},
                             {"Key1", "KeyLabel1", u"1"},
                             {"Key2", "KeyLabel2", u"2"},
                             {"Key3", "KeyLabel3", u"3"},
                             {"Key4", "KeyLabel4", u"4"},
                             {"Key5", "KeyLabel5", u"5"},
                             {"Key6", "KeyLabel6", u"6"},
                             {"Key7", "KeyLabel7", u"7"},
                             {"Key8", "KeyLabel8", u"8"},
                             {"Key9", "KeyLabel9", u"9"},
                             {"KeyDelete", "KeyLabelDelete", u"Del"},
                             {"KeyEnter", "KeyLabelEnter", u"OK"}};
    // Filled in the same order as keys, so found[a] belongs to keys[a] in the overlap message. A
    // missing key ends the test before the two can drift apart.
    std::vector<const FEObject*> found;
    for (const Labelled& k : keys) {
        // The first key goes by the hash the screen starts the keypad from, not by its name.
        const FEObject* key =
            Running(Calc::kPackage)
                ->FindObjectByHash(std::string(k.key) == "Key1" ? Calc::kFirstKey : FEHashUpper(k.key));
        const FEString* label = FindText(Calc::kPackage, k.label);
        ASSERT_NE(key, nullptr) << k.key;
        found.push_back(key);
        ASSERT_NE(label, nullptr) << k.label;
        ASSERT_NE(label->string.Get(), nullptr) << k.label;
        EXPECT_EQ(std::u16string(label->string.Get()), k.text) << k.label;
        EXPECT_EQ(label->GetPosition().x, key->GetPosition().x) << k.label;
        EXPECT_EQ(label->GetPosition().y, key->GetPosition().y) << k.label;
        // Smaller z is nearer the viewer, so a label must lie below its key's z but not under 0.
        EXPECT_LT(label->GetPosition().z, key->GetPosition().z) << k.label << " lies under its key";
        EXPECT_GE(label->GetPosition().z, 0.0f) << k.label << " is nearer than the front end draws";
    }
    // No key covers part of another, where its label or the pointer's press would land on the wrong key.
    for (std::size_t a = 0; a < found.size(); ++a) {
        // Starting at a + 1 compares each pair once: 12 keys give 66 pairs.
        for (std::size_t b = a + 1; b < found.size(); ++b) {
            const FEVector3 one = found[a]->GetPosition();
            const FEVector3 two = found[b]->GetPosition();
            const FEVector3 size = found[a]->GetSize();
            // Positions are centres, so two keys of equal size are clear of each other when the
            // centres are a full width or a full height apart. With a width of 40, centres 40
            // apart only touch. Only the first key's size is used, which relies on the keys being
            // alike.
            EXPECT_TRUE(std::abs(one.x - two.x) >= size.x || std::abs(one.y - two.y) >= size.y)
                << keys[a].key << " and " << keys[b].key;
        }
    }
}

TEST_F(CalculatorTest, OnTheDemoPackageThePointerTypesOnTheKeys) {
    ASSERT_NE(OpenCalculator(false), nullptr);
    Plug(0);
    MapPlayers({0});
    gFEngManager.mpFEInterface->SetPointerEnabled(0, true);
    const RemotePointer remote(0);
    // Press and release each get their own step, so the front end sees the button go down and come
    // up again before the next key. A failed ASSERT leaves only this lambda, and the test carries
    // on.
    const auto press = [&](const char* key) {
        const FEObject* target = Find(Calc::kPackage, key);
        ASSERT_NE(target, nullptr) << key;
        remote.PointAt(target->GetPosition(), true);
        Step();
        remote.PointAt(target->GetPosition(), false);
        Step();
    };
    // The amount runs 4, 40, 407, back to 40 on delete, then 405.
    for (const char* key : {"Key4", "Key0", "Key7", "KeyDelete", "Key5"}) {
        press(key);
    }
    EXPECT_EQ(Deal(), 405);
    press("KeyEnter");
    for (int i = 0; i < 6 && Running(Calc::kPackage) != nullptr; ++i) {
        Step();
    }
    EXPECT_EQ(Running(Calc::kPackage), nullptr);
    // Enter closes the screen and leaves the typed amount in the deal.
    EXPECT_EQ(Deal(), 405);
}

}  // namespace
}  // namespace ScreenTest
