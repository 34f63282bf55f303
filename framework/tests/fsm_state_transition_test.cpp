/*
 * Exercises a windup: prods of one kind set its power, updates over time fill its amount and wear
 * the power down, and it ends either complete or failed. The target state follows from that, the
 * new state when complete and the starting one when failed. Time comes only from the cTime passed
 * to Update, so the tests step it by hand and need no real clock.
 */
#include "framework/fsm/state_transition.h"

#include <gtest/gtest.h>

namespace {

// Two different bits, so a windup made for the first must not respond to the second.
constexpr auto kProd = static_cast<ProdTypes::EProdTypes>(1u << 3);
constexpr auto kOtherProd = static_cast<ProdTypes::EProdTypes>(1u << 4);

// Gives the same total for whichever prod is asked about. The tests declare it before the windup
// that is given its address, so it outlives it.
class FixedTotal final : public iStateReactions {
public:
    explicit FixedTotal(float total) : mTotal(total) {}
    float GetWindupTotalAmount(ProdTypes::EProdTypes) const override { return mTotal; }

private:
    float mTotal;
};

cTime Seconds(float s) {
    cTime t;
    t.SetTimeSeconds(s);
    return t;
}

TEST(WindupStateTransition, PowerIsCappedAndOnlyItsOwnProdCounts) {
    WindupStateTransition w;
    // Without a reactions object the total falls back to 1, as the next line checks.
    EXPECT_TRUE(w.Init(PossibleStates::STATE_A, PossibleStates::STATE_B, kProd, nullptr, nullptr));
    EXPECT_EQ(w.GetWindupTotalAmount(), 1.0f);
    w.DoWindup(kProd, 1.0f);
    // The prod asked for 1.0 and was cut to the cap of 0.7.
    EXPECT_EQ(w.GetWindupPower(), 0.7f);
    w.DoWindup(kOtherProd, 0.2f);
    EXPECT_EQ(w.GetWindupPower(), 0.7f);
    w.DoWindup(kProd, 0.2f);
    // A prod replaces the power and is not added to it: 0.2 after 0.7 leaves 0.2, even though that
    // is lower.
    EXPECT_EQ(w.GetWindupPower(), 0.2f);
    EXPECT_TRUE(w.CanBeInterruptedByProd(kOtherProd));
    EXPECT_FALSE(w.CanBeInterruptedByProd(kProd));
}

TEST(WindupStateTransition, WithoutProdsThePowerDecaysAndTheWindupFailsTwoSecondsLater) {
    FixedTotal total(100.0f);  // far from full
    WindupStateTransition w;
    w.Init(PossibleStates::STATE_A, PossibleStates::STATE_C, kProd, nullptr, &total);
    EXPECT_EQ(w.GetWindupTotalAmount(), 100.0f);
    // No prod is given in this test, so 0.7 is the power that the windup has straight after Init.
    float power = 0.7f;
    int updates = 0;
    cTime now(0);
    while (w.GetWindupPower() > 0.03f) {
        now = now + Seconds(0.05f);
        w.Update(now);
        // Each 0.05 s update keeps three quarters of the power: 0.7, 0.525, 0.394 and so on. After
        // ten updates it is about 0.039, after eleven about 0.0296, the first value below 0.03,
        // hence the count checked below.
        power *= 0.75f;
        ++updates;
        ASSERT_FLOAT_EQ(w.GetWindupPower(), power);
    }
    EXPECT_EQ(updates, 11);
    // The time of the update that took the power below 0.03. The two seconds until failure run
    // from about here, so 1.9 s later it is still winding and 2.1 s later it has failed.
    const cTime lastStrong = now;
    w.Update(lastStrong + Seconds(1.9f));
    EXPECT_EQ(w.GetTransitionState(), WindupStateTransition::WINDING_WINDUP);
    w.Update(lastStrong + Seconds(2.1f));
    EXPECT_EQ(w.GetTransitionState(), WindupStateTransition::FAILED_WINDUP);
    w.Update(lastStrong + Seconds(2.2f));
    EXPECT_EQ(w.GetTargetState(), PossibleStates::STATE_A);  // stays where it was
    EXPECT_FALSE(w.HasFinished());
}

TEST(WindupStateTransition, ANearlyFullMeterAlwaysFinishes) {
    // With a total of 1 the done ratio and the windup amount are the same number.
    FixedTotal total(1.0f);
    WindupStateTransition w;
    w.Init(PossibleStates::STATE_A, PossibleStates::STATE_D, kProd, nullptr, &total);
    cTime now(0);
    // At most 200 updates of 0.05 s, ten seconds of windup time, so a meter that stops filling
    // fails the test and does not hang it.
    for (int i = 0; i < 200 && !w.HasFinished(); ++i) {
        // Past 86 % the prods carry no power, so the rest of the way has to be filled by the
        // windup itself.
        w.DoWindup(kProd, w.GetWindupDoneRatio() < 0.86f ? 0.7f : 0.0f);  // stop prodding once 86 % full
        now = now + Seconds(0.05f);
        w.Update(now);
    }
    EXPECT_TRUE(w.HasWindupSuccessfullyCompleted());
    w.Update(now);
    // Exactly the total after one more update, so the amount neither stays short nor runs past it.
    EXPECT_EQ(w.GetCurrentWindupAmount(), 1.0f);
    EXPECT_EQ(w.GetTargetState(), PossibleStates::STATE_D);
}

}  // namespace
