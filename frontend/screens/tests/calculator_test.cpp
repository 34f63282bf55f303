#include <gtest/gtest.h>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/FEng/fe_object.h"
#include "frontend/engine/FEng/fe_package.h"
#include "frontend/engine/FEng/fe_script.h"
#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/tests/accounts_fixture.h"
#include "frontend/screens/tests/remote_pointer.h"

namespace ScreenTest {
namespace {

using Calc = cFeCalculator;

class CalculatorTest : public AccountsFixture {
protected:
    cFeCalculator* OpenCalculator(bool fromPlayer, std::int32_t money = 0) {
        cFeAccounts::smAccountsData.mbTradingMode = true;
        cTradingData& deal = cFeTrading::smTradingData;
        deal.Initialise(0, 1, {}, {}, money, 0, &mClient);
        deal.mbMoneyFromPlayer = fromPlayer;
        Show(Calc::kPackage);
        return static_cast<cFeCalculator*>(ScreenOf(Calc::kPackage));
    }
    void Press(std::uint32_t key) { Send(key, Calc::kPackage); }
    void Digit(std::int32_t d) { Press(Calc::kMsgDigits[d]); }
    [[nodiscard]] std::int32_t Deal() const { return cFeTrading::smTradingData.mMoney; }
};

TEST_F(CalculatorTest, DigitsBuildTheAmountSignedByThePayingSide) {
    for (const bool from : {true, false}) {
        SCOPED_TRACE(from);
        cFeCalculator* calc = OpenCalculator(from);
        ASSERT_NE(calc, nullptr);
        EXPECT_TRUE(Calc::smbActive);
        const std::int32_t sign = from ? -1 : 1;
        Digit(1);
        EXPECT_EQ(Deal(), sign * 1);
        Digit(2);
        EXPECT_EQ(Deal(), sign * 12);
        cFeAccounts::smAccountsData.mbDataDirty = false;
        Digit(3);
        EXPECT_EQ(Deal(), sign * 123);
        EXPECT_TRUE(cFeAccounts::smAccountsData.mbDataDirty);
        EXPECT_EQ(calc->Money(), 123);
        Calc::Shutdown();
        Step();
        EXPECT_FALSE(Calc::smbActive);
        EXPECT_EQ(Running(Calc::kPackage), nullptr);
    }
}

TEST_F(CalculatorTest, EditionBoardCountsInWholeSteps) {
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
    const int sounds = gSoundRecording.CountPlayed({"common", "trading_numbers_up"});
    Digit(7);
    EXPECT_EQ(Deal(), -Calc::kLimit);
    EXPECT_EQ(gSoundRecording.CountPlayed({"common", "trading_numbers_up"}), sounds + 1);  // still sounds
    Press(Calc::kMsgDelete);
    EXPECT_EQ(Deal(), -Calc::kLimit / 10);
}

TEST_F(CalculatorTest, EnterPlaysTheEndAndIgnoresKeysUntilItCloses) {
    Show(cFeAccounts2::kPackage);
    FEPackage* accounts = Running(cFeAccounts2::kPackage);
    ASSERT_NE(accounts, nullptr);
    accounts->OldControllers = 0x4;
    accounts->Controllers = 0;
    ASSERT_NE(OpenCalculator(false), nullptr);
    Digit(4);
    Press(Calc::kMsgEnter);
    Digit(9);  // during the end animation
    EXPECT_EQ(Deal(), 4);
    for (int i = 0; i < 6 && Running(Calc::kPackage) != nullptr; ++i) {
        Step();
    }
    EXPECT_EQ(Running(Calc::kPackage), nullptr);
    EXPECT_FALSE(Calc::smbActive);
    EXPECT_EQ(accounts->Controllers, 0x4u);
}

TEST_F(CalculatorTest, ClosesAtOnceOutsideTradingMode) {
    cFeAccounts::smAccountsData.mbTradingMode = false;
    Show(Calc::kPackage);
    Step();
    EXPECT_EQ(Running(Calc::kPackage), nullptr);
    EXPECT_FALSE(Calc::smbActive);
}

TEST_F(CalculatorTest, OnTheDemoPackageThePointerTypesOnTheKeys) {
    ASSERT_NE(OpenCalculator(false), nullptr);
    Plug(0);
    MapPlayers({0});
    gFEngManager.mpFEInterface->SetPointerEnabled(0, true);
    const RemotePointer remote(0);
    const auto press = [&](const char* key) {
        const FEObject* target = Find(Calc::kPackage, key);
        ASSERT_NE(target, nullptr) << key;
        remote.PointAt(target->GetPosition(), true);
        Step();
        remote.PointAt(target->GetPosition(), false);
        Step();
    };
    for (const char* key : {"Key4", "Key0", "Key7", "KeyDelete", "Key5"}) {
        press(key);
    }
    EXPECT_EQ(Deal(), 405);
    press("KeyEnter");
    for (int i = 0; i < 6 && Running(Calc::kPackage) != nullptr; ++i) {
        Step();
    }
    EXPECT_EQ(Running(Calc::kPackage), nullptr);
    EXPECT_EQ(Deal(), 405);
}

}  // namespace
}  // namespace ScreenTest
