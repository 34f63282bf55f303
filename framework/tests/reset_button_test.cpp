/*
 * Drives the static reset and power-off logic of NGCResetButton with simulated presses, and checks
 * when it ends the program and that its shutdown work is done once. Where the process must end,
 * EXPECT_EXIT runs the code in a child, so the parent's flags survive and the child's exit code
 * and stderr are the evidence. The later tests call the same entry points from several threads at
 * once through RaceThreads. The flags are shared by the tests, so those that use them start from
 * ResetFlags.
 */
#include "framework/reset/reset_button.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/services/input_services.h"
#include "platform/os/os_reset.h"
#include "platform/vi/vi.h"
#include "platform/wpad/wpad.h"

namespace {

void ResetFlags() {
    NGCResetButton::ms_bResetDepressed = false;
    NGCResetButton::ms_bInhibitReset = false;
    NGCResetButton::ms_bWantsToReset = false;
    NGCResetButton::ms_bPowerPressed = false;
    NGCResetButton::ms_ShutdownStarted = false;
    NGCResetButton::ms_CheckResetStatusStarted = false;
    NGCResetButton::pCanResetCallBack = nullptr;
    // Reads until the button is up, so that a press raised by an earlier test can't count as one
    // of the next test's.
    while (OSGetResetButtonState()) {
    }
}

class ResetButtonDeathTest : public testing::Test {
protected:
    void SetUp() override { ResetFlags(); }
};

TEST_F(ResetButtonDeathTest, AResetFiresOnTheReleaseOfTheButton) {
    // The exit codes tell the failures apart: 3 means the reset was wanted while the button was
    // still down, 4 that the second check returned without restarting.
    EXPECT_EXIT(
        {
            Host::RaiseResetRequest();
            NGCResetButton::CheckResetStatus();  // sees the button down: nothing yet
            if (NGCResetButton::ms_bWantsToReset) {
                std::exit(3);
            }
            NGCResetButton::CheckResetStatus();  // sees it up: restart
            std::exit(4);
        },
        testing::ExitedWithCode(0), "OSRestart\\(0\\)");
}

TEST_F(ResetButtonDeathTest, AnInhibitedResetWaitsForUpdate) {
    NGCResetButton::InhibitReset(true);
    Host::RaiseResetRequest();
    NGCResetButton::CheckResetStatus();
    NGCResetButton::CheckResetStatus();
    EXPECT_TRUE(NGCResetButton::ms_bWantsToReset);
    EXPECT_FALSE(NGCResetButton::ms_CheckResetStatusStarted);  // a declined press leaves no stuck flag
    // The test never lifts the inhibition, so the restart here comes from Update acting on the
    // pending request.
    EXPECT_EXIT(NGCResetButton::Update(), testing::ExitedWithCode(0), "OSRestart\\(0\\)");
}

TEST_F(ResetButtonDeathTest, APowerPressWaitsWhileTheGameSaysNo) {
    NGCResetButton::Init();
    static bool allow = false;
    NGCResetButton::pCanResetCallBack = [] { return allow; };
    Host::RaisePowerRequest();
    EXPECT_TRUE(NGCResetButton::ms_bPowerPressed);
    NGCResetButton::CheckResetStatus();
    EXPECT_FALSE(NGCResetButton::ms_ShutdownStarted);
    allow = true;
    EXPECT_EXIT(NGCResetButton::CheckResetStatus(), testing::ExitedWithCode(0), "OSShutdownSystem");
}

TEST_F(ResetButtonDeathTest, ShutdownRunsOnce) {
    Host::ResetVideo();
    NGCResetButton::PreResetShutdown();
    const Host::VideoState first = Host::GetVideoState();
    EXPECT_TRUE(first.black);
    EXPECT_EQ(first.retraces, 2u);
    EXPECT_TRUE(WPADIsShutDown());
    NGCResetButton::PreResetShutdown();
    EXPECT_EQ(Host::GetVideoState().flushes, first.flushes);
}

// Starts the threads together, each running body once, and waits for them all.
template <class Body>
void RaceThreads(int threads, const Body& body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            ready.fetch_add(1);
            // Each thread waits until all have counted in; otherwise the first could finish before
            // the last was created and nothing would overlap.
            while (ready.load() < threads) {
            }
            body();
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

struct MotorCounter final : iInputServices {
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override {}
    int GetControllerIndexFromPlayerIndex(int) const override { return -1; }
    bool HardStopMotor(int) override {
        stops.fetch_add(1);
        return true;
    }
    void SpeakerStopAllSounds() override {}
    std::atomic<int> stops{0};
};

constexpr int kRaceRounds = 400;
constexpr int kRaceThreads = 4;

TEST(ResetButtonThreads, TheShutdownRunsOnceWhicheverThreadsAsk) {
    ResetFlags();
    MotorCounter motors;
    ScopedService<iInputServices> input(&motors);
    for (int round = 0; round < kRaceRounds; ++round) {
        // With the flag left set, later rounds would find the shutdown already done and stop no
        // motors.
        NGCResetButton::ms_ShutdownStarted = false;
        RaceThreads(kRaceThreads, [] { NGCResetButton::PreResetShutdown(); });
        // The counter runs on across rounds: 4 stops after round 0, 8 after round 1. Two shutdowns
        // in round 0 would already give 8.
        ASSERT_EQ(motors.stops.load(), 4 * (round + 1)) << "round " << round;
    }
    ResetFlags();
}

std::atomic<int> gChecksInside{0};
std::atomic<int> gMostChecksInside{0};

TEST(ResetButtonThreads, OneCheckAtATimeWhicheverThreadsPoll) {
    ResetFlags();
    NGCResetButton::ms_bPowerPressed = true;
    // Asked inside the check: counts who is in it, then declines the power-off.
    NGCResetButton::pCanResetCallBack = [] {
        const int inside = gChecksInside.fetch_add(1) + 1;
        int most = gMostChecksInside.load();
        // Raises the maximum without losing a larger value from another thread: a failed exchange
        // reloads most, and the loop ends once the stored value is at least inside.
        while (inside > most && !gMostChecksInside.compare_exchange_weak(most, inside)) {
        }
        static volatile int sink = 0;
        for (int spin = 0; spin < 200; ++spin) {
            sink = sink + spin;  // a little time inside the check
        }
        gChecksInside.fetch_sub(1);
        return false;
    };
    for (int round = 0; round < kRaceRounds; ++round) {
        RaceThreads(kRaceThreads, [] { NGCResetButton::CheckResetStatus(); });
    }
    // Exactly 1 also proves that the callback was reached; 0 would mean that no check asked it.
    EXPECT_EQ(gMostChecksInside.load(), 1);
    EXPECT_FALSE(NGCResetButton::ms_ShutdownStarted);
    ResetFlags();
}

// The pattern is anchored at both ends, so a second line in stderr fails it. Exit code 3 would
// mean that neither call ended the process.
TEST(ResetButtonThreads, OnePowerOffWhenTwoThreadsEndTheProgram) {
    // Both threads want to end the process; the first ends it, the other never prints.
    EXPECT_EXIT(
        {
            RaceThreads(2, [] { OSShutdownSystem(); });
            std::exit(3);
        },
        testing::ExitedWithCode(0), "^OSShutdownSystem\n$");
}

}  // namespace
