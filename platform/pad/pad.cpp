/*
 * Keeps the last motor command and a running count for each channel in atomics, which
 * PADControlMotor writes and Host::PadMotor reads back; the set-up calls do nothing.
 */
#include "platform/pad/pad.h"

#include <atomic>

namespace pad {

struct Motor {
    std::atomic<std::uint32_t> lastCommand{PAD_MOTOR_STOP};
    std::atomic<std::uint32_t> commands{0};
};

Motor gMotors[PAD_MAX_CONTROLLERS];

}  // namespace pad

bool PADInit() {
    return true;
}
void SISetSamplingRate(std::uint32_t) {}

void PADControlMotor(std::int32_t chan, std::uint32_t command) {
    if (chan < 0 || chan >= PAD_MAX_CONTROLLERS) {
        return;
    }
    pad::gMotors[chan].lastCommand.store(command);
    // Repeats count too: two rumble commands in a row add 2.
    pad::gMotors[chan].commands.fetch_add(1);
}

namespace Host {

PadMotorRecord PadMotor(std::int32_t chan) {
    if (chan < 0 || chan >= PAD_MAX_CONTROLLERS) {
        // A channel out of range reads like one that has had no command.
        return {PAD_MOTOR_STOP, 0};
    }
    return {pad::gMotors[chan].lastCommand.load(), pad::gMotors[chan].commands.load()};
}

void ResetPadMotors() {
    for (pad::Motor& motor : pad::gMotors) {
        motor.lastCommand.store(PAD_MOTOR_STOP);
        motor.commands.store(0);
    }
}

}  // namespace Host
