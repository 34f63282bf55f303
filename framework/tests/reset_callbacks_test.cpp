/*
 * Checks what a reset press, the final shutdown and a disc error ask of the input and audio
 * services, and in which order. A Recorder is installed in the service slots through ScopedService
 * and writes each request as text into one list, which the tests compare as a whole, so an extra,
 * absent or misplaced call fails. The reset and pause flags are static, so tests clear them around
 * the calls that depend on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/flow/game_state.h"
#include "framework/reset/reset_button.h"
#include "framework/reset/runtime_error_handler.h"
#include "framework/services/game_audio_services.h"
#include "framework/services/input_services.h"
#include "platform/os/os_interrupt_lock.h"

namespace reset_callbacks_test {

// Records, in one list, what the reset handling asks of input and audio.
struct Recorder final : iInputServices, iGameAudioServices {
    void InputManagerInit() override {}
    void InputManagerUpdate() override {}
    void StopAllRumble() override { calls.push_back("StopAllRumble"); }
    int GetControllerIndexFromPlayerIndex(int) const override { return -1; }
    bool HardStopMotor(int controller) override {
        calls.push_back("HardStopMotor " + std::to_string(controller));
        // The signal listener stops the same motors with interrupts masked: so must everyone else.
        std::thread([this] {
            // The attempt is made from a second thread because it has to fail while the caller
            // holds the lock. If it succeeds, the motor was stopped with interrupts unmasked.
            // Joining at once keeps the caller inside HardStopMotor during the attempt and keeps
            // the counter free of races.
            if (Host::InterruptLock().try_lock()) {
                Host::InterruptLock().unlock();
                ++unmaskedStops;
            }
        }).join();
        return true;
    }
    void SpeakerStopAllSounds() override { calls.push_back("SpeakerStopAllSounds"); }
    void HoldSnapshot(std::uint32_t snapshot, float fade) override {
        // A different snapshot or a fade other than zero is logged with a question mark, so the
        // list comparison fails on wrong arguments as well as on wrong order.
        calls.push_back(snapshot == audio::helper::MakeHash("mute-all") && fade == 0.0f ? "Hold mute-all" : "Hold ?");
    }
    void ReleaseSnapshot(std::uint32_t snapshot, float fade) override {
        calls.push_back(snapshot == audio::helper::MakeHash("mute-all") && fade == 0.0f ? "Release mute-all"
                                                                                        : "Release ?");
    }

    std::vector<std::string> calls;
    int unmaskedStops = 0;
};

TEST(ResetCallbacks, APressQuietsRumbleAudioAndSpeakerInThatOrder) {
    Recorder recorder;
    ScopedService<iInputServices> input(&recorder);
    ScopedService<iGameAudioServices> audio(&recorder);
    NGCResetButton::ms_bWantsToReset = false;
    Reset_Callback();
    const std::vector<std::string> expected = {"StopAllRumble", "Hold mute-all", "SpeakerStopAllSounds"};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_FALSE(NGCResetButton::ms_bWantsToReset);  // the poll carries out the reset, not the callback
}

TEST(ResetCallbacks, ShutdownStopsTheMotorsFromTheLastController) {
    Recorder recorder;
    ScopedService<iInputServices> input(&recorder);
    // If an earlier test had left this set, PreResetShutdown would skip its work and the list
    // would stay empty.
    NGCResetButton::ms_ShutdownStarted = false;
    NGCResetButton::PreResetShutdown();
    const std::vector<std::string> expected = {"HardStopMotor 3", "HardStopMotor 2", "HardStopMotor 1",
                                               "HardStopMotor 0"};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(recorder.unmaskedStops, 0);
    NGCResetButton::ms_ShutdownStarted = false;
}

TEST(ResetCallbacks, ADiscErrorFreezesTheGameAndItsEndResumesIt) {
    Recorder recorder;
    ScopedService<iInputServices> input(&recorder);
    ScopedService<iGameAudioServices> audio(&recorder);
    GameState::ResetPauseFlags();
    RunTimeErrorHandler_Begin();
    EXPECT_TRUE(GameState::IsPlatformTRCPaused());
    EXPECT_TRUE(GameState::IsPaused());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"StopAllRumble", "Hold mute-all"}));
    RunTimeErrorHandler_End();
    EXPECT_FALSE(GameState::IsPaused());
    // The end of the error adds just the release to the list; no input call follows it.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"StopAllRumble", "Hold mute-all", "Release mute-all"}));
    GameState::ResetPauseFlags();
}

TEST(ResetCallbacks, NothingInstalledIsNotAFault) {
    // No ScopedService is made in this test, so the handlers run without the recorder. The pause
    // must still be lifted and the shutdown flag still set.
    RunTimeErrorHandler_Begin();
    RunTimeErrorHandler_End();
    EXPECT_FALSE(GameState::IsPaused());
    Reset_Callback();
    NGCResetButton::ms_ShutdownStarted = false;
    NGCResetButton::PreResetShutdown();
    EXPECT_TRUE(NGCResetButton::ms_ShutdownStarted);
    NGCResetButton::ms_ShutdownStarted = false;
}

}  // namespace reset_callbacks_test
